#pragma once

// The values a manual booking or block from the desktop calendar is written with, without a
// screen: the booking values read from the business document, the client values by kind of
// client, the reservation and block payloads, and what the generated start times need (the
// day's texts, the business period, the employees list and the segmented step).

#include "features/calendar/common/employee_mini.h"
#include "shared/base/business_path.h"
#include "shared/booking/manual_engine_employee.h"
#include "shared/booking/manual_generated_slot_engine.h"
#include "shared/booking/manual_reserve_draft.h"
#include "shared/booking/reservation_payload.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

namespace calendar {

namespace detail {

// Read fresh from the business document at every booking or block.
struct DesktopBusinessBookingMeta {
    qint64 cancelDeadlineHours = 24;
    QStringList businessFcms;
    bool suppressClientDonePush = false;
    bool chatEnabled = false;
    bool equipmentEnabled = false;

    static DesktopBusinessBookingMeta fromBusinessDoc(const QVariantMap &doc);
};

// The equipment switch of a business document.
bool businessEquipmentEnabled(const QVariantMap &doc);

// "HH:mm".
QString timeHm(const QDateTime &dateTime);
// "yyyy-MM-dd", the year with four digits.
QString dateYmd(const QDate &date);
// "mon" .. "sun".
QString dowKey(const QDate &date);

// The client values of a reservation.
struct ManualClientValues {
    std::optional<QString> clientId;
    std::optional<QString> clientUid;  // also the reservation's "userId"
    QString clientName;
    std::optional<QString> clientEmail;
    std::optional<QString> clientPhone;
    std::optional<QString> clientFCM;
    bool isManualClient = false;
    bool loyalty = false;
};
// A client from the client book (hydrated) or one just added to it. `english`: the fallback
// name "Client" rather than "Klijent".
ManualClientValues clientValuesOf(const booking::ExistingClientPick &pick, bool english);
ManualClientValues clientValuesOfAdded(const booking::ExistingClientPick &added);
// "Gost" under the two Serbian localisations, "Guest" under every other.
ManualClientValues guestClientValues(bool serbian);

// A booking made from a selection, with everything the screen settled.
struct ManualBookingInputs {
    base::BusinessPath business;
    QString businessName;
    QString categorySlug;
    QString categoryName;
    QString employeeId;  // the lane's
    std::optional<EmployeeMini> employee;
    int snapMinutes = 15;
    booking::ManualReserveDraft draft;
    ManualClientValues client;
    DesktopBusinessBookingMeta meta;
    // The selected range on the day (direct path), or the chosen start (generated path).
    QDate day;
    int startMinute = 0;
    int endMinute = 0;
    std::optional<booking::ManualGeneratedSlotOption> option;
};
// Whether the booking's start comes from the slot engine rather than the selected range.
bool usesGeneratedTimes(const booking::ManualReserveDraft &draft, bool segmentedSwitch, bool dualSwitch);
// The payload; none on the direct path when the range is empty.
std::optional<booking::ReservationPayload> manualReservationPayload(const ManualBookingInputs &in);

struct ManualBlockInputs {
    base::BusinessPath business;
    QString businessName;
    QString categorySlug;
    QString categoryName;
    QString employeeId;
    std::optional<EmployeeMini> employee;
    int snapMinutes = 15;
    QString reason;
    QString note;
    QString displayText;
    quint32 color = 0xFF374151;
    DesktopBusinessBookingMeta meta;
    QDate day;
    int startMinute = 0;
    int endMinute = 0;
};
// The reason, and " — " with the note when there is one.
QString blockNotes(const QString &reason, const QString &note);
std::optional<booking::ReservationPayload> manualBlockPayload(const ManualBlockInputs &in);

// The business document's "periodMin" truncated, 30 when absent; throws AppError for a value
// that is no number.
int businessPeriodMin(const QVariantMap &doc);
// The engine employees of the employees list document, in its order; throws AppError when
// "emps" is neither a map nor absent.
QList<booking::ManualEngineEmployee> engineEmployeesOf(const QVariantMap &listDoc);
// The smallest period of the employees who work on the day's weekday (active, not closed, not
// on vacation), else the fallback when positive, else 30.
int segmentedPeriodMinForDay(int fallback, const QString &dayText, const QString &weekdayKey,
                             const QList<booking::ManualEngineEmployee> &employees, const QDate &day);

}  // namespace detail
}  // namespace calendar
