// The day timeline's painted layers read back pixel by pixel, their repaint tests, and the
// geometry of lanes and cards: minutes from the pointer, blocks that hold a minute (a block
// past midnight included), card sizes, outlines, fills and badges, and the label's forms.

#include "core/local/equipment_color_preferences.h"
#include "features/calendar/day/timeline/employee_lane_grid_painter.h"
#include "features/calendar/day/timeline/employee_working_hours_painter.h"
#include "features/calendar/day/timeline/manual_selection_painter.h"
#include "features/calendar/day/timeline/reservation_card_painters.h"
#include "features/calendar/day/timeline/time_grid_painter.h"
#include "features/calendar/day/timeline/timeline_layout.h"
#include "support/test_main.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

using namespace calendar;
using namespace calendar::detail;

namespace {

// The weekday matters: workingHours gives its employees availability under the "mon" key alone and
// a vacation from 9 to 11 March, so another date here would change what those lanes show.
const QDate kPaintedDay(2025, 3, 10);  // a Monday

// Takes any type with a paint(QPainter &, QSizeF) method and hands it the whole image as its area.
// The image starts fully transparent, so a pixel the painter never touched keeps alpha 0; blank()
// and lineAlpha() depend on that.
template <class P>
QImage render(const P &painter, int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    painter.paint(p, QSizeF(w, h));
    return image;
}

bool blank(const QImage &image, int x, int y) { return qAlpha(image.pixel(x, y)) == 0; }

// The strongest alpha of a horizontal line drawn at y (an aliased line lands on a row beside it).
int lineAlpha(const QImage &image, int x, int y) {
    // Takes the maximum over rows y-1 to y+1, cut to the image so that a line at row 0 or at the
    // last row can be read without leaving it. It therefore proves a line within one pixel of y,
    // not exactly on it.
    int a = 0;
    for (int r = std::max(0, y - 1); r <= std::min(image.height() - 1, y + 1); ++r)
        a = std::max(a, qAlpha(image.pixel(x, r)));
    return a;
}

// With the default empty entry the schedule carries no availability, which workingHours expects to
// count as working the whole day.
EmployeeMini employee(const QString &id, const QVariantMap &entry = {}) {
    EmployeeMini e;
    e.id = id;
    e.displayName = id;
    e.schedule = EmployeeSchedule::fromEmployeeMap(entry);
    return e;
}

// Both times are minutes from midnight of the given day and may pass 1440: 25 * 60 becomes 01:00
// of the next day. Client name, segment and colour stay at their defaults, so each test sets what
// it needs.
ReservationBlock block(int startMin, int endMin, const QString &status = "confirmed", const QDate &day = kPaintedDay) {
    ReservationBlock b;
    b.docId = "R";
    b.status = status;
    b.start = QDateTime(day, QTime(0, 0)).addSecs(startMin * 60);
    b.end = QDateTime(day, QTime(0, 0)).addSecs(endMin * 60);
    return b;
}

}  // namespace

// QtTest runs each private slot as a test, and a slot named like another plus "_data" fills the
// table for it. The names must stay paired, or QFETCH and QTEST find no columns.
class TestTimelinePainters : public QObject {
    Q_OBJECT
private slots:
    void timeGridLines();
    void laneSeparators();
    void workingHours();
    void manualSelection_data();
    void manualSelection();
    void equipmentBackground();
    void hatchAndCorner();
    void repaintTests();

    void minuteFromPointer_data();
    void minuteFromPointer();
    void minuteInsideBlocks_data();
    void minuteInsideBlocks();
    void cardGeometry_data();
    void cardGeometry();
    void cardColoursAndBadges();
    void labelForms_data();
    void labelForms();
    void adaptiveSizes();
};

