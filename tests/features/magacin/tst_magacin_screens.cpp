// The warehouse screens over the real backend: the counter sale from check to today's list and
// its rollback, the page without a store, the stock items manager with its editor, the sale
// sheet of a reservation, and their pictures.
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/apply_app_theme.h"
#include "features/magacin/magacin_page.h"
#include "features/magacin/magacin_sale_widgets.h"
#include "features/magacin/reservation_sale_sheet.h"
#include "features/shell/base_shell.h"
#include "features/shell/sidebar.h"
#include "platform/desktop/clock.h"
#include "platform/docs/model/field_path.h"
#include "platform/docs/model/value.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "support/await_task.h"
#include "support/desk_app.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace testsupport;

namespace {

const QString kItems = kAlpha + "/warehouse_items/main";
const QString kReservation = kAlpha + "/reservations_slots/r1";

// Keeps the number a qint64 inside the QVariant, so the values read back are compared with the
// same type.
QVariant i64(qint64 v) { return QVariant::fromValue<qint64>(v); }

QVariantMap itemMap(qint64 id, const QString &name, qint64 q, double p) {
    return {{"id", i64(id)}, {"n", name}, {"q", i64(q)}, {"p", p}};
}

// Reads the document again on each call, so it can be used inside a wait. It shows what the
// backend holds, independent of what the page has drawn.
QVariant at(TestCloud &cloud, const QString &path, const QString &dotted) {
    const auto d = cloud.read(path);
    return d ? docs::valueAt(d->fields, docs::FieldPath(dotted.split('.'))) : QVariant();
}

// Some texts sit in a plain label and others in one that can shorten itself, so both kinds are
// tried. A missing widget gives an empty string, and the comparison then fails with a readable
// message where a null pointer would crash.
QString labelText(const QString &name) {
    if (auto *l = findWidget<QLabel>(name)) return l->text();
    auto *e = findWidget<magacin::detail::ElidedLabel>(name);
    return e ? e->text() : QString();
}

// Covers the push buttons and the price in a check line alike, since both are abstract buttons.
QString buttonText(const QString &name) {
    auto *b = findWidget<QAbstractButton>(name);
    return b ? b->text() : QString();
}

// Waits until the snack bar belonging to the given widget shows exactly this text. The widget
// matters: a message raised inside a sheet is looked up through the sheet, not through the page
// behind it.
bool snackbarShows(QWidget *context, const QString &text) {
    const bool shown = waitFor([&] {
        auto *s = platform::Snackbar::current(context);
        return s && s->text() == text;
    });
    // A plain false would not say what went wrong, so the text that was shown in its place goes to
    // the log.
    if (!shown) {
        auto *s = platform::Snackbar::current(context);
        qWarning().noquote() << "snack bar shows:" << (s ? s->text() : QStringLiteral("nothing"));
    }
    return shown;
}

}  // namespace

// One cloud serves all tests of the class, while the stock, the reservation and the signed-in
// context are new for each. The tests work the widgets by their object names and then compare the
// page with the stored documents. Day histories stay in the cloud from one test to the next.
class TestMagacinScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    // Holds a reference to a running cloud, so it is released in cleanup, well before the cloud
    // goes at the end of the run.
    std::unique_ptr<TestContext> m_ctx;

    // Signing in and choosing a store are two steps, and the second finishes later. Waiting for
    // the store here lets the tests use its value directly and build pages that already have one.
    void signIn() {
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
        QVERIFY(waitFor([&] { return m_ctx->session().selectedStore().has_value(); }));
    }

