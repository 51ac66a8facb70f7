// The owner access reader, the store context, and the sign-in session against a real backend.
#include "core/auth/feature_flags.h"
#include "core/auth/owner_access.h"
#include "core/auth/owner_doc.h"
#include "core/auth/owner_repository.h"
#include "core/auth/owner_session.h"
#include "core/auth/store_context.h"
#include "core/local/app_locale_manager.h"
#include "l10n/app_localizations.h"
#include "platform/auth/auth_client.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/firestore.h"
#include "shared/base/app_error.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>

// Checks how an owner's document turns into access rights and stores, and how the sign-in session
// moves between its states. The reader tests feed hand-built maps to FeatureFlags, OwnerAccess and
// StoreContext and need no server. The session tests create an account and seed documents in a
// TestCloud, then let a Desk sign in with its own clients and record the announced states in
// order. The settings folder and the backend are replaced for each data row, while inside one row
// the settings outlive a Desk, which is how a restart is played through. Accounts and records have
// to exist before the sign-in, because the session reads them as soon as it sees the user.
Q_DECLARE_METATYPE(core::OwnerState)

namespace core {
// How Qt Test prints a state.
char *toString(OwnerState state) { return qstrdup(qPrintable(toText(state))); }
}  // namespace core

using namespace base;
using namespace core;
using namespace l10n;

namespace {

// Fixes the stored type to 64 bits, the width of Firestore integers; a bare literal such as 7
// would make a QVariant holding an int.
QVariant integer(qint64 v) { return QVariant::fromValue<qint64>(v); }
// A valid QVariant that holds null, for a key that is present with a null value. A default
// QVariant() is invalid instead and stands for a missing key in these tests.
QVariant null() { return QVariant::fromValue(nullptr); }

// The values in extra go in last and replace the two defaults. With extra {"flow": 5} the entry
// carries the number 5 and not the flow argument, which the wrong-type rows depend on.
QVariantMap entry(const QString &path, const QString &flow, QVariantMap extra = {}) {
    QVariantMap m{{QStringLiteral("businessPath"), path}, {QStringLiteral("flow"), flow}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) m.insert(it.key(), it.value());
    return m;
}

// Already trimmed and in lower case, so the normalisation test can ask for the same record with a
// differently written address.
const QString kEmail = QStringLiteral("vlasnik@salon.ba");
const QString kPassword = QStringLiteral("lozinka1");
const QString kAlpha = QStringLiteral("business_banja_luka/alpha");
const QString kBeta = QStringLiteral("business_banja_luka/beta");

// Builds a record that is active and belongs to kEmail. Keys in extra replace these defaults:
// {"active": "true"} swaps the boolean for a text, and {"accessLevels": "owner"} discards the
// levels argument.
QVariantMap ownerDoc(const QVariantList &levels, QVariantMap extra = {}) {
    QVariantMap doc{
        {QStringLiteral("email"), kEmail}, {QStringLiteral("active"), true}, {QStringLiteral("accessLevels"), levels}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) doc.insert(it.key(), it.value());
    return doc;
}

// A free coroutine, so the pointer is copied into the coroutine frame. Were the provider lambda
// itself the coroutine, its capture would live in the lambda object and not in the frame. The
// client must outlive the returned task.
QCoro::Task<QString> tokenOf(platform::AuthClient *auth) { co_return co_await auth->idTokenForRequest(); }

// A document client of the backend that sends the requests as the user of `auth`.
std::unique_ptr<docs::Firestore> documentsAs(testsupport::TestCloud &cloud, platform::AuthClient *auth) {
    auto db = cloud.newClient();
    // Asks the client when the provider is called, not when the database client is built; Desk
    // builds its database client before anyone has signed in. The lambda keeps a raw pointer, so
    // auth has to outlive the requests made through db.
    db->setIdTokenProvider([auth] { return tokenOf(auth); });
    return db;
}

// A missing key reads as an empty text, so comparing with a non-empty path also proves that
// something was stored.
QString settingOf(const QString &key) { return platform::SettingsStore::instance().getString(key).value_or(QString()); }

// One run of the desk against the backend: its own clients and session, and every state the
// session announced, in order.
struct Desk {
    // The session works on both clients and the database client asks auth for its token, so they
    // are built in this order and taken down in reverse.
    std::unique_ptr<platform::AuthClient> auth;
    std::unique_ptr<docs::Firestore> db;
    std::unique_ptr<OwnerSession> session;
    // Filled by the lambda connected in the constructor. Tests clear it to look at one phase, for
    // example the states that follow a sign-out.
    QList<OwnerState> announced;

    explicit Desk(testsupport::TestCloud &cloud) {
        auth = std::make_unique<platform::AuthClient>(platform::AuthClientOptions{cloud.baseUrl(), {}, {}});
        db = documentsAs(cloud, auth.get());
        session = std::make_unique<OwnerSession>(*auth, *db);
        // Connected before start(), so the first announcement is recorded too. The lambda notes
        // the state at the time of the signal, and with the session as context object the
        // connection ends together with it.
        QObject::connect(session.get(), &OwnerSession::changed, session.get(),
                         [this] { announced << session->state(); });
        session->start();
    }
    // Members would otherwise be destroyed in reverse order of declaration, with announced going
    // first while the session could still signal into it. Resetting by hand removes the session
    // first, then the database client, then the auth client whose pointer the token provider
    // holds.
    ~Desk() {
        session.reset();
        db.reset();
        auth.reset();
    }

