/*
 * Builds a complete demo restaurant in memory, as document paths with their field maps, and stores
 * nothing itself. make() fills one DemoRestaurant in order: the business document, the floor plans
 * with their zones, the table definitions, then one document per reservation. The access entry is
 * returned beside the documents, not among them. kTables is the common source for the drawn
 * tables, the definitions and the reservations, which is how the ids they share agree. The helpers
 * before make() each build one piece of that data.
 */
#include "cloud/cli/demo_restaurant.h"

#include "platform/docs/model/value.h"
#include "shared/base/business_path.h"

#include <QtCore/QDateTime>
#include <QtCore/QTime>

#include <iterator>

namespace cloud {

namespace {

QVariant serverTime() { return docs::FieldValue::serverTimestamp(); }
// The reservations pass a QDateTime made from a date and a time alone, which Qt takes as local
// time: a 19:00 booking is 19:00 in the time zone of the machine that runs this.
QVariant timestamp(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }
// A valid QVariant that holds a null pointer, unlike a default QVariant(), which is invalid and
// holds nothing.
QVariant null() { return QVariant::fromValue(nullptr); }

QVariantMap point(double x, double y) { return {{QStringLiteral("x"), x}, {QStringLiteral("y"), y}}; }

// `a` and `b` are the wall's two end points in the plan's coordinates, so (0, 0) to (1600, 0)
// covers one whole edge of a plan 1600 wide.
QVariantMap wall(const QString &id, double ax, double ay, double bx, double by, qint64 thickness = 8) {
    return {{QStringLiteral("type"), QStringLiteral("wall")},
            {QStringLiteral("id"), id},
            {QStringLiteral("a"), point(ax, ay)},
            {QStringLiteral("b"), point(bx, by)},
            {QStringLiteral("thickness"), thickness}};
}

// x and y are the middle of the rectangle, not a corner. fl_sala at 520, 380 with a size of 1040
// by 760 covers 0 to 1040 and 0 to 760, which is where walls w_5 and w_6 stand; read as a corner,
// it would run past the wall.
QVariantMap floor(const QString &id, double x, double y, double w, double h, const char *material, qint64 color = 0) {
    return {{QStringLiteral("type"), QStringLiteral("floor")},
            {QStringLiteral("id"), id},
            {QStringLiteral("x"), x},
            {QStringLiteral("y"), y},
            {QStringLiteral("w"), w},
            {QStringLiteral("h"), h},
            {QStringLiteral("rot"), 0.0},
            {QStringLiteral("color"), color},
            {QStringLiteral("material"), QString::fromLatin1(material)}};
}

// Each label gets the same 120 by 40 box, whatever the length of its text.
QVariantMap label(const QString &id, const QString &text, double x, double y) {
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("id"), id},
            {QStringLiteral("kind"), QStringLiteral("text")},
            {QStringLiteral("text"), text},
            {QStringLiteral("x"), x},
            {QStringLiteral("y"), y},
            {QStringLiteral("w"), 120.0},
            {QStringLiteral("h"), 40.0},
            {QStringLiteral("rot"), 0.0}};
}

// One row yields both a drawn element, through tableElement(), and a definition in tables_list.
// `label` and `location` are read as UTF-8 and may hold letters such as Š; `id` and `shape` are
// read as Latin-1 and must stay plain ASCII.
struct Table {
    const char *id;  // the definition's id
    const char *label;
    const char *location;
    const char *shape;
    int minGuests, maxGuests;
    // Both places that test this compare with "in" alone, so any other text puts the table in the
    // garden.
    const char *plan;  // "in" or "out"
    double x, y, w, h;
};

