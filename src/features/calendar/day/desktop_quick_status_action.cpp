/*
 * Maps a reservation's status text to the labelled status changes offered for it, and tells which
 * of them must wait for the start. Incoming statuses are trimmed and lower-cased before they are
 * compared, so " Pending " counts as "pending".
 */
#include "features/calendar/day/desktop_quick_status_action.h"

namespace calendar::detail {

QList<DesktopQuickStatusAction> quickStatusActions(const QString &status, bool english) {
    const QString s = status.trimmed().toLower();
    const auto t = [english](const char *bs, const char *en) {
        return english ? QString::fromUtf8(en) : QString::fromUtf8(bs);
    };
    if (s == QLatin1String("pending"))
        return {{t("Prihvati", "Accept"), QStringLiteral("confirmed")}, {t("Odbij", "Deny"), QStringLiteral("denied")}};
    if (s == QLatin1String("confirmed"))
        return {{t("Završi", "Finish"), QStringLiteral("done")},
                {QStringLiteral("No-show"), QStringLiteral("no_show")},
                {t("Otkaži", "Cancel"), QStringLiteral("cancelled")}};
    return {};
}

bool isBlockStatus(const QString &status) {
    const QString s = status.trimmed().toLower();
    return s == QLatin1String("blocked") || s == QLatin1String("block");
}

bool quickStatusEnabled(const DesktopQuickStatusAction &action, bool started) {
    // Compared exactly, which suits the lower-case statuses the list above produces; confirming,
    // denying and cancelling stay enabled before the start.
    if (action.status == QLatin1String("done") || action.status == QLatin1String("no_show")) return started;
    return true;
}

}  // namespace calendar::detail
