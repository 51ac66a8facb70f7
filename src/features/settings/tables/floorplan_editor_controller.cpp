#include "features/settings/tables/floorplan_editor_controller.h"

#include "features/settings/tables/floorplans_controller.h"
#include "platform/ui/completion.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"

#include <QtCore/QDateTime>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace settings::tables {

namespace {

const QString kNotFound = QStringLiteral("Floorplan not found");
constexpr double kPi = std::numbers::pi;

double clampD(double v, double lo, double hi) { return std::clamp(v, lo, hi); }

bool isRect(const EditorElement *e) { return dynamic_cast<const RectElement *>(e) != nullptr; }

bool finite(std::optional<double> v) { return v && std::isfinite(*v); }

// A stored world side: a positive finite number, else none.
std::optional<double> worldSide(const QVariantMap &world, const QString &key, double fallback) {
    const QVariant v = world.value(key);
    if (!world.contains(key) || base::isNone(v)) return fallback;
    if (!base::isNumber(v)) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d <= 0) return std::nullopt;
    return d;
}

int gridInteger(const QVariantMap &grid, const QString &key, int fallback, int smallest) {
    const std::optional<qint64> v = storedInteger(grid.value(key));
    if (!v || *v < smallest) return fallback;
    return int(std::min<qint64>(*v, 1000000));
}

}  // namespace

FloorplanEditorController::FloorplanEditorController(QString floorplanId, FloorplansController &floorplansController,
                                                     QObject *parent)
    : platform::ChangeNotifier(parent),
      m_floorplanId(std::move(floorplanId)),
      m_floorplans(&floorplansController),
      m_resizeRequest(new platform::ValueNotifier<std::optional<EditorResizeUiState>>(std::nullopt, this)) {}

FloorplanEditorController::~FloorplanEditorController() {
    if (m_saveRun && m_saveRun->done) m_saveRun->done->finish();
}

FloorplansController &FloorplanEditorController::floorplansController() const { return *m_floorplans; }

void FloorplanEditorController::dispose() {
    m_resizeRequest->setValue(std::nullopt);
    m_resizeRequest->disconnect();
    disconnect();
}

qint64 FloorplanEditorController::nextMicros() {
    const qint64 now = m_micros ? m_micros() : QDateTime::currentMSecsSinceEpoch() * 1000;
    m_lastMicros = std::max(now, m_lastMicros + 1);
    return m_lastMicros;
}

QString FloorplanEditorController::newId(const QString &prefix) { return prefix + QString::number(nextMicros()); }

// ---------------------------------------------------------------- loading and saving

QCoro::Task<> FloorplanEditorController::load() {
    QPointer<FloorplanEditorController> self(this);
    m_loading = true;
    m_error.reset();
    notifyListeners();

    std::optional<FloorplanDoc> doc;
    if (m_floorplans) {
        auto task = m_floorplans->getFloorplanDoc(m_floorplanId);
        doc = co_await std::move(task);
    }
    if (!self) co_return;
    if (!doc) {
        m_error = kNotFound;
        m_loading = false;
        notifyListeners();
        co_return;
    }

    m_selectedIds.clear();
    m_undoStack.clear();
    m_redoStack.clear();
    m_gestureSnapshot.reset();
    m_resizeMode = false;
    applyKeys(doc->raw);
    m_base = FloorplanBase{floorplanMap(), doc->raw};
    m_dirty = false;
    m_loading = false;
    if (m_viewportSize) fitToViewport(*m_viewportSize, false);
    notifyListeners();
}

void FloorplanEditorController::applyKeys(const QVariantMap &keys) {
    const FloorplanDoc doc = FloorplanDoc::fromMap(keys);
    m_name = doc.name;
    m_isOutdoor = doc.type == u"outdoor";

    const auto w = worldSide(doc.world, QStringLiteral("w"), 1200);
    const auto h = worldSide(doc.world, QStringLiteral("h"), 2000);
    m_worldSize = (w && h) ? QSizeF(*w, *h) : QSizeF(1200, 2000);

    EditorGrid grid;
    grid.enabled = base::isTrue(doc.grid.value(QStringLiteral("enabled")));
    // A snap step below 1 or a cell below 2 would divide by zero when snapping and drawing.
    grid.cellPx = gridInteger(doc.grid, QStringLiteral("cellPx"), 24, 2);
    grid.snapPx = gridInteger(doc.grid, QStringLiteral("snapPx"), 12, 1);
    grid.opacity = m_grid.opacity;
    m_grid = grid;

    m_elements = readElements(doc.elements, m_worldSize);
    QList<QString> kept;
    for (const QString &id : std::as_const(m_selectedIds))
        if (elementById(id)) kept.append(id);
    m_selectedIds = kept;
}

QVariantMap FloorplanEditorController::floorplanMap() const {
    return {
        {QStringLiteral("name"), m_name},
        {QStringLiteral("type"), m_isOutdoor ? QStringLiteral("outdoor") : QStringLiteral("indoor")},
        {QStringLiteral("world"), QVariantMap{{QStringLiteral("w"), double(m_worldSize.width())},
                                              {QStringLiteral("h"), double(m_worldSize.height())},
                                              {QStringLiteral("unit"), QStringLiteral("px")}}},
        {QStringLiteral("grid"), QVariantMap{{QStringLiteral("enabled"), m_grid.enabled},
                                             {QStringLiteral("cellPx"), qint64(m_grid.cellPx)},
                                             {QStringLiteral("snapPx"), qint64(m_grid.snapPx)},
                                             {QStringLiteral("rotationSnapDeg"), qint64(15)},
                                             {QStringLiteral("wallSnapDeg"), qint64(45)}}},
        {QStringLiteral("background"),
         QVariantMap{{QStringLiteral("kind"), QStringLiteral("solid")},
                     {QStringLiteral("tone"), m_isOutdoor ? QStringLiteral("green") : QStringLiteral("light")}}},
        {QStringLiteral("elements"), elementsToMaps(m_elements)},
    };
}

