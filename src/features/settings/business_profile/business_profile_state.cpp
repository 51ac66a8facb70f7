/*
 * Holds the editable copy of one business document and carries it between Firestore and the
 * screen. load() fills the texts, the active flag and the weekly hours, then the setters change
 * them in memory. save() runs validationMessage(), turns the form into a payload and merges it
 * into the document, while toggleActive() merges the active flag without the form. The coroutines
 * announce changes of their busy flags through stateChanged() and report results through
 * message(). After each wait they check that the object still exists before touching its members.
 */
#include "features/settings/business_profile/business_profile_state.h"

#include "features/settings/business_doc_form.h"

#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "shared/base/app_error.h"
#include "shared/base/business_path.h"
#include "shared/base/canonical_business_doc.h"
#include "shared/base/value_readers.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

#include <cmath>

namespace settings::detail {

using base::CanonicalBusinessDoc;

// An argument left as nullopt means "keep", so one field can be changed by passing nullopt for
// those before it, as setDayTime() does for the end time.
WorkingDay WorkingDay::copyWith(std::optional<bool> o, std::optional<QTime> s, std::optional<QTime> e) const {
    WorkingDay d = *this;
    if (o) d.open = *o;
    if (s) d.start = s;
    if (e) d.end = e;
    return d;
}

// Loops that need weekday order must go through this list: m_hours is a QMap and iterates
// alphabetically, with "fri" first.
const QStringList &BusinessProfileState::dayKeys() { return CanonicalBusinessDoc::longDayKeys(); }

// m_hours starts from this week, so a weekday that the loaded document lacks keeps the values
// given here.
QMap<QString, WorkingDay> BusinessProfileState::initialHours() {
    QMap<QString, WorkingDay> h;
    for (const QString &k : {QStringLiteral("mon"), QStringLiteral("tue"), QStringLiteral("wed"), QStringLiteral("thu"),
                             QStringLiteral("fri")})
        h.insert(k, WorkingDay{true, QTime(9, 0), QTime(17, 0)});
    h.insert(QStringLiteral("sat"), WorkingDay{true, QTime(9, 0), QTime(15, 0)});
    h.insert(QStringLiteral("sun"), WorkingDay{false, std::nullopt, std::nullopt});
    return h;
}

std::optional<QTime> BusinessProfileState::parseHHmm(const QVariant &value) {
    if (base::isNone(value)) return std::nullopt;
    const QString t = base::textForm(value).trimmed();
    if (!t.contains(QLatin1Char(':'))) return std::nullopt;
    const QStringList parts = t.split(QLatin1Char(':'));
    // Exactly two parts are wanted: "9:5" gives 09:05, while "09:00:00" has three parts and gives
    // none.
    if (parts.size() != 2) return std::nullopt;
    bool okH = false, okM = false;
    const int h = parts.at(0).toInt(&okH);
    const int m = parts.at(1).toInt(&okM);
    // The range check comes before QTime is built, so "24:00" gives none rather than an invalid
    // QTime that would still count as a present value.
    if (!okH || !okM || h < 0 || h > 23 || m < 0 || m > 59) return std::nullopt;
    return QTime(h, m);
}

std::optional<double> BusinessProfileState::tryParseDouble(const QString &text) {
    QString t = text.trimmed();
    // Every comma becomes a point, so "44,77" reads as 44.77, but "1,234.5" turns into "1.234.5"
    // and is refused.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool BusinessProfileState::validEmail(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return true;
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return re.match(t).hasMatch();
}

// Empty passes. The minimum of six counts every permitted character, spaces, brackets and signs
// included, not digits alone.
bool BusinessProfileState::validPhone(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return true;
    static const QRegularExpression re(QStringLiteral("^[0-9+\\-\\s()]{6,}$"));
    return re.match(t).hasMatch();
}

// Checks the shape only: a dot somewhere and no space inside. No scheme is demanded, and a bare
// account name without a dot is refused.
bool BusinessProfileState::validUrlLoose(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return true;
    return t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char(' '));
}

