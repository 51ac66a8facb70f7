/*
 * Drives a sign-in from the authentication event to a selected store. Each event with a user
 * starts a detached handleAuth run, which awaits resolve and turns its exceptions into loadFailed;
 * resolve checks the address, reads the access document and has ensureSelectedStore pick a store
 * before the state becomes allowed. An event without a user resets the session. Since these
 * coroutines can overlap, m_run and m_storeChoice number the runs and the store choices, and a run
 * or choice resuming after an await compares its number before it applies a result.
 */
#include "core/auth/owner_session.h"

#include "core/auth/owner_doc.h"
#include "core/local/app_locale_manager.h"
#include "l10n/app_localizations.h"
#include "platform/auth/auth_exception.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/model/docs_error.h"
#include "platform/tasks/task_failures.h"
#include "shared/base/app_error.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace core {

namespace {

constexpr int kFirstAutoRetryMs = 2000;
constexpr int kMaxAutoRetryMs = 30000;

// The backend out of reach (not an answer it gave): worth trying again without being asked.
bool isUnreachable(const std::exception &e) {
    if (const auto *d = dynamic_cast<const docs::DocsError *>(&e))
        return d->code() == QLatin1String("unavailable") || d->code() == QLatin1String("deadline-exceeded");
    if (const auto *a = dynamic_cast<const platform::AuthException *>(&e))
        return a->code() == QLatin1String("network-request-failed");
    // Any other failure starts no timer; the session then waits for retry() or the next
    // authentication event.
    return false;
}

}  // namespace

OwnerSession::OwnerSession(platform::AuthClient &authClient, docs::Firestore &db, QObject *parent)
    : ChangeNotifier(parent), m_auth(authClient), m_repository(db) {
    // Fires once per failure: each failed run arms it again with its own delay.
    m_autoRetry.setSingleShot(true);
    connect(&m_autoRetry, &QTimer::timeout, this, [this] {
        if (m_state == OwnerState::loadFailed) retry();
    });
}

OwnerSession::~OwnerSession() = default;

void OwnerSession::start() {
    m_authSubscription =
        m_auth.authChanges(this, [this](const std::optional<platform::AuthUser> &user) { onAuthChanged(user); });
}

// Takes the same way as an authentication event, so it gets a new run number, and it resets the
// session when nobody is signed in any more.
void OwnerSession::retry() { onAuthChanged(m_auth.client().currentUser()); }

void OwnerSession::onAuthChanged(const std::optional<platform::AuthUser> &user) {
    if (!user) {
        reset();
        return;
    }
    m_autoRetry.stop();  // this run tries again itself if it fails the same way
    // Runs are not awaited by anyone: the task ends on its own and applies its result only
    // while it is still the latest run.
    platform::startDetached(handleAuth(*user, ++m_run), QStringLiteral("Handling a sign-in"));
}

QCoro::Task<> OwnerSession::handleAuth(platform::AuthUser user, quint64 run) {
    // The session may be destroyed while the task is suspended; the pointer then turns null and
    // must be tested before a member is touched.
    QPointer<OwnerSession> self(this);
    QString failure;
    bool unreachable = false;
    try {
        co_await resolve(std::move(user), run);
        // The delay starts over after a run that ended without an exception, whatever state it
        // reached; notOwner or inactive count too.
        if (self && m_run == run) m_autoRetryMs = 0;
        co_return;
    } catch (const std::exception &e) {
        failure = base::AppError::messageOf(e);  // the sign-in page shows it after its own notice
        unreachable = isUnreachable(e);
    } catch (...) {
        // Something not derived from std::exception carries no message, and it leaves unreachable
        // false, so no automatic retry follows.
        failure = QStringLiteral("?");
    }
    // Left in "loading" the sign-in page would show nothing and offer nothing; it shows this
    // state with the reason and a retry instead.
    if (!self || m_run != run) co_return;
    m_failure = failure;
    if (unreachable) {
        // From 0 the doubling gives 0, which the clamp lifts to 2000; then come 4000, 8000 and
        // 16000, and 32000 is cut to 30000.
        m_autoRetryMs = std::clamp(m_autoRetryMs * 2, kFirstAutoRetryMs, kMaxAutoRetryMs);
        m_autoRetry.start(m_autoRetryMs);
    }
    // Comes last, so that listeners already find the failure text and, through retriesByItself(),
    // the running timer.
    setState(OwnerState::loadFailed);
}

