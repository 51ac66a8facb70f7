/*
 * Converts the stored employee data into Employee values and back into variant maps. Reading
 * starts at parseEmployeesFromDoc, which hands each entry to Employee::fromMap; that in turn calls
 * the override and vacation readers, and the helpers at the top do the type checks. Some fields
 * are strict and throw an AppError, which ends the whole parse, while others fall back to a
 * default or skip the bad entry. The toMap methods mostly leave out values that the matching
 * reader restores by default, so a default changed on one side must change on the other. An
 * employee without a usable stored colour gets one derived from the id.
 */
#include "features/settings/employees/employee_models.h"

#include "core/utils/client_booking_access.h"
#include "platform/desktop/clock.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"

#include <algorithm>

namespace settings::employees {

namespace {

// Field of the document that holds the map from employee id to employee entry.
const QString kEmps = QStringLiteral("emps");

// Being noreturn lets strictTime end on this call and lets callers dereference right after their
// check. The three-argument arg() substitutes in one pass, so a "%2" inside the offending value is
// printed as it is and not expanded again.
[[noreturn]] void typeError(const QString &key, const QString &expected, const QVariant &found) {
    throw base::AppError::plain(
        QStringLiteral("Neispravan zapis zaposlenih: vrijednost \"%1\" mora biti %2, a pronađeno je \"%3\".")
            .arg(key, expected, base::textForm(found)));
}

// A present number, truncated; none when absent; a type error for anything else.
std::optional<qint64> strictTruncated(const QVariantMap &map, const QString &key) {
    const QVariant v = map.value(key);
    if (base::isNone(v)) return std::nullopt;
    if (!base::isNumber(v)) typeError(key, QStringLiteral("broj"), v);
    return base::truncatedNumber(v);
}

// Keeps the fraction, unlike strictTruncated, but has the same contract: none when absent, a
// thrown error when present and not a number.
std::optional<double> strictDouble(const QVariantMap &map, const QString &key) {
    const QVariant v = map.value(key);
    if (base::isNone(v)) return std::nullopt;
    if (!base::isNumber(v)) typeError(key, QStringLiteral("broj"), v);
    return v.toDouble();
}

// An absent time becomes the current moment and not an error, so a range without "to" ends at the
// time it was read. Both timestamp and date-time values are accepted; the latter is converted to
// local time.
QDateTime strictTime(const QVariantMap &map, const QString &key) {
    const QVariant v = map.value(key);
    if (base::isNone(v)) return platform::Clock::now();
    if (const auto ts = docs::asTimestamp(v)) return ts->toDateTime();
    if (docs::isDateTime(v)) return v.toDateTime().toLocalTime();
    typeError(key, QStringLiteral("vrijeme"), v);
}

QString textOf(const QVariantMap &map, const QString &key) { return base::textForm(map.value(key)); }

// An "absent, or exactly true" flag.
bool trueWhenAbsent(const QVariant &v) { return base::isNone(v) || base::isTrue(v); }

// Trims, drops blanks and keeps the first of each duplicate in the original order: [" a1 ", "",
// "a1", "b2"] gives [a1, b2]. Both reading and writing of answer selections go through it.
QStringList cleanedIds(const QVariantList &list) {
    QStringList out;
    for (const QVariant &element : list) {
        const QString id = base::textForm(element).trimmed();
        if (!id.isEmpty() && !out.contains(id)) out.append(id);
    }
    return out;
}

// A value that is not a map reads as no permissions, and a blank key or non-map entry is skipped.
// Inside a valid entry the preference is still strict, so text there throws. Keys are compared
// after trimming; if two become equal, the later one replaces the earlier.
QMap<QString, ServiceSegmentPermission> segmentPermissionsMap(const QVariant &value) {
    QMap<QString, ServiceSegmentPermission> out;
    const auto map = base::asMap(value);
    if (!map) return out;
    for (auto it = map->cbegin(); it != map->cend(); ++it) {
        const QString key = it.key().trimmed();
        const auto entry = base::asMap(it.value());
        if (key.isEmpty() || !entry) continue;
        out.insert(key, ServiceSegmentPermission::fromMap(*entry));
    }
    return out;
}

QMap<QString, QStringList> answerSelectionMap(const QVariant &value) {
    QMap<QString, QStringList> out;
    const auto map = base::asMap(value);
    if (!map) return out;
    for (auto it = map->cbegin(); it != map->cend(); ++it) {
        const QString key = it.key().trimmed();
        const auto list = base::asList(it.value());
        if (key.isEmpty() || !list) continue;
        const QStringList ids = cleanedIds(*list);
        // A question whose list has no usable id is dropped, so it reads the same as a question
        // with no entry.
        if (!ids.isEmpty()) out.insert(key, ids);
    }
    return out;
}

QMap<QString, ServiceQuestionAnswerOverride> answerOverridesMap(const QVariant &value) {
    QMap<QString, ServiceQuestionAnswerOverride> out;
    const auto map = base::asMap(value);
    if (!map) return out;
    for (auto it = map->cbegin(); it != map->cend(); ++it) {
        const QString key = it.key().trimmed();
        const auto entry = base::asMap(it.value());
        if (key.isEmpty() || !entry) continue;
        ServiceQuestionAnswerOverride o;
        o.extraDurationMin = strictTruncated(*entry, QStringLiteral("extraDurationMin"));
        o.extraPrice = strictDouble(*entry, QStringLiteral("extraPrice"));
        // Tests presence, not value: an explicit 0 is kept as an override, while an entry with
        // neither number is dropped.
        if (o.extraDurationMin || o.extraPrice) out.insert(key, o);
    }
    return out;
}

// Colours with a high byte of FF. Position matters: colorFromEmployeeId indexes by hash modulo the
// size, so reordering or resizing the array changes the colour of employees that have none stored.
const std::array<qint64, 24> kPalette{0xFF1E88E5, 0xFFD32F2F, 0xFF388E3C, 0xFFF57C00, 0xFF7B1FA2, 0xFF00796B,
                                      0xFFC2185B, 0xFF512DA8, 0xFF0288D1, 0xFF689F38, 0xFFFFA000, 0xFF5D4037,
                                      0xFF455A64, 0xFFAFB42B, 0xFF0097A7, 0xFF6D4C41, 0xFF8E24AA, 0xFF2E7D32,
                                      0xFFEF6C00, 0xFF1565C0, 0xFFAD1457, 0xFF4E342E, 0xFF00838F, 0xFF9E9D24};

// Hexadecimal digits with an optional sign, nothing else.
std::optional<qint64> parseHex(const QString &text) {
    if (text.isEmpty()) return std::nullopt;
    int i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    // Rejects a lone sign, and limits the digits to 15 so the value stays below 16^15 = 2^60 and
    // cannot overflow qint64.
    if (i >= text.size() || text.size() - i > 15) return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const int digit = QChar(text[i]).isDigit()                                       ? text[i].unicode() - '0'
                          : (text[i] >= QLatin1Char('a') && text[i] <= QLatin1Char('f')) ? text[i].unicode() - 'a' + 10
                          : (text[i] >= QLatin1Char('A') && text[i] <= QLatin1Char('F')) ? text[i].unicode() - 'A' + 10
                                                                                         : -1;
        // isDigit() also accepts digits of other scripts, for which subtracting '0' gives a
        // meaningless number; the limit of 127 turns those away.
        if (digit < 0 || text[i].unicode() > 127) return std::nullopt;
        value = value * 16 + digit;
    }
    return negative ? -value : value;
}

}  // namespace

