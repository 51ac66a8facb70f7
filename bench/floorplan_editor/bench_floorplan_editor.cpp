// The floor plan editor's canvas on a busy plan: 500 elements (walls with doors and windows,
// tables, objects and five floor areas) at 1600 x 1000 with the grid on. Measures a full repaint,
// the feedback of dragging a selected table (a mouse move until the end of the next paint), and
// a plan with one floor area 200000 px wide. Thread CPU and wall time.
#include "../bench_table.h"
#include "features/settings/tables/floorplan_canvas.h"
#include "features/settings/tables/floorplan_editor_controller.h"
#include "features/settings/tables/floorplan_painter.h"
#include "features/settings/tables/floorplans_controller.h"
#include "support/await_task.h"
#include "support/test_cloud.h"
#include "support/test_support.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTextStream>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <ctime>

using namespace settings::tables;

namespace {

// The plans are seeded under this path and the controller is bound to it, so both must use the
// same one.
const QString kPath = QStringLiteral("business_banja_luka/bench");

// CPU time of the calling thread alone, in microseconds: 1 s and 500,000 ns give 1,000,500. Time
// spent waiting or in other threads is left out, which is why wall time is kept beside it.
double threadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

QVariantMap pt(double x, double y) { return {{"x", x}, {"y", y}}; }

// Builds 5 floors, 100 walls with a door and a window each, 120 tables and 75 objects: 5 + 300 +
// 120 + 75 = 500. main refuses to run with another count, so a change here needs the check there
// changed too.
QVariantList busyPlan() {
    QVariantList els;
    // One material for each floor; the loop below indexes this array up to 4.
    const char *materials[] = {"grass", "parquet", "behaton", "concrete", "tiles"};
    for (int i = 0; i < 5; ++i)
        els << QVariantMap{{"type", "floor"},
                           {"id", QStringLiteral("f%1").arg(i)},
                           {"x", 300.0 + (i % 2) * 600},
                           {"y", 250.0 + i * 380},
                           {"w", 560.0},
                           {"h", 360.0},
                           {"rot", 0.0},
                           {"color", qint64(4293450955)},
                           {"material", materials[i]}};
    // Walls lie 19.6 apart, from y = 20 to 20 + 99 * 19.6 = 1960.4, inside the world's height of
    // 2000.
    for (int i = 0; i < 100; ++i) {
        const double y = 20 + i * 19.6;
        els << QVariantMap{{"type", "wall"},
                           {"id", QStringLiteral("w%1").arg(i)},
                           {"a", pt(20, y)},
                           {"b", pt(1180, y)},
                           {"thickness", qint64(8)}};
        // Door and window name their wall by id, so w%1 must match the wall above. At 0.3 and 0.7
        // they stay clear of each other on it.
        els << QVariantMap{{"type", "door"},
                           {"id", QStringLiteral("d%1").arg(i)},
                           {"wallId", QStringLiteral("w%1").arg(i)},
                           {"atT", 0.3},
                           {"width", 72.0},
                           {"swing", i % 2 ? "right" : "left"}};
        els << QVariantMap{{"type", "window"},
                           {"id", QStringLiteral("o%1").arg(i)},
                           {"wallId", QStringLiteral("w%1").arg(i)},
                           {"atT", 0.7},
                           {"width", 90.0}};
    }
    // Ten columns and twelve rows. Table t55, the one main drags, sits in column 5 and row 5, at x
    // = 80 + 550 = 630 and y = 80 + 800 = 880.
    for (int i = 0; i < 120; ++i)
        els << QVariantMap{{"type", "table"},
                           {"id", QStringLiteral("t%1").arg(i)},
                           {"tableId", QStringLiteral("t_%1").arg(i)},
                           {"label", QString::number(i + 1)},
                           {"shape", i % 3 ? "square" : "circle"},
                           {"minGuests", qint64(2)},
                           {"maxGuests", qint64(4)},
                           {"x", 80.0 + (i % 10) * 110},
                           {"y", 80.0 + (i / 10) * 160},
                           {"w", 90.0},
                           {"h", 70.0},
                           {"rot", 0.0}};
    // Fifteen columns in five rows, counted upwards from y = 1900 to 1620. One in five is a text,
    // which makes 15 texts and 60 plants.
    for (int i = 0; i < 75; ++i)
        els << QVariantMap{{"type", "object"},
                           {"id", QStringLiteral("x%1").arg(i)},
                           {"kind", i % 5 ? "plant" : "text"},
                           {"x", 60.0 + (i % 15) * 75},
                           {"y", 1900.0 - (i / 15) * 70},
                           {"w", 60.0},
                           {"h", 40.0},
                           {"rot", 0.0},
                           {"text", QStringLiteral("Zona %1").arg(i)}};
    return els;
}

// Wraps elements in the fields of a stored plan. The busy and the huge plan share this world and
// grid, so they differ only in their elements.
QVariantMap entry(const QVariantList &elements) {
    return {{"name", "Bench"},
            {"type", "indoor"},
            {"world", QVariantMap{{"w", 1200.0}, {"h", 2000.0}, {"unit", "px"}}},
            {"grid", QVariantMap{{"enabled", true}, {"cellPx", qint64(24)}, {"snapPx", qint64(12)}}},
            {"elements", elements}};
}

// Two series filled in step, both in microseconds; the size of either is the number of measured
// rounds.
struct Timing {
    bench::Samples cpu, wall;
    void add(double cpuUs, double wallUs) {
        cpu.add(cpuUs);
        wall.add(wallUs);
    }
};

// The painter alone, painting everything anew (as the first frame of a camera or a plan does);
// `coldImages`: with no image of an element kept either (the first frame at a new zoom).
Timing paintRounds(const FloorplanEditorController &c, int rounds, bool coldImages = false) {
    // Painting goes straight to an image and not through the canvas widget, so no frame kept by
    // the widget can shorten it. The premultiplied format is one Qt's raster engine paints to
    // without converting.
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    Timing s;
    for (int r = 0; r < rounds; ++r) {
        image.fill(Qt::white);
        // Emptied before the clocks start: the painting pays for making the images again, but not
        // for dropping the old ones.
        if (coldImages) FloorplanPainter::clearImageCache();
        QPainter p(&image);
        QElapsedTimer wall;
        wall.start();
        const double c0 = threadCpuMicros();
        FloorplanPainter(c.worldSize(), c.camera(), c.grid(), c.elements(), c.selectedIds(), c.mode())
            .paint(p, QRectF(image.rect()));
        // Ends the painter before the clocks are read, so work it still has to finish is counted.
        p.end();
        s.add(threadCpuMicros() - c0, wall.nsecsElapsed() / 1000.0);
    }
    return s;
}

QString ms(double us) { return QString::number(us / 1000.0, 'f', 2) + QStringLiteral(" ms"); }

}  // namespace