QCoro::Task<> FloorplanEditorController::saveNow() {
    QPointer<FloorplanEditorController> self(this);
    if (m_saveRun && !m_saveRun->finished) {
        // A save runs: wait for it, then write what was edited while it ran, so that nobody is
        // told "saved" for edits that are not stored.
        std::shared_ptr<SaveRun> running = m_saveRun;
        QPointer<platform::Completion> done = running->done;
        co_await platform::awaitCompletion(done);
        if (running->failure) std::rethrow_exception(running->failure);
        if (!self || !m_dirty) co_return;
        if (m_saveRun && !m_saveRun->finished) {
            // Another caller started the follow-up save meanwhile: end as it ends.
            std::shared_ptr<SaveRun> next = m_saveRun;
            QPointer<platform::Completion> nextDone = next->done;
            co_await platform::awaitCompletion(nextDone);
            if (next->failure) std::rethrow_exception(next->failure);
            co_return;
        }
    }
    auto run = std::make_shared<SaveRun>();
    run->done = platform::Completion::create();
    m_saveRun = run;
    auto task = runSave(run);
    co_await std::move(task);
}

QString FloorplanEditorController::mergeNotice(const MergeReport &report) {
    if (!report.otherSaved) return {};
    QString text = QString::fromUtf8("Drugi uređaj je u međuvremenu sačuvao ovaj floorplan; izmjene su spojene.");
    if (report.bothChanged > 0)
        text += QString::fromUtf8(" Izmijenjeno na oba uređaja: %1 (ostaje tvoja izmjena).").arg(report.bothChanged);
    if (report.deletedElsewhere > 0)
        text += QString::fromUtf8(
                    " Obrisano na drugom uređaju: %1 (ostaje obrisano, tvoje izmjene tih elemenata "
                    "nisu sačuvane).")
                    .arg(report.deletedElsewhere);
    if (report.deletedHere > 0)
        text += QString::fromUtf8(" Obrisao si elemente koje je drugi uređaj izmijenio: %1 (ostaju obrisani).")
                    .arg(report.deletedHere);
    return text;
}