void TestTimelinePainters::timeGridLines() {
    // 07:00-22:00 with a 15-minute step at 1.2 px per minute: lines every 18 px, hour lines
    // every 72, the closing line at 900 minutes.
    const TimeGridPainter grid{72, 7, 22, 15, QColor(Qt::black)};
    const QImage image = render(grid, 20, 1100);
    // The expected alphas are shares of 255: 51 is 20 % for a step line and 115 is about 45 % for
    // an hour line. A tolerance of 2 absorbs rounding while blending.
    const int stepAlpha = lineAlpha(image, 5, 18);
    const int hourAlpha = lineAlpha(image, 5, 72);
    QVERIFY(qAbs(stepAlpha - 51) <= 2);
    QVERIFY(qAbs(hourAlpha - 115) <= 2);
    QVERIFY(blank(image, 5, 9));
    QVERIFY(lineAlpha(image, 5, 1080) > 0);
    QVERIFY(blank(image, 5, 1095));
    int lines = 0;
    // Counts the rows where paint begins after a blank row, so a line spread over two adjacent
    // rows still counts once. The 900 minutes hold 60 steps of 15, and the line at the far end
    // makes 61.
    for (int y = 0; y < image.height(); ++y) lines += !blank(image, 5, y) && (y == 0 || blank(image, 5, y - 1));
    QCOMPARE(lines, 61);
    // A step of 0 is 15; a step of 45 puts hour lines only where both meet (every 180 minutes).
    QCOMPARE(render(TimeGridPainter{72, 7, 22, 0, QColor(Qt::black)}, 20, 1100), image);
    // At 1.2 px per minute, 45 minutes is 54 px and 180 minutes is 216 px. Row 72 is minute 60, a
    // full hour that is no multiple of 45, so it must stay empty.
    const QImage odd = render(TimeGridPainter{72, 7, 22, 45, QColor(Qt::black)}, 20, 1100);
    QVERIFY(qAbs(lineAlpha(odd, 5, 54) - 51) <= 2);
    QVERIFY(qAbs(lineAlpha(odd, 5, 216) - 115) <= 2);
    QVERIFY(blank(odd, 5, 72));
}

void TestTimelinePainters::laneSeparators() {
    const QImage image = render(EmployeeLaneGridPainter{200, 3, QColor(Qt::black)}, 600, 50);
    QVERIFY(!blank(image, 200, 10));
    QVERIFY(!blank(image, 400, 10));
    // Three lanes need two separators, with none on the outer edges (0 and 599). Columns 199 and
    // 201 pin each line to a single column at the exact lane boundary.
    for (int x : {0, 1, 100, 199, 201, 300, 599}) QVERIFY2(blank(image, x, 10), qPrintable(QString::number(x)));
}

void TestTimelinePainters::workingHours() {
    const QVariantMap early{
        {"availability",
         QVariantMap{
             {"days", QVariantMap{{"mon", QVariantMap{{"enabled", true}, {"start", "06:00"}, {"end", "08:00"}}}}}}}};
    // A copy of the same availability, so the vacation range is the one thing that can make this
    // lane differ from the first.
    QVariantMap away = early;
    away.insert("vacationRanges", QVariantList{QVariantMap{{"start", "2025-03-09"}, {"end", "2025-03-11"}}});
    const EmployeeWorkingHoursPainter p{QDateTime(kPaintedDay, QTime(0, 0)),
                                        {employee("early", early), employee("away", away), employee("free")},
                                        100,
                                        72,
                                        7,
                                        22,
                                        Qt::white,
                                        Qt::black};
    // The height is 15 hours of 72 px. Lanes are 100 wide, so x = 50, 150 and 250 are the middles
    // of the three employees' lanes in list order. White marks working time; row 75 is 62.5
    // minutes after 07:00, just past the end at 08:00.
    const QImage image = render(p, 300, 1080);
    auto working = [&](int x, int y) { return image.pixel(x, y) == QColor(Qt::white).rgba(); };
    QVERIFY(working(50, 1));     // 07:00, clamped from 06:00
    QVERIFY(working(50, 70));    // 07:58
    QVERIFY(!working(50, 75));   // after 08:00
    QVERIFY(!working(150, 30));  // on vacation
    QVERIFY(working(250, 30));   // no availability: the whole day
    QVERIFY(working(250, 1079));
}

void TestTimelinePainters::manualSelection_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("lane");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("09:00-10:00 on lane 2") << 540 << 600 << 2 << true;
    QTest::newRow("no lane") << 540 << 600 << -1 << false;
    // 05:00 to 06:40 lies wholly before the window, which opens at minute 420.
    QTest::newRow("before the window") << 300 << 400 << 2 << false;
    QTest::newRow("start after end") << 600 << 540 << 2 << false;
}

