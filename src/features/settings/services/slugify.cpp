/*
 * Makes ids from names, tells apart ids that collide, and checks the form of an id. The steps are
 * independent: slugifyNameToId neither looks at taken ids nor guards against an empty result.
 */
#include "features/settings/services/slugify.h"

#include <QtCore/QRegularExpression>

namespace settings {

QString slugifyNameToId(const QString &name) {
    QString s = name.toLower().trimmed();
    // These letters must be replaced before the pattern below turns them into dashes: "Šišanje &
    // Đon" becomes "sisanje-djon".
    s.replace(QChar(u'č'), QLatin1Char('c'));
    s.replace(QChar(u'ć'), QLatin1Char('c'));
    s.replace(QChar(u'š'), QLatin1Char('s'));
    s.replace(QChar(u'đ'), QLatin1String("dj"));
    s.replace(QChar(u'ž'), QLatin1Char('z'));
    static const QRegularExpression other(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression dashes(QStringLiteral("-{2,}"));
    s.replace(other, QStringLiteral("-"));
    s.replace(dashes, QStringLiteral("-"));
    // Runs are already single dashes, so removing one character at each end is enough.
    if (s.startsWith(QLatin1Char('-'))) s.remove(0, 1);
    if (s.endsWith(QLatin1Char('-'))) s.chop(1);
    return s;
}

QString ensureUniqueId(const QString &id, const QSet<QString> &takenIds) {
    if (!takenIds.contains(id)) return id;
    // The set is finite, so the loop ends: with "a" and "a-2" taken, "a" gives "a-3".
    for (int n = 2;; ++n) {
        const QString candidate = id + QLatin1Char('-') + QString::number(n);
        if (!takenIds.contains(candidate)) return candidate;
    }
}

bool isValidServiceId(const QString &id) {
    static const QRegularExpression valid(QStringLiteral("^[a-z0-9]+(?:-[a-z0-9]+)*$"));
    return valid.match(id).hasMatch();
}

}  // namespace settings
