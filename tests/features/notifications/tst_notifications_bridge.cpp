// The desktop bridge on the real backend: the desk's run signed in as an owner, its service fed by
// reservations written on the backend, the system's notifications recorded and the links opened
// through a recording opener.

#include "app/app_services.h"
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/apply_app_theme.h"
#include "features/notifications/desktop_owner_notification_service.h"
#include "features/notifications/desktop_owner_notifications_bridge.h"
#include "features/notifications/desktop_toast_card.h"
#include "features/notifications/notifications_store.h"
#include "features/notifications/reservation_link_opener.h"
#include "platform/desktop/desktop_notifier.h"
#include "platform/desktop/method_channel.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "platform/ui/toast.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>
#include <QtWidgets/QToolButton>

using namespace testsupport;
using notifications::AppNotificationItem;
using notifications::DesktopOwnerNotificationsBridge;
using notifications::DesktopToastCard;
using notifications::NotificationsStore;

namespace {

// Wrapped as docs::Timestamp inside the variant, so the backend gets a timestamp value and not a
// plain QDateTime.
QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

// The path lies under kAlpha, the business that init() gives the owner access to; "r1" becomes
// kAlpha followed by "/reservations_slots/r1".
QString pathOf(const QString &id) { return kAlpha + QStringLiteral("/reservations_slots/") + id; }

// Fields of one reservation. book() passes the document id as the client's name, so the id can be
// found again in the toast's body.
QVariantMap booking(const QString &client, const QString &status = QStringLiteral("pending")) {
    return {{QStringLiteral("status"), status},
            {QStringLiteral("clientName"), client},
            {QStringLiteral("employeeName"), QStringLiteral("Radnik A")},
            {QStringLiteral("serviceNames"), QVariantList{QStringLiteral("Šišanje")}},
            {QStringLiteral("startAt"), ts(QDateTime(QDate::currentDate().addDays(1), QTime(10, 0)))}};
}

// The desk's run with the bridge in a window, the system's notifications and the alert sound
// recorded, and the links it follows.
struct Bridged {
    // The recorders and the opener are in place before the bridge is built, because the bridge is
    // given the same context and may meet its first notification at once.
    explicit Bridged(TestCloud &cloud) : ctx(cloud) {
        auto recording = std::make_unique<platform::RecordingDesktopNotifier>();
        // The raw pointer is taken before the move, since setInstance() becomes the owner and
        // leaves the local unique_ptr empty. It can be used only as long as this recorder stays
        // installed.
        notifier = recording.get();
        platform::DesktopNotifier::setInstance(std::move(recording));
        // The handler captures this and is registered under a global channel name, so the
        // destructor has to take it out again.
        platform::MethodChannel::setHandler(QStringLiteral("desktop_notifications"),
                                            [this](const QString &method, const QVariant &) {
                                                if (method == QStringLiteral("playAlertSound")) ++sounds;
                                                return QVariant();
                                            });
        // Records the link and reports success, so nothing is really opened.
        opener.open = [this](const QString &link) {
            opened << link;
            return true;
        };
        ctx.context().provide(opener);
        window.resize(1000, 700);
        bridge = new DesktopOwnerNotificationsBridge(ctx.services().notificationService(), ctx.context(), &window);
        // The window has no layout, so the bridge gets its size by hand.
        bridge->resize(window.size());
        // Ten minutes, far longer than the waits below, so a toast goes only when a test closes,
        // opens or replaces it. toastTimeAndSignOut() shortens this.
        bridge->setToastDurationMs(600000);
        window.show();
    }
    // The bridge is a child of the window but is deleted by hand first, while the services, the
    // context and the recorder it works with still exist; deleting a child also takes it off its
    // parent, so the window does not delete it again. The new recorder comes last, and notifier
    // must not be used after it.
    ~Bridged() {
        platform::MethodChannel::setHandler(QStringLiteral("desktop_notifications"), {});
        delete bridge;
        platform::DesktopNotifier::setInstance(std::make_unique<platform::RecordingDesktopNotifier>());
    }
    NotificationsStore &store() const { return ctx.context().get<NotificationsStore>(); }
    // Null when there is no toast, and also when the toast holds some other kind of content, for
    // which qobject_cast gives null.
    DesktopToastCard *card() const {
        platform::Toast *t = bridge->toast();
        return t ? qobject_cast<DesktopToastCard *>(t->content()) : nullptr;
    }
    // Empty without a card, so a wait for a certain id simply goes on polling until its toast
    // appears.
    QString toastId() const { return card() ? card()->item().id : QString(); }
    // An id the store does not hold also gives false, so a negative answer alone does not prove
    // that the item is there.
    bool isRead(const QString &id) const {
        for (const AppNotificationItem &i : store().items())
            if (i.id == id) return i.isRead;
        return false;
    }
    // The system notification shown for the item, or "".
    QString systemIdOf(const QString &itemId) const {
        // The map is keyed by the system's id and has the item as its value, so finding one by
        // item id means walking through it.
        const auto &open = bridge->openSystemNotifications();
        for (auto it = open.cbegin(); it != open.cend(); ++it)
            if (it.value().id == itemId) return it.key();
        return {};
    }
    // Writes a reservation and waits up to ten seconds for its own toast. An older toast still on
    // screen has another id and does not end the wait, so on true card() is the one for this
    // booking.
    bool book(TestCloud &cloud, const QString &id) {
        cloud.seed(pathOf(id), booking(id));
        return waitFor([&] { return toastId() == QStringLiteral("owner_desktop_new_") + id; }, 10000);
    }

