/*
 * Holds the process's one notifier and implements the variants that need no system service.
 * instance() creates it on first use, through the registered factory or else createWithoutTray().
 * Failures are queued to the event loop, so a caller gets failed() only after show() has returned.
 */
#include "platform/desktop/desktop_notifier.h"

#include "platform/desktop/freedesktop_notifier.h"

#include <QtCore/QMetaObject>

namespace platform {

namespace {
std::unique_ptr<DesktopNotifier> &slot() {
    static std::unique_ptr<DesktopNotifier> notifier;
    return notifier;
}
std::function<std::unique_ptr<DesktopNotifier>()> &factory() {
    static std::function<std::unique_ptr<DesktopNotifier>()> f;
    return f;
}
}  // namespace

DesktopNotifier &DesktopNotifier::instance() {
    // The factory must not return null, as the result is dereferenced. One registered after this
    // point has no effect until the slot is empty again.
    if (!slot()) slot() = factory() ? factory()() : createWithoutTray();
    return *slot();
}

// The previous notifier is destroyed here, so references from instance() must not be kept across
// this call.
void DesktopNotifier::setInstance(std::unique_ptr<DesktopNotifier> notifier) { slot() = std::move(notifier); }

void DesktopNotifier::setDefaultFactory(std::function<std::unique_ptr<DesktopNotifier>()> f) {
    factory() = std::move(f);
}

std::unique_ptr<DesktopNotifier> DesktopNotifier::createWithoutTray() {
#ifdef ZD_HAVE_DBUS
    if (FreedesktopNotifier::serverPresent()) return std::make_unique<FreedesktopNotifier>();
#endif
    return std::make_unique<NoDesktopNotifier>();
}

void NoDesktopNotifier::show(const DesktopNotification &n) {
    // Copied because the queued call runs when the caller's notification may be gone.
    const QString id = n.id;
    // Reported after the call returns, as a real system's refusal would be.
    QMetaObject::invokeMethod(
        this, [this, id] { emit failed(id, QStringLiteral("Obavještenja sistema nisu dostupna na ovom računaru.")); },
        Qt::QueuedConnection);
}

void RecordingDesktopNotifier::show(const DesktopNotification &n) {
    if (!m_failure.isEmpty()) {
        const QString id = n.id, message = m_failure;
        QMetaObject::invokeMethod(
            this, [this, id, message] { emit failed(id, message); }, Qt::QueuedConnection);
        return;
    }
    // Refused notifications never get here, so shown() lists only accepted ones.
    m_shown << n;
}

void RecordingDesktopNotifier::destroy(const QString &id) { m_destroyed << id; }

QStringList RecordingDesktopNotifier::open() const {
    QStringList ids;
    // Only destroy() takes an id off this list; close() just emits the signal.
    for (const DesktopNotification &n : m_shown)
        if (!m_destroyed.contains(n.id)) ids << n.id;
    return ids;
}

}  // namespace platform
