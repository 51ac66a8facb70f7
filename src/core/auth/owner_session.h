#pragma once

#include "core/auth/auth_service.h"
#include "core/auth/owner_access.h"
#include "core/auth/owner_repository.h"
#include "core/auth/owner_state.h"
#include "core/auth/store_context.h"
#include "platform/ui/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <optional>

namespace docs {
class Firestore;
}

namespace l10n {
class AppLocalizations;
}  // namespace l10n

namespace core {

// Who is signed in and what that user may do: follows the authentication state, insists on a
// verified address for password accounts, reads the user's owner access document, picks the
// store to work on and answers the feature questions screens ask. One per run.
class OwnerSession : public platform::ChangeNotifier {
    Q_OBJECT
public:
    OwnerSession(platform::AuthClient &authClient, docs::Firestore &db, QObject *parent = nullptr);
    ~OwnerSession() override;

    // Follows the authentication state for the rest of the run. Called once.
    void start();
    // Makes a store of the user's own access the selected one, completed from its business
    // document, and remembers it for the next start. Throws AppError for a store the access
    // does not grant.
    QCoro::Task<> selectStore(StoreContext store);
    // Signs out; the session is reset unless the sign-out itself fails (which reaches the caller).
    QCoro::Task<> signOut();
    QCoro::Task<> resendVerification();
    // Resolves the current user again (after OwnerState::loadFailed). A failure to reach the
    // backend is also tried again by itself, less often each time (2 s doubling up to 30 s),
    // so a desk started while the server was down goes on once it is back.
    void retry();
    bool retriesByItself() const { return m_autoRetry.isActive(); }

    OwnerState state() const { return m_state; }
    const std::optional<OwnerAccess> &access() const { return m_access; }
    const std::optional<StoreContext> &selectedStore() const { return m_selectedStore; }
    // The trimmed, lower-cased e-mail whose access document was read last.
    const std::optional<QString> &email() const { return m_email; }
    // Why resolving the sign-in failed, in the state loadFailed; empty otherwise.
    const QString &failure() const { return m_failure; }

    bool magacinEnabled() const;
    bool payEnabled() const;
    bool includeOthersInPayrollEnabled() const;
    bool loyaltyEnabled() const;
    bool isFeatureEnabled(const QString &key) const;

    // The local setting that keeps the selected store's business path across restarts.
    static QString currentStorePathKey() { return QStringLiteral("current_store_path"); }

    // The sign-in page's notice for OwnerState::loadFailed and its retry button.
    static QString loadFailedNotice(const l10n::AppLocalizations *l10n, const QString &failure);
    static QString retryLabel(const l10n::AppLocalizations *l10n);

private:
    void onAuthChanged(const std::optional<platform::AuthUser> &user);
    QCoro::Task<> handleAuth(platform::AuthUser user, quint64 run);
    QCoro::Task<> resolve(platform::AuthUser user, quint64 run);
    void syncDefaultLanguageFromOwnerDoc();
    QCoro::Task<> ensureSelectedStore(quint64 run);
    void reset();
    void setState(OwnerState state);
    const FeatureFlags &features() const;

    AuthService m_auth;
    OwnerRepository m_repository;
    platform::AuthStateSubscription m_authSubscription;

    OwnerState m_state = OwnerState::signedOut;
    std::optional<OwnerAccess> m_access;
    std::optional<StoreContext> m_selectedStore;
    std::optional<QString> m_email;
    QString m_failure;

    // Every authentication event and every reset starts a new run; a run that has been
    // overtaken applies nothing. Store choices are counted the same way.
    quint64 m_run = 0;
    quint64 m_storeChoice = 0;
    QTimer m_autoRetry;
    int m_autoRetryMs = 0;
};

}  // namespace core
