/*
 * Matches and fills in route patterns and normalises locations, working on lists of path segments
 * with the empty ones dropped. Paths are split before percent-decoding and values are encoded
 * before joining, so a value that contains a slash stays one segment through build() and back
 * through matchPrefix().
 */
#include "platform/ui/route_state.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace platform {

RoutePattern::RoutePattern(const QString &pattern) : m_pattern(pattern), m_segments(segmentsOf(pattern)) {}

bool RoutePattern::matchPrefix(const QStringList &segments, QMap<QString, QString> &params) const {
    if (segments.size() < m_segments.size()) return false;
    // Values gather here and reach `params` once the whole pattern has matched, so a failed match
    // leaves the caller's map as it was.
    QMap<QString, QString> found;
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        const QString &want = m_segments[i];
        if (want.startsWith(u':')) {
            const QString value = QUrl::fromPercentEncoding(segments[i].toUtf8());
            if (value.isEmpty()) return false;
            found.insert(want.mid(1), value);
        } else if (want != segments[i]) {
            return false;
        }
    }
    for (auto it = found.cbegin(); it != found.cend(); ++it) params.insert(it.key(), it.value());
    return true;
}

std::optional<QString> RoutePattern::build(const QMap<QString, QString> &params) const {
    QStringList out;
    for (const QString &seg : m_segments) {
        if (seg.startsWith(u':')) {
            const QString v = params.value(seg.mid(1));
            // A missing key and an empty value both end here, in step with matchPrefix(), which
            // refuses an empty value.
            if (v.isEmpty()) return std::nullopt;
            out << QString::fromUtf8(QUrl::toPercentEncoding(v));
        } else {
            out << seg;
        }
    }
    return QStringLiteral("/") + out.join(u'/');
}

QString RoutePattern::join(const QString &parent, const QString &child) {
    if (child.startsWith(u'/')) return QStringLiteral("/") + segmentsOf(child).join(u'/');
    QStringList segs = segmentsOf(parent);
    segs << segmentsOf(child);
    return QStringLiteral("/") + segs.join(u'/');
}

QStringList RoutePattern::segmentsOf(const QString &path) { return path.split(u'/', Qt::SkipEmptyParts); }

// For example "docs/7/?a=1+2#x" gives the path "/docs/7", the query value "1 2" for "a" and the
// location "/docs/7?a=1+2".
ParsedLocation parseLocation(const QString &location) {
    ParsedLocation out;
    QString text = location.trimmed();
    QString fragmentless = text.section(u'#', 0, 0);
    const qsizetype q = fragmentless.indexOf(u'?');
    const QString rawPath = q < 0 ? fragmentless : fragmentless.left(q);
    const QString rawQuery = q < 0 ? QString() : fragmentless.mid(q + 1);
    out.path = QStringLiteral("/") + RoutePattern::segmentsOf(rawPath).join(u'/');
    // In a query "+" stands for a blank, as in every web form.
    QString queryText = rawQuery;
    // Done before decoding, so that an encoded plus (%2B) still comes out as a plus sign.
    queryText.replace(u'+', QStringLiteral("%20"));
    const QUrlQuery query(queryText);
    // A key that occurs twice keeps its last value.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) out.query.insert(key, value);
    out.location = rawQuery.isEmpty() ? out.path : out.path + u'?' + rawQuery;
    return out;
}

}  // namespace platform