QCoro::Task<> FloorplanEditorController::runSave(std::shared_ptr<SaveRun> run) {
    QPointer<FloorplanEditorController> self(this);
    m_saving = true;
    m_notice.reset();
    notifyListeners();
    const QVariantMap map = floorplanMap();
    const FloorplanBase base = m_base;
    std::exception_ptr failure;
    FloorplanMerge merged;
    try {
        if (!m_floorplans) throw base::AppError::stateError(QStringLiteral("FloorplansController not bound."));
        auto task = m_floorplans->saveFloorplanEdits(m_floorplanId, base, map);
        merged = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    run->finished = true;
    run->failure = failure;
    if (self) {
        m_saving = false;
        if (!failure) adoptSaved(map, merged);
        if (m_saveRun == run) m_saveRun.reset();
        notifyListeners();
    }
    if (run->done) run->done->finish();
    if (failure) std::rethrow_exception(failure);
}

void FloorplanEditorController::adoptSaved(const QVariantMap &sent, const FloorplanMerge &merged) {
    const QVariantMap current = floorplanMap();
    const bool editedMeanwhile = current != sent;
    if (!merged.report.otherSaved) {
        m_base = FloorplanBase{sent, merged.result};
    } else {
        // Show what is stored now; edits made while the write ran go over it again.
        applyKeys(merged.result);
        m_base = FloorplanBase{floorplanMap(), merged.result};
        if (editedMeanwhile) {
            const FloorplanMerge again = mergeFloorplan(FloorplanBase{sent, sent}, current, m_base.edited);
            applyKeys(again.result);
        }
        m_notice = mergeNotice(merged.report);
    }
    // Changes made while the write ran are not in it: they stay unsaved.
    m_dirty = editedMeanwhile;
}

QCoro::Task<> FloorplanEditorController::renameFlow(EditorPrompts *prompts) {
    QPointer<FloorplanEditorController> self(this);
    const QString current = m_name;
    auto ask = prompts->askFloorplanName(current);
    const std::optional<QString> answer = co_await std::move(ask);
    if (!self || !answer) co_return;
    m_name = answer->trimmed();
    m_dirty = true;
    notifyListeners();
    if (!m_floorplans) co_return;
    const QString id = m_floorplanId;
    const QString newName = m_name;
    auto task = m_floorplans->renameFloorplan(id, newName);
    co_await std::move(task);
}

QCoro::Task<> FloorplanEditorController::duplicateFloorplan() {
    if (!m_floorplans) co_return;
    const QString id = m_floorplanId;
    auto task = m_floorplans->duplicateFloorplan(id);
    co_await std::move(task);
}

QCoro::Task<> FloorplanEditorController::deleteFloorplanFlow(EditorPrompts *prompts) {
    QPointer<FloorplanEditorController> self(this);
    auto ask = prompts->confirmDeleteFloorplan();
    const bool yes = co_await std::move(ask);
    if (!self || !yes || !m_floorplans) co_return;
    const QString id = m_floorplanId;
    auto task = m_floorplans->deleteFloorplan(id);
    co_await std::move(task);
    if (!self) co_return;
    prompts->closeEditor();
}

// ---------------------------------------------------------------- camera

void FloorplanEditorController::recomputeMinScaleFromViewport() {
    if (!m_viewportSize) return;
    const double fit =
        std::min(m_viewportSize->width() / m_worldSize.width(), m_viewportSize->height() / m_worldSize.height());
    m_minScale = clampD(fit * 0.94, 0.05, kMaxScale);
    if (m_camera.scale < m_minScale) m_camera.scale = m_minScale;
    if (m_camera.scale > kMaxScale) m_camera.scale = kMaxScale;
}

void FloorplanEditorController::clampCameraToWorld() {
    if (!m_viewportSize) return;
    auto axis = [](double offset, double extent, double view, double scale) {
        const double shown = extent * scale;
        if (shown > view) return clampD(offset, view - shown, 0.0);
        return (view - shown) / 2;
    };
    m_camera.offset =
        QPointF(axis(m_camera.offset.x(), m_worldSize.width(), m_viewportSize->width(), m_camera.scale),
                axis(m_camera.offset.y(), m_worldSize.height(), m_viewportSize->height(), m_camera.scale));
}

void FloorplanEditorController::fitToViewport(const QSizeF &size, bool notify) {
    if (!(size.width() > 0) || !(size.height() > 0)) return;
    m_viewportSize = size;
    recomputeMinScaleFromViewport();
    m_camera.scale = m_minScale;
    m_camera.offset = QPointF(size.width() / 2 - m_worldSize.width() / 2 * m_camera.scale,
                              size.height() / 2 - m_worldSize.height() / 2 * m_camera.scale);
    clampCameraToWorld();
    if (notify) notifyListeners();
}

void FloorplanEditorController::setViewport(const QSizeF &size) {
    if (!(size.width() > 0) || !(size.height() > 0)) return;
    if (!m_viewportSize || std::abs(size.width() - m_viewportSize->width()) > 0.5 ||
        std::abs(size.height() - m_viewportSize->height()) > 0.5) {
        fitToViewport(size, false);
        notifyListeners();
        return;
    }
    const EditorCamera before = m_camera;
    m_viewportSize = size;
    recomputeMinScaleFromViewport();
    clampCameraToWorld();
    const QPointF moved = m_camera.offset - before.offset;
    if (std::abs(moved.x()) > 0.01 || std::abs(moved.y()) > 0.01 || std::abs(m_camera.scale - before.scale) > 0.0001)
        notifyListeners();
}

void FloorplanEditorController::fitCanvas() {
    if (m_viewportSize) fitToViewport(*m_viewportSize);
}

void FloorplanEditorController::setZoom(double target) {
    if (!m_viewportSize) return;
    zoomAt(QPointF(m_viewportSize->width() / 2, m_viewportSize->height() / 2), target / m_camera.scale);
}

void FloorplanEditorController::zoomAt(const QPointF &screenPoint, double factor) {
    if (!m_viewportSize || !std::isfinite(factor) || factor <= 0) return;
    const QPointF world = screenToWorld(screenPoint);
    m_camera.scale = clampD(m_camera.scale * factor, m_minScale, kMaxScale);
    m_camera.offset = screenPoint - world * m_camera.scale;
    clampCameraToWorld();
    notifyListeners();
}

void FloorplanEditorController::zoomIn() { setZoom(m_camera.scale * 1.2); }
void FloorplanEditorController::zoomOut() { setZoom(m_camera.scale / 1.2); }
int FloorplanEditorController::zoomPercent() const { return int(std::round(m_camera.scale * 100)); }

void FloorplanEditorController::toggleGrid() {
    EditorGrid g = m_grid;
    g.enabled = !g.enabled;
    m_grid = g;
    m_dirty = true;
    notifyListeners();
}

// ---------------------------------------------------------------- hit tests and snapping

double FloorplanEditorController::handleHitR() const { return clampD(22 / m_camera.scale, 10, 34); }
double FloorplanEditorController::edgeHitBand() const { return clampD(20 / m_camera.scale, 10, 30); }

QPointF FloorplanEditorController::clampToWorld(const QPointF &p) const {
    return QPointF(clampD(p.x(), 0, m_worldSize.width()), clampD(p.y(), 0, m_worldSize.height()));
}

// Clamped after rounding: a point on the far edge of a world that is no whole number of steps
// would otherwise round past the edge, be stored outside and move when read back.
QPointF FloorplanEditorController::snap(const QPointF &p) const {
    const double s = m_grid.snapPx;
    return clampToWorld(QPointF(std::round(p.x() / s) * s, std::round(p.y() / s) * s));
}

QPointF FloorplanEditorController::snapAngle(const QPointF &a, const QPointF &b) {
    const QPointF d = b - a;
    const double len = vectorLength(d);
    if (len < 0.001) return b;
    const double theta = std::round(std::atan2(d.y(), d.x()) / (kPi / 4)) * (kPi / 4);
    return a + QPointF(std::cos(theta), std::sin(theta)) * len;
}

double FloorplanEditorController::snapTByGrid(const QPointF &a, const QPointF &b, double t) const {
    const double len = vectorLength(b - a);
    if (len <= 0.001) return t;
    const double s = m_grid.snapPx;
    return clampD(std::round(t * len / s) * s / len, 0, 1);
}

WallElement *FloorplanEditorController::wallOf(const OpeningElement &opening) const {
    for (const auto &e : m_elements) {
        if (auto *w = dynamic_cast<WallElement *>(e.get()); w && w->id == opening.wallId) return w;
    }
    return nullptr;
}

EditorElement *FloorplanEditorController::elementById(const QString &id) const {
    for (const auto &e : m_elements)
        if (e->id == id) return e.get();
    return nullptr;
}

EditorElement *FloorplanEditorController::pickElementAt(const QPointF &p) const {
    const double r = handleHitR();
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        if (auto *w = dynamic_cast<WallElement *>(it->get());
            w && distanceToSegment(w->a, w->b, p) <= w->thickness / 2.0 + r)
            return w;
    }
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        auto *o = dynamic_cast<OpeningElement *>(it->get());
        if (!o) continue;
        const WallElement *wall = wallOf(*o);
        if (!wall) continue;
        const auto [p1, p2] = openingSegment(wall->a, wall->b, o->atT, o->width);
        if (distanceToSegment(p1, p2, p) <= r) return o;
    }
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        const ElementType t = (*it)->type();
        if ((t == ElementType::Table || t == ElementType::Object) && rectContains(static_cast<RectElement &>(**it), p))
            return it->get();
    }
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        if ((*it)->type() == ElementType::Floor && rectContains(static_cast<RectElement &>(**it), p)) return it->get();
    }
    return nullptr;
}

