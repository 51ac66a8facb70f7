#pragma once

// Keeps every client's record (counts, totals, per-employee and per-service counts, history) and
// the client's index entry ("last", "stats") current with the reservations. It follows the
// store's commits, whoever made them (server functions, desks, admin commands), and brings the
// touched clients up to date on a thread of its own, so that neither the commit's answer nor the
// server's other requests wait for it; the clients of commits that come while it works are taken
// together in its next turn.
// Each update is derived from the client's reservations as they are (ClientRecordBuilder), so
// repeating it changes nothing; the fields the owner writes are left alone, and the client's
// name, e-mail and phone are filled only where the record has none.
//
// What was applied is remembered in the document "system/client_records" ("appliedThrough", the
// commit time of the last commit whose clients are up to date): a server stopped in between
// brings the clients of later reservations up to date when it starts again. Deleted
// reservations leave no trace to find that way: `rebuild` (the admin command
// rebuild-client-records) recomputes every record.

#include "cloud/http/cloud_part.h"
#include "cloud/store/document_store.h"
#include "shared/base/business_path.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <memory>
#include <optional>

namespace cloud {

class ClientRecordsKeeper : public QObject, public CloudPart {
    Q_OBJECT
public:
    explicit ClientRecordsKeeper(CloudContext &context);
    ~ClientRecordsKeeper() override;

    // One client of one business, from its reservations; writes only what differs. Throws
    // docs::DocsError.
    static void refresh(DocumentStore &store, const base::BusinessPath &business, const QString &clientId);
    // Every client that has reservations or a record in `business` (empty: every business).
    // Returns how many were looked at.
    static int rebuild(DocumentStore &store, const QString &business = {});
    static QString cursorPath() { return QStringLiteral("system/client_records"); }

    // Runs at once what the commits so far left to do, and returns when it is done (the keeper
    // runs it by itself). From any thread.
    void flush();

private:
    // On the keeper's thread.
    void onCommit(const CommitEvent &event);
    void schedule();
    void refreshDirty();
    void catchUpFromCursor();
    void writeCursor();
    void stopWork();
    // Runs `work` on the keeper's thread and waits for it.
    void runOnThread(const std::function<void()> &work);

    DocumentStore *m_store = nullptr;
    int m_observer = 0;
    QThread m_thread;
    QObject *m_work = nullptr;  // lives on m_thread: the observer's context, the timers' parent
    // Everything below is used on m_thread only.
    QSet<QString> m_dirty;  // business path "\n" client id
    docs::Timestamp m_dirtyThrough;
    bool m_scheduled = false;
    // The cursor is written at most every few seconds (each commit is a disk sync; a stop in
    // between only makes the next start derive a few clients again).
    std::optional<docs::Timestamp> m_unwrittenCursor;
    QTimer *m_cursorTimer = nullptr;
};

}  // namespace cloud