    // Signed out counts as unsettled because the session still shows that state between the
    // sign-in and its reaction to it; otherwise a wait right after signIn() could end at once. For
    // the same reason this cannot be used to wait for a sign-out.
    bool settled() const {
        const OwnerState s = session->state();
        return !announced.isEmpty() && s != OwnerState::loading && s != OwnerState::signedOut;
    }
    // Returns when the auth client has finished. The session may still be loading the owner's
    // record then, so use signInAndSettle() where the outcome matters.
    void signIn(const QString &email = kEmail) {
        testsupport::await(auth->signInWithEmailAndPassword(email, kPassword));
    }
    // Signs in and waits until the session has resolved the user.
    OwnerState signInAndSettle(const QString &email = kEmail) {
        signIn(email);
        // The result of the wait is dropped on purpose of the return value: after a timeout the
        // caller gets loading or signedOut, and its comparison then prints the state the session
        // was stuck in.
        testsupport::waitFor([this] { return settled(); }, 10000);
        return session->state();
    }
    // Answers for requests sent after everything pending now (sequential round trips on the same
    // clients), so that whatever was in flight has been answered and handled.
    void drain() {
        // One request after another, each sent when the previous one has been answered.
        // Source::Server asks the backend and not a local cache, since a cached answer would prove
        // nothing about pending requests. A refused read is as good as a successful one here,
        // hence the empty handler.
        for (int i = 0; i < 3; ++i) {
            try {
                testsupport::await(db->doc(QStringLiteral("owners/probe")).get(docs::Source::Server));
            } catch (const std::exception &) {
            }
        }
        // Lets handlers that were queued by the last answers run before the caller looks at the
        // session.
        QCoreApplication::processEvents();
    }
};

}  // namespace

// Qt Test runs the private slots, with init() and cleanup() around each data row. The _data
// functions run outside that pair, when m_cloud is null, so they may build values but must not
// seed anything.
class TstCoreAuth : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_settings;
    std::unique_ptr<testsupport::TestCloud> m_cloud;

    // Takes the path from OwnerDoc, so the seeded record lies where the address is looked up. The
    // record is filed under kEmail whatever the "email" field in doc says.
    void seedOwner(const QVariantMap &doc) { m_cloud->seed(OwnerDoc::pathForEmail(kEmail), doc); }

private slots:
    void init();
    void cleanup();

    void sessionReachesEveryState_data();
    void sessionReachesEveryState();
    void failedResolveIsShownAndRetried_data();
    void failedResolveIsShownAndRetried();
    void selectedStoreOutlivesRestartUntilAccessIsGone();
    void storeHydratedFromBusinessDocument();
    void signOutWhileResolvingEndsSignedOut();
    void ownerRecordReadUnderItsNormalisedEmail();

    void featureFlags_data();
    void featureFlags();
    void ownerAccessReadsTheDocument();
    void unreadableOwnerDoc_data();
    void unreadableOwnerDoc();
    void storesFromAccessLevels();
    void storeEntryWithWrongType_data();
    void storeEntryWithWrongType();
    void storeGetters_data();
    void storeGetters();
};

// Keys in "on" must be enabled and keys in "off" must not. They are lookup texts and need not be
// spelled as in the input, which lets a row test the trimming of the question as well as that of
// the data.
void TstCoreAuth::featureFlags_data() {
    QTest::addColumn<QVariant>("features");
    QTest::addColumn<QStringList>("on");
    QTest::addColumn<QStringList>("off");

    // The stored " pay " answers both to "pay" and to " pay ", so list items and the asked key are
    // both trimmed. Items that are blank after trimming add no feature, and asking for a blank key
    // gives false.
    QTest::newRow("list: trimmed texts, empty ones skipped")
        << QVariant(QVariantList{QStringLiteral(" pay "), QStringLiteral("io "), QString(), QStringLiteral("  ")})
        << QStringList{QStringLiteral("pay"), QStringLiteral("io"), QStringLiteral(" pay ")}
        << QStringList{QStringLiteral("loyalty"), QString(), QStringLiteral(" ")};
    QTest::newRow("list: numbers by their text form")
        << QVariant(QVariantList{integer(7)}) << QStringList{QStringLiteral("7")} << QStringList{};
    // Texts are compared without regard to case and outer spaces, so " DA " is on, as is "yes". A
    // number is on unless it is zero, which 0.5 shows, and null is off.
    QTest::newRow("map: loose booleans") << QVariant(QVariantMap{{QStringLiteral("pay"), QStringLiteral("yes")},
                                                                 {QStringLiteral("io"), integer(0)},
                                                                 {QStringLiteral("loyalty"), QStringLiteral("no")},
                                                                 {QStringLiteral("magacin"), QStringLiteral(" DA ")},
                                                                 {QStringLiteral("zc"), 0.5},
                                                                 {QStringLiteral("sD"), true},
                                                                 {QStringLiteral("mS"), null()}})
                                         << QStringList{QStringLiteral("pay"), QStringLiteral("magacin"),
                                                        QStringLiteral("zc"), QStringLiteral("sD")}
                                         << QStringList{QStringLiteral("io"), QStringLiteral("loyalty"),
                                                        QStringLiteral("mS")};
    // The key " " is blank once trimmed and is dropped although its value is true, so the empty
    // key stays off.
    QTest::newRow("map: keys trimmed") << QVariant(
                                              QVariantMap{{QStringLiteral(" pay "), true}, {QStringLiteral(" "), true}})
                                       << QStringList{QStringLiteral("pay")} << QStringList{QString()};
    // A bare text is not taken as a list of one item.
    QTest::newRow("text: no features") << QVariant(QStringLiteral("pay")) << QStringList{}
                                       << QStringList{QStringLiteral("pay")};
    QTest::newRow("missing: no features") << QVariant() << QStringList{} << QStringList{QStringLiteral("pay")};
}

