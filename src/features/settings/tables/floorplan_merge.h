#pragma once

// Three-way merges of what one desk edited against what is stored now, for the values several
// desks edit at once: a floor plan's editable keys and its elements (by element id), and one
// zone's default floor plan, rules (by id) and opening ranges (by day). The base is the value as
// this desk read it; only what differs from it is this desk's change, and only that is laid over
// the stored value. Nothing here reads or writes the database.

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

namespace settings::tables {

// What a merge found besides this desk's own changes.
struct MergeReport {
    // The stored value differed from this desk's base: someone else saved meanwhile.
    bool otherSaved = false;
    // Parts both desks changed; this desk's change was kept.
    int bothChanged = 0;
    // Parts this desk changed that another desk deleted meanwhile; they stay deleted.
    int deletedElsewhere = 0;
    // Parts another desk changed that this desk deleted; the deletion was kept.
    int deletedHere = 0;

    bool conflicts() const { return bothChanged > 0 || deletedElsewhere > 0 || deletedHere > 0; }
};

// The base of an editor's save: the editable keys as the editor holds them right after reading
// ("name", "type", "world", "grid", "background", "elements" in the editor's own form) and the
// stored entry they were read from.
struct FloorplanBase {
    QVariantMap edited;
    QVariantMap stored;
};

struct FloorplanMerge {
    // The editable keys to write: this desk's changes, and in the editor's form the keys nobody
    // else changed; a key only another desk changed is left as stored.
    QVariantMap write;
    // The editable keys of the result in the editor's form, "elements" included.
    QVariantMap result;
    MergeReport report;
};

// Merges `ours` (the editor's keys now) over the stored entry `stored`, element by element id;
// the stored elements are compared in the editor's form (as the editor reads them).
FloorplanMerge mergeFloorplan(const FloorplanBase &base, const QVariantMap &ours, const QVariantMap &stored);

// Elements by id: this desk's changes, additions and deletions over `stored`; elements added
// elsewhere keep their place after their stored predecessor.
QVariantList mergeElements(const QVariantList &base, const QVariantList &ours, const QVariantList &stored,
                           MergeReport &report);

// One zone's schedule as this desk changed it, laid over the stored zone entry. The result is
// the stored entry with the merged "schedule" and "weeklySchedule"; `liveFloorplans` are the ids
// of the floor plans stored now: a default or a rule that names one deleted meanwhile is not
// written (counted in `droppedFloorplanRefs`).
struct ZoneMerge {
    QVariantMap zone;
    MergeReport report;
    int droppedFloorplanRefs = 0;
};
ZoneMerge mergeZone(const QVariantMap &base, const QVariantMap &ours, const QVariantMap &stored,
                    const QStringList &liveFloorplans);

// Location names: this desk's order for the names it still holds that are stored, names stored
// meanwhile (added or renamed elsewhere) after their stored predecessor; names no longer stored
// are dropped.
QStringList mergeLocationOrder(const QStringList &ours, const QStringList &stored);

}  // namespace settings::tables