QCoro::Task<> OwnerSession::resolve(platform::AuthUser user, quint64 run) {
    QPointer<OwnerSession> self(this);
    // The pointer is tested first, so m_run is not read from a destroyed session. Needed after
    // each await below, before members are used again.
    const auto stale = [&self, run] { return !self || self->m_run != run; };

    m_failure.clear();
    setState(OwnerState::loading);

    if (user.providerIds.contains(QStringLiteral("password"))) {
        platform::AuthClient *client = &m_auth.client();
        co_await client->reload();
        if (stale()) co_return;
        // Read again after the reload because `user` was copied before it and may still carry the
        // old verified flag.
        const std::optional<platform::AuthUser> current = client->currentUser();
        if (current && !current->emailVerified) {
            setState(OwnerState::emailUnverified);
            co_return;
        }
    }

    const QString key = OwnerDoc::idForEmail(user.email);
    // A blank address would give the path "owners/" with no document id, so it ends here without a
    // read.
    if (key.isEmpty()) {
        setState(OwnerState::notOwner);
        co_return;
    }

    if (m_email == key && m_access && m_state == OwnerState::allowed) {
        syncDefaultLanguageFromOwnerDoc();
        co_return;
    }

    std::optional<OwnerAccess> access = co_await m_repository.fetchOwnerByEmailDoc(key);
    if (stale()) co_return;
    // A store chosen under another user's access never stays selected.
    if (m_email != key) m_selectedStore.reset();
    // Stored even when nothing was found, so the access of an earlier read does not live on.
    m_access = std::move(access);
    m_email = key;

    if (!m_access) {
        setState(OwnerState::notOwner);
        co_return;
    }
    if (!m_access->active) {
        setState(OwnerState::inactive);
        co_return;
    }
    // Entries that are switched off or lack a path or flow are left out by stores(), so a filled
    // list can still end here.
    if (m_access->stores().isEmpty()) {
        setState(OwnerState::noAccess);
        co_return;
    }

    syncDefaultLanguageFromOwnerDoc();
    // Awaited before the state turns to allowed, so listeners reacting to that state find the
    // store already selected.
    co_await ensureSelectedStore(run);
    if (stale()) co_return;
    setState(OwnerState::allowed);
}

void OwnerSession::syncDefaultLanguageFromOwnerDoc() {
    if (!m_access || !m_access->defaultLanguage) return;
    const QString language = m_access->defaultLanguage->trimmed();
    if (language.isEmpty()) return;
    // Only stored: the running locale stays, the language applies from the next start on.
    auto &settings = platform::SettingsStore::instance();
    // An unchanged language causes no write; a setting not stored yet compares unequal and is
    // written.
    if (settings.getString(AppLocaleManager::settingsKey()) != language)
        settings.setString(AppLocaleManager::settingsKey(), language);
}

QCoro::Task<> OwnerSession::ensureSelectedStore(quint64 run) {
    if (!m_access) co_return;
    const std::optional<QString> saved = platform::SettingsStore::instance().getString(currentStorePathKey());
    const QList<StoreContext> stores = m_access->stores();
    if (stores.isEmpty()) co_return;

    // The first store is the default; the saved path wins only while the access still grants it.
    // With stores A and B, a saved B picks B, a saved C picks A.
    StoreContext pick = stores.first();
    if (saved) {
        for (const StoreContext &store : stores) {
            if (store.businessPath == *saved) {
                pick = store;
                break;
            }
        }
    }
    // Selected before the business document is read, so a store is there meanwhile, with the
    // switches of its access entry: all off.
    m_selectedStore = pick;
    // If selectStore is called during the read it takes a higher number, and the automatic pick is
    // then dropped.
    const quint64 choice = ++m_storeChoice;

    QPointer<OwnerSession> self(this);
    StoreContext hydrated = co_await m_repository.hydrateStore(pick);
    if (!self || m_run != run || m_storeChoice != choice) co_return;
    m_selectedStore = hydrated;
    platform::SettingsStore::instance().setString(currentStorePathKey(), hydrated.businessPath);
}

