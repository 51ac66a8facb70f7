/*
 * Tallies one day's reservations by status and words the result. `of` takes the day's list and the
 * loading flag from the feed and passes them to `count`; `sentence` then works from the finished
 * tallies alone.
 */
#include "features/home/today_overview.h"

#include "l10n/app_localizations.h"

namespace home {

TodayOverview TodayOverview::count(const QList<core::LiveReservation> &today, bool feedLoading) {
    TodayOverview o;
    o.loading = feedLoading && today.isEmpty();
    for (const core::LiveReservation &r : today) {
        const QString status = r.data.value(QStringLiteral("status")).toString();
        // The match is exact, and a missing status reads as an empty string. A status outside
        // these five is counted nowhere, so the five tallies can add up to less than
        // `today.size()`.
        if (status == QStringLiteral("pending")) ++o.pending;
        else if (status == QStringLiteral("confirmed")) ++o.confirmed;
        else if (status == QStringLiteral("done")) ++o.done;
        else if (status == QStringLiteral("no_show")) ++o.noShow;
        else if (status == QStringLiteral("cancelled")) ++o.cancelled;
    }
    return o;
}

TodayOverview TodayOverview::of(const core::LiveReservationsFeed &feed, const QDateTime &now) {
    return count(feed.reservationsOfDay(now), feed.loading());
}

QString TodayOverview::sentence(const l10n::AppLocalizations &l10n) const {
    if (pending >= 1)
        return QStringLiteral("Imaš ") + QString::number(pending) +
               QStringLiteral(" rezervacija koje čekaju reakciju.");
    if (confirmed >= 1)
        return QStringLiteral("Danas imaš ") + QString::number(confirmed) + QStringLiteral(" potvrđenih rezervacija.");
    return l10n.text(QStringLiteral("Trenutno nema potvrđenih rezervacija."),
                     QStringLiteral("There are currently no confirmed reservations."));
}

}  // namespace home