// Pads both parts to two digits, so 9:05 becomes "09:05", a form that parseHHmm() reads back to
// the same hour and minute.
QString BusinessProfileState::fmt(const QTime &time) {
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QTime BusinessProfileState::roundToQuarter(const QTime &time) {
    // Minute 7 gives 0 and minute 8 gives 15. Minutes 53 to 59 give 60, which is no valid minute,
    // so the code below carries it into the hour.
    const int minutes = 15 * int(std::lround(time.minute() / 15.0));
    if (minutes < 60) return QTime(time.hour(), minutes);
    // The day's last quarter rounds to its end rather than to the next day's start.
    if (time.hour() == 23) return QTime(23, 59);
    // 10:53 becomes 11:00. Hour 23 has already returned, so the sum stays within 23.
    return QTime(time.hour() + 1, 0);
}

// The table is built once, on the first call. A key outside the seven weekdays comes back
// unchanged instead of as an empty label.
QString BusinessProfileState::dayLabel(const QString &dayKey, const l10n::AppLocalizations &l10n) {
    static const QHash<QString, l10n::AppLocalizations::Texts> names{
        {QStringLiteral("mon"),
         {QStringLiteral("Ponedjeljak"), QStringLiteral("Monday"), QStringLiteral("Ponedeljak"), {}}},
        {QStringLiteral("tue"), {QStringLiteral("Utorak"), QStringLiteral("Tuesday"), QStringLiteral("Utorak"), {}}},
        {QStringLiteral("wed"), {QStringLiteral("Srijeda"), QStringLiteral("Wednesday"), QStringLiteral("Sreda"), {}}},
        {QStringLiteral("thu"),
         {QString::fromUtf8("Četvrtak"), QStringLiteral("Thursday"), QString::fromUtf8("Četvrtak"), {}}},
        {QStringLiteral("fri"), {QStringLiteral("Petak"), QStringLiteral("Friday"), QStringLiteral("Petak"), {}}},
        {QStringLiteral("sat"), {QStringLiteral("Subota"), QStringLiteral("Saturday"), QStringLiteral("Subota"), {}}},
        {QStringLiteral("sun"), {QStringLiteral("Nedjelja"), QStringLiteral("Sunday"), QStringLiteral("Nedelja"), {}}},
    };
    const auto it = names.constFind(dayKey);
    return it == names.constEnd() ? dayKey : l10n.text(*it);
}

QString BusinessProfileState::coordinateText(double value) {
    QString t = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 45 becomes "45.0" and 44.7722 stays as it is. The tests for letters keep the suffix off
    // exponent forms such as "1e-05" and off "nan" and "inf", where it would spoil the text.
    if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')) && !t.contains(QLatin1Char('n')) &&
        !t.contains(QLatin1Char('i')))
        t += QStringLiteral(".0");
    return t;
}

BusinessProfileState::BusinessProfileState(docs::Firestore &firestore,
                                           std::shared_ptr<const l10n::AppLocalizations> l10n,
                                           const QString &businessPath, QObject *parent)
    : QObject(parent), m_firestore(firestore), m_l10n(std::move(l10n)) {
    // The reference is set only when the path has at least two parts and yields both a city
    // collection and an id. Otherwise m_ref stays default-constructed, and load(), save() and
    // toggleActive() hand it on in that state.
    const base::BusinessPath path = base::BusinessPath::parse(businessPath);
    if (path.parts().size() >= 2 && !path.cityCollection().isEmpty() && !path.businessId().isEmpty())
        m_ref =
            m_firestore.doc(base::BusinessPath::fromCityCollection(path.cityCollection(), path.businessId()).path());
}

// The literals hold letters such as č and ž, so they are decoded as UTF-8. The fourth text is left
// empty, and so is the third when the caller gives none.
QString BusinessProfileState::say(const char *bs, const char *en, const char *sr) const {
    return m_l10n->text(
        l10n::AppLocalizations::Texts{QString::fromUtf8(bs), QString::fromUtf8(en), QString::fromUtf8(sr), QString()});
}