void TestTimelinePainters::manualSelection() {
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, lane);
    QFETCH(bool, drawn);
    const ManualSelectionPainter p{72, 7, 22, start, end, 150, lane, QColor(Qt::blue), QColor(Qt::red)};
    const QImage image = render(p, 600, 400);
    // The probe is the centre of the expected rectangle: lane 2 of width 150 starts at x = 300,
    // and 09:00 is 120 minutes into the window, or 144 px. One comparison serves both outcomes, as
    // the pixel must be blue exactly when the row says it is drawn.
    QCOMPARE(image.pixel(375, 180) == QColor(Qt::blue).rgba(), drawn);
    // The rectangle 300-450 x 144-216 shrunk by 2 (its outline straddles the edge).
    QVERIFY(blank(image, 299, 180));
    QVERIFY(blank(image, 451, 180));
    QVERIFY(blank(image, 375, 142));
    QVERIFY(blank(image, 375, 217));
    // The top edge sits at 144 + 2 = 146 and the stroke straddles it, so the outline may land on
    // row 145 or 146; either is accepted.
    if (drawn)
        QVERIFY(image.pixel(375, 146) == QColor(Qt::red).rgba() || image.pixel(375, 145) == QColor(Qt::red).rgba());
    // The probes above cover a few pixels. This compares the whole image with that of a
    // default-built painter, so a stray mark elsewhere would show up too.
    if (!drawn) QCOMPARE(image, render(ManualSelectionPainter{}, 600, 400));
}

void TestTimelinePainters::equipmentBackground() {
    const QColor base(Qt::white);
    EquipmentBackgroundPainter one;
    one.start = QDateTime(kPaintedDay, QTime(9, 0));
    one.end = QDateTime(kPaintedDay, QTime(10, 0));
    one.startMin = 540;
    one.endMin = 600;
    one.legacyEquipmentIds = {"fen"};
    one.colorsById = {{"fen", 0xFF0000FFu}};
    one.baseColor = base;
    one.alpha = 0.5;
    // A 60-minute card drawn 60 px high makes one row equal one minute, which the timed segments
    // further down rely on.
    QImage image = render(one, 40, 60);
    // Pure blue at alpha 0.5 over white: red and green fall to about 127 while blue stays 255.
    const QRgb tinted = qRgb(127, 127, 255);
    // Besides the tolerance of 2 per channel, the first pixel must be fully opaque, so a tint laid
    // down without its base colour fails.
    auto near = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) <= 2 && qAbs(qGreen(a) - qGreen(b)) <= 2 && qAbs(qBlue(a) - qBlue(b)) <= 2 &&
               qAlpha(a) == 255;
    };
    QVERIFY(near(image.pixel(0, 0), tinted));
    QVERIFY(near(image.pixel(39, 59), tinted));

    // Three ids: three bands from the top-left to the bottom-right; the uncoloured one takes its default.
    EquipmentBackgroundPainter three = one;
    three.legacyEquipmentIds = {"fen", "x", "y"};
    three.colorsById = {{"fen", 0xFFFF0000u}, {"y", 0xFF00FF00u}};
    image = render(three, 60, 60);
    // The probes run along the diagonal, one well inside each band, and follow the order of the id
    // list. color() returns the colour already mixed with the base, so it compares directly with
    // the painted pixel.
    QVERIFY(near(image.pixel(2, 2), three.color("fen").rgba()));
    QVERIFY(near(image.pixel(30, 30), three.color("x").rgba()));
    QVERIFY(near(image.pixel(57, 57), three.color("y").rgba()));
    const QColor fallback = QColor::fromRgba(core::defaultEquipmentColorInt("x"));
    // At alpha 0.5 over white the mix is the mean of the channel and 255; a channel of 55 would
    // give 155. The margin of 1 covers the integer division.
    QVERIFY(qAbs(three.color("x").red() - (fallback.red() + 255) / 2) <= 1);
    QVERIFY(qAbs(three.color("x").blue() - (fallback.blue() + 255) / 2) <= 1);

    // Timed segments: one from 08:30 to 09:15 is cut at the card's top (09:00), one that ends
    // at the card's start is not drawn.
    EquipmentBackgroundPainter timed = one;
    // Clearing the id list leaves the segments as the one source of colour, so tinted rows can
    // come from nowhere else.
    timed.legacyEquipmentIds.clear();
    timed.segments = {{"fen", QDateTime(kPaintedDay, QTime(8, 30)), QDateTime(kPaintedDay, QTime(9, 15))},
                      {"y", QDateTime(kPaintedDay, QTime(8, 0)), QDateTime(kPaintedDay, QTime(9, 0))}};
    timed.colorsById = {{"fen", 0xFF0000FFu}, {"y", 0xFF00FF00u}};
    image = render(timed, 40, 60);
    // The segment's visible part lasts from 09:00 to 09:15, rows 0 to 14. Row 16 must show the
    // bare base; row 15, on the boundary, is left unchecked. A tint from "y" at the top would turn
    // row 0 away from blue.
    QVERIFY(near(image.pixel(20, 0), tinted));
    QVERIFY(near(image.pixel(20, 14), tinted));
    QCOMPARE(image.pixel(20, 16), base.rgba());
}

