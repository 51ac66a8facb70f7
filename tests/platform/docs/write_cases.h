/*
 * Lists document writes as rows, each pairing a starting document and an operation with either the
 * document expected afterwards or an error code. A test takes the rows from cases(), brings about
 * `before`, applies `op` with `data` or `paths`, and compares the outcome with `after` and
 * `error`. The commit time is unknown while the table is built, so expected documents hold a
 * marker in its place, and resolve() must swap in the real time before the comparison.
 */
#pragma once

// The write semantics as a table, shared by the model's test (applied directly) and the client's
// test (written through the client to a real backend and read back).

#include "platform/docs/model/field_path.h"
#include "platform/docs/model/value.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace writecases {

enum class Op { Set, Merge, UpdateDotted, UpdatePaths, Remove };

// Rows fill this by position and write out all seven values, with {} for those that do not apply.
// A field added in the middle or moved would shift the values of every row.
struct Case {
    const char *name;
    std::optional<QVariantMap> before;  // nullopt: the document does not exist
    Op op;
    // A map holds each key once and sorts them, so a row can't give the same field twice or rely
    // on the order of its fields.
    QVariantMap data;                               // Set, Merge, UpdateDotted
    QList<QPair<docs::FieldPath, QVariant>> paths;  // UpdatePaths
    // Look at `error` first: nullopt with an empty `error` means the document is gone, as after
    // Remove. With an error code it tells nothing about the stored document: "overlapping update
    // paths" starts from {"a": 1} and still has nullopt here.
    std::optional<QVariantMap> after;               // nullopt: missing afterwards (or error)
    QString error;                                  // expected error code, or empty
};

// In `after`, this marks "the commit's server time".
inline QVariant serverTime() { return docs::FieldValue::serverTimestamp(); }

// Fixes the number's type at qint64, where a bare 5 would make a QVariant holding an int. The row
// on kinds writes such a bare 5 and expects i(5) back.
inline QVariant i(qint64 n) { return QVariant::fromValue<qint64>(n); }