void BusinessProfileState::setDayOpen(const QString &dayKey, bool open) {
    const WorkingDay d = m_hours.value(dayKey);
    // Each missing time is filled separately: a day with neither becomes 09:00 to 17:00, and a day
    // with only a start of 10:00 gets 17:00 as its end. Closing passes no times, so reopening in
    // the same session brings the earlier ones back.
    m_hours.insert(dayKey, open ? d.copyWith(true, d.start.value_or(QTime(9, 0)), d.end.value_or(QTime(17, 0)))
                                : d.copyWith(false));
    emit stateChanged();
}

void BusinessProfileState::setDayTime(const QString &dayKey, bool isStart, const QTime &time) {
    WorkingDay d = m_hours.value(dayKey);
    if (!d.open) return;
    d = isStart ? d.copyWith(std::nullopt, time) : d.copyWith(std::nullopt, std::nullopt, time);
    // The end gives way whichever side was edited. With 09:00 to 17:00, a new start of 17:30 moves
    // the end to 18:30, and a new end of 08:00 is replaced by 10:00. When one time is absent
    // nothing is adjusted, and validationMessage() reports the gap.
    if (d.open && d.start && d.end && d.start->msecsSinceStartOfDay() >= d.end->msecsSinceStartOfDay()) {
        // Counted in minutes of the day, with 1439 being 23:59. A start of 23:30 gives 1410 + 60 =
        // 1470, cut to 1439, so the end never wraps past midnight.
        const int end = std::min(d.start->hour() * 60 + d.start->minute() + 60, 1439);
        d.end = QTime(end / 60, end % 60);
    }
    m_hours.insert(dayKey, d);
    emit stateChanged();
}

// A closed day is written with null times even if m_hours still remembers some, so those times
// last only until the next load. Reopening the day after that starts from the defaults in
// setDayOpen().
QVariantMap BusinessProfileState::workingHoursToFirestore() const {
    QVariantMap days;
    for (const QString &k : dayKeys()) {
        const WorkingDay d = m_hours.value(k);
        days.insert(
            k, QVariantMap{{QStringLiteral("open"), d.open},
                           {QStringLiteral("start"), d.open && d.start ? QVariant(fmt(*d.start)) : docs::nullValue()},
                           {QStringLiteral("end"), d.open && d.end ? QVariant(fmt(*d.end)) : docs::nullValue()}});
    }
    return CanonicalBusinessDoc::buildCanonicalWorkingHours(days);
}

std::optional<QString> BusinessProfileState::validationMessage() const {
    const QString lat = m_texts[Latitude].trimmed(), lng = m_texts[Longitude].trimmed();
    // The map point may be left out, but not half filled: with a latitude and no longitude, the
    // empty text parses to none and the form is refused.
    if (!lat.isEmpty() || !lng.isEmpty()) {
        const auto la = tryParseDouble(lat), lo = tryParseDouble(lng);
        if (!la || !lo)
            return say("Geografska širina i dužina nisu ispravne.", "Latitude and longitude are not valid.");
        if (*la < -90 || *la > 90)
            return say("Geografska širina mora biti između -90 i 90.", "Latitude must be between -90 and 90.");
        if (*lo < -180 || *lo > 180)
            return say("Geografska dužina mora biti između -180 i 180.", "Longitude must be between -180 and 180.");
    }
    if (!validEmail(m_texts[Email])) return say("Email nije ispravan", "Email is not valid");
    if (!validPhone(m_texts[Phone])) return say("Broj telefona nije ispravan.", "Phone number is not valid.");
    for (Field f : {Instagram, Facebook, Website, TikTok})
        if (!validUrlLoose(m_texts[f]))
            return say("Jedan od društvenih linkova nije ispravan.", "One of the social links is not valid.");
    // Goes from Monday to Sunday, so the message names the earliest faulty day of the week. Closed
    // days are skipped, whatever times they keep.
    for (const QString &k : dayKeys()) {
        const WorkingDay d = m_hours.value(k);
        if (!d.open) continue;
        const QString day = dayLabel(k, *m_l10n) + QStringLiteral(".");
        if (!d.start || !d.end)
            return say("Postavi i početno i završno vrijeme za ", "Set both start and end time for ",
                       "Postavi i početno i završno vreme za ") +
                   day;
        // Still needed although setDayTime() moves the end, because hours read by load() are
        // stored without comparing them. Hours that run past midnight, such as 18:00 to 02:00, are
        // refused.
        if (d.start->msecsSinceStartOfDay() >= d.end->msecsSinceStartOfDay())
            return say("Završno vrijeme mora biti poslije početnog za ", "End time must be after start time for ",
                       "Završno vreme mora biti posle početnog za ") +
                   day;
    }
    return std::nullopt;
}