void TstCoreAuth::featureFlags() {
    QFETCH(QVariant, features);
    QFETCH(QStringList, on);
    QFETCH(QStringList, off);
    const FeatureFlags flags = FeatureFlags::fromDynamic(features);
    for (const QString &key : on) QVERIFY2(flags.isEnabled(key), qPrintable(key));
    for (const QString &key : off) QVERIFY2(!flags.isEnabled(key), qPrintable(key));
    // Compared with the general lookup and not with a fixed value, so each row also checks that
    // the named getters read the keys "pay" and "io".
    QCOMPARE(flags.pay(), flags.isEnabled(QStringLiteral("pay")));
    QCOMPARE(flags.includeOthersInPayroll(), flags.isEnabled(QStringLiteral("io")));
}

void TstCoreAuth::ownerAccessReadsTheDocument() {
    const auto read = [](const QVariant &active) {
        QVariantMap doc{{QStringLiteral("defaultLanguage"), QStringLiteral("  en ")}};
        // An invalid QVariant leaves the key out altogether, which is how the missing "active" is
        // tested.
        if (active.isValid()) doc.insert(QStringLiteral("active"), active);
        return OwnerAccess::fromMap(doc);
    };
    // Only the boolean true activates an owner. The text "true" and the number 1, which would
    // switch a feature on, leave the owner inactive, as does a missing key.
    QVERIFY(read(true).active);
    QVERIFY(!read(QStringLiteral("true")).active);
    QVERIFY(!read(integer(1)).active);
    QVERIFY(!read(QVariant()).active);
    QCOMPARE(read(true).defaultLanguage, std::optional<QString>(QStringLiteral("en")));

    // Every optional key may be null; a blank language is none.
    const OwnerAccess nulls = OwnerAccess::fromMap({{QStringLiteral("accessLevels"), null()},
                                                    {QStringLiteral("assignedBusinesses"), null()},
                                                    {QStringLiteral("displayName"), null()},
                                                    {QStringLiteral("defaultLanguage"), QStringLiteral("  ")}});
    QVERIFY(nulls.accessLevels.isEmpty());
    QVERIFY(!nulls.defaultLanguage);
    QVERIFY(nulls.features == FeatureFlags::empty());

    const QVariantMap first = entry(QStringLiteral("business_a/one"), QStringLiteral("slots"));
    const QVariantMap second = entry(QStringLiteral("business_a/two"), QStringLiteral("date"));
    // The levels keep the order of the document, on which the choice of the first store rests. The
    // number in "assignedBusinesses" shows that the elements of that list may be other than texts,
    // although the value itself has to be a list.
    const OwnerAccess ordered = OwnerAccess::fromMap({{QStringLiteral("accessLevels"), QVariantList{first, second}},
                                                      {QStringLiteral("assignedBusinesses"), QVariantList{integer(3)}},
                                                      {QStringLiteral("email"), QStringLiteral("a@b.c")}});
    QCOMPARE(ordered.accessLevels, (QList<QVariantMap>{first, second}));
}

// Each row gives one optional key a value of the wrong type. Null is accepted for such keys, but a
// wrong type makes the whole document unreadable.
void TstCoreAuth::unreadableOwnerDoc_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // The map is empty, so it is refused for its type and not for what it holds.
    QTest::newRow("accessLevels as a map") << QStringLiteral("accessLevels") << QVariant(QVariantMap{});
    // The first element is a proper map and the second is not, so checking just the start of the
    // list would miss it.
    QTest::newRow("accessLevels element a text")
        << QStringLiteral("accessLevels") << QVariant(QVariantList{QVariantMap{}, QStringLiteral("x")});
    QTest::newRow("assignedBusinesses as a text")
        << QStringLiteral("assignedBusinesses") << QVariant(QStringLiteral("x"));
    QTest::newRow("displayName as a number") << QStringLiteral("displayName") << integer(1);
    QTest::newRow("email as a boolean") << QStringLiteral("email") << QVariant(true);
}

void TstCoreAuth::unreadableOwnerDoc() {
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    const QVariantMap doc{{QStringLiteral("active"), true}, {key, value}};
    // Written out as try and catch because the message matters too: it must name the offending
    // key, which the session later shows as its failure.
    try {
        OwnerAccess::fromMap(doc);
        QFAIL("the document was read");
    } catch (const AppError &e) {
        QVERIFY2(e.message().contains(key), qPrintable(e.message()));
    }
}

