// The desktop notifications of reservation changes on the real backend: the desk's run signed in
// as the owner of a "slots" business, its app-wide listener and its service, and the documents
// changed on the backend as clients and the server would change them.

#include "app/app_services.h"
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/utils/live_reservations_feed.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/notifications/desktop_owner_notification_service.h"
#include "features/notifications/notifications_store.h"
#include "features/notifications/reservation_focus_link.h"
#include "platform/desktop/clock.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>
#include <stdexcept>

using notifications::AppNotificationItem;
using notifications::DesktopOwnerNotificationService;
using notifications::NotificationsStore;
using notifications::ReservationFocusLink;
using testsupport::waitFor;

namespace {

// Together these name the business behind testsupport::kAlpha. bindingRules binds by that path and
// expects the result to equal this pair, so the two must change together.
const QString kCity = QStringLiteral("business_banja_luka");
const QString kBusiness = QStringLiteral("alpha");
// The fixed clock time. The standard reservation starts at 09:05 the same day, so it is still
// ahead, and createdAt can be compared exactly.
const QDateTime kNow(QDate(2025, 3, 3), QTime(8, 0));

// Documents hold times as docs::Timestamp, so dates are wrapped before they go into a map.
QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

QString pathOf(const QString &id) { return testsupport::kAlpha + QStringLiteral("/reservations_slots/") + id; }

QVariantMap reservation(const QString &status, const QVariantMap &extra = {}) {
    QVariantMap r{
        {QStringLiteral("status"), status},
        {QStringLiteral("clientName"), QStringLiteral("Ana Anić")},
        {QStringLiteral("employeeId"), QStringLiteral("e1")},
        {QStringLiteral("employeeName"), QStringLiteral("Radnik A")},
        {QStringLiteral("services"), QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("Šišanje")}}}},
        {QStringLiteral("startAt"), ts(QDateTime(QDate(2025, 3, 3), QTime(9, 5)))},
        {QStringLiteral("endAt"), ts(QDateTime(QDate(2025, 3, 3), QTime(9, 35)))}};
    // insert replaces an existing key, so extra can override a default field as well as add one.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) r.insert(it.key(), it.value());
    return r;
}

// The counter is nested: chatUnread(2) gives chat_unread.owner = 2. A reservation made without it
// has no counter at all.
QVariantMap chatUnread(int owner) {
    return {{QStringLiteral("chat_unread"), QVariantMap{{QStringLiteral("owner"), owner}}}};
}

// A settings store whose list writes can be refused.
class FlakySettings : public platform::FileSettingsStore {
public:
    using FileSettingsStore::FileSettingsStore;
    // The throw comes before the base call, so a refused write leaves the stored list as it was.
    // Writes of other kinds are not affected by the flag.
    void setStringList(const QString &key, const QStringList &value) override {
        if (failing) throw std::runtime_error("disk full");
        FileSettingsStore::setStringList(key, value);
    }
    bool failing = false;
};

}  // namespace