std::optional<std::pair<WallElement *, double>> FloorplanEditorController::findNearestWall(const QPointF &p) const {
    std::optional<std::pair<WallElement *, double>> best;
    for (const auto &e : m_elements) {
        auto *w = dynamic_cast<WallElement *>(e.get());
        if (!w) continue;
        const double d = distanceToSegment(w->a, w->b, p);
        if (d > kWallPickDistance) continue;
        if (!best || d < best->second) best = std::make_pair(w, d);
    }
    return best;
}

DragKind FloorplanEditorController::hitWallHandle(const WallElement &wall, const QPointF &p) const {
    const double r = handleHitR();
    if (vectorLength(wall.a - p) <= r) return DragKind::WallA;
    if (vectorLength(wall.b - p) <= r) return DragKind::WallB;
    const double len = vectorLength(wall.b - wall.a);
    if (len < 0.001) return DragKind::None;
    const QPointF n = (wall.b - wall.a) / len;
    const QPointF handle = (wall.a + wall.b) / 2.0 + QPointF(-n.y(), n.x()) * (wall.thickness / 2.0);
    if (vectorLength(handle - p) <= r) return DragKind::WallThickness;
    if (distanceToSegment(wall.a, wall.b, p) <= wall.thickness / 2.0 + r * 0.6) return DragKind::WallMove;
    return DragKind::None;
}

std::optional<std::pair<RectHandle, RectElement *>> FloorplanEditorController::hitRectHandle(const QPointF &p) const {
    if (!m_resizeMode || m_selectedIds.size() != 1) return std::nullopt;
    auto *rect = dynamic_cast<RectElement *>(elementById(m_selectedIds.first()));
    if (!rect) return std::nullopt;
    const auto handles = rectHandlePositions(rect->position, rect->size, rect->rotation);
    const double r = handleHitR();
    for (size_t i = 0; i < handles.size(); ++i)
        if (vectorLength(handles[i] - p) <= r) return std::make_pair(kRectHandles[i], rect);
    return std::nullopt;
}

std::optional<std::pair<RectHandle, RectElement *>> FloorplanEditorController::hitRectHandleOrEdgeForSelected(
    const QPointF &p) const {
    if (m_selectedIds.size() != 1) return std::nullopt;
    auto *rect = dynamic_cast<RectElement *>(elementById(m_selectedIds.first()));
    if (!rect) return std::nullopt;
    const auto handles = rectHandlePositions(rect->position, rect->size, rect->rotation);
    const double r = handleHitR();
    for (size_t i = 0; i < handles.size(); ++i)
        if (vectorLength(handles[i] - p) <= r) return std::make_pair(kRectHandles[i], rect);

    const QPointF q = rotateVector(p - rect->position, -rect->rotation);
    const double hw = rect->size.width() / 2;
    const double hh = rect->size.height() / 2;
    const double band = edgeHitBand();
    const bool inside = std::abs(q.x()) <= hw && std::abs(q.y()) <= hh;
    const bool inGrown = std::abs(q.x()) <= hw + band && std::abs(q.y()) <= hh + band;
    if (inside || !inGrown) return std::nullopt;
    const double dl = std::abs(q.x() + hw);
    const double dr = std::abs(q.x() - hw);
    const double dt = std::abs(q.y() + hh);
    const double db = std::abs(q.y() - hh);
    const double near = band * 0.9;
    const bool l = dl <= near, rr = dr <= near, t = dt <= near, b = db <= near;
    if (l && t) return std::make_pair(RectHandle::Nw, rect);
    if (rr && t) return std::make_pair(RectHandle::Ne, rect);
    if (rr && b) return std::make_pair(RectHandle::Se, rect);
    if (l && b) return std::make_pair(RectHandle::Sw, rect);
    RectHandle side = RectHandle::N;
    double best = dt;
    if (dr < best) {
        side = RectHandle::E;
        best = dr;
    }
    if (db < best) {
        side = RectHandle::S;
        best = db;
    }
    if (dl < best) side = RectHandle::W;
    return std::make_pair(side, rect);
}

// ---------------------------------------------------------------- gestures

void FloorplanEditorController::resetDrag() { m_drag = DragAction(); }

void FloorplanEditorController::selectOnly(const EditorElement *element) {
    m_selectedIds.clear();
    if (element) m_selectedIds << element->id;
}

