#pragma once

// The owner's chat over the real local backend: the demo-like salon "business_banja_luka/alpha"
// with one reservation and its conversation, the desk's run signed in as its owner, and a count
// of the chat functions the desk calls (with a way to make one of them fail).

#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"

#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

namespace chattests {

inline const QString kReservationPath = testsupport::kAlpha + QStringLiteral("/reservations_slots/r1");

class ChatBackend {
public:
    // The reservation's fields besides the seeded chat (when `extra` is given they are added).
    explicit ChatBackend(const QVariantMap &extra = {});
    ~ChatBackend();

    testsupport::TestCloud &cloud() { return *m_cloud; }
    testsupport::TestContext &ctx() { return *m_ctx; }

    // The conversation: a client message yesterday at 18:05, the owner's answer at 18:20, and
    // the client's message today at 07:45, unread.
    static QVariantMap seededChat();
    std::optional<QVariantMap> fields(const QString &path);
    QVariantMap messages() { return fields(kReservationPath).value_or(QVariantMap()).value("chat_messages").toMap(); }
    // A message of the client, written as the client's side writes it.
    void clientWrites(const QString &id, const QString &text);

    // How often each function was called since the start.
    int calls(const QString &name) const {
        QMutexLocker lock(&m_mutex);
        return m_calls.value(name);
    }
    // From now on `name` fails with this message (before doing anything); "" ends that.
    void failFunction(const QString &name, const QString &message);

    // Files below the media folder, as keys.
    QStringList mediaFiles() const;
    void putMediaFile(const QString &key);

private:
    void countCalls(const QString &name);

    std::unique_ptr<testsupport::TestCloud> m_cloud;
    std::unique_ptr<testsupport::TestContext> m_ctx;
    // The functions run on the backend's workers.
    mutable QMutex m_mutex;
    QMap<QString, int> m_calls;
    QMap<QString, QString> m_failures;
};

}  // namespace chattests
