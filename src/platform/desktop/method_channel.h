#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <qcoro/qcorotask.h>

#include <functional>

namespace platform {

// A named channel of calls to the native side of the application. A call that no handler
// answers fails with a MissingPluginException text, as it does where the native side is absent.
class MethodChannel {
public:
    using Handler = std::function<QVariant(const QString &method, const QVariant &arguments)>;

    explicit MethodChannel(QString name) : m_name(std::move(name)) {}
    QString name() const { return m_name; }

    // The answer of the channel's handler; throws base::AppError when none answers.
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) const;

    // Installs (or, with an empty handler, removes) the native side of a channel.
    static void setHandler(const QString &channel, Handler handler);

private:
    QString m_name;
};

// Asks the channel "desktop_notifications" to play the alert sound, without waiting. Nothing on
// the desktop answers it by default; its failure is ignored.
void playAlertSound();

}  // namespace platform
