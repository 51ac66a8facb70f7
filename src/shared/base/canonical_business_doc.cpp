/*
 * Turns a loosely typed business document into plain values, and builds the short-key maps for
 * working hours and reservation rules. Readers go through a few shared helpers that look up the
 * short key, fall back to the long ones and convert what they find. The fall-back rule differs by
 * field: the first usable value wins for texts and numbers, presence of the key decides for the
 * active flag, and rule flags are on if either key is. The class holds no state besides constant
 * key lists.
 */
#include "shared/base/canonical_business_doc.h"

#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"

#include <QtCore/QSet>

namespace base {

namespace {

// Goes through Latin-1, so the key literals in this file must stay within that character set.
QString s(const char *latin) { return QString::fromLatin1(latin); }

// Fixes the stored type as a 64-bit integer, even for a literal such as 0.
QVariant integer(qint64 v) { return QVariant::fromValue<qint64>(v); }

}  // namespace

// This list and shortDayKeys() are paired by index: entry 0 is "mon" here and "mo" there. The
// loops over 0 to 6 translate between the two forms that way, so the order of both must change
// together.
const QStringList &CanonicalBusinessDoc::longDayKeys() {
    static const QStringList keys{s("mon"), s("tue"), s("wed"), s("thu"), s("fri"), s("sat"), s("sun")};
    return keys;
}

const QStringList &CanonicalBusinessDoc::shortDayKeys() {
    static const QStringList keys{s("mo"), s("tu"), s("we"), s("th"), s("fr"), s("sa"), s("su")};
    return keys;
}

// ---- loose conversions --------------------------------------------------------------------

bool CanonicalBusinessDoc::toBool(const QVariant &v) { return base::isYes(v); }

// Real integers pass unchanged, doubles go through truncation, and everything else is parsed from
// its trimmed text. An empty result means no number was found, which lets callers try another key
// or a default.
std::optional<qint64> CanonicalBusinessDoc::asInt(const QVariant &v) {
    if (docs::isInteger(v)) return v.toLongLong();
    if (docs::isDouble(v)) return base::truncateToInteger(v.toDouble());
    return base::parseIntegerText(base::textForm(v).trimmed());
}

std::optional<double> CanonicalBusinessDoc::asDouble(const QVariant &v) {
    if (docs::isDouble(v)) return v.toDouble();
    if (docs::isInteger(v)) return static_cast<double>(v.toLongLong());
    return base::parseDecimalText(base::textForm(v).trimmed());
}

// A blank value counts as absent, so {"n": "  ", "name": "Salon"} gives "Salon". The fall-back
// keys are tried in the order given.
QString CanonicalBusinessDoc::readString(const QVariantMap &map, const QString &key, const QStringList &fallbackKeys) {
    const QString first = base::textForm(map.value(key)).trimmed();
    if (!first.isEmpty()) return first;
    for (const QString &k : fallbackKeys) {
        const QString text = base::textForm(map.value(k)).trimmed();
        if (!text.isEmpty()) return text;
    }
    return QString();
}

QString CanonicalBusinessDoc::readMapString(const QVariantMap &map, const QString &key,
                                            const QStringList &fallbackKeys) {
    return readString(map, key, fallbackKeys);
}

// The first key that holds a map supplies the whole result. Maps under several keys are not
// merged, so an entry found only in the legacy map stays unseen once the short key holds a map.
QVariantMap CanonicalBusinessDoc::readMap(const QVariantMap &doc, const QString &key, const QStringList &legacyKeys) {
    if (const auto m = base::asMap(doc.value(key))) return *m;
    for (const QString &k : legacyKeys) {
        if (const auto m = base::asMap(doc.value(k))) return *m;
    }
    return QVariantMap();
}

QStringList CanonicalBusinessDoc::readStringList(const QVariant &v) {
    const auto list = base::asList(v);
    if (!list) return {};
    QStringList out;
    for (const QVariant &e : *list) {
        const QString text = base::textForm(e).trimmed();
        if (!text.isEmpty()) out.append(text);
    }
    return out;
}

QVariantMap CanonicalBusinessDoc::readReservationRules(const QVariantMap &doc) {
    return readMap(doc, s("rr"), {s("reservationRules")});
}

// Unlike readString, this combines all the keys: ["x", "y"] under the first and ["y", "z"] under
// the second give x, y, z. The set finds duplicates while the list keeps the order.
QStringList CanonicalBusinessDoc::joinLists(const QVariantMap &doc, const QStringList &keys) {
    QStringList out;
    QSet<QString> seen;
    for (const QString &key : keys) {
        for (const QString &text : readStringList(doc.value(key))) {
            if (seen.contains(text)) continue;
            seen.insert(text);
            out.append(text);
        }
    }
    return out;
}

// ---- texts and flags ----------------------------------------------------------------------

QString CanonicalBusinessDoc::readName(const QVariantMap &doc) { return readString(doc, s("n"), {s("name")}); }
QString CanonicalBusinessDoc::readFlow(const QVariantMap &doc) { return readString(doc, s("f"), {s("flow")}); }
QString CanonicalBusinessDoc::readCategorySlug(const QVariantMap &doc) {
    return readString(doc, s("c"), {s("category")});
}
QString CanonicalBusinessDoc::readCategoryDisplayName(const QVariantMap &doc) {
    return readString(doc, s("cd"), {s("categoryDisplayName")});
}
QString CanonicalBusinessDoc::readDescription(const QVariantMap &doc) {
    return readString(doc, s("d"), {s("description")});
}
QString CanonicalBusinessDoc::readAddress(const QVariantMap &doc) { return readString(doc, s("ad"), {s("address")}); }
QString CanonicalBusinessDoc::readEmail(const QVariantMap &doc) { return readString(doc, s("em"), {s("email")}); }
QString CanonicalBusinessDoc::readPhone(const QVariantMap &doc) { return readString(doc, s("ph"), {s("phone")}); }
QString CanonicalBusinessDoc::readLogoUrl(const QVariantMap &doc) { return readString(doc, s("lg"), {s("logoUrl")}); }

bool CanonicalBusinessDoc::readActive(const QVariantMap &doc) {
    // The short key decides as soon as it exists, even when its value is off: {"a": false,
    // "active": true} reads as inactive.
    if (doc.contains(s("a"))) return toBool(doc.value(s("a")));
    if (doc.contains(s("active"))) return toBool(doc.value(s("active")));
    return false;
}

QStringList CanonicalBusinessDoc::readSlideshowImages(const QVariantMap &doc) {
    return joinLists(doc, {s("sl"), s("slideshowImages")});
}

QStringList CanonicalBusinessDoc::readBusinessFcms(const QVariantMap &doc) {
    return joinLists(doc, {s("bf"), s("businessFCMs"), s("ownerFcms"), s("ownerFCMs"), s("fcmTokens")});
}

CanonicalBusinessDoc::Geo CanonicalBusinessDoc::readGeo(const QVariantMap &doc) {
    // A "gp" list with two or more elements is final, latitude first. If its elements are not
    // numbers the result stays empty, and "geo" is not consulted.
    if (const auto gp = base::asList(doc.value(s("gp"))); gp && gp->size() >= 2) {
        return Geo{asDouble(gp->at(0)), asDouble(gp->at(1))};
    }
    const QVariantMap geo = base::asMap(doc.value(s("geo"))).value_or(QVariantMap());
    return Geo{asDouble(geo.value(s("lat"))), asDouble(geo.value(s("lng")))};
}

QVariantMap CanonicalBusinessDoc::readSocial(const QVariantMap &doc) {
    const QVariantMap so = readMap(doc, s("so"), {s("social")});
    return QVariantMap{
        {s("instagram"), readMapString(so, s("ig"), {s("instagram")})},
        {s("facebook"), readMapString(so, s("fb"), {s("facebook")})},
        {s("website"), readMapString(so, s("wb"), {s("website")})},
        {s("tiktok"), readMapString(so, s("tt"), {s("tiktok")})},
    };
}

// Accepts three stored forms of a day: a map, a [start, end] list, and 0 or false for closed. For
// example {"mo": ["09:00", "17:00"], "tu": 0} gives "mon" open from 09:00 to 17:00 and "tue"
// closed with null times.
QVariantMap CanonicalBusinessDoc::readWorkingHours(const QVariantMap &doc) {
    const QVariantMap wh = readMap(doc, s("wh"), {s("workingHours")});
    QVariantMap out;
    if (wh.isEmpty()) return out;
    for (int i = 0; i < 7; ++i) {
        QVariant value = wh.value(shortDayKeys().at(i));
        // The fall-back is per day, so one map may mix short and long day names. A closed day
        // stored as 0 is a value and does not trigger it.
        if (base::isNone(value)) value = wh.value(longDayKeys().at(i));

        QVariantMap day;
        if (const auto m = base::asMap(value)) {
            day = {{s("open"), toBool(m->value(s("open")))},
                   {s("start"), base::textForm(m->value(s("start")))},
                   {s("end"), base::textForm(m->value(s("end")))}};
        } else if (const auto list = base::asList(value); list && list->size() >= 2) {
            day = {
                {s("open"), true}, {s("start"), base::textForm(list->at(0))}, {s("end"), base::textForm(list->at(1))}};
        } else if ((base::isNumber(value) && value.toDouble() == 0) || (base::isBool(value) && !value.toBool())) {
            day = {{s("open"), false}, {s("start"), docs::nullValue()}, {s("end"), docs::nullValue()}};
        } else {
            // Leaving the day out keeps "not described" distinct from "closed".
            continue;
        }
        out.insert(longDayKeys().at(i), day);
    }
    return out;
}

bool CanonicalBusinessDoc::featureEnabled(const QVariantMap &doc, const QString &shortKey, const QStringList &aliases) {
    const QVariantMap ft = readMap(doc, s("ft"), {s("features")});
    // An explicit short key ends the search: "ft" {"py": false, "pay": true} is off. Without it
    // one enabled alias is enough, so "pay" false inside "ft" does not hide "payEnabled" true at
    // the top level.
    if (ft.contains(shortKey)) return toBool(ft.value(shortKey));
    for (const QString &alias : aliases) {
        if (ft.contains(alias) && toBool(ft.value(alias))) return true;
        if (doc.contains(alias) && toBool(doc.value(alias))) return true;
    }
    return false;
}

// ---- reservation rules --------------------------------------------------------------------

bool CanonicalBusinessDoc::readRuleFlag(const QVariantMap &doc, const QString &shortKey, const QString &longKey) {
    const QVariantMap rr = readReservationRules(doc);
    // Either key can switch the rule on: {"aa": false, "autoAccept": true} reads as true, unlike
    // readActive, where the short key decides alone.
    return toBool(rr.value(shortKey)) || toBool(rr.value(longKey));
}

std::optional<qint64> CanonicalBusinessDoc::readRuleInt(const QVariantMap &doc, const QStringList &keys) {
    const QVariantMap rr = readReservationRules(doc);
    for (const QString &key : keys) {
        // A value that does not convert is passed over and the next key is tried, while a stored 0
        // converts and ends the search.
        if (const auto v = asInt(rr.value(key))) return v;
    }
    return std::nullopt;
}

bool CanonicalBusinessDoc::readAutoAccept(const QVariantMap &doc) {
    return readRuleFlag(doc, s("aa"), s("autoAccept"));
}
bool CanonicalBusinessDoc::readAllowCancel(const QVariantMap &doc) {
    return readRuleFlag(doc, s("ac"), s("allowCancel"));
}
bool CanonicalBusinessDoc::readMultiSlot(const QVariantMap &doc) { return readRuleFlag(doc, s("mu"), s("multiSlot")); }

bool CanonicalBusinessDoc::readAllowMultipleServices(const QVariantMap &doc) {
    // Does not use readRuleFlag because this rule defaults to on. The first key with a value
    // decides, so an explicit false under "ms" is kept, and only the absence of both keys gives
    // true.
    const QVariantMap rr = readReservationRules(doc);
    for (const QString &key : {s("ms"), s("allowMultipleServices")}) {
        const QVariant v = rr.value(key);
        if (!base::isNone(v)) return toBool(v);
    }
    return true;
}

qint64 CanonicalBusinessDoc::readCancelDeadlineHours(const QVariantMap &doc) {
    // Looks in the rules map first, then at the document's top level, then uses 24. The optional
    // is tested, not the number, so a stored deadline of 0 hours is returned as 0.
    if (const auto v = readRuleInt(doc, {s("cb"), s("cancelDeadlineHours")})) return *v;
    if (const auto v = asInt(doc.value(s("cancelDeadlineHours")))) return *v;
    return 24;
}

qint64 CanonicalBusinessDoc::readMaxDaysAhead(const QVariantMap &doc) {
    // Callers get 0 both for a stored 0 and for no stored value.
    return readRuleInt(doc, {s("md"), s("maxDaysAheadDays")}).value_or(0);
}

qint64 CanonicalBusinessDoc::readMinLeadTimeMin(const QVariantMap &doc) {
    return readRuleInt(doc, {s("ml"), s("minLeadTimeMin")}).value_or(0);
}

std::optional<qint64> CanonicalBusinessDoc::readMultiSlotThreshold(const QVariantMap &doc) {
    // No default is filled in, so the caller can tell an unset threshold from a stored 0.
    return readRuleInt(doc, {s("mt"), s("multiSlotThreshold")});
}

// ---- builders -----------------------------------------------------------------------------

QVariantMap CanonicalBusinessDoc::buildCanonicalWorkingHours(const QVariantMap &days) {
    // Writes the compact form that readWorkingHours reads back: "mon" {"open": true, "start":
    // "09:00", "end": "17:00"} becomes "mo" ["09:00", "17:00"]. The times of a closed day are not
    // kept.
    QVariantMap wh;
    for (int i = 0; i < 7; ++i) {
        const auto day = base::asMap(days.value(longDayKeys().at(i)));
        // A day without a map gets no entry at all, because writing 0 would declare it closed.
        if (!day) continue;
        if (toBool(day->value(s("open")))) {
            wh.insert(shortDayKeys().at(i),
                      QVariantList{base::textForm(day->value(s("start"))), base::textForm(day->value(s("end")))});
        } else {
            wh.insert(shortDayKeys().at(i), integer(0));
        }
    }
    return wh;
}

QVariantMap CanonicalBusinessDoc::buildCanonicalReservationRules(const ReservationRulesInput &rules) {
    // These entries are written on each call, so a flag that was turned off replaces the stored
    // one.
    QVariantMap rr{
        {s("aa"), rules.autoAccept}, {s("ac"), rules.allowCancel}, {s("ms"), rules.allowMultipleServices},
        {s("mu"), rules.multiSlot},  {s("v"), integer(1)},         {s("ua"), docs::FieldValue::serverTimestamp()},
    };
    if (rules.minLeadTimeMin) rr.insert(s("ml"), integer(*rules.minLeadTimeMin));
    if (rules.maxDaysAhead) rr.insert(s("md"), integer(*rules.maxDaysAhead));
    // The deadline is kept only while cancelling is allowed. With allowCancel false and a deadline
    // of 12, "cb" becomes a delete marker, and readCancelDeadlineHours then falls back to its
    // other sources. The threshold below depends on multiSlot in the same way.
    rr.insert(s("cb"), rules.allowCancel && rules.cancelDeadlineHours ? integer(*rules.cancelDeadlineHours)
                                                                      : docs::FieldValue::deleteField());
    rr.insert(s("mt"), rules.multiSlot && rules.multiSlotThreshold ? integer(*rules.multiSlotThreshold)
                                                                   : docs::FieldValue::deleteField());
    return rr;
}

// ---- feature alias lists ------------------------------------------------------------------

namespace business_features {

// Generates one accessor per list. Each list is built on the first call and then shared by
// reference for the life of the program.
#define ZD_ALIASES(name, ...)                                     \
    const QStringList &name() {                                   \
        static const QStringList list = QStringList{__VA_ARGS__}; \
        return list;                                              \
    }

// Keys are matched exactly, so the variant spellings are needed: a document that carries only
// "segmenetedServices" would read as off without its entry. segmentedDurationEditAliases accepts
// just the first three.
ZD_ALIASES(segmentedServicesAliases, s("segmentedservices"), s("segmentedServices"), s("segmented_services"),
           s("segmenetedservices"), s("segmenetedServices"), s("segmeneted_services"))
ZD_ALIASES(selectiveServicesAliases, s("selectiveServices"), s("selective_services"), s("selectiveservices"))
ZD_ALIASES(payAliases, s("pay"), s("payEnabled"), s("pay_enabled"))
ZD_ALIASES(includeOthersAliases, s("includeOthers"), s("include_others"))
ZD_ALIASES(inventoryAliases, s("inventory"), s("inventoryEnabled"), s("inventory_enabled"))
ZD_ALIASES(equipmentAliases, s("equipment"), s("equipmentEnabled"), s("equipment_enabled"), s("pribor"),
           s("priborEnabled"), s("pribor_enabled"))
ZD_ALIASES(dualEmployeeAliases, s("dualEmployee"), s("dualEmployeeEnabled"), s("dual_employee"))
ZD_ALIASES(manualServicesAliases, s("manualServices"), s("manualServicesEnabled"), s("manual_services"))
ZD_ALIASES(magacinAliases, s("magacin"), s("magacinEnabled"), s("magacin_enabled"))
ZD_ALIASES(consultationsAliases, s("consultations"), s("consultationsEnabled"), s("consultations_enabled"))
ZD_ALIASES(serviceOnDemandAliases, s("serviceOnDemand"), s("service_on_demand"), s("serviceondemand"))
ZD_ALIASES(healthCardAliases, s("healthCard"), s("healthCards"), s("healthCardEnabled"), s("healthCardsEnabled"),
           s("health_card"), s("health_cards"))
ZD_ALIASES(workAllocationAliases, s("workAllocationEnabled"), s("serviceWorkAllocationEnabled"))
ZD_ALIASES(noGuestAliases, s("noGuest"), s("noGuestEnabled"))
ZD_ALIASES(segmentedDurationEditAliases, s("segmentedservices"), s("segmentedServices"), s("segmented_services"))
ZD_ALIASES(calendarChatAliases, s("chat"), s("chatEnabled"), s("hasChat"))
ZD_ALIASES(rulesScreenChatAliases, s("chat"))
ZD_ALIASES(waitingListAliases, s("waiting"))

#undef ZD_ALIASES

}  // namespace business_features

}  // namespace base
