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

}  // namespace

QString DemoSeed::businessPath(const Options &options) {
    return base::BusinessPath::fromParts(options.citySlug, options.businessId).path();
}

QString DemoSeed::restaurantPath(const Options &options) {
    return base::BusinessPath::fromParts(options.citySlug, options.restaurantId).path();
}

DemoSeed::Documents DemoSeed::documents(const Options &options) {
    Documents out;
    const base::BusinessPath path = base::BusinessPath::fromParts(options.citySlug, options.businessId);
    const QString business = path.path();
    const QString owner = EmailAddress::normalize(options.ownerEmail);
    const QString businessName = QStringLiteral("Demo salon Zentavo");

    // The business profile, in the short-key form the profile screen writes.
    const QVariantMap wh{{QStringLiteral("mo"), QVariantList{QStringLiteral("09:00"), QStringLiteral("17:00")}},
                         {QStringLiteral("tu"), QVariantList{QStringLiteral("09:00"), QStringLiteral("17:00")}},
                         {QStringLiteral("we"), QVariantList{QStringLiteral("09:00"), QStringLiteral("17:00")}},
                         {QStringLiteral("th"), QVariantList{QStringLiteral("09:00"), QStringLiteral("17:00")}},
                         {QStringLiteral("fr"), QVariantList{QStringLiteral("09:00"), QStringLiteral("17:00")}},
                         {QStringLiteral("sa"), QVariantList{QStringLiteral("09:00"), QStringLiteral("14:00")}},
                         {QStringLiteral("su"), qint64(0)}};
    const QVariantMap rr{
        {QStringLiteral("aa"), true},       {QStringLiteral("ac"), true},       {QStringLiteral("ms"), true},
        {QStringLiteral("mu"), false},      {QStringLiteral("v"), qint64(1)},   {QStringLiteral("ua"), serverTime()},
        {QStringLiteral("ml"), qint64(60)}, {QStringLiteral("md"), qint64(60)}, {QStringLiteral("cb"), qint64(24)}};
    out.append({business,
                {{QStringLiteral("n"), businessName},
                 {QStringLiteral("f"), QStringLiteral("slots")},
                 {QStringLiteral("c"), QStringLiteral("frizerski-salon")},
                 {QStringLiteral("cd"), QStringLiteral("Frizerski salon")},
                 {QStringLiteral("d"), QStringLiteral("Demo salon za isprobavanje Zentavo Deska.")},
                 {QStringLiteral("ad"), QStringLiteral("Kralja Petra I Karađorđevića 1, Banja Luka")},
                 {QStringLiteral("em"), owner},
                 {QStringLiteral("ph"), QStringLiteral("+38751000000")},
                 {QStringLiteral("a"), true},
                 {QStringLiteral("wh"), wh},
                 {QStringLiteral("rr"), rr},
                 {QStringLiteral("ft"), demoFeatures()},
                 {QStringLiteral("so"), QVariantMap()},
                 {QStringLiteral("calendarLayoutMode"), QStringLiteral("standard")}}});

    // The services list.
    QVariantMap categories{{QStringLiteral("kosa"), QVariantMap{{QStringLiteral("name"), QStringLiteral("Kosa")},
                                                                {QStringLiteral("position"), qint64(0)}}},
                           {QStringLiteral("njega"), QVariantMap{{QStringLiteral("name"), QStringLiteral("Njega")},
                                                                 {QStringLiteral("position"), qint64(1)}}}};
    QVariantMap services;
    qint64 position = 0;
    for (const Service &s : kServices) {
        services.insert(QString::fromLatin1(s.id),
                        QVariantMap{{QStringLiteral("name"), QString::fromUtf8(s.name)},
                                    {QStringLiteral("categoryId"), QString::fromLatin1(s.categoryId)},
                                    {QStringLiteral("categoryName"), QString::fromUtf8(s.categoryName)},
                                    {QStringLiteral("position"), position++},
                                    {QStringLiteral("durationMin"), qint64(s.durationMin)},
                                    {QStringLiteral("price"), double(s.price)}});
    }
    out.append({base::BusinessDocs::servicesList(path),
                {{QStringLiteral("version"), qint64(1)},
                 {QStringLiteral("updatedAt"), serverTime()},
                 {QStringLiteral("categories"), categories},
                 {QStringLiteral("services"), services},
                 {QStringLiteral("equipment"), QVariantMap()}}});

    // The employees, each doing every service at the catalog's duration and price.
    const qint64 idBase = QDateTime(options.today.addDays(-30), QTime(8, 0)).toMSecsSinceEpoch();
    QStringList employeeIds;
    QVariantMap emps;
    for (int i = 0; i < int(std::size(kEmployees)); ++i) {
        const Employee &e = kEmployees[i];
        const QString id = QStringLiteral("emp_%1").arg(idBase + i);
        employeeIds << id;
        QVariantMap overrides;
        qint64 p = 0;
        for (const Service &s : kServices)
            overrides.insert(QString::fromLatin1(s.id),
                             QVariantMap{{QStringLiteral("enabled"), true},
                                         {QStringLiteral("durationMin"), qint64(s.durationMin)},
                                         {QStringLiteral("price"), double(s.price)},
                                         {QStringLiteral("position"), p++}});
        emps.insert(id, QVariantMap{{QStringLiteral("displayName"), QString::fromUtf8(e.firstName)},
                                    {QStringLiteral("firstName"), QString::fromUtf8(e.firstName)},
                                    {QStringLiteral("lastName"), QString::fromUtf8(e.lastName)},
                                    {QStringLiteral("color"), argb(e.color)},
                                    {QStringLiteral("sortOrder"), qint64(i)},
                                    {QStringLiteral("serviceOverrides"), overrides},
                                    {QStringLiteral("availability"), availabilityDays()}});
    }
    out.append({base::BusinessDocs::employeesList(path), {{QStringLiteral("emps"), emps}}});

    // The clients: a record each and the index the client book lists.
    QVariantMap indexEntries;
    // The records' figures and history follow from the reservations below (the server's client
    // records keeper, or the seed command's rebuild).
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

    // A week of reservations (Monday to Saturday of this week), with one used-slots document a day.
    const QDate monday = options.today.addDays(1 - options.today.dayOfWeek());
    const int snap = 15;
    int clientTurn = 0;
    for (int d = 0; d < 6; ++d) {
        const QDate day = monday.addDays(d);
        const auto open = openMinutes(day);
        if (!open) continue;
        const QString ymd = day.toString(QStringLiteral("yyyy-MM-dd"));
        QVariantMap keys, locks;
        for (int e = 0; e < employeeIds.size(); ++e) {
            const QString empId = employeeIds[e];
            const QString empName = QString::fromUtf8(kEmployees[e].firstName);
            int minute = open->first + 30 * ((d + e) % 3);
            for (int n = 0; minute < open->second; ++n) {
                const Service &s = kServices[(d * 2 + e + n) % int(std::size(kServices))];
                if (minute + s.durationMin > open->second) break;
                const Client &c = kClients[clientTurn++ % int(std::size(kClients))];
                const QDateTime start(day, QTime(minute / 60, minute % 60));
                const QDateTime end = start.addSecs(s.durationMin * 60);
                const QString reservationId =
                    ymd + QLatin1Char('_') + hm(minute).replace(QLatin1Char(':'), QLatin1Char('-')) + empId;
                QVariantList usedKeys;
                for (int m = minute; m < minute + s.durationMin; m += snap) {
                    const QString key = empId + QLatin1Char('|') + ymd + QLatin1Char('|') + hm(m);
                    usedKeys << key;
                    keys.insert(key, true);
                }
                const int endMinute = minute + s.durationMin;
                locks.insert(QStringLiteral("%1_%2_%3_%4").arg(reservationId, empId).arg(minute).arg(endMinute),
                             QVariantMap{{QStringLiteral("i"), empId},
                                         {QStringLiteral("d"), ymd},
                                         {QStringLiteral("s"), qint64(minute)},
                                         {QStringLiteral("e"), qint64(endMinute)},
                                         {QStringLiteral("r"), reservationId}});
                const QString status = day < options.today ? QStringLiteral("done") : QStringLiteral("confirmed");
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
                                       {QStringLiteral("startHm"), hm(minute)},
                                       {QStringLiteral("endHm"), hm(endMinute)}};
                out.append({base::BusinessDocs::reservation(path, reservationId),
                            {{QStringLiteral("reservationId"), reservationId},
                             {QStringLiteral("citySlug"), options.citySlug},
                             {QStringLiteral("businessId"), options.businessId},
                             {QStringLiteral("businessName"), businessName},
                             {QStringLiteral("categorySlug"), QStringLiteral("frizerski-salon")},
                             {QStringLiteral("categoryName"), QStringLiteral("Frizerski salon")},
                             {QStringLiteral("employeeId"), empId},
                             {QStringLiteral("employeeName"), empName},
                             {QStringLiteral("employeeColor"), argb(kEmployees[e].color)},
                             {QStringLiteral("primaryEmployeeId"), empId},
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
                             {QStringLiteral("usedSlotKeys"), usedKeys},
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
                             {QStringLiteral("snapMinutes"), qint64(snap)},
                             {QStringLiteral("createdAt"), serverTime()},
                             {QStringLiteral("updatedAt"), serverTime()},
                             {QStringLiteral("manualBaseDurationMin"), qint64(0)},
                             {QStringLiteral("equipmentPlanV2Enabled"), false},
                             {QStringLiteral("notifFlags"), QVariantMap{{QStringLiteral("pendingOwnerSent"), true}}}}});
                // A gap now and then, so the calendar has free time to book into.
                minute = endMinute + ((n + d + e) % 2 == 0 ? 30 : 0);
            }
        }
        out.append({base::BusinessDocs::usedSlots(path, ymd),
                    {{QStringLiteral("keys"), keys},
                     {QStringLiteral("k"), QVariantMap()},
                     {QStringLiteral("l"), locks},
                     {QStringLiteral("updatedAt"), serverTime()}}});
    }

    // One conversation with a client, on a reservation of today (else the week's last one), with
    // the client's latest message still unread.
    {
        const QString today = options.today.toString(QStringLiteral("yyyy-MM-dd"));
        qsizetype chosen = -1;
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (!out[i].first.startsWith(base::BusinessDocs::reservationsCollection(path) + QLatin1Char('/'))) continue;
            if (chosen < 0 || out[chosen].second.value(QStringLiteral("dateYmd")).toString() != today) chosen = i;
            if (out[i].second.value(QStringLiteral("dateYmd")).toString() == today) break;
        }
        if (chosen >= 0) {
            QVariantMap &r = out[chosen].second;
            const QDate day = QDate::fromString(r.value(QStringLiteral("dateYmd")).toString(), Qt::ISODate);
            const auto at = [&](int daysBefore, int h, int m) {
                return timestamp(QDateTime(day.addDays(-daysBefore), QTime(h, m)));
            };
            const auto message = [](const QString &text, const char *sender, const QVariant &createdAt) {
                return QVariantMap{{QStringLiteral("text"), text},
                                   {QStringLiteral("sender"), QString::fromLatin1(sender)},
                                   {QStringLiteral("createdAt"), createdAt}};
            };
            r.insert(QStringLiteral("chat"), true);
            r.insert(QStringLiteral("chat_messages"),
                     QVariantMap{{QStringLiteral("c_demo_1"),
                                  message(QString::fromUtf8("Dobar dan, mogu li doći 10 minuta ranije?"), "client",
                                          at(1, 18, 5))},
                                 {QStringLiteral("m_demo_2"),
                                  message(QString::fromUtf8("Naravno, vidimo se."), "owner", at(1, 18, 20))},
                                 {QStringLiteral("c_demo_3"),
                                  message(QString::fromUtf8("Hvala! Donijeću i sliku frizure koju želim."), "client",
                                          at(0, 7, 45))}});
            r.insert(QStringLiteral("chat_unread"),
                     QVariantMap{{QStringLiteral("owner"), qint64(1)}, {QStringLiteral("client"), qint64(0)}});
            r.insert(QStringLiteral("chat_state"), QVariantMap{{QStringLiteral("ownerArchived"), false}});
            r.insert(QStringLiteral("chat_updatedAt"), at(0, 7, 45));
        }
    }

    const DemoRestaurant restaurant = DemoRestaurant::make(
        base::BusinessPath::fromParts(options.citySlug, options.restaurantId), owner, options.today);
    out.append(restaurant.documents);

    // The owner's access record.
    const QVariantMap entry{{QStringLiteral("businessPath"), business},
                            {QStringLiteral("displayName"), businessName},
                            {QStringLiteral("flow"), QStringLiteral("slots")},
                            {QStringLiteral("role"), QStringLiteral("owner")},
                            {QStringLiteral("active"), true},
                            {QStringLiteral("grantedFeatures"), QVariantMap()},
                            {QStringLiteral("categorySlug"), QStringLiteral("frizerski-salon")},
                            {QStringLiteral("categoryName"), QStringLiteral("Frizerski salon")}};
    QVariantMap features;
    for (const char *key :
         {"calendar", "clients", "reports", "settings", "employees", "reviews", "chat", "finance", "services"})
        features.insert(QString::fromLatin1(key), true);
    out.append({QStringLiteral("owners/") + owner,
                {{QStringLiteral("email"), owner},
                 {QStringLiteral("firstName"), QStringLiteral("Demo")},
                 {QStringLiteral("lastName"), QStringLiteral("Vlasnik")},
                 {QStringLiteral("phone"), QStringLiteral("+38765000000")},
                 {QStringLiteral("active"), true},
                 {QStringLiteral("assignedBusinesses"), QVariantList{business, restaurant.businessPath}},
                 {QStringLiteral("accessLevels"), QVariantList{entry, restaurant.accessEntry}},
                 {QStringLiteral("features"), features},
                 {QStringLiteral("defaultLanguage"), QStringLiteral("bs")},
                 {QStringLiteral("createdAt"), serverTime()},
                 {QStringLiteral("updatedAt"), serverTime()}}});

    // Two of the staff with access of their own (records only: they have no accounts), so that
    // the staff access page has people to show.
    const auto staffRecord = [&](const char *email, const char *first, const char *last, const QString &role,
                                 const QVariantMap &granted) {
        QVariantMap staffEntry = entry;
        staffEntry.insert(QStringLiteral("role"), role);
        staffEntry.insert(QStringLiteral("grantedFeatures"), granted);
        out.append({QStringLiteral("owners/") + QString::fromLatin1(email),
                    {{QStringLiteral("email"), QString::fromLatin1(email)},
                     {QStringLiteral("firstName"), QString::fromUtf8(first)},
                     {QStringLiteral("lastName"), QString::fromUtf8(last)},
                     {QStringLiteral("phone"), QString()},
                     {QStringLiteral("active"), true},
                     {QStringLiteral("assignedBusinesses"), QVariantList{business}},
                     {QStringLiteral("accessLevels"), QVariantList{staffEntry}},
                     {QStringLiteral("createdAt"), serverTime()},
                     {QStringLiteral("updatedAt"), serverTime()}}});
    };
    staffRecord(
        "amra.hodzic@zentavo.local", "Amra", "Hodžić", QStringLiteral("manager"),
        {{QStringLiteral("calendar"), true}, {QStringLiteral("clients"), true}, {QStringLiteral("reports"), true}});
    staffRecord("marko.petrovic@zentavo.local", "Marko", "Petrović", QStringLiteral("employee"),
                {{QStringLiteral("calendar"), true}, {QStringLiteral("clients"), false}});

    // Clients' reviews in two batches, one of them answered, as the reviews service stores them.
    const auto review = [&](const char *id, const char *name, const char *text, int service, int staff, int ambience,
                            int daysAgo) {
        const double average = (service + staff + ambience) / 3.0;
        return QVariantMap{
            {QStringLiteral("reviewId"), QString::fromLatin1(id)},
            {QStringLiteral("clientName"), QString::fromUtf8(name)},
            {QStringLiteral("text"), QString::fromUtf8(text)},
            {QStringLiteral("businessName"), businessName},
            {QStringLiteral("averageRating"), average},
            {QStringLiteral("serviceRating"), qint64(service)},
            {QStringLiteral("professionalismRating"), qint64(staff)},
            {QStringLiteral("ambienceRating"), qint64(ambience)},
            {QStringLiteral("hasReply"), false},
            {QStringLiteral("createdAt"), timestamp(QDateTime(options.today.addDays(-daysAgo), QTime(17, 30)))}};
    };
    QVariantMap answered =
        review("rv_demo_1", "Ana Marić", "Odlična usluga, frizura je baš kako sam željela.", 5, 5, 4, 12);
    answered.insert(QStringLiteral("hasReply"), true);
    answered.insert(QStringLiteral("replyText"), QString::fromUtf8("Hvala Vam, Ana! Vidimo se uskoro."));
    answered.insert(QStringLiteral("replyUpdatedAt"), timestamp(QDateTime(options.today.addDays(-11), QTime(9, 0))));
    const QVariantMap batch1{
        {QStringLiteral("rv_demo_1"), answered},
        {QStringLiteral("rv_demo_2"), review("rv_demo_2", "Emir Begić", "Brzo i profesionalno.", 4, 5, 4, 9)}};
    const QVariantMap batch2{{QStringLiteral("rv_demo_3"),
                              review("rv_demo_3", "Selma", "Malo sam čekala, ali je rezultat odličan.", 4, 4, 3, 2)}};
    out.append({path.documentPath(QStringLiteral("meta/reviews_batch_1")), {{QStringLiteral("items"), batch1}}});
    out.append({path.documentPath(QStringLiteral("meta/reviews_batch_2")), {{QStringLiteral("items"), batch2}}});
    out.append({path.documentPath(QStringLiteral("meta/reviews_meta")),
                {{QStringLiteral("averageRating"), (14 + 13 + 11) / 9.0},
                 {QStringLiteral("totalReviews"), qint64(3)},
                 {QStringLiteral("latestBatch"), qint64(2)}}});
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
