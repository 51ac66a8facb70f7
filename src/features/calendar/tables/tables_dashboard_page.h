#pragma once

// The calendar tab of a business that seats guests at tables: one day, one zone, and the zone's
// floor plan with every table coloured by its reservations of that day. The page owns the
// controller for as long as it is shown; the view shows what the controller holds.

#include "features/calendar/tables/tables_dashboard_controller.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;

namespace core {
class AppContext;
}
namespace platform {
class CircularProgress;
}

namespace calendar {

namespace tables_dashboard {

class FloorplanViewport;

// A colour dot and its label.
class LegendDot : public QWidget {
    Q_OBJECT
public:
    LegendDot(const QColor &color, const QString &label, QWidget *parent = nullptr);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

// One day of the strip: the weekday's abbreviation over the day's number.
class DayCell : public QAbstractButton {
    Q_OBJECT
public:
    DayCell(const QDate &day, bool selected, QWidget *parent = nullptr);
    QDate day() const { return m_day; }
    bool isSelectedDay() const { return m_selected; }
    QSize sizeHint() const override { return QSize(46, 44); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QDate m_day;
    bool m_selected;
};

// The month's choosable days, from today on in the current month; a past month says so.
class DayStrip : public QWidget {
    Q_OBJECT
public:
    explicit DayStrip(QWidget *parent = nullptr);
    // `onSelectDay` empty: the days cannot be chosen.
    void setValues(const QDate &month, const QDate &selectedDay, std::function<void(const QDate &)> onSelectDay);
    QList<DayCell *> cells() const;

private:
    QScrollArea *m_scroll;
    QLabel *m_past;
    QWidget *m_row = nullptr;
    QDate m_month;
    QDate m_selected;
    QDate m_today;
    std::function<void(const QDate &)> m_onSelectDay;
};

// The zone chips, the month with its arrows, and the day strip.
class TopBar : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(QWidget *parent = nullptr);

    std::function<void()> onPrevMonth;
    std::function<void()> onNextMonth;
    std::function<void(const QDate &)> onSelectDay;
    std::function<void(const QString &)> onSelectZone;

    void setValues(const QDate &month, const QDate &selectedDay, const QList<ZoneVm> &zones,
                   const std::optional<QString> &selectedZoneId, bool busy);
    DayStrip *dayStrip() const { return m_days; }

private:
    QScrollArea *m_chipsScroll;
    QWidget *m_chips = nullptr;
    QList<QPair<QString, QString>> m_shownZones;
    QToolButton *m_prev;
    QToolButton *m_next;
    QLabel *m_monthLabel;
    DayStrip *m_days;
};

class TablesDashboardView : public QWidget {
    Q_OBJECT
public:
    explicit TablesDashboardView(TablesDashboardController &controller, QWidget *parent = nullptr);
    void refresh();
    FloorplanViewport *viewport() const { return m_viewport; }
    TopBar *topBar() const { return m_topBar; }

private:
    void onTableTap(const QString &tableId);

    TablesDashboardController &m_controller;
    QToolButton *m_refresh;
    TopBar *m_topBar;
    platform::CircularProgress *m_reservationsProgress;
    FloorplanViewport *m_viewport;
};

}  // namespace tables_dashboard

class TablesDashboardPage : public QWidget {
    Q_OBJECT
public:
    TablesDashboardPage(core::AppContext &context, const base::BusinessPath &business, QWidget *parent = nullptr);
    ~TablesDashboardPage() override;

    TablesDashboardController &controller() const { return *m_controller; }
    tables_dashboard::TablesDashboardView *view() const { return m_view; }

private:
    TablesDashboardController *m_controller;
    tables_dashboard::TablesDashboardView *m_view;
};

}  // namespace calendar
