#pragma once

// The one floor plan the editor page edits: loading it from the floor plans document and saving
// it back, the unsaved-changes flag, the camera (pan, zoom, fitting the plan into the canvas),
// the canvas gestures (pan, pinch, moving and resizing elements, dragging wall ends and
// thickness) with their hit tests and snapping, the tools that add elements by taps, the
// selection and its edits, the numeric resize requests, and undo and redo.
//
// What needs the user's answer (a text, the delete question, the rename sheet) goes through
// EditorPrompts, which the page implements; the controller itself shows nothing.

#include "features/settings/tables/editor_element.h"
#include "features/settings/tables/floorplan_merge.h"
#include "platform/ui/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Completion;
}

namespace settings::tables {

class FloorplansController;

// A request to open the numeric resize inspector for one element.
struct EditorResizeUiState {
    QString id;
    EditorResizeKind kind = EditorResizeKind::Rect;
    QString title;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> length;
    std::optional<double> thickness;

    bool operator==(const EditorResizeUiState &) const = default;
};

// The running drag gesture.
struct DragAction {
    DragKind kind = DragKind::None;
    std::optional<QString> elementId;
    std::optional<RectHandle> handle;
    QPointF startWorld;
    QPointF startPosition;
    QSizeF startSize{0, 0};
    double startRotation = 0.0;
    std::optional<QPointF> startA;
    std::optional<QPointF> startB;
    std::optional<int> startThickness;
};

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
    static constexpr double kMaxScale = 6.0;
    static constexpr int kUndoLimit = 50;
    static constexpr double kWallPickDistance = 18.0;

    using MicrosSource = std::function<qint64()>;

    FloorplanEditorController(QString floorplanId, FloorplansController &floorplansController,
                              QObject *parent = nullptr);
    ~FloorplanEditorController() override;

    // Ids of new elements take the time from here (tests give a fixed clock); each call gives a
    // later value than the one before.
    void setMicrosSource(MicrosSource source) { m_micros = std::move(source); }

    // --- state
    const QString &floorplanId() const { return m_floorplanId; }
    FloorplansController &floorplansController() const;
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    const std::optional<QString> &error() const { return m_error; }
    bool dirty() const { return m_dirty; }
    const QString &name() const { return m_name; }
    bool isOutdoor() const { return m_isOutdoor; }
    const QSizeF &worldSize() const { return m_worldSize; }
    const EditorGrid &grid() const { return m_grid; }
    const EditorCamera &camera() const { return m_camera; }
    const std::optional<QSizeF> &viewportSize() const { return m_viewportSize; }
    double minScale() const { return m_minScale; }
    const ElementList &elements() const { return m_elements; }
    const QList<QString> &selectedIds() const { return m_selectedIds; }
    const std::vector<ElementList> &undoStack() const { return m_undoStack; }
    const std::vector<ElementList> &redoStack() const { return m_redoStack; }
    EditorMode mode() const { return m_mode; }
    qint64 floorColor() const { return m_floorColor; }
    FloorMaterial floorMaterial() const { return m_floorMaterial; }
    const std::optional<QPointF> &wallStart() const { return m_wallStart; }
    bool pendingDoor() const { return m_pendingDoor; }
    bool pendingWindow() const { return m_pendingWindow; }
    const std::optional<QString> &pendingTableId() const { return m_pendingTableId; }
    const QString &pendingTableLabel() const { return m_pendingTableLabel; }
    const QString &pendingTableShape() const { return m_pendingTableShape; }
    qint64 pendingMinGuests() const { return m_pendingMinGuests; }
    qint64 pendingMaxGuests() const { return m_pendingMaxGuests; }
    bool resizeMode() const { return m_resizeMode; }
    const DragAction &drag() const { return m_drag; }
    platform::ValueNotifier<std::optional<EditorResizeUiState>> &resizeRequest() { return *m_resizeRequest; }

    // --- loading, saving, the plan's own flows
    QCoro::Task<> load();
    // Writes what this desk changed since it read the plan over what is stored now (elements by
    // id). A call while a save runs waits for it and then writes the edits made meanwhile.
    QCoro::Task<> saveNow();
    // After a save that met another desk's save: what was merged, for the user; none otherwise.
    const std::optional<QString> &notice() const { return m_notice; }
    // The plan as this desk last read or stored it (what the next save compares against).
    const FloorplanBase &base() const { return m_base; }
    static QString mergeNotice(const MergeReport &report);
    // The map saveNow hands to the floor plans controller.
    QVariantMap floorplanMap() const;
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
    int zoomPercent() const;
    void toggleGrid();
    QPointF screenToWorld(const QPointF &p) const { return m_camera.screenToWorld(p); }