// --- ServiceSegmentPermission ---------------------------------------------------------------

ServiceSegmentPermission ServiceSegmentPermission::fromMap(const QVariantMap &map) {
    ServiceSegmentPermission p;
    p.canReceive = trueWhenAbsent(map.value(QStringLiteral("canReceive")));
    p.canHandOff = trueWhenAbsent(map.value(QStringLiteral("canHandOff")));
    // Absent means 5. The clamp runs on qint64 before the narrowing to int, so a stored 5000000000
    // becomes 10 and does not wrap.
    p.preference = int(std::clamp<qint64>(strictTruncated(map, QStringLiteral("preference")).value_or(5), 1, 10));
    return p;
}

// Writes only what differs from the defaults in fromMap, so a fully default permission is an empty
// map. A preference of 14 is written as 10, and 5 is omitted.
QVariantMap ServiceSegmentPermission::toMap() const {
    QVariantMap m;
    if (!canReceive) m.insert(QStringLiteral("canReceive"), false);
    if (!canHandOff) m.insert(QStringLiteral("canHandOff"), false);
    const int clamped = std::clamp(preference, 1, 10);
    if (clamped != 5) m.insert(QStringLiteral("preference"), qint64(clamped));
    return m;
}

QVariantMap ServiceQuestionAnswerOverride::toMap() const {
    QVariantMap m;
    if (extraDurationMin) m.insert(QStringLiteral("extraDurationMin"), *extraDurationMin);
    if (extraPrice) m.insert(QStringLiteral("extraPrice"), *extraPrice);
    return m;
}