void FloorplanEditorController::onCanvasScaleStart(const QPointF &focalPoint) {
    const QPointF s = snap(clampToWorld(screenToWorld(focalPoint)));
    m_gestureSnapshot = cloneElements(m_elements);
    m_gestureStartScale = m_camera.scale;
    m_pinchAnchorWorld = screenToWorld(focalPoint);

    auto startResize = [this, &s](RectHandle handle, RectElement *rect) {
        DragAction d;
        d.kind = DragKind::ResizeRect;
        d.elementId = rect->id;
        d.handle = handle;
        d.startWorld = s;
        d.startPosition = rect->position;
        d.startSize = rect->size;
        d.startRotation = rect->rotation;
        m_drag = d;
        selectOnly(rect);
    };

    if (auto hit = hitRectHandleOrEdgeForSelected(s)) {
        startResize(hit->first, hit->second);
    } else if (m_resizeMode) {
        if (auto handleHit = hitRectHandle(s)) {
            startResize(handleHit->first, handleHit->second);
        } else {
            resetDrag();
            return;
        }
    } else {
        bool wallTaken = false;
        for (auto it = m_elements.rbegin(); it != m_elements.rend() && !wallTaken; ++it) {
            auto *w = dynamic_cast<WallElement *>(it->get());
            if (!w) continue;
            const DragKind kind = hitWallHandle(*w, s);
            if (kind == DragKind::None) continue;
            DragAction d;
            d.kind = kind;
            d.elementId = w->id;
            d.startWorld = s;
            d.startA = w->a;
            d.startB = w->b;
            d.startThickness = w->thickness;
            m_drag = d;
            selectOnly(w);
            wallTaken = true;
        }
        if (!wallTaken) {
            EditorElement *e = pickElementAt(s);
            selectOnly(e);
            DragAction d;
            d.startWorld = s;
            if (!e) {
                d.kind = DragKind::Pan;
            } else if (auto *w = dynamic_cast<WallElement *>(e)) {
                d.kind = DragKind::WallMove;
                d.elementId = w->id;
                d.startA = w->a;
                d.startB = w->b;
                d.startThickness = w->thickness;
            } else {
                d.kind = DragKind::MoveElement;
                d.elementId = e->id;
                d.startPosition = e->position;
                if (auto *r = dynamic_cast<RectElement *>(e)) d.startSize = r->size;
                d.startRotation = e->rotation;
            }
            m_drag = d;
        }
    }
    notifyListeners();
}

void FloorplanEditorController::onCanvasScaleUpdate(double scale, const QPointF &focalPoint,
                                                    const QPointF &focalDelta) {
    if (scale != 1.0) {
        const double base = m_gestureStartScale.value_or(m_camera.scale);
        double target = clampD(base * scale, m_minScale, kMaxScale);
        target = clampD(std::exp(std::round(std::log(target) / 0.04) * 0.04), m_minScale, kMaxScale);
        const double next = clampD(m_camera.scale + (target - m_camera.scale) * 0.18, m_minScale, kMaxScale);
        const QPointF anchor = m_pinchAnchorWorld.value_or(screenToWorld(focalPoint));
        m_camera.scale = next;
        m_camera.offset = focalPoint - anchor * next;
        clampCameraToWorld();
        notifyListeners();
        return;
    }
    if (m_resizeMode && m_drag.kind != DragKind::ResizeRect) return;
    const QPointF s = snap(clampToWorld(screenToWorld(focalPoint)));
    switch (m_drag.kind) {
    case DragKind::None: return;
    case DragKind::Pan:
        m_camera.offset += focalDelta;
        clampCameraToWorld();
        notifyListeners();
        return;
    case DragKind::ResizeRect: updateResize(s); return;
    case DragKind::MoveElement: {
        EditorElement *e = m_drag.elementId ? elementById(*m_drag.elementId) : nullptr;
        if (!e) return;
        e->position = clampToWorld(m_drag.startPosition + (s - m_drag.startWorld));
        break;
    }
    case DragKind::WallA:
    case DragKind::WallB:
    case DragKind::WallMove:
    case DragKind::WallThickness: {
        auto *w = m_drag.elementId ? dynamic_cast<WallElement *>(elementById(*m_drag.elementId)) : nullptr;
        if (!w || !m_drag.startA || !m_drag.startB) return;
        const QPointF d = s - m_drag.startWorld;
        if (m_drag.kind == DragKind::WallMove) {
            w->a = clampToWorld(*m_drag.startA + d);
            w->b = clampToWorld(*m_drag.startB + d);
        } else if (m_drag.kind == DragKind::WallA) {
            w->a = clampToWorld(s);
        } else if (m_drag.kind == DragKind::WallB) {
            w->b = clampToWorld(s);
        } else {
            const QPointF along = *m_drag.startB - *m_drag.startA;
            const double len = vectorLength(along);
            if (len > 0.001) {
                const QPointF n = along / len;
                const double across = d.x() * (-n.y()) + d.y() * n.x();
                const double t = std::round(m_drag.startThickness.value_or(w->thickness) + across * 2);
                w->thickness = int(clampD(t, 4, 80));
            }
        }
        w->updatePosition();
        break;
    }
    }
    m_dirty = true;
    notifyListeners();
}

void FloorplanEditorController::updateResize(const QPointF &s) {
    auto *rect = m_drag.elementId ? dynamic_cast<RectElement *>(elementById(*m_drag.elementId)) : nullptr;
    if (!rect || !m_drag.handle) return;
    const QPointF local = rotateVector(s - m_drag.startWorld, -m_drag.startRotation);
    const double sw = m_drag.startSize.width();
    const double sh = m_drag.startSize.height();
    double w = sw;
    double h = sh;
    QPointF shift;
    const RectHandle hd = *m_drag.handle;
    const bool west = hd == RectHandle::Nw || hd == RectHandle::W || hd == RectHandle::Sw;
    const bool east = hd == RectHandle::Ne || hd == RectHandle::E || hd == RectHandle::Se;
    const bool north = hd == RectHandle::Nw || hd == RectHandle::N || hd == RectHandle::Ne;
    const bool south = hd == RectHandle::Sw || hd == RectHandle::S || hd == RectHandle::Se;
    if (west) {
        w = clampD(sw - local.x(), 40, 5000);
        shift.rx() += local.x() / 2;
    }
    if (east) {
        w = clampD(sw + local.x(), 40, 5000);
        shift.rx() += (w - sw) / 2;
    }
    if (north) {
        h = clampD(sh - local.y(), 40, 5000);
        shift.ry() += local.y() / 2;
    }
    if (south) {
        h = clampD(sh + local.y(), 40, 5000);
        shift.ry() += (h - sh) / 2;
    }
    const double g = clampD(m_grid.snapPx, 2, 200);
    w = std::round(w / g) * g;
    h = std::round(h / g) * g;
    rect->position = clampToWorld(m_drag.startPosition + rotateVector(shift, m_drag.startRotation));
    rect->size = QSizeF(w, h);
    m_dirty = true;
    notifyListeners();
}

