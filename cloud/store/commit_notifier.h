#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace cloud {

// Tells the other servers of a shared database which scopes moved ("<sequence> <scope>" words on
// the commits' channel), from a connection and thread of its own. A transaction that notifies
// holds the database's one notification lock through its commit, so one per commit put every
// commit of every server in one line there; this sends the words gathered meanwhile together,
// one notification at a time per server, after the commits they tell of are acknowledged. Words
// that cannot be sent are dropped: the other servers find those commits by their periodic check
// (about once a second), and every read asks the database anyway.
class CommitNotifier {
public:
    CommitNotifier(QString url, QString channel);
    ~CommitNotifier();  // sends what is waiting (once), then stops
    CommitNotifier(const CommitNotifier &) = delete;
    CommitNotifier &operator=(const CommitNotifier &) = delete;

    void tell(const QString &scope, qint64 sequence);

    // Notification payloads of at most kMostBytes, each holding whole words, one a line (a
    // scope's backslashes and line ends escaped); wordsOf() reads one back, the single
    // unescaped word of a server of an earlier version included.
    static QStringList payloads(const QList<QPair<QString, qint64>> &words);
    // nullopt for a payload it cannot read (it wakes everything instead).
    static std::optional<QList<QPair<QString, qint64>>> wordsOf(const QString &payload);
    static constexpr qsizetype kMostBytes = 7000;  // the database refuses payloads from 8000 bytes

private:
    void run();

    QString m_url;
    QString m_channel;
    // Standard ones: ThreadSanitizer follows their waits (not a QWaitCondition's on a QMutex).
    std::mutex m_mutex;
    std::condition_variable m_waiting;
    QList<QPair<QString, qint64>> m_words;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace cloud