// The bookings in make() name tables by their position here, where 0 is t_demo_01. Inserting or
// moving a row would shift those reservations to other tables without an error, so new rows belong
// at the end.
const Table kTables[] = {
    {"t_demo_01", "1", "Sala", "square", 2, 4, "in", 160, 160, 110, 110},
    {"t_demo_02", "2", "Sala", "square", 2, 4, "in", 340, 160, 110, 110},
    {"t_demo_03", "3", "Sala", "square", 2, 4, "in", 520, 160, 110, 110},
    {"t_demo_04", "4", "Sala", "circle", 4, 6, "in", 160, 380, 130, 130},
    {"t_demo_05", "5", "Sala", "circle", 4, 6, "in", 360, 380, 130, 130},
    {"t_demo_06", "6", "Sala", "square", 6, 8, "in", 560, 400, 170, 110},
    {"t_demo_07", "VIP-1", "Sala", "square", 4, 8, "in", 880, 170, 200, 120},
    {"t_demo_08", "VIP-2", "Sala", "circle", 2, 4, "in", 880, 400, 130, 130},
    {"t_demo_09", "B1", "Šank", "circle", 1, 2, "in", 1260, 620, 80, 80},
    {"t_demo_10", "B2", "Šank", "circle", 1, 2, "in", 1380, 620, 80, 80},
    {"t_demo_11", "T1", "Bašta", "square", 2, 4, "out", 200, 220, 120, 120},
    {"t_demo_12", "T2", "Bašta", "square", 2, 4, "out", 400, 220, 120, 120},
    {"t_demo_13", "T3", "Bašta", "circle", 4, 6, "out", 620, 220, 140, 140},
    {"t_demo_14", "T4", "Bašta", "circle", 4, 6, "out", 200, 520, 140, 140},
    {"t_demo_15", "T5", "Bašta", "square", 6, 10, "out", 460, 540, 220, 120},
    {"t_demo_16", "T6", "Bašta", "square", 2, 4, "out", 720, 520, 120, 120},
};

// Replaces the "t_" prefix: "t_demo_01" becomes "el_demo_01". An id in kTables must therefore
// start with a prefix of exactly two characters.
QString elementId(const Table &t) { return QStringLiteral("el_") + QString::fromLatin1(t.id).mid(2); }

// Carries two ids: "id" names the drawing on the plan, "tableId" the definition in tables_list.
// The guest limits are copied from the same row as the definition's, so the two agree.
QVariantMap tableElement(const Table &t) {
    return {{QStringLiteral("type"), QStringLiteral("table")},
            {QStringLiteral("id"), elementId(t)},
            {QStringLiteral("tableId"), QString::fromLatin1(t.id)},
            {QStringLiteral("label"), QString::fromUtf8(t.label)},
            {QStringLiteral("shape"), QString::fromLatin1(t.shape)},
            {QStringLiteral("minGuests"), qint64(t.minGuests)},
            {QStringLiteral("maxGuests"), qint64(t.maxGuests)},
            {QStringLiteral("x"), t.x},
            {QStringLiteral("y"), t.y},
            {QStringLiteral("w"), t.w},
            {QStringLiteral("h"), t.h},
            {QStringLiteral("rot"), 0.0}};
}

// Stores the elements as they are at the time of the call; anything appended to the caller's list
// afterwards does not reach the plan. The background tone follows `type`: "outdoor" gives green,
// every other text light.
QVariantMap plan(const QString &id, const QString &name, const char *type, double w, double h, QVariantList elements,
                 bool active = true) {
    return {{QStringLiteral("version"), qint64(1)},
            {QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("type"), QString::fromLatin1(type)},
            {QStringLiteral("active"), active},
            {QStringLiteral("world"),
             QVariantMap{
                 {QStringLiteral("w"), w}, {QStringLiteral("h"), h}, {QStringLiteral("unit"), QStringLiteral("px")}}},
            {QStringLiteral("grid"), QVariantMap{{QStringLiteral("enabled"), false},
                                                 {QStringLiteral("cellPx"), qint64(24)},
                                                 {QStringLiteral("snapPx"), qint64(12)},
                                                 {QStringLiteral("rotationSnapDeg"), qint64(15)},
                                                 {QStringLiteral("wallSnapDeg"), qint64(45)}}},
            {QStringLiteral("background"),
             QVariantMap{{QStringLiteral("kind"), QStringLiteral("solid")},
                         {QStringLiteral("tone"), QString::fromLatin1(type) == QLatin1String("outdoor")
                                                      ? QStringLiteral("green")
                                                      : QStringLiteral("light")}}},
            {QStringLiteral("elements"), elements},
            {QStringLiteral("createdAt"), serverTime()},
            {QStringLiteral("updatedAt"), serverTime()}};
}

