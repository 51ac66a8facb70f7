// The editor canvas painter, probed on small pictures: grid opacities, table shapes, the door's
// hinge and swing, handle sizes, a huge floor, that the text cache changes no pixel, and that
// neither the kept layer nor skipping what lies outside the exposed part changes one.

#include "features/settings/tables/floorplan_frame_cache.h"
#include "features/settings/tables/floorplan_painter.h"
#include "support/test_main.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <cmath>
#include <numbers>

using namespace settings::tables;

namespace {

struct Scene {
    QSizeF world{240, 240};
    EditorCamera camera{QPointF(0.5, 0.5), 1.0};  // lines on whole world units fill whole pixels
    EditorGrid grid;
    ElementList elements;
    QList<QString> selection;
    EditorMode mode = EditorMode::Select;

    QImage render(QSize size = QSize(240, 240)) const {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        FloorplanPainter(world, camera, grid, elements, selection, mode).paint(p, QRectF(image.rect()));
        p.end();
        return image;
    }
};

int grey(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)); }
// The darkest grey around a point.
int darkestNear(const QImage &image, QPointF at, int r = 2) {
    int best = 255;
    for (int dx = -r; dx <= r; ++dx)
        for (int dy = -r; dy <= r; ++dy) best = std::min(best, grey(image, int(at.x()) + dx, int(at.y()) + dy));
    return best;
}

std::unique_ptr<TableInstanceElement> table(const QString &shape) {
    auto t = std::make_unique<TableInstanceElement>();
    t->id = QStringLiteral("t");
    t->shape = shape;
    t->position = QPointF(120, 120);
    t->size = QSizeF(100, 60);
    return t;
}

// A plan with something of everything the painter draws: the grid, a floor of each material,
// walls across, down and aslant with their doors and windows, tables, objects, a selection.
Scene everythingScene(const EditorCamera &camera) {
    Scene s;
    s.world = QSizeF(900, 700);
    s.camera = camera;
    s.grid.enabled = true;
    const FloorMaterial materials[] = {FloorMaterial::Grass, FloorMaterial::Parquet, FloorMaterial::Behaton,
                                       FloorMaterial::Concrete, FloorMaterial::Tiles};
    for (int i = 0; i < 5; ++i) {
        auto floor = std::make_unique<FloorAreaElement>();
        floor->id = QStringLiteral("f%1").arg(i);
        floor->material = materials[i];
        floor->position = QPointF(130 + (i % 3) * 290, 160 + (i / 3) * 330);
        floor->size = QSizeF(250, 290);
        s.elements.push_back(std::move(floor));
    }
    s.elements.push_back(std::make_unique<WallElement>(QStringLiteral("w0"), QPointF(20, 40), QPointF(880, 40)));
    s.elements.push_back(std::make_unique<WallElement>(QStringLiteral("w1"), QPointF(450, 30), QPointF(450, 680), 6));
    s.elements.push_back(std::make_unique<WallElement>(QStringLiteral("w2"), QPointF(40, 660), QPointF(400, 300), 10));
    s.elements.push_back(std::make_unique<DoorElement>(QStringLiteral("d0"), QStringLiteral("w0"), 0.3));
    s.elements.push_back(
        std::make_unique<DoorElement>(QStringLiteral("d1"), QStringLiteral("w1"), 0.6, 80, DoorSwing::Right));
    s.elements.push_back(std::make_unique<WindowElement>(QStringLiteral("o0"), QStringLiteral("w2"), 0.5));
    for (int i = 0; i < 6; ++i) {
        auto t = table(i % 2 ? QStringLiteral("circle") : QStringLiteral("square"));
        t->id = QStringLiteral("t%1").arg(i);
        t->label = QStringLiteral("Sto %1").arg(i + 1);
        t->position = QPointF(120 + i * 125.3, 250 + (i % 3) * 110.7);
        t->rotation = i == 4 ? 0.5 : 0.0;
        s.elements.push_back(std::move(t));
    }
    auto text = std::make_unique<SimpleObjectElement>();
    text->id = QStringLiteral("x0");
    text->kind = SimpleObjectKind::Text;
    text->text = QStringLiteral("Terasa");
    text->position = QPointF(700, 600);
    text->size = QSizeF(90, 40);
    s.elements.push_back(std::move(text));
    s.selection = {QStringLiteral("t2"), QStringLiteral("w1")};
    return s;
}

QImage paintScene(const Scene &s, QSize size, qreal ratio, const QRect &part = QRect()) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor::fromRgba(0xFFF3F5F8u));
    QPainter p(&image);
    if (!part.isNull()) p.setClipRect(part);
    FloorplanPainter(s.world, s.camera, s.grid, s.elements, s.selection, s.mode).paint(p, QRectF(part));
    return image;
}

