/*
 * Keeps one scroll offset between 0 and the current extent and tells listeners when it moves. The
 * view reports its extent through setDimensions, and jumps and animation steps clamp against it,
 * so until the first report every target becomes 0. A jump, a new animation, detach, dispose and
 * destruction each stop a running animation first.
 */
#include "platform/ui/scroll_controller.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>

#include <algorithm>

namespace platform {

ScrollController::ScrollController(QObject *parent) : ChangeNotifier(parent) {}

ScrollController::~ScrollController() { stopAnimation(); }

void ScrollController::attach() { m_attached = true; }

void ScrollController::detach() {
    stopAnimation();
    m_attached = false;
}

// A running animation goes on, since each of its steps clamps against the extent of that moment.
// With the offset at 300 and a new extent of 200, the offset becomes 200 and listeners are told; a
// new extent that leaves the offset alone notifies nobody.
void ScrollController::setDimensions(double maxScrollExtent, double viewportDimension) {
    m_maxExtent = std::max(0.0, maxScrollExtent);
    m_viewport = std::max(0.0, viewportDimension);
    const double clamped = std::clamp(m_offset, 0.0, m_maxExtent);
    if (clamped != m_offset) {
        m_offset = clamped;
        notifyListeners();
    }
}

void ScrollController::jumpTo(double offset) {
    stopAnimation();
    const double clamped = std::clamp(offset, 0.0, m_maxExtent);
    if (clamped == m_offset) return;
    m_offset = clamped;
    notifyListeners();
}

void ScrollController::animateTo(double offset, int durationMs) {
    stopAnimation();
    const double target = std::clamp(offset, 0.0, m_maxExtent);
    if (durationMs <= 0 || target == m_offset) {
        jumpTo(target);
        return;
    }
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(m_offset);
    animation->setEndValue(target);
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double next = std::clamp(v.toDouble(), 0.0, m_maxExtent);
        if (next == m_offset) return;
        m_offset = next;
        notifyListeners();
    });
    m_animation = animation;
    // It deletes itself once it ends or is stopped, and the QPointer then turns null.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool ScrollController::isAnimating() const {
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void ScrollController::stopAnimation() {
    if (m_animation) {
        QVariantAnimation *a = m_animation;
        // Cleared first, so handlers reached from stop() already see isAnimating() as false.
        m_animation = nullptr;
        a->stop();
    }
}

void ScrollController::dispose() {
    stopAnimation();
    m_attached = false;
}

}  // namespace platform