// Takes minutes after midnight and gives every day the same single range, apart from Monday, which
// is disabled with an empty list of ranges. For 600 and 1380, Tuesday gets one range from 10:00 to
// 23:00.
QVariantMap weekly(int openMin, int closeMin) {
    QVariantMap days;
    for (const char *key : {"mon", "tue", "wed", "thu", "fri", "sat", "sun"}) {
        // Wrapped in QLatin1String to compare the text; == on two plain char pointers would
        // compare addresses.
        const bool closed = QLatin1String(key) == QLatin1String("mon");
        days.insert(QString::fromLatin1(key),
                    QVariantMap{{QStringLiteral("enabled"), !closed},
                                {QStringLiteral("ranges"),
                                 closed ? QVariantList()
                                        : QVariantList{QVariantMap{{QStringLiteral("startMin"), qint64(openMin)},
                                                                   {QStringLiteral("endMin"), qint64(closeMin)}}}}});
    }
    return days;
}

// Every zone gets the same weekly hours, 10 * 60 = 600 to 23 * 60 = 1380. `rules` goes into the
// schedule beside the default plan, and stays an empty list when the caller gives none.
QVariantMap zone(const QString &id, const QString &name, qint64 order, bool active, const QVariant &defaultPlan,
                 QVariantList rules = {}) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("active"), active},
            {QStringLiteral("order"), order},
            {QStringLiteral("schedule"), QVariantMap{{QStringLiteral("defaultFloorplanId"), defaultPlan},
                                                     {QStringLiteral("rules"), rules},
                                                     {QStringLiteral("updatedAt"), serverTime()}}},
            {QStringLiteral("weeklySchedule"), weekly(10 * 60, 23 * 60)},
            {QStringLiteral("createdAt"), serverTime()},
            {QStringLiteral("updatedAt"), serverTime()}};
}

// Start and end are both placed on the same day, so a booking cannot run past midnight. The latest
// end is 23:59, because QTime does not accept hour 24.
struct Booking {
    int dayOffset;  // from Monday of the week
    int table;      // index into kTables
    int startH, startM, endH, endM;
    const char *status;
    const char *name;
    const char *phone;
    int guests;
};

}  // namespace

