/*
 * Reads, writes and releases the text keys that mark taken times in a used-slots document.
 * parseUsedSlotKey splits a key and leaves its time to parseHmToMinute; minuteToHm turns a minute
 * back into text for new and projected keys. allReservationUsedSlotKeys gathers what a reservation
 * holds, and buildReleasedUsedSlotMaps takes a given set of keys and the matching locks out of
 * copies of the stored maps. A malformed key gives none or is passed over, while a malformed map
 * field throws.
 */
#include "shared/booking/used_slot_keys.h"

#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"

#include <algorithm>

namespace booking {

UsedSlotsFormatError::UsedSlotsFormatError(const QString &field)
    : std::runtime_error(
          QStringLiteral("Neispravan dokument zauzetih termina: polje \"%1\" nije mapa.").arg(field).toStdString()),
      m_field(field) {}

// toStdString encoded the text as UTF-8, so it has to be decoded as UTF-8 here to keep letters
// outside ASCII.
QString UsedSlotsFormatError::message() const { return QString::fromUtf8(what()); }

namespace detail {

std::optional<int> parseHmToMinute(const QString &text) {
    // "H:m" to "HH:mm" in plain digits, as nearly every stored time is: read without splitting
    // (the planners read every used key of a day this way).
    if (text.size() >= 3 && text.size() <= 5) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        // Gives -1 for a character that is not a plain digit. The length check below limits each
        // side to two digits, so the value cannot overflow.
        const auto digitsAt = [&text](qsizetype from, qsizetype to) {
            int value = 0;
            for (qsizetype k = from; k < to; ++k) {
                const char16_t c = text[k].unicode();
                if (c < u'0' || c > u'9') return -1;
                value = value * 10 + (c - u'0');
            }
            return value;
        };
        // "9:05" passes with the colon at 1 and gives 9 * 60 + 5 = 545. A shape such as "9:005" is
        // left to the split below.
        if (colon >= 1 && colon <= 2 && text.size() - colon - 1 >= 1 && text.size() - colon - 1 <= 2) {
            const int h = digitsAt(0, colon);
            const int m = digitsAt(colon + 1, text.size());
            if (h >= 0 && m >= 0) {
                // Plain digits out of range are settled here without trying the split. "24:00"
                // gives none, although minuteToHm writes it for 1440.
                if (h > 23 || m > 59) return std::nullopt;
                return h * 60 + m;
            }
        }
    }
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2) return std::nullopt;
    const auto h = base::parseIntegerText(parts[0]);
    const auto m = base::parseIntegerText(parts[1]);
    if (!h || !m) return std::nullopt;
    // Checking the range first keeps the result within 0..1439, so the narrowing to int loses
    // nothing.
    if (*h < 0 || *h > 23 || *m < 0 || *m > 59) return std::nullopt;
    return static_cast<int>(*h * 60 + *m);
}

QString minuteToHm(int minute) {
    const int h = minute / 60;
    const int m = minute % 60;
    // The digit arithmetic needs a two-digit hour, so this path covers 0 to 5999; other minutes go
    // through the general formatting. 570 gives hour 9 and minute 30, so "09:30".
    if (minute >= 0 && h <= 99) {
        // Every key of a day is written this way: no formatting machinery for the usual case.
        const QChar text[5] = {QChar(u'0' + h / 10), QChar(u'0' + h % 10), QChar(u':'), QChar(u'0' + m / 10),
                               QChar(u'0' + m % 10)};
        return QString(text, 5);
    }
    return QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> readInt(const QVariant &value) {
    if (const auto n = base::truncatedNumber(value)) return n;
    if (base::isNumber(value)) return std::nullopt;  // a non-finite double
    return base::parseIntegerText(base::textForm(value));
}

}  // namespace detail

// Only the time is validated: the day may be any non-empty text. Empty parts still count in the
// split, so "a||09:30" has three parts and fails on its empty day.
std::optional<ParsedUsedSlotKey> parseUsedSlotKey(const QString &key) {
    const QStringList parts = key.split(QLatin1Char('|'));
    if (parts.size() != 3) return std::nullopt;
    const QString owner = parts[0].trimmed();
    const QString day = parts[1].trimmed();
    if (owner.isEmpty() || day.isEmpty()) return std::nullopt;
    const auto minute = detail::parseHmToMinute(parts[2].trimmed());
    if (!minute) return std::nullopt;
    return ParsedUsedSlotKey{owner, day, *minute};
}