// Six entries go in and three stores come out, in the order of the record. Dropped are the entry
// without a flow, the one without a path and the one whose "active" is the boolean false.
void TstCoreAuth::storesFromAccessLevels() {
    OwnerAccess access;
    access.accessLevels = {
        entry(QStringLiteral("business_banja_luka/salon-ana"), QStringLiteral("slots"),
              {{QStringLiteral("role"), QStringLiteral("owner")}}),
        entry(QStringLiteral("business_a/no-flow"), QString()),
        entry(QString(), QStringLiteral("slots")),
        entry(QStringLiteral("business_a/switched-off"), QStringLiteral("slots"), {{QStringLiteral("active"), false}}),
        entry(QStringLiteral("business_a/named"), QStringLiteral("tables"),
              {{QStringLiteral("businessName"), QStringLiteral("Named")},
               {QStringLiteral("active"), QStringLiteral("false")},
               {QStringLiteral("countrySlug"), integer(387)},
               {QStringLiteral("categorySlug"), QStringLiteral("frizer")}}),
        entry(
            QStringLiteral("business_a/empty-name"), QStringLiteral("date"),
            {{QStringLiteral("displayName"), QString()}, {QStringLiteral("businessName"), QStringLiteral("Ignored")}}),
    };
    const QList<StoreContext> stores = access.stores();
    // The entry "named" stays although its "active" is the text "false": an entry is switched off
    // by the boolean alone. Checking the size first also keeps the indexes below in range.
    QCOMPARE(stores.size(), 3);

    const StoreContext &plain = stores[0];
    QCOMPARE(plain.businessPath, QStringLiteral("business_banja_luka/salon-ana"));
    QCOMPARE(plain.role, QStringLiteral("owner"));
    // The entry has no name at all, so the last part of its path, "salon-ana", serves as both
    // names.
    QCOMPARE(plain.displayName, QStringLiteral("salon-ana"));
    QCOMPARE(plain.businessName, QStringLiteral("salon-ana"));
    QCOMPARE(plain.effectiveDisplayName(), QStringLiteral("salon-ana"));
    // The entry sets none of the slugs, the shard, the category or the layout; these are the
    // values stores() fills in by itself.
    QCOMPARE(plain.countrySlug, QStringLiteral("ba"));
    QCOMPARE(plain.entitySlug, QStringLiteral("republika_srpska"));
    QCOMPARE(plain.dataShardId, QStringLiteral("ba_rs"));
    QCOMPARE(plain.categorySlug, QStringLiteral("unknown"));
    QCOMPARE(plain.categoryName, QStringLiteral("Unknown"));
    QCOMPARE(plain.calendarLayoutMode, QStringLiteral("standard"));
    QVERIFY(!plain.payEnabled && !plain.segmentedServicesEnabled && !plain.noGuestEnabled);

    const StoreContext &named = stores[1];
    // Without "displayName" the "businessName" of the entry supplies both names.
    QCOMPARE(named.displayName, QStringLiteral("Named"));
    QCOMPARE(named.businessName, QStringLiteral("Named"));
    // The number 387 is taken over in its text form, whereas a number in one of the keys of the
    // wrong-type test is an error.
    QCOMPARE(named.countrySlug, QStringLiteral("387"));
    QCOMPARE(named.categorySlug, QStringLiteral("frizer"));

    const StoreContext &emptyName = stores[2];
    // A "displayName" that is present but empty still counts as given, so "Ignored" is not used.
    // The effective name then comes from the id with hyphens turned into spaces: "empty-name"
    // becomes "empty name".
    QCOMPARE(emptyName.displayName, QString());
    QCOMPARE(emptyName.effectiveDisplayName(), QStringLiteral("empty name"));
}

void TstCoreAuth::storeEntryWithWrongType_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    for (const char *key : {"businessPath", "flow", "role", "categorySlug", "categoryName", "displayName"})
        QTest::newRow(key) << QString::fromLatin1(key) << integer(5);
    // Without "displayName" the business name is needed as its fallback, so its type matters in
    // this row.
    QTest::newRow("businessName without displayName") << QStringLiteral("businessName") << QVariant(QVariantMap{});
}

void TstCoreAuth::storeEntryWithWrongType() {
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    OwnerAccess access;
    // The key under test replaces the default of entry(): for "flow" the store gets 5 in place of
    // "slots". The path and flow are otherwise usable, so the wrong type is the reason for the
    // error and the entry is not merely skipped.
    access.accessLevels = {entry(QStringLiteral("business_a/b"), QStringLiteral("slots"), {{key, value}})};
    QVERIFY_THROWS_EXCEPTION(AppError, access.stores());

    // A wrong "businessName" is not looked at while "displayName" is there.
    access.accessLevels = {
        entry(QStringLiteral("business_a/b"), QStringLiteral("slots"),
              {{QStringLiteral("displayName"), QStringLiteral("D")}, {QStringLiteral("businessName"), integer(1)}})};
    // value(0) yields a default store when the list is empty, so a missing store shows up as a
    // failed comparison and not as an index out of range.
    QCOMPARE(access.stores().value(0).displayName, QStringLiteral("D"));
}