QCoro::Task<> OwnerSession::selectStore(StoreContext store) {
    // Only a store of the user's own access: a caller cannot open a business the owner access
    // document does not grant (and the role always comes from that document).
    std::optional<StoreContext> granted;
    if (m_access) {
        for (const StoreContext &candidate : m_access->stores()) {
            if (candidate.businessPath == store.businessPath) {
                // Only the path of the argument counts; names, flow and category are taken from
                // the granted entry as well.
                granted = candidate;
                break;
            }
        }
    }
    if (!granted) throw base::AppError::exception(QStringLiteral("Nemaš pristup ovoj radnji."));

    QPointer<OwnerSession> self(this);
    // The run number is read, not raised: choosing a store starts no run, but one begun during the
    // read must cancel the choice.
    const quint64 run = m_run;
    const quint64 choice = ++m_storeChoice;
    StoreContext hydrated = co_await m_repository.hydrateStore(*granted);
    // A sign-in, a sign-out or a later choice since then wins.
    if (!self || m_run != run || m_storeChoice != choice) co_return;
    m_selectedStore = hydrated;
    platform::SettingsStore::instance().setString(currentStorePathKey(), hydrated.businessPath);
    // The state does not change here, so listeners are told directly instead of through setState.
    notifyListeners();
}

QCoro::Task<> OwnerSession::signOut() {
    QPointer<OwnerSession> self(this);
    co_await m_auth.signOut();
    if (self) reset();
}

QCoro::Task<> OwnerSession::resendVerification() { co_await m_auth.sendVerificationEmail(); }

void OwnerSession::reset() {
    m_autoRetry.stop();
    m_autoRetryMs = 0;
    // Raising both numbers makes runs and choices still waiting drop their results; a slow read
    // cannot bring the former user's data back.
    ++m_run;
    ++m_storeChoice;
    m_state = OwnerState::signedOut;
    m_access.reset();
    m_selectedStore.reset();
    m_email.reset();
    m_failure.clear();
    // Sent once, after all fields are cleared, so listeners do not see a half-reset session.
    notifyListeners();
}

void OwnerSession::setState(OwnerState state) {
    m_state = state;
    notifyListeners();
}

// While an access is loaded this refers into m_access, so the reference must not be kept across a
// reset or a new sign-in.
const FeatureFlags &OwnerSession::features() const { return m_access ? m_access->features : FeatureFlags::empty(); }

// Either side is enough: the switch of the selected business or the person's own feature. Without
// a selected store only the latter counts.
bool OwnerSession::magacinEnabled() const {
    return (m_selectedStore && m_selectedStore->magacinEnabled) || features().magacin();
}

bool OwnerSession::payEnabled() const { return (m_selectedStore && m_selectedStore->payEnabled) || features().pay(); }

bool OwnerSession::includeOthersInPayrollEnabled() const {
    return (m_selectedStore && m_selectedStore->includeOthersEnabled) || features().includeOthersInPayroll();
}

// Has no counterpart among the store switches, so the person's own features decide alone.
bool OwnerSession::loyaltyEnabled() const { return features().loyalty(); }

bool OwnerSession::isFeatureEnabled(const QString &key) const { return features().isEnabled(key); }

QString OwnerSession::loadFailedNotice(const l10n::AppLocalizations *l10n, const QString &failure) {
    const l10n::AppLocalizations::Texts texts{
        .bs = QStringLiteral("Provjera pristupa nije uspjela: %1"),
        .en = QStringLiteral("Checking your access failed: %1"),
        .sr = QStringLiteral("Provera pristupa nije uspela: %1"),
        .srLatn = QString(),
    };
    // Without localizations the "bs" text serves, so the notice can be shown in any case.
    const QString pattern = l10n ? l10n->text(texts) : texts.bs;
    return pattern.arg(failure);
}

QString OwnerSession::retryLabel(const l10n::AppLocalizations *l10n) {
    const QString bs = QStringLiteral("Pokušaj ponovo");
    return l10n ? l10n->text(bs, QStringLiteral("Try again")) : bs;
}

}  // namespace core