QVariantMap mapField(const QVariantMap &data, const QString &field) {
    const auto it = data.constFind(field);
    if (it == data.cend() || base::isNone(*it)) return {};
    if (it->typeId() != QMetaType::QVariantMap) throw UsedSlotsFormatError(field);
    return it->toMap();
}

// The prefix alone tells equipment from employees, so an employee id must not begin with it.
bool isEquipmentUsedSlotKey(const QString &key) { return key.trimmed().startsWith(QLatin1String("res_")); }

std::optional<QString> projectEquipmentKeyToPeriod(const QString &key) {
    const auto parsed = parseUsedSlotKey(key.trimmed());
    if (!parsed || !parsed->owner.startsWith(QLatin1String("res_"))) return std::nullopt;
    // Integer division floors to the quarter hour: 09:37 is minute 577, 577 / 15 is 38, and 38 *
    // 15 is 570, so "09:30".
    return parsed->owner + QLatin1Char('|') + parsed->day + QLatin1Char('|') +
           detail::minuteToHm(parsed->minute / 15 * 15);
}

void addEquipmentKeyWithPeriodProjection(QSet<QString> &usedKeys, const QString &key) {
    if (!isEquipmentUsedSlotKey(key)) return;
    // The exact key goes in even when its time does not parse; only the projection is then
    // missing. A key already on the grid projects to itself, and the set keeps it once.
    usedKeys.insert(key.trimmed());
    if (const auto projected = projectEquipmentKeyToPeriod(key)) usedKeys.insert(*projected);
}

QStringList employeeSlotKeys(const QString &employeeId, const QString &day, int startMinute, int endMinute,
                             int periodMin) {
    QStringList out;
    // A period of 0 or less would keep the loop below from ever reaching the end.
    const int step = std::max(1, periodMin);
    // The end is exclusive: 540 to 600 with a period of 25 gives 09:00, 09:25 and 09:50. A start
    // at or after the end gives no keys.
    for (int m = startMinute; m < endMinute; m += step)
        out << employeeId + QLatin1Char('|') + day + QLatin1Char('|') + detail::minuteToHm(m);
    return out;
}

QStringList allReservationUsedSlotKeys(const QVariantMap &reservation) {
    QSet<QString> keys;
    const auto addList = [&keys](const QVariant &value) {
        // A missing or differently typed field is skipped, so an incomplete reservation still
        // yields the keys it does have.
        if (value.typeId() != QMetaType::QVariantList) return;
        for (const QVariant &element : value.toList()) {
            const QString text = base::textForm(element).trimmed();
            if (!text.isEmpty()) keys.insert(text);
        }
    };
    addList(reservation.value(QStringLiteral("usedSlotKeys")));
    addList(reservation.value(QStringLiteral("usedEquipmentKeys")));
    const QVariant byEmployee = reservation.value(QStringLiteral("usedSlotKeysByEmployee"));
    if (byEmployee.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = byEmployee.toMap();
        for (auto it = m.cbegin(); it != m.cend(); ++it) addList(it.value());
    }
    QStringList out(keys.cbegin(), keys.cend());
    // The iteration order of a QSet is unspecified; sorting makes the result the same for equal
    // reservations.
    std::sort(out.begin(), out.end());
    return out;
}

QVariantMap buildReleasedUsedSlotMaps(const QVariantMap &stored, const QSet<QString> &releaseKeys,
                                      const QString &reservationId, const QStringList &lockIds) {
    QVariantMap keys = mapField(stored, QStringLiteral("keys"));
    QVariantMap k = mapField(stored, QStringLiteral("k"));
    QVariantMap l = mapField(stored, QStringLiteral("l"));
    for (const QString &key : releaseKeys) {
        // Keys match by their exact text. A 15-minute projection is removed only if `releaseKeys`
        // holds it as well.
        keys.remove(key);
        if (key.startsWith(QLatin1String("res_"))) k.remove(key);
    }
    const QSet<QString> ids(lockIds.cbegin(), lockIds.cend());
    for (auto it = l.begin(); it != l.end();) {
        bool release = ids.contains(it.key());
        if (!release && it.value().typeId() == QMetaType::QVariantMap) {
            // Only the stored side is trimmed, so `reservationId` has to arrive without
            // surrounding spaces to match.
            release = base::textForm(it.value().toMap().value(QStringLiteral("r"))).trimmed() == reservationId;
        }
        // Erasing invalidates the current iterator, so the loop continues from the one that erase
        // returns.
        it = release ? l.erase(it) : std::next(it);
    }
    return {{QStringLiteral("keys"), keys}, {QStringLiteral("k"), k}, {QStringLiteral("l"), l}};
}

}  // namespace booking
