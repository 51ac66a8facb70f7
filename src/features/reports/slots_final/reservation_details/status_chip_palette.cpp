/*
 * Maps a status tone to its chip's base and text colours; the switch has no default, so a compiler
 * that checks enum switches can report a newly added tone, and whatever matches no returning case
 * gets the last pair.
 */
#include "features/reports/slots_final/reservation_details/status_chip_palette.h"

namespace reports::detail {

StatusChipColours statusChipColours(ReservationStatusTone tone) {
    switch (tone) {
    case ReservationStatusTone::done: return {QColor(0x4C, 0xAF, 0x50), QColor(0x38, 0x8E, 0x3C)};
    case ReservationStatusTone::cancelled: return {QColor(0xF4, 0x43, 0x36), QColor(0xD3, 0x2F, 0x2F)};
    case ReservationStatusTone::noShow: return {QColor(0xFF, 0x57, 0x22), QColor(0xE6, 0x4A, 0x19)};
    case ReservationStatusTone::denied: return {QColor(0x9E, 0x9E, 0x9E), QColor(0x61, 0x61, 0x61)};
    case ReservationStatusTone::other: break;
    }
    return {QColor(0x60, 0x7D, 0x8B), QColor(0x45, 0x5A, 0x64)};
}

}  // namespace reports::detail