void FloorplanEditorController::onCanvasScaleEnd() {
    if (m_gestureSnapshot && !sameElements(*m_gestureSnapshot, m_elements)) pushUndo(std::move(*m_gestureSnapshot));
    m_gestureSnapshot.reset();
    m_gestureStartScale.reset();
    m_pinchAnchorWorld.reset();
    resetDrag();
    clampCameraToWorld();
    notifyListeners();
}

// ---------------------------------------------------------------- undo

void FloorplanEditorController::pushUndo(ElementList snapshot) {
    m_undoStack.push_back(std::move(snapshot));
    if (int(m_undoStack.size()) > kUndoLimit) m_undoStack.erase(m_undoStack.begin());
    m_redoStack.clear();
}

void FloorplanEditorController::recordBeforeChange() { pushUndo(cloneElements(m_elements)); }

void FloorplanEditorController::restoreElements(const ElementList &snapshot) {
    m_elements = cloneElements(snapshot);
    m_selectedIds.clear();
    m_resizeMode = false;
    m_mode = EditorMode::Select;
    m_dirty = true;
    notifyListeners();
}

void FloorplanEditorController::undo() {
    if (m_undoStack.empty()) return;
    m_redoStack.push_back(cloneElements(m_elements));
    ElementList last = std::move(m_undoStack.back());
    m_undoStack.pop_back();
    restoreElements(last);
}

void FloorplanEditorController::redo() {
    if (m_redoStack.empty()) return;
    m_undoStack.push_back(cloneElements(m_elements));
    ElementList last = std::move(m_redoStack.back());
    m_redoStack.pop_back();
    restoreElements(last);
}

// ---------------------------------------------------------------- tools and taps

void FloorplanEditorController::setMode(EditorMode mode) {
    m_mode = mode;
    m_pendingDoor = false;
    m_pendingWindow = false;
    m_wallStart.reset();
    m_selectedIds.clear();
    resetDrag();
    m_resizeMode = false;
    m_gestureStartScale.reset();
    m_pinchAnchorWorld.reset();
    notifyListeners();
}

void FloorplanEditorController::setResizeMode() {
    if (!m_resizeMode) return;
    m_resizeMode = false;
    resetDrag();
    notifyListeners();
}

void FloorplanEditorController::startAddFloorMaterial(FloorMaterial material) {
    m_floorMaterial = material;
    m_floorColor = FloorAreaElement::kDefaultColor;
    m_mode = EditorMode::Floor;
    m_resizeMode = false;
    notifyListeners();
}

void FloorplanEditorController::startAddDoor() {
    m_mode = EditorMode::DoorWindow;
    m_pendingDoor = true;
    m_pendingWindow = false;
    m_resizeMode = false;
    notifyListeners();
}

void FloorplanEditorController::startAddWindow() {
    m_mode = EditorMode::DoorWindow;
    m_pendingWindow = true;
    m_pendingDoor = false;
    m_resizeMode = false;
    notifyListeners();
}

void FloorplanEditorController::preparePlaceTable(const QString &tableId, const QString &label, const QString &shape,
                                                  qint64 minGuests, qint64 maxGuests) {
    m_pendingTableId = tableId;
    m_pendingTableLabel = label;
    m_pendingTableShape = shape.isEmpty() ? QStringLiteral("square") : shape;
    m_pendingMinGuests = minGuests;
    m_pendingMaxGuests = maxGuests;
    m_mode = EditorMode::Tables;
    m_resizeMode = false;
    notifyListeners();
}

QCoro::Task<> FloorplanEditorController::onTapWorldWithContext(EditorPrompts *prompts, QPointF point) {
    const QPointF s = snap(clampToWorld(point));
    if (m_resizeMode) co_return;
    if (m_mode == EditorMode::Text) {
        auto task = addTextAt(prompts, s);
        co_await std::move(task);
        co_return;
    }
    onTapWorld(s);
}