QVariantMap BusinessProfileState::savePayload() const {
    const auto trimmed = [this](Field f) { return m_texts[f].trimmed(); };
    QVariantMap out{
        {QStringLiteral("ad"), trimmed(Address)},
        {QStringLiteral("d"), trimmed(Description)},
        {QStringLiteral("ph"), trimmed(Phone)},
        {QStringLiteral("em"), trimmed(Email)},
        {QStringLiteral("wh"), workingHoursToFirestore()},
        {QStringLiteral("ua"), docs::FieldValue::serverTimestamp()},
    };
    QVariantMap so{{QStringLiteral("ig"), trimmed(Instagram)},
                   {QStringLiteral("fb"), trimmed(Facebook)},
                   {QStringLiteral("wb"), trimmed(Website)},
                   {QStringLiteral("tt"), trimmed(TikTok)}};
    const QList<std::pair<Field, const char *>> legacyTop{
        {Address, "address"}, {Description, "description"}, {Phone, "phone"}, {Email, "email"}};
    // The short key is written in either case, as an empty string for a cleared field. Clearing
    // the phone thus stores "ph" as "" and removes "phone" in the same write.
    for (const auto &[f, key] : legacyTop)
        if (trimmed(f).isEmpty()) out.insert(QString::fromLatin1(key), docs::FieldValue::deleteField());
    const QList<std::pair<Field, const char *>> legacySocial{
        {Instagram, "instagram"}, {Facebook, "facebook"}, {Website, "website"}, {TikTok, "tiktok"}};
    // These deletions go inside the nested social map, because the older keys they remove sit
    // beside the short ones there, not at the top level.
    for (const auto &[f, key] : legacySocial)
        if (trimmed(f).isEmpty()) so.insert(QString::fromLatin1(key), docs::FieldValue::deleteField());
    out.insert(QStringLiteral("so"), so);
    const auto lat = tryParseDouble(trimmed(Latitude)), lng = tryParseDouble(trimmed(Longitude));
    // After validation the two coordinates are either both numbers or both empty, so the other
    // branch means the point was cleared. It then removes both "gp" and "geo", so neither key
    // keeps the old point.
    if (lat && lng) {
        out.insert(QStringLiteral("gp"), QVariantList{*lat, *lng});
    } else {
        out.insert(QStringLiteral("gp"), docs::FieldValue::deleteField());
        out.insert(QStringLiteral("geo"), docs::FieldValue::deleteField());
    }
    return out;
}