// The path is cut at its slashes: the first part is the collection, the last is the id, and the
// city is the collection without a leading "business_". For "business_banja_luka/salon-1" that
// gives "business_banja_luka", "salon-1" and "banja_luka".
void TstCoreAuth::storeGetters_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("reports");
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<bool>("employee");
    QTest::newRow("owner") << "business_banja_luka/salon-1"
                           << "owner"
                           << "business_banja_luka"
                           << "banja_luka"
                           << "salon-1" << true << false << false;
    QTest::newRow("manager, no prefix") << "sarajevo/x"
                                        << "manager"
                                        << "sarajevo"
                                        << "sarajevo"
                                        << "x" << true << false << false;
    // With two slashes the middle part "a" belongs to neither the collection nor the id, and a
    // collection that is just the prefix leaves an empty city. The role counts as an employee with
    // access to reports, but restricted ones.
    QTest::newRow("employee_plus") << "business_/a/b"
                                   << "employee_plus"
                                   << "business_"
                                   << ""
                                   << "b" << true << true << true;
    // Without a slash the whole path is collection, city and id at once. A plain employee is the
    // one role in this table that gets no reports.
    QTest::newRow("employee, bare id") << "solo"
                                       << "employee"
                                       << "solo"
                                       << "solo"
                                       << "solo" << false << false << true;
    // A role that is not recognised is treated as no employee and may see reports, so access is
    // withheld by naming a role and not granted by it.
    QTest::newRow("unknown role") << ""
                                  << "boss"
                                  << ""
                                  << ""
                                  << "" << true << false << false;
}

void TstCoreAuth::storeGetters() {
    QFETCH(QString, path);
    QFETCH(QString, role);
    StoreContext store;
    store.businessPath = path;
    store.role = role;
    // QTEST compares with the column of that name in the current row, so the expected values need
    // no QFETCH.
    QTEST(store.citySlugCollection(), "collection");
    QTEST(store.citySlug(), "city");
    QTEST(store.businessId(), "id");
    QTEST(store.canAccessReports(), "reports");
    QTEST(store.hasRestrictedReports(), "restricted");
    QTEST(store.isEmployee(), "employee");
}

void TstCoreAuth::init() {
    m_settings = std::make_unique<QTemporaryDir>();
    // Redirects the settings before a test creates a session or a locale manager, so that saved
    // paths and languages land in the temporary folder and one row does not see those of another.
    platform::SettingsStore::useFolder(m_settings->path());
    m_cloud = std::make_unique<testsupport::TestCloud>();
}

void TstCoreAuth::cleanup() {
    // Undoes init() in reverse order. Desks and clients are locals of the tests and are already
    // gone by now.
    m_cloud.reset();
    m_settings.reset();
}

void TstCoreAuth::sessionReachesEveryState_data() {
    QTest::addColumn<bool>("verified");
    QTest::addColumn<QVariantMap>("doc");  // empty: no owner record
    QTest::addColumn<OwnerState>("expected");
    QTest::addColumn<QString>("failure");

    const QVariantList oneStore{
        entry(kAlpha, QStringLiteral("slots"), {{QStringLiteral("role"), QStringLiteral("owner")}})};
    // The record would grant a store, so this row shows that an unverified address stops the
    // sign-in regardless of what the record allows.
    QTest::newRow("email unverified") << false << ownerDoc(oneStore) << OwnerState::emailUnverified << QString();
    QTest::newRow("no owner record") << true << QVariantMap() << OwnerState::notOwner << QString();
    // The text replaces the boolean of ownerDoc(), and the strict reading of "active" makes the
    // owner inactive despite a usable store.
    QTest::newRow("active is the text true")
        << true << ownerDoc(oneStore, {{QStringLiteral("active"), QStringLiteral("true")}}) << OwnerState::inactive
        << QString();
    // Three entries that fail for different reasons: no flow, no path, switched off. The owner is
    // active, so the result is noAccess and not inactive.
    QTest::newRow("no usable store") << true
                                     << ownerDoc({entry(kAlpha, QString()), entry(QString(), QStringLiteral("slots")),
                                                  entry(kBeta, QStringLiteral("slots"),
                                                        {{QStringLiteral("active"), false}})})
                                     << OwnerState::noAccess << QString();
    QTest::newRow("allowed") << true << ownerDoc(oneStore) << OwnerState::allowed << QString();
    // The text replaces the list of levels, so reading the record itself fails. The next row has a
    // readable record whose entry cannot be turned into a store; both must end in loadFailed and
    // name the key.
    QTest::newRow("unreadable record") << true
                                       << ownerDoc({}, {{QStringLiteral("accessLevels"), QStringLiteral("owner")}})
                                       << OwnerState::loadFailed << QStringLiteral("accessLevels");
    QTest::newRow("entry with a non-text role")
        << true << ownerDoc({entry(kAlpha, QStringLiteral("slots"), {{QStringLiteral("role"), integer(1)}})})
        << OwnerState::loadFailed << QStringLiteral("role");
}