// The largest difference of one channel between two pictures, and how many pixels differ.
std::pair<int, int> difference(const QImage &a, const QImage &b) {
    int most = 0, count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb u = a.pixel(x, y), v = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                                    std::abs(qBlue(u) - qBlue(v)), std::abs(qAlpha(u) - qAlpha(v))});
            most = std::max(most, d);
            count += d > 0 ? 1 : 0;
        }
    return {most, count};
}

}  // namespace

class TestFloorplanPainter : public QObject {
    Q_OBJECT
private slots:
    void gridOpacities_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("minor");
        QTest::addColumn<double>("major");
        QTest::newRow("on") << true << 0.08 << 0.144;
        QTest::newRow("off, fainter") << false << 0.06 << 0.108;
    }
    void gridOpacities() {
        QFETCH(bool, enabled);
        QFETCH(double, minor);
        QFETCH(double, major);
        Scene s;
        s.grid.enabled = enabled;
        const QImage image = s.render();
        QVERIFY(std::abs(grey(image, 12, 100) - 255 * (1 - minor)) <= 2);
        QVERIFY(std::abs(grey(image, 24, 100) - 255 * (1 - major)) <= 2);
        QCOMPARE(grey(image, 18, 100), 255);  // between two lines
    }

    void snapLargerThanTheCellDrawsCellsOnly() {
        Scene s;
        s.grid.enabled = true;
        s.grid.snapPx = 40;
        const QImage image = s.render();
        QCOMPARE(grey(image, 12, 100), 255);
        QVERIFY(grey(image, 24, 100) < 255);
    }

    void tableShapes_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("circle");
        QTest::newRow("ROUND") << "ROUND" << true;
        QTest::newRow("Circle") << "Circle" << true;
        QTest::newRow("square") << "square" << false;
        QTest::newRow("other") << "hexagon" << false;
    }
    void tableShapes() {
        QFETCH(QString, shape);
        QFETCH(bool, circle);
        Scene s;
        s.grid.opacity = 0;
        s.elements.push_back(table(shape));
        const QImage image = s.render();
        // Inside the rectangle, outside the circle of diameter 60.
        const int corner = grey(image, 163, 125);
        QCOMPARE(corner == 255, circle);
        QVERIFY(grey(image, 121, 110) < 255);  // the middle is filled either way
    }

    void doorHingeAndSwing_data() {
        QTest::addColumn<int>("swing");
        QTest::addColumn<QPointF>("onArc");
        QTest::addColumn<QPointF>("offArc");
        // Wall from (20, 120) to (220, 120), door 80 wide at the middle: from x 80 to 160.
        QTest::newRow("left: hinge at 80, sweeps down")
            << int(DoorSwing::Left) << QPointF(136.6, 176.6) << QPointF(103.4, 63.4);
        QTest::newRow("right: hinge at 160, sweeps up")
            << int(DoorSwing::Right) << QPointF(103.4, 63.4) << QPointF(136.6, 176.6);
    }
    void doorHingeAndSwing() {
        QFETCH(int, swing);
        QFETCH(QPointF, onArc);
        QFETCH(QPointF, offArc);
        Scene s;
        s.grid.opacity = 0;
        s.elements.push_back(
            std::make_unique<WallElement>(QStringLiteral("w"), QPointF(20, 120), QPointF(220, 120), 4));
        s.elements.push_back(
            std::make_unique<DoorElement>(QStringLiteral("d"), QStringLiteral("w"), 0.5, 80, DoorSwing(swing)));
        const QImage image = s.render();
        QVERIFY(darkestNear(image, onArc) < 200);
        QCOMPARE(darkestNear(image, offArc), 255);
        // A door on a wall that is not there is not drawn.
        Scene orphan;
        orphan.grid.opacity = 0;
        orphan.elements.push_back(std::make_unique<DoorElement>(QStringLiteral("d"), QStringLiteral("x"), 0.5, 80));
        QCOMPARE(darkestNear(orphan.render(), QPointF(136.6, 176.6)), 255);
    }

    void handleSizes_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("corner");
        QTest::addColumn<double>("edge");
        QTest::addColumn<double>("halo");
        QTest::newRow("1") << 1.0 << 16.1 << 14.0 << 25.9;
        QTest::newRow("0.35") << 0.35 << 20.0 << 18.0 << 32.0;
        QTest::newRow("4") << 4.0 << 7.0 << 6.0 << 11.1;
    }
    void handleSizes() {
        QFETCH(double, scale);
        QFETCH(double, corner);
        QFETCH(double, edge);
        QFETCH(double, halo);
        QVERIFY(std::abs(FloorplanPainter::handleVisualRCorner(scale) - corner) < 1e-9);
        QVERIFY(std::abs(FloorplanPainter::handleVisualR(scale) - edge) < 1e-9);
        QVERIFY(std::abs(FloorplanPainter::handleHaloR(scale) - halo) < 1e-9);
    }

    // Drawn at scale 1: the selected table's east handle is a white disc of radius 14 in a ring.
    void handleDrawn() {
        Scene s;
        s.grid.enabled = true;  // a disabled grid would still show
        s.grid.opacity = 0;
        s.camera = EditorCamera{QPointF(0, 0), 1.0};
        auto t = table(QStringLiteral("square"));
        t->position = QPointF(120, 120);
        s.elements.push_back(std::move(t));
        s.selection = {QStringLiteral("t")};
        const QImage image = s.render();
        const QPoint east(170, 120);
        // Outwards, away from the table's outline and the arrow glyph.
        QVERIFY(grey(image, east.x() + 9, east.y()) > 230);
        QVERIFY(grey(image, east.x() + 14, east.y()) < 200);
        QVERIFY(grey(image, east.x() + 22, east.y()) < 255);  // the halo
        QCOMPARE(grey(image, east.x() + 30, east.y()), 255);
    }

    void hugeFloorAndTheTextCacheChangeNoPixel() {
        Scene s;
        s.world = QSizeF(1200, 2000);
        s.camera = EditorCamera{QPointF(-2000, -3000), 3.0};
        auto floor = std::make_unique<FloorAreaElement>();
        floor->id = QStringLiteral("f");
        floor->position = QPointF(600, 1000);
        floor->size = QSizeF(200000, 200000);
        floor->material = FloorMaterial::Grass;
        s.elements.push_back(std::move(floor));
        for (int i = 0; i < 6; ++i) {
            auto t = table(i % 2 ? QStringLiteral("circle") : QStringLiteral("square"));
            t->id = QStringLiteral("t%1").arg(i);
            t->label = QStringLiteral("Sto %1").arg(i);
            t->position = QPointF(700 + i * 40, 1050 + i * 20);
            s.elements.push_back(std::move(t));
        }
        s.selection = {QStringLiteral("t2")};
        FloorplanPainter::clearTextCache();
        const QImage cold = s.render(QSize(400, 300));
        const QImage warm = s.render(QSize(400, 300));
        FloorplanPainter::setTextCacheEnabled(false);
        const QImage uncached = s.render(QSize(400, 300));
        FloorplanPainter::setTextCacheEnabled(true);
        QCOMPARE(warm, cold);
        QCOMPARE(uncached, warm);
        QVERIFY(darkestNear(warm, QPointF(200, 150), 100) < 250);  // the hatch is there
    }

    // The canvas's frames, composed from the kept lower layer, are the frames painted directly;
    // the layer is kept while only the selection moves (or the tool), and painted anew when
    // anything under it changes, such as a door listed before the dragged wall it sits in.
    void keptLayerFramesEqualPainted() {
        Scene s;
        s.world = QSizeF(400, 300);
        s.grid.enabled = true;
        s.camera = EditorCamera{QPointF(13.25, 7.5), 1.3};
        auto floor = std::make_unique<FloorAreaElement>();
        floor->id = QStringLiteral("f");
        floor->position = QPointF(200, 150);
        floor->size = QSizeF(300, 200);
        floor->material = FloorMaterial::Behaton;
        s.elements.push_back(std::move(floor));
        s.elements.push_back(std::make_unique<DoorElement>(QStringLiteral("d"), QStringLiteral("w"), 0.4));
        s.elements.push_back(std::make_unique<WallElement>(QStringLiteral("w"), QPointF(40, 40), QPointF(360, 40)));
        for (int i = 0; i < 4; ++i) {
            auto t = table(i % 2 ? QStringLiteral("circle") : QStringLiteral("square"));
            t->id = QStringLiteral("t%1").arg(i);
            t->label = QStringLiteral("Sto %1").arg(i);
            t->position = QPointF(90 + i * 60, 150 + (i % 2) * 20);  // overlapping neighbours
            s.elements.push_back(std::move(t));
        }
        s.selection = {QStringLiteral("t1")};
        const QColor ground = QColor::fromRgba(0xFFF3F5F8u);
        const QSize view(420, 320);
        FloorplanFrameCache cache;
        const auto check = [&](const char *step) {
            QImage direct(view, QImage::Format_ARGB32_Premultiplied);
            {
                QPainter p(&direct);
                p.fillRect(direct.rect(), ground);
                FloorplanPainter(s.world, s.camera, s.grid, s.elements, s.selection, s.mode).paint(p);
            }
            QImage composed(view, QImage::Format_ARGB32_Premultiplied);
            {
                QPainter p(&composed);
                cache.paint(p, FloorplanPainter(s.world, s.camera, s.grid, s.elements, s.selection, s.mode), ground,
                            view, 1.0);
            }
            if (composed != direct) {
                int n = 0;
                QRect box;
                for (int y = 0; y < direct.height(); ++y)
                    for (int x = 0; x < direct.width(); ++x)
                        if (composed.pixel(x, y) != direct.pixel(x, y)) {
                            ++n;
                            box |= QRect(x, y, 1, 1);
                        }
                qWarning("differs after: %s: %d px in %d,%d %dx%d", step, n, box.x(), box.y(), box.width(),
                         box.height());
            }
            return composed == direct;
        };
        QVERIFY(check("first frame"));
        QVERIFY(check("nothing changed"));
        QVERIFY(cache.lastWasCached());
        s.elements[4]->position += QPointF(9, -4);  // t1, dragged
        QVERIFY(check("the selection moved"));
        QVERIFY(cache.lastReusedLayer());
        QVERIFY(!cache.lastWasCached());
        s.elements[3]->position += QPointF(3, 3);  // t0, not selected, changes the layer
        QVERIFY(check("an unselected table moved"));
        QVERIFY(!cache.lastReusedLayer());
        s.selection = {QStringLiteral("w")};
        QVERIFY(check("the wall selected"));
        auto &wall = static_cast<WallElement &>(*s.elements[2]);
        wall.a += QPointF(0, 30);
        wall.b += QPointF(0, 30);
        wall.updatePosition();
        QVERIFY(check("the wall moved, its door listed before it"));
        QVERIFY(!cache.lastReusedLayer());
        s.camera.offset += QPointF(5, 0);
        QVERIFY(check("the camera moved"));
        QVERIFY(!cache.lastReusedLayer());
        // Over a kept layer only what the last frame drew on top is put back: a selection moved
        // far, or a shorter hint, leaves nothing of the last frame behind.
        s.selection = {QStringLiteral("t3")};
        QVERIFY(check("the last table selected"));
        s.elements[6]->position += QPointF(-140, 70);
        QVERIFY(check("the selection moved far"));
        QVERIFY(cache.lastReusedLayer());
        s.mode = EditorMode::Wall;
        QVERIFY(check("another tool's hint"));
        QVERIFY(cache.lastReusedLayer());
    }

    // Elements wholly outside the exposed part are skipped, which leaves that part as a full
    // paint draws it: a turned table with a long label standing out of it, a selected wall's
    // handles, a door's arc.
    void exposedPartIsTheSamePicture() {
        Scene s;
        s.world = QSizeF(400, 300);
        s.camera = EditorCamera{QPointF(0, 0), 1.0};
        auto t = table(QStringLiteral("square"));
        t->size = QSizeF(40, 20);
        t->rotation = 0.7;
        t->position = QPointF(100, 100);
        t->label = QStringLiteral("Dugi naziv stola koji se lomi u vise redova");
        s.elements.push_back(std::move(t));
        s.elements.push_back(std::make_unique<WallElement>(QStringLiteral("w"), QPointF(200, 200), QPointF(380, 200)));
        s.elements.push_back(std::make_unique<DoorElement>(QStringLiteral("d"), QStringLiteral("w"), 0.5, 90.0));
        s.selection = {QStringLiteral("w")};
        const FloorplanPainter painter(s.world, s.camera, s.grid, s.elements, s.selection, s.mode);
        QImage full(400, 300, QImage::Format_ARGB32_Premultiplied);
        full.fill(Qt::white);
        {
            QPainter p(&full);
            painter.paint(p);
        }
        for (const QRect part : {QRect(100, 130, 60, 40), QRect(190, 150, 40, 40), QRect(240, 205, 80, 60)}) {
            QImage limited(400, 300, QImage::Format_ARGB32_Premultiplied);
            limited.fill(Qt::white);
            {
                QPainter p(&limited);
                p.setClipRect(part);
                painter.paint(p, QRectF(part));
            }
            QCOMPARE(limited.copy(part), full.copy(part));
        }
    }

    // Elements put in place as images of themselves, the grid's and the hatches' strips and the
    // bands of long lines draw what drawing shape by shape does, to the rounding of blending a
    // picture made apart: a strip or image put a pixel off would differ by far more.
    void shortcutsDrawWhatShapesDo_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("fitted") << 0.8 << QPointF(13.25, 7.5) << qreal(1);
        QTest::newRow("whole pixels") << 1.0 << QPointF(0, 0) << qreal(1);
        QTest::newRow("zoomed in") << 3.1 << QPointF(-700.4, -520.7) << qreal(1);
        QTest::newRow("ratio 2") << 1.3 << QPointF(-40.6, 3.3) << qreal(2);
    }
    void shortcutsDrawWhatShapesDo() {
        QFETCH(double, scale);
        QFETCH(QPointF, offset);
        QFETCH(qreal, ratio);
        const Scene s = everythingScene(EditorCamera{offset, scale});
        const QImage quick = paintScene(s, QSize(760, 560), ratio);
        FloorplanPainter::setShapeByShape(true);
        const QImage shapes = paintScene(s, QSize(760, 560), ratio);
        FloorplanPainter::setShapeByShape(false);
        const auto [most, count] = difference(quick, shapes);
        qInfo("largest difference %d, in %d pixels", most, count);
        QVERIFY2(most <= 4, qPrintable(QStringLiteral("a channel differs by %1").arg(most)));
    }

    // A door's image holds all of the door (its leaf and the arc it sweeps) whichever way its
    // wall runs and it swings: an image cut short would lose a piece of the arc.
    void doorImagesHoldTheWholeDoor_data() {
        QTest::addColumn<double>("degrees");
        QTest::addColumn<bool>("right");
        for (const double degrees : {0.0, 35.0, 90.0, 150.0, 200.0, 290.0}) {
            QTest::addRow("%g left", degrees) << degrees << false;
            QTest::addRow("%g right", degrees) << degrees << true;
        }
    }
    void doorImagesHoldTheWholeDoor() {
        QFETCH(double, degrees);
        QFETCH(bool, right);
        Scene s;
        s.world = QSizeF(400, 400);
        s.camera = EditorCamera{QPointF(3.3, 7.7), 1.4};
        const double angle = degrees * std::numbers::pi / 180;
        const QPointF centre(200, 200), along(std::cos(angle) * 150, std::sin(angle) * 150);
        s.elements.push_back(std::make_unique<WallElement>(QStringLiteral("w"), centre - along, centre + along));
        s.elements.push_back(std::make_unique<DoorElement>(QStringLiteral("d"), QStringLiteral("w"), 0.5, 90.0,
                                                           right ? DoorSwing::Right : DoorSwing::Left));
        const QImage quick = paintScene(s, QSize(600, 600), 1);
        FloorplanPainter::setShapeByShape(true);
        const QImage shapes = paintScene(s, QSize(600, 600), 1);
        FloorplanPainter::setShapeByShape(false);
        const auto [most, count] = difference(quick, shapes);
        QVERIFY2(most <= 4, qPrintable(QStringLiteral("%1 pixels differ, by up to %2").arg(count).arg(most)));
    }

    // A part of the view (not on the strips' and bands' rows) paints what the whole view does
    // there: the same pixels, but where the raster engine cuts a slanting stroke at the part's
    // edge (it moves the stroke's ends there, which rounds a few of its pixels by a level or
    // four); a strip or band put a row off would change hundreds by far more.
    void partOfTheViewIsTheSamePicture_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("fitted") << 0.8 << qreal(1);
        QTest::newRow("zoomed in") << 3.1 << qreal(1);
        QTest::newRow("ratio 2") << 1.3 << qreal(2);
    }
    void partOfTheViewIsTheSamePicture() {
        QFETCH(double, scale);
        QFETCH(qreal, ratio);
        const Scene s = everythingScene(EditorCamera{QPointF(-37.3, -21.9), scale});
        const QSize view(760, 560);
        const QImage whole = paintScene(s, view, ratio);
        for (const QRect part : {QRect(37, 23, 211, 97), QRect(301, 149, 150, 301), QRect(5, 403, 700, 57)}) {
            const QImage limited = paintScene(s, view, ratio, part);
            const QRect pixels(part.topLeft() * ratio, part.size() * ratio);
            const auto [most, count] = difference(limited.copy(pixels), whole.copy(pixels));
            QVERIFY2(most <= 4 && count < 100,
                     qPrintable(QStringLiteral("%1 pixels differ, by up to %2").arg(count).arg(most)));
        }
    }
};

ZD_REGISTER_TEST(TestFloorplanPainter)
#include "tst_floorplan_painter.moc"