void TestTimelinePainters::hatchAndCorner() {
    const QImage hatch = render(ManualClientHatchPainter{QColor(200, 100, 0, 200)}, 50, 30);
    for (auto [x, y] : {std::pair{0, 0}, {49, 0}, {0, 29}, {49, 29}, {25, 15}}) QVERIFY(!blank(hatch, x, y));
    // A side of 8 on a card 5 high has legs of 5.
    const QImage corner = render(StatusCornerTrianglePainter{QColor(Qt::red), 8}, 40, 5);
    // The right angle is at the bottom right. With legs of 5 the bottom row is painted from about
    // x = 35; legs of 8 would start at 32 and paint x = 33, so that blank pixel proves the limit
    // by card height. On the top row x = 36 is already outside the slope.
    QVERIFY(!blank(corner, 39, 4));
    QVERIFY(!blank(corner, 36, 4));
    QVERIFY(blank(corner, 33, 4));
    QVERIFY(blank(corner, 36, 0));
}

void TestTimelinePainters::repaintTests() {
    const TimeGridPainter grid{72, 7, 22, 15, Qt::black};
    QVERIFY(!grid.shouldRepaint(grid));
    QVERIFY((TimeGridPainter{72, 7, 22, 30, Qt::black}).shouldRepaint(grid));
    // NaN never equals itself, so two painters with a NaN hour height must report a change
    // although they were built alike.
    QVERIFY(
        (TimeGridPainter{qQNaN(), 7, 22, 15, Qt::black}).shouldRepaint(TimeGridPainter{qQNaN(), 7, 22, 15, Qt::black}));
    const EmployeeLaneGridPainter lanes{100, 3, Qt::black};
    QVERIFY(!lanes.shouldRepaint(lanes));
    QVERIFY((EmployeeLaneGridPainter{100, 4, Qt::black}).shouldRepaint(lanes));

    // The working hours compare their employees as one list, not by content.
    EmployeeWorkingHoursPainter hours{
        QDateTime(kPaintedDay, QTime(0, 0)), {employee("a")}, 100, 72, 7, 22, Qt::white, Qt::black};
    // Copying a QList shares its data, so the copy still holds the same list. The rebuilt list
    // further down has equal content but its own storage, and must trigger a repaint.
    EmployeeWorkingHoursPainter same = hours;
    QVERIFY(!same.shouldRepaint(hours));
    EmployeeWorkingHoursPainter rebuilt = hours;
    rebuilt.employees = QList<EmployeeMini>{employee("a")};
    QVERIFY(rebuilt.shouldRepaint(hours));
    EmployeeWorkingHoursPainter utc = hours;
    // toUTC() keeps the same instant, and QDateTime's own == would call the two equal. The painter
    // has to notice the changed time specification as well.
    utc.day = hours.day.toUTC();
    QVERIFY(utc.shouldRepaint(hours));

    // Even two default-built painters ask for a repaint here, unlike the grid and lane painters
    // when compared with themselves.
    QVERIFY(ManualSelectionPainter{}.shouldRepaint(ManualSelectionPainter{}));
    EquipmentBackgroundPainter eq;
    eq.colorsById = {{"a", 1u}};
    EquipmentBackgroundPainter eq2 = eq;
    QVERIFY(!eq2.shouldRepaint(eq));
    // The key stays the same and just the colour value changes, so comparing keys or sizes would
    // not be enough.
    eq2.colorsById = {{"a", 2u}};
    QVERIFY(eq2.shouldRepaint(eq));
    QVERIFY(!(ManualClientHatchPainter{Qt::red}).shouldRepaint(ManualClientHatchPainter{Qt::red}));
    QVERIFY((StatusCornerTrianglePainter{Qt::red, 7}).shouldRepaint(StatusCornerTrianglePainter{Qt::red, 8}));
}

