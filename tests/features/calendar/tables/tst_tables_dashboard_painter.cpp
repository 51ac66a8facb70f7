// The table dashboard's drawing without a screen: the viewport's fit and zoom, the speckle
// hash, the label chip's bounds, what the painter puts where (watermark once or per floor,
// tinted floors, the same speckles twice, the same picture when only a part is exposed), and
// the texts and days of the top bar and the sheet.

#include "features/calendar/tables/dashboard_floorplan_painter.h"
#include "features/calendar/tables/floorplan_viewport_state.h"
#include "features/calendar/tables/tables_dashboard_texts.h"
#include "support/test_main.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>

using namespace calendar;

namespace {

QImage render(const DashboardFloorplanPainter &painter, const QSizeF &world, const QTransform &view = {},
              const QSize &size = {}, const QRectF &exposed = {}) {
    QImage img(size.isValid() ? size : world.toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setTransform(view);
    painter.paint(p, world, exposed);
    return img;
}

DashboardFloorplanPainter painterOf(const QVariantList &elements, const QString &zone = {}) {
    const auto parsed = detail::parseElements(elements);
    DashboardFloorplanPainter p;
    p.elements = parsed.elements;
    p.tables = parsed.tables;
    p.zoneName = zone;
    return p;
}

QVariantMap floorAt(double x, double y, double w, double h, const QString &material, qint64 color = 0) {
    return {{"type", "floor"}, {"x", x}, {"y", y}, {"w", w}, {"h", h}, {"material", material}, {"color", color}};
}

// How many pixels of `rect` differ between the two pictures.
int differing(const QImage &a, const QImage &b, const QRect &rect) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The largest difference of one channel between two pictures, and how many pixels differ.
std::pair<int, int> difference(const QImage &a, const QImage &b) {
    int most = 0, count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            most = std::max(most, d);
            count += d > 0;
        }
    return {most, count};
}

// The mean difference of the channels of two pictures.
double meanDifference(const QImage &a, const QImage &b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
                   std::abs(qAlpha(p) - qAlpha(q));
        }
    return sum / (4.0 * a.width() * a.height());
}

// Every material, walls (one slanted), labels (one past the world's edge), a zone's name and
// twelve tables of both shapes, two of them booked; a world of 900 x 600.
DashboardFloorplanPainter richPlan() {
    QVariantList plan{floorAt(150, 200, 300, 400, "concrete"), floorAt(450, 200, 300, 400, "parquet"),
                      floorAt(750, 200, 300, 400, "grass", 0x33FF0000), floorAt(300, 500, 600, 200, "behaton"),
                      floorAt(750, 500, 300, 200, "tiles"),
                      QVariantMap{{"type", "wall"},
                                  {"a", QVariantMap{{"x", 0.0}, {"y", 0.0}}},
                                  {"b", QVariantMap{{"x", 900.0}, {"y", 0.0}}},
                                  {"thickness", 10}},
                      QVariantMap{{"type", "wall"},
                                  {"a", QVariantMap{{"x", 40.0}, {"y", 580.0}}},
                                  {"b", QVariantMap{{"x", 610.0}, {"y", 90.0}}},
                                  {"thickness", 8}},
                      QVariantMap{{"type", "object"}, {"kind", "text"}, {"text", "Šank"}, {"x", 120}, {"y", 60}},
                      // Past the world's edge: the kept layer must hold what reaches beyond it.
                      QVariantMap{{"type", "object"}, {"kind", "text"}, {"text", "Terasa"}, {"x", 860}, {"y", 560}}};
    for (int i = 0; i < 12; ++i)
        plan.append(QVariantMap{{"type", "table"},
                                {"id", QStringLiteral("t%1").arg(i)},
                                {"label", QString::number(i + 1)},
                                {"x", 60 + 70.3 * i},
                                {"y", 300},
                                {"w", 56},
                                {"h", 56},
                                {"shape", i % 2 ? "circle" : "square"}});
    DashboardFloorplanPainter painter = painterOf(plan, "Sala");
    painter.tableUi.insert("t1", TableUiVm{2, TableStatus::Soon});
    painter.tableUi.insert("t2", TableUiVm{1, TableStatus::Booked});
    return painter;
}

