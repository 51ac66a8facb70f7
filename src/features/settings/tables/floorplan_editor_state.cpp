/*
 * Converts the edited plan between its in-memory state and the nested map that is stored, and
 * looks up elements and the selection by id. Reading goes through FloorplanDoc and then swaps
 * unusable world and grid values for defaults, so the editor works with positive sizes and steps.
 * The order in applyKeys matters: the elements need the world size, and the selection is checked
 * against the elements.
 */
#include "features/settings/tables/floorplan_editor_state.h"

#include "features/settings/tables/editor_hit_tests.h"
#include "features/settings/tables/floorplan_models.h"
#include "shared/base/value_readers.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <cmath>
#include <optional>

namespace settings::tables {

namespace {

// A stored world side: a positive finite number, else none.
std::optional<double> storedWorldSide(const QVariantMap &world, const QString &key, double fallback) {
    const QVariant v = world.value(key);
    // A missing or empty key gives the fallback, while a present but unusable value gives nullopt,
    // so the caller can tell the two apart.
    if (!world.contains(key) || base::isNone(v)) return fallback;
    if (!base::isNumber(v)) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d <= 0) return std::nullopt;
    return d;
}

int storedGridInteger(const QVariantMap &grid, const QString &key, int fallback, int smallest) {
    const std::optional<qint64> v = storedInteger(grid.value(key));
    if (!v || *v < smallest) return fallback;
    // The cap keeps the narrowing to int in range: a stored 5000000 is read as 1000000.
    return int(std::min<qint64>(*v, 1000000));
}

}  // namespace

qint64 ElementIdClock::nextMicros() {
    const qint64 now = m_source ? m_source() : QDateTime::currentMSecsSinceEpoch() * 1000;
    // If the source gives 100 three times, the results are 100, 101 and 102, so ids still differ
    // when time stands still or steps back.
    m_last = std::max(now, m_last + 1);
    return m_last;
}

EditorElement *FloorplanEditorState::elementById(const QString &id) const { return findElement(elements, id); }

EditorElement *FloorplanEditorState::selectedElement() const {
    if (selectedIds.size() != 1) return nullptr;
    return elementById(selectedIds.first());
}

void FloorplanEditorState::selectOnly(const EditorElement *element) {
    selectedIds.clear();
    if (element) selectedIds << element->id;
}

// The grid's opacity, the selection, the resize mode and the dirty flag are left out. The two
// angle steps are constants that applyKeys does not read back.
QVariantMap FloorplanEditorState::toMap() const {
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("type"), isOutdoor ? QStringLiteral("outdoor") : QStringLiteral("indoor")},
        {QStringLiteral("world"), QVariantMap{{QStringLiteral("w"), double(worldSize.width())},
                                              {QStringLiteral("h"), double(worldSize.height())},
                                              {QStringLiteral("unit"), QStringLiteral("px")}}},
        {QStringLiteral("grid"), QVariantMap{{QStringLiteral("enabled"), grid.enabled},
                                             {QStringLiteral("cellPx"), qint64(grid.cellPx)},
                                             {QStringLiteral("snapPx"), qint64(grid.snapPx)},
                                             {QStringLiteral("rotationSnapDeg"), qint64(15)},
                                             {QStringLiteral("wallSnapDeg"), qint64(45)}}},
        {QStringLiteral("background"),
         QVariantMap{{QStringLiteral("kind"), QStringLiteral("solid")},
                     {QStringLiteral("tone"), isOutdoor ? QStringLiteral("green") : QStringLiteral("light")}}},
        {QStringLiteral("elements"), elementsToMaps(elements)},
    };
}

void FloorplanEditorState::applyKeys(const QVariantMap &keys) {
    const FloorplanDoc doc = FloorplanDoc::fromMap(keys);
    name = doc.name;
    isOutdoor = doc.type == u"outdoor";

    const auto w = storedWorldSide(doc.world, QStringLiteral("w"), 1200);
    const auto h = storedWorldSide(doc.world, QStringLiteral("h"), 2000);
    // One bad side discards both: w 800 with h -5 gives 1200 x 2000, while w 800 with no h gives
    // 800 x 2000.
    worldSize = (w && h) ? QSizeF(*w, *h) : QSizeF(1200, 2000);

    EditorGrid read;
    read.enabled = base::isTrue(doc.grid.value(QStringLiteral("enabled")));
    // A snap step below 1 or a cell below 2 would divide by zero when snapping and drawing.
    read.cellPx = storedGridInteger(doc.grid, QStringLiteral("cellPx"), 24, 2);
    read.snapPx = storedGridInteger(doc.grid, QStringLiteral("snapPx"), 12, 1);
    // Opacity is not read from the stored keys, so the current value is carried over instead of
    // falling back to the EditorGrid default.
    read.opacity = grid.opacity;
    grid = read;

    elements = readElements(doc.elements, worldSize);
    QList<QString> kept;
    for (const QString &id : std::as_const(selectedIds))
        if (elementById(id)) kept.append(id);
    selectedIds = kept;
}

}  // namespace settings::tables
