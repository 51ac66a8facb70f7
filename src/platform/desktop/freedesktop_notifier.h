#pragma once

#include "platform/desktop/desktop_notifier.h"

#ifdef ZD_HAVE_DBUS

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtDBus/QDBusConnection>

namespace platform {

// Notifications through the freedesktop notification server (org.freedesktop.Notifications on
// the session bus): what Linux desktops show. Clicking a notification (its default action)
// reports clicked(); the server closing it reports closed().
class FreedesktopNotifier : public DesktopNotifier {
    Q_OBJECT
public:
    explicit FreedesktopNotifier(const QDBusConnection &bus = QDBusConnection::sessionBus());

    static bool serverPresent(const QDBusConnection &bus = QDBusConnection::sessionBus());

    QString backendName() const override { return QStringLiteral("freedesktop"); }
    void show(const DesktopNotification &notification) override;
    void destroy(const QString &id) override;

private Q_SLOTS:
    void onActionInvoked(uint serverId, const QString &action);
    void onClosed(uint serverId, uint reason);

private:
    QDBusConnection m_bus;
    QHash<uint, QString> m_byServerId;
    QHash<QString, uint> m_serverIds;
    QSet<QString> m_destroyBeforeShown;  // destroyed while the server had not answered yet
};

}  // namespace platform

#endif