void TestTimelinePainters::minuteFromPointer_data() {
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("snap");
    QTest::addColumn<int>("minute");
    // 100 px at 1.2 px per minute is 83.3 minutes, and 420 + 83.3 gives 503. Snapping goes down to
    // the step: 495, although 510 is nearer.
    QTest::newRow("100 px: raw 503, snapped 08:15") << 100.0 << 15 << 495;
    // 1079.5 px is 899.6 minutes, or 1319.6 on the clock. This rounds to 1320 before snapping;
    // cutting the fraction first would leave 1319 and snap to 1305.
    QTest::newRow("last half minute: the window's end") << 15 * 72 - 0.5 << 15 << 1320;
    QTest::newRow("snap 0 counts as 15") << 100.0 << 0 << 495;
    QTest::newRow("step 1 keeps the minute") << 100.0 << 1 << 503;
    // Without the clamp, -30 px would be 25 minutes before the window, at minute 395.
    QTest::newRow("above the lane clamps to its start") << -30.0 << 15 << 420;
}

void TestTimelinePainters::minuteFromPointer() {
    QFETCH(double, y);
    QFETCH(int, snap);
    const EmployeeLaneGeometry lane{7, 22, 72, snap, kPaintedDay};
    // QTEST compares with the named column of the current row, and the column's declared type must
    // match the value's type exactly.
    QTEST(lane.minuteFromDy(y), "minute");
}

void TestTimelinePainters::minuteInsideBlocks_data() {
    QTest::addColumn<int>("minute");
    QTest::addColumn<bool>("inside");
    QTest::newRow("10:00 covered") << 600 << true;
    // Together with the next row this fixes the interval as half-open: the start minute belongs to
    // the block and the end minute does not, so a new booking can begin at 10:30.
    QTest::newRow("10:29 covered") << 629 << true;
    QTest::newRow("10:30 free") << 630 << false;
    QTest::newRow("09:45 free") << 585 << false;
    // The late block ends at 01:00 of the next day. Read as a plain minute of the day, that end
    // would be 60, before its start at 1380, and 23:50 would wrongly look free.
    QTest::newRow("late block covers 23:50") << 1430 << true;
    QTest::newRow("before the late block stays free") << 700 << false;
}

void TestTimelinePainters::minuteInsideBlocks() {
    QFETCH(int, minute);
    // 10:00-10:30, and 23:00 until 01:00 of the next day.
    const QList<ReservationBlock> blocks{block(600, 630), block(23 * 60, 25 * 60)};
    const EmployeeLaneGeometry lane{0, 24, 72, 15, kPaintedDay};
    QTEST(lane.isMinuteInsideAnyReservation(minute, blocks), "inside");
}

void TestTimelinePainters::cardGeometry_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("windowStart");
    QTest::addColumn<int>("windowEnd");
    QTest::addColumn<bool>("dense");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("compact");
    // At 1.2 px per minute, 10:00 lies (600 - 420) * 1.2 = 216 px down and 15 minutes take 18 px.
    // The standard card in the next row is raised to 42 px, while the dense one keeps its true
    // height.
    QTest::newRow("15 minutes dense") << 600 << 615 << 420 << 1320 << true << true << 216.0 << 18.0 << true;
    QTest::newRow("15 minutes standard") << 600 << 615 << 420 << 1320 << false << true << 216.0 << 42.0 << true;
    // The part before 07:00 is dropped, leaving 30 minutes or 36 px from the top. In the standard
    // form that is again raised to 42.
    QTest::newRow("06:30-07:30 cut at the top") << 390 << 450 << 420 << 1320 << true << true << 0.0 << 36.0 << true;
    QTest::newRow("06:30-07:30 standard") << 390 << 450 << 420 << 1320 << false << true << 0.0 << 42.0 << true;
    QTest::newRow("47 minutes, 56.4 px") << 600 << 647 << 420 << 1320 << false << true << 216.0 << 56.4 << true;
    // 57.6 px is still compact and 60 px, in the next row, is not, so the limit lies between them.
    QTest::newRow("48 minutes, 57.6 px") << 600 << 648 << 420 << 1320 << false << true << 216.0 << 57.6 << true;
    QTest::newRow("50 minutes is not compact") << 600 << 650 << 420 << 1320 << false << true << 216.0 << 60.0 << false;
    QTest::newRow("ends at the window's start") << 360 << 420 << 420 << 1320 << true << false << 0.0 << 0.0 << true;
    QTest::newRow("starts at the window's end")
        << 1320 << 1350 << 420 << 1320 << true << false << 1080.0 << 0.0 << true;
    // The end is held at 1440, leaving 60 minutes or 72 px. The card is compact despite being
    // taller than 60 px, since it is dense.
    QTest::newRow("past midnight ends at the day's end")
        << 1380 << 1500 << 0 << 1440 << true << true << 1656.0 << 72.0 << true;
}

