#include "cloud/cli/demo_seed.h"

#include "shared/clients_index/client_index_key.h"

#include "cloud/auth/accounts.h"
#include "cloud/auth/email_address.h"
#include "cloud/auth/private_files.h"
#include "cloud/auth/random_token.h"
#include "cloud/cli/demo_restaurant.h"
#include "platform/docs/model/value.h"
#include "shared/base/business_docs.h"

#include <QtCore/QDateTime>
#include <QtCore/QTime>

#include <stdexcept>

namespace cloud {

namespace {

// The switches of the sections a demo should show: the warehouse's sales tab, pay and payroll,
// the reservation chat, the waiting list, consultations and health cards, inventory and
// equipment. Those that change how a booking is made (segments, dual employees, services on
// demand, work allocation) and the no-guests restriction stay off.
QVariantMap demoFeatures() {
    QVariantMap ft;
    for (const char *key : {"mg", "py", "io", "ch", "wg", "cn", "zc", "iv", "eq"})
        ft.insert(QString::fromLatin1(key), true);
    return ft;
}

QVariant serverTime() { return docs::FieldValue::serverTimestamp(); }

QVariant timestamp(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

qint64 argb(quint32 color) { return static_cast<qint64>(color); }

struct Service {
    const char *id;
    const char *name;
    const char *categoryId;
    const char *categoryName;
    int durationMin;
    int price;
};

const Service kServices[] = {
    {"musko-sisanje", "Muško šišanje", "kosa", "Kosa", 30, 15},
    {"zensko-sisanje", "Žensko šišanje", "kosa", "Kosa", 45, 25},
    {"feniranje", "Feniranje", "kosa", "Kosa", 30, 15},
    {"bojenje-kose", "Bojenje kose", "kosa", "Kosa", 90, 60},
    {"manikir", "Manikir", "njega", "Njega", 45, 25},
};

struct Employee {
    const char *firstName;
    const char *lastName;
    quint32 color;
};

const Employee kEmployees[] = {
    {"Amra", "Hodžić", 0xFF1E88E5},
    {"Marko", "Petrović", 0xFF43A047},
    {"Lejla", "Kovačević", 0xFFF4511E},
};

struct Client {
    const char *name;
    const char *email;
    const char *phone;
};

const Client kClients[] = {
    {"Ana Marić", "ana.maric@example.com", "+38765111222"},
    {"Emir Begić", "emir.begic@example.com", "+38765222333"},
    {"Jelena Savić", "jelena.savic@example.com", "+38766333444"},
    {"Haris Mehić", "haris.mehic@example.com", "+38761444555"},
    {"Ivana Babić", "ivana.babic@example.com", "+38765555666"},
    {"Dario Kos", "dario.kos@example.com", "+38766666777"},
};

QString hm(int minute) {
    return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
}

// Opening hours: Monday to Friday 09:00-17:00, Saturday 09:00-14:00, Sunday closed.
std::optional<std::pair<int, int>> openMinutes(const QDate &day) {
    if (day.dayOfWeek() == Qt::Sunday) return std::nullopt;
    if (day.dayOfWeek() == Qt::Saturday) return std::make_pair(9 * 60, 14 * 60);
    return std::make_pair(9 * 60, 17 * 60);
}

QVariantMap availabilityDays() {
    QVariantMap days;
    const char *keys[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    for (int i = 0; i < 7; ++i) {
        QVariantMap day;
        if (i == 6) {
            day.insert(QStringLiteral("enabled"), false);
        } else {
            day.insert(QStringLiteral("enabled"), true);
            day.insert(QStringLiteral("periodMin"), qint64(30));
            if (i == 5)
                day.insert(QStringLiteral("shift"), QVariantMap{{QStringLiteral("start"), QStringLiteral("09:00")},
                                                                {QStringLiteral("end"), QStringLiteral("14:00")}});
        }
        days.insert(QString::fromLatin1(keys[i]), day);
    }
    return QVariantMap{{QStringLiteral("days"), days}};
}

const QString kSalonName = QStringLiteral("Demo salon Zentavo");
const QString kSalonCategory = QStringLiteral("frizerski-salon");
const QString kSalonCategoryName = QStringLiteral("Frizerski salon");
constexpr int kSalonSnapMinutes = 15;

using SalonDocument = QPair<QString, QVariantMap>;

// The profile's working hours, in its short keys; a day without hours is closed.
struct SalonHours {
    const char *day;
    const char *open;
    const char *close;
};

const SalonHours kSalonHours[] = {
    {"mo", "09:00", "17:00"}, {"tu", "09:00", "17:00"}, {"we", "09:00", "17:00"}, {"th", "09:00", "17:00"},
    {"fr", "09:00", "17:00"}, {"sa", "09:00", "14:00"}, {"su", nullptr, nullptr},
};

// The conversation on one reservation: the day before and the day itself.
struct SalonChatMessage {
    const char *id;
    const char *sender;
    const char *text;
    int daysBefore;
    int hour;
    int minute;
};

const SalonChatMessage kSalonChat[] = {
    {"c_demo_1", "client", "Dobar dan, mogu li doći 10 minuta ranije?", 1, 18, 5},
    {"m_demo_2", "owner", "Naravno, vidimo se.", 1, 18, 20},
    {"c_demo_3", "client", "Hvala! Donijeću i sliku frizure koju želim.", 0, 7, 45},
};

// Staff with access of their own: the features granted and those withheld, space-separated.
struct SalonStaff {
    const char *email;
    const char *firstName;
    const char *lastName;
    const char *role;
    const char *granted;
    const char *withheld;
};

const SalonStaff kSalonStaff[] = {
    {"amra.hodzic@zentavo.local", "Amra", "Hodžić", "manager", "calendar clients reports", ""},
    {"marko.petrovic@zentavo.local", "Marko", "Petrović", "employee", "calendar", "clients"},
};

struct SalonReview {
    const char *id;
    const char *clientName;
    const char *text;
    int service;
    int staff;
    int ambience;
    int daysAgo;
    const char *reply;  // null: not answered
    int replyDaysAgo;
    int batch;
};

const SalonReview kSalonReviews[] = {
    {"rv_demo_1", "Ana Marić", "Odlična usluga, frizura je baš kako sam željela.", 5, 5, 4, 12,
     "Hvala Vam, Ana! Vidimo se uskoro.", 11, 1},
    {"rv_demo_2", "Emir Begić", "Brzo i profesionalno.", 4, 5, 4, 9, nullptr, 0, 1},
    {"rv_demo_3", "Selma", "Malo sam čekala, ali je rezultat odličan.", 4, 4, 3, 2, nullptr, 0, 2},
};

QVariantMap salonFlags(const char *spaceSeparated, bool on) {
    QVariantMap flags;
    for (const QString &key : QString::fromLatin1(spaceSeparated).split(u' ', Qt::SkipEmptyParts))
        flags.insert(key, on);
    return flags;
}

SalonDocument salonProfile(const base::BusinessPath &path, const QString &owner) {
    QVariantMap wh;
    for (const SalonHours &h : kSalonHours)
        wh.insert(QString::fromLatin1(h.day),
                  h.open ? QVariant(QVariantList{QString::fromLatin1(h.open), QString::fromLatin1(h.close)})
                         : QVariant(qint64(0)));
    const QVariantMap rr{
        {QStringLiteral("aa"), true},       {QStringLiteral("ac"), true},       {QStringLiteral("ms"), true},
        {QStringLiteral("mu"), false},      {QStringLiteral("v"), qint64(1)},   {QStringLiteral("ua"), serverTime()},
        {QStringLiteral("ml"), qint64(60)}, {QStringLiteral("md"), qint64(60)}, {QStringLiteral("cb"), qint64(24)}};
    return {path.path(),
            {{QStringLiteral("n"), kSalonName},
             {QStringLiteral("f"), QStringLiteral("slots")},
             {QStringLiteral("c"), kSalonCategory},
             {QStringLiteral("cd"), kSalonCategoryName},
             {QStringLiteral("d"), QStringLiteral("Demo salon za isprobavanje Zentavo Deska.")},
             {QStringLiteral("ad"), QStringLiteral("Kralja Petra I Karađorđevića 1, Banja Luka")},
             {QStringLiteral("em"), owner},
             {QStringLiteral("ph"), QStringLiteral("+38751000000")},
             {QStringLiteral("a"), true},
             {QStringLiteral("wh"), wh},
             {QStringLiteral("rr"), rr},
             {QStringLiteral("ft"), demoFeatures()},
             {QStringLiteral("so"), QVariantMap()},
             {QStringLiteral("calendarLayoutMode"), QStringLiteral("standard")}}};
}

SalonDocument salonServices(const base::BusinessPath &path) {
    QVariantMap categories;
    QVariantMap services;
    qint64 position = 0;
    for (const Service &s : kServices) {
        const QString categoryId = QString::fromLatin1(s.categoryId);
        if (!categories.contains(categoryId))
            categories.insert(categoryId, QVariantMap{{QStringLiteral("name"), QString::fromUtf8(s.categoryName)},
                                                      {QStringLiteral("position"), qint64(categories.size())}});
        services.insert(QString::fromLatin1(s.id),
                        QVariantMap{{QStringLiteral("name"), QString::fromUtf8(s.name)},
                                    {QStringLiteral("categoryId"), categoryId},
                                    {QStringLiteral("categoryName"), QString::fromUtf8(s.categoryName)},
                                    {QStringLiteral("position"), position++},
                                    {QStringLiteral("durationMin"), qint64(s.durationMin)},
                                    {QStringLiteral("price"), double(s.price)}});
    }
    return {base::BusinessDocs::servicesList(path),
            {{QStringLiteral("version"), qint64(1)},
             {QStringLiteral("updatedAt"), serverTime()},
             {QStringLiteral("categories"), categories},
             {QStringLiteral("services"), services},
             {QStringLiteral("equipment"), QVariantMap()}}};
}

// Employee ids are made from a time a month back, as the desk makes them.
QStringList salonEmployeeIds(const QDate &today) {
    const qint64 idBase = QDateTime(today.addDays(-30), QTime(8, 0)).toMSecsSinceEpoch();
    QStringList ids;
    for (int i = 0; i < int(std::size(kEmployees)); ++i) ids << QStringLiteral("emp_%1").arg(idBase + i);
    return ids;
}

// Each employee does every service at the catalog's duration and price.
SalonDocument salonEmployees(const base::BusinessPath &path, const QStringList &employeeIds) {
    QVariantMap emps;
    for (int i = 0; i < int(std::size(kEmployees)); ++i) {
        const Employee &e = kEmployees[i];
        QVariantMap overrides;
        qint64 p = 0;
        for (const Service &s : kServices)
            overrides.insert(QString::fromLatin1(s.id),
                             QVariantMap{{QStringLiteral("enabled"), true},
                                         {QStringLiteral("durationMin"), qint64(s.durationMin)},
                                         {QStringLiteral("price"), double(s.price)},
                                         {QStringLiteral("position"), p++}});
        emps.insert(employeeIds[i], QVariantMap{{QStringLiteral("displayName"), QString::fromUtf8(e.firstName)},
                                                {QStringLiteral("firstName"), QString::fromUtf8(e.firstName)},
                                                {QStringLiteral("lastName"), QString::fromUtf8(e.lastName)},
                                                {QStringLiteral("color"), argb(e.color)},
                                                {QStringLiteral("sortOrder"), qint64(i)},
                                                {QStringLiteral("serviceOverrides"), overrides},
                                                {QStringLiteral("availability"), availabilityDays()}});
    }
    return {base::BusinessDocs::employeesList(path), {{QStringLiteral("emps"), emps}}};
}

// A record for each client and the index the client book lists. The records' figures and history
// follow from the reservations (the server's client records keeper, or the seed command's rebuild).
QList<SalonDocument> salonClients(const base::BusinessPath &path) {
    QList<SalonDocument> out;
    QVariantMap indexEntries;
    for (const Client &c : kClients) {
        const QString email = QString::fromLatin1(c.email);
        const QString name = QString::fromUtf8(c.name);
        out.append({base::BusinessDocs::client(path, email),
                    {{QStringLiteral("id"), email},
                     {QStringLiteral("email"), email},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("phone"), QString::fromLatin1(c.phone)},
                     {QStringLiteral("isManualClient"), true},
                     {QStringLiteral("tag"), QStringLiteral("standard")},
                     {QStringLiteral("createdAt"), serverTime()}}});
        indexEntries.insert(clients_index::ClientIndexKey::fromEmail(email),
                            QVariantMap{{QStringLiteral("id"), email},
                                        {QStringLiteral("email"), email},
                                        {QStringLiteral("name"), name},
                                        {QStringLiteral("phone"), QString::fromLatin1(c.phone)},
                                        {QStringLiteral("isManualClient"), true},
                                        {QStringLiteral("firstLetter"), name.left(1).toUpper()},
                                        {QStringLiteral("updatedAt"), serverTime()}});
    }
    out.append({base::BusinessDocs::clientsIndex(path),
                {{QStringLiteral("clients"), indexEntries}, {QStringLiteral("updatedAt"), serverTime()}}});
    return out;
}

// One booking of the demo week: who, what, for whom and when.
struct SalonBooking {
    QDate day;
    int minute = 0;
    int employee = 0;
    QString employeeId;
    const Service *service = nullptr;
    const Client *client = nullptr;
    QString reservationId;
    QVariantList usedKeys;
};

SalonDocument salonReservation(const base::BusinessPath &path, const DemoSeedOptions &options, const SalonBooking &b) {
    const Service &s = *b.service;
    const Client &c = *b.client;
    const QString ymd = b.day.toString(QStringLiteral("yyyy-MM-dd"));
    const QString empName = QString::fromUtf8(kEmployees[b.employee].firstName);
    const QDateTime start(b.day, QTime(b.minute / 60, b.minute % 60));
    const QDateTime end = start.addSecs(s.durationMin * 60);
    const int endMinute = b.minute + s.durationMin;
    const QString status = b.day < options.today ? QStringLiteral("done") : QStringLiteral("confirmed");
    const QString email = QString::fromLatin1(c.email);
    const QVariantMap service{{QStringLiteral("id"), QString::fromLatin1(s.id)},
                              {QStringLiteral("name"), QString::fromUtf8(s.name)},
                              {QStringLiteral("categoryId"), QString::fromLatin1(s.categoryId)},
                              {QStringLiteral("categoryName"), QString::fromUtf8(s.categoryName)},
                              {QStringLiteral("durationMin"), qint64(s.durationMin)},
                              {QStringLiteral("price"), qint64(s.price)},
                              {QStringLiteral("affectsDuration"), true},
                              {QStringLiteral("segmentedEnabled"), false}};
    const QVariantMap slot{{QStringLiteral("durationMin"), qint64(s.durationMin)},
                           {QStringLiteral("startAt"), timestamp(start)},
                           {QStringLiteral("endAt"), timestamp(end)},
                           {QStringLiteral("startHm"), hm(b.minute)},
                           {QStringLiteral("endHm"), hm(endMinute)}};
    return {base::BusinessDocs::reservation(path, b.reservationId),
            {{QStringLiteral("reservationId"), b.reservationId},
             {QStringLiteral("citySlug"), options.citySlug},
             {QStringLiteral("businessId"), options.businessId},
             {QStringLiteral("businessName"), kSalonName},
             {QStringLiteral("categorySlug"), kSalonCategory},
             {QStringLiteral("categoryName"), kSalonCategoryName},
             {QStringLiteral("employeeId"), b.employeeId},
             {QStringLiteral("employeeName"), empName},
             {QStringLiteral("employeeColor"), argb(kEmployees[b.employee].color)},
             {QStringLiteral("primaryEmployeeId"), b.employeeId},
             {QStringLiteral("primaryEmployeeName"), empName},
             {QStringLiteral("clientId"), email},
             {QStringLiteral("clientUid"), docs::nullValue()},
             {QStringLiteral("clientName"), QString::fromUtf8(c.name)},
             {QStringLiteral("clientEmail"), email},
             {QStringLiteral("clientPhone"), QString::fromLatin1(c.phone)},
             {QStringLiteral("clientFCM"), docs::nullValue()},
             {QStringLiteral("isManualClient"), true},
             {QStringLiteral("dateYmd"), ymd},
             {QStringLiteral("usedSlotsDocId"), ymd},
             {QStringLiteral("monthYyyyMm"), ymd.left(7)},
             {QStringLiteral("startAt"), timestamp(start)},
             {QStringLiteral("endAt"), timestamp(end)},
             {QStringLiteral("slots"), QVariantList{slot}},
             {QStringLiteral("usedSlotKeys"), b.usedKeys},
             {QStringLiteral("bookingSource"), QStringLiteral("owner_app")},
             {QStringLiteral("status"), status},
             {QStringLiteral("services"), QVariantList{service}},
             {QStringLiteral("notes"), docs::nullValue()},
             {QStringLiteral("userId"), docs::nullValue()},
             {QStringLiteral("cancelDeadlineHours"), qint64(24)},
             {QStringLiteral("businessFCMs"), QVariantList()},
             {QStringLiteral("suppressClientDonePush"), false},
             {QStringLiteral("chat"), false},
             {QStringLiteral("loyalty"), false},
             {QStringLiteral("snapMinutes"), qint64(kSalonSnapMinutes)},
             {QStringLiteral("createdAt"), serverTime()},
             {QStringLiteral("updatedAt"), serverTime()},
             {QStringLiteral("manualBaseDurationMin"), qint64(0)},
             {QStringLiteral("equipmentPlanV2Enabled"), false},
             {QStringLiteral("notifFlags"), QVariantMap{{QStringLiteral("pendingOwnerSent"), true}}}}};
}

// One day of bookings for every employee, from opening to closing with a gap now and then (so the
// calendar has free time to book into), and the day's used-slots document after them.
QList<SalonDocument> salonDay(const base::BusinessPath &path, const DemoSeedOptions &options, const QDate &day,
                              int dayIndex, const QStringList &employeeIds, int &clientTurn) {
    QList<SalonDocument> out;
    const auto open = openMinutes(day);
    if (!open) return out;
    const QString ymd = day.toString(QStringLiteral("yyyy-MM-dd"));
    const int d = dayIndex;
    QVariantMap keys, locks;
    for (int e = 0; e < employeeIds.size(); ++e) {
        int minute = open->first + 30 * ((d + e) % 3);
        for (int n = 0; minute < open->second; ++n) {
            SalonBooking b;
            b.day = day;
            b.minute = minute;
            b.employee = e;
            b.employeeId = employeeIds[e];
            b.service = &kServices[(d * 2 + e + n) % int(std::size(kServices))];
            if (minute + b.service->durationMin > open->second) break;
            b.client = &kClients[clientTurn++ % int(std::size(kClients))];
            b.reservationId =
                ymd + QLatin1Char('_') + hm(minute).replace(QLatin1Char(':'), QLatin1Char('-')) + b.employeeId;
            const int endMinute = minute + b.service->durationMin;
            for (int m = minute; m < endMinute; m += kSalonSnapMinutes) {
                const QString key = b.employeeId + QLatin1Char('|') + ymd + QLatin1Char('|') + hm(m);
                b.usedKeys << key;
                keys.insert(key, true);
            }
            locks.insert(QStringLiteral("%1_%2_%3_%4").arg(b.reservationId, b.employeeId).arg(minute).arg(endMinute),
                         QVariantMap{{QStringLiteral("i"), b.employeeId},
                                     {QStringLiteral("d"), ymd},
                                     {QStringLiteral("s"), qint64(minute)},
                                     {QStringLiteral("e"), qint64(endMinute)},
                                     {QStringLiteral("r"), b.reservationId}});
            out.append(salonReservation(path, options, b));
            minute = endMinute + ((n + d + e) % 2 == 0 ? 30 : 0);
        }
    }
    out.append({base::BusinessDocs::usedSlots(path, ymd),
                {{QStringLiteral("keys"), keys},
                 {QStringLiteral("k"), QVariantMap()},
                 {QStringLiteral("l"), locks},
                 {QStringLiteral("updatedAt"), serverTime()}}});
    return out;
}

// Monday to Saturday of the week that holds `today`.
QList<SalonDocument> salonWeek(const base::BusinessPath &path, const DemoSeedOptions &options,
                               const QStringList &employeeIds) {
    QList<SalonDocument> out;
    const QDate monday = options.today.addDays(1 - options.today.dayOfWeek());
    int clientTurn = 0;
    for (int d = 0; d < 6; ++d) out.append(salonDay(path, options, monday.addDays(d), d, employeeIds, clientTurn));
    return out;
}

// One conversation with a client, on a reservation of today (else the week's last one), with the
// client's latest message still unread.
void addSalonChat(QList<SalonDocument> &out, const base::BusinessPath &path, const QDate &today) {
    const QString todayYmd = today.toString(QStringLiteral("yyyy-MM-dd"));
    const QString reservations = base::BusinessDocs::reservationsCollection(path) + QLatin1Char('/');
    qsizetype chosen = -1;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (!out[i].first.startsWith(reservations)) continue;
        if (chosen < 0 || out[chosen].second.value(QStringLiteral("dateYmd")).toString() != todayYmd) chosen = i;
        if (out[i].second.value(QStringLiteral("dateYmd")).toString() == todayYmd) break;
    }
    if (chosen < 0) return;
    QVariantMap &r = out[chosen].second;
    const QDate day = QDate::fromString(r.value(QStringLiteral("dateYmd")).toString(), Qt::ISODate);
    QVariantMap messages;
    QVariant last;
    for (const SalonChatMessage &m : kSalonChat) {
        last = timestamp(QDateTime(day.addDays(-m.daysBefore), QTime(m.hour, m.minute)));
        messages.insert(QString::fromLatin1(m.id),
                        QVariantMap{{QStringLiteral("text"), QString::fromUtf8(m.text)},
                                    {QStringLiteral("sender"), QString::fromLatin1(m.sender)},
                                    {QStringLiteral("createdAt"), last}});
    }
    r.insert(QStringLiteral("chat"), true);
    r.insert(QStringLiteral("chat_messages"), messages);
    r.insert(QStringLiteral("chat_unread"),
             QVariantMap{{QStringLiteral("owner"), qint64(1)}, {QStringLiteral("client"), qint64(0)}});
    r.insert(QStringLiteral("chat_state"), QVariantMap{{QStringLiteral("ownerArchived"), false}});
    r.insert(QStringLiteral("chat_updatedAt"), last);
}

// The owner's access entry for the salon; the staff's entries start from it.
QVariantMap salonAccessEntry(const base::BusinessPath &path) {
    return {{QStringLiteral("businessPath"), path.path()},
            {QStringLiteral("displayName"), kSalonName},
            {QStringLiteral("flow"), QStringLiteral("slots")},
            {QStringLiteral("role"), QStringLiteral("owner")},
            {QStringLiteral("active"), true},
            {QStringLiteral("grantedFeatures"), QVariantMap()},
            {QStringLiteral("categorySlug"), kSalonCategory},
            {QStringLiteral("categoryName"), kSalonCategoryName}};
}

SalonDocument salonOwnerRecord(const QString &owner, const QVariantMap &salonAccess, const DemoRestaurant &restaurant) {
    return {QStringLiteral("owners/") + owner,
            {{QStringLiteral("email"), owner},
             {QStringLiteral("firstName"), QStringLiteral("Demo")},
             {QStringLiteral("lastName"), QStringLiteral("Vlasnik")},
             {QStringLiteral("phone"), QStringLiteral("+38765000000")},
             {QStringLiteral("active"), true},
             {QStringLiteral("assignedBusinesses"),
              QVariantList{salonAccess.value(QStringLiteral("businessPath")), restaurant.businessPath}},
             {QStringLiteral("accessLevels"), QVariantList{salonAccess, restaurant.accessEntry}},
             {QStringLiteral("features"),
              salonFlags("calendar clients reports settings employees reviews chat finance services", true)},
             {QStringLiteral("defaultLanguage"), QStringLiteral("bs")},
             {QStringLiteral("createdAt"), serverTime()},
             {QStringLiteral("updatedAt"), serverTime()}}};
}

// Records only (the staff have no accounts), so that the staff access page has people to show.
QList<SalonDocument> salonStaffRecords(const QVariantMap &salonAccess) {
    QList<SalonDocument> out;
    for (const SalonStaff &s : kSalonStaff) {
        QVariantMap granted = salonFlags(s.granted, true);
        granted.insert(salonFlags(s.withheld, false));
        QVariantMap access = salonAccess;
        access.insert(QStringLiteral("role"), QString::fromLatin1(s.role));
        access.insert(QStringLiteral("grantedFeatures"), granted);
        out.append(
            {QStringLiteral("owners/") + QString::fromLatin1(s.email),
             {{QStringLiteral("email"), QString::fromLatin1(s.email)},
              {QStringLiteral("firstName"), QString::fromUtf8(s.firstName)},
              {QStringLiteral("lastName"), QString::fromUtf8(s.lastName)},
              {QStringLiteral("phone"), QString()},
              {QStringLiteral("active"), true},
              {QStringLiteral("assignedBusinesses"), QVariantList{salonAccess.value(QStringLiteral("businessPath"))}},
              {QStringLiteral("accessLevels"), QVariantList{access}},
              {QStringLiteral("createdAt"), serverTime()},
              {QStringLiteral("updatedAt"), serverTime()}}});
    }
    return out;
}

QVariantMap salonReviewItem(const SalonReview &r, const QDate &today) {
    QVariantMap item{{QStringLiteral("reviewId"), QString::fromLatin1(r.id)},
                     {QStringLiteral("clientName"), QString::fromUtf8(r.clientName)},
                     {QStringLiteral("text"), QString::fromUtf8(r.text)},
                     {QStringLiteral("businessName"), kSalonName},
                     {QStringLiteral("averageRating"), (r.service + r.staff + r.ambience) / 3.0},
                     {QStringLiteral("serviceRating"), qint64(r.service)},
                     {QStringLiteral("professionalismRating"), qint64(r.staff)},
                     {QStringLiteral("ambienceRating"), qint64(r.ambience)},
                     {QStringLiteral("hasReply"), r.reply != nullptr},
                     {QStringLiteral("createdAt"), timestamp(QDateTime(today.addDays(-r.daysAgo), QTime(17, 30)))}};
    if (r.reply) {
        item.insert(QStringLiteral("replyText"), QString::fromUtf8(r.reply));
        item.insert(QStringLiteral("replyUpdatedAt"),
                    timestamp(QDateTime(today.addDays(-r.replyDaysAgo), QTime(9, 0))));
    }
    return item;
}

// Clients' reviews in their batches, as the reviews service stores them, and the summary.
QList<SalonDocument> salonReviews(const base::BusinessPath &path, const QDate &today) {
    QMap<int, QVariantMap> batches;
    int ratingSum = 0;
    for (const SalonReview &r : kSalonReviews) {
        batches[r.batch].insert(QString::fromLatin1(r.id), salonReviewItem(r, today));
        ratingSum += r.service + r.staff + r.ambience;
    }
    QList<SalonDocument> out;
    for (auto it = batches.cbegin(); it != batches.cend(); ++it)
        out.append({path.documentPath(QStringLiteral("meta/reviews_batch_%1").arg(it.key())),
                    {{QStringLiteral("items"), it.value()}}});
    const int count = int(std::size(kSalonReviews));
    out.append({path.documentPath(QStringLiteral("meta/reviews_meta")),
                {{QStringLiteral("averageRating"), ratingSum / (3.0 * count)},
                 {QStringLiteral("totalReviews"), qint64(count)},
                 {QStringLiteral("latestBatch"), qint64(batches.lastKey())}}});
    return out;
}

}  // namespace

QString DemoSeed::businessPath(const Options &options) {
    return base::BusinessPath::fromParts(options.citySlug, options.businessId).path();
}

QString DemoSeed::restaurantPath(const Options &options) {
    return base::BusinessPath::fromParts(options.citySlug, options.restaurantId).path();
}

DemoSeed::Documents DemoSeed::documents(const Options &options) {
    const base::BusinessPath path = base::BusinessPath::fromParts(options.citySlug, options.businessId);
    const QString owner = EmailAddress::normalize(options.ownerEmail);
    const QStringList employeeIds = salonEmployeeIds(options.today);

    Documents out;
    out.append(salonProfile(path, owner));
    out.append(salonServices(path));
    out.append(salonEmployees(path, employeeIds));
    out.append(salonClients(path));
    out.append(salonWeek(path, options, employeeIds));
    addSalonChat(out, path, options.today);

    const DemoRestaurant restaurant = DemoRestaurant::make(
        base::BusinessPath::fromParts(options.citySlug, options.restaurantId), owner, options.today);
    out.append(restaurant.documents);

    const QVariantMap salonAccess = salonAccessEntry(path);
    out.append(salonOwnerRecord(owner, salonAccess, restaurant));
    out.append(salonStaffRecords(salonAccess));
    out.append(salonReviews(path, options.today));
    return out;
}

DemoSeed::Result DemoSeed::run(Accounts &accounts, const Commit &commit, const Options &options) {
    const QString email = EmailAddress::normalize(options.ownerEmail);
    if (accounts.findByEmail(email))
        throw std::runtime_error(
            QStringLiteral("The demo owner %1 exists already: the demo has been seeded in this data folder.")
                .arg(email)
                .toStdString());
    const Documents docs = documents(options);
    commit(docs);
    Result result;
    result.email = email;
    result.password = RandomToken::password(16);
    result.businessPath = businessPath(options);
    result.documents = int(docs.size());
    try {
        accounts.createAccount(email, result.password, true);
    } catch (const AuthError &e) {
        throw std::runtime_error(
            QStringLiteral("The demo owner account could not be made (%1).").arg(e.message()).toStdString());
    }
    return result;
}

bool DemoSeed::writeCredentials(const QString &path, const Result &result, QString *error) {
    const QString text =
        QStringLiteral("Zentavo Desk demo\n\nE-mail: %1\nLozinka / Password: %2\nBiznis / Business: %3\n")
            .arg(result.email, result.password, result.businessPath);
    return PrivateFiles::writeNew(path, text.toUtf8(), true, error);
}

}  // namespace cloud
