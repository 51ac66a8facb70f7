/*
 * Changes the selected elements, or one element found by id, in the shared plan state. An edit
 * first checks that it applies, then hands the element list to the undo history, and only then
 * changes it and sets the dirty flag; a refused edit therefore leaves no undo step. Clearing the
 * selection and switching resize mode take no undo step, but reset the running drag. For the
 * numeric inspector, resizeStateForSelected supplies the values to show and the apply methods take
 * the entered numbers back by id.
 */
#include "features/settings/tables/editor_selection_edits.h"

#include "features/settings/tables/editor_gestures.h"
#include "features/settings/tables/editor_tools.h"
#include "features/settings/tables/editor_undo_history.h"
#include "features/settings/tables/floorplan_editor_state.h"

#include <QtCore/QSet>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace settings::tables {

namespace {

bool isRectElement(const EditorElement *e) { return dynamic_cast<const RectElement *>(e) != nullptr; }

// A missing value, NaN and infinity all count as not given. The check has to come before
// std::clamp, which lets NaN through.
bool isFiniteValue(std::optional<double> v) { return v && std::isfinite(*v); }

}  // namespace

bool EditorSelectionEdits::clearSelection() {
    // An empty selection alone does not end the call: with another tool active it still goes on
    // and returns to Select.
    if (m_plan.selectedIds.isEmpty() && m_tools.mode() == EditorMode::Select) return false;
    m_plan.selectedIds.clear();
    m_plan.resizeMode = false;
    m_tools.enterSelectMode();
    m_gestures.resetDrag();
    return true;
}

QString EditorSelectionEdits::selectedElementLabel() const {
    const EditorElement *e = m_plan.selectedElement();
    if (!e) return QStringLiteral("Odabrano");
    switch (e->type()) {
    case ElementType::Floor: return QStringLiteral("Podna površina");
    case ElementType::Object: {
        const auto *o = static_cast<const SimpleObjectElement *>(e);
        if (o->kind == SimpleObjectKind::Text) {
            // A text object is named by its own trimmed text, and by the generic word when nothing
            // is left after trimming.
            const QString t = o->text.value_or(QString()).trimmed();
            return t.isEmpty() ? QStringLiteral("Tekst") : t;
        }
        return QStringLiteral("Objekat");
    }
    case ElementType::Table: {
        const auto *t = static_cast<const TableInstanceElement *>(e);
        // Trimming only decides whether there is a label; the label is shown as stored, so "12"
        // gives "Sto 12".
        return t->label.trimmed().isEmpty() ? QStringLiteral("Sto") : QStringLiteral("Sto ") + t->label;
    }
    case ElementType::Window: return QStringLiteral("Prozor");
    case ElementType::Door: return QStringLiteral("Vrata");
    case ElementType::Wall: return QStringLiteral("Zid");
    }
    return QStringLiteral("Odabrano");
}

bool EditorSelectionEdits::deleteSelected() {
    if (m_plan.selectedIds.isEmpty()) return false;
    m_history.recordBefore(m_plan.elements);
    // The ids of the doomed walls are collected before anything is erased, because an opening may
    // stand before or after its wall in the list and the wall may already be gone when the opening
    // is tested.
    QSet<QString> walls;
    for (const auto &e : m_plan.elements)
        if (e->type() == ElementType::Wall && m_plan.isSelected(e->id)) walls.insert(e->id);
    std::erase_if(m_plan.elements, [&](const ElementPtr &e) {
        if (m_plan.isSelected(e->id)) return true;
        const auto *o = dynamic_cast<const OpeningElement *>(e.get());
        return o && walls.contains(o->wallId);
    });
    m_plan.selectedIds.clear();
    m_plan.resizeMode = false;
    m_plan.dirty = true;
    return true;
}

bool EditorSelectionEdits::duplicateSelected() {
    if (m_plan.selectedIds.isEmpty()) return false;
    m_history.recordBefore(m_plan.elements);
    const EditorSnapping snapping = m_plan.snapping();
    // With a snap step of 12 the copies move by 24 on both axes.
    const double o = 2.0 * m_plan.grid.snapPx;
    // Copies are gathered aside, since appending to the plan's list inside the loop over it could
    // invalidate the loop's iterators.
    ElementList copies;
    for (const auto &e : m_plan.elements) {
        if (!m_plan.isSelected(e->id)) continue;
        ElementPtr copy = cloneElement(*e);
        copy->id = e->id + QStringLiteral("_copy_") + QString::number(m_ids.nextMicros());
        if (auto *w = dynamic_cast<WallElement *>(copy.get())) {
            // The ends are clamped one by one and not snapped, so a copy that reaches the world's
            // edge can differ from its source in length or direction.
            w->a = snapping.clampToWorld(w->a + QPointF(o, o));
            w->b = snapping.clampToWorld(w->b + QPointF(o, o));
            w->updatePosition();
        } else if (isRectElement(copy.get())) {
            copy->position = snapping.snap(snapping.clampToWorld(copy->position + QPointF(o, o)));
        }
        copies.push_back(std::move(copy));
    }
    m_plan.selectedIds.clear();
    for (auto &c : copies) {
        m_plan.selectedIds << c->id;
        m_plan.elements.push_back(std::move(c));
    }
    m_plan.dirty = true;
    return true;
}

