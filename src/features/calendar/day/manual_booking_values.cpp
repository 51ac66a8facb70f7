/*
 * Turns the calendar's selections and the business document into the values a booking or block is
 * stored with. The document's switches and the client's values are worked out first and handed in
 * through the input structs; the payload builders then copy them without reading any document. A
 * booking takes its times either from a generated option or from the selected minute range, while
 * a block uses the range alone. The last functions read the period and employees that set the step
 * for segmented start times. Nothing is kept between calls.
 */
#include "features/calendar/day/manual_booking_values.h"

#include "shared/base/app_error.h"
#include "shared/base/canonical_business_doc.h"

#include <QtCore/QMetaType>

#include <algorithm>

namespace calendar::detail {

namespace {

// Blank text becomes nullopt, so the callers can test for presence alone: "  " counts as missing,
// just like an unset value.
std::optional<QString> nonEmpty(const std::optional<QString> &text, bool lower = false) {
    if (!text) return std::nullopt;
    QString t = text->trimmed();
    if (lower) t = t.toLower();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// Goes by the stored type, not by whether the value could be converted: the text "30" is not a
// number here.
bool isNumber(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

const QStringList &equipmentAliases() {
    static const QStringList aliases{QStringLiteral("equipment"),         QStringLiteral("equipmentEnabled"),
                                     QStringLiteral("equipment_enabled"), QStringLiteral("pribor"),
                                     QStringLiteral("priborEnabled"),     QStringLiteral("pribor_enabled")};
    return aliases;
}

}  // namespace

// Also used when the booking values are read below, so both give the same answer for the same
// document.
bool businessEquipmentEnabled(const QVariantMap &doc) {
    return base::CanonicalBusinessDoc::featureEnabled(doc, QStringLiteral("eq"), equipmentAliases());
}

DesktopBusinessBookingMeta DesktopBusinessBookingMeta::fromBusinessDoc(const QVariantMap &doc) {
    DesktopBusinessBookingMeta m;
    m.cancelDeadlineHours = base::CanonicalBusinessDoc::readCancelDeadlineHours(doc);
    m.businessFcms = base::CanonicalBusinessDoc::readBusinessFcms(doc);
    const QVariant suppress = doc.value(QStringLiteral("suppressClientDonePush"));
    // Only a stored boolean true suppresses the push; a 1 or the text "true" leaves it off, as
    // does a missing field.
    m.suppressClientDonePush = suppress.typeId() == QMetaType::Bool && suppress.toBool();
    m.chatEnabled = base::CanonicalBusinessDoc::featureEnabled(
        doc, QStringLiteral("ch"), {QStringLiteral("chat"), QStringLiteral("chatEnabled"), QStringLiteral("hasChat")});
    m.equipmentEnabled = businessEquipmentEnabled(doc);
    return m;
}

QString timeHm(const QDateTime &dateTime) { return dateTime.toString(QStringLiteral("HH:mm")); }

QString dateYmd(const QDate &date) {
    // Zero-padded field by field, so 5 March 2024 gives "2024-03-05" and the texts sort in date
    // order.
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString dowKey(const QDate &date) {
    static const QStringList keys{QStringLiteral("mon"), QStringLiteral("tue"), QStringLiteral("wed"),
                                  QStringLiteral("thu"), QStringLiteral("fri"), QStringLiteral("sat"),
                                  QStringLiteral("sun")};
    // Qt counts Monday as 1 and Sunday as 7, hence the shift. An invalid date has weekday 0, and
    // value() answers the index -1 with an empty string instead of failing.
    return keys.value(date.dayOfWeek() - 1);
}

// The id is taken from the account, then the trimmed key with its case kept, then the e-mail. A
// pick without an account, with key "K7" and e-mail "A@x", gets the id "K7" and, if its name is
// blank, the name "a@x".
ManualClientValues clientValuesOf(const booking::ExistingClientPick &pick, bool english) {
    ManualClientValues v;
    const QString email = pick.email.value_or(QString()).trimmed().toLower();
    // The e-mail comes before the key here, the reverse of the id's order, because this value
    // mainly stands in for a missing name. It reaches the id only when the key is blank, and is
    // then the e-mail.
    const QString idSource = !email.isEmpty() ? email : pick.key.trimmed().toLower();
    v.clientUid = nonEmpty(pick.clientUid);
    // Without an account the client is the one the client book files under its key: a manual
    // client may share a placeholder e-mail with another one.
    const QString key = pick.key.trimmed();
    if (v.clientUid) {
        v.clientId = v.clientUid;
    } else if (!key.isEmpty()) {
        v.clientId = key;
    } else if (!idSource.isEmpty()) {
        v.clientId = idSource;
    }
    const QString name = pick.name.trimmed();
    v.clientName = !name.isEmpty()       ? name
                   : !idSource.isEmpty() ? idSource
                   : english             ? QStringLiteral("Client")
                                         : QStringLiteral("Klijent");
    v.clientEmail = nonEmpty(pick.email, true);
    v.clientPhone = nonEmpty(pick.phone);
    v.clientFCM = nonEmpty(pick.clientFCM);
    v.isManualClient = pick.isManualClient;
    v.loyalty = pick.hasLoyalty();
    return v;
}

// Takes the name and contacts exactly as they are, without the trimming and fallbacks used for a
// picked client, and marks the client as manual whatever the pick says. Without an account the key
// becomes the id even when it is empty.
ManualClientValues clientValuesOfAdded(const booking::ExistingClientPick &added) {
    ManualClientValues v;
    v.clientUid = nonEmpty(added.clientUid);
    v.clientId = v.clientUid ? v.clientUid : std::optional<QString>(added.key);
    v.clientName = added.name;
    v.clientEmail = added.email;
    v.clientPhone = added.phone;
    v.clientFCM = added.clientFCM;
    v.isManualClient = true;
    v.loyalty = added.hasLoyalty();
    return v;
}

// A guest has only a name: the ids and contacts stay unset, and the manual and loyalty flags stay
// false.
ManualClientValues guestClientValues(bool serbian) {
    ManualClientValues v;
    v.clientName = serbian ? QStringLiteral("Gost") : QStringLiteral("Guest");
    return v;
}

// A dual-employee service needs only its switch, while a segmented one must also have generated
// times requested in the draft. With both switches off the selected range is used.
bool usesGeneratedTimes(const booking::ManualReserveDraft &draft, bool segmentedSwitch, bool dualSwitch) {
    return (dualSwitch && draft.hasSingleDualEmployeeService()) ||
           (segmentedSwitch && draft.requestGeneratedTimes && draft.hasSingleSegmentedService());
}

// The employee of the lane is filled in first as a default, then the option or the range sets
// times and status, and the parts common to both follow. An option is used whenever one is
// present, and the minute range is then ignored.
std::optional<booking::ReservationPayload> manualReservationPayload(const ManualBookingInputs &in) {
    booking::ReservationPayload p;
    p.bookingSource = QStringLiteral("owner_app");
    p.citySlug = in.business.citySlug();
    p.businessId = in.business.businessId();
    p.businessName = in.businessName;
    p.categorySlug = in.categorySlug;
    p.categoryName = in.categoryName;
    p.employeeId = in.employeeId;
    p.employeeName = in.employee ? in.employee->displayName : in.employeeId;
    p.employeeColor = in.employee ? in.employee->color : 0xFF000000;
    int baseDuration = 0;
    if (in.option) {
        const booking::ManualGeneratedSlotOption &o = *in.option;
        p.start = o.start;
        p.end = o.end;
        p.slots_ = QList<QVariantMap>{booking::ReservationPayload::slotEntry(o.start, o.end)};
        p.usedSlotKeys = o.keys;
        QMap<QString, QStringList> byEmployee;
        for (const auto &[employee, keys] : o.usedSlotKeysByEmployee) byEmployee.insert(employee, keys);
        p.usedSlotKeysByEmployee = byEmployee;
        // An empty plan is still stored as an empty list, but does not count as segmented; an
        // absent plan leaves the field unset.
        const std::optional<QVariantList> plan = o.segmentPlan();
        if (plan) {
            QList<QVariantMap> entries;
            for (const QVariant &e : *plan) entries << e.toMap();
            p.segmentPlan = entries;
        }
        p.segmentedServices = plan && !plan->isEmpty();
        // Exactly two employees make a dual booking, and the first of the pair replaces the lane's
        // employee as the main one. With any other count the lane's employee stays.
        if (o.employeeIds.size() == 2) {
            p.employeeIds = o.employeeIds;
            p.employeeNames = o.employeeNames;
            p.employeeColors = o.employeeColors;
            p.employeeId = o.employeeIds.first();
            p.employeeName = o.employeeNames.value(0);
            p.employeeColor = o.employeeColors.value(o.employeeIds.first(), 0xFF000000);
        }
        // Only a booking with a non-empty segment plan starts as pending; the others here are
        // confirmed at once.
        p.status = p.segmentedServices ? QStringLiteral("pending") : QStringLiteral("confirmed");
        QStringList equipmentKeys;
        // These keys are copied, not moved: they also remain among the used slot keys set above.
        for (const QString &k : o.keys)
            if (k.startsWith(QLatin1String("res_"))) equipmentKeys << k;
        p.usedEquipmentKeys = equipmentKeys;
    } else {
        // A range may be given from either end: 600 and 540 both ways mean 09:00 to 10:00. Equal
        // ends give no payload.
        const int lo = std::min(in.startMinute, in.endMinute);
        const int hi = std::max(in.startMinute, in.endMinute);
        if (lo >= hi) return std::nullopt;
        p.start = QDateTime(in.day, QTime(lo / 60, lo % 60));
        // QTime has no 24:00, so an end at minute 1440 becomes 00:00 of the next day. A range of
        // 1380 to 1440 thus runs from 23:00 to midnight; a later end is cut to midnight too.
        p.end = hi >= 1440 ? QDateTime(in.day.addDays(1), QTime(0, 0)) : QDateTime(in.day, QTime(hi / 60, hi % 60));
        p.segmentedServices = false;
        p.status = QStringLiteral("confirmed");
        const int length = hi - lo;
        // The range's length is kept only when the services add up to no time of their own: 09:00
        // to 09:45 without services gives 45, with a 30-minute service 0.
        if (length >= 1 && in.draft.totalDurationMin() < 1) baseDuration = length;
    }
    // Must come after the branches above, since a dual option may have replaced the employee.
    p.primaryEmployeeId = p.employeeId;
    p.primaryEmployeeName = p.employeeName;
    p.dualEmployee = p.employeeIds && p.employeeIds->size() == 2;
    p.snapMinutes = in.snapMinutes;
    for (const booking::ServicePick &s : in.draft.services) p.services << s.toReservationMap();
    p.clientId = in.client.clientId;
    p.clientUid = in.client.clientUid;
    p.userId = in.client.clientUid;
    p.clientName = in.client.clientName;
    p.clientEmail = in.client.clientEmail;
    p.clientPhone = in.client.clientPhone;
    p.clientFCM = in.client.clientFCM;
    p.isManualClient = in.client.isManualClient;
    p.loyalty = in.client.loyalty;
    const QString note = in.draft.note.trimmed();
    if (!note.isEmpty()) p.notes = note;
    p.cancelDeadlineHours = in.meta.cancelDeadlineHours;
    p.businessFCMs = in.meta.businessFcms;
    p.suppressClientDonePush = in.meta.suppressClientDonePush;
    p.chat = in.meta.chatEnabled;
    p.equipmentPlanV2Enabled = in.meta.equipmentEnabled;
    p.notifFlags = QVariantMap{{QStringLiteral("pendingOwnerSent"), true}};
    p.equipmentRequirements = in.draft.equipmentCapacitiesById();
    p.manualBaseDurationMin = baseDuration;
    return p;
}

QString blockNotes(const QString &reason, const QString &note) {
    const QString r = reason.trimmed();
    const QString n = note.trimmed();
    return n.isEmpty() ? r : r + QString::fromUtf8(" — ") + n;
}

// Follows the booking's range rules: the ends may come in either order, an empty range gives no
// payload, and an end at 1440 or later becomes the next day's midnight. If the employee is
// unknown, the id serves as the name and opaque black as the colour.
std::optional<booking::ReservationPayload> manualBlockPayload(const ManualBlockInputs &in) {
    const int lo = std::min(in.startMinute, in.endMinute);
    const int hi = std::max(in.startMinute, in.endMinute);
    if (lo >= hi) return std::nullopt;
    booking::ReservationPayload::BlockFields f;
    f.blockColor = qint64(in.color);
    f.blockLabel = in.displayText;
    f.businessFCMs = in.meta.businessFcms;
    f.cancelDeadlineHours = in.meta.cancelDeadlineHours;
    f.businessId = in.business.businessId();
    f.businessName = in.businessName;
    f.categoryName = in.categoryName;
    f.categorySlug = in.categorySlug;
    f.citySlug = in.business.citySlug();
    f.employeeId = in.employeeId;
    f.employeeName = in.employee ? in.employee->displayName : in.employeeId;
    f.employeeColor = in.employee ? in.employee->color : 0xFF000000;
    f.start = QDateTime(in.day, QTime(lo / 60, lo % 60));
    f.end = hi >= 1440 ? QDateTime(in.day.addDays(1), QTime(0, 0)) : QDateTime(in.day, QTime(hi / 60, hi % 60));
    f.notes = blockNotes(in.reason, in.note);
    f.snapMinutes = in.snapMinutes;
    return booking::ReservationPayload::block(f);
}

// A null counts as absent. The number is cut toward zero, 22.9 to 22, and is not checked for sign,
// so zero or less can be returned; the segmented step below replaces such a fallback with 30.
int businessPeriodMin(const QVariantMap &doc) {
    const auto it = doc.constFind(QStringLiteral("periodMin"));
    if (it == doc.constEnd() || it->isNull()) return 30;
    if (!isNumber(*it)) throw base::AppError::formatError(QStringLiteral("periodMin nije broj."));
    return int(it->toDouble());
}

// The order is that of the map's sorted keys, and each key is passed on as the employee's id
// argument. A single entry that is not a map is skipped, whereas a wrong type for the whole field
// throws.
QList<booking::ManualEngineEmployee> engineEmployeesOf(const QVariantMap &listDoc) {
    QList<booking::ManualEngineEmployee> out;
    const auto it = listDoc.constFind(QStringLiteral("emps"));
    if (it == listDoc.constEnd() || it->isNull()) return out;
    if (it->typeId() != QMetaType::QVariantMap) throw base::AppError::formatError(QStringLiteral("emps nije mapa."));
    const QVariantMap emps = it->toMap();
    for (auto e = emps.constBegin(); e != emps.constEnd(); ++e) {
        if (e->typeId() != QMetaType::QVariantMap) continue;
        out << booking::ManualEngineEmployee::fromMap(e.key(), e->toMap());
    }
    return out;
}

// With working employees at 20 and 15 minutes the step is 15, even if the fallback is 10: the
// fallback counts only when nobody qualifies.
int segmentedPeriodMinForDay(int fallback, const QString &dayText, const QString &weekdayKey,
                             const QList<booking::ManualEngineEmployee> &employees, const QDate &day) {
    std::optional<int> smallest;
    // Noon stands for the whole day in the vacation check.
    const QDateTime at(day, QTime(12, 0));
    for (const booking::ManualEngineEmployee &e : employees) {
        if (!e.isActive || e.closedDates.contains(dayText) || e.vacationRangeFor(at)) continue;
        const booking::ManualEngineAvailabilityDay &d = e.day(weekdayKey);
        // A period of zero or less is passed over, as it would otherwise win as the smallest and
        // give an unusable step.
        if (!d.enabled || d.periodMin <= 0) continue;
        smallest = smallest ? std::min(*smallest, d.periodMin) : d.periodMin;
    }
    if (smallest) return *smallest;
    return fallback > 0 ? fallback : 30;
}

}  // namespace calendar::detail
