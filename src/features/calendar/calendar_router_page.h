#pragma once

#include "features/calendar/calendar_route_choice.h"

#include <QtWidgets/QWidget>

namespace core {
class AppContext;
}

namespace calendar {

// The calendar tab: shows what CalendarRouteChoice picks for the session and its selected store,
// anew whenever the session changes.
class CalendarRouterPage : public QWidget {
    Q_OBJECT
public:
    using Choice = CalendarRouteChoice;

    explicit CalendarRouterPage(core::AppContext &context, QWidget *parent = nullptr);

    const Choice &choice() const { return m_choice; }
    QWidget *content() const { return m_content; }

    void refresh();

private:
    QWidget *build(const Choice &choice) const;

    core::AppContext &m_context;
    Choice m_choice;
    QWidget *m_content = nullptr;
};

namespace detail {

// The page of a flow that has no desktop calendar yet.
class FlowNotImplemented : public QWidget {
    Q_OBJECT
public:
    FlowNotImplemented(const QString &title, const QString &message, const QString &flow, const QString &businessId,
                       bool english, QWidget *parent = nullptr);

    QString title;
    QString message;
    QString flow;
    QString businessId;
};

}  // namespace detail

}  // namespace calendar