void TestTimelinePainters::cardGeometry() {
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, windowStart);
    QFETCH(int, windowEnd);
    QFETCH(bool, dense);
    const auto g = reservationCardGeometry(block(start, end), kPaintedDay, 150, 72, windowStart, windowEnd, Qt::blue,
                                           dense, false, false);
    QTEST(g.visible, "visible");
    // For hidden cards just the visibility is compared; the top, height and compact values in
    // those rows are not checked.
    if (!g.visible) return;
    QTEST(g.top, "top");
    QTEST(g.height, "height");
    QTEST(g.compact, "compact");
}

void TestTimelinePainters::cardColoursAndBadges() {
    ReservationBlock b = block(600, 660, "pending");
    b.ownerUnreadCount = 3;
    auto g = reservationCardGeometry(b, kPaintedDay, 150, 72, 420, 1320, Qt::blue, false, true, false);
    QCOMPARE(g.outlineColor, QColor(0xFFD32F2Fu));
    QCOMPARE(g.outlineWidth, 3.0);
    QVERIFY(g.unreadBadge);
    QCOMPARE(g.unreadText, QStringLiteral("3"));
    // The same card in the dense form gets a thinner outline, 2 instead of 3.
    QCOMPARE(reservationCardGeometry(b, kPaintedDay, 150, 72, 420, 1320, Qt::blue, true, true, false).outlineWidth,
             2.0);
    // 150 is over both caps: the standard badge stops at "99+" and the narrower dense one at "9+".
    b.ownerUnreadCount = 150;
    g = reservationCardGeometry(b, kPaintedDay, 150, 72, 420, 1320, Qt::blue, true, false, false);
    QCOMPARE(g.unreadText, QStringLiteral("99+"));
    QCOMPARE(g.denseUnreadText, QStringLiteral("9+"));
    QVERIFY(g.denseBadgeShown);
    // The dense badge also depends on the lane width: shown at 150, dropped at 17.
    QVERIFY(!reservationCardGeometry(b, kPaintedDay, 17, 72, 420, 1320, Qt::blue, true, false, false).denseBadgeShown);
    // The unread count is still 150, so the finished status alone must hide the badge.
    b.status = "done";
    QVERIFY(!reservationCardGeometry(b, kPaintedDay, 150, 72, 420, 1320, Qt::blue, false, false, false).unreadBadge);

    // Coloured time blocks: dark fill, white text; light fill, black text; no colour, the surface.
    ReservationBlock blocked = block(600, 660, "blocked");
    blocked.blockColor = 0xFF202020;
    g = reservationCardGeometry(blocked, kPaintedDay, 150, 72, 420, 1320, Qt::blue, false, false, false);
    QCOMPARE(*g.customFill, QColor(0xFF202020u));
    QCOMPARE(*g.textOnFill, QColor(Qt::white));
    blocked.blockColor = 0xFFF0F0A0;
    QCOMPARE(
        *reservationCardGeometry(blocked, kPaintedDay, 150, 72, 420, 1320, Qt::blue, false, false, false).textOnFill,
        QColor(Qt::black));
    blocked.blockColor.reset();
    g = reservationCardGeometry(blocked, kPaintedDay, 150, 72, 420, 1320, Qt::blue, false, false, true);
    QVERIFY(!g.customFill);
    // QColor equality is exact, so the expected value is built from the passed colour with
    // setAlphaF instead of from a rounded 8-bit alpha.
    QColor outline(Qt::blue);
    outline.setAlphaF(0.34f);
    QCOMPARE(g.outlineColor, outline);
    QCOMPARE(g.statusStripWidth, 27.0);
    // The strip shrinks less than the lane does: in proportion to 27 at 150, a lane of 60 would
    // get 10.8, but it gets 24.
    QCOMPARE(
        reservationCardGeometry(blocked, kPaintedDay, 60, 72, 420, 1320, Qt::blue, false, false, true).statusStripWidth,
        24.0);
}