// --- ServiceOverride ------------------------------------------------------------------------

const ServiceOverride &ServiceOverride::disabled() {
    // One shared instance, built on the first call and alive until the program ends, so the
    // returned reference can be held.
    static const ServiceOverride none;
    return none;
}

ServiceOverride ServiceOverride::fromMap(const QVariantMap &map) {
    ServiceOverride o;
    o.enabled = base::isTrue(map.value(QStringLiteral("enabled")));
    const QVariant duration = map.value(QStringLiteral("durationMin"));
    // Lenient, unlike price and position below: a duration that is not an integer is ignored and
    // left unset, where a non-numeric price would throw.
    if (docs::isInteger(duration)) o.durationMin = duration.toLongLong();
    o.price = strictDouble(map, QStringLiteral("price"));
    o.position = strictTruncated(map, QStringLiteral("position"));
    o.segmentPermissions = segmentPermissionsMap(map.value(QStringLiteral("segmentPermissions")));
    o.allowedAnswerIdsByQuestion = answerSelectionMap(map.value(QStringLiteral("allowedAnswerIdsByQuestion")));
    o.answerOverrides = answerOverridesMap(map.value(QStringLiteral("answerOverrides")));
    return o;
}

QVariantMap ServiceOverride::toMap() const {
    QVariantMap m;
    // Written even when false, so the map is never empty.
    m.insert(QStringLiteral("enabled"), enabled);
    if (durationMin) m.insert(QStringLiteral("durationMin"), *durationMin);
    if (price) m.insert(QStringLiteral("price"), *price);
    if (position) m.insert(QStringLiteral("position"), *position);
    // An all-default permission still goes out as a key with an empty map, and the reader turns
    // that back into the same defaults.
    if (!segmentPermissions.isEmpty()) {
        QVariantMap s;
        for (auto it = segmentPermissions.cbegin(); it != segmentPermissions.cend(); ++it)
            s.insert(it.key(), it.value().toMap());
        m.insert(QStringLiteral("segmentPermissions"), s);
    }
    QVariantMap allowed;
    for (auto it = allowedAnswerIdsByQuestion.cbegin(); it != allowedAnswerIdsByQuestion.cend(); ++it) {
        // Cleans again because the field may hold blanks or duplicates that did not come through
        // the reader. The trip through QVariant converts QStringList to the QVariantList that
        // cleanedIds takes.
        const QStringList ids = cleanedIds(QVariant(it.value()).toList());
        if (!ids.isEmpty()) allowed.insert(it.key(), QVariant(ids).toList());
    }
    if (!allowed.isEmpty()) m.insert(QStringLiteral("allowedAnswerIdsByQuestion"), allowed);
    if (!answerOverrides.isEmpty()) {
        QVariantMap a;
        for (auto it = answerOverrides.cbegin(); it != answerOverrides.cend(); ++it)
            a.insert(it.key(), it.value().toMap());
        m.insert(QStringLiteral("answerOverrides"), a);
    }
    return m;
}

