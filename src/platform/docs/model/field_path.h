#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

namespace docs {

// The address of a field inside a document: a list of segments, each one field name, which may
// hold any character (dots included).
class FieldPath {
public:
    FieldPath() = default;
    explicit FieldPath(QStringList segments) : m_segments(std::move(segments)) {}
    FieldPath(std::initializer_list<QString> segments) : m_segments(segments) {}

    // The pseudo-field that orders by document name.
    static FieldPath documentId();

    // The application's dotted form ("emps.e1.availability"): split at every ".". Fails on an
    // empty path or an empty segment.
    static std::optional<FieldPath> fromDotted(const QString &dotted, QString *error = nullptr);
    // The wire form: segments joined by "."; a segment that is not a plain identifier is quoted
    // in backquotes, with "\`" and "\\" inside ("emps.`a.b`.x").
    static std::optional<FieldPath> parseServerFormat(const QString &text, QString *error = nullptr);
    QString toServerFormat() const;

    const QStringList &segments() const { return m_segments; }
    bool isEmpty() const { return m_segments.isEmpty(); }
    qsizetype size() const { return m_segments.size(); }
    bool isDocumentId() const;
    FieldPath child(const QString &segment) const;
    // True when `other` is this path or lies below it.
    bool isPrefixOf(const FieldPath &other) const;

    friend bool operator==(const FieldPath &, const FieldPath &) = default;
    friend bool operator<(const FieldPath &a, const FieldPath &b) { return a.m_segments < b.m_segments; }

private:
    QStringList m_segments;
};

inline size_t qHash(const FieldPath &p, size_t seed = 0) { return qHash(p.segments(), seed); }

// Reads, writes and removes the value at a path inside a map of fields.
QVariant valueAt(const QVariantMap &fields, const FieldPath &path);  // absent -> QVariant()
// Sets the value, making (or replacing with) maps along the way.
void setValueAt(QVariantMap &fields, const FieldPath &path, const QVariant &value);
// Removes the value; maps along the way stay, even when they become empty.
void removeValueAt(QVariantMap &fields, const FieldPath &path);

}  // namespace docs

Q_DECLARE_METATYPE(docs::FieldPath)