// Qt Test runs the slots in the order they are declared, and they share one backend, one signed-in
// context and one spy. Documents seeded by one test stay for the next, so ids must not repeat.
// signOutUnbinds ends the session the others rely on and has to stay last.
class TstNotificationService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        platform::Clock::setNowForTesting([] { return kNow; });
        m_cloud = std::make_unique<testsupport::TestCloud>();
        testsupport::addOwner(*m_cloud, testsupport::kOwner, {testsupport::accessEntry(testsupport::kAlpha, "owner")});
        m_cloud->seed(testsupport::kAlpha, {{QStringLiteral("name"), QStringLiteral("Salon Alpha")}});
        // Already there before the sign-in: part of the silent first look.
        m_cloud->seed(pathOf(QStringLiteral("old1")), reservation(QStringLiteral("pending")));
        // Two documents in different states, so the silent first look is checked for more than one
        // status. The wait for a size of 2 below counts exactly these.
        m_cloud->seed(pathOf(QStringLiteral("old2")), reservation(QStringLiteral("confirmed")));
        m_ctx = std::make_unique<testsupport::TestContext>(*m_cloud);
        // The spy is attached before the sign-in; otherwise a notification raised by the first
        // snapshot would go unseen and the zero count below would prove nothing.
        m_spy = std::make_unique<QSignalSpy>(&service(), &DesktopOwnerNotificationService::notificationAdded);
        QVERIFY(m_ctx->signIn(testsupport::kOwner));
        QVERIFY(waitFor([&] { return service().hasBaseline(); }));
        QVERIFY(waitFor([&] { return listener().activeDocs().size() == 2; }));
        QCOMPARE(m_spy->count(), 0);
    }
    // Torn down in the reverse order of creation: the spy watches a service reached through the
    // context, and the context was built on the cloud. The real clock comes back last.
    void cleanupTestCase() {
        m_spy.reset();
        m_ctx.reset();
        m_cloud.reset();
        platform::Clock::setNowForTesting(nullptr);
    }
    // Qt Test calls this before every test function and every data row, so counts start at zero
    // although the spy lives for the whole run.
    void init() { m_spy->clear(); }

    void transitions_data() {
        QTest::addColumn<QVariantMap>("before");
        QTest::addColumn<QVariantMap>("after");
        QTest::addColumn<QStringList>("ids");       // suffixes after the reservation id
        QTest::addColumn<QStringList>("bodyEnds");  // of each notification, in order
        // A function pointer does not carry default arguments, which is why the rows pass an empty
        // map explicitly.
        const auto r = reservation;
        QTest::newRow("blocked to pending") << r("blocked", {}) << r("pending", {}) << QStringList() << QStringList();
        // The unread count also rises from none to 3 here, yet a reservation that is now a block
        // announces neither the status nor the message.
        QTest::newRow("pending to blocked")
            << r("pending", {}) << r("blocked", chatUnread(3)) << QStringList() << QStringList();
        QTest::newRow("pending to confirmed")
            << r("pending", {}) << r("confirmed", {}) << QStringList{"status:_confirmed"}
            << QStringList{"Radnik A \u2022 Potvrđena"};
        // This status is expected in the body as its raw value, unlike confirmed, which appears as
        // a translated label.
        QTest::newRow("to approval pending")
            << r("confirmed", {}) << r("approval_pending", {}) << QStringList{"status:_approval_pending"}
            << QStringList{"\u2022 approval_pending"};
        // The before map has no chat_unread, which counts as 0. The new count ends the id, hence
        // the suffix _2.
        QTest::newRow("unread 0 to 2") << r("pending", {}) << r("pending", chatUnread(2)) << QStringList{"chat:_2"}
                                       << QStringList{"09:05 \u2022 Šišanje \u2022 Ana Anić"};
        // A falling count means messages were read, so nothing is announced.
        QTest::newRow("unread 2 to 1") << r("pending", chatUnread(2)) << r("pending", chatUnread(1)) << QStringList()
                                       << QStringList();
        // One change can raise two notifications, the status first and the chat second. The hyphen
        // of no-show becomes an underscore in the id but stays in the body.
        QTest::newRow("status and unread")
            << r("pending", {}) << r("no-show", chatUnread(1)) << QStringList{"status:_no_show", "chat:_1"}
            << QStringList{"\u2022 No-show", "\u2022 Ana Anić"};
        // A cancellation is silent, even with four unread messages arriving in the same write.
        QTest::newRow("cancelled") << r("pending", {}) << r("cancelled", chatUnread(4)) << QStringList()
                                   << QStringList();
    }
    void transitions() {
        QFETCH(QVariantMap, before);
        QFETCH(QVariantMap, after);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, bodyEnds);
        // Each row gets its own document (t1, t2 and so on), because rows share the backend and
        // each must begin with a reservation not seen before.
        const QString id = QStringLiteral("t%1").arg(++m_row);
        m_cloud->seed(pathOf(id), before);
        QVERIFY(waitFor([&] { return listener().dataById(id).has_value(); }));
        const bool blockedBefore = before.value(QStringLiteral("status")) == QStringLiteral("blocked");
        QCOMPARE(m_spy->count(), blockedBefore ? 0 : 1);  // a new reservation, unless a block
        // Drops the notification for the new reservation, so that only those caused by the change
        // are compared below.
        m_spy->clear();

        // Taken before the write: the document is already present, so only a higher version shows
        // that the change has arrived.
        const qint64 version = listener().version();
        m_cloud->seed(pathOf(id), after);
        QVERIFY(waitFor([&] { return listener().version() > version && !listener().loading(); }));
        // Lets queued work finish first; otherwise the rows that expect nothing could pass merely
        // because a notification was still on its way.
        QVERIFY(testsupport::processQueued());
        QStringList got;
        QStringList bodies;
        for (const auto &args : std::as_const(*m_spy)) {
            const auto item = args.at(0).value<AppNotificationItem>();
            // Whatever lacks the status prefix is treated as chat, so a stray notification of
            // another kind fails on the title check below.
            const QString kind = item.id.startsWith(QStringLiteral("owner_desktop_status_")) ? QStringLiteral("status")
                                                                                             : QStringLiteral("chat");
            // Keeps what follows the reservation id: owner_desktop_status_t3_confirmed with id t3
            // gives _confirmed, so the entry reads status:_confirmed.
            got << kind + u':' + item.id.section(id, 1);
            bodies << item.body;
            if (kind == QStringLiteral("status")) {
                QCOMPARE(item.title, QStringLiteral("Promjena statusa rezervacije"));
                QCOMPARE(item.data.value(QStringLiteral("type")).toString(),
                         DesktopOwnerNotificationService::typeStatusChanged);
                QCOMPARE(item.data.value(QStringLiteral("previousStatus")).toString(),
                         before.value(QStringLiteral("status")).toString());
            } else {
                QCOMPARE(item.title, QStringLiteral("Nova poruka"));
                QCOMPARE(
                    item.data.value(QStringLiteral("ownerUnread")).toLongLong(),
                    after.value(QStringLiteral("chat_unread")).toMap().value(QStringLiteral("owner")).toLongLong());
            }
            QCOMPARE(item.data.value(QStringLiteral("reservationDocId")).toString(), id);
        }
        QCOMPARE(got, ids);
        // Must come before the loop, which indexes bodyEnds by the positions of bodies.
        QCOMPARE(bodies.size(), bodyEnds.size());
        for (int n = 0; n < bodies.size(); ++n) QVERIFY2(bodies[n].endsWith(bodyEnds[n]), qPrintable(bodies[n]));
    }

    // A new reservation: its texts, data and link; reopened after a cancel it comes again (and the
    // store, which holds its id, keeps one).
    void newReservationAndReopening() {
        // The id mixes characters the link must escape (space and plus) with ones it leaves alone
        // (! * ' and the brackets).
        const QString id = QStringLiteral("Ana +1 !*'()");
        QVariantMap r = reservation(QStringLiteral("pending"));
        // Without a client name the text falls back to Klijent.
        r.remove(QStringLiteral("clientName"));
        // A blank service name counts as missing, so the label comes from serviceNames, where the
        // null is skipped and " Pranje " is trimmed.
        r.insert(QStringLiteral("services"), QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("  ")}}});
        r.insert(QStringLiteral("serviceNames"),
                 QVariantList{QVariant::fromValue(nullptr), QStringLiteral(" Pranje ")});
        // With no employee name, the employee's id e1 stands in for it.
        r.remove(QStringLiteral("employeeName"));
        m_cloud->seed(pathOf(id), r);
        QVERIFY(waitFor([&] { return m_spy->count() == 1; }));
        const auto item = m_spy->at(0).at(0).value<AppNotificationItem>();
        QCOMPARE(item.id, QStringLiteral("owner_desktop_new_") + id);
        QCOMPARE(item.title, QStringLiteral("Nova rezervacija"));
        QCOMPARE(item.body, QStringLiteral("03.03.2025 09:05 \u2022 Klijent \u2022 Pranje \u2022 e1"));
        QCOMPARE(item.createdAt, kNow);
        QVERIFY(!item.isRead);
        // Computed from local time instead of written as a number, so the test holds in any time
        // zone.
        const qint64 startMs = QDateTime(QDate(2025, 3, 3), QTime(9, 5)).toMSecsSinceEpoch();
        QCOMPARE(item.deeplink,
                 QStringLiteral("zentavodesk://reservation_slots_focus?cityCollection=business_banja_luka"
                                "&businessId=alpha&reservationDocId=Ana%20%2B1%20!*'()&startAt=") +
                     QString::number(startMs));
        // Reading the link back must restore the unescaped id and the same start time.
        const ReservationFocusLink parsed = ReservationFocusLink::parse(item.deeplink);
        QVERIFY(parsed.isValid());
        QCOMPARE(parsed.reservationDocId, id);
        QCOMPARE(parsed.startAt->toMSecsSinceEpoch(), startMs);
        // The data carries the texts after the fallbacks, not the raw fields, and the start as
        // milliseconds.
        const QVariantMap expected{
            {"type", "reservation_created"}, {"cityCollection", kCity}, {"businessId", kBusiness},
            {"reservationDocId", id},        {"startAt", startMs},      {"status", "pending"},
            {"clientName", "Klijent"},       {"employeeName", "e1"},    {"serviceLabel", "Pranje"}};
        QCOMPARE(item.data, expected);
        // The newest notification stands first in the store.
        QCOMPARE(store().items().first().id, item.id);

        m_cloud->commit(
            {docs::WriteBuilder::update(pathOf(id), {{QStringLiteral("status"), QStringLiteral("cancelled")}})});
        // The cancelled reservation must have left the listener before it is reopened, since its
        // return is what makes it count as new.
        QVERIFY(waitFor([&] { return !listener().dataById(id); }));
        const int held = store().items().size();
        m_cloud->commit(
            {docs::WriteBuilder::update(pathOf(id), {{QStringLiteral("status"), QStringLiteral("pending")}})});
        QVERIFY(waitFor([&] { return m_spy->count() == 2; }));
        QCOMPARE(m_spy->at(1).at(0).value<AppNotificationItem>().id, item.id);
        QCOMPARE(store().items().size(), held);
    }

    // Which bindings watch: only "slots" businesses whose key splits in two, and only snapshots of
    // the bound business after loading; the first of them is silent.
    void bindingRules() {
        QTemporaryDir dir;
        // Settings, store and service are separate from the signed-in desk's, so refused writes
        // here do not touch the shared store.
        FlakySettings settings(dir.filePath(QStringLiteral("s.ini")));
        NotificationsStore store(settings);
        store.load();
        DesktopOwnerNotificationService own(store);
        QSignalSpy emitted(&own, &DesktopOwnerNotificationService::notificationAdded);
        // Uses the signed-in context's backend access but is attached by hand, which lets the test
        // decide which business it shows and when.
        calendar::SlotGlobalListener feed(m_ctx->context().firestore());

        core::StoreContext tables;
        tables.businessPath = testsupport::kAlpha;
        tables.flow = QStringLiteral("tables");
        own.bindStore(tables, &feed);
        QVERIFY(!own.boundBusiness());

        // The flow is now right, but the vertical bar inside the city name keeps the key from
        // splitting in two. The feed is attached to that same business, so a mismatch is not what
        // holds the baseline back.
        core::StoreContext piped = tables;
        piped.flow = QStringLiteral("slots");
        piped.businessPath = QStringLiteral("business_a|b/alpha");
        feed.attach(base::BusinessPath::fromCityCollection(QStringLiteral("business_a|b"), QStringLiteral("alpha")));
        own.bindStore(piped, &feed);
        QVERIFY(testsupport::processQueued());
        QVERIFY(!own.hasBaseline());

        // Bound while the feed shows another business: waits for the bound one.
        core::StoreContext bound = tables;
        bound.flow = QStringLiteral("slots");
        own.bindStore(bound, &feed);
        QCOMPARE(own.boundBusiness(), std::optional(base::BusinessPath::fromCityCollection(kCity, kBusiness)));
        QVERIFY(testsupport::processQueued());
        QVERIFY(!own.hasBaseline());
        feed.attach(base::BusinessPath::fromCityCollection(kCity, kBusiness));
        // Attaching starts a load, and a snapshot that is still loading must not become the
        // baseline.
        QVERIFY(feed.loading());
        QVERIFY(!own.hasBaseline());
        QVERIFY(waitFor([&] { return own.hasBaseline(); }));
        // The business already holds reservations from earlier tests; the first loaded snapshot
        // takes them in without announcing them.
        QCOMPARE(emitted.count(), 0);

        // A failed store write ends the sync; the next snapshot finds the same change again.
        settings.failing = true;
        m_cloud->seed(pathOf(QStringLiteral("f1")), reservation(QStringLiteral("pending")));
        // Waiting for f1 in the feed shows that the snapshot did arrive, so the zero count comes
        // from the refused write and not from a delay.
        QVERIFY(waitFor([&] { return feed.dataById(QStringLiteral("f1")).has_value(); }));
        QVERIFY(testsupport::processQueued());
        QCOMPARE(emitted.count(), 0);
        settings.failing = false;
        m_cloud->seed(pathOf(QStringLiteral("f2")), reservation(QStringLiteral("pending")));
        // The snapshot that brings f2 also still finds f1 new, because the failed sync did not
        // record it: two notifications, f1 first.
        QVERIFY(waitFor([&] { return emitted.count() == 2; }));
        QCOMPARE(emitted.at(0).at(0).value<AppNotificationItem>().id, QStringLiteral("owner_desktop_new_f1"));
        QCOMPARE(emitted.at(1).at(0).value<AppNotificationItem>().id, QStringLiteral("owner_desktop_new_f2"));

        // Disposed: unbound, and an emit would no longer broadcast.
        own.dispose();
        QVERIFY(!own.boundBusiness());
        m_cloud->seed(pathOf(QStringLiteral("f3")), reservation(QStringLiteral("pending")));
        // The feed is still attached and receives f3, so the unchanged count shows that the
        // disposed service is what stays silent.
        QVERIFY(waitFor([&] { return feed.dataById(QStringLiteral("f3")).has_value(); }));
        QCOMPARE(emitted.count(), 2);
    }

    // Sign-out unbinds the desk's service; the stored notifications stay.
    void signOutUnbinds() {
        const int held = store().items().size();
        // With an empty store, the check that notifications survive the sign-out would prove
        // nothing.
        QVERIFY(held > 0);
        auto signOut = m_ctx->session().signOut();
        testsupport::await(std::move(signOut));
        QVERIFY(waitFor([&] { return !service().boundBusiness(); }));
        // Written straight to the backend, so it works with nobody signed in. It must reach
        // neither the spy nor the store.
        m_cloud->seed(pathOf(QStringLiteral("late")), reservation(QStringLiteral("pending")));
        QVERIFY(testsupport::processQueued());
        QCOMPARE(m_spy->count(), 0);
        QCOMPARE(store().items().size(), held);
    }

private:
    // These accessors go through m_ctx, so they may be used only between its creation in
    // initTestCase and its reset in cleanupTestCase.
    DesktopOwnerNotificationService &service() { return m_ctx->services().notificationService(); }
    // The desk's own store; inside bindingRules a local variable of the same name hides this
    // method.
    NotificationsStore &store() { return m_ctx->context().get<NotificationsStore>(); }
    calendar::SlotGlobalListener &listener() { return m_ctx->context().get<calendar::SlotGlobalListener>(); }

    // Declared in order of dependence, so that if cleanup has not run, the spy is still destroyed
    // first and the cloud last.
    std::unique_ptr<testsupport::TestCloud> m_cloud;
    std::unique_ptr<testsupport::TestContext> m_ctx;
    std::unique_ptr<QSignalSpy> m_spy;
    // Counts rows across the whole run and is never reset, which keeps the document ids unique.
    int m_row = 0;
};

ZD_REGISTER_TEST(TstNotificationService)

#include "tst_notification_service.moc"