void TestTimelinePainters::labelForms_data() {
    QTest::addColumn<bool>("segment");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<bool>("segmentLine");
    // Both limits are inclusive: 12 high and 28 wide is just enough for the column, and the next
    // two rows each miss one limit by a pixel.
    QTest::newRow("12 by 28: column") << false << 28.0 << 12.0 << true << false;
    QTest::newRow("under 12 high: one line") << false << 100.0 << 11.0 << false << false;
    QTest::newRow("under 28 wide: one line") << false << 27.0 << 40.0 << false << false;
    // The segment line has a higher limit of its own, so at 19 px the label keeps its column form
    // and drops that line alone.
    QTest::newRow("segment left out under 20 high") << true << 80.0 << 19.0 << true << false;
    QTest::newRow("segment line from 20 high") << true << 80.0 << 20.0 << true << true;
}

void TestTimelinePainters::labelForms() {
    QFETCH(bool, segment);
    QFETCH(double, width);
    QFETCH(double, height);
    ReservationBlock b = block(600, 630);
    b.isSegment = segment;
    // The spaces around the name check that it is trimmed. The name is set in both cases, but the
    // text must stay empty when the block is not a segment.
    b.segmentName = QStringLiteral(" Boja ");
    const ReservationTexts texts = reservationTexts(b, false);
    // The block has no client name, so this is the fallback word; the second argument of
    // reservationTexts switches it to English.
    QCOMPARE(texts.client, QStringLiteral("Klijent"));
    QCOMPARE(reservationTexts(b, true).client, QStringLiteral("Client"));
    QCOMPARE(texts.time, QString::fromUtf8("10:00–10:30"));
    QCOMPARE(texts.segment, segment ? QStringLiteral("Boja") : QString());
    const auto l = reservationTextLayout(texts, width, height, false);
    QTEST(l.multiLine, "multiLine");
    QTEST(l.segmentLine, "segmentLine");
}

void TestTimelinePainters::adaptiveSizes() {
    QCOMPARE(calculateAdaptiveTimelineHourHeight(15, 1500, 72), 100.0);
    QCOMPARE(calculateAdaptiveTimelineHourHeight(15, 500, 72), 72.0);
    QCOMPARE(calculateAdaptiveTimelineHourHeight(0, 1500, 72), 72.0);
    // The width is divided by the smaller of the two counts, 900 / 3 whichever way round they
    // come. A count of 0 is treated as one lane, giving the full 900.
    QCOMPARE(calculateAdaptiveTimelineLaneWidth(5, 3, 900), 300.0);
    QCOMPARE(calculateAdaptiveTimelineLaneWidth(3, 5, 900), 300.0);
    QCOMPARE(calculateAdaptiveTimelineLaneWidth(3, 0, 900), 900.0);
    QCOMPARE(calculateAdaptiveTimelineLaneWidth(3, 5, 0), 0.0);
    // As the width shrinks, the label goes from the full name to first name with initial, then
    // first name, then initials. The initial is upper-cased even from "marić", a single name gives
    // its first two letters, and a blank name gives "?".
    QCOMPARE(timelineEmployeeLabel("Ana Marić", 100), QStringLiteral("Ana Marić"));
    QCOMPARE(timelineEmployeeLabel("Ana marić", 70), QString::fromUtf8("Ana M."));
    QCOMPARE(timelineEmployeeLabel("Ana Marić", 40), QStringLiteral("Ana"));
    QCOMPARE(timelineEmployeeLabel("Ana Marić", 30), QStringLiteral("AM"));
    QCOMPARE(timelineEmployeeLabel("ana", 30), QStringLiteral("AN"));
    QCOMPARE(timelineEmployeeLabel("  ", 100), QStringLiteral("?"));
}

// The class with Q_OBJECT is defined in this .cpp, so the generated .moc has to be included here,
// after the class definition.
ZD_REGISTER_TEST(TestTimelinePainters)

#include "tst_timeline_painters.moc"