void FloorplanEditorController::onTapWorld(const QPointF &point) {
    const QPointF s = snap(clampToWorld(point));
    if (m_resizeMode) return;
    if (m_mode == EditorMode::Wall) {
        if (!m_wallStart) {
            m_wallStart = s;
        } else {
            const QPointF end = clampToWorld(snapAngle(*m_wallStart, s));
            recordBeforeChange();
            m_elements.push_back(std::make_unique<WallElement>(newId(QStringLiteral("w_")), *m_wallStart, end, 8));
            m_wallStart.reset();
            m_dirty = true;
        }
    } else if (m_mode == EditorMode::Floor) {
        addFloorAreaAt(s, m_floorColor, m_floorMaterial);
        return;
    } else if (m_mode == EditorMode::DoorWindow && (m_pendingDoor || m_pendingWindow)) {
        const auto hit = findNearestWall(s);
        if (!hit) return;
        const WallElement &wall = *hit->first;
        const double t = snapTByGrid(wall.a, wall.b, projectT(wall.a, wall.b, s));
        const QString wallId = wall.id;
        recordBeforeChange();
        if (m_pendingDoor)
            m_elements.push_back(
                std::make_unique<DoorElement>(newId(QStringLiteral("d_")), wallId, t, 72, DoorSwing::Left));
        else m_elements.push_back(std::make_unique<WindowElement>(newId(QStringLiteral("win_")), wallId, t, 90));
        m_pendingDoor = false;
        m_pendingWindow = false;
        m_dirty = true;
    } else if (m_mode == EditorMode::Tables && m_pendingTableId) {
        const QString shape = m_pendingTableShape.toLower();
        const bool round = shape == u"circle" || shape == u"round";
        recordBeforeChange();
        auto table = std::make_unique<TableInstanceElement>();
        table->id = newId(QStringLiteral("tins_"));
        table->tableId = *m_pendingTableId;
        table->label = m_pendingTableLabel.trimmed().isEmpty() ? *m_pendingTableId : m_pendingTableLabel.trimmed();
        table->shape = m_pendingTableShape;
        table->minGuests = m_pendingMinGuests;
        table->maxGuests = m_pendingMaxGuests;
        table->position = s;
        table->size = round ? QSizeF(110, 110) : QSizeF(120, 90);
        m_elements.push_back(std::move(table));
        m_pendingTableId.reset();
        m_dirty = true;
    } else {
        selectOnly(pickElementAt(s));
    }
    notifyListeners();
}

void FloorplanEditorController::addFloorAreaAt(const QPointF &point, qint64 color, FloorMaterial material) {
    recordBeforeChange();
    auto floor = std::make_unique<FloorAreaElement>();
    floor->id = newId(QStringLiteral("floor_"));
    floor->position = snap(clampToWorld(point));
    floor->size = QSizeF(900, 500);
    floor->color = color;
    floor->material = material;
    selectOnly(floor.get());
    m_elements.push_back(std::move(floor));
    m_dirty = true;
    notifyListeners();
}

QCoro::Task<> FloorplanEditorController::addTextAt(EditorPrompts *prompts, QPointF point) {
    QPointer<FloorplanEditorController> self(this);
    const QString initial;
    const QString title = QStringLiteral("Tekst");
    auto ask = prompts->askForText(initial, title);
    const std::optional<QString> answer = co_await std::move(ask);
    if (!self || !answer || answer->trimmed().isEmpty()) co_return;
    recordBeforeChange();
    auto text = std::make_unique<SimpleObjectElement>();
    text->id = newId(QStringLiteral("txt_"));
    text->kind = SimpleObjectKind::Text;
    text->position = snap(clampToWorld(point));
    text->size = QSizeF(220, 70);
    text->text = answer->trimmed();
    selectOnly(text.get());
    m_elements.push_back(std::move(text));
    m_dirty = true;
    notifyListeners();
}

// ---------------------------------------------------------------- selection

void FloorplanEditorController::clearSelection() {
    if (m_selectedIds.isEmpty() && m_mode == EditorMode::Select) return;
    m_selectedIds.clear();
    m_resizeMode = false;
    m_mode = EditorMode::Select;
    resetDrag();
    notifyListeners();
}

EditorElement *FloorplanEditorController::selectedElement() const {
    if (m_selectedIds.size() != 1) return nullptr;
    return elementById(m_selectedIds.first());
}

QString FloorplanEditorController::selectedElementLabel() const {
    const EditorElement *e = selectedElement();
    if (!e) return QStringLiteral("Odabrano");
    switch (e->type()) {
    case ElementType::Floor: return QStringLiteral("Podna površina");
    case ElementType::Object: {
        const auto *o = static_cast<const SimpleObjectElement *>(e);
        if (o->kind == SimpleObjectKind::Text) {
            const QString t = o->text.value_or(QString()).trimmed();
            return t.isEmpty() ? QStringLiteral("Tekst") : t;
        }
        return QStringLiteral("Objekat");
    }
    case ElementType::Table: {
        const auto *t = static_cast<const TableInstanceElement *>(e);
        return t->label.trimmed().isEmpty() ? QStringLiteral("Sto") : QStringLiteral("Sto ") + t->label;
    }
    case ElementType::Window: return QStringLiteral("Prozor");
    case ElementType::Door: return QStringLiteral("Vrata");
    case ElementType::Wall: return QStringLiteral("Zid");
    }
    return QStringLiteral("Odabrano");
}

void FloorplanEditorController::deleteSelected() {
    if (m_selectedIds.isEmpty()) return;
    recordBeforeChange();
    QSet<QString> walls;
    for (const auto &e : m_elements)
        if (e->type() == ElementType::Wall && m_selectedIds.contains(e->id)) walls.insert(e->id);
    std::erase_if(m_elements, [&](const ElementPtr &e) {
        if (m_selectedIds.contains(e->id)) return true;
        const auto *o = dynamic_cast<const OpeningElement *>(e.get());
        return o && walls.contains(o->wallId);
    });
    m_selectedIds.clear();
    m_resizeMode = false;
    m_dirty = true;
    notifyListeners();
}

