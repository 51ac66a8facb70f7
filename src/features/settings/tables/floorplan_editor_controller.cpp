/*
 * Acts as the single entry point through which the editor's widgets change a floor plan, passing
 * work to separate parts for tools, edits, gestures, viewport and history that operate on the
 * shared m_plan. Most operations report whether something changed, and changedIf() turns that into
 * one notification for the listeners. Operations that wait for a prompt or for storage are
 * coroutines; those that touch the controller afterwards first check that it still exists. Loading
 * replaces the plan and resets whatever referred to the previous one.
 */
#include "features/settings/tables/floorplan_editor_controller.h"

#include "features/settings/tables/floorplans_controller.h"

namespace settings::tables {

namespace {

const QString kNotFound = QStringLiteral("Floorplan not found");

}  // namespace

FloorplanEditorController::FloorplanEditorController(QString floorplanId, FloorplansController &floorplansController,
                                                     QObject *parent)
    : platform::ChangeNotifier(parent),
      m_floorplanId(std::move(floorplanId)),
      m_floorplans(&floorplansController),
      m_resizeRequest(new platform::ValueNotifier<std::optional<EditorResizeUiState>>(std::nullopt, this)) {}

FloorplanEditorController::~FloorplanEditorController() = default;

FloorplansController &FloorplanEditorController::floorplansController() const { return *m_floorplans; }

void FloorplanEditorController::dispose() {
    // The pending request is cleared before its connections are cut, because after that no
    // listener could be told.
    m_resizeRequest->setValue(std::nullopt);
    m_resizeRequest->disconnect();
    disconnect();
}

void FloorplanEditorController::changedIf(bool changed) {
    if (changed) notifyListeners();
}

// ---------------------------------------------------------------- loading and saving

QCoro::Task<> FloorplanEditorController::load() {
    // The controller can be destroyed while the document is being fetched. The guarded pointer
    // lives in the coroutine frame and shows this afterwards, before any member is touched.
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
    // Also reached when the floorplans controller is gone, since doc then stays empty. The plan
    // and history held so far are left untouched; only the error and loading flags change.
    if (!doc) {
        m_error = kNotFound;
        m_loading = false;
        notifyListeners();
        co_return;
    }

    // Selection, undo steps and the gesture snapshot belong to the previous elements, so they are
    // dropped before the new document is applied.
    m_plan.selectedIds.clear();
    m_history.clear();
    m_gestures.dropSnapshot();
    m_plan.resizeMode = false;
    m_plan.applyKeys(doc->raw);
    // The base must be taken after applyKeys(), so that floorplanMap() describes the plan just
    // loaded and pairs with the raw document it came from.
    m_saver.setBase(FloorplanBase{floorplanMap(), doc->raw});
    m_plan.dirty = false;
    m_loading = false;
    // A viewport reported before loading finished is fitted now that the world size is known.
    // Notification is off because one follows directly.
    if (m_viewport.viewportSize()) fitToViewport(*m_viewport.viewportSize(), false);
    notifyListeners();
}

QCoro::Task<> FloorplanEditorController::renameFlow(EditorPrompts *prompts) {
    QPointer<FloorplanEditorController> self(this);
    const QString current = m_plan.name;
    auto ask = prompts->askFloorplanName(current);
    const std::optional<QString> answer = co_await std::move(ask);
    // A cancelled prompt gives no value and leaves the name and the dirty flag alone.
    if (!self || !answer) co_return;
    m_plan.name = answer->trimmed();
    m_plan.dirty = true;
    // Listeners see the new name at once, before the rename call below has completed.
    notifyListeners();
    if (!m_floorplans) co_return;
    // These copies live in the coroutine frame, so they stay valid if the controller is destroyed
    // during the wait.
    const QString id = m_floorplanId;
    const QString newName = m_plan.name;
    auto task = m_floorplans->renameFloorplan(id, newName);
    co_await std::move(task);
}

QCoro::Task<> FloorplanEditorController::duplicateFloorplan() {
    if (!m_floorplans) co_return;
    // Only the id is handed over, so edits that have not been saved are not passed along with it.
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
    // The editor is closed only after the delete call has finished, and not at all if the
    // controller vanished in the meantime.
    prompts->closeEditor();
}

// ---------------------------------------------------------------- camera

void FloorplanEditorController::fitToViewport(const QSizeF &size, bool notify) {
    // fit() stands on the left of && so that it runs even when notify is false; the flag
    // suppresses only the notification.
    changedIf(m_viewport.fit(size, m_plan.worldSize) && notify);
}

void FloorplanEditorController::setViewport(const QSizeF &size) {
    changedIf(m_viewport.setViewport(size, m_plan.worldSize));
}

void FloorplanEditorController::fitCanvas() {
    // Does nothing until the canvas has reported a size through setViewport().
    if (m_viewport.viewportSize()) fitToViewport(*m_viewport.viewportSize());
}

void FloorplanEditorController::zoomAt(const QPointF &screenPoint, double factor) {
    changedIf(m_viewport.zoomAt(screenPoint, factor, m_plan.worldSize));
}

void FloorplanEditorController::zoomIn() { changedIf(m_viewport.zoomIn(m_plan.worldSize)); }
void FloorplanEditorController::zoomOut() { changedIf(m_viewport.zoomOut(m_plan.worldSize)); }

void FloorplanEditorController::toggleGrid() {
    m_plan.grid.enabled = !m_plan.grid.enabled;
    // The grid setting is part of the plan, so switching it marks the plan as changed, but no undo
    // step is recorded here.
    m_plan.dirty = true;
    notifyListeners();
}

// ---------------------------------------------------------------- hit tests

std::optional<std::pair<RectHandle, RectElement *>> FloorplanEditorController::hitRectHandle(const QPointF &p) const {
    // The cast gives null both when there is no selected element and when it is not a rectangle,
    // so the one test below covers both.
    auto *rect = dynamic_cast<RectElement *>(m_plan.selectedElement());
    if (!m_plan.resizeMode || !rect) return std::nullopt;
    if (auto handle = hitTests().hitRectHandle(*rect, p)) return std::make_pair(*handle, rect);
    return std::nullopt;
}

// Unlike hitRectHandle(), this does not require resize mode and also accepts a hit on an edge.
std::optional<std::pair<RectHandle, RectElement *>> FloorplanEditorController::hitRectHandleOrEdgeForSelected(
    const QPointF &p) const {
    auto *rect = dynamic_cast<RectElement *>(m_plan.selectedElement());
    if (!rect) return std::nullopt;
    if (auto handle = hitTests().hitRectHandleOrEdge(*rect, p)) return std::make_pair(*handle, rect);
    return std::nullopt;
}

// ---------------------------------------------------------------- gestures

void FloorplanEditorController::onCanvasScaleStart(const QPointF &focalPoint) {
    changedIf(m_gestures.start(focalPoint));
}

void FloorplanEditorController::onCanvasScaleUpdate(double scale, const QPointF &focalPoint,
                                                    const QPointF &focalDelta) {
    changedIf(m_gestures.update(scale, focalPoint, focalDelta));
}

void FloorplanEditorController::onCanvasScaleEnd() {
    // The end of a gesture is always announced, even if the last update changed nothing.
    m_gestures.end();
    notifyListeners();
}

// ---------------------------------------------------------------- undo

void FloorplanEditorController::restoreElements(ElementList snapshot) {
    m_plan.elements = std::move(snapshot);
    // The ids may name elements that the restored list does not contain, so the selection is
    // cleared along with resize mode.
    m_plan.selectedIds.clear();
    m_plan.resizeMode = false;
    m_tools.enterSelectMode();
    m_plan.dirty = true;
    notifyListeners();
}

void FloorplanEditorController::undo() {
    // The present elements are handed to the history with the request. With nothing to undo the
    // result is empty, and selection, mode and dirty flag stay as they are.
    if (auto last = m_history.undo(m_plan.elements)) restoreElements(std::move(*last));
}

void FloorplanEditorController::redo() {
    if (auto last = m_history.redo(m_plan.elements)) restoreElements(std::move(*last));
}

// ---------------------------------------------------------------- tools and taps

void FloorplanEditorController::setMode(EditorMode mode) {
    m_tools.setMode(mode);
    notifyListeners();
}

// Leaves resize mode rather than entering it; toggleResizeMode() is the call for switching it.
void FloorplanEditorController::setResizeMode() { changedIf(m_edits.leaveResizeMode()); }

void FloorplanEditorController::startAddFloorMaterial(FloorMaterial material) {
    m_tools.startAddFloorMaterial(material);
    notifyListeners();
}

void FloorplanEditorController::startAddDoor() {
    m_tools.startAddDoor();
    notifyListeners();
}

void FloorplanEditorController::startAddWindow() {
    m_tools.startAddWindow();
    notifyListeners();
}

void FloorplanEditorController::preparePlaceTable(const QString &tableId, const QString &label, const QString &shape,
                                                  qint64 minGuests, qint64 maxGuests) {
    m_tools.preparePlaceTable(tableId, label, shape, minGuests, maxGuests);
    notifyListeners();
}

QCoro::Task<> FloorplanEditorController::onTapWorldWithContext(EditorPrompts *prompts, QPointF point) {
    // The point is first brought inside the world and then snapped, and both the text branch and
    // the other tools receive that same result.
    const QPointF s = snap(clampToWorld(point));
    // Taps place or select nothing while an element is being resized.
    if (m_plan.resizeMode) co_return;
    // Text has to ask for its content first, so it takes the waiting path; every other mode is
    // handled at once by onTapWorld().
    if (m_tools.mode() == EditorMode::Text) {
        auto task = addTextAt(prompts, s);
        co_await std::move(task);
        co_return;
    }
    onTapWorld(s);
}

void FloorplanEditorController::onTapWorld(const QPointF &point) { changedIf(m_tools.tapWorld(point)); }

void FloorplanEditorController::addFloorAreaAt(const QPointF &point, qint64 color, FloorMaterial material) {
    m_tools.addFloorAreaAt(point, color, material);
    notifyListeners();
}

QCoro::Task<> FloorplanEditorController::addTextAt(EditorPrompts *prompts, QPointF point) {
    QPointer<FloorplanEditorController> self(this);
    const QString initial;
    const QString title = QStringLiteral("Tekst");
    auto ask = prompts->askForText(initial, title);
    const std::optional<QString> answer = co_await std::move(ask);
    // A cancelled prompt and a blank answer both add nothing, so no empty text element is created
    // here.
    if (!self || !answer || answer->trimmed().isEmpty()) co_return;
    m_tools.addTextAt(point, answer->trimmed());
    notifyListeners();
}

// ---------------------------------------------------------------- selection

void FloorplanEditorController::clearSelection() { changedIf(m_edits.clearSelection()); }
void FloorplanEditorController::deleteSelected() { changedIf(m_edits.deleteSelected()); }
void FloorplanEditorController::duplicateSelected() { changedIf(m_edits.duplicateSelected()); }
void FloorplanEditorController::rotateSelected(double degrees) { changedIf(m_edits.rotateSelected(degrees)); }
void FloorplanEditorController::toggleResizeMode() { changedIf(m_edits.toggleResizeMode()); }

QCoro::Task<> FloorplanEditorController::editSelectedText(EditorPrompts *prompts) {
    auto *o = dynamic_cast<SimpleObjectElement *>(selectedElement());
    if (!o || o->kind != SimpleObjectKind::Text) co_return;
    QPointer<FloorplanEditorController> self(this);
    // The id is kept because the pointer o must not be used after the wait: an undo or a reload
    // can replace the element list while the prompt is open.
    const QString id = o->id;
    const QString initial = o->text.value_or(QString());
    const QString title = QStringLiteral("Uredi tekst");
    auto ask = prompts->askForText(initial, title);
    const std::optional<QString> answer = co_await std::move(ask);
    // Only a cancelled prompt stops here. An empty answer goes on to setText(), unlike in
    // addTextAt().
    if (!self || !answer) co_return;
    // The plan may have changed while the dialog was open: edit the element as it is now.
    changedIf(m_edits.setText(id, *answer));
}

void FloorplanEditorController::openResizeSheetForSelected() {
    // Publishes a request instead of opening the sheet itself, which leaves showing it to whoever
    // listens. If the selection yields no resize state, no request is made.
    if (auto state = m_edits.resizeStateForSelected()) m_resizeRequest->setValue(*state);
}

void FloorplanEditorController::applyOpeningWidthFromUi(const QString &id, std::optional<double> width) {
    // The element is found by id, not through the selection, so the sheet keeps addressing the
    // element it was opened for even if another one is selected since.
    changedIf(m_edits.applyOpeningWidth(id, width));
}

void FloorplanEditorController::applyWallFromUi(std::optional<double> length, std::optional<double> thickness,
                                                const QString &id) {
    changedIf(m_edits.applyWall(length, thickness, id));
}

void FloorplanEditorController::applyRectSizeFromUi(const QString &id, std::optional<double> width,
                                                    std::optional<double> height, bool lockProportion) {
    // Either size may be empty when its field could not be parsed. Both are passed on unchanged,
    // together with the lock flag, and listeners hear of it only if the edit reports a change.
    changedIf(m_edits.applyRectSize(id, width, height, lockProportion));
}

}  // namespace settings::tables
