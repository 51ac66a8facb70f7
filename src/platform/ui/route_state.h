#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

namespace platform {

// Where a navigation goes and what the route table made of it: the full location (path and
// query), the path parameters of the matched pattern (":docId"), the query parameters, and the
// "extra" map passed along with the navigation (never part of the location).
struct RouteState {
    QString location;         // "/calendar/reservation/abc?tab=chat"
    QString path;             // "/calendar/reservation/abc"
    QString matchedLocation;  // the part of the path the route matched (its own path with values)
    QString fullPath;         // the pattern: "/calendar/reservation/:docId"
    QString name;             // the route's name, "" when it has none
    QMap<QString, QString> pathParameters;
    QMap<QString, QString> queryParameters;
    QVariantMap extra;
    bool matched = false;  // false for a location no route matches
    QString error;         // why nothing matched (shown by the error page)

    QString param(const QString &key) const { return pathParameters.value(key); }
    QString query(const QString &key) const { return queryParameters.value(key); }

    bool operator==(const RouteState &o) const {
        return location == o.location && fullPath == o.fullPath && pathParameters == o.pathParameters &&
               extra == o.extra && matched == o.matched;
    }
    bool operator!=(const RouteState &o) const { return !(*this == o); }
};

// A route's path pattern: literal segments and ":name" segments that take one segment each.
class RoutePattern {
public:
    RoutePattern() = default;
    explicit RoutePattern(const QString &pattern);

    QString pattern() const { return m_pattern; }
    int segmentCount() const { return int(m_segments.size()); }

    // Matches the first segmentCount() segments of `segments`; the values of the ":name"
    // segments go to `params` (percent-decoded). An empty segment never fills a parameter.
    bool matchPrefix(const QStringList &segments, QMap<QString, QString> &params) const;
    // The path with the parameters filled in; nullopt when one is missing.
    std::optional<QString> build(const QMap<QString, QString> &params) const;

    // "a/b" + "c" -> "/a/b/c"; an absolute child replaces the parent.
    static QString join(const QString &parent, const QString &child);
    // Splits a path into its segments (no empty ones; a trailing "/" is ignored).
    static QStringList segmentsOf(const QString &path);

private:
    QString m_pattern;
    QStringList m_segments;
};

// Splits a location into its path (normalised: leading "/", no trailing "/") and its query.
struct ParsedLocation {
    QString path;
    QMap<QString, QString> query;
    QString location;  // normalised path + "?" + the original query text, when there is one
};
ParsedLocation parseLocation(const QString &location);

}  // namespace platform
