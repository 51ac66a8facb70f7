#pragma once

// Several desks of one salon on one backend, driven at random: each desk books (on a selected
// range and at a start the slot engine offers), blocks time and removes blocks, changes statuses,
// cancels and denies, moves reservations (now, or from a move screen left open), drags segments
// to other lanes, edits a booking's services and the catalog's, each through the desk's own
// repositories and server functions, choosing from what it last read: its view follows the
// store only now and then, as a screen lags behind it. After every step the stored documents are checked: no
// employee held twice at once, every holding reservation's keys and locks stored and nothing
// stored without its reservation, no equipment beyond its units. A refusal with a message is an
// outcome like any other; a wrong stored state ends the run with the steps that led to it.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace cloud {
class DocumentStore;
}

namespace severaldesks {

struct RunOptions {
    quint32 seed = 1;
    int desks = 3;
    int steps = 30;
    // The share of steps (in percent) in which two desks send their writes at the same moment.
    // Their requests then interleave as the backend happens to serve them, so such a seed
    // replays the same steps but not always the same interleaving; 0 keeps every seed exact.
    int togetherPercent = 0;
    // Steps never taken, by the name they are logged under ("drag", "move-open", ...), to look
    // past a known fault for others.
    QStringList leftOut;
};

struct RunResult {
    bool ok = true;
    int step = 0;          // the step after which the check failed (or the last one run)
    QStringList problems;  // what the check found wrong
    QStringList log;       // one line per step: step, desk, operation, arguments, outcome
    int succeeded = 0;
    int refused = 0;

    // The seed, the failed step, the problems and the steps that led there, for a replay.
    QString report(quint32 seed) const;
};

// What is wrong with the reservations and used slots stored below `businessPath`
// ("business_<city>/<id>"): an employee held by two reservations at once, a holding
// reservation's key or employee time not stored, a lock or key of no holding reservation, an
// equipment unit beyond the item's units or an item needed by more reservations at once than
// it has units. Empty when all is well.
QStringList storedStateProblems(const cloud::DocumentStore &store, const QString &businessPath);

// Needs a running event loop's thread (a Q(Core)Application), and the settings folder and the
// server functions' token source of the process for the run's duration.
RunResult runSeveralDesks(const RunOptions &options);

}  // namespace severaldesks