// The same arguments give the same paths and ids. `today` only decides the dates of the
// reservations, and `ownerEmail` only fills a field of the business document; the access entry
// does not contain it.
DemoRestaurant DemoRestaurant::make(const base::BusinessPath &path, const QString &ownerEmail, const QDate &today) {
    DemoRestaurant out;
    const QString business = path.path();
    out.businessPath = business;
    const QString name = QStringLiteral("Demo restoran Zentavo");

    // Opening times as text, with the number 0 in place of a list for Monday. They are written out
    // separately from the minutes that weekly() gives the zones, so a change here does not reach
    // the zones.
    const QVariantMap wh{{QStringLiteral("mo"), qint64(0)},
                         {QStringLiteral("tu"), QVariantList{QStringLiteral("10:00"), QStringLiteral("23:00")}},
                         {QStringLiteral("we"), QVariantList{QStringLiteral("10:00"), QStringLiteral("23:00")}},
                         {QStringLiteral("th"), QVariantList{QStringLiteral("10:00"), QStringLiteral("23:00")}},
                         {QStringLiteral("fr"), QVariantList{QStringLiteral("10:00"), QStringLiteral("24:00")}},
                         {QStringLiteral("sa"), QVariantList{QStringLiteral("10:00"), QStringLiteral("24:00")}},
                         {QStringLiteral("su"), QVariantList{QStringLiteral("12:00"), QStringLiteral("22:00")}}};
    out.documents.append({business,
                          {{QStringLiteral("n"), name},
                           {QStringLiteral("f"), QStringLiteral("tables")},
                           {QStringLiteral("c"), QStringLiteral("restoran")},
                           {QStringLiteral("cd"), QStringLiteral("Restoran")},
                           {QStringLiteral("d"), QStringLiteral("Demo restoran za isprobavanje mape stolova.")},
                           {QStringLiteral("ad"), QStringLiteral("Gospodska 5, Banja Luka")},
                           {QStringLiteral("em"), ownerEmail},
                           {QStringLiteral("ph"), QStringLiteral("+38751000001")},
                           {QStringLiteral("a"), true},
                           {QStringLiteral("wh"), wh},
                           {QStringLiteral("ft"), QVariantMap()},
                           {QStringLiteral("so"), QVariantMap()}}});

    // The floor plans: the ground floor with every indoor material, the garden outside, and a
    // gallery whose zone is switched off.
    QVariantList inside{floor(QStringLiteral("fl_sala"), 520, 380, 1040, 760, "parket"),
                        floor(QStringLiteral("fl_sank"), 1320, 380, 560, 760, "tiles"),
                        floor(QStringLiteral("fl_ulaz"), 800, 880, 1600, 240, "beton"),
                        floor(QStringLiteral("fl_vip"), 880, 290, 340, 500, "parquet", 0x33FF9800),
                        wall(QStringLiteral("w_1"), 0, 0, 1600, 0, 10),
                        wall(QStringLiteral("w_2"), 1600, 0, 1600, 1000, 10),
                        wall(QStringLiteral("w_3"), 1600, 1000, 0, 1000, 10),
                        wall(QStringLiteral("w_4"), 0, 1000, 0, 0, 10),
                        wall(QStringLiteral("w_5"), 1040, 0, 1040, 560),
                        wall(QStringLiteral("w_6"), 0, 760, 620, 760),
                        wall(QStringLiteral("w_7"), 980, 760, 1600, 760),
                        wall(QStringLiteral("w_8"), 1140, 500, 1540, 500, 14),
                        label(QStringLiteral("o_sank"), QString::fromUtf8("ŠANK"), 1260, 430),
                        label(QStringLiteral("o_ulaz"), QStringLiteral("ULAZ"), 760, 900),
                        label(QStringLiteral("o_vip"), QStringLiteral("VIP"), 850, 60)};
    // With x and y as middles, fl_trava covers the whole 1000 by 800 plan, and fl_staza is a strip
    // across it from y = 320 to 440.
    QVariantList outside{floor(QStringLiteral("fl_trava"), 500, 400, 1000, 800, "trava"),
                         floor(QStringLiteral("fl_staza"), 500, 380, 1000, 120, "behaton"),
                         wall(QStringLiteral("w_o1"), 0, 0, 1000, 0, 6), wall(QStringLiteral("w_o2"), 0, 0, 0, 800, 6),
                         label(QStringLiteral("o_basta"), QString::fromUtf8("BAŠTA"), 820, 40)};
    // The conditional yields the list itself, not a copy, so append() changes `inside` or
    // `outside`. This must run before the plans are built below, or they would have no tables. The
    // tables end up after the floors, walls and labels in each list.
    for (const Table &t : kTables)
        (QLatin1String(t.plan) == QLatin1String("in") ? inside : outside).append(tableElement(t));
    // These ids tie the data together: each is the plan's key, the plan's own "id" and the default
    // plan of a zone, and the first two are also what reservations refer to.
    const QString planIn = QStringLiteral("fp_demo_prizemlje"), planOut = QStringLiteral("fp_demo_basta"),
                  planGallery = QStringLiteral("fp_demo_galerija");
    // The gallery has a floor and two walls but no tables, so no reservation can point to it.
    const QVariantList galleryElements{floor(QStringLiteral("fl_g"), 400, 300, 800, 600, "parquet"),
                                       wall(QStringLiteral("w_g1"), 0, 0, 800, 0),
                                       wall(QStringLiteral("w_g2"), 0, 600, 800, 600)};
    // Each key repeats the id stored inside the plan, as the zones below do too; the two must stay
    // equal.
    const QVariantMap plans{
        {planIn, plan(planIn, QStringLiteral("Prizemlje"), "indoor", 1600, 1000, inside)},
        {planOut, plan(planOut, QString::fromUtf8("Bašta"), "outdoor", 1000, 800, outside)},
        {planGallery, plan(planGallery, QStringLiteral("Galerija"), "indoor", 800, 600, galleryElements)}};
    // Days 6 and 7 are Saturday and Sunday when counted from Monday as 1, and the range 720 to
    // 1320 is 12:00 to 22:00. The rule names the garden plan, which is also the default of the
    // zone that gets it.
    const QVariantList weekendRule{QVariantMap{{QStringLiteral("id"), QStringLiteral("r_demo_vikend")},
                                               {QStringLiteral("enabled"), true},
                                               {QStringLiteral("floorplanId"), planOut},
                                               {QStringLiteral("days"), QVariantList{qint64(6), qint64(7)}},
                                               {QStringLiteral("startMin"), qint64(12 * 60)},
                                               {QStringLiteral("endMin"), qint64(22 * 60)}}};
    // The third argument is the zone's place in the order, 0 to 2, and the fourth its active flag.
    // For the gallery only the zone is inactive; its plan keeps the default of plan(), which is
    // active.
    const QVariantMap zones{
        {QStringLiteral("z_demo_prizemlje"),
         zone(QStringLiteral("z_demo_prizemlje"), QStringLiteral("Prizemlje"), 0, true, planIn)},
        {QStringLiteral("z_demo_basta"),
         zone(QStringLiteral("z_demo_basta"), QString::fromUtf8("Bašta"), 1, true, planOut, weekendRule)},
        {QStringLiteral("z_demo_galerija"),
         zone(QStringLiteral("z_demo_galerija"), QStringLiteral("Galerija"), 2, false, planGallery)}};
    // Plans and zones share one document. Its own schedule has a null default plan and no rules;
    // the plan ids stand in the schedule of each zone.
    out.documents.append({path.documentPath(QStringLiteral("floorplans/list_floorplans")),
                          {{QStringLiteral("version"), qint64(1)},
                           {QStringLiteral("floorplans"), plans},
                           {QStringLiteral("zones"), zones},
                           {QStringLiteral("schedule"), QVariantMap{{QStringLiteral("defaultFloorplanId"), null()},
                                                                    {QStringLiteral("rules"), QVariantList()},
                                                                    {QStringLiteral("updatedAt"), serverTime()}}},
                           {QStringLiteral("createdAt"), serverTime()},
                           {QStringLiteral("updatedAt"), serverTime()}}});

    // The table definitions the plans place.
    QVariantMap byId;
    // The map sorts its entries by key, so the sequence of the tables is kept in a list of its
    // own. It follows kTables; with two-digit ids both orders happen to agree, but an id such as
    // t_demo_9 would sort after t_demo_16 in the map.
    QVariantList order;
    for (const Table &t : kTables) {
        byId.insert(QString::fromLatin1(t.id),
                    QVariantMap{{QStringLiteral("active"), true},
                                {QStringLiteral("shape"), QString::fromLatin1(t.shape)},
                                {QStringLiteral("location"), QString::fromUtf8(t.location)},
                                {QStringLiteral("minGuests"), qint64(t.minGuests)},
                                {QStringLiteral("maxGuests"), qint64(t.maxGuests)},
                                {QStringLiteral("description"), QString()},
                                {QStringLiteral("numberLabel"), QString::fromUtf8(t.label)}});
        order.append(QString::fromLatin1(t.id));
    }
    // The locations are typed again here rather than collected from kTables, so a new location
    // used in a row there must be added to this list by hand.
    out.documents.append(
        {path.documentPath(QStringLiteral("tables/tables_list")),
         {{QStringLiteral("version"), qint64(1)},
          {QStringLiteral("tablesById"), byId},
          {QStringLiteral("order"), order},
          {QStringLiteral("locationsOrder"),
           QVariantList{QStringLiteral("Sala"), QString::fromUtf8("Šank"), QString::fromUtf8("Bašta")}},
          {QStringLiteral("updatedAt"), serverTime()}}});

    // This week's table reservations; the dashboard only reads them.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    // dayOfWeek() counts from 1 for Monday to 7 for Sunday. On a Wednesday `monday` is today plus
    // 1 - 3, two days back, and this offset is 2; it stays between 0 and 6.
    const int todayOffset = int(monday.daysTo(today));
    // The first seven rows cover each day of the week once, and the other six all fall on today,
    // so today has seven reservations whichever day it is. An empty name or phone is stored as an
    // empty text; the field is not left out.
    const Booking bookings[] = {
        {0, 0, 12, 0, 13, 30, "confirmed", "Ana Kovač", "+38765111222", 2},
        {1, 3, 19, 0, 21, 0, "confirmed", "Marko Petrović", "+38765222333", 5},
        {2, 6, 20, 0, 23, 0, "confirmed", "Firma Kolektiv d.o.o.", "+38751333444", 8},
        {3, 10, 18, 30, 20, 0, "pending", "Lejla Hodžić", "+38766444555", 3},
        {4, 14, 19, 0, 22, 30, "confirmed", "Rođendan Milić", "+38765555666", 10},
        {5, 12, 13, 0, 15, 0, "confirmed", "Ivana Jurić", "", 4},
        {6, 1, 14, 0, 15, 30, "confirmed", "", "", 2},
        // Today: a table taken for most of the day, two more and a cancelled one.
        {todayOffset, 7, 10, 0, 22, 0, "confirmed", "Privatna proslava", "+38765777888", 4},
        {todayOffset, 0, 13, 0, 14, 30, "confirmed", "Nedim Begić", "+38761888999", 2},
        {todayOffset, 0, 19, 30, 21, 0, "pending", "Sara Lukić", "+38765999000", 3},
        {todayOffset, 4, 20, 0, 22, 0, "confirmed", "Jovan Marić", "+38765123456", 6},
        {todayOffset, 2, 18, 0, 19, 30, "cancelled", "Otkazano Gost", "+38765654321", 2},
        {todayOffset, 11, 12, 0, 14, 0, "confirmed", "Emina Alić", "+38762121212", 4},
    };
    // Counts through all bookings and does not restart for each day, so several on one date still
    // get different ids: the first ends in "_demo_01", the eighth in "_demo_08". Moving a row
    // changes its id.
    int n = 0;
    for (const Booking &b : bookings) {
        const QDate day = monday.addDays(b.dayOffset);
        // Row 14, for example, is t_demo_15, labelled T5: its plan is "out", so the reservation
        // gets planOut, and its 10 guests just fit the table's maximum of 10.
        const Table &t = kTables[b.table];
        const QString id =
            day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_demo_%1").arg(++n, 2, 10, QLatin1Char('0'));
        // Here "tableId" holds the id of the drawn element, such as "el_demo_15", while the field
        // of the same name in tableElement() holds the definition's id, "t_demo_15". Code that
        // looks up the table of a reservation has to go through the plan's element.
        out.documents.append(
            {path.documentPath(QStringLiteral("reservations_tables/") + id),
             {{QStringLiteral("tableId"), elementId(t)},
              {QStringLiteral("floorplanId"), QLatin1String(t.plan) == QLatin1String("in") ? planIn : planOut},
              {QStringLiteral("startAt"), timestamp(QDateTime(day, QTime(b.startH, b.startM)))},
              {QStringLiteral("endAt"), timestamp(QDateTime(day, QTime(b.endH, b.endM)))},
              {QStringLiteral("status"), QString::fromLatin1(b.status)},
              {QStringLiteral("customerName"), QString::fromUtf8(b.name)},
              {QStringLiteral("customerPhone"), QString::fromLatin1(b.phone)},
              {QStringLiteral("guests"), qint64(b.guests)},
              {QStringLiteral("createdAt"), serverTime()}}});
    }

    // Path and name come from the same variables as in the business document, but the flow and the
    // category texts are typed a second time, so a change to them there must be repeated here.
    out.accessEntry = {{QStringLiteral("businessPath"), business},
                       {QStringLiteral("displayName"), name},
                       {QStringLiteral("flow"), QStringLiteral("tables")},
                       {QStringLiteral("role"), QStringLiteral("owner")},
                       {QStringLiteral("active"), true},
                       {QStringLiteral("grantedFeatures"), QVariantMap()},
                       {QStringLiteral("categorySlug"), QStringLiteral("restoran")},
                       {QStringLiteral("categoryName"), QStringLiteral("Restoran")}};
    return out;
}

}  // namespace cloud