    // --- gestures
    void onCanvasScaleStart(const QPointF &focalPoint);
    // `scale` since the gesture began; `focalDelta` the focal point's movement since the last update.
    void onCanvasScaleUpdate(double scale, const QPointF &focalPoint, const QPointF &focalDelta);
    void onCanvasScaleEnd();

    // --- hit tests and snapping (world coordinates)
    double handleHitR() const;
    double edgeHitBand() const;
    QPointF clampToWorld(const QPointF &p) const;
    QPointF snap(const QPointF &p) const;
    static QPointF snapAngle(const QPointF &a, const QPointF &b);
    double snapTByGrid(const QPointF &a, const QPointF &b, double t) const;
    EditorElement *pickElementAt(const QPointF &p) const;
    // The nearest wall within 18 and its distance.
    std::optional<std::pair<WallElement *, double>> findNearestWall(const QPointF &p) const;
    DragKind hitWallHandle(const WallElement &wall, const QPointF &p) const;
    std::optional<std::pair<RectHandle, RectElement *>> hitRectHandle(const QPointF &p) const;
    std::optional<std::pair<RectHandle, RectElement *>> hitRectHandleOrEdgeForSelected(const QPointF &p) const;
    // The wall an opening sits in: the first wall of that id, or null.
    WallElement *wallOf(const OpeningElement &opening) const;
    EditorElement *elementById(const QString &id) const;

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
    bool hasSelection() const { return !m_selectedIds.isEmpty(); }
    EditorElement *selectedElement() const;
    QString selectedElementLabel() const;
    bool isSelected(const QString &id) const { return m_selectedIds.contains(id); }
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
    bool canUndo() const { return !m_undoStack.empty(); }
    bool canRedo() const { return !m_redoStack.empty(); }

private:
    struct SaveRun {
        QPointer<platform::Completion> done;
        bool finished = false;
        std::exception_ptr failure;
    };
    QCoro::Task<> runSave(std::shared_ptr<SaveRun> run);
    void adoptSaved(const QVariantMap &sent, const FloorplanMerge &merged);
    // Name, type, world, grid and elements from a plan's stored keys; the selection keeps the
    // elements that remain.
    void applyKeys(const QVariantMap &keys);
    QCoro::Task<> addTextAt(EditorPrompts *prompts, QPointF point);
    qint64 nextMicros();
    QString newId(const QString &prefix);
    void recomputeMinScaleFromViewport();
    void clampCameraToWorld();
    void setZoom(double target);
    void recordBeforeChange();
    void pushUndo(ElementList snapshot);
    void restoreElements(const ElementList &snapshot);
    void resetDrag();
    void selectOnly(const EditorElement *element);
    bool canResizeSelection() const;
    void updateResize(const QPointF &s);

    QString m_floorplanId;
    QPointer<FloorplansController> m_floorplans;
    MicrosSource m_micros;
    qint64 m_lastMicros = 0;

    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
    FloorplanBase m_base;
    bool m_dirty = false;
    QString m_name;
    bool m_isOutdoor = false;
    QSizeF m_worldSize{1200, 2000};
    EditorGrid m_grid;
    EditorCamera m_camera;
    std::optional<QSizeF> m_viewportSize;
    double m_minScale = 0.35;
    ElementList m_elements;
    QList<QString> m_selectedIds;
    std::vector<ElementList> m_undoStack;
    std::vector<ElementList> m_redoStack;
    EditorMode m_mode = EditorMode::Select;
    qint64 m_floorColor = FloorAreaElement::kDefaultColor;
    FloorMaterial m_floorMaterial = FloorMaterial::Tiles;
    std::optional<QPointF> m_wallStart;
    bool m_pendingDoor = false;
    bool m_pendingWindow = false;
    std::optional<QString> m_pendingTableId;
    QString m_pendingTableLabel;
    QString m_pendingTableShape = QStringLiteral("square");
    qint64 m_pendingMinGuests = 1;
    qint64 m_pendingMaxGuests = 1;
    bool m_resizeMode = false;
    DragAction m_drag;
    std::optional<ElementList> m_gestureSnapshot;
    std::optional<double> m_gestureStartScale;
    std::optional<QPointF> m_pinchAnchorWorld;
    std::shared_ptr<SaveRun> m_saveRun;
    platform::ValueNotifier<std::optional<EditorResizeUiState>> *m_resizeRequest;
};

}  // namespace settings::tables
