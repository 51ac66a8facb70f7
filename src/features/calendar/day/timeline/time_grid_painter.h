#pragma once

// The painted layers of the day timeline's lanes area. Each is a plain value: its inputs, a
// paint step into a rectangle of a given size, and a repaint test against the previous value
// (the timeline keeps a layer's pixels while the test says nothing changed).

#include <QtCore/QSizeF>
#include <QtGui/QColor>

#include <cmath>

class QPainter;

namespace calendar {

namespace detail {
// Reals count as changed when either is not a number.
inline bool realDiffers(double a, double b) { return std::isnan(a) || std::isnan(b) || a != b; }
}  // namespace detail

// The hour and snap-step lines.
struct TimeGridPainter {
    double hourHeight = 72;
    int startHour = 7;
    int endHour = 22;
    int snapMinutes = 15;
    QColor color;

    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const TimeGridPainter &old) const;
};

}  // namespace calendar