void TstCoreAuth::sessionReachesEveryState() {
    QFETCH(bool, verified);
    QFETCH(QVariantMap, doc);
    QFETCH(OwnerState, expected);
    QFETCH(QString, failure);
    testsupport::createAccount(m_cloud->server(), kEmail, kPassword, verified);
    if (!doc.isEmpty()) seedOwner(doc);

    Desk desk(*m_cloud);
    // The session announces signedOut once after its start. Waiting for it fixes the beginning of
    // the sequence that is compared after the sign-in.
    QVERIFY(testsupport::waitFor([&] { return !desk.announced.isEmpty(); }));
    QCOMPARE(desk.announced, QList<OwnerState>{OwnerState::signedOut});
    QCOMPARE(toText(desk.session->state()), QStringLiteral("OwnerState.signedOut"));

    QCOMPARE(desk.signInAndSettle(), expected);
    // Compares the whole sequence, so a repeated or an extra state in between fails as well as a
    // wrong last one.
    QCOMPARE(desk.announced, (QList<OwnerState>{OwnerState::signedOut, OwnerState::loading, expected}));
    QVERIFY2(desk.session->failure().contains(failure), qPrintable(desk.session->failure()));
    // Needed beside the previous check, because every text contains the empty one: without it an
    // unexpected failure message would pass in the rows that expect none.
    QCOMPARE(desk.session->failure().isEmpty(), failure.isEmpty());
    QCOMPARE(desk.session->selectedStore().has_value(), expected == OwnerState::allowed);
    if (expected == OwnerState::allowed) {
        QCOMPARE(desk.session->email(), std::optional<QString>(kEmail));
        QCOMPARE(desk.session->selectedStore()->businessPath, kAlpha);
        // The store was picked by the session, not by a call of selectStore(), and its path is
        // saved all the same.
        QCOMPARE(settingOf(OwnerSession::currentStorePathKey()), kAlpha);
    }

    // Signing out resets at once and again when the authentication state follows.
    desk.announced.clear();
    testsupport::await(desk.session->signOut());
    // The second announcement follows the authentication state and may come after signOut() has
    // finished, so the list is compared once both have arrived.
    QVERIFY(testsupport::waitFor([&] { return desk.announced.size() >= 2; }));
    QCOMPARE(desk.announced, (QList<OwnerState>{OwnerState::signedOut, OwnerState::signedOut}));
    QVERIFY(!desk.session->access() && !desk.session->selectedStore() && !desk.session->email());
    QVERIFY(desk.session->failure().isEmpty());
}

// Both rows run the same outage; they differ in whether retry() is called after the server is
// back.
void TstCoreAuth::failedResolveIsShownAndRetried_data() {
    QTest::addColumn<bool>("pressRetry");
    QTest::newRow("retried by hand") << true;
    QTest::newRow("retried by itself") << false;
}

void TstCoreAuth::failedResolveIsShownAndRetried() {
    testsupport::createAccount(m_cloud->server(), kEmail, kPassword);
    seedOwner(ownerDoc({entry(kAlpha, QStringLiteral("slots"))}));

    // Signed in, then the backend goes away before the session resolves the user.
    auto auth = testsupport::signedInClient(m_cloud->baseUrl(), kEmail, kPassword);
    auto db = documentsAs(*m_cloud, auth.get());
    // Stopped before the session starts, so that its first look at the user already fails. Desk is
    // not used here, as it would start its session with a client that is not signed in.
    m_cloud->stop();
    OwnerSession session(*auth, *db);
    session.start();
    // The account and the record are fine, so loadFailed here comes from the outage alone and has
    // to lead to allowed later.
    QVERIFY(testsupport::waitFor([&] { return session.state() == OwnerState::loadFailed; }, 10000));
    QVERIFY(!session.failure().isEmpty());

    const AppLocalizationsEn en;
    const AppLocalizationsBs bs;
    QCOMPARE(OwnerSession::loadFailedNotice(&en, session.failure()),
             QStringLiteral("Checking your access failed: ") + session.failure());
    QCOMPARE(OwnerSession::loadFailedNotice(&bs, QStringLiteral("x")),
             QStringLiteral("Provjera pristupa nije uspjela: x"));
    QCOMPARE(OwnerSession::retryLabel(&en), QStringLiteral("Try again"));

    // An unreachable backend is tried again without the button, too: the desk goes on by itself
    // once the server is back.
    QVERIFY(session.retriesByItself());
    // The session and both clients are kept across the outage, so the recovery has to work without
    // building anything anew.
    m_cloud->start();
    QFETCH(bool, pressRetry);
    if (pressRetry) session.retry();
    // The limit is longer than for the first wait because in the second row nothing prompts the
    // session, and its own next attempt has to come round.
    QVERIFY(testsupport::waitFor([&] { return session.state() == OwnerState::allowed; }, 60000));
    QVERIFY(session.failure().isEmpty());
    QCOMPARE(session.selectedStore()->businessPath, kAlpha);
    // After success no further attempt may be pending, or the session would go on resolving a user
    // it has already admitted.
    QVERIFY(!session.retriesByItself());
}

