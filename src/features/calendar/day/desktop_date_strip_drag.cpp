/*
 * Turns presses, moves and releases into scroll offsets for the day strip, without touching a
 * widget. A press records the pointer's position and the strip's offset, and later moves are
 * measured against that pair. The release ends the gesture and tells whether it was a drag.
 */
#include "features/calendar/day/desktop_date_strip_drag.h"

#include <QtGui/QPointingDevice>

#include <algorithm>
#include <cmath>

namespace calendar::detail {

StripPointerKind stripPointerKindOf(const QPointingDevice *device) {
    if (!device) return StripPointerKind::Mouse;
    switch (device->type()) {
    case QInputDevice::DeviceType::Mouse:
    case QInputDevice::DeviceType::Puck: return StripPointerKind::Mouse;
    case QInputDevice::DeviceType::TouchScreen: return StripPointerKind::Touch;
    case QInputDevice::DeviceType::TouchPad: return StripPointerKind::Trackpad;
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush:
        // Both ends share a device type; the pointer type alone tells the eraser.
        return device->pointerType() == QPointingDevice::PointerType::Eraser ? StripPointerKind::InvertedStylus
                                                                             : StripPointerKind::Stylus;
    default: return StripPointerKind::Unknown;
    }
}

bool DesktopDateStripDrag::dragsWith(StripPointerKind kind, Qt::MouseButton button) {
    return kind != StripPointerKind::Unknown && button == Qt::LeftButton;
}

bool DesktopDateStripDrag::press(StripPointerKind kind, Qt::MouseButton button, double x, double offset) {
    m_pressed = dragsWith(kind, button);
    m_dragging = false;
    m_pressX = x;
    m_pressOffset = offset;
    return m_pressed;
}

std::optional<double> DesktopDateStripDrag::move(double x, double maxExtent, double threshold) {
    if (!m_pressed) return std::nullopt;
    const double dx = x - m_pressX;
    if (!m_dragging && std::abs(dx) < threshold) return std::nullopt;
    m_dragging = true;
    // The content follows the pointer: a drag to the left brings later days in.
    return std::clamp(m_pressOffset - dx, 0.0, std::max(0.0, maxExtent));
}

bool DesktopDateStripDrag::release() {
    // Read before the flags are cleared.
    const bool dragged = m_pressed && m_dragging;
    m_pressed = false;
    m_dragging = false;
    return dragged;
}

}  // namespace calendar::detail