// --- VacationRange --------------------------------------------------------------------------

VacationRange VacationRange::fromMap(const QVariantMap &map) {
    VacationRange r;
    r.from = strictTime(map, QStringLiteral("from"));
    r.to = strictTime(map, QStringLiteral("to"));
    r.note = textOf(map, QStringLiteral("note"));
    return r;
}

QVariantMap VacationRange::toMap() const {
    QVariantMap m;
    m.insert(QStringLiteral("from"), QVariant::fromValue(docs::Timestamp::fromDateTime(from)));
    m.insert(QStringLiteral("to"), QVariant::fromValue(docs::Timestamp::fromDateTime(to)));
    const QString n = note.trimmed();
    if (!n.isEmpty()) m.insert(QStringLiteral("note"), n);
    return m;
}

// --- Employee -------------------------------------------------------------------------------

Employee Employee::fromMap(const QString &id, const QVariantMap &map) {
    Employee e;
    e.id = id;
    e.firstName = textOf(map, QStringLiteral("firstName"));
    e.lastName = textOf(map, QStringLiteral("lastName"));
    e.displayName = textOf(map, QStringLiteral("displayName"));
    e.photoUrl = textOf(map, QStringLiteral("photoUrl"));
    e.color = detail::parseColor(map.value(QStringLiteral("color")), id);
    e.isActive = trueWhenAbsent(map.value(QStringLiteral("isActive")));
    const QVariant sort = map.value(QStringLiteral("sortOrder"));
    // Anything but an integer sorts as 0 and does not throw.
    e.sortOrder = docs::isInteger(sort) ? sort.toLongLong() : 0;

    const QVariant overrides = map.value(QStringLiteral("serviceOverrides"));
    if (!base::isNone(overrides)) {
        const auto m = base::asMap(overrides);
        // Only a wrong container throws. A single service entry that is not a map is kept as a
        // disabled override, so its key is not lost.
        if (!m) typeError(QStringLiteral("serviceOverrides"), QStringLiteral("mapa"), overrides);
        for (auto it = m->cbegin(); it != m->cend(); ++it) {
            const auto entry = base::asMap(it.value());
            e.serviceOverrides.insert(it.key(), entry ? ServiceOverride::fromMap(*entry) : ServiceOverride::disabled());
        }
    }
    // Elements that are not maps are skipped, but a range with a wrongly typed date still throws.
    const QVariant vacations = map.value(QStringLiteral("vacations"));
    if (!base::isNone(vacations)) {
        const auto list = base::asList(vacations);
        if (!list) typeError(QStringLiteral("vacations"), QStringLiteral("lista"), vacations);
        for (const QVariant &element : *list)
            if (const auto m = base::asMap(element)) e.vacations.append(VacationRange::fromMap(*m));
    }
    e.allowedClientUidHashes = core::parseAllowedClientUidHashes(map);
    return e;
}