// Builds a new list on each call. The rows do not depend on one another: each brings its own
// `before`, so they can be run in whatever order, or added and dropped singly.
inline QList<Case> cases() {
    using docs::FieldValue;
    // One marker serves rows with different outcomes: it removes a field in a merge and in both
    // kinds of update, but in a plain set it must be refused with invalid-argument.
    const QVariant del = FieldValue::deleteField();
    return {
        {"set replaces the whole document",
         QVariantMap{{"a", i(1)}, {"b", QVariantMap{{"c", i(2)}}}},
         Op::Set,
         {{"b", QVariantMap{{"d", i(3)}}}},
         {},
         QVariantMap{{"b", QVariantMap{{"d", i(3)}}}},
         {}},
        {"merge merges nested maps key by key",
         QVariantMap{{"a", i(1)}, {"b", QVariantMap{{"c", i(2)}, {"e", i(5)}}}},
         Op::Merge,
         {{"b", QVariantMap{{"d", i(3)}}}},
         {},
         QVariantMap{{"a", i(1)}, {"b", QVariantMap{{"c", i(2)}, {"d", i(3)}, {"e", i(5)}}}},
         {}},
        {"merge with an empty map replaces",
         QVariantMap{{"b", QVariantMap{{"c", i(2)}}}},
         Op::Merge,
         {{"b", QVariantMap{}}},
         {},
         QVariantMap{{"b", QVariantMap{}}},
         {}},
        {"merge replaces lists whole",
         QVariantMap{{"l", QVariantList{i(1), i(2), i(3)}}},
         Op::Merge,
         {{"l", QVariantList{i(4)}}},
         {},
         QVariantMap{{"l", QVariantList{i(4)}}},
         {}},
        {"merge keeps a dotted key as one field name",
         QVariantMap{{"clients", QVariantMap{{"x", i(1)}}}},
         Op::Merge,
         {{"clients.x", QVariantMap{{"n", i(1)}}}},
         {},
         QVariantMap{{"clients", QVariantMap{{"x", i(1)}}}, {"clients.x", QVariantMap{{"n", i(1)}}}},
         {}},
        {"merge creates a missing document", std::nullopt, Op::Merge, {{"a", i(1)}}, {}, QVariantMap{{"a", i(1)}}, {}},
        {"merge with nested delete and server time",
         QVariantMap{{"rr", QVariantMap{{"cb", i(1)}, {"mt", i(2)}}}},
         Op::Merge,
         {{"rr", QVariantMap{{"cb", del}, {"ua", FieldValue::serverTimestamp()}}}},
         {},
         QVariantMap{{"rr", QVariantMap{{"mt", i(2)}, {"ua", serverTime()}}}},
         {}},
        {"update by dotted path creates maps",
         QVariantMap{{"a", i(1)}},
         Op::UpdateDotted,
         {{"emps.e1.availability", QVariantMap{{"mon", true}}}},
         {},
         QVariantMap{{"a", i(1)},
                     {"emps", QVariantMap{{"e1", QVariantMap{{"availability", QVariantMap{{"mon", true}}}}}}}},
         {}},
        {"update replaces the value at its path",
         QVariantMap{
             {"emps", QVariantMap{{"e1", QVariantMap{{"availability", QVariantMap{{"mon", true}}}, {"name", "x"}}}}}},
         Op::UpdateDotted,
         {{"emps.e1.availability", QVariantMap{{"tue", true}}}},
         {},
         QVariantMap{
             {"emps", QVariantMap{{"e1", QVariantMap{{"availability", QVariantMap{{"tue", true}}}, {"name", "x"}}}}}},
         {}},
        {"update replaces a value in the way with a map",
         QVariantMap{{"a", "text"}},
         Op::UpdateDotted,
         {{"a.b", i(1)}},
         {},
         QVariantMap{{"a", QVariantMap{{"b", i(1)}}}},
         {}},
        {"update by segments keeps dots inside names",
         QVariantMap{{"emps", QVariantMap{}}},
         Op::UpdatePaths,
         {},
         {{docs::FieldPath{"emps", "ana.b@x.com", "vacations"}, QVariantList{i(1)}}},
         QVariantMap{{"emps", QVariantMap{{"ana.b@x.com", QVariantMap{{"vacations", QVariantList{i(1)}}}}}}},
         {}},
        {"update by segments deletes",
         QVariantMap{{"emps", QVariantMap{{"a.b", QVariantMap{{"v", i(1)}, {"w", i(2)}}}}}},
         Op::UpdatePaths,
         {},
         {{docs::FieldPath{"emps", "a.b", "v"}, del}},
         QVariantMap{{"emps", QVariantMap{{"a.b", QVariantMap{{"w", i(2)}}}}}},
         {}},
        {"update of a missing document", std::nullopt, Op::UpdateDotted, {{"a", i(1)}}, {}, std::nullopt, "not-found"},
        {"update with delete marker",
         QVariantMap{{"a", i(1)}, {"b", i(2)}},
         Op::UpdateDotted,
         {{"b", del}},
         {},
         QVariantMap{{"a", i(1)}},
         {}},
        {"update with a map holding a server time",
         QVariantMap{{"a", QVariantMap{{"x", i(1)}}}},
         Op::UpdateDotted,
         {{"a", QVariantMap{{"b", FieldValue::serverTimestamp()}}}},
         {},
         QVariantMap{{"a", QVariantMap{{"b", serverTime()}}}},
         {}},
        {"set with nested server time",
         std::nullopt,
         Op::Set,
         {{"items", QVariantMap{{"i1", QVariantMap{{"createdAt", FieldValue::serverTimestamp()}, {"n", i(1)}}}}}},
         {},
         QVariantMap{{"items", QVariantMap{{"i1", QVariantMap{{"createdAt", serverTime()}, {"n", i(1)}}}}}},
         {}},
        {"increments",
         QVariantMap{{"c", i(1)}, {"d", i(1)}},
         Op::UpdateDotted,
         {{"c", FieldValue::increment(qint64(2))},
          {"d", FieldValue::increment(0.5)},
          {"e", FieldValue::increment(qint64(7))}},
         {},
         QVariantMap{{"c", i(3)}, {"d", 1.5}, {"e", i(7)}},
         {}},
        {"array union and remove",
         QVariantMap{{"l", QVariantList{i(1), "a"}},
                     {"m", QVariantList{QVariantMap{{"a", docs::nullValue()}}, QVariantMap{{"a", i(1)}}}}},
         Op::Merge,
         {{"l", FieldValue::arrayUnion({i(1), i(2)})},
          {"m", FieldValue::arrayRemove({QVariantMap{{"a", docs::nullValue()}}})}},
         {},
         QVariantMap{{"l", QVariantList{i(1), "a", i(2)}}, {"m", QVariantList{QVariantMap{{"a", i(1)}}}}},
         {}},
        {"integers, doubles and null keep their kind",
         std::nullopt,
         Op::Set,
         {{"i", 5},
          {"d", 5.0},
          {"n", docs::nullValue()},
          {"t", QVariant::fromValue(docs::Timestamp(1700000000, 123456000))}},
         {},
         QVariantMap{{"i", i(5)},
                     {"d", 5.0},
                     {"n", docs::nullValue()},
                     {"t", QVariant::fromValue(docs::Timestamp(1700000000, 123456000))}},
         {}},
        {"remove", QVariantMap{{"a", i(1)}}, Op::Remove, {}, {}, std::nullopt, {}},
        {"delete marker in a plain set", std::nullopt, Op::Set, {{"a", del}}, {}, std::nullopt, "invalid-argument"},
        {"sentinel inside a list",
         std::nullopt,
         Op::Set,
         {{"l", QVariantList{FieldValue::serverTimestamp()}}},
         {},
         std::nullopt,
         "invalid-argument"},
        {"list directly in a list",
         std::nullopt,
         Op::Set,
         {{"l", QVariantList{QVariantList{i(1)}}}},
         {},
         std::nullopt,
         "invalid-argument"},
        {"overlapping update paths",
         QVariantMap{{"a", i(1)}},
         Op::UpdateDotted,
         {{"a", i(1)}, {"a.b", i(2)}},
         {},
         std::nullopt,
         "invalid-argument"},
        {"empty segment in a dotted path",
         QVariantMap{{"a", i(1)}},
         Op::UpdateDotted,
         {{"a..b", i(1)}},
         {},
         std::nullopt,
         "invalid-argument"},
    };
}

// Replaces the server-time markers of `expected` with `time`.
inline QVariant resolve(const QVariant &expected, const QVariant &time) {
    // Tested before the map check, so a marker is replaced as a whole and not searched for fields.
    // All markers in a document get the same `time`, as one commit has one server time.
    if (docs::isSentinel(expected)) return time;
    // Only maps are searched. A marker within a list would stay as it is, which suits the table:
    // its row with a server time inside a list expects an error and has no document to resolve.
    if (docs::valueType(expected) == docs::ValueType::Map) {
        QVariantMap out;
        // The named copy keeps both iterators on one map that lives through the loop; calling
        // toMap() for each of them would give iterators into separate temporaries.
        const QVariantMap m = expected.toMap();
        for (auto it = m.constKeyValueBegin(); it != m.constKeyValueEnd(); ++it)
            out.insert(it->first, resolve(it->second, time));
        // For {"a": {"b": marker}} the outer call recurses into "a", the inner one puts `time`
        // under "b", and the result is {"a": {"b": time}}. Keys without a marker are carried over
        // too, and an empty map comes back as an empty map.
        return out;
    }
    // Numbers, texts, nulls and lists come back untouched, so the comparison still sees whether a
    // value was an integer or a double.
    return expected;
}

}  // namespace writecases