// The rotation is not brought back into any range.
bool EditorSelectionEdits::rotateSelected(double degrees) {
    if (m_plan.selectedIds.isEmpty()) return false;
    m_history.recordBefore(m_plan.elements);
    // Rotation is kept in radians: 90 degrees adds about 1.571.
    for (const auto &e : m_plan.elements)
        if (isRectElement(e.get()) && m_plan.isSelected(e->id)) e->rotation += degrees * std::numbers::pi / 180;
    m_plan.dirty = true;
    return true;
}

bool EditorSelectionEdits::toggleResizeMode() {
    if (m_plan.resizeMode) {
        m_plan.resizeMode = false;
    } else if (isRectElement(m_plan.selectedElement())) {
        m_plan.resizeMode = true;
    } else {
        return false;
    }
    // Reached after a switch in either direction, so a drag begun in one mode does not run on in
    // the other.
    m_gestures.resetDrag();
    return true;
}

// Unlike the toggle, this can be called at any time: outside resize mode it leaves the running
// drag alone and returns false.
bool EditorSelectionEdits::leaveResizeMode() {
    if (!m_plan.resizeMode) return false;
    m_plan.resizeMode = false;
    m_gestures.resetDrag();
    return true;
}

bool EditorSelectionEdits::setText(const QString &id, const QString &answer) {
    if (!dynamic_cast<SimpleObjectElement *>(m_plan.elementById(id))) return false;
    m_history.recordBefore(m_plan.elements);
    // Looked up afresh after recordBefore, so no element pointer is held across that call; the
    // type check above is what makes the static_cast valid. The other edits by id follow the same
    // pattern.
    static_cast<SimpleObjectElement *>(m_plan.elementById(id))->text = answer.trimmed();
    m_plan.dirty = true;
    return true;
}

// Fills in just the fields that fit the kind: width and height for a rectangle, width for an
// opening, length and thickness for a wall. The rest stay empty.
std::optional<EditorResizeUiState> EditorSelectionEdits::resizeStateForSelected() const {
    const EditorElement *e = m_plan.selectedElement();
    if (!e) return std::nullopt;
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
            // This cast relies on each rectangle element that is neither floor nor table being a
            // SimpleObjectElement; a new rectangle type needs its own branch before it.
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
    return state;
}

// The inspector's limits are its own, wider than a drag's.
bool EditorSelectionEdits::applyOpeningWidth(const QString &id, std::optional<double> width) {
    // The width is the only value here, so an unusable one refuses the edit, whereas applyWall and
    // applyRectSize leave out an unusable value and carry on.
    if (!isFiniteValue(width)) return false;
    if (!dynamic_cast<OpeningElement *>(m_plan.elementById(id))) return false;
    m_history.recordBefore(m_plan.elements);
    static_cast<OpeningElement *>(m_plan.elementById(id))->width = std::clamp(*width, 10.0, 2000.0);
    m_plan.dirty = true;
    return true;
}

// A new length keeps the first end and the direction; an end that would leave the world stops
// at its edge.
bool EditorSelectionEdits::applyWall(std::optional<double> length, std::optional<double> thickness, const QString &id) {
    if (!dynamic_cast<WallElement *>(m_plan.elementById(id))) return false;
    m_history.recordBefore(m_plan.elements);
    auto *w = static_cast<WallElement *>(m_plan.elementById(id));
    // Thickness is a whole number, so 7.6 is stored as 8.
    if (isFiniteValue(thickness)) w->thickness = int(std::round(std::clamp(*thickness, 2.0, 200.0)));
    // A wall of almost no length has no direction to extend along, so its length is left as it is.
    if (isFiniteValue(length) && w->length() > 0.001) {
        const double len = std::clamp(*length, 5.0, 200000.0);
        // The unit direction is taken from the old ends before b moves: a wall from (100,100) to
        // (200,100) given length 250 ends at (350,100), if the world reaches that far.
        const QPointF u = (w->b - w->a) / w->length();
        w->b = m_plan.snapping().clampToWorld(w->a + u * len);
    }
    w->updatePosition();
    m_plan.dirty = true;
    return true;
}

bool EditorSelectionEdits::applyRectSize(const QString &id, std::optional<double> width, std::optional<double> height,
                                         bool lockProportion) {
    if (!dynamic_cast<RectElement *>(m_plan.elementById(id))) return false;
    if (!isFiniteValue(width)) width.reset();
    if (!isFiniteValue(height)) height.reset();
    m_history.recordBefore(m_plan.elements);
    auto *r = static_cast<RectElement *>(m_plan.elementById(id));
    const QSizeF current = r->size;
    double w = std::clamp(width.value_or(current.width()), 10.0, 200000.0);
    double h = std::clamp(height.value_or(current.height()), 10.0, 200000.0);
    // The lock works from the old proportions and only when one side was given; with both given,
    // both are used. A 120 by 90 rectangle given width 180 has a ratio of 4:3, so its height
    // becomes 135.
    if (lockProportion && current.height() >= 0.001) {
        const double ratio = current.width() / current.height();
        if (width && !height) h = std::clamp(w / ratio, 10.0, 200000.0);
        else if (height && !width) w = std::clamp(ratio * h, 10.0, 200000.0);
    }
    const EditorSnapping snapping = m_plan.snapping();
    // Each side is rounded by itself, so the locked ratio may shift slightly: with a step of 12,
    // 180 by 135 is stored as 180 by 132.
    r->size = QSizeF(snapping.snapLength(w), snapping.snapLength(h));
    m_plan.dirty = true;
    return true;
}

}  // namespace settings::tables
