/*
 * Sends desktop notifications over D-Bus and turns the server's signals back into this program's
 * own ids. The server names a notification by a number that arrives only in the asynchronous reply
 * to Notify, so show() records the pair of ids in two hashes when that reply comes. The signal
 * handlers look ids up in one hash and destroy() in the other, so both must change together.
 */
#include "platform/desktop/freedesktop_notifier.h"

#ifdef ZD_HAVE_DBUS

#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

namespace platform {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
}  // namespace

FreedesktopNotifier::FreedesktopNotifier(const QDBusConnection &bus) : m_bus(bus) {
    // The SLOT strings are resolved at run time, so these signatures must stay in step with the
    // slots and with the signal arguments.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

bool FreedesktopNotifier::serverPresent(const QDBusConnection &bus) {
    if (!bus.isConnected() || !bus.interface()) return false;
    // A server that is not running still counts if the bus can start it on demand; a failed query
    // counts as absent.
    if (bus.interface()->isServiceRegistered(kService)) return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kService);
}

void FreedesktopNotifier::show(const DesktopNotification &n) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    if (n.silent) hints.insert(QStringLiteral("suppress-sound"), true);
    else hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    // The casts here and in the argument list fix the D-Bus types: urgency travels as a byte, and
    // a plain int would be sent as another type.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    // Servers may read the body as markup; names and messages from outside stay plain text.
    call << appName() << uint(0) << QString() << n.title << n.body.toHtmlEscaped()
         << QStringList{QStringLiteral("default"), QStringLiteral("Otvori")} << hints << int(-1);
    const QString id = n.id;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            emit failed(id, reply.error().message().isEmpty() ? reply.error().name() : reply.error().message());
            return;
        }
        const uint serverId = reply.value();
        // destroy() came before the reply. For example, destroy("a") stores "a"; when reply 7
        // arrives, 7 is closed at once and never enters the hashes, so no closed("a") follows.
        if (m_destroyBeforeShown.remove(id)) {
            m_bus.asyncCall(
                QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"))
                << serverId);
            return;
        }
        m_byServerId.insert(serverId, id);
        m_serverIds.insert(id, serverId);
    });
}

void FreedesktopNotifier::destroy(const QString &id) {
    if (!m_serverIds.contains(id)) {
        m_destroyBeforeShown.insert(id);
        return;
    }
    // Both entries go before the close request, so the NotificationClosed signal it causes finds
    // no id and closed() is not emitted.
    const uint serverId = m_serverIds.take(id);
    m_byServerId.remove(serverId);
    m_bus.asyncCall(QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"))
                    << serverId);
}

void FreedesktopNotifier::onActionInvoked(uint serverId, const QString &) {
    // An unknown number gives an empty id and is ignored. The entry stays in place, so a later
    // close is still reported.
    const QString id = m_byServerId.value(serverId);
    if (!id.isEmpty()) emit clicked(id);
}

void FreedesktopNotifier::onClosed(uint serverId, uint) {
    const QString id = m_byServerId.take(serverId);
    if (id.isEmpty()) return;
    m_serverIds.remove(id);
    emit closed(id);
}

}  // namespace platform

#endif
