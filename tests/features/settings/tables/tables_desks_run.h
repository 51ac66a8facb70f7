#pragma once

// Two or three desks of one restaurant on one backend, driven at random over the floor plans and
// tables documents: zone renames and switches, zone schedule pages opened and saved later (rules
// added and removed), floor plan renames, table adds, deletes and edits from a list read earlier,
// and floor plan editors that add, resize and delete elements and save in any order. After every
// step the stored documents are checked against what each desk was told was saved: every such
// edit is stored (unless a later saved edit replaced it), and nothing deleted came back.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace tablesdesks {

struct RunOptions {
    quint32 seed = 1;
    int desks = 2;
    int steps = 40;
};

struct RunResult {
    bool ok = true;
    int step = 0;          // the step after which the check failed (or the last one run)
    QStringList problems;  // what the check found wrong
    QStringList log;       // one line per step: step, desk, operation, outcome
    int saved = 0;
    int refused = 0;

    // The seed, the failed step, the problems and the steps that led there, for a replay.
    QString report(quint32 seed) const;
};

RunResult runTablesDesks(const RunOptions &options);

}  // namespace tablesdesks
