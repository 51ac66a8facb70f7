#pragma once

#include "features/calendar/common/employee_mini.h"
#include "features/calendar/day/timeline/time_grid_painter.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>

namespace calendar {

// Off hours over the whole area, each lane's working windows of the day over them.
struct EmployeeWorkingHoursPainter {
    QDateTime day;
    // Compared as one list object, not by content: the timeline keeps its list while the lanes stay.
    QList<EmployeeMini> employees;
    double laneWidth = 0;
    double hourHeight = 72;
    int startHour = 7;
    int endHour = 22;
    QColor workingColor;
    QColor offHoursColor;

    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const EmployeeWorkingHoursPainter &old) const;
};

}  // namespace calendar
