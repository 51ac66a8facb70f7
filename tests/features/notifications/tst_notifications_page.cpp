// The notifications page over the desk's store: read once on opening, later arrivals unread at
// the top, a tap that marks read and follows the link, clearing without a question; pictures.

#include "core/app_context.h"
#include "core/theme/apply_app_theme.h"
#include "features/notifications/notifications_page.h"
#include "features/notifications/notifications_store.h"
#include "features/notifications/reservation_link_opener.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

using namespace testsupport;
using notifications::AppNotificationItem;
using notifications::NotificationsPage;
using notifications::NotificationsStore;

namespace {

// Items differ only in id and link, so the tests tell their tiles apart by id. Without a link the
// deeplink stays empty.
AppNotificationItem item(const QString &id, const QString &link = {}) {
    return {.id = id,
            .title = QStringLiteral("Nova rezervacija"),
            .body = QStringLiteral("11.03.2025 10:00 \u2022 Ana Anić \u2022 Šišanje \u2022 Radnik A"),
            .deeplink = link,
            .createdAt = QDateTime::currentDateTime()};
}

// A missing tile also gives false, so only a true result proves that the tile exists.
bool tileUnread(QWidget *page, const QString &id) {
    QWidget *tile = findWidget(QStringLiteral("notificationTile:") + id, page);
    return tile && tile->property("unread").toBool();
}

}  // namespace

class TstNotificationsPage : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_cloud = std::make_unique<TestCloud>();
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        // Keeps the link and reports success, so a tap opens nothing outside the test.
        m_opener.open = [this](const QString &link) {
            m_opened << link;
            return true;
        };
        // Provided before a test builds its page, which takes the opener from this context.
        m_ctx->context().provide(m_opener);
        // One test object runs all the functions, so links from the test before would still be
        // here.
        m_opened.clear();
    }
    void cleanup() {
        // The context was built on the cloud and goes first.
        m_ctx.reset();
        m_cloud.reset();
        // pictures() may leave the dark theme on, and the theme is shared by the whole
        // application.
        core::applyAppTheme(false);
    }

    // Opening marks everything read once; what arrives later stays unread, at the top.
    void opensReadAndKeepsLaterUnread() {
        NotificationsStore &store = this->store();
        store.add(item(QStringLiteral("a")));
        store.add(item(QStringLiteral("b")));
        NotificationsPage page(m_ctx->context());
        // Building the page does not mark anything read; that waits until the page is shown.
        QVERIFY(tileUnread(&page, QStringLiteral("b")));  // before the first frame
        page.resize(kWindowFirstSize);
        page.show();
        QVERIFY(waitFor([&] { return store.unreadCount() == 0; }));
        QVERIFY(!tileUnread(&page, QStringLiteral("a")));
        // Arrives after the one marking on opening, so it has to stay unread although the page is
        // visible.
        store.add(item(QStringLiteral("c")));
        // Lets the page's queued updates run before its tiles are looked at.
        QVERIFY(processQueued());
        QCOMPARE(store.unreadCount(), 1);
        QVERIFY(tileUnread(&page, QStringLiteral("c")));
        auto *list = findWidget(QStringLiteral("notificationsList"), &page);
        QVERIFY(list);
        const QWidget *top = findWidget(QStringLiteral("notificationTile:c"), &page);
        const QWidget *next = findWidget(QStringLiteral("notificationTile:b"), &page);
        // y() is counted from the parent, so the comparison relies on both tiles lying in the same
        // list; the smaller value is the higher tile.
        QVERIFY(top->y() < next->y());
    }

    // A tap marks its item read and follows its link; without a link it only marks it read.
    void tapFollowsTheLink() {
        NotificationsStore &store = this->store();
        store.add(item(QStringLiteral("plain")));
        NotificationsPage page(m_ctx->context());
        page.resize(kWindowFirstSize);
        page.show();
        // Waits until the marking on opening is over, so that the linked item added next is still
        // unread when it is tapped.
        QVERIFY(waitFor([&] { return store.unreadCount() == 0; }));
        store.add(item(QStringLiteral("linked"), QStringLiteral("zentavodesk://reservation_slots_focus?x=1")));
        QVERIFY(waitFor([&] { return findWidget(QStringLiteral("notificationTile:linked"), &page) != nullptr; }));
        // This item is already read and has no link, so the tap must leave the list of opened
        // links empty.
        QVERIFY(click(QStringLiteral("notificationTile:plain"), &page));
        QVERIFY(m_opened.isEmpty());
        QVERIFY(click(QStringLiteral("notificationTile:linked"), &page));
        // The link arrives whole, with its query, and exactly once.
        QCOMPARE(m_opened, QStringList{QStringLiteral("zentavodesk://reservation_slots_focus?x=1")});
        // The linked item was the only unread one, so zero shows that the tap marked it.
        QCOMPARE(store.unreadCount(), 0);
    }

    // The sweep button shows only with items and clears without asking.
    void clearAll() {
        NotificationsStore &store = this->store();
        NotificationsPage page(m_ctx->context());
        page.resize(kWindowFirstSize);
        page.show();
        // findChild() finds hidden widgets as well, so the button can be fetched while there is
        // nothing to clear.
        auto *clear = page.findChild<QToolButton *>(QStringLiteral("notificationsClearAll"));
        // Looks the label up on each call, so it also works if the page builds the label late or
        // anew.
        const auto emptyShown = [&page] {
            auto *label = page.findChild<QLabel *>(QStringLiteral("notificationsEmpty"));
            return label && label->isVisible();
        };
        QVERIFY(clear && !clear->isVisible());
        QVERIFY(waitFor(emptyShown));
        store.add(item(QStringLiteral("a")));
        QVERIFY(waitFor([&] { return clear->isVisible(); }));
        QCOMPARE(clear->toolTip(), QStringLiteral("Obriši sve"));
        QVERIFY(click(clear));
        // Checked straight after the click, with no wait: a question in between would leave the
        // items in place.
        QVERIFY(store.items().isEmpty());
        QVERIFY(waitFor(emptyShown));
        QVERIFY(!clear->isVisible());
    }

    // Supplies the rows with the "dark" column that pictures() fetches.
    void pictures_data() { addLookRows(); }
    void pictures() {
        QFETCH(bool, dark);
        // Applied before the page is built, so its widgets start out in the right theme.
        core::applyAppTheme(dark);
        NotificationsStore &store = this->store();
        store.add(item(QStringLiteral("read1")));
        store.add(item(QStringLiteral("read2")));
        NotificationsPage page(m_ctx->context());
        page.resize(kWindowFirstSize);
        page.show();
        // The first two items have to be read before the next one is added, so the picture shows
        // read and unread tiles together.
        QVERIFY(waitFor([&] { return store.unreadCount() == 0; }));
        AppNotificationItem chat = item(QStringLiteral("new"));
        chat.title = QStringLiteral("Nova poruka");
        chat.body = QStringLiteral("11.03.2025 11:30 \u2022 Pranje \u2022 Mira Mirić");
        store.add(chat);
        QVERIFY(processQueued());
        savePicture(&page,
                    dark ? QStringLiteral("notifications_page_dark") : QStringLiteral("notifications_page_light"));
    }

private:
    // The store belongs to the context, so the reference holds only until cleanup().
    NotificationsStore &store() const { return m_ctx->context().get<NotificationsStore>(); }

    std::unique_ptr<TestCloud> m_cloud;
    std::unique_ptr<TestContext> m_ctx;
    notifications::ReservationLinkOpener m_opener;
    QStringList m_opened;
};

ZD_REGISTER_TEST(TstNotificationsPage)

#include "tst_notifications_page.moc"
