#pragma once

#include "platform/desktop/desktop_notifier.h"

#include <QtCore/QPointer>

class QSystemTrayIcon;

namespace platform {

// Notifications as balloon messages of an icon in the system tray, where there is a tray but no
// notification server. The tray shows one message at a time, so a click counts for the latest.
class TrayNotifier : public DesktopNotifier {
    Q_OBJECT
public:
    TrayNotifier();
    ~TrayNotifier() override;

    static bool trayPresent();

    QString backendName() const override { return QStringLiteral("tray"); }
    void setup(const QString &appName) override;
    void show(const DesktopNotification &notification) override;
    void destroy(const QString &id) override;

private:
    QSystemTrayIcon *m_tray;
    QString m_latest;
};

// Makes the platform's best notifier the process-wide default: the freedesktop server, else the
// tray, else none. The screen library does this when it is loaded.
std::unique_ptr<DesktopNotifier> createDefaultDesktopNotifier();

}  // namespace platform