void FloorplanEditorController::duplicateSelected() {
    if (m_selectedIds.isEmpty()) return;
    recordBeforeChange();
    const double o = 2.0 * m_grid.snapPx;
    ElementList copies;
    for (const auto &e : m_elements) {
        if (!m_selectedIds.contains(e->id)) continue;
        ElementPtr copy = cloneElement(*e);
        copy->id = e->id + QStringLiteral("_copy_") + QString::number(nextMicros());
        if (auto *w = dynamic_cast<WallElement *>(copy.get())) {
            w->a = clampToWorld(w->a + QPointF(o, o));
            w->b = clampToWorld(w->b + QPointF(o, o));
            w->updatePosition();
        } else if (isRect(copy.get())) {
            copy->position = snap(clampToWorld(copy->position + QPointF(o, o)));
        }
        copies.push_back(std::move(copy));
    }
    m_selectedIds.clear();
    for (auto &c : copies) {
        m_selectedIds << c->id;
        m_elements.push_back(std::move(c));
    }
    m_dirty = true;
    notifyListeners();
}

void FloorplanEditorController::rotateSelected(double degrees) {
    if (m_selectedIds.isEmpty()) return;
    recordBeforeChange();
    for (const auto &e : m_elements)
        if (isRect(e.get()) && m_selectedIds.contains(e->id)) e->rotation += degrees * kPi / 180;
    m_dirty = true;
    notifyListeners();
}

bool FloorplanEditorController::canResizeSelection() const { return isRect(selectedElement()); }

void FloorplanEditorController::toggleResizeMode() {
    if (m_resizeMode) {
        m_resizeMode = false;
    } else if (canResizeSelection()) {
        m_resizeMode = true;
    } else {
        return;
    }
    resetDrag();
    notifyListeners();
}

QCoro::Task<> FloorplanEditorController::editSelectedText(EditorPrompts *prompts) {
    auto *o = dynamic_cast<SimpleObjectElement *>(selectedElement());
    if (!o || o->kind != SimpleObjectKind::Text) co_return;
    QPointer<FloorplanEditorController> self(this);
    const QString id = o->id;
    const QString initial = o->text.value_or(QString());
    const QString title = QStringLiteral("Uredi tekst");
    auto ask = prompts->askForText(initial, title);
    const std::optional<QString> answer = co_await std::move(ask);
    if (!self || !answer) co_return;
    // The plan may have changed while the dialog was open: edit the element as it is now.
    auto *now = dynamic_cast<SimpleObjectElement *>(elementById(id));
    if (!now) co_return;
    recordBeforeChange();
    now = static_cast<SimpleObjectElement *>(elementById(id));
    now->text = answer->trimmed();
    m_dirty = true;
    notifyListeners();
}

void FloorplanEditorController::openResizeSheetForSelected() {
    const EditorElement *e = selectedElement();
    if (!e) return;
    EditorResizeUiState state;
    state.id = e->id;
    if (const auto *r = dynamic_cast<const RectElement *>(e)) {
        state.kind = EditorResizeKind::Rect;
        state.width = r->size.width();
        state.height = r->size.height();
        if (e->type() == ElementType::Floor) {
            state.title = QStringLiteral("Pod");
        } else if (e->type() == ElementType::Table) {
            state.title = QStringLiteral("Sto");
        } else {
            const auto *o = static_cast<const SimpleObjectElement *>(e);
            state.title = o->kind == SimpleObjectKind::Text ? QStringLiteral("Tekst") : QStringLiteral("Objekat");
        }
    } else if (const auto *op = dynamic_cast<const OpeningElement *>(e)) {
        state.kind = EditorResizeKind::Opening;
        state.title = e->type() == ElementType::Window ? QStringLiteral("Prozor") : QStringLiteral("Vrata");
        state.width = op->width;
    } else if (const auto *w = dynamic_cast<const WallElement *>(e)) {
        state.kind = EditorResizeKind::Wall;
        state.title = QStringLiteral("Zid");
        state.length = w->length();
        state.thickness = double(w->thickness);
    }
    m_resizeRequest->setValue(state);
}

void FloorplanEditorController::applyOpeningWidthFromUi(const QString &id, std::optional<double> width) {
    if (!finite(width)) return;
    if (!dynamic_cast<OpeningElement *>(elementById(id))) return;
    recordBeforeChange();
    static_cast<OpeningElement *>(elementById(id))->width = clampD(*width, 10, 2000);
    m_dirty = true;
    notifyListeners();
}

void FloorplanEditorController::applyWallFromUi(std::optional<double> length, std::optional<double> thickness,
                                                const QString &id) {
    if (!dynamic_cast<WallElement *>(elementById(id))) return;
    recordBeforeChange();
    auto *w = static_cast<WallElement *>(elementById(id));
    if (finite(thickness)) w->thickness = int(std::round(clampD(*thickness, 2, 200)));
    if (finite(length) && w->length() > 0.001) {
        const double len = clampD(*length, 5, 200000);
        const QPointF u = (w->b - w->a) / w->length();
        w->b = clampToWorld(w->a + u * len);
    }
    w->updatePosition();
    m_dirty = true;
    notifyListeners();
}

void FloorplanEditorController::applyRectSizeFromUi(const QString &id, std::optional<double> width,
                                                    std::optional<double> height, bool lockProportion) {
    if (!dynamic_cast<RectElement *>(elementById(id))) return;
    if (!finite(width)) width.reset();
    if (!finite(height)) height.reset();
    recordBeforeChange();
    auto *r = static_cast<RectElement *>(elementById(id));
    const QSizeF current = r->size;
    double w = clampD(width.value_or(current.width()), 10, 200000);
    double h = clampD(height.value_or(current.height()), 10, 200000);
    if (lockProportion && current.height() >= 0.001) {
        const double ratio = current.width() / current.height();
        if (width && !height) h = clampD(w / ratio, 10, 200000);
        else if (height && !width) w = clampD(ratio * h, 10, 200000);
    }
    const double g = clampD(m_grid.snapPx, 2, 200);
    r->size = QSizeF(std::round(w / g) * g, std::round(h / g) * g);
    m_dirty = true;
    notifyListeners();
}

}  // namespace settings::tables