void TstCoreAuth::selectedStoreOutlivesRestartUntilAccessIsGone() {
    testsupport::createAccount(m_cloud->server(), kEmail, kPassword);
    const QVariantMap alpha =
        entry(kAlpha, QStringLiteral("slots"), {{QStringLiteral("role"), QStringLiteral("owner")}});
    const QVariantMap beta =
        entry(kBeta, QStringLiteral("slots"), {{QStringLiteral("role"), QStringLiteral("manager")}});
    const QString gamma = QStringLiteral("business_banja_luka/gamma");
    // Gamma is listed but switched off, so it serves below as a store that the record names and
    // yet does not grant.
    seedOwner(ownerDoc({alpha, beta, entry(gamma, QStringLiteral("slots"), {{QStringLiteral("active"), false}})}));
    // Beta alone has a business document, so the name "Beta" proves that selecting a store, and
    // restoring it later, also reads its document.
    m_cloud->seed(kBeta, {{QStringLiteral("n"), QStringLiteral("Beta")}});

    {
        Desk desk(*m_cloud);
        QCOMPARE(desk.signInAndSettle(), OwnerState::allowed);
        // Nothing has been saved yet, so the first granted store is taken.
        QCOMPARE(desk.session->selectedStore()->businessPath, kAlpha);

        StoreContext chosen;
        chosen.businessPath = kBeta;
        chosen.role = OwnerRole::owner();  // the role comes from the record, not from the caller
        // The path is what identifies the wanted store. The caller's owner role is replaced by
        // manager, and the flow left unset here does no harm, because the granted store comes from
        // the record.
        testsupport::await(desk.session->selectStore(chosen));
        QCOMPARE(desk.session->selectedStore()->businessPath, kBeta);
        QCOMPARE(desk.session->selectedStore()->role, OwnerRole::manager());
        QCOMPARE(desk.session->selectedStore()->businessName, QStringLiteral("Beta"));
        QCOMPARE(desk.announced.last(), OwnerState::allowed);

        // Only stores the record grants can be selected.
        for (const QString &path : {gamma, QStringLiteral("business_sarajevo/foreign")}) {
            StoreContext foreign;
            foreign.businessPath = path;
            // Set so that a missing flow cannot be the reason for the refusal.
            foreign.flow = QStringLiteral("slots");
            QVERIFY_THROWS_EXCEPTION(AppError, testsupport::await(desk.session->selectStore(foreign)));
            QCOMPARE(desk.session->selectedStore()->businessPath, kBeta);
        }
    }
    // The desk above was destroyed without signing out, as when the program is closed, and the
    // selection has stayed in the settings.
    QCOMPARE(settingOf(OwnerSession::currentStorePathKey()), kBeta);

    {
        // A new desk with new clients signs in afresh; what it shares with the one before are the
        // settings and the backend. Beta is chosen although Alpha comes first in the record.
        Desk desk(*m_cloud);
        QCOMPARE(desk.signInAndSettle(), OwnerState::allowed);
        QCOMPARE(desk.session->selectedStore()->businessPath, kBeta);
        QCOMPARE(desk.session->selectedStore()->businessName, QStringLiteral("Beta"));
    }

    // The record no longer grants the saved store: the first granted one replaces it.
    seedOwner(ownerDoc({alpha}));
    {
        Desk desk(*m_cloud);
        QCOMPARE(desk.signInAndSettle(), OwnerState::allowed);
        QCOMPARE(desk.session->selectedStore()->businessPath, kAlpha);
    }
    // The replacement is saved as well, so the path of the lost store does not come back at the
    // next start.
    QCOMPARE(settingOf(OwnerSession::currentStorePathKey()), kAlpha);
}

void TstCoreAuth::storeHydratedFromBusinessDocument() {
    testsupport::createAccount(m_cloud->server(), kEmail, kPassword);
    const QString notADocument = QStringLiteral("business_banja_luka");
    // Alpha comes first and is therefore selected at sign-in. Beta has no business document, and
    // the third path has a single part, which in Firestore names a collection and not a document.
    seedOwner(ownerDoc(
        {entry(kAlpha, QStringLiteral("slots"),
               {{QStringLiteral("role"), QStringLiteral("employee_plus")},
                {QStringLiteral("countrySlug"), QStringLiteral("rs")}}),
         entry(kBeta, QStringLiteral("date"), {{QStringLiteral("displayName"), QStringLiteral("Beta iz zapisa")}}),
         entry(notADocument, QStringLiteral("slots"))},
        {{QStringLiteral("features"), QVariantList{QStringLiteral("loyalty")}},
         {QStringLiteral("defaultLanguage"), QStringLiteral(" en ")}}));
    // The values disagree with the record or need tidying: another flow, a padded name, a
    // mixed-case layout, and "pay" set against the short key in "ft".
    m_cloud->seed(kAlpha,
                  {{QStringLiteral("n"), QStringLiteral("  Salon Ana ")},
                   {QStringLiteral("flow"), QStringLiteral("tables")},
                   {QStringLiteral("ft"), QVariantMap{{QStringLiteral("py"), false}, {QStringLiteral("mg"), true}}},
                   {QStringLiteral("pay"), true},
                   {QStringLiteral("segmenetedServices"), QStringLiteral("da")},
                   {QStringLiteral("calendarLayoutMode"), QStringLiteral(" DENSE ")}});
    platform::SettingsStore::instance().setString(AppLocaleManager::settingsKey(), QStringLiteral("bs"));
    AppLocaleManager locale;
    // Loaded while the setting is still "bs". Loaded after the sign-in it would read the owner's
    // "en", and the test could not tell a stored language from a running one.
    locale.load();

    Desk desk(*m_cloud);
    QCOMPARE(desk.signInAndSettle(), OwnerState::allowed);
    const StoreContext store = *desk.session->selectedStore();
    // The name in the document is trimmed and replaces both names, which until then came from the
    // path as "alpha".
    QCOMPARE(store.businessName, QStringLiteral("Salon Ana"));
    QCOMPARE(store.displayName, QStringLiteral("Salon Ana"));
    // The flow of the document wins over "slots" in the record. The role and the country, which
    // this document does not hold, stay as the record gave them.
    QCOMPARE(store.flow, QStringLiteral("tables"));
    QCOMPARE(store.role, QStringLiteral("employee_plus"));
    QCOMPARE(store.countrySlug, QStringLiteral("rs"));
    QCOMPARE(store.calendarLayoutMode, QStringLiteral("dense"));
    QVERIFY(!store.payEnabled);  // the short key in "ft" decides alone
    // Read from the key spelled as in the seed above, and "da" counts as true.
    QVERIFY(store.segmentedServicesEnabled);
    QVERIFY(store.magacinEnabled);
    QVERIFY(!store.inventoryEnabled && !store.noGuestEnabled);

    // Store switches or owner features; loyalty and other owner features ignore the store.
    QVERIFY(desk.session->magacinEnabled());
    QVERIFY(!desk.session->payEnabled());
    QVERIFY(desk.session->loyaltyEnabled());
    QVERIFY(desk.session->isFeatureEnabled(QStringLiteral(" loyalty ")));
    // "mg" is a switch of the store, while isFeatureEnabled() looks at the owner's features, so
    // the answer is false although the store has it on.
    QVERIFY(!desk.session->isFeatureEnabled(QStringLiteral("mg")));
    QVERIFY(!desk.session->isFeatureEnabled(QString()));

    // The owner's language is stored for the next start; the running locale stays.
    QCOMPARE(settingOf(AppLocaleManager::settingsKey()), QStringLiteral("en"));
    QCOMPARE(locale.localeTag(), std::optional<QString>(QStringLiteral("bs")));

    // Without a business document, or with one that cannot be read, the store stays as granted.
    struct Case {
        QString path;
        QString name;
        QString flow;
    };
    // Beta keeps the display name of its record entry, and the path with one part falls back to
    // that part as its name. In both cases the selection succeeds although there is no document to
    // add details.
    for (const Case &c : {Case{kBeta, QStringLiteral("Beta iz zapisa"), QStringLiteral("date")},
                          Case{notADocument, QStringLiteral("business_banja_luka"), QStringLiteral("slots")}}) {
        StoreContext wanted;
        wanted.businessPath = c.path;
        testsupport::await(desk.session->selectStore(wanted));
        // Refers to the store held by the session, so it is fetched again after each selection.
        const StoreContext &granted = *desk.session->selectedStore();
        QCOMPARE(granted.businessPath, c.path);
        QCOMPARE(granted.businessName, c.name);
        QCOMPARE(granted.flow, c.flow);
        QCOMPARE(granted.calendarLayoutMode, QStringLiteral("standard"));
        QVERIFY(!granted.magacinEnabled && !granted.segmentedServicesEnabled);
        // Alpha had this switch on. It must not carry over to a store whose own document supplied
        // no switches.
        QVERIFY(!desk.session->magacinEnabled());
    }
}