// The id is not included, since it is the key of the entry in the parent map. Name, colour and
// sort order are written unconditionally.
QVariantMap Employee::toMap() const {
    QVariantMap m;
    m.insert(QStringLiteral("displayName"), displayName);
    m.insert(QStringLiteral("color"), color);
    m.insert(QStringLiteral("sortOrder"), sortOrder);
    // These are trimmed and left out when blank, so a map merged into stored data would not clear
    // an old value by itself.
    for (const auto &[key, value] :
         {std::pair{QStringLiteral("firstName"), firstName}, std::pair{QStringLiteral("lastName"), lastName},
          std::pair{QStringLiteral("photoUrl"), photoUrl}}) {
        const QString t = value.trimmed();
        if (!t.isEmpty()) m.insert(key, t);
    }
    // Only false is stored, because a missing flag reads as active.
    if (!isActive) m.insert(QStringLiteral("isActive"), false);
    QVariantMap overrides;
    for (auto it = serviceOverrides.cbegin(); it != serviceOverrides.cend(); ++it) {
        const QString key = it.key().trimmed();
        if (!key.isEmpty()) overrides.insert(key, it.value().toMap());
    }
    if (!overrides.isEmpty()) m.insert(QStringLiteral("serviceOverrides"), overrides);
    if (!vacations.isEmpty()) {
        QVariantList list;
        for (const VacationRange &r : vacations) list.append(r.toMap());
        m.insert(QStringLiteral("vacations"), list);
    }
    // Tests whether a restriction is set, not whether it has entries, so an empty one is still
    // written and stays distinct from none.
    if (allowedClientUidHashes)
        m.insert(QStringLiteral("clientBookingFilter"), core::clientBookingFilterMap(*allowedClientUidHashes));
    return m;
}

QList<Employee> parseEmployeesFromDoc(const QVariantMap &data) {
    QList<Employee> out;
    const QVariant emps = data.value(kEmps);
    if (base::isNone(emps)) return out;
    const auto map = base::asMap(emps);
    if (!map) typeError(kEmps, QStringLiteral("mapa"), emps);
    // Entries that are not maps are skipped, but an error thrown inside one employee ends the
    // parse for the whole list.
    for (auto it = map->cbegin(); it != map->cend(); ++it)
        if (const auto entry = base::asMap(it.value())) out.append(Employee::fromMap(it.key(), *entry));
    // The stable sort leaves employees with equal sortOrder in the map's iteration order, which
    // matters since a missing order reads as 0.
    std::stable_sort(out.begin(), out.end(),
                     [](const Employee &a, const Employee &b) { return a.sortOrder < b.sortOrder; });
    return out;
}

const std::array<qint64, 24> &employeeColorPalette() { return kPalette; }

qint64 employeeIdHash31(const QString &id) {
    qint64 h = 0;
    // Masking to 31 bits at each step keeps the product far below the qint64 limit and gives the
    // same result as masking once at the end. For "ab": 97 * 31 + 98 = 3105.
    for (const QChar c : id) h = (h * 31 + c.unicode()) & 0x7FFFFFFF;
    return h;
}

namespace detail {

// Works on UTF-16 units and relies on quint32 wrapping around. The result depends on the exact
// order of shifts, so any change here gives employees without a stored colour a different one.
quint32 oneAtATimeHash30(const QString &id) {
    quint32 h = 0;
    for (const QChar c : id) {
        h += c.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    h &= 0x3FFFFFFF;
    // Zero is replaced by 1, which selects palette index 1, 0xFFD32F2F.
    return h == 0 ? 1 : h;
}

qint64 colorFromEmployeeId(const QString &id) { return kPalette[oneAtATimeHash30(id) % kPalette.size()]; }

// An integer is taken as it is, without a range check. Text that does not parse, such as one
// starting with "#", and all other types fall back to the colour derived from the id.
qint64 parseColor(const QVariant &value, const QString &id) {
    if (docs::isInteger(value)) return value.toLongLong();
    if (value.typeId() == QMetaType::QString) {
        QString rest = value.toString();
        if (rest.startsWith(QLatin1String("0x"))) rest = rest.mid(2);
        // Up to six characters are taken as a colour without alpha and made opaque: "0x1E88E5"
        // becomes 0xFF1E88E5. Longer text keeps its own high byte, so "801E88E5" stays 0x801E88E5.
        // A sign counts towards the length.
        if (const auto parsed = parseHex(rest)) return rest.size() > 6 ? *parsed : (*parsed | 0xff000000LL);
    }
    return colorFromEmployeeId(id);
}

}  // namespace detail

}  // namespace settings::employees
