#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <thread>

namespace cloud {

// Waits on a connection of its own for the database's notifications on `channels` and calls
// `heard(channel, payload)` on its thread for each; also calls heard("", "") about once a second,
// and heard("", kConnected) whenever its connection is made (again), so that whoever keeps
// what the notifications keep fresh drops what it may have missed meanwhile. Stops (and joins)
// in its destructor.
class PgListener {
public:
    using Heard = std::function<void(const QString &channel, const QString &payload)>;
    PgListener(QString url, QStringList channels, Heard heard);
    ~PgListener();
    PgListener(const PgListener &) = delete;
    PgListener &operator=(const PgListener &) = delete;
    static constexpr const char *kConnected = "connected";

    // Whether its connection to the database is up (it finds a lost one within about a second).
    bool isConnected() const { return m_connected; }

private:
    void run();

    QString m_url;
    QStringList m_channels;
    Heard m_heard;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_connected{false};
    int m_wakePipe[2] = {-1, -1};  // written on stop, so that the wait ends at once
    std::thread m_thread;
};

}  // namespace cloud
