// The whole desk over the demo salon: a client's booking arrives as a toast, a system
// notification and the badge; the toast opens the calendar on that reservation and the badge
// goes back to zero.

#include "app/app_services.h"
#include "app/zentavo_desk_bootstrap.h"
#include "cloud/cli/demo_seed.h"
#include "features/calendar/day/calendar_slots_desktop_page.h"
#include "features/notifications/desktop_owner_notification_service.h"
#include "features/notifications/desktop_owner_notifications_bridge.h"
#include "features/notifications/notifications_store.h"
#include "features/shell/base_shell.h"
#include "features/shell/sidebar.h"
#include "platform/desktop/clock.h"
#include "platform/desktop/desktop_notifier.h"
#include "support/desk_app.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>

using namespace testsupport;

namespace {

// One fixed day serves both the demo data and the clock, so the picture and the selected day do
// not depend on the date of the run.
const QDate kMonday(2025, 3, 10);
// Document id of the added booking, by which the calendar's opened reservation is recognised at
// the end.
const QString kBooked = QStringLiteral("klijent-rezervacija-1");

// A reservation of the demo week on Wednesday, as a client's booking would write it.
QPair<QString, QVariantMap> clientBooking(const cloud::DemoSeed::Documents &documents) {
    // Gives "2025-03-12", the same text form as the dateYmd field it is compared with.
    const QString day = kMonday.addDays(2).toString(Qt::ISODate);
    for (const auto &[path, fields] : documents) {
        if (!path.contains(QStringLiteral("/reservations_slots/")) || fields.value(QStringLiteral("dateYmd")) != day)
            continue;
        // The first reservation found on that day is copied, so the fields not replaced below keep
        // the values of a real demo booking.
        QVariantMap booked = fields;
        booked.insert(QStringLiteral("reservationId"), kBooked);
        booked.insert(QStringLiteral("status"), QStringLiteral("pending"));
        booked.insert(QStringLiteral("clientName"), QStringLiteral("Nova Klijentica"));
        booked.insert(QStringLiteral("bookingSource"), QStringLiteral("client_app"));
        // section(0, -2) cuts the last part off the path: "x/reservations_slots/old" becomes
        // "x/reservations_slots", and the new id is put in its place.
        return {path.section(u'/', 0, -2) + u'/' + kBooked, booked};
    }
    // No reservation on that day gives an empty path, which the test checks before going on.
    return {};
}

}  // namespace

class TstNotificationsDesk : public QObject {
    Q_OBJECT
private slots:
    // Runs after a failed test too, so the replaced clock does not reach the tests that follow.
    void cleanup() { platform::Clock::setNowForTesting({}); }

    void bookingOpensTheCalendar() {
        // Monday at 08:30, set before the data is made and the desk is started, so both see the
        // same now.
        platform::Clock::setNowForTesting([] { return QDateTime(kMonday, QTime(8, 30)); });
        auto recording = std::make_unique<platform::RecordingDesktopNotifier>();
        platform::RecordingDesktopNotifier *notifier = recording.get();
        // The notifier instance owns the recorder from here; the raw pointer is good until the
        // instance is replaced at the end of the test.
        platform::DesktopNotifier::setInstance(std::move(recording));

        TestCloud cloud;
        cloud::DemoSeed::Options options;
        // The demo data names the same owner as the account created below, which ties the sign-in
        // to the demo salon.
        options.ownerEmail = kOwner;
        options.today = kMonday;
        const cloud::DemoSeed::Documents documents = cloud::DemoSeed::documents(options);
        cloud.seedAll(documents);
        createAccount(cloud.server(), kOwner, kPassword);
        // Only worked out here and written after the baseline, so that the service sees it as a
        // new reservation.
        const auto [path, booking] = clientBooking(documents);
        QVERIFY(!path.isEmpty());

        DeskApp desk(cloud);
        QVERIFY(desk.signInThroughThePage());
        QVERIFY(waitFor([&] { return desk.location() == QStringLiteral("/home"); }, 10000));
        auto &service = desk.root()->services().notificationService();
        QVERIFY(waitFor([&] { return service.hasBaseline(); }, 10000));
        // The demo week's own reservations belong to the baseline and raise no notifications.
        QCOMPARE(desk.notifications()->unreadCount(), 0);

        cloud.seed(path, booking);
        auto *bridge = findWidget<notifications::DesktopOwnerNotificationsBridge>(
            QStringLiteral("desktopOwnerNotificationsBridge"), desk.window());
        QVERIFY(bridge);
        QVERIFY(waitFor([&] { return bridge->toast() != nullptr; }, 10000));
        QCOMPARE(notifier->shown().size(), 1);
        QCOMPARE(notifier->shown().first().title, QStringLiteral("Nova rezervacija"));
        QVERIFY(notifier->shown().first().body.contains(QStringLiteral("Nova Klijentica")));
        auto *shell = findWidget<shell::BaseShell>(QStringLiteral("baseShell"), desk.window());
        // The entry is taken by its position, so a change in the order of the sidebar's items has
        // to be followed here.
        shell::SidebarItem *bell = shell->nav()->sidebar()->item(6);
        QVERIFY(waitFor([&] { return bell->badgeCount() == 1; }));
        savePicture(desk.window(), QStringLiteral("notifications_desk_toast"));

        QVERIFY(click(bridge->toast()));
        QVERIFY(waitFor([&] { return desk.location() == QStringLiteral("/calendar"); }));
        calendar::CalendarSlotsDesktopPage *page = nullptr;
        QVERIFY(waitFor(
            [&] {
                // Looked up again on each poll: the page comes with the navigation, and its shell
                // and the selected reservation may come later still. Each step is checked before
                // the next is used.
                page = desk.window()->findChild<calendar::CalendarSlotsDesktopPage *>();
                if (!page || !page->shell()) return false;
                const auto &opened = page->shell()->controller().selectedReservation;
                return opened && opened->docId == kBooked;
            },
            15000));
        // The calendar had to move from today, Monday the 10th, to Wednesday the 12th, the day of
        // the booking.
        QCOMPARE(page->shell()->controller().selectedDay, kMonday.addDays(2));
        // Opening the toast marked the item read, and the badge follows the store's unread count.
        QVERIFY(waitFor([&] { return bell->badgeCount() == 0; }));
        QCOMPARE(desk.notifications()->unreadCount(), 0);
        // Takes the test's recorder out again; notifier must not be used after this.
        platform::DesktopNotifier::setInstance(std::make_unique<platform::RecordingDesktopNotifier>());
    }
};

ZD_REGISTER_TEST(TstNotificationsDesk)

#include "tst_notifications_desk.moc"
