#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <thread>

namespace cloud {

// Waits on a connection of its own for the database's notifications on `channels` and calls
// `heard(channel, payload)` on its thread for each; also calls heard("", "") about once a second
// and after a lost connection came back, so that a notification missed meanwhile only delays
// what follows it. Stops (and joins) in its destructor.
class PgListener {
public:
    using Heard = std::function<void(const QString &channel, const QString &payload)>;
    PgListener(QString url, QStringList channels, Heard heard);
    ~PgListener();
    PgListener(const PgListener &) = delete;
    PgListener &operator=(const PgListener &) = delete;

private:
    void run();

    QString m_url;
    QStringList m_channels;
    Heard m_heard;
    std::atomic<bool> m_stop{false};
    int m_wakePipe[2] = {-1, -1};  // written on stop, so that the wait ends at once
    std::thread m_thread;
};

}  // namespace cloud
