/*
 * Runs one background thread that holds its own PostgreSQL connection, issues LISTEN for each
 * channel and hands what arrives to the callback. The loop connects if needed, waits on the socket
 * and the wake pipe, pings about once a second, then delivers. The destructor and the thread share
 * an atomic stop flag, and the callback runs on that thread, so a slow one delays both delivery
 * and destruction.
 */
#include "cloud/store/pg_listener.h"

#include "cloud/store/pg_connection.h"

#include <QtCore/QDebug>

#include <chrono>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace cloud {

namespace {
constexpr qint64 kPingLimitMs = 1000;
}  // namespace

PgListener::PgListener(QString url, QStringList channels, Heard heard)
    : m_url(std::move(url)), m_channels(std::move(channels)), m_heard(std::move(heard)) {
    // Without a pipe the thread still sees a stop, at the latest when its 100 ms poll runs out.
    if (::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) m_wakePipe[0] = m_wakePipe[1] = -1;
    m_thread = std::thread([this] { run(); });
}

PgListener::~PgListener() {
    // Set before the write, so that the woken loop finds it true.
    m_stop = true;
    if (m_wakePipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(m_wakePipe[1], &byte, 1);
    }
    if (m_thread.joinable()) m_thread.join();
    // Only after the join, since the thread polls the read end.
    for (const int fd : m_wakePipe)
        if (fd >= 0) ::close(fd);
}

void PgListener::run() {
    using Clock = std::chrono::steady_clock;
    std::unique_ptr<PgConnection> connection;
    auto lastTick = Clock::now();
    bool warned = false;
    while (!m_stop) {
        if (!connection || connection->isBroken()) {
            m_connected = false;
            try {
                connection = std::make_unique<PgConnection>(m_url);
                for (const QString &channel : m_channels) {
                    // Channel names are ours (fixed identifiers), never outside input.
                    const QByteArray listen = "LISTEN " + channel.toLatin1();
                    connection->run(listen.constData());
                }
                warned = false;
                m_connected = true;
                // After every LISTEN: a commit made before them sends nothing here, so an earlier
                // call would leave a gap.
                m_heard(QString(), QString::fromLatin1(kConnected));  // whatever came while nobody listened
            } catch (const PgError &e) {
                if (!warned) qWarning().noquote() << "store: cannot follow the database:" << e.what();
                warned = true;
                m_connected = false;
                connection.reset();
                // About half a second between attempts (10 × 50 ms), in slices because the pipe
                // cannot cut this sleep short.
                for (int i = 0; i < 10 && !m_stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
        }
        pollfd fds[2] = {{connection->socket(), POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        ::poll(fds, m_wakePipe[0] >= 0 ? 2 : 1, 100);
        bool tick = Clock::now() - lastTick > std::chrono::seconds(1);
        if (tick) {
            lastTick = Clock::now();
            // A database that stopped answering (paused, its machine hung) sends nothing that
            // would tell: ask it, briefly.
            try {
                connection->exec("SELECT 1", {}, kPingLimitMs);
            } catch (const PgError &e) {
                qWarning().noquote() << "store: the database does not answer:" << e.what();
                m_connected = false;
                continue;
            }
        }
        // Also what came in with the ping's answer.
        for (const auto &[channel, payload] : connection->takeNotifications()) {
            if (m_stop) break;
            m_heard(channel, payload);
        }
        if (tick && !m_stop) m_heard(QString(), QString());
    }
}

}  // namespace cloud
