#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace platform {

struct DesktopNotification {
    QString id;  // the caller's (a fresh UUID per notification)
    QString title;
    QString body;
    bool silent = false;
};

// Notifications of the operating system. show() does not wait: a notification that cannot be
// shown is reported through failed(), never thrown. clicked() and closed() name the
// notification by its id. destroy() closes it in the system and forgets it.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    // What stands behind it: "freedesktop", "tray", "none" or "recording".
    virtual QString backendName() const = 0;
    virtual bool isAvailable() const { return true; }
    // The application name notifications are shown under.
    virtual void setup(const QString &appName) { m_appName = appName; }
    QString appName() const { return m_appName; }

    virtual void show(const DesktopNotification &notification) = 0;
    virtual void destroy(const QString &id) = 0;

    // One per process, as the system's notification service knows one application by its name:
    // the one set, else the platform's best one.
    static DesktopNotifier &instance();
    static void setInstance(std::unique_ptr<DesktopNotifier> notifier);
    // How the platform's best one is made (the screen library adds the tray fallback).
    static void setDefaultFactory(std::function<std::unique_ptr<DesktopNotifier>()> factory);
    // The freedesktop server when one answers on the session bus, else none.
    static std::unique_ptr<DesktopNotifier> createWithoutTray();

signals:
    void clicked(const QString &id);
    void closed(const QString &id);
    void failed(const QString &id, const QString &message);

protected:
    explicit DesktopNotifier(QObject *parent = nullptr) : QObject(parent) {}

private:
    QString m_appName;
};

// Where the system shows no notifications: every one fails, with a readable reason.
class NoDesktopNotifier : public DesktopNotifier {
    Q_OBJECT
public:
    QString backendName() const override { return QStringLiteral("none"); }
    bool isAvailable() const override { return false; }
    void show(const DesktopNotification &notification) override;
    void destroy(const QString &) override {}
};

// Keeps what it was asked to do, for tests; clicks and closes are played by the test.
class RecordingDesktopNotifier : public DesktopNotifier {
    Q_OBJECT
public:
    QString backendName() const override { return QStringLiteral("recording"); }
    void show(const DesktopNotification &notification) override;
    void destroy(const QString &id) override;

    QList<DesktopNotification> shown() const { return m_shown; }
    QStringList destroyed() const { return m_destroyed; }
    // Ids shown and not destroyed yet.
    QStringList open() const;
    // A failure for every later show() (the platform refusing), or none for "".
    void failWith(const QString &message) { m_failure = message; }
    void click(const QString &id) { emit clicked(id); }
    void close(const QString &id) { emit closed(id); }

private:
    QList<DesktopNotification> m_shown;
    QStringList m_destroyed;
    QString m_failure;
};

}  // namespace platform
