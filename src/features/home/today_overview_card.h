#pragma once

#include "features/home/today_overview.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QStackedLayout;

namespace core {
class AppContext;
class LiveReservationsFeed;
}  // namespace core

namespace home {

class HomeSurface;

// "Danas": today's figures of the selected store, counted afresh (the day from the clock) whenever
// the live reservations change, with the button that opens the calendar.
class TodayOverviewCard : public QWidget {
    Q_OBJECT
public:
    TodayOverviewCard(core::AppContext &context, std::function<void()> onOpenCalendar, QWidget *parent = nullptr);

    const TodayOverview &overview() const { return m_overview; }
    void refresh();

private:
    core::AppContext &m_context;
    core::LiveReservationsFeed *m_feed;
    TodayOverview m_overview;
    QStackedLayout *m_content;
    QLabel *m_pending;
    QLabel *m_confirmed;
    QLabel *m_done;
    QLabel *m_sentence;
    QLabel *m_noShow;
    QLabel *m_cancelled;
};

}  // namespace home