int main(int argc, char **argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    // Offscreen needs no display; a value set by the caller is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int rounds = smoke ? 3 : 60;

    testsupport::TestCloud cloud;
    // A single floor of 200000 in a world only 1200 wide: it shows whether the painting cost
    // follows the size of an element or the visible part.
    QVariantList big{QVariantMap{{"type", "floor"},
                                 {"id", "huge"},
                                 {"x", 600.0},
                                 {"y", 1000.0},
                                 {"w", 200000.0},
                                 {"h", 400.0},
                                 {"rot", 0.0},
                                 {"material", "grass"}}};
    // Both plans live in one document, keyed by the ids the editor controllers are given below.
    cloud.seed(
        kPath + QStringLiteral("/floorplans/list_floorplans"),
        {{"floorplans", QVariantMap{{"busy", entry(busyPlan())}, {"huge", entry(big)}}}, {"zones", QVariantMap()}});
    FloorplansController plans(cloud.firestore());
    plans.bind(base::BusinessPath::parse(kPath));

    FloorplanEditorController busy(QStringLiteral("busy"), plans);
    testsupport::await(busy.load());
    // Elements lost on loading would make the timings look better than the plan deserves.
    if (busy.elements().size() != 500) {
        qWarning("the plan did not load: %d elements", int(busy.elements().size()));
        return 1;
    }
    busy.fitToViewport(QSizeF(1600, 1000));
    // zoomAt takes a factor, not a target scale: if the fit left a scale of 0.5, the factor 2
    // brings it to 1.
    busy.zoomAt(QPointF(800, 500), 1.0 / busy.camera().scale);  // scale 1: most of the plan's detail shows
    const Timing full = paintRounds(busy, rounds);
    // The text cache is switched off for this series only and back on before the next, so the
    // following rows differ from the first by one thing at a time.
    FloorplanPainter::setTextCacheEnabled(false);
    const Timing uncached = paintRounds(busy, rounds);
    FloorplanPainter::setTextCacheEnabled(true);
    const Timing coldImages = paintRounds(busy, rounds, true);

    // Dragging a selected table on the canvas widget.
    FloorplanCanvas canvas(busy, [](QPointF) {});
    canvas.resize(1600, 1000);
    canvas.show();
    // Lets the events queued by showing and resizing run now, not inside the first timed move.
    testsupport::processQueued();
    busy.setViewport(QSizeF(1600, 1000));
    // Needed only for the place of the press: the table's world position is turned into widget
    // coordinates with the current camera.
    const auto *table = busy.elementById(QStringLiteral("t55"));
    QPointF at = busy.camera().worldToScreen(table->position);
    QMouseEvent press(QEvent::MouseButtonPress, at, canvas.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&canvas, &press);
    Timing drag;
    int layerKept = 0;
    // One move more than is measured: a full run sends 61 and keeps 60 samples, a smoke run sends
    // 11 and keeps 10.
    for (int r = 0; r < std::max(rounds, 10) + 1; ++r) {
        // Steps of 17 right and 13 left, both wider than the plan's snapPx of 12 at scale 1, with
        // 7 down each time. The table wanders slowly, 4 right and 14 down per pair of moves,
        // without returning to an old spot.
        at += QPointF(r % 2 ? -13 : 17, 7);
        // Qt's form of a drag: a move names no button of its own, while the held buttons include
        // the left one.
        QMouseEvent move(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QElapsedTimer wall;
        wall.start();
        const double c0 = threadCpuMicros();
        QApplication::sendEvent(&canvas, &move);
        // repaint() paints before it returns, where update() would only queue a paint, so the
        // sample covers the whole way from the move to the picture.
        canvas.repaint();
        // The first move starts the gesture and paints the kept layer.
        if (r > 0) {
            drag.add(threadCpuMicros() - c0, wall.nsecsElapsed() / 1000.0);
            layerKept += canvas.frames().lastReusedLayer() ? 1 : 0;
        }
    }
    QMouseEvent release(QEvent::MouseButtonRelease, at, canvas.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&canvas, &release);
    testsupport::processQueued();
    // Paints the state after the release once, so the rounds below repaint a canvas on which
    // nothing has changed.
    canvas.repaint();
    Timing kept;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer wall;
        wall.start();
        const double c0 = threadCpuMicros();
        canvas.repaint();
        kept.add(threadCpuMicros() - c0, wall.nsecsElapsed() / 1000.0);
    }

    FloorplanEditorController huge(QStringLiteral("huge"), plans);
    testsupport::await(huge.load());
    huge.fitToViewport(QSizeF(1600, 1000));
    const Timing hugeFit = paintRounds(huge, rounds);
    // The factor applies to the fitted scale, so this camera is six times closer than the one just
    // measured, about the centre of the viewport.
    huge.zoomAt(QPointF(800, 500), 6.0);
    const Timing hugeZoomed = paintRounds(huge, rounds);

    bench::Table out({QStringLiteral("floor plan editor, 1600 x 1000"), QStringLiteral("CPU median"),
                      QStringLiteral("CPU p90"), QStringLiteral("wall median"), QStringLiteral("goal")});
    // The goal is only printed beside the figures; nothing compares them, and a missed goal leaves
    // the exit code at 0.
    const auto row = [&](const QString &name, const Timing &t, const QString &goal) {
        out.add({name, ms(t.cpu.median()), ms(t.cpu.percentile(0.9)), ms(t.wall.median()), goal});
    };
    row(QStringLiteral("full repaint, 500 elements, grid on (all painted anew)"), full, QStringLiteral("< 8 ms"));
    row(QStringLiteral("the same without the text cache"), uncached, QString());
    row(QStringLiteral("the same with no element images kept (a new zoom)"), coldImages, QString());
    row(QStringLiteral("repaint of an unchanged canvas (kept frame)"), kept, QString());
    row(QStringLiteral("drag a selected table: move to painted"), drag, QStringLiteral("< 16 ms"));
    row(QStringLiteral("one floor 200000 wide, fitted"), hugeFit, QStringLiteral("< 8 ms"));
    row(QStringLiteral("one floor 200000 wide, zoomed in"), hugeZoomed, QStringLiteral("< 8 ms"));
    out.print();
    QTextStream(stdout) << "drag moves that kept the layer under the selection: " << layerKept << " of "
                        << drag.cpu.us.size() << "\n";
    return 0;
}
