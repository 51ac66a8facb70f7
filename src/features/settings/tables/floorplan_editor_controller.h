#pragma once

// The one floor plan the editor page edits, and what the page, its canvas and tool bars talk
// to. It loads the plan from the floor plans document and hands the rest to its parts: the plan
// itself (FloorplanEditorState), saving it back (FloorplanEditorSaver), the camera
// (EditorViewport), the canvas
// gestures (EditorGestures, with EditorHitTests and EditorSnapping), the tools and taps
// (EditorTools), the selection's edits (EditorSelectionEdits) and undo (EditorUndoHistory).
// Every change of any of them notifies the listeners once.
//
// What needs the user's answer (a text, the delete question, the rename sheet) goes through
// EditorPrompts, which the page implements; the controller itself shows nothing.

#include "features/settings/tables/editor_element.h"
#include "features/settings/tables/editor_gestures.h"
#include "features/settings/tables/editor_hit_tests.h"
#include "features/settings/tables/editor_selection_edits.h"
#include "features/settings/tables/editor_snapping.h"
#include "features/settings/tables/editor_tools.h"
#include "features/settings/tables/editor_undo_history.h"
#include "features/settings/tables/editor_viewport.h"
#include "features/settings/tables/floorplan_editor_saver.h"
#include "features/settings/tables/floorplan_editor_state.h"
#include "features/settings/tables/floorplan_merge.h"
#include "platform/ui/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace settings::tables {

class FloorplansController;

// The editor's questions to the user, answered by the page that shows it.
class EditorPrompts {
public:
    virtual ~EditorPrompts() = default;
    // A text dialog with `title` and the field holding `initial`; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> askForText(QString initial, QString title) = 0;
    // "Obriši floorplan": true only for the delete button.
    virtual QCoro::Task<bool> confirmDeleteFloorplan() = 0;
    // The floor plan meta sheet for a rename; the name it returns, or none when dismissed.
    virtual QCoro::Task<std::optional<QString>> askFloorplanName(QString currentName) = 0;
    // Leaves the editor after its plan was deleted.
    virtual void closeEditor() = 0;
};

class FloorplanEditorController : public platform::ChangeNotifier {
    Q_OBJECT
public:
    static constexpr double kMaxScale = EditorViewport::kMaxScale;
    static constexpr int kUndoLimit = EditorUndoHistory::kLimit;
    static constexpr double kWallPickDistance = EditorHitTests::kWallPickDistance;

    using MicrosSource = ElementIdClock::MicrosSource;

    FloorplanEditorController(QString floorplanId, FloorplansController &floorplansController,
                              QObject *parent = nullptr);
    ~FloorplanEditorController() override;

    // Ids of new elements take the time from here (tests give a fixed clock); each call gives a
    // later value than the one before.
    void setMicrosSource(MicrosSource source) { m_ids.setSource(std::move(source)); }

    // --- state
    const QString &floorplanId() const { return m_floorplanId; }
    FloorplansController &floorplansController() const;
    bool loading() const { return m_loading; }
    bool saving() const { return m_saver.saving(); }
    const std::optional<QString> &error() const { return m_error; }
    bool dirty() const { return m_plan.dirty; }
    const QString &name() const { return m_plan.name; }
    bool isOutdoor() const { return m_plan.isOutdoor; }
    const QSizeF &worldSize() const { return m_plan.worldSize; }
    const EditorGrid &grid() const { return m_plan.grid; }
    const EditorCamera &camera() const { return m_viewport.camera(); }
    const std::optional<QSizeF> &viewportSize() const { return m_viewport.viewportSize(); }
    double minScale() const { return m_viewport.minScale(); }
    const ElementList &elements() const { return m_plan.elements; }
    const QList<QString> &selectedIds() const { return m_plan.selectedIds; }
    const std::vector<ElementList> &undoStack() const { return m_history.undoStack(); }
    const std::vector<ElementList> &redoStack() const { return m_history.redoStack(); }
    EditorMode mode() const { return m_tools.mode(); }
    qint64 floorColor() const { return m_tools.floorColor(); }
    FloorMaterial floorMaterial() const { return m_tools.floorMaterial(); }
    const std::optional<QPointF> &wallStart() const { return m_tools.wallStart(); }
    bool pendingDoor() const { return m_tools.pendingDoor(); }
    bool pendingWindow() const { return m_tools.pendingWindow(); }
    const std::optional<QString> &pendingTableId() const { return m_tools.pendingTableId(); }
    const QString &pendingTableLabel() const { return m_tools.pendingTableLabel(); }
    const QString &pendingTableShape() const { return m_tools.pendingTableShape(); }
    qint64 pendingMinGuests() const { return m_tools.pendingMinGuests(); }
    qint64 pendingMaxGuests() const { return m_tools.pendingMaxGuests(); }
    bool resizeMode() const { return m_plan.resizeMode; }
    const DragAction &drag() const { return m_gestures.drag(); }
    platform::ValueNotifier<std::optional<EditorResizeUiState>> &resizeRequest() { return *m_resizeRequest; }

    // --- loading, saving, the plan's own flows
    QCoro::Task<> load();
    // Writes what this desk changed since it read the plan over what is stored now (elements by
    // id). A call while a save runs waits for it and then writes the edits made meanwhile.
    QCoro::Task<> saveNow() { return m_saver.saveNow(); }
    // After a save that met another desk's save: what was merged, for the user; none otherwise.
    const std::optional<QString> &notice() const { return m_saver.notice(); }
    // The plan as this desk last read or stored it (what the next save compares against).
    const FloorplanBase &base() const { return m_saver.base(); }
    static QString mergeNotice(const MergeReport &report) { return FloorplanEditorSaver::mergeNotice(report); }
    // The map saveNow hands to the floor plans controller.
    QVariantMap floorplanMap() const { return m_plan.toMap(); }
    QCoro::Task<> renameFlow(EditorPrompts *prompts);
    QCoro::Task<> duplicateFloorplan();
    QCoro::Task<> deleteFloorplanFlow(EditorPrompts *prompts);
    void dispose();

