#pragma once

#include <QtWidgets/QWidget>

namespace calendar {

// The frame of the calendar's own pages ("/calendar", "/calendar/overview",
// "/calendar/reservation/:docId"): it shows the navigator that holds them.
class CalendarFlowScope : public QWidget {
    Q_OBJECT
public:
    explicit CalendarFlowScope(QWidget *navigator, QWidget *parent = nullptr);
    QWidget *navigator() const { return m_navigator; }

private:
    QWidget *m_navigator;
};

}  // namespace calendar
