// The table dashboard's floor plan painter on a large plan: 200 tables, 40 walls, 12 floors (all
// five materials) and 20 labels drawn into a 1600 x 1000 image at the fitted view, zoomed to 6
// on a corner, and one floor 200000 wide. CPU time of the painting thread per frame.
#include "../bench_table.h"
#include "features/calendar/tables/dashboard_floorplan_painter.h"
#include "features/calendar/tables/floorplan_viewport_state.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <ctime>

using namespace calendar;

namespace {

double threadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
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

bench::Samples measure(const DashboardFloorplanPainter &painter, const QSizeF &world,
                       const detail::FloorplanViewportState &view, QImage &target, int rounds) {
    bench::Samples s;
    for (int i = 0; i < rounds + 1; ++i) {
        const double t0 = threadCpuMicros();
        QPainter p(&target);
        p.setTransform(view.transformation());
        const QRectF exposed = view.transformation().inverted().mapRect(QRectF(target.rect()));
        painter.paint(p, world, exposed);
        p.end();
        if (i > 0) s.add(threadCpuMicros() - t0);  // the first frame fills the shadow cache
    }
    return s;
}

// A repaint of an unchanged view through the dashboard's kept frame (as the viewport paints).
bench::Samples measureRepaint(const DashboardFloorplanPainter &painter, const QSizeF &world,
                              const detail::FloorplanViewportState &view, QImage &target, int rounds) {
    bench::Samples s;
    DashboardFrameCache cache;
    for (int i = 0; i < rounds + 1; ++i) {
        const double t0 = threadCpuMicros();
        QPainter p(&target);
        cache.paint(p, painter, world, view.transformation(), target.size(), 1.0);
        p.end();
        if (i > 0) s.add(threadCpuMicros() - t0);
    }
    return s;
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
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

    bench::Table table({"case", "median", "p90", "goal"});
    const auto row = [&](const QString &name, const bench::Samples &s) {
        table.add({name, bench::ms(s.median()), bench::ms(s.percentile(0.9)), QStringLiteral("< 8 ms")});
    };
    row(QStringLiteral("200 tables, fitted"), measure(big, world, fitted, target, rounds));
    row(QStringLiteral("200 tables, zoom 6 on a corner"), measure(big, world, corner, target, rounds));
    row(QStringLiteral("floors 200000 wide, fitted"), measure(wide, wideWorld, wideView, target, rounds));
    row(QStringLiteral("200 tables, fitted, repaint of an unchanged view"),
        measureRepaint(big, world, fitted, target, rounds));
    row(QStringLiteral("200 tables, zoom 6, repaint of an unchanged view"),
        measureRepaint(big, world, corner, target, rounds));
    table.print();
    return 0;
}
