/*
 * Sends news of commits to the other servers through PostgreSQL notifications, from one background
 * thread. tell() only queues a word under the mutex and wakes the thread; run() takes the whole
 * queue, packs it into payloads and sends them in one statement. wordsOf() is the receiving side's
 * inverse of payloads(), so the escaping and the line format must change together in both.
 */
#include "cloud/store/commit_notifier.h"

#include "cloud/store/pg_connection.h"

#include <QtCore/QDebug>

#include <chrono>
#include <memory>

namespace cloud {

namespace {
// Once stopping, what is waiting goes out only on an open connection and within this.
constexpr qint64 kLastWordsLimitMs = 1000;
constexpr int kRetryAfterMs = 200;

// A line end separates words in a payload, so one inside a scope becomes a backslash and "n". The
// backslash is doubled too, or a scope that really holds a backslash and "n" would read back as a
// line end.
QString escapedScope(const QString &scope) {
    QString out;
    out.reserve(scope.size());
    for (const QChar c : scope) {
        if (c == QLatin1Char('\\')) out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n')) out += QStringLiteral("\\n");
        else out += c;
    }
    return out;
}

std::optional<QString> unescapedScope(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\')) {
            out += text[i];
            continue;
        }
        // A backslash at the very end escapes nothing, so the text is refused.
        if (++i == text.size()) return std::nullopt;
        if (text[i] == QLatin1Char('\\')) out += QLatin1Char('\\');
        else if (text[i] == QLatin1Char('n')) out += QLatin1Char('\n');
        else return std::nullopt;
    }
    return out;
}
}  // namespace

CommitNotifier::CommitNotifier(QString url, QString channel) : m_url(std::move(url)), m_channel(std::move(channel)) {
    m_thread = std::thread(&CommitNotifier::run, this);
}

CommitNotifier::~CommitNotifier() {
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex, so the thread cannot miss the wake-up between testing its condition
        // and going to sleep.
        m_stop = true;
    }
    m_waiting.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void CommitNotifier::tell(const QString &scope, qint64 sequence) {
    {
        const std::lock_guard lock(m_mutex);
        m_words.push_back({scope, sequence});
    }
    m_waiting.notify_all();
}

QStringList CommitNotifier::payloads(const QList<QPair<QString, qint64>> &words) {
    QStringList out;
    QString current;
    qsizetype bytes = 0;
    for (const auto &[scope, sequence] : words) {
        const QString word = QString::number(sequence) + QLatin1Char(' ') + escapedScope(scope);
        const qsizetype size = word.toUtf8().size();
        // The 1 is the line end that would join the word. With three words of 3000 bytes, the
        // first two make 6001; the third would make 9002, over 7000, so it starts a new payload.
        if (!current.isEmpty() && bytes + 1 + size > kMostBytes) {
            out.push_back(std::exchange(current, {}));
            bytes = 0;
        }
        if (!current.isEmpty()) {
            current += QLatin1Char('\n');
            ++bytes;
        }
        current += word;
        bytes += size;
    }
    if (!current.isEmpty()) out.push_back(current);
    return out;
}

std::optional<QList<QPair<QString, qint64>>> CommitNotifier::wordsOf(const QString &payload) {
    QList<QPair<QString, qint64>> out;
    for (const QStringView line : QStringView(payload).split(QLatin1Char('\n'))) {
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        bool ok = false;
        // Only the first space divides, so a scope may hold spaces itself. A line with no number
        // before a space, an empty payload included, makes the whole payload unreadable.
        const qint64 sequence = space > 0 ? line.left(space).toLongLong(&ok) : 0;
        if (!ok) return std::nullopt;
        std::optional<QString> scope = unescapedScope(line.mid(space + 1));
        if (!scope) return std::nullopt;
        out.push_back({std::move(*scope), sequence});
    }
    return out;
}

void CommitNotifier::run() {
    std::unique_ptr<PgConnection> connection;
    bool warned = false;
    for (;;) {
        QList<QPair<QString, qint64>> words;
        bool stopping = false;
        {
            std::unique_lock lock(m_mutex);
            m_waiting.wait(lock, [this] { return !m_words.isEmpty() || m_stop; });
            // Takes everything queued and frees the mutex before the database work, so tell() does
            // not wait for a send.
            words = std::exchange(m_words, {});
            stopping = m_stop;
        }
        // While stopping no connection is opened, so without a working one the waiting words are
        // dropped.
        if (stopping && (!connection || connection->isBroken())) return;
        if (!words.isEmpty()) {
            try {
                if (!connection) connection = std::make_unique<PgConnection>(m_url);
                // One transaction for all of them that waits for no disk: the words are a hint,
                // the commits they tell of are on disk already.
                const QStringList texts = payloads(words);
                QList<PgParam> params{PgParam::text(m_channel)};
                // The last argument, true, limits the setting to this transaction. The channel is
                // $1, so the first payload is $2, the size of the list once it is added.
                QByteArray sql = "SELECT set_config('synchronous_commit', 'off', true)";
                for (const QString &text : texts) {
                    params.push_back(PgParam::text(text));
                    sql += ", pg_notify($1, $" + QByteArray::number(params.size()) + ")";
                }
                connection->exec(sql.constData(), params, stopping ? kLastWordsLimitMs : 0);
                warned = false;
            } catch (const PgError &e) {
                // Warns once per run of failures; a successful send arms the warning again.
                if (!warned) qWarning().noquote() << "store: cannot tell the other servers of commits:" << e.what();
                warned = true;
                // The words of this round are not queued again; the next round with words opens a
                // new connection.
                connection.reset();
                if (stopping) return;
                // Not in a spin while the database is away; what comes meanwhile goes together.
                std::unique_lock lock(m_mutex);
                // New words do not cut this pause short, only stopping does.
                m_waiting.wait_for(lock, std::chrono::milliseconds(kRetryAfterMs), [this] { return m_stop; });
            }
        }
        if (stopping) return;
    }
}

}  // namespace cloud
