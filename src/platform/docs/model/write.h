#pragma once

// One write as the store applies it, in the shape of the public commit request: a document's new
// fields (whole, or only the paths of a mask), then field transforms, guarded by a precondition.
// The desk's cache and the backend apply writes with this one function, so that a local write
// shows exactly what the backend will store.

#include "platform/docs/model/document.h"
#include "platform/docs/model/field_path.h"
#include "platform/docs/model/value.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace docs {

struct Precondition {
    enum class Kind { None, Exists, UpdateTime };
    Kind kind = Kind::None;
    bool exists = false;   // Exists: must (true) or must not (false) exist
    Timestamp updateTime;  // UpdateTime: must exist and have been last written then

    static Precondition none() { return {}; }
    static Precondition mustExist(bool e) { return {Kind::Exists, e, {}}; }
    static Precondition updatedAt(Timestamp t) { return {Kind::UpdateTime, false, t}; }
    bool isNone() const { return kind == Kind::None; }
    friend bool operator==(const Precondition &, const Precondition &) = default;
};

struct FieldTransform {
    enum class Kind {
        ServerTime,     // the commit's time
        Increment,      // operand qint64 or double
        AppendMissing,  // operand list: elements not yet present are appended
        RemoveAll,      // operand list: every equal element is removed
        Maximum,
        Minimum,
    };
    FieldPath path;
    Kind kind = Kind::ServerTime;
    QVariant operand;
    friend bool operator==(const FieldTransform &a, const FieldTransform &b) {
        return a.path == b.path && a.kind == b.kind && identicalValues(a.operand, b.operand);
    }
};

struct Write {
    enum class Kind {
        Update,  // fields (and mask), then transforms; creates the document when missing
        Delete,
        Verify,  // only checks the precondition (a transaction's read that is not written)
    };
    Kind kind = Kind::Update;
    QString path;                          // document path below the database root
    QVariantMap fields;                    // no sentinels here; those became transforms
    std::optional<QList<FieldPath>> mask;  // without a mask the fields replace the document
    QList<FieldTransform> transforms;
    Precondition precondition;

    friend bool operator==(const Write &a, const Write &b) {
        return a.kind == b.kind && a.path == b.path && identicalMaps(a.fields, b.fields) && a.mask == b.mask &&
               a.transforms == b.transforms && a.precondition == b.precondition;
    }
};

struct WriteOutcome {
    std::optional<Document> document;  // the state after the write; nullopt = does not exist
    QVariantList transformResults;     // one per transform, in order
    bool changed = false;              // the document's existence or fields changed
};

// Applies one write to the current state (nullopt = missing). A failed precondition throws
// DocsError ("not-found", "already-exists" or "failed-precondition"). Server-time transforms
// store `serverTime` (the backend gives the commit time; the desk's cache gives null, the value
// a pending server time reads as). A changed or new document gets `commitTime` as its update
// time (and create time when new); an unchanged one keeps its times.
WriteOutcome applyWrite(const std::optional<Document> &current, const Write &write, const QVariant &serverTime,
                        Timestamp commitTime);

// Checks a write's precondition alone; throws as applyWrite does.
void checkPrecondition(const std::optional<Document> &current, const Write &write);

// The size the store counts against its 1 MiB limit per document (names and values, roughly
// as the public store counts them).
qint64 documentSize(const Document &document);
constexpr qint64 kMaxDocumentSize = 1024 * 1024;

}  // namespace docs