// The plan painted shape by shape, as an uncached frame is, through `view` at pixel ratio 1.
QImage paintedDirectly(const DashboardFloorplanPainter &painter, const QSizeF &world, const QTransform &view,
                       const QSize &size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    DashboardFloorplanPainter::setShapeByShape(true);
    {
        QPainter p(&img);
        p.setTransform(view);
        painter.paint(p, world, view.inverted().mapRect(QRectF(QPointF(0, 0), QSizeF(size))));
    }
    DashboardFloorplanPainter::setShapeByShape(false);
    return img;
}

}  // namespace

class TestDashboardPainter : public QObject {
    Q_OBJECT
private slots:
    // The composed frame (a kept layer under the tables, painted in parts as pans expose them,
    // each table an image of itself, specks blended straight into the pixels) is the frame
    // painted shape by shape, to the rounding of blending pictures made apart, at several
    // cameras; a part or an image put a pixel off would differ by far more. What is kept is kept
    // only while nothing it shows changes, and a pan paints only what it newly exposes.
    void composedFrameIsThePaintedOne_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("anchor");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("fitted") << 1.0 << QPointF(320, 210) << qreal(1);
        QTest::newRow("fitted, ratio 2") << 1.0 << QPointF(320, 210) << qreal(2);
        QTest::newRow("zoomed in between pixels") << 3.7 << QPointF(251.3, 170.6) << qreal(1);
        QTest::newRow("zoom 6, ratio 2") << 6.0 << QPointF(600.5, 400.25) << qreal(2);
    }
    void composedFrameIsThePaintedOne() {
        QFETCH(double, zoom);
        QFETCH(QPointF, anchor);
        QFETCH(qreal, ratio);
        DashboardFloorplanPainter painter = richPlan();
        const QSizeF world(900, 600);
        const QSize view(640, 420);
        detail::FloorplanViewportState state;
        state.fit1to1(QSizeF(view), world);
        state.zoomAbout(anchor, zoom, QSizeF(view), world);
        const auto direct = [&] {
            QImage img(view * ratio, QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(ratio);
            img.fill(Qt::transparent);
            DashboardFloorplanPainter::setShapeByShape(true);
            {
                QPainter p(&img);
                p.setTransform(state.transformation());
                painter.paint(p, world, state.transformation().inverted().mapRect(QRectF(QPointF(0, 0), QSizeF(view))));
            }
            DashboardFloorplanPainter::setShapeByShape(false);
            return img;
        };
        DashboardFrameCache cache;
        const auto composedMatches = [&] {
            QImage img(view * ratio, QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(ratio);
            img.fill(Qt::transparent);
            {
                QPainter p(&img);
                cache.paint(p, painter, world, state.transformation(), view, ratio);
            }
            const auto [most, count] = difference(img, direct());
            if (most > 3) qWarning("%d pixels differ, by up to %d", count, most);
            return most <= 3;
        };
        const qint64 viewPixels = qint64(view.width() * ratio) * qint64(view.height() * ratio);
        QVERIFY(composedMatches());
        QVERIFY(!cache.lastWasCached());
        QCOMPARE(cache.lastLayerPixelsPainted(), viewPixels);
        QVERIFY(composedMatches());
        QVERIFY(cache.lastWasCached());
        // A selection or a state repaints the tables over the kept tiles.
        painter.selectedTableId = QStringLiteral("t3");
        QVERIFY(composedMatches());
        QVERIFY(!cache.lastWasCached());
        QVERIFY(cache.lastReusedLayer());
        painter.tableUi.insert("t3", TableUiVm{1, TableStatus::Booked});
        QVERIFY(composedMatches());
        QVERIFY(cache.lastReusedLayer());
        // A pan by whole pixels paints only the strips it exposes (with a margin ahead), and a
        // pan back none.
        const QPointF before = state.translation;
        state.panBy(QPointF(-7, -3), QSizeF(view), world);
        const bool moved = state.translation != before;
        QVERIFY(composedMatches());
        QVERIFY(cache.lastLayerPixelsPainted() < viewPixels / 2);
        state.panBy(QPointF(7, 3), QSizeF(view), world);
        QVERIFY(composedMatches());
        QVERIFY(!moved || cache.lastReusedLayer());
        // A pan between pixels and a zoom step are other grids: painted anew.
        state.panBy(QPointF(0.5, 0), QSizeF(view), world);
        QVERIFY(composedMatches());
        const detail::FloorplanViewportState between = state;
        state.zoomAbout(QPointF(300, 200), zoom == 6.0 ? 0.8 : 1.25, QSizeF(view), world);
        QVERIFY(composedMatches());
        QVERIFY(!cache.lastReusedLayer());
        state = between;
        QVERIFY(composedMatches());
        QVERIFY(!cache.lastReusedLayer());
        // A look changes the lower layer.
        painter.isDark = true;
        QVERIFY(composedMatches());
        QVERIFY(!cache.lastReusedLayer());
    }

    // Deferred, a step to a zoom not painted yet draws a frame at once, scaled from the last
    // sharp one, with a table whose state or selection changed meanwhile drawn as it is now;
    // the new zoom's layers are painted apart, a newer zoom drops the older one's, and once
    // they are there the frame is the painted one and is composed without painting the layer.
    void zoomStepShowsAFrameAtOnce() {
        const DashboardFloorplanPainter before = richPlan();
        DashboardFloorplanPainter changed = before;
        changed.tableUi.insert("t3", TableUiVm{3, TableStatus::Booked});
        changed.selectedTableId = QStringLiteral("t4");
        const QSizeF world(900, 600);
        const QSize view(640, 420);
        detail::FloorplanViewportState fitted;
        fitted.fit1to1(QSizeF(view), world);
        detail::FloorplanViewportState first = fitted, second;
        first.zoomAbout(QPointF(300, 200), 1.2, QSizeF(view), world);
        second = first;
        second.zoomAbout(QPointF(200, 150), 1.1, QSizeF(view), world);
        // Painted before any work runs apart: painting shape by shape is set for the process.
        const QImage firstPainted = paintedDirectly(before, world, first.transformation(), view);
        const QImage secondPainted = paintedDirectly(changed, world, second.transformation(), view);

        DashboardFrameCache cache;
        int ready = 0;
        cache.setDeferred([&ready] { ++ready; });
        const auto frame = [&](const DashboardFloorplanPainter &painter, const detail::FloorplanViewportState &at) {
            QImage img(view, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            cache.paint(p, painter, world, at.transformation(), view, 1);
            return img;
        };
        frame(before, fitted);
        QVERIFY(!cache.lastWasInterim());
        QVERIFY(!cache.settling());

        // A soft picture of the right thing: a frame left at the old zoom or shifted would
        // differ by far more on average.
        const QImage interim = frame(before, first);
        QVERIFY(cache.lastWasInterim());
        QVERIFY(cache.settling());
        const double off = meanDifference(interim, firstPainted);
        if (off > 4) qWarning("the interim frame differs by %.2f on average", off);
        QVERIFY(off <= 4);

        // New states and a newer zoom while the first is being painted.
        const QImage next = frame(changed, second);
        QVERIFY(cache.lastWasInterim());
        for (const QString &id : {QStringLiteral("t3"), QStringLiteral("t4")}) {
            const auto table = std::find_if(changed.tables.cbegin(), changed.tables.cend(),
                                            [&](const detail::TableVm &t) { return t.id == id; });
            // Inside its outline, the table as painted now.
            const QRect inside =
                second.transformation().mapRect(table->rect.adjusted(13, 13, -13, -13)).toAlignedRect();
            const auto [most, count] = difference(next.copy(inside), secondPainted.copy(inside));
            if (most > 3) qWarning("%s: %d pixels differ, by up to %d", qPrintable(id), count, most);
            QVERIFY(most <= 3);
        }

        QTRY_VERIFY(!cache.settling());
        QCOMPARE(ready, 1);  // the first zoom's work was dropped
        const QImage sharp = frame(changed, second);
        QVERIFY(!cache.lastWasInterim());
        QVERIFY(cache.lastReusedLayer());
        const auto [most, count] = difference(sharp, secondPainted);
        if (most > 3) qWarning("%d pixels differ, by up to %d", count, most);
        QVERIFY(most <= 3);
    }

    // More tables' images in one frame than the kept atlas holds: drawing ahead stops when it is
    // full and putting them down starts it over, and every table still shows as painted.
    void tablesBeyondOneAtlas() {
        QVariantList plan{floorAt(450, 300, 900, 600, "concrete")};
        for (int i = 0; i < 240; ++i)
            plan.append(QVariantMap{{"type", "table"},
                                    {"id", QStringLiteral("t%1").arg(i)},
                                    {"label", QString::number(i + 1)},
                                    {"x", 40 + 41.3 * (i % 20)},
                                    {"y", 40 + 43.7 * (i / 20)},
                                    {"w", 56},
                                    {"h", 56},
                                    {"shape", i % 3 ? "circle" : "square"}});
        DashboardFloorplanPainter painter = painterOf(plan);
        for (int i = 0; i < 240; i += 7)
            painter.tableUi.insert(QStringLiteral("t%1").arg(i), TableUiVm{1, TableStatus::Booked});
        const QSizeF world(900, 600);
        const QSize view(640, 420);
        const qreal ratio = 2;
        detail::FloorplanViewportState state;
        state.fit1to1(QSizeF(view), world);
        QImage direct(view * ratio, QImage::Format_ARGB32_Premultiplied);
        direct.setDevicePixelRatio(ratio);
        direct.fill(Qt::transparent);
        DashboardFloorplanPainter::setShapeByShape(true);
        {
            QPainter p(&direct);
            p.setTransform(state.transformation());
            painter.paint(p, world);
        }
        DashboardFloorplanPainter::setShapeByShape(false);
        DashboardFrameCache cache;
        for (int round = 0; round < 2; ++round) {
            QImage composed(view * ratio, QImage::Format_ARGB32_Premultiplied);
            composed.setDevicePixelRatio(ratio);
            composed.fill(Qt::transparent);
            {
                QPainter p(&composed);
                cache.paint(p, painter, world, state.transformation(), view, ratio);
            }
            const auto [most, count] = difference(composed, direct);
            if (most > 3) qWarning("round %d: %d pixels differ, by up to %d", round, count, most);
            QVERIFY(most <= 3);
            cache.clear();  // the second round finds the atlas as the first left it
        }
    }

    // A new painter repaints unless it shows the very same plan, states and looks.
    void shouldRepaint() {
        DashboardFloorplanPainter old = painterOf({QVariantMap{{"type", "table"}, {"id", "t1"}, {"x", 50}, {"y", 50}}});
        old.selectedTableId = QStringLiteral("t1");
        DashboardFloorplanPainter same = old;
        QVERIFY(!same.shouldRepaint(old));
        DashboardFloorplanPainter selection = old;
        selection.selectedTableId.reset();
        QVERIFY(selection.shouldRepaint(old));
        DashboardFloorplanPainter dark = old;
        dark.isDark = true;
        QVERIFY(dark.shouldRepaint(old));
        DashboardFloorplanPainter zone = old;
        zone.zoneName = QStringLiteral("Sala");
        QVERIFY(zone.shouldRepaint(old));
        // Equal but rebuilt lists are new data: a rebuild repaints.
        DashboardFloorplanPainter rebuilt = old;
        rebuilt.tables = QList<detail::TableVm>(old.tables.cbegin(), old.tables.cend());
        QVERIFY(rebuilt.shouldRepaint(old));
        DashboardFloorplanPainter states = old;
        states.tableUi.insert("t1", TableUiVm{1, TableStatus::Booked});
        QVERIFY(states.shouldRepaint(old));
    }

    void fit_data() {
        QTest::addColumn<QSizeF>("viewport");
        QTest::addColumn<QSizeF>("world");
        QTest::addColumn<double>("scale");
        QTest::newRow("tall world") << QSizeF(900, 500) << QSizeF(1200, 2000) << 0.235;
        QTest::newRow("tiny world clamps at 6") << QSizeF(900, 500) << QSizeF(10, 10) << 6.0;
    }
    void fit() {
        QFETCH(QSizeF, viewport);
        QFETCH(QSizeF, world);
        QFETCH(double, scale);
        detail::FloorplanViewportState s;
        s.fit1to1(viewport, world);
        QVERIFY(s.fitted);
        QVERIFY(qFuzzyCompare(s.scale, scale));
        QCOMPARE(s.minScale, s.scale);
        // Centred: the world's middle lies on the viewport's middle.
        const QPointF middle = s.transformation().map(QPointF(world.width() / 2, world.height() / 2));
        QVERIFY(qAbs(middle.x() - viewport.width() / 2) < 1e-6 && qAbs(middle.y() - viewport.height() / 2) < 1e-6);
        // The user zooms out no further than the fit and in up to 6.
        s.zoomAbout(QPointF(450, 250), 0.1, viewport, world);
        QCOMPARE(s.scale, s.minScale);
        s.zoomAbout(QPointF(450, 250), 1000, viewport, world);
        QCOMPARE(s.scale, 6.0);
    }

    void zoomKeepsThePointUnderTheCursor() {
        detail::FloorplanViewportState s;
        const QSizeF viewport(900, 500), world(1200, 2000);
        s.fit1to1(viewport, world);
        const QPointF cursor(500, 260);
        const QPointF before = s.toWorld(cursor);
        // Zoomed in so far that the plan is larger than the view: nothing holds it back.
        s.zoomAbout(cursor, 5, viewport, world);
        QVERIFY(qFuzzyCompare(s.scale, 0.235 * 5));
        const QPointF after = s.toWorld(cursor);
        QVERIFY2(QLineF(before, after).length() < 1e-6,
                 qPrintable(QStringLiteral("%1,%2").arg(after.x()).arg(after.y())));
        // A pan cannot push the plan beyond its margin of 120 out of the view.
        s.panBy(QPointF(100000, 0), viewport, world);
        QVERIFY(qFuzzyCompare(s.translation.x(), 120 * s.scale));
    }

    void speckleValue_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("r");
        // Computed apart from the code, with unbounded integers reduced to signed 64 bits.
        QTest::newRow("origin") << 0.0 << 0.0 << 0;
        QTest::newRow("grid point") << 8.0 << 16.0 << 80;
        QTest::newRow("rounded down") << 123.7 << 45.2 << 29;
        QTest::newRow("negative x") << -5.5 << 3.0 << 13;
        QTest::newRow("far away") << 100000.0 << 200000.0 << 5;
        QTest::newRow("products wrap") << 1e12 << 3e12 << 77;
        QTest::newRow("wrap, negative") << -1e12 << 7.0 << 74;
    }
    void speckleValue() {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(int, r);
        QCOMPARE(detail::speckleValue(x, y), r);
    }

    void labelChipWidth_data() {
        QTest::addColumn<double>("label");
        QTest::addColumn<double>("table");
        QTest::addColumn<double>("chip");
        QTest::newRow("short label, at least 44") << 10.0 << 120.0 << 44.0;
        QTest::newRow("label plus 16") << 50.0 << 120.0 << 66.0;
        QTest::newRow("at most width - 12") << 200.0 << 120.0 << 108.0;
        QTest::newRow("narrow table keeps the upper bound") << 10.0 << 40.0 << 28.0;
        QTest::newRow("never negative") << 10.0 << 8.0 << 0.0;
    }
    void labelChipWidth() {
        QFETCH(double, label);
        QFETCH(double, table);
        QFETCH(double, chip);
        QCOMPARE(detail::labelChipWidth(label, table), chip);
    }

    // The zone's name is drawn across the world when no floor is drawn, else once in each floor.
    void watermarkOnceOrPerFloor() {
        const QSizeF world(900, 600);
        const QVariantList floors{floorAt(150, 150, 300, 300, "tiles"), floorAt(750, 150, 300, 300, "parquet"),
                                  floorAt(150, 450, 300, 300, "grass")};
        const QRect worldMiddle(400, 250, 100, 100);
        const QRect floorMiddles[] = {QRect(100, 120, 100, 60), QRect(700, 120, 100, 60), QRect(100, 420, 100, 60)};

        const QImage bare = render(painterOf({}), world), named = render(painterOf({}, "Terasa"), world);
        QVERIFY(differing(bare, named, worldMiddle) > 50);

        const QImage floorsBare = render(painterOf(floors), world),
                     floorsNamed = render(painterOf(floors, "Terasa"), world);
        QCOMPARE(differing(floorsBare, floorsNamed, worldMiddle), 0);
        for (const QRect &r : floorMiddles) QVERIFY(differing(floorsBare, floorsNamed, r) > 20);
        // A blank name draws nothing.
        QCOMPARE(differing(floorsBare, render(painterOf(floors, "   "), world), QRect(0, 0, 900, 600)), 0);
    }

    void floorsAreTintedAndSteady() {
        const QSizeF world(400, 300);
        const QImage plain = render(painterOf({floorAt(200, 150, 400, 300, "concrete")}), world);
        const QImage again = render(painterOf({floorAt(200, 150, 400, 300, "concrete")}), world);
        QCOMPARE(plain, again);  // no random source: the same speckles every time
        const QImage red = render(painterOf({floorAt(200, 150, 400, 300, "concrete", qint64(0xFFFF0000))}), world);
        const QColor a = plain.pixelColor(37, 41), b = red.pixelColor(37, 41);
        QVERIFY(b.red() >= a.red());
        QVERIFY2(b.green() < a.green() - 20, qPrintable(a.name() + " " + b.name()));
    }

    // Drawing only what is exposed leaves the exposed part exactly as a full paint draws it, for
    // every pattern, also at a zoom where the lattices are large on screen.
    void exposedPartIsTheSamePicture_data() {
        QTest::addColumn<QString>("material");
        for (const char *m : {"grass", "parquet", "behaton", "concrete", "tiles"})
            QTest::newRow(m) << QString::fromLatin1(m);
    }
    void exposedPartIsTheSamePicture() {
        QFETCH(QString, material);
        const QSizeF world(1200, 900);
        // A floor much larger than the world, off its origin.
        const auto painter = painterOf({floorAt(610.3, 440.7, 200000, 5000, material)});
        const QTransform view = QTransform::fromTranslate(-1500, -1100).scale(3, 3);
        const QSize size(600, 400);
        const QRect part(100, 80, 300, 200);
        const QRectF exposed = view.inverted().mapRect(QRectF(part));
        const QImage full = render(painter, world, view, size);
        const QImage limited = render(painter, world, view, size, exposed);
        QCOMPARE(differing(full, limited, part), 0);
    }

    void selectedAndBookedTables() {
        const QSizeF world(400, 200);
        auto painter =
            painterOf({QVariantMap{{"type", "table"}, {"id", "t1"}, {"x", 100}, {"y", 100}, {"w", 120}, {"h", 120}},
                       QVariantMap{{"type", "table"}, {"id", "t2"}, {"x", 300}, {"y", 100}, {"w", 120}, {"h", 120}}});
        painter.tableUi.insert("t2", TableUiVm{0, TableStatus::Booked});
        const QImage free = render(painter, world);
        painter.tableUi.insert("t2", TableUiVm{3, TableStatus::Booked});
        const QImage booked = render(painter, world);
        // The badge of three reservations sits near the table's top right corner.
        QVERIFY(differing(free, booked, QRect(334, 60, 10, 10)) > 10);
        painter.selectedTableId = QStringLiteral("t1");
        const QImage selected = render(painter, world);
        const QColor edge = selected.pixelColor(100, 41);  // on t1's top outline
        QVERIFY2(edge.red() > edge.blue() + 40, qPrintable(edge.name()));
    }

    void days_data() {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("past");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("17th of a 30-day month") << QDate(2026, 6, 1) << QDate(2026, 6, 17) << false << 17 << 14;
        QTest::newRow("next month whole") << QDate(2026, 7, 1) << QDate(2026, 6, 17) << false << 1 << 31;
        QTest::newRow("February 2028") << QDate(2028, 2, 1) << QDate(2027, 12, 3) << false << 1 << 29;
        QTest::newRow("February 2100") << QDate(2100, 2, 1) << QDate(2099, 12, 3) << false << 1 << 28;
        QTest::newRow("last day of the month") << QDate(2026, 12, 1) << QDate(2026, 12, 31) << false << 31 << 1;
        QTest::newRow("a past month") << QDate(2026, 5, 1) << QDate(2026, 6, 17) << true << 0 << 0;
    }
    void days() {
        QFETCH(QDate, month);
        QFETCH(QDate, today);
        QFETCH(bool, past);
        QFETCH(int, first);
        QFETCH(int, count);
        const auto strip = tables_dashboard::dayStripDays(month, today);
        QCOMPARE(strip.past, past);
        QCOMPARE(int(strip.days.size()), count);
        if (count > 0) QCOMPARE(strip.days.first().day(), first);
    }

    void texts() {
        using namespace tables_dashboard;
        QCOMPARE(monthName(3) + " 2026", QStringLiteral("Mart 2026"));
        QCOMPARE(monthName(0), QStringLiteral("Januar"));
        QCOMPARE(monthName(13), QStringLiteral("Decembar"));
        QCOMPARE(dow(4), QString::fromUtf8("ČET"));
        QCOMPARE(dow(8), QStringLiteral("???"));
        QCOMPARE(fmtDate(QDate(2026, 3, 5)), QStringLiteral("05.03.2026"));
        QCOMPARE(fmtTime(QDateTime(QDate(2026, 3, 5), QTime(9, 5))), QStringLiteral("09:05"));
        QCOMPARE(sheetTitle(QStringLiteral("A4")), QStringLiteral("Sto A4"));
        QCOMPARE(sheetTitle(std::nullopt), QStringLiteral("Sto"));
        QCOMPARE(sheetSubtitle(" Terasa ", QDate(2026, 3, 5), "t1"),
                 QString::fromUtf8("Terasa  •  05.03.2026  •  ID: t1"));
        QCOMPARE(sheetSubtitle("  ", QDate(2026, 3, 5), "t1"), QString::fromUtf8("05.03.2026  •  ID: t1"));
    }
};

ZD_REGISTER_TEST(TestDashboardPainter)
#include "tst_tables_dashboard_painter.moc"
