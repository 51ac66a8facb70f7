#pragma once

// Dragging the calendar's day strip sideways with a pressed pointer, as a finger drags a list:
// which pointers may do it, when a press becomes a drag rather than a tap on a day, and where
// the strip is while it is dragged.

#include <QtCore/QtGlobal>

#include <optional>

class QPointingDevice;

namespace calendar::detail {

enum class StripPointerKind { Mouse, Touch, Stylus, InvertedStylus, Trackpad, Unknown };

// The kind of the device an input event came from; a missing device reads as a mouse (the
// events a test or the platform makes up without one behave like the mouse's).
StripPointerKind stripPointerKindOf(const QPointingDevice *device);

class DesktopDateStripDrag {
public:
    // Touch, both ends of a stylus, a trackpad and the mouse drag the strip; only the primary
    // button does (a finger or a pen comes as the primary button).
    static bool dragsWith(StripPointerKind kind, Qt::MouseButton button);

    // A press at horizontal position `x` (any fixed frame, e.g. the screen) while the strip is
    // at `offset`; false when this pointer or button does not drag.
    bool press(StripPointerKind kind, Qt::MouseButton button, double x, double offset);
    // A move of the pressed pointer: none while it stays within `threshold` of the press (it
    // may still be a tap), else the strip's new offset, limited to 0..`maxExtent`. Once the
    // pointer has gone past the threshold it is a drag until the release, even back home.
    std::optional<double> move(double x, double maxExtent, double threshold);
    // The pointer is lifted: true when it was a drag, so the release must not tap a day.
    bool release();
    bool pressed() const { return m_pressed; }
    bool dragging() const { return m_dragging; }

private:
    bool m_pressed = false;
    bool m_dragging = false;
    double m_pressX = 0;
    double m_pressOffset = 0;
};

}  // namespace calendar::detail
