#pragma once

// The plan the editor works on: its name, type, world, grid and elements, the selection, whether
// resize handles are active and whether anything is unsaved, with the plan's stored form (what
// a load reads and a save writes). The editor's parts (tools, gestures, edits) change it and the
// controller tells the screens.

#include "features/settings/tables/editor_element.h"
#include "features/settings/tables/editor_snapping.h"

#include <QtCore/QList>
#include <QtCore/QVariantMap>

#include <functional>

namespace settings::tables {

// New element ids: a prefix and the time in microseconds, each later than the one before.
class ElementIdClock {
public:
    using MicrosSource = std::function<qint64()>;

    // Tests give a fixed clock; without one the wall clock counts.
    void setSource(MicrosSource source) { m_source = std::move(source); }
    qint64 nextMicros();
    QString newId(const QString &prefix) { return prefix + QString::number(nextMicros()); }

private:
    MicrosSource m_source;
    qint64 m_last = 0;
};

struct FloorplanEditorState {
    QString name;
    bool isOutdoor = false;
    QSizeF worldSize{1200, 2000};
    EditorGrid grid;
    ElementList elements;
    QList<QString> selectedIds;
    bool resizeMode = false;
    bool dirty = false;

    EditorSnapping snapping() const { return EditorSnapping{worldSize, double(grid.snapPx)}; }
    EditorElement *elementById(const QString &id) const;
    // The one selected element; null unless exactly one id is selected and an element has it.
    EditorElement *selectedElement() const;
    bool isSelected(const QString &id) const { return selectedIds.contains(id); }
    void selectOnly(const EditorElement *element);

    // The plan's entry in the floor plans document, as a save writes it.
    QVariantMap toMap() const;
    // Name, type, world, grid and elements from a plan's stored keys, lenient about what a
    // foreign document holds; the selection keeps the elements that remain.
    void applyKeys(const QVariantMap &keys);
};

}  // namespace settings::tables
