/*
 * Shows notifications as tray messages and picks the default notifier for the process. A tray
 * click carries no id, so show() remembers the latest one and the click handler reports that.
 */
#include "platform/desktop/tray_notifier.h"

#include "platform/ui/icon.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QSystemTrayIcon>

namespace platform {

TrayNotifier::TrayNotifier() : m_tray(new QSystemTrayIcon) {
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull()) icon = materialIcon(QStringLiteral("notifications"));
    m_tray->setIcon(icon);
    connect(m_tray, &QSystemTrayIcon::messageClicked, this, [this] {
        if (!m_latest.isEmpty()) emit clicked(m_latest);
    });
}

TrayNotifier::~TrayNotifier() { delete m_tray; }

bool TrayNotifier::trayPresent() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayNotifier::setup(const QString &appName) {
    DesktopNotifier::setup(appName);
    m_tray->setToolTip(appName);
}

void TrayNotifier::show(const DesktopNotification &n) {
    if (!QSystemTrayIcon::supportsMessages()) {
        const QString id = n.id;
        // Queued so that failed() arrives after show() has returned, and is dropped if the
        // notifier is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, id] { emit failed(id, QStringLiteral("Sistemska traka ne prikazuje obavještenja.")); },
            Qt::QueuedConnection);
        return;
    }
    // The icon must be visible before it can show a message; it stays hidden until the first
    // notification.
    m_tray->show();
    m_latest = n.id;
    m_tray->showMessage(n.title, n.body, QSystemTrayIcon::Information);
}

void TrayNotifier::destroy(const QString &id) {
    // The balloon itself is not withdrawn; clicks on it are just no longer reported. An older id
    // changes nothing.
    if (id == m_latest) m_latest.clear();
}

std::unique_ptr<DesktopNotifier> createDefaultDesktopNotifier() {
    std::unique_ptr<DesktopNotifier> best = DesktopNotifier::createWithoutTray();
    // An unavailable notifier is still returned when there is no tray, so the caller gets an
    // object either way.
    if (best->isAvailable() || !TrayNotifier::trayPresent()) return best;
    return std::make_unique<TrayNotifier>();
}

namespace {
// The screen library brings the tray; from its loading on, the default may use it.
const bool kTrayFactoryRegistered = [] {
    DesktopNotifier::setDefaultFactory(createDefaultDesktopNotifier);
    return true;
}();
}  // namespace

}  // namespace platform
