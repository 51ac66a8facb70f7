/*
 * Compares dotted version texts number by number and derives from that whether this build is too
 * old.
 */
#include "app/owner_runtime_decision.h"

#include "shared/base/value_readers.h"

#include <algorithm>

namespace app {

bool OwnerRuntimeDecision::updateRequired() const {
    return minimumVersion.has_value() && compareVersions(currentVersion, *minimumVersion) < 0;
}

QList<qint64> OwnerRuntimeDecision::parts(const QString &version) {
    QString core = version.trimmed();
    // "1.4.0-beta+12" becomes "1.4.0-beta" here and "1.4.0" on the next line.
    core = core.left(core.indexOf(QLatin1Char('+')));  // left(-1) keeps the whole text
    core = core.left(core.indexOf(QLatin1Char('-')));
    QList<qint64> parts;
    for (const QString &piece : core.split(QLatin1Char('.')))
        parts << base::parseIntegerText(piece.trimmed()).value_or(0);
    return parts;
}

int OwnerRuntimeDecision::compareVersions(const QString &a, const QString &b) {
    const QList<qint64> pa = parts(a);
    const QList<qint64> pb = parts(b);
    const qsizetype n = std::max(pa.size(), pb.size());
    // The first differing part decides: "1.10" against "1.9" compares 10 with 9 and gives 1, where
    // comparing the texts would give the opposite.
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 x = i < pa.size() ? pa[i] : 0;
        const qint64 y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace app
