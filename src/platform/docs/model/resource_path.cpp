/*
 * Turns slash-separated text into lists of checked segments and tells documents from collections
 * by whether their number is even or odd. Text goes through parse, which splits it and hands the
 * pieces to fromSegments; parseDocument and parseCollection add the even or odd test on top.
 * isDocumentPath applies the same rules to a view without building a list, so a change to
 * isValidSegment has to be made there too. The last two functions work on plain path text and do
 * not check it.
 */
#include "platform/docs/model/resource_path.h"

#include "platform/docs/model/value.h"

#include <QtCore/QRegularExpression>

namespace docs {

bool ResourcePath::isValidSegment(const QString &segment, QString *error) {
    if (segment.isEmpty()) {
        if (error) *error = QStringLiteral("a path segment is empty");
        return false;
    }
    if (segment == QLatin1String(".") || segment == QLatin1String("..")) {
        if (error) *error = QStringLiteral("a path segment is \"%1\"").arg(segment);
        return false;
    }
    if (segment.contains(QLatin1Char('/'))) {
        if (error) *error = QStringLiteral("the name \"%1\" contains \"/\"").arg(segment);
        return false;
    }
    return true;
}

// The pattern needs four underscores at least: "____" is refused as reserved, "___" is not. The
// length counts UTF-16 units, so a character outside the basic plane takes two of the 200.
bool ResourcePath::isSafePathSegment(const QString &segment) {
    static const QRegularExpression reserved(QStringLiteral("^__.*__$"));
    return isValidSegment(segment) && segment.size() <= 200 && segment == segment.trimmed() &&
           !reserved.match(segment).hasMatch();
}

std::optional<ResourcePath> ResourcePath::fromSegments(const QStringList &segments, QString *error) {
    for (const QString &s : segments) {
        QString why;
        if (!isValidSegment(s, &why)) {
            if (error) *error = QStringLiteral("Invalid path \"%1\": %2.").arg(segments.join(QLatin1Char('/')), why);
            return std::nullopt;
        }
    }
    ResourcePath p;
    p.m_segments = segments;
    return p;
}

std::optional<ResourcePath> ResourcePath::parse(const QString &path, QString *error) {
    // Splitting an empty text would give one empty segment and fail, so the root is answered here.
    // It has no segments and is neither a document nor a collection, so parseDocument and
    // parseCollection both refuse it.
    if (path.isEmpty()) {
        ResourcePath root;
        return root;
    }
    return fromSegments(path.split(QLatin1Char('/')), error);
}

std::optional<ResourcePath> ResourcePath::parseDocument(const QString &path, QString *error) {
    auto p = parse(path, error);
    if (!p) return p;
    if (!p->isDocument()) {
        if (error)
            *error = QStringLiteral("Invalid document path \"%1\": a document path has an even number of segments.")
                         .arg(path);
        return std::nullopt;
    }
    return p;
}

bool ResourcePath::isDocumentPath(QStringView path) {
    qsizetype segments = 0, start = 0;
    // Runs one step past the last character so that the final segment is closed like the others:
    // "a/b" closes at 1 and at 3, which makes two. An empty path closes one empty segment and is
    // refused.
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != u'/') continue;
        const QStringView segment = path.sliced(start, i - start);
        if (segment.isEmpty() || segment == u"." || segment == u"..") return false;
        ++segments;
        start = i + 1;
    }
    return segments % 2 == 0;
}

std::optional<ResourcePath> ResourcePath::parseCollection(const QString &path, QString *error) {
    auto p = parse(path, error);
    if (!p) return p;
    if (!p->isCollection()) {
        if (error)
            *error = QStringLiteral("Invalid collection path \"%1\": a collection path has an odd number of segments.")
                         .arg(path);
        return std::nullopt;
    }
    return p;
}

ResourcePath ResourcePath::parent() const {
    ResourcePath p = *this;
    if (!p.m_segments.isEmpty()) p.m_segments.removeLast();
    return p;
}

// The segment is not checked here; the caller must pass one that isValidSegment accepts.
ResourcePath ResourcePath::child(const QString &segment) const {
    ResourcePath p = *this;
    p.m_segments.push_back(segment);
    return p;
}

int compareDocumentPaths(const QString &a, const QString &b) {
    // Segment by segment: "a/b" sorts before "a-c/..." although '-' < '/' in plain text.
    qsizetype i = 0, j = 0;
    while (i <= a.size() && j <= b.size()) {
        qsizetype ei = a.indexOf(QLatin1Char('/'), i);
        qsizetype ej = b.indexOf(QLatin1Char('/'), j);
        if (ei < 0) ei = a.size();
        if (ej < 0) ej = b.size();
        const int c = compareText(QStringView(a).mid(i, ei - i), QStringView(b).mid(j, ej - j));
        if (c != 0) return c;
        const bool endA = ei == a.size(), endB = ej == b.size();
        // The segments so far were equal, so the path that ends first sorts first: "a/b" comes
        // before "a/b/c".
        if (endA || endB) return endA == endB ? 0 : (endA ? -1 : 1);
        i = ei + 1;
        j = ej + 1;
    }
    return 0;
}

QString parentPathOf(const QString &documentPath) {
    const qsizetype slash = documentPath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : documentPath.left(slash);
}

}  // namespace docs
