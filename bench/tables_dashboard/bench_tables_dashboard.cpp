// The table dashboard's floor plan on a large plan: 200 tables, 40 walls, 12 floors (all five
// materials) and 20 labels in a 1600 x 1000 view, fitted and zoomed to 6 on a corner, and one
// floor 200000 wide. Frames as the viewport composes them from its kept layers: new table states
// on a kept view, a pan back and forth, a steady drag (which now and then paints a strip), a
// zoom step to a zoom not painted before (the frame shown at once, scaled from the kept zoom,
// and the sharp one once the new zoom is painted apart), and, for comparison, the plan painted
// directly. Per frame: the calling thread's CPU, the process's CPU (the pool
// thread that paints a heavy frame included) and wall time.
#include "../bench_table.h"
#include "features/calendar/tables/dashboard_floorplan_painter.h"
#include "features/calendar/tables/floorplan_viewport_state.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <ctime>
#include <functional>

using namespace calendar;

namespace {

double cpuMicros(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

const char *const kMaterials[] = {"grass", "parquet", "behaton", "concrete", "tiles"};

QVariantList bigPlan(double worldW, double worldH) {
    QVariantList elements;
    for (int i = 0; i < 12; ++i) {
        const double w = worldW / 4, h = worldH / 3;
        elements.append(QVariantMap{{"type", "floor"},
                                    {"x", w / 2 + (i % 4) * w},
                                    {"y", h / 2 + (i / 4) * h},
                                    {"w", w},
                                    {"h", h},
                                    {"material", kMaterials[i % 5]},
                                    {"color", i % 3 == 0 ? qint64(0x33FF0000) : qint64(0)}});
    }
    for (int i = 0; i < 40; ++i) {
        const double x = (i % 10) * worldW / 10, y = (i / 10) * worldH / 4;
        elements.append(QVariantMap{{"type", "wall"},
                                    {"a", QVariantMap{{"x", x}, {"y", y}}},
                                    {"b", QVariantMap{{"x", x + worldW / 12}, {"y", y + (i % 2) * worldH / 8}}},
                                    {"thickness", 8}});
    }
    for (int i = 0; i < 20; ++i)
        elements.append(QVariantMap{{"type", "object"},
                                    {"kind", "text"},
                                    {"text", QStringLiteral("ZONA %1").arg(i)},
                                    {"x", (i % 5) * worldW / 5 + 20},
                                    {"y", (i / 5) * worldH / 4 + 20}});
    for (int i = 0; i < 200; ++i)
        elements.append(QVariantMap{{"type", "table"},
                                    {"id", QStringLiteral("t%1").arg(i)},
                                    {"label", QString::number(i + 1)},
                                    {"x", 40 + (i % 20) * (worldW - 80) / 19},
                                    {"y", 40 + (i / 20) * (worldH - 80) / 9},
                                    {"w", 56},
                                    {"h", 56},
                                    {"shape", i % 2 ? "circle" : "square"},
                                    {"minGuests", 2},
                                    {"maxGuests", 4}});
    return elements;
}

DashboardFloorplanPainter painterFor(const QVariantList &elements, const QSizeF &world) {
    const detail::ParsedFp parsed = detail::parseElements(elements, world);
    DashboardFloorplanPainter p;
    p.elements = parsed.elements;
    p.tables = parsed.tables;
    for (int i = 0; i < parsed.tables.size(); i += 3)
        p.tableUi.insert(parsed.tables[i].id, TableUiVm{1 + i % 3, i % 2 ? TableStatus::Booked : TableStatus::Soon});
    p.zoneName = QStringLiteral("Prizemlje");
    return p;
}

// Thread CPU and wall time of each round's frame (after one round that fills the caches).
// Process CPU counts the pool's threads too, where the frame's painting runs.
struct Timing {
    bench::Samples cpu, process, wall;
};

Timing measure(int rounds, const std::function<void(int)> &frame) {
    Timing t;
    for (int i = 0; i < rounds + 1; ++i) {
        QElapsedTimer wall;
        wall.start();
        const double t0 = cpuMicros(CLOCK_THREAD_CPUTIME_ID), p0 = cpuMicros(CLOCK_PROCESS_CPUTIME_ID);
        frame(i);
        const double cpu = cpuMicros(CLOCK_THREAD_CPUTIME_ID) - t0;
        const double process = cpuMicros(CLOCK_PROCESS_CPUTIME_ID) - p0;
        const double w = wall.nsecsElapsed() / 1000.0;
        if (i > 0) {
            t.cpu.add(cpu);
            t.process.add(process);
            t.wall.add(w);
        }
    }
    return t;
}

// The plan painted directly, all of it, as an uncached frame is.
void paintDirect(const DashboardFloorplanPainter &painter, const QSizeF &world, const QTransform &view,
                 QImage &target) {
    QPainter p(&target);
    p.setTransform(view);
    painter.paint(p, world, view.inverted().mapRect(QRectF(target.rect())));
}

// A frame as the viewport composes it from the kept layers.
void paintComposed(DashboardFrameCache &cache, const DashboardFloorplanPainter &painter, const QSizeF &world,
                   const QTransform &view, QImage &target) {
    QPainter p(&target);
    cache.paint(p, painter, world, view, target.size(), 1.0);
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    // --only TEXT measures only the cases whose names hold TEXT (to profile one of them).
    const qsizetype onlyAt = app.arguments().indexOf(QStringLiteral("--only"));
    const QString only =
        onlyAt >= 0 && onlyAt + 1 < app.arguments().size() ? app.arguments().at(onlyAt + 1) : QString();
    const auto wanted = [&](const QString &name) { return only.isEmpty() || name.contains(only); };
    const int rounds = smoke ? 2 : 40;
    const QSizeF viewport(1600, 1000);
    QImage target(viewport.toSize(), QImage::Format_ARGB32_Premultiplied);

    const QSizeF world(2400, 1600);
    const DashboardFloorplanPainter big = painterFor(bigPlan(world.width(), world.height()), world);
    detail::FloorplanViewportState fitted;
    fitted.fit1to1(viewport, world);
    detail::FloorplanViewportState corner = fitted;
    corner.zoomAbout(QPointF(0, 0), 6.0 / corner.scale, viewport, world);

    const QSizeF wideWorld(1600, 1000);
    const DashboardFloorplanPainter wide = painterFor(
        QVariantList{
            QVariantMap{{"type", "floor"}, {"x", 800}, {"y", 500}, {"w", 200000}, {"h", 200000}, {"material", "grass"}},
            QVariantMap{
                {"type", "floor"}, {"x", 800}, {"y", 500}, {"w", 200000}, {"h", 1000}, {"material", "concrete"}}},
        wideWorld);
    detail::FloorplanViewportState wideView;
    wideView.fit1to1(viewport, wideWorld);

    // The states of the tables as two snapshots in turn: every frame shows new states.
    DashboardFloorplanPainter bigOther = big;
    for (const auto &t : bigOther.tables) bigOther.tableUi.insert(t.id, TableUiVm{1, TableStatus::Booked});
    const auto statesOf = [&](int i) -> const DashboardFloorplanPainter & { return i % 2 ? bigOther : big; };

    bench::Table table(
        {"case", "thread CPU median", "process CPU median", "process CPU p90", "wall median", "wall p90", "goal"});
    const auto row = [&](const QString &name, const std::function<Timing()> &run,
                         const QString &goal = QStringLiteral("< 8 ms")) {
        if (!wanted(name)) return;
        const Timing t = run();
        table.add({name, bench::ms(t.cpu.median()), bench::ms(t.process.median()), bench::ms(t.process.percentile(0.9)),
                   bench::ms(t.wall.median()), bench::ms(t.wall.percentile(0.9)), goal});
    };
    const auto composed = [&](const detail::FloorplanViewportState &view, bool panning) {
        return [&, at = view.transformation(), panning] {
            DashboardFrameCache cache;
            return measure(rounds, [&](int i) {
                QTransform t = at;
                // A drag moves the view by whole pixels, back and forth.
                if (panning) t = t * QTransform::fromTranslate(i % 2 ? 3 : -3, i % 3);
                paintComposed(cache, statesOf(i), world, t, target);
            });
        };
    };
    const auto framesOf = [&](const std::function<void(DashboardFrameCache &, int)> &frame) {
        return [&, frame] {
            DashboardFrameCache cache;
            return measure(rounds, [&](int i) { frame(cache, i); });
        };
    };
    row(QStringLiteral("200 tables, fitted: new states"), composed(fitted, false));
    row(QStringLiteral("200 tables, zoom 6 on a corner: new states"), composed(corner, false));
    row(QStringLiteral("200 tables, fitted: a pan, new states"), composed(fitted, true));
    row(QStringLiteral("200 tables, fitted: repaint of an unchanged view"),
        framesOf([&](DashboardFrameCache &cache, int) {
            paintComposed(cache, big, world, fitted.transformation(), target);
        }));
    // A pan back and forth at zoom 6 (the world much larger than the view).
    row(QStringLiteral("200 tables, zoom 6 on a corner: a pan"), framesOf([&](DashboardFrameCache &cache, int i) {
            paintComposed(cache, big, world, corner.transformation() * QTransform::fromTranslate(i % 2 ? 5 : -5, 0),
                          target);
        }));
    // A drag in one direction: now and then it exposes tiles not painted before.
    row(QStringLiteral("200 tables, zoom 6 on a corner: a steady drag (7 px a frame)"),
        framesOf([&](DashboardFrameCache &cache, int i) {
            paintComposed(cache, big, world, corner.transformation() * QTransform::fromTranslate(-7 * i, -2 * i),
                          target);
        }));
    // Every step a zoom not painted before, as the wheel's steps are, composed as the viewport
    // does: the frame on screen at once (scaled from the kept zoom), and then, once the new
    // zoom's layers are painted on the pool's threads, the sharp frame. Each step is timed from
    // the step to the first frame and to the sharp one.
    const QString zoomFirst =
        QStringLiteral("200 tables: a zoom step, to the frame on screen (interim; the goal is this row)");
    const QString zoomSharp = QStringLiteral("200 tables: a zoom step, until the sharp frame is on screen (no goal)");
    if (wanted(zoomFirst) || wanted(zoomSharp)) {
        DashboardFrameCache cache;
        QEventLoop settled;
        cache.setDeferred([&settled] { settled.quit(); });
        Timing first, sharp;
        for (int i = 0; i < rounds + 1; ++i) {
            QElapsedTimer wall;
            wall.start();
            const double t0 = cpuMicros(CLOCK_THREAD_CPUTIME_ID), p0 = cpuMicros(CLOCK_PROCESS_CPUTIME_ID);
            detail::FloorplanViewportState step = fitted;
            step.zoomAbout(QPointF(800, 500), 1.1 + 0.013 * i, viewport, world);
            paintComposed(cache, big, world, step.transformation(), target);
            const double cpu = cpuMicros(CLOCK_THREAD_CPUTIME_ID) - t0;
            const double process = cpuMicros(CLOCK_PROCESS_CPUTIME_ID) - p0;
            const double w = wall.nsecsElapsed() / 1000.0;
            if (cache.settling()) settled.exec();
            paintComposed(cache, big, world, step.transformation(), target);
            // The first round has nothing kept: it paints the whole frame at once.
            if (i == 0) continue;
            if (!cache.lastReusedLayer() || cache.lastWasInterim()) qFatal("the sharp frame was not the painted zoom");
            first.cpu.add(cpu);
            first.process.add(process);
            first.wall.add(w);
            sharp.cpu.add(cpuMicros(CLOCK_THREAD_CPUTIME_ID) - t0);
            sharp.process.add(cpuMicros(CLOCK_PROCESS_CPUTIME_ID) - p0);
            sharp.wall.add(wall.nsecsElapsed() / 1000.0);
        }
        row(zoomFirst, [&] { return first; });
        row(
            zoomSharp, [&] { return sharp; }, QString());
    }
    row(QStringLiteral("floors 200000 wide, fitted: a pan"), framesOf([&](DashboardFrameCache &cache, int i) {
            paintComposed(cache, wide, wideWorld,
                          wideView.transformation() * QTransform::fromTranslate(i % 2 ? 4 : -4, 0), target);
        }));
    row(
        QStringLiteral("200 tables, fitted, painted directly (no layers)"),
        [&] {
            return measure(rounds, [&](int i) { paintDirect(statesOf(i), world, fitted.transformation(), target); });
        },
        QString());
    row(
        QStringLiteral("200 tables, zoom 6, painted directly (no layers)"),
        [&] {
            return measure(rounds, [&](int i) { paintDirect(statesOf(i), world, corner.transformation(), target); });
        },
        QString());
    table.print();
    return 0;
}