QCoro::Task<> BusinessProfileState::load() {
    QPointer<BusinessProfileState> self(this);
    auto reading = readBusinessDoc(m_ref);
    const BusinessDocRead read = co_await std::move(reading);
    // The object may have been destroyed while the read was pending, so no member may be touched
    // before this test.
    if (!self) co_return;
    const QString &failure = read.failure;
    const QVariantMap &doc = read.data;
    if (failure.isEmpty()) {
        m_texts[Address] = CanonicalBusinessDoc::readAddress(doc);
        const CanonicalBusinessDoc::Geo geo = CanonicalBusinessDoc::readGeo(doc);
        m_texts[Latitude] = geo.lat ? coordinateText(*geo.lat) : QString();
        m_texts[Longitude] = geo.lng ? coordinateText(*geo.lng) : QString();
        m_texts[Description] = CanonicalBusinessDoc::readDescription(doc);
        m_texts[Phone] = CanonicalBusinessDoc::readPhone(doc);
        m_texts[Email] = CanonicalBusinessDoc::readEmail(doc);
        const QVariantMap social = CanonicalBusinessDoc::readSocial(doc);
        m_texts[Instagram] = social.value(QStringLiteral("instagram")).toString();
        m_texts[Facebook] = social.value(QStringLiteral("facebook")).toString();
        m_texts[Website] = social.value(QStringLiteral("website")).toString();
        m_texts[TikTok] = social.value(QStringLiteral("tiktok")).toString();
        m_active = CanonicalBusinessDoc::readActive(doc);
        const QVariantMap wh = CanonicalBusinessDoc::readWorkingHours(doc);
        for (const QString &k : dayKeys()) {
            const auto day = base::asMap(wh.value(k));
            // A day that is missing or is not a map keeps its value from initialHours() instead of
            // becoming closed.
            if (!day) continue;
            const QVariant open = day->value(QStringLiteral("open"));
            WorkingDay d;
            // Only a real boolean true opens the day. An open day whose time cannot be parsed is
            // kept without that time, and validationMessage() then asks for it.
            d.open = base::isBool(open) && open.toBool();
            if (d.open) {
                d.start = parseHHmm(day->value(QStringLiteral("start")));
                d.end = parseHHmm(day->value(QStringLiteral("end")));
            }
            m_hours.insert(k, d);
        }
    } else {
        m_loadFailed = true;
    }
    // Cleared after the fields are filled and before the signal, so whoever reacts to
    // stateChanged() finds the complete form or the failure flag. After a failure the texts and
    // hours stay as they were.
    m_loading = false;
    emit stateChanged();
    if (!failure.isEmpty()) emit message(say("Došlo je do problema: ", "There was a problem: ") + failure);
}

QCoro::Task<> BusinessProfileState::save() {
    if (m_saving) co_return;
    if (const auto problem = validationMessage()) {
        emit message(*problem);
        co_return;
    }
    // The payload is fixed before the wait, so edits made while the write is running are not part
    // of it.
    const QVariantMap payload = savePayload();
    // Set before the coroutine first waits. A second call during the write then returns at the
    // guard on top instead of writing twice.
    m_saving = true;
    emit stateChanged();
    QPointer<BusinessProfileState> self(this);
    auto write = mergeIntoBusinessDoc(m_ref, payload);
    const QString failure = co_await std::move(write);
    if (!self) co_return;
    m_saving = false;
    emit stateChanged();
    emit message(failure.isEmpty() ? say("Sačuvano", "Saved")
                                   : say("Greška pri snimanju: ", "Error saving: ") + failure);
}

QCoro::Task<> BusinessProfileState::toggleActive(bool value) {
    if (m_toggling) co_return;
    m_toggling = true;
    emit stateChanged();
    QPointer<BusinessProfileState> self(this);
    const QVariantMap payload{{QStringLiteral("a"), value},
                              {QStringLiteral("ua"), docs::FieldValue::serverTimestamp()}};
    auto write = mergeIntoBusinessDoc(m_ref, payload);
    const QString failure = co_await std::move(write);
    if (!self) co_return;
    m_toggling = false;
    // The flag follows the stored value: it changes only after the write succeeded. On failure
    // stateChanged() is still sent, so a control already moved by the user can be set back from
    // active().
    if (failure.isEmpty()) m_active = value;
    emit stateChanged();
    if (failure.isEmpty())
        emit message(value ? say("Biznis je aktiviran.", "Business activated.")
                           : say("Biznis je deaktiviran.", "Business deactivated."));
    else
        emit message(say("Greška pri promjeni statusa: ", "Status change error: ", "Greška pri promeni statusa: ") +
                     failure);
}

}  // namespace settings::detail