    // --- camera
    void setViewport(const QSizeF &size);
    void fitToViewport(const QSizeF &size, bool notify = true);
    void fitCanvas();
    void zoomIn();
    void zoomOut();
    // Zooms by `factor` keeping the world point under `screenPoint` in place (the mouse wheel).
    void zoomAt(const QPointF &screenPoint, double factor);
    int zoomPercent() const { return m_viewport.zoomPercent(); }
    void toggleGrid();
    QPointF screenToWorld(const QPointF &p) const { return m_viewport.screenToWorld(p); }

    // --- gestures
    void onCanvasScaleStart(const QPointF &focalPoint);
    // `scale` since the gesture began; `focalDelta` the focal point's movement since the last update.
    void onCanvasScaleUpdate(double scale, const QPointF &focalPoint, const QPointF &focalDelta);
    void onCanvasScaleEnd();

    // --- hit tests and snapping (world coordinates)
    double handleHitR() const { return hitTests().handleHitR(); }
    double edgeHitBand() const { return hitTests().edgeHitBand(); }
    QPointF clampToWorld(const QPointF &p) const { return m_plan.snapping().clampToWorld(p); }
    QPointF snap(const QPointF &p) const { return m_plan.snapping().snap(p); }
    static QPointF snapAngle(const QPointF &a, const QPointF &b) { return EditorSnapping::snapAngle(a, b); }
    double snapTByGrid(const QPointF &a, const QPointF &b, double t) const {
        return m_plan.snapping().snapTByGrid(a, b, t);
    }
    EditorElement *pickElementAt(const QPointF &p) const { return hitTests().pickElementAt(p); }
    // The nearest wall within 18 and its distance.
    std::optional<std::pair<WallElement *, double>> findNearestWall(const QPointF &p) const {
        return hitTests().findNearestWall(p);
    }
    DragKind hitWallHandle(const WallElement &wall, const QPointF &p) const {
        return hitTests().hitWallHandle(wall, p);
    }
    std::optional<std::pair<RectHandle, RectElement *>> hitRectHandle(const QPointF &p) const;
    std::optional<std::pair<RectHandle, RectElement *>> hitRectHandleOrEdgeForSelected(const QPointF &p) const;
    // The wall an opening sits in: the first wall of that id, or null.
    WallElement *wallOf(const OpeningElement &opening) const { return findWall(m_plan.elements, opening); }
    EditorElement *elementById(const QString &id) const { return m_plan.elementById(id); }

    // --- tools and taps
    void setMode(EditorMode mode);
    void setResizeMode();
    void startAddFloorMaterial(FloorMaterial material);
    void startAddDoor();
    void startAddWindow();
    void preparePlaceTable(const QString &tableId, const QString &label, const QString &shape, qint64 minGuests,
                           qint64 maxGuests);
    // What the canvas calls for a tap; the text tool asks `prompts` for the label.
    QCoro::Task<> onTapWorldWithContext(EditorPrompts *prompts, QPointF point);
    void onTapWorld(const QPointF &point);
    void addFloorAreaAt(const QPointF &point, qint64 color, FloorMaterial material);

    // --- selection and its edits
    void clearSelection();
    bool hasSelection() const { return !m_plan.selectedIds.isEmpty(); }
    EditorElement *selectedElement() const { return m_plan.selectedElement(); }
    QString selectedElementLabel() const { return m_edits.selectedElementLabel(); }
    bool isSelected(const QString &id) const { return m_plan.isSelected(id); }
    void deleteSelected();
    void duplicateSelected();
    void rotateSelected(double degrees);
    void toggleResizeMode();
    QCoro::Task<> editSelectedText(EditorPrompts *prompts);
    void openResizeSheetForSelected();
    void applyOpeningWidthFromUi(const QString &id, std::optional<double> width);
    void applyWallFromUi(std::optional<double> length, std::optional<double> thickness, const QString &id);
    void applyRectSizeFromUi(const QString &id, std::optional<double> width, std::optional<double> height,
                             bool lockProportion);

    // --- undo
    void undo();
    void redo();
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }

private:
    QCoro::Task<> addTextAt(EditorPrompts *prompts, QPointF point);
    EditorHitTests hitTests() const { return EditorHitTests(m_plan.elements, m_viewport.camera().scale); }
    void restoreElements(ElementList snapshot);
    // Notifies the listeners when `changed`.
    void changedIf(bool changed);

    QString m_floorplanId;
    QPointer<FloorplansController> m_floorplans;

    bool m_loading = true;
    std::optional<QString> m_error;

    // The parts refer to one another: declared in the order they are built.
    FloorplanEditorState m_plan;
    FloorplanEditorSaver m_saver{m_floorplanId, m_floorplans, m_plan, [this] { notifyListeners(); }};
    ElementIdClock m_ids;
    EditorViewport m_viewport;
    EditorUndoHistory m_history;
    EditorGestures m_gestures{m_plan, m_viewport, m_history};
    EditorTools m_tools{m_plan, m_history, m_gestures, m_viewport, m_ids};
    EditorSelectionEdits m_edits{m_plan, m_history, m_tools, m_gestures, m_ids};
    platform::ValueNotifier<std::optional<EditorResizeUiState>> *m_resizeRequest;
};

}  // namespace settings::tables
