/*
 * Converts field paths from and to text and uses them to get, set or remove values in nested maps.
 * fromDotted() splits at every dot and knows no quoting, while parseServerFormat() and
 * toServerFormat() handle backquoted names, which may hold dots, backquotes and backslashes. Both
 * parsers refuse empty names and write the error text only when the caller passes a place for it.
 * The three map functions do nothing for an empty path.
 */
#include "platform/docs/model/field_path.h"

namespace docs {

namespace {

// Tells whether a name can stand unquoted: ASCII letters, digits and underscores, with no digit
// first, so a1 passes and 1a does not.
bool isPlainSegment(const QString &s) {
    if (s.isEmpty()) return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0)) return false;
    }
    return true;
}

}  // namespace

FieldPath FieldPath::documentId() { return FieldPath{QStringLiteral("__name__")}; }

bool FieldPath::isDocumentId() const {
    return m_segments.size() == 1 && m_segments.first() == QLatin1String("__name__");
}

FieldPath FieldPath::child(const QString &segment) const {
    FieldPath p = *this;
    p.m_segments.push_back(segment);
    return p;
}

// A path counts as a prefix of itself, and an empty path is a prefix of every path.
bool FieldPath::isPrefixOf(const FieldPath &other) const {
    if (m_segments.size() > other.m_segments.size()) return false;
    for (qsizetype i = 0; i < m_segments.size(); ++i)
        if (m_segments.at(i) != other.m_segments.at(i)) return false;
    return true;
}

std::optional<FieldPath> FieldPath::fromDotted(const QString &dotted, QString *error) {
    if (dotted.isEmpty()) {
        if (error) *error = QStringLiteral("A field path must not be empty.");
        return std::nullopt;
    }
    // split() keeps empty parts, so a..b and a trailing dot each give an empty name, which is
    // refused below.
    const QStringList segments = dotted.split(QLatin1Char('.'));
    for (const QString &s : segments) {
        if (s.isEmpty()) {
            if (error) *error = QStringLiteral("Invalid field path \"%1\": a field name is empty.").arg(dotted);
            return std::nullopt;
        }
    }
    return FieldPath(segments);
}

std::optional<FieldPath> FieldPath::parseServerFormat(const QString &text, QString *error) {
    auto failure = [&](const QString &why) -> std::optional<FieldPath> {
        if (error) *error = QStringLiteral("Invalid field path \"%1\": %2").arg(text, why);
        return std::nullopt;
    };
    QStringList segments;
    QString current;
    bool quoted = false;     // inside backquotes
    bool wasQuoted = false;  // the current segment was quoted
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'\\') {
                if (i + 1 >= text.size()) return failure(QStringLiteral("it ends inside an escape."));
                // Whatever follows the backslash is taken as it is; stepping over it keeps an
                // escaped backquote from ending the name.
                current += text.at(++i);
            } else if (c == u'`') {
                quoted = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == u'`') {
            if (!current.isEmpty() || wasQuoted) return failure(QStringLiteral("a backquote inside a field name."));
            quoted = true;
            wasQuoted = true;
        } else if (c == u'.') {
            if (current.isEmpty()) return failure(QStringLiteral("a field name is empty."));
            segments.push_back(current);
            current.clear();
            wasQuoted = false;
        } else {
            if (wasQuoted) return failure(QStringLiteral("text after a quoted field name."));
            current += c;
        }
    }
    if (quoted) return failure(QStringLiteral("a backquote is not closed."));
    // Catches empty text, a trailing dot and an empty pair of backquotes at the end.
    if (current.isEmpty()) return failure(QStringLiteral("a field name is empty."));
    segments.push_back(current);
    return FieldPath(segments);
}

QString FieldPath::toServerFormat() const {
    QStringList out;
    out.reserve(m_segments.size());
    for (const QString &s : m_segments) {
        if (isPlainSegment(s)) {
            out.push_back(s);
            continue;
        }
        QString q = QStringLiteral("`");
        for (const QChar c : s) {
            if (c == u'`' || c == u'\\') q += u'\\';
            q += c;
        }
        q += u'`';
        out.push_back(q);
    }
    return out.join(QLatin1Char('.'));
}

QVariant valueAt(const QVariantMap &fields, const FieldPath &path) {
    if (path.isEmpty()) return QVariant();
    const QVariantMap *map = &fields;
    const QStringList &segs = path.segments();
    for (qsizetype i = 0; i + 1 < segs.size(); ++i) {
        auto it = map->constFind(segs.at(i));
        // The type must be checked before the cast below, which converts nothing; the pointer then
        // walks into the stored map without copying it.
        if (it == map->constEnd() || it->metaType().id() != QMetaType::QVariantMap) return QVariant();
        map = static_cast<const QVariantMap *>(it->constData());
    }
    return map->value(segs.last());
}

void setValueAt(QVariantMap &fields, const FieldPath &path, const QVariant &value) {
    if (path.isEmpty()) return;
    const QStringList &segs = path.segments();
    if (segs.size() == 1) {
        fields.insert(segs.first(), value);
        return;
    }
    QVariant &slot = fields[segs.first()];
    // A value that is not a map is replaced: setting a.b to 1 in {a: 5} gives {a: {b: 1}}.
    QVariantMap child = slot.metaType().id() == QMetaType::QVariantMap ? slot.toMap() : QVariantMap();
    slot = QVariant();  // drop our reference so that the child map is not copied on write
    setValueAt(child, FieldPath(segs.mid(1)), value);
    slot = child;
}

void removeValueAt(QVariantMap &fields, const FieldPath &path) {
    if (path.isEmpty()) return;
    const QStringList &segs = path.segments();
    if (segs.size() == 1) {
        fields.remove(segs.first());
        return;
    }
    auto it = fields.find(segs.first());
    // With a missing or non-map parent there is nothing to remove, and no parent is created.
    if (it == fields.end() || it->metaType().id() != QMetaType::QVariantMap) return;
    QVariantMap child = it->toMap();
    *it = QVariant();
    // A child emptied here stays as an empty map: removing a.b from {a: {b: 1}} leaves {a: {}}.
    removeValueAt(child, FieldPath(segs.mid(1)));
    *it = child;
}

}  // namespace docs
