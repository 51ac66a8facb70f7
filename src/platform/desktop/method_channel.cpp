/*
 * Routes named calls to handlers kept in one process-wide table keyed by channel name. Channel
 * objects hold just a name, so a handler installed later also serves channels created before it.
 */
#include "platform/desktop/method_channel.h"

#include "shared/base/app_error.h"

#include <QtCore/QHash>

namespace platform {

namespace {
QHash<QString, MethodChannel::Handler> &handlers() {
    static QHash<QString, MethodChannel::Handler> map;
    return map;
}
}  // namespace

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments) const {
    // Taken as a copy, so a handler may replace or remove itself while it runs. An unknown channel
    // yields an empty function, which the next test catches.
    const Handler handler = handlers().value(m_name);
    if (!handler)
        throw base::AppError::plain(QStringLiteral("MissingPluginException(No implementation found for method %1 on "
                                                   "channel %2)")
                                        .arg(method, m_name));
    co_return handler(method, arguments);
}

void MethodChannel::setHandler(const QString &channel, Handler handler) {
    if (handler) handlers().insert(channel, std::move(handler));
    else handlers().remove(channel);
}

void playAlertSound() {
    const MethodChannel channel(QStringLiteral("desktop_notifications"));
    // Started and left alone: a failure (no native side) is the expected answer and is ignored.
    channel.invokeMethod(QStringLiteral("playAlertSound")).then([](const QVariant &) {}, [](const std::exception &) {});
}

}  // namespace platform
