#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace docs {

// A path below the database root: "collection/doc/collection/doc...". An odd number of segments
// names a collection, an even number a document. Segments are never empty, "." or "..", and
// never hold "/".
class ResourcePath {
public:
    ResourcePath() = default;

    static std::optional<ResourcePath> parse(const QString &path, QString *error = nullptr);
    // From segments already split (each checked; a segment holding "/" is refused).
    static std::optional<ResourcePath> fromSegments(const QStringList &segments, QString *error = nullptr);
    // Checks that `path` names a document (or a collection), with a readable reason.
    static std::optional<ResourcePath> parseDocument(const QString &path, QString *error = nullptr);
    static std::optional<ResourcePath> parseCollection(const QString &path, QString *error = nullptr);
    // Whether parseDocument accepts `path`, told without building its segments.
    static bool isDocumentPath(QStringView path);
    static bool isValidSegment(const QString &segment, QString *error = nullptr);
    // Stricter, for an id read from stored data or a request that becomes one document's name:
    // a valid segment without surrounding blanks, not of the reserved form "__x__", at most 200
    // characters. The desk and the backend judge such ids alike.
    static bool isSafePathSegment(const QString &segment);

    const QStringList &segments() const { return m_segments; }
    QString toString() const { return m_segments.join(QLatin1Char('/')); }
    bool isEmpty() const { return m_segments.isEmpty(); }
    bool isDocument() const { return !m_segments.isEmpty() && m_segments.size() % 2 == 0; }
    bool isCollection() const { return m_segments.size() % 2 == 1; }
    QString lastSegment() const { return m_segments.isEmpty() ? QString() : m_segments.last(); }
    ResourcePath parent() const;
    ResourcePath child(const QString &segment) const;

    friend bool operator==(const ResourcePath &, const ResourcePath &) = default;

private:
    QStringList m_segments;
};

// Orders document paths as the store does: segment by segment, each by code point.
int compareDocumentPaths(const QString &a, const QString &b);
// The collection path of a document path ("a/b/c/d" -> "a/b/c").
QString parentPathOf(const QString &documentPath);

}  // namespace docs