void TstCoreAuth::signOutWhileResolvingEndsSignedOut() {
    testsupport::createAccount(m_cloud->server(), kEmail, kPassword);
    seedOwner(ownerDoc({entry(kAlpha, QStringLiteral("slots"))}));
    Desk desk(*m_cloud);
    QVERIFY(testsupport::waitFor([&] { return !desk.announced.isEmpty(); }));

    // Sign out as soon as the session starts resolving the sign-in, while its reads are pending.
    std::optional<QCoro::Task<>> signingOut;
    QObject::connect(desk.session.get(), &OwnerSession::changed, desk.session.get(), [&] {
        if (desk.session->state() != OwnerState::loading || signingOut) return;
        // Posted to the event loop, so that signOut() does not run inside the session's own
        // announcement of loading but right after it.
        QTimer::singleShot(0, desk.session.get(), [&] { signingOut.emplace(desk.session->signOut()); });
    });
    desk.signIn();
    QVERIFY(testsupport::waitFor([&] { return signingOut.has_value(); }));
    // Awaited once the timer has started it; the task is moved out because await() takes it over.
    testsupport::await(std::move(*signingOut));
    QCOMPARE(desk.session->state(), OwnerState::signedOut);
    // Cleared before draining, so that what remains was announced after the sign-out had
    // completed. The drain makes sure the reads of the abandoned sign-in have been answered by the
    // time the state is checked again.
    desk.announced.clear();
    desk.drain();

    // The sign-in that was being resolved finished after the sign-out and changed nothing.
    QCOMPARE(desk.session->state(), OwnerState::signedOut);
    QVERIFY(!desk.session->access() && !desk.session->selectedStore() && !desk.session->email());
    // A further signedOut may arrive when the authentication state follows, so the number of
    // announcements is left open; another state would mean that the late answer was applied.
    for (const OwnerState s : desk.announced) QCOMPARE(s, OwnerState::signedOut);
}

void TstCoreAuth::ownerRecordReadUnderItsNormalisedEmail() {
    testsupport::createAccount(m_cloud->server(), kEmail, kPassword);
    seedOwner(ownerDoc({entry(kAlpha, QStringLiteral("slots"))}));
    auto auth = testsupport::signedInClient(m_cloud->baseUrl(), kEmail, kPassword);
    auto db = documentsAs(*m_cloud, auth.get());
    // Used directly, without a session, so the result shows what the lookup itself returns.
    const OwnerRepository repository(*db);

    const auto access = testsupport::await(repository.fetchOwnerByEmailDoc(QStringLiteral("  Vlasnik@SALON.ba ")));
    QVERIFY(access.has_value());
    QVERIFY(access->active);
    QCOMPARE(access->stores().value(0).businessPath, kAlpha);

    // A record without any field reads as no record.
    seedOwner({});
    // Asks with the plain address, so the missing result is due to the empty record and not to the
    // spelling.
    QVERIFY(!testsupport::await(repository.fetchOwnerByEmailDoc(kEmail)).has_value());
}

ZD_REGISTER_TEST(TstCoreAuth)
#include "tst_core_auth.moc"
