#pragma once

// The keys of a business's used-slots document ("used_slots"/<day>): employee slot keys
// "<employee>|<yyyy-MM-dd>|<HH:mm>" and equipment keys "res_<equipment>_<unit>|<day>|<HH:mm>",
// and the release of one reservation's entries. Pure functions; the desk and the backend
// share them so that both read and release the document the same way.

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>
#include <stdexcept>

namespace booking {

// A used-slots field ("k", "l" or "keys") that is present but is not a map.
class UsedSlotsFormatError : public std::runtime_error {
public:
    explicit UsedSlotsFormatError(const QString &field);
    const QString &field() const { return m_field; }
    QString message() const;

private:
    QString m_field;
};

// True when the trimmed key begins with "res_".
bool isEquipmentUsedSlotKey(const QString &key);

// An equipment key with its time floored to the 15-minute grid ("HH:mm"); none for an
// employee key or a key that does not parse.
std::optional<QString> projectEquipmentKeyToPeriod(const QString &key);

// Puts the trimmed equipment key and its 15-minute projection into `usedKeys`; an employee
// key is ignored.
void addEquipmentKeyWithPeriodProjection(QSet<QString> &usedKeys, const QString &key);

// The employee keys of [startMinute, endMinute) on `day`: one every `periodMin` minutes (at
// least 1) from the start.
QStringList employeeSlotKeys(const QString &employeeId, const QString &day, int startMinute, int endMinute,
                             int periodMin);

// Every distinct, trimmed, non-empty key a reservation holds ("usedSlotKeys",
// "usedEquipmentKeys" and every list of "usedSlotKeysByEmployee"), sorted. Never fails.
QStringList allReservationUsedSlotKeys(const QVariantMap &reservation);

// Copies of the stored "keys", "k" and "l" maps without the reservation's entries: every
// key of `releaseKeys` leaves "keys" (and "k" when it begins with "res_"); every lock whose
// id is in `lockIds` or whose "r" (trimmed) is `reservationId` leaves "l". The result holds
// "keys", "k" and "l". Throws UsedSlotsFormatError for a present non-map field.
QVariantMap buildReleasedUsedSlotMaps(const QVariantMap &stored, const QSet<QString> &releaseKeys,
                                      const QString &reservationId, const QStringList &lockIds = {});

struct ParsedUsedSlotKey {
    QString owner;  // employee id, or the equipment unit beginning "res_"
    QString day;
    int minute = 0;
};

// Exactly three "|"-separated parts, trimmed; owner and day non-empty; a valid time.
std::optional<ParsedUsedSlotKey> parseUsedSlotKey(const QString &key);
// A stored map field: absent or null gives an empty map, a map itself, anything else throws.
QVariantMap mapField(const QVariantMap &data, const QString &field);

namespace detail {

// "H:m" with hour 0..23 and minute 0..59 (one or two digits each); none otherwise.
std::optional<int> parseHmToMinute(const QString &text);
// Minute of the day as "HH:mm"; hours are not wrapped (1440 gives "24:00").
QString minuteToHm(int minute);
// An integer unchanged, a number truncated toward zero, else the text form parsed as a
// decimal integer.
std::optional<qint64> readInt(const QVariant &value);

}  // namespace detail

}  // namespace booking