private slots:
    void initTestCase() {
        // Runs with the access rules on, so the screens work with the rights of a real owner. The
        // account needs both the access entry and the "magacin" feature.
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, "owner", "slots", "Salon Alfa")}, true,
                 {{"features", QVariantMap{{"magacin", true}}}});
        m_cloud->seed(kAlpha, {{"name", "Salon Alfa"}});
    }
    void init() {
        // Replaces the whole document, which also removes an item 4 added by an earlier test. The
        // third item is chosen for two edge cases: it has no stock, and its price has a third
        // decimal.
        m_cloud->seed(kItems, {{"ni", i64(3)},
                               {"i", QVariantMap{{"1", itemMap(1, "Gel za kosu", 5, 3.2)},
                                                 {"2", itemMap(2, "Vosak", 4, 5.0)},
                                                 {"3", itemMap(3, QString::fromUtf8("Šampon"), 0, 9.899)}}}});
        m_cloud->seed(kReservation, {{"status", "confirmed"}, {"clientName", "Ana"}});
    }
    // QtTest runs this after a failed test too, so a sheet left open or a faked clock does not
    // reach the next one. Open overlays go before the context whose services they use. The last
    // line returns to the dark look after a light picture.
    void cleanup() {
        platform::Clock::setNowForTesting({});
        platform::ModalOverlay::dismissAll();
        m_ctx.reset();
        core::applyAppTheme(true);
    }
    void cleanupTestCase() { m_cloud.reset(); }

    // Follows one sale through the whole page: filling the check, changing a price, confirming,
    // finding the sale in today's list and undoing it. At the end the stock must be back at the
    // seeded 5 and 4.
    void counterSaleAndItsRollback() {
        signIn();
        magacin::MagacinPage page(m_ctx->context());
        page.resize(1280, 860);
        page.show();
        QVERIFY(waitForWidget("itemTile_1", &page));
        QCOMPARE(labelText("itemsCount"), QStringLiteral("3 / 3"));
        QVERIFY(!findWidget<QAbstractButton>("itemAdd_3", &page)->isEnabled());  // no stock, no entry
        // An empty check cannot be sold; the button becomes usable once a line is in it.
        QVERIFY(!findWidget<QAbstractButton>("magacinSellButton", &page)->isEnabled());

        QVERIFY(click("itemAdd_1", &page));
        QVERIFY(click("itemAdd_1", &page));
        QVERIFY(click("itemAdd_2", &page));
        QVERIFY(waitForWidget("checkLine_2", &page));
        // 2 × 3.20 + 1 × 5.00 = 11.40.
        QCOMPARE(buttonText("magacinSellButton"), QStringLiteral("Prodaj • 11.40 BAM"));

        // One piece of Vosak at 12,5 for this check only.
        QVERIFY(click("checkPrice_2", &page));
        auto *field = waitForWidget<QLineEdit>("unitPriceField");
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("5.00"));
        // Text that is no number must block saving and explain why while the user is still typing,
        // before any click.
        QVERIFY(typeText(field, "abc"));
        QVERIFY(!findWidget<QAbstractButton>("dialogAction_save")->isEnabled());
        QCOMPARE(labelText("unitPriceError"), QStringLiteral("Unesi ispravnu cijenu."));
        // A comma is accepted as the decimal sign, and the preview repeats the price with a point
        // and two decimals.
        QVERIFY(typeText(field, "12,5"));
        QCOMPARE(labelText("unitPricePreview"), QStringLiteral("1 kom × 12.50 BAM = 12.50 BAM"));
        QVERIFY(click("dialogAction_save"));
        QVERIFY(waitFor([&] { return buttonText("checkPrice_2") == QStringLiteral("12.50 BAM"); }));
        // The new price counts at once: 6.40 + 12.50 = 18.90. The item's stored price is not
        // involved, since it applies to this check only.
        QCOMPARE(buttonText("magacinSellButton"), QStringLiteral("Prodaj • 18.90 BAM"));
        QCOMPARE(labelText("checkTotals"), QStringLiteral("3 kom • 18.90 BAM"));

        QVERIFY(click("magacinSellButton", &page));
        QVERIFY(waitForWidget("confirmSaleDialog"));
        QCOMPARE(labelText("confirmQuantityValue"), QStringLiteral("3"));
        QCOMPARE(labelText("confirmTotalValue"), QStringLiteral("18.90 BAM"));
        QVERIFY(click("dialogAction_confirm"));
        QVERIFY(snackbarShows(&page, QStringLiteral("Prodaja završena: 3 kom • 18.90 BAM")));
        // The check empties only after a sale that went through; a failed one keeps it, as a later
        // test shows.
        QVERIFY(waitForWidget("emptyCheckState", &page));
        QCOMPARE(at(*m_cloud, kItems, "i.1.q"), i64(3));
        QCOMPARE(at(*m_cloud, kItems, "i.2.q"), i64(3));
        // The list is fed by a watch and may arrive after the message. The sale's id is generated,
        // so it is taken from the page before the widgets named after it can be found.
        QVERIFY(waitFor([&] { return page.todaySales().size() == 1; }));
        const QString saleId = page.todaySales().first().saleId;
        QVERIFY(waitForWidget("todaySale_" + saleId, &page));
        QCOMPARE(labelText("todaySaleLines_" + saleId), QStringLiteral("Gel za kosu (2), Vosak (1)"));
        QCOMPARE(labelText("todaySalesCount"), QStringLiteral("1"));

        QVERIFY(click("todaySaleDelete_" + saleId, &page));
        QVERIFY(waitForWidget("dialogAction_confirm"));
        // The question must name what is about to be undone, so the dialog ends with the same
        // quantity and total as the sale.
        QVERIFY(labelText("dialogText").endsWith(QStringLiteral("\n\n3 kom • 18.90 BAM")));
        QVERIFY(click("dialogAction_confirm"));
        QVERIFY(snackbarShows(&page, QStringLiteral("Prodaja je uspješno obrisana.")));
        QVERIFY(waitForWidget("todaySalesEmpty", &page));
        // Both items must get their pieces back, one of them sold at a changed price: the rollback
        // goes by quantity.
        QCOMPARE(at(*m_cloud, kItems, "i.1.q"), i64(5));
        QCOMPARE(at(*m_cloud, kItems, "i.2.q"), i64(4));
    }

    void todaysListFollowsANewDay() {
        signIn();
        const QDateTime evening(QDate(2024, 3, 5), QTime(23, 50));
        // Held by a shared pointer because the clock keeps a copy of the lambda. Changing the
        // value through the pointer moves the time the page sees without installing a new
        // function.
        auto now = std::make_shared<QDateTime>(evening);
        platform::Clock::setNowForTesting([now] { return *now; });
        magacin::MagacinPage page(m_ctx->context());
        page.resize(1280, 860);
        page.show();
        magacin::MagacinSellRequest r;
        // One minute before 23:50, which is where the 23:49 in the expected row comes from.
        r.soldAt = evening.addSecs(-60);
        r.lines = {{"1", 1, {}}};
        // Booked directly through a repository and not by the page, so the row can only appear
        // through the page's watch.
        testsupport::await(
            magacin::MagacinRepository(m_ctx->context().firestore()).sellItems(*m_ctx->session().selectedStore(), r));
        QVERIFY(waitFor([&] { return labelText("todaySalesCount") == QStringLiteral("1"); }));
        const QString facts = "todaySaleFacts_" + page.todaySales().first().saleId;
        QVERIFY(waitFor([&] { return labelText(facts) == QStringLiteral("23:49 • 1 kom • 3.20 BAM"); }));
        // After midnight the next change of the page shows the new day's (empty) list.
        *now = evening.addSecs(20 * 60);
        QVERIFY(click(waitForWidget("itemAdd_2", &page)));
        QVERIFY(waitForWidget("todaySalesEmpty", &page));
        QCOMPARE(labelText("todaySalesCount"), QStringLiteral("0"));
    }

    void failedSaleKeepsTheCheck() {
        signIn();
        magacin::MagacinPage page(m_ctx->context());
        page.resize(1280, 860);
        page.show();
        QVERIFY(waitForWidget("itemTile_2", &page));
        QVERIFY(click("itemAdd_2", &page));
        // Two pieces are in the check while the stock is still 4, so adding them is allowed.
        QVERIFY(click("itemAdd_2", &page));
        // Another desk sells three of the four meanwhile.
        m_cloud->seed(kItems, {{"i", QVariantMap{{"2", itemMap(2, "Vosak", 1, 5.0)}}}});
        // The disabled plus button shows that the new stock of 1 has reached the page. Without
        // this wait the sale could start before the change arrived, and the test would not cover a
        // check that is already too large.
        QVERIFY(waitFor([&] {
            return findWidget<QAbstractButton>("checkPlus_2", &page) &&
                   !findWidget<QAbstractButton>("checkPlus_2", &page)->isEnabled();
        }));
        // The page still lets the sale be tried; it is the repository that refuses it, and its
        // message is shown behind the page's own words.
        QVERIFY(click("magacinSellButton", &page));
        QVERIFY(click(waitForWidget("dialogAction_confirm")));
        QVERIFY(snackbarShows(&page, QStringLiteral("Prodaja nije uspjela: Nema dovoljno stanja za Vosak.")));
        // The line and its quantity of 2 stay, so the user can lower the number and try again
        // without starting over.
        QCOMPARE(page.checkout()->cart().entries().size(), 1);
        QCOMPARE(page.checkout()->cart().entries().first().quantity, qint64(2));
    }

    void prodajaInTheSidebarOpensThePage() {
        // A cloud of its own, because this test runs the whole application from the sign-in page
        // on.
        TestCloud cloud;
        DeskApp::addOwner(cloud, kOwner, {accessEntry(kAlpha, "owner", "slots", "Salon Alfa")}, true,
                          {{"features", QVariantMap{{"magacin", true}}}});
        cloud.seed(kItems, {{"i", QVariantMap{{"1", itemMap(1, "Gel", 2, 3.0)}}}});
        DeskApp desk(cloud, 1280, 860);
        QVERIFY(desk.signInThroughThePage(kOwner));
        QVERIFY(waitFor([&] { return desk.location() == QStringLiteral("/home"); }, 10000));
        auto *shellView = findWidget<shell::BaseShell>("baseShell", desk.window());
        QVERIFY(shellView && shellView->nav());
        // The entry is picked by its position, counted from 0, so this number has to follow when
        // entries are added or moved in the sidebar.
        QVERIFY(click(shellView->nav()->sidebar()->item(3)));
        QVERIFY(waitFor([&] { return desk.location() == QStringLiteral("/magacin"); }));
        QVERIFY(waitForWidget("magacinPage", desk.window()));
        QVERIFY(waitForWidget("itemTile_1", desk.window()));
    }

    void storeChangeEmptiesTheCheck() {
        m_cloud->seed(kBeta, {{"name", "Salon Beta"}});
        // This account may enter both businesses. It is a separate one, so the other tests go on
        // with an owner who has a single store.
        addOwner(*m_cloud, "dva@salon.ba", {accessEntry(kAlpha, "owner"), accessEntry(kBeta, "owner")}, true,
                 {{"features", QVariantMap{{"magacin", true}}}});
        // Both businesses have an item with the key "1". A check carried over to the other store
        // would therefore sell a different article without any error.
        m_cloud->seed(kBeta + "/warehouse_items/main", {{"i", QVariantMap{{"1", itemMap(1, "Drugi gel", 9, 1.0)}}}});
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn("dva@salon.ba"));
        QVERIFY(waitFor([&] { return m_ctx->session().selectedStore().has_value(); }));
        magacin::MagacinPage page(m_ctx->context());
        page.resize(1280, 860);
        page.show();
        QVERIFY(waitForWidget("itemTile_1", &page));
        QVERIFY(click("itemAdd_1", &page));
        QCOMPARE(page.checkout()->cart().entries().size(), 1);
        // Which store is chosen first is not assumed: the test takes whichever is selected and
        // switches to the other one.
        const QString other = m_ctx->session().selectedStore()->businessPath == kAlpha ? kBeta : kAlpha;
        core::StoreContext next;
        // The session is handed a complete store context from its own access list, not one made up
        // from the path.
        for (const core::StoreContext &s : m_ctx->session().access()->stores())
            if (s.businessPath == other) next = s;
        testsupport::await(m_ctx->session().selectStore(next));
        QVERIFY(waitFor([&] { return m_ctx->session().selectedStore()->businessPath == other; }));
        QVERIFY(page.checkout()->cart().isEmpty());
        QVERIFY(waitForWidget("emptyCheckState", &page));
    }

    void withoutAStore() {
        // A context without a sign-in has no selected store, which is the state wanted here.
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        magacin::MagacinPage page(m_ctx->context());
        page.resize(900, 600);
        page.show();
        QCOMPARE(labelText("magacinNoStore"), QStringLiteral("Nije odabrana lokacija."));
        // The button for managing items is absent, not just disabled, since there is no business
        // whose items it could open.
        QVERIFY(!findWidget("magacinRobaButton", &page));
    }

    // Goes through the manager in one session: searching, adding an item, lowering a stock, saving
    // without a change to the stock, and cancelling. Each step builds on what the one before it
    // left in the list.
    void managerAndEditor() {
        signIn();
        magacin::MagacinPage page(m_ctx->context());
        page.resize(1280, 860);
        page.show();
        QVERIFY(waitForWidget("itemTile_1", &page));
        QVERIFY(click("magacinRobaButton", &page));
        // Searched without a parent because the sheet is found by name wherever it opens. The
        // later lookups pass the sheet, so rows are not mixed up with tiles on the page.
        QWidget *sheet = waitForWidget("warehouseManagerSheet");
        QVERIFY(sheet);
        QVERIFY(waitForWidget("managerRow_3", sheet));

        // The search must ignore case beyond ASCII as well: "ŠAM" has to find "Šampon".
        findWidget<QLineEdit>("managerSearch", sheet)->setText(QString::fromUtf8("ŠAM"));
        QVERIFY(waitFor([&] { return !findWidget("managerRow_1", sheet) && findWidget("managerRow_3", sheet); }));
        QVERIFY(typeText("managerSearch", "nema takvog", sheet));
        QVERIFY(waitForWidget("emptyItemsState", sheet));
        // An empty search brings all rows back, and the steps below need them.
        QVERIFY(typeText("managerSearch", "", sheet));

        // A new item: the price is checked, the name trimmed, 12,5 read as 12.5.
        QVERIFY(click("managerNewItem", sheet));
        QVERIFY(waitForWidget("warehouseItemEditor"));
        QVERIFY(typeText("editorName", "  Krema  "));
        QVERIFY(typeText("editorQuantity", " 2 "));
        QVERIFY(typeText("editorPrice", "-1"));
        QVERIFY(click("dialogAction_save"));
        // A refused save leaves the editor open with its fields, so only the price is typed again.
        QCOMPARE(labelText("editorPriceError"), QStringLiteral("Unesi validnu cijenu."));
        QVERIFY(typeText("editorPrice", "12,5"));
        QVERIFY(click("dialogAction_save"));
        // The seeded counter "ni" is 3, so the new item gets number 4, and both its path and its
        // row name follow from that.
        QVERIFY(waitFor([&] { return at(*m_cloud, kItems, "i.4.n").toString() == QStringLiteral("Krema"); }));
        QCOMPARE(at(*m_cloud, kItems, "i.4.q"), i64(2));
        QCOMPARE(at(*m_cloud, kItems, "i.4.p").toDouble(), 12.5);
        QVERIFY(waitForWidget("managerRow_4", sheet));
        QCOMPARE(labelText("managerRowFacts_4"), QStringLiteral("#4   Kol 2   12.50 BAM"));

        // Stock 5: taking 6 is refused, an empty quantity too; taking 2 leaves 3.
        QVERIFY(click(waitForWidget("managerEdit_1", sheet)));
        QVERIFY(waitForWidget("warehouseItemEditor"));
        QVERIFY(click("editorModeSubtract"));
        QCOMPARE(labelText("editorAdjustmentLabel"), QStringLiteral("Količina za oduzeti"));
        // In this mode the field holds the amount to take away, not the new stock. Left empty it
        // is an error and not a zero.
        QVERIFY(click("dialogAction_save"));
        QCOMPARE(labelText("editorQuantityError"), QStringLiteral("Unesi validnu količinu."));
        // The stock shown is 5, so the editor itself can refuse 6 without asking the backend.
        QVERIFY(typeText("editorQuantity", "6"));
        QVERIFY(click("dialogAction_save"));
        QCOMPARE(labelText("editorQuantityError"), QStringLiteral("Ne možeš oduzeti više od trenutnog stanja."));
        QVERIFY(typeText("editorQuantity", "2"));
        QVERIFY(click("dialogAction_save"));
        // 5 - 2 = 3. The price goes through the field as 3.20 and comes back as the same 3.2.
        QVERIFY(waitFor([&] { return at(*m_cloud, kItems, "i.1.q") == i64(3); }));
        QCOMPARE(at(*m_cloud, kItems, "i.1.p").toDouble(), 3.2);

        // Saving only the stock still writes the price as the field shows it, to two decimals.
        QVERIFY(click(waitForWidget("managerEdit_3", sheet)));
        // The stored 9.899 is shown as 9.90, and saving writes what is shown. An adjustment of 0
        // is valid, so the stock stays at 0 while the price changes to 9.9.
        QCOMPARE(waitForWidget<QLineEdit>("editorPrice")->text(), QStringLiteral("9.90"));
        QVERIFY(typeText("editorQuantity", "0"));
        QVERIFY(click("dialogAction_save"));
        QVERIFY(waitFor([&] { return at(*m_cloud, kItems, "i.3.p").toDouble() == 9.9; }));
        QCOMPARE(at(*m_cloud, kItems, "i.3.q"), i64(0));

        // Cancelling writes nothing.
        const auto before = m_cloud->read(kItems)->updateTime;
        QVERIFY(click(waitForWidget("managerEdit_2", sheet)));
        QVERIFY(click(waitForWidget("dialogAction_cancel")));
        QVERIFY(processQueued());
        QCOMPARE(m_cloud->read(kItems)->updateTime, before);
    }

    void editorCountsSalesBookedWhileItWasOpen() {
        signIn();
        magacin::MagacinPage page(m_ctx->context());
        page.resize(1280, 860);
        page.show();
        QVERIFY(waitForWidget("itemTile_1", &page));
        QVERIFY(click("magacinRobaButton", &page));
        QWidget *sheet = waitForWidget("warehouseManagerSheet");
        // The editor takes the stock at the moment it opens, here 5, and goes on showing that
        // while the stored value changes under it.
        QVERIFY(click(waitForWidget("managerEdit_1", sheet)));
        QVERIFY(waitForWidget("warehouseItemEditor"));
        // The editor shows 5; another desk sells 4 meanwhile, so taking 3 would leave less than 0.
        m_cloud->seed(kItems, {{"ni", i64(3)}, {"i", QVariantMap{{"1", itemMap(1, "Gel za kosu", 1, 3.2)}}}});
        QVERIFY(click("editorModeSubtract"));
        // Against the 5 on display, 3 is fine, so the editor lets it pass. Against the stored 1 it
        // would give -2, and the repository refuses it when saving.
        QVERIFY(typeText("editorQuantity", "3"));
        QVERIFY(click("dialogAction_save"));
        QVERIFY(snackbarShows(sheet,
                              QStringLiteral("Greška pri čuvanju robe: Ne možeš oduzeti više od trenutnog stanja.")));
        // The refused edit must leave the other desk's value in place.
        QCOMPARE(at(*m_cloud, kItems, "i.1.q"), i64(1));
        // The sheet and its snack bar go before the page does.
        platform::Snackbar::clear(sheet);
        platform::ModalOverlay::dismissAll();
        QVERIFY(processQueued());
    }

    void reservationSheet() {
        signIn();
        QWidget host;
        host.resize(1280, 900);
        host.show();
        const core::StoreContext store = *m_ctx->session().selectedStore();
        docs::Firestore &fs = m_ctx->context().firestore();

        // The cross closes without a result; a blank client name shows the reservation.
        auto closed = magacin::ReservationSaleSheet::open(&host, fs, store, kReservation, "r1", "   ", "e1");
        QVERIFY(waitForWidget("reservationSaleSheet"));
        QCOMPARE(labelText("reservationSaleSubtitle"), QStringLiteral("Rezervacija r1"));
        QVERIFY(click("reservationSaleClose"));
        // Closing ends the task with an empty optional, which is how the caller tells leaving from
        // selling.
        QVERIFY(!testsupport::await(std::move(closed)));

        // Through the opener the calendar and the details page use: the session's store and the
        // snack bar that reports the sale.
        auto sold = magacin::openReservationSale(&host, m_ctx->context(), kReservation, "r1", "Ana", "");
        QWidget *sheet = waitForWidget("reservationSaleSheet");
        QCOMPARE(labelText("reservationSaleSubtitle"), QStringLiteral("Ana"));
        QVERIFY(waitForWidget("itemAdd_1", sheet));
        QVERIFY(click("itemAdd_1", sheet));
        QVERIFY(click("itemAdd_1", sheet));
        QCOMPARE(buttonText("reservationSellButton"), QStringLiteral("Prodaj • 6.40 BAM"));
        QVERIFY(click("reservationSellButton", sheet));
        QVERIFY(click(waitForWidget("dialogAction_confirm")));
        // The task ends once the sale is booked, so this wait also covers the write. The result
        // holds this sale only: 2 pieces, 2 × 3.20 = 6.40.
        const std::optional<magacin::MagacinSaleResult> result = testsupport::await(std::move(sold));
        QVERIFY(result);
        QCOMPARE(result->totalQuantity, qint64(2));
        QCOMPARE(result->totalPriceBam, 6.4);
        QVERIFY(snackbarShows(&host, QStringLiteral("Prodaja dodana na rezervaciju: 2 kom")));
        QCOMPARE(at(*m_cloud, kReservation, "sale.tq"), i64(2));
        // The clock is not faked in this test, so the day document is the one of the real date and
        // the path has to be built from it.
        QCOMPARE(at(*m_cloud, kAlpha + "/sales_history/" + QDate::currentDate().toString("yyyy-MM-dd"),
                    "sales.reservation_r1.employeeId")
                     .toString(),
                 QStringLiteral(""));

        // A finished reservation refuses the sale; the sheet stays with its check.
        m_cloud->seed(kReservation, {{"status", "done"}});
        auto refused = magacin::ReservationSaleSheet::open(&host, fs, store, kReservation, "r1", "Ana", "e1");
        sheet = waitForWidget("reservationSaleSheet");
        QVERIFY(waitForWidget("itemAdd_2", sheet));
        QVERIFY(click("itemAdd_2", sheet));
        QVERIFY(click("reservationSellButton", sheet));
        QVERIFY(click(waitForWidget("dialogAction_confirm")));
        QVERIFY(snackbarShows(
            sheet, QStringLiteral("Prodaja nije uspjela: Prodaja je dozvoljena samo za aktivnu rezervaciju.")));
        QVERIFY(waitForWidget("checkLine_2", sheet));
        // Dismissing the sheet from outside must end its task too, again without a result; a task
        // left hanging would make the await below wait in vain.
        platform::ModalOverlay::dismissAll();
        QVERIFY(!testsupport::await(std::move(refused)));
    }

    void pictures_data() { addLookRows(); }
    void pictures() {
        QFETCH(bool, dark);
        // Applied before the page is built, so the widgets are created in the look that the
        // picture is meant to show.
        core::applyAppTheme(dark);
        const QString look = dark ? "_dark" : "_light";
        signIn();
        magacin::MagacinPage page(m_ctx->context());
        page.resize(1280, 860);
        page.show();
        QVERIFY(waitForWidget("itemTile_1", &page));
        QVERIFY(click("itemAdd_1", &page));
        QVERIFY(click("itemAdd_2", &page));
        // Lets outstanding layout and paint events run, so the picture does not catch a
        // half-arranged page. The same step comes before each of the other pictures.
        QVERIFY(processQueued());
        savePicture(&page, "magacin_page" + look);
        QVERIFY(shownWhole(findWidget("itemAdd_1", &page)));  // the row is as tall as its button

        QVERIFY(click("magacinSellButton", &page));
        QVERIFY(waitForWidget("confirmSaleDialog"));
        QVERIFY(processQueued());
        savePicture(&page, "magacin_confirm_sale" + look);
        QVERIFY(click("dialogAction_cancel"));

        QVERIFY(click("magacinRobaButton", &page));
        QWidget *sheet = waitForWidget("warehouseManagerSheet");
        QVERIFY(waitForWidget("managerRow_1", sheet));
        QVERIFY(processQueued());
        // The sheets lie over the page inside its own window, so a picture of the page contains
        // them.
        savePicture(&page, "magacin_manager" + look);
        QVERIFY(click(waitForWidget("managerEdit_1", sheet)));
        QVERIFY(waitForWidget("warehouseItemEditor"));
        QVERIFY(processQueued());
        savePicture(&page, "magacin_item_editor" + look);
        // Closes the editor and the manager together, so the next sheet is pictured over the bare
        // page.
        platform::ModalOverlay::dismissAll();

        auto task =
            magacin::ReservationSaleSheet::open(&page, m_ctx->context().firestore(), *m_ctx->session().selectedStore(),
                                                kReservation, "r1", "Ana Marić", "e1");
        QWidget *sale = waitForWidget("reservationSaleSheet");
        QVERIFY(waitForWidget("itemAdd_1", sale));
        QVERIFY(click("itemAdd_1", sale));
        QVERIFY(processQueued());
        savePicture(&page, "magacin_reservation_sheet" + look);
        platform::ModalOverlay::dismissAll();
        // The task is finished before the page leaves scope, because the sheet it belongs to was
        // opened on that page.
        QVERIFY(!testsupport::await(std::move(task)));
    }
};

ZD_REGISTER_TEST(TestMagacinScreens)

#include "tst_magacin_screens.moc"
