#pragma once

#include "core/utils/live_reservations_feed.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace l10n {
class AppLocalizations;
}

namespace home {

// Today's figures of the selected store on the home page, counted from the live reservations
// that start on today's local day (any status; the listener has trimmed and lower-cased them).
struct TodayOverview {
    bool loading = false;  // still loading and nothing for today yet: a progress ring instead
    int pending = 0;
    int confirmed = 0;
    int done = 0;
    int noShow = 0;
    int cancelled = 0;

    static TodayOverview count(const QList<core::LiveReservation> &today, bool feedLoading);
    // The day of `now` from the feed.
    static TodayOverview of(const core::LiveReservationsFeed &feed, const QDateTime &now);

    // Pending wins over confirmed; neither gives the "no confirmed" line.
    QString sentence(const l10n::AppLocalizations &l10n) const;
    QString noShowText() const { return QStringLiteral("No show: ") + QString::number(noShow); }
    QString cancelledText() const { return QStringLiteral("Otkazane: ") + QString::number(cancelled); }
};

}  // namespace home