    // Declared first and so destroyed last, after the window and the recorded state.
    TestContext ctx;
    QWidget window;
    DesktopOwnerNotificationsBridge *bridge = nullptr;
    platform::RecordingDesktopNotifier *notifier = nullptr;
    notifications::ReservationLinkOpener opener;
    QStringList opened;
    int sounds = 0;
};

// Item ids are this prefix and the reservation's id: "owner_desktop_new_r1" for r1.
const QString kNew = QStringLiteral("owner_desktop_new_");

}  // namespace

class TstNotificationsBridge : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test: a new backend, the owner's account, then the desk and the sign-in,
    // which needs that account. Waiting for the baseline puts the reservations a test writes after
    // it, so that they count as new.
    void init() {
        m_cloud = std::make_unique<TestCloud>();
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, QStringLiteral("owner"))});
        m_bridged = std::make_unique<Bridged>(*m_cloud);
        QVERIFY(m_bridged->ctx.signIn(kOwner));
        QVERIFY(waitFor([&] { return m_bridged->ctx.services().notificationService().hasBaseline(); }, 10000));
    }
    void cleanup() {
        // The desk's run was built on the cloud and has to go before it.
        m_bridged.reset();
        m_cloud.reset();
        // savePictureOfToast() ends on the dark theme, which is shared by the whole application.
        core::applyAppTheme(false);
    }

    // Each notification: a sound, a system notification (with its own id) and the toast, which
    // replaces the last one. The toast opened marks exactly its item read and follows its link.
    void toastsReplaceAndOpen() {
        Bridged &b = *m_bridged;
        QVERIFY(b.book(*m_cloud, QStringLiteral("r1")));
        // QPointer turns null when its object is deleted, so the wait below shows that the
        // replaced toast is really destroyed and not just hidden.
        QPointer<platform::Toast> first = b.bridge->toast();
        QVERIFY(b.book(*m_cloud, QStringLiteral("r2")));
        QVERIFY(waitFor([&] { return !first; }));
        QCOMPARE(b.sounds, 2);
        QCOMPARE(b.notifier->shown().size(), 2);
        QCOMPARE(b.notifier->shown().at(1).title, QStringLiteral("Nova rezervacija"));
        QVERIFY(!b.notifier->shown().at(1).silent);
        QVERIFY(b.notifier->shown().at(0).id != b.notifier->shown().at(1).id);
        QCOMPARE(b.card()->title(), QStringLiteral("Nova rezervacija"));
        // The client's name is the id "r2". The text is searched for and not compared whole,
        // because the start time depends on the day of the run.
        QVERIFY(b.card()->body().contains(QStringLiteral("r2 \u2022 Šišanje \u2022 Radnik A")));
        QCOMPARE(b.store().unreadCount(), 2);

        QVERIFY(click(b.bridge->toast()));
        // The toast may take a moment to go, so its end is waited for; the effects of the click
        // are checked after that.
        QVERIFY(waitFor([&] { return !b.bridge->toast(); }));
        QVERIFY(b.isRead(kNew + "r2"));
        QVERIFY(!b.isRead(kNew + "r1"));
        // One link for two bookings: r1 lost its toast to r2 without being opened.
        QCOMPARE(b.opened.size(), 1);
        QVERIFY(b.opened.first().contains(QStringLiteral("reservationDocId=r2")));
        // Kept for the end, since it raises further toasts and would upset the counts above.
        savePictureOfToast(b, QStringLiteral("notifications_toast"));
    }

    // The cross closes the toast and leaves the item unread; the system notification of an older
    // item still opens it afterwards, and the newer toast stays.
    void closeAndSystemClick() {
        Bridged &b = *m_bridged;
        QVERIFY(b.book(*m_cloud, QStringLiteral("r1")));
        QVERIFY(b.book(*m_cloud, QStringLiteral("r2")));
        QVERIFY(click(findWidget<QToolButton>(QStringLiteral("toastClose"), b.bridge->toast())));
        QVERIFY(waitFor([&] { return !b.bridge->toast(); }));
        QVERIFY(!b.isRead(kNew + "r2"));
        QVERIFY(b.opened.isEmpty());

        QVERIFY(b.book(*m_cloud, QStringLiteral("r3")));
        // The toast of r1 was replaced long ago, but its system notification is still in the
        // bridge's map.
        const QString r1 = b.systemIdOf(kNew + "r1");
        QVERIFY(!r1.isEmpty());
        // Checked without waiting: the recorder's click has to reach the bridge and take effect
        // within this call.
        b.notifier->click(r1);
        QVERIFY(b.isRead(kNew + "r1"));
        QCOMPARE(b.opened.size(), 1);
        QVERIFY(b.opened.first().contains(QStringLiteral("reservationDocId=r1")));
        // Opening the item also withdraws its system notification.
        QVERIFY(b.notifier->destroyed().contains(r1));
        QCOMPARE(b.toastId(), kNew + "r3");

        // Closed by the system: forgotten, still unread; a late click does nothing.
        const QString r2 = b.systemIdOf(kNew + "r2");
        b.notifier->close(r2);
        QVERIFY(b.systemIdOf(kNew + "r2").isEmpty());
        // The id is no longer in the map, so the click finds no item; the link count stays at the
        // one from r1.
        b.notifier->click(r2);
        QVERIFY(!b.isRead(kNew + "r2"));
        QCOMPARE(b.opened.size(), 1);
    }

    // An item the store already holds, one without a link, and a system that refuses
    // notifications: each still sounds and toasts.
    void heldEmptyAndRefused() {
        Bridged &b = *m_bridged;
        QVERIFY(b.book(*m_cloud, QStringLiteral("r1")));
        // Cancelling and then reopening the same reservation makes the service announce the same
        // item id a second time.
        m_cloud->commit(
            {docs::WriteBuilder::update(pathOf("r1"), {{QStringLiteral("status"), QStringLiteral("cancelled")}})});
        QVERIFY(click(b.bridge->toast()));  // read, so the reopened one is seen to stay read
        // Drops the link of r1, so the later check for no links speaks only of the plain item.
        b.opened.clear();
        // The old toast must be gone before the reopening: the new one has the same id, and the
        // wait below would otherwise be met by the old one.
        QVERIFY(waitFor([&] { return !b.bridge->toast(); }));
        m_cloud->commit(
            {docs::WriteBuilder::update(pathOf("r1"), {{QStringLiteral("status"), QStringLiteral("pending")}})});
        QVERIFY(waitFor([&] { return b.toastId() == kNew + "r1"; }, 10000));
        // One for the booking and one for the reopening; the cancellation between them makes no
        // sound and shows nothing.
        QCOMPARE(b.sounds, 2);
        QCOMPARE(b.notifier->shown().size(), 2);
        QVERIFY(b.isRead(kNew + "r1"));

        // An item with no deeplink is announced by emitting the service's signal directly, without
        // a reservation behind it.
        AppNotificationItem plain{.id = QStringLiteral("plain"),
                                  .title = QStringLiteral("Bez linka"),
                                  .createdAt = QDateTime::currentDateTime()};
        // Added before the signal, so the store already holds this item when the bridge hears of
        // it.
        b.store().add(plain);
        emit b.ctx.services().notificationService().notificationAdded(plain);
        QCOMPARE(b.toastId(), QStringLiteral("plain"));
        QVERIFY(click(b.bridge->toast()));
        QVERIFY(b.isRead(QStringLiteral("plain")));
        QVERIFY(b.opened.isEmpty());

        // From here on the recorder refuses to show notifications.
        b.notifier->failWith(QStringLiteral("no notification service"));
        QVERIFY(b.book(*m_cloud, QStringLiteral("r4")));
        // Four in all: r1, r1 reopened, plain and r4, so the refusal did not cost the last one its
        // sound.
        QCOMPARE(b.sounds, 4);
        // No entry may stay in the map for a notification that was not shown. The refusal can
        // arrive after the toast, hence the wait.
        QVERIFY(waitFor([&] { return b.systemIdOf(kNew + "r4").isEmpty(); }));
    }

    // A toast leaves by itself after its time; after sign-out no more notifications come.
    void toastTimeAndSignOut() {
        Bridged &b = *m_bridged;
        // Set before the booking, so that the toast it raises gets the short time.
        b.bridge->setToastDurationMs(50);
        QVERIFY(b.book(*m_cloud, QStringLiteral("r1")));
        QVERIFY(waitFor([&] { return !b.bridge->toast(); }));
        // Running out of time is not the same as being read.
        QVERIFY(!b.isRead(kNew + "r1"));

        auto signOut = b.ctx.session().signOut();
        testsupport::await(std::move(signOut));
        // The service lets go of the business some time after the sign-out itself, and the late
        // booking must be written after that.
        QVERIFY(waitFor([&] { return !b.ctx.services().notificationService().boundBusiness(); }));
        m_cloud->seed(pathOf("late"), booking(QStringLiteral("late")));
        QVERIFY(processQueued());
        // Both counts are still those of r1, which also stays in the store after the sign-out.
        QCOMPARE(b.notifier->shown().size(), 1);
        QCOMPARE(b.store().items().size(), 1);
    }

private:
    // Takes one picture per theme. The theme is applied before the signal, so each toast is built
    // in the theme it is drawn in.
    void savePictureOfToast(Bridged &b, const QString &name) {
        for (bool dark : {false, true}) {
            core::applyAppTheme(dark);
            AppNotificationItem shown{
                .id = QStringLiteral("picture") + QString::number(dark),
                .title = QStringLiteral("Nova rezervacija"),
                .body = QStringLiteral("11.03.2025 10:00 \u2022 Ana Anić \u2022 Šišanje \u2022 Radnik A"),
                .createdAt = QDateTime::currentDateTime()};
            emit b.ctx.services().notificationService().notificationAdded(shown);
            QVERIFY(b.bridge->toast());
            savePicture(&b.window, name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")));
        }
    }

    std::unique_ptr<TestCloud> m_cloud;
    std::unique_ptr<Bridged> m_bridged;
};

ZD_REGISTER_TEST(TstNotificationsBridge)

#include "tst_notifications_bridge.moc"
