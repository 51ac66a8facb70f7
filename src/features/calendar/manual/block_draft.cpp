/*
 * Supplies the preset reasons and colours of a time block, picks a readable check mark for a
 * colour, and turns the sheet's raw input into a trimmed draft.
 */
#include "features/calendar/manual/block_draft.h"

#include <cmath>

namespace calendar::detail {

QStringList blockReasons(bool english) {
    if (english)
        return {QStringLiteral("Break"),      QStringLiteral("Private"),  QStringLiteral("Vacation"),
                QStringLiteral("Sick leave"), QStringLiteral("Training"), QStringLiteral("Other")};
    return {QStringLiteral("Pauza"),     QStringLiteral("Privatno"),  QString::fromUtf8("Godišnji"),
            QStringLiteral("Bolovanje"), QStringLiteral("Edukacija"), QStringLiteral("Drugo")};
}

// The first colour must match the default in BlockReasonSheetState and BlockDraft.
QList<quint32> blockSwatches() {
    return {0xFF374151, 0xFFDC2626, 0xFFEA580C, 0xFFD97706, 0xFF16A34A, 0xFF0D9488, 0xFF2563EB, 0xFF7C3AED, 0xFFDB2777};
}

double relativeLuminance(quint32 argb) {
    const auto channel = [](quint32 v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((argb >> 16) & 0xFF) + 0.7152 * channel((argb >> 8) & 0xFF) + 0.0722 * channel(argb & 0xFF);
}

// For 0xFF374151 the luminance is about 0.05, so the mark is white.
bool checkMarkIsBlack(quint32 argb) { return relativeLuminance(argb) > 0.45; }

BlockDraft BlockReasonSheetState::done() const {
    // Trimming comes before the cut, so leading spaces do not use up the 40 characters.
    return BlockDraft{m_reason.trimmed(), note.trimmed(), displayText.trimmed().left(kBlockDisplayTextMax), color};
}

}  // namespace calendar::detail
