// The client book's screens over the real backend: the Clients tab's list with search, letters
// and the details pane; the details page on its own and embedded, its history, its deletion,
// its dialogs and the booking access rows; and their pictures.
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/apply_app_theme.h"
#include "core/utils/client_booking_access.h"
#include "features/calendar/common/employees_store.h"
#include "features/clients/client_details_page.h"
#include "features/clients/client_history_views.h"
#include "features/clients/clients_index_controller.h"
#include "features/clients/clients_index_page.h"
#include "features/clients/clients_router_page.h"
#include "features/clients/letter_chip.h"
#include "platform/docs/model/value.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

using namespace testsupport;
using namespace clients;

namespace {

// With the id "alpha" this must lead to the same business as kAlpha: the tests seed their records
// under kAlpha, but build the path of the pages they open directly from this pair.
const QString kCity = "business_banja_luka";
const QString kRecords = kAlpha + "/clients/";
const QString kIndex = kAlpha + "/meta/clients_index";

// Goes through milliseconds since the epoch, so the stored value marks the same instant as the
// given local time.
QVariant ts(const QDateTime &t) { return QVariant::fromValue(docs::Timestamp::fromMillis(t.toMSecsSinceEpoch())); }

// Entry i falls on 1 March 2025 plus i days, at half past some hour from 9 to 14, and lasts an
// hour. Every third one, starting with 0, is cancelled. Entry 0 is 1 March at 9:30, cancelled,
// price 25; entry 4 is 5 March at 13:30, done, price 29.
QVariantMap historyEntry(int i) {
    const QDateTime start(QDate(2025, 3, 1).addDays(i), QTime(9 + i % 6, 30));
    QVariantMap e{{"dateYmd", start.date().toString(Qt::ISODate)},
                  {"startAt", ts(start)},
                  {"endAt", ts(start.addSecs(3600))},
                  {"status", i % 3 ? "done" : "cancelled"},
                  {"employeeName", "Mia"},
                  {"servicesText", "Šišanje, Feniranje"},
                  {"serviceNames", QVariantList{QString::fromUtf8("Šišanje"), "Feniranje"}},
                  {"totalPrice", 25 + i}};
    // Entry 9 is the newest of the ten, so what is added here appears on the first tile of the
    // page.
    if (i == 9) {
        // The amount p covers the whole line, not one piece: 18 + 7.5 gives the 25.50 that the
        // sale line must show, and 2 + 1 gives its 3 pieces.
        e.insert("sale", QVariantMap{{"i", QVariantMap{{"a", QVariantMap{{"n", "Sampon"}, {"q", 2}, {"p", 18}}},
                                                       {"b", QVariantMap{{"n", "Gel"}, {"q", 1}, {"p", 7.5}}}}}});
        // The price of the visit plus the sale: 34 + 25.5. Change it together with the amounts
        // above.
        e.insert("totalSpentCombined", 59.5);
        e.insert(
            "inventory",
            QVariantList{QVariantMap{
                {"serviceName", "Farbanje"},
                {"fields", QVariantList{QVariantMap{{"label", "Boja"}, {"type", "text"}, {"textValue", "7.1"}}}}}});
    }
    return e;
}

// Runs before every test and every data row, because the cloud is shared and some tests change it:
// one deletes clients, others save a phone or switch booking access. What a single test adds for
// itself, such as manual_1 or the health card, is not part of this set.
void seedBook(TestCloud &cloud) {
    QVariantList history;
    // Stored oldest first, while the details page is expected to show the newest first.
    for (int i = 0; i < 10; ++i) history << historyEntry(i);
    cloud.seed(kAlpha, {{"name", "Salon Alfa"}});
    // The figures agree with each other: 380 + 40.5 makes 420.5, 9 + 2 + 1 makes 12, and the
    // employee and service counts also add up to 12. Employee e9 is not in the employees list, so
    // the page also meets a count for an id it cannot look up there. The clientUid is what the
    // booking access switch hashes.
    cloud.seed(kRecords + "ana@x.ba",
               {{"name", QString::fromUtf8("Ana Marić")},
                {"email", "ana@x.ba"},
                {"phone", "+387 61 111 222"},
                {"tag", "vip"},
                {"loyaltyPercentage", 0.1},
                {"loyaltyTotal", 0.255},
                {"totalSpent", 420.5},
                {"totalSpentServices", 380},
                {"totalSpentSales", 40.5},
                {"counts", QVariantMap{{"total", 12}, {"done", 9}, {"cancel_client", 2}, {"no_show", 1}}},
                {"employeesCount", QVariantMap{{"e1", 8}, {"e9", 4}}},
                {"servicesCount", QVariantMap{{"hair-cut", 7}, {"s1", 5}}},
                {"history", history},
                {"clientUid", "uid-ana"}});
    // Has no phone, tag, history or clientUid, so the page also has to open with most of its data
    // absent.
    cloud.seed(kRecords + "bora@x.ba", {{"name", "Bora"}, {"email", "bora@x.ba"}});
    // Holds entries in two shapes that the list must merge into four clients: Ana and Bora inside
    // the "clients" map, Čedo and Mirza as top-level fields whose names contain the dots
    // literally. Mirza's tag stands apart in a third such field. In the keys, "@" is written as
    // "__at__" and "." as "__dot__".
    cloud.seed(kIndex,
               {{"clients", QVariantMap{{"ana__at__x__dot__ba", QVariantMap{{"id", "ana@x.ba"},
                                                                            {"email", "ana@x.ba"},
                                                                            {"name", QString::fromUtf8("Ana Marić")},
                                                                            {"phone", "+387 61 111 222"},
                                                                            {"tag", "vip"},
                                                                            {"loyaltyPercentage", 0.1}}},
                                        {"bora__at__x__dot__ba",
                                         QVariantMap{{"id", "bora@x.ba"}, {"email", "bora@x.ba"}, {"name", "Bora"}}}}},
                {"clients.cedo__at__x__dot__ba", QVariantMap{{"id", "cedo@x.ba"},
                                                             {"email", "cedo@x.ba"},
                                                             {"name", QString::fromUtf8("Čedo")},
                                                             {"firstLetter", QString::fromUtf8("Č")}}},
                {"clients.mirza__at__x__dot__ba", QVariantMap{{"id", "mirza@x.ba"},
                                                              {"email", "mirza@x.ba"},
                                                              {"name", "Mirza"},
                                                              {"firstLetter", "M"},
                                                              {"phone", "061 999 000"}}},
                {"clients.mirza__at__x__dot__ba.tag", "risk"}});
    // Mia has the booking filter on with nobody allowed yet, so Ana's switch starts off. Lea has
    // no filter and must get no access row.
    cloud.seed(
        kAlpha + "/employees/list",
        {{"emps",
          QVariantMap{{"e1", QVariantMap{{"displayName", "Mia"},
                                         {"sortOrder", 1},
                                         {"clientBookingFilter",
                                          QVariantMap{{"enabled", true}, {"allowedClientUidHashes", QVariantMap{}}}}}},
                      {"e2", QVariantMap{{"displayName", "Lea"}, {"sortOrder", 2}}}}}});
}

// Searches all levels below root, without root itself. The result follows the order of the
// children, which is why first() can stand for the topmost tile.
QList<QWidget *> findAll(const QString &name, QWidget *root) { return root->findChildren<QWidget *>(name); }

// Reads the names in the order in which the list shows them, so a comparison checks sorting and
// filtering together. A client without a name gives an empty string.
QStringList shownNames(ClientsIndexController &c) {
    QStringList out;
    for (qsizetype i = 0; i < c.filteredCount(); ++i) out << c.filteredClient(i).name().value_or("");
    return out;
}

}  // namespace

// One cloud with one owner account serves all the tests, while each test makes its own context
// over it. State left in the cloud therefore outlives a test, and init() seeds the book again
// before the next one.
class TestClientsScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    // Built on *m_cloud, so it has to go first. Declared after m_cloud, it is also destroyed
    // before it.
    std::unique_ptr<TestContext> m_ctx;

    // Called by the tests and not by init(), so that a test can first choose the theme or seed
    // more documents. It returns once the employees have arrived, so pages built afterwards find
    // them in the store.
    void startSignedIn() {
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
        QVERIFY(waitFor([&] { return m_ctx->context().get<calendar::EmployeesStore>().hasData(); }));
    }

private slots:
    void initTestCase() {
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        // The account is added once for the whole class and init() does not renew it, so a test
        // that changed the owner would change it for those that follow.
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, "owner", "slots", "Salon Alfa")}, true,
                 {{"features", QVariantMap{{"loyalty", true}}}});
    }
    void init() { seedBook(*m_cloud); }
    // Runs after a failed test too, when a dialog may still be open. The overlays go first, then
    // the context; the routers and navigators are locals of the test functions and are gone by
    // then. The dark theme is set again for tests that choose none.
    void cleanup() {
        platform::ModalOverlay::dismissAll();
        m_ctx.reset();
        core::applyAppTheme(true);
    }
    void cleanupTestCase() { m_cloud.reset(); }

    void indexSelectionAndFilters() {
        startSignedIn();
        ClientsRouterPage router(m_ctx->context());
        router.resize(1280, 800);
        router.show();
        auto *page = qobject_cast<ClientsIndexPage *>(router.content());
        QVERIFY(page);
        ClientsIndexController &c = page->controller();
        // Four means that both shapes of index entry have been read: two from the map and two from
        // the dotted fields.
        QVERIFY(waitFor([&] { return c.allClients().size() == 4; }));
        // Čedo comes last, not next to the letter C: by character code "Č" (U+010C) follows all of
        // A to Z.
        QCOMPARE(shownNames(c),
                 QStringList({QString::fromUtf8("Ana Marić"), "Bora", "Mirza", QString::fromUtf8("Čedo")}));
        // The pane shows the first client (the search field may hold the focus, and then nothing
        // is stored as chosen) in a pane of its own.
        QCOMPARE(c.shownClient()->id(), QStringLiteral("ana@x.ba"));
        // The pane is built some time after the clients arrive, so its name can be checked only
        // after this wait.
        QVERIFY(waitFor([&] { return page->pane() != nullptr; }));
        QVERIFY(page->pane() && page->pane()->objectName() == QStringLiteral("client-pane-ana@x.ba"));
        QCOMPARE(findWidget<QLabel>("clientsSubtitle", page)->text(), QStringLiteral("4 / 4 prikazano"));
        // The card tag: the nested map; a single field where there is no nested entry.
        QCOMPARE(c.cardInfo(c.allClients().at(2)).tag, QStringLiteral("risk"));

        findWidget<QAbstractButton>("letterChip:M", page)->click();
        QCOMPARE(shownNames(c), QStringList({"Mirza"}));
        auto *search = findWidget<QLineEdit>("clientsSearch", page);
        search->setText("061 999");  // the local form of the number
        // Typing puts the letter back to "All". Without this check the next one could pass because
        // of the letter M alone, since Mirza is its only client.
        QCOMPARE(c.selectedLetter(), ClientsIndexController::kAllLetters);
        QCOMPARE(shownNames(c), QStringList({"Mirza"}));
        // Plain "cedo" must find "Čedo": the search ignores both case and the mark on the letter.
        search->setText(QString::fromUtf8("cedo"));
        QCOMPARE(shownNames(c), QStringList({QString::fromUtf8("Čedo")}));
        // "Č" is under no letter chip.
        findWidget<QAbstractButton>("letterChip:C", page)->click();
        QVERIFY(shownNames(c).isEmpty());
        QVERIFY(waitForWidget<QWidget>("clientsEmptyCard", page));
        // A typed search with nothing chosen yet: the pane shows no client.
        QVERIFY(!c.shownClient());
        // Both the text and the letter have to be undone, as row 1 is Bora only in the full list.
        search->clear();
        findWidget<QAbstractButton>("letterChip:All", page)->click();

        // Tapping a card chooses that client; a fresh pane comes with it.
        auto *list = findWidget<QListView>("clientsList", page);
        const QModelIndex bora = list->model()->index(1, 0);
        // An item view takes its mouse events on the viewport, and visualRect() is in viewport
        // coordinates, so the click has to go there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(bora).center());
        QVERIFY(waitFor(
            [&] { return page->pane() && page->pane()->objectName() == QStringLiteral("client-pane-bora@x.ba"); }));
    }

    void letterHighlightMovesOverAShortAnimation() {
        startSignedIn();
        ClientsRouterPage router(m_ctx->context());
        router.resize(1280, 800);
        router.show();
        auto *page = qobject_cast<ClientsIndexPage *>(router.content());
        QVERIFY(page);
        auto *all = findWidget<detail::LetterChip>("letterChip:All", page);
        auto *m = findWidget<detail::LetterChip>("letterChip:M", page);
        // The bar appears with "All" already filled.
        QCOMPARE(all->highlight(), 1.0);
        QCOMPARE(m->highlight(), 0.0);

        QElapsedTimer clock;
        // Started before the click, so the time measured covers the whole animation.
        clock.start();
        m->click();
        // The selection changes at once within the click; only the fill lags behind. The next two
        // checks catch a chip that jumps straight to its end value.
        QVERIFY(m->isSelected() && !all->isSelected());
        QVERIFY(m->highlight() < 1.0);
        QVERIFY(all->highlight() > 0.0);
        // The comparison is exact, so the animation has to end on precisely 1 and 0. The long
        // limit only leaves room for a slow machine.
        QVERIFY(waitFor([&] { return m->highlight() == 1.0 && all->highlight() == 0.0; }, 10000));
        // Guards against a run that is too short, with 20 ms of slack for timer rounding.
        QVERIFY2(clock.elapsed() >= detail::LetterChip::kAnimationMs - 20,
                 qPrintable(QString::number(clock.elapsed())));

        // A search sends the letter back to "All", animated the same way.
        findWidget<QLineEdit>("clientsSearch", page)->setText("ana");
        QVERIFY(all->isSelected() && !m->isSelected());
        QVERIFY(waitFor([&] { return all->highlight() == 1.0 && m->highlight() == 0.0; }, 10000));
    }

    // Qt Test pairs this with indexPictures() by name; the rows supply the "dark" value fetched
    // there.
    void indexPictures_data() { addLookRows(); }
    void indexPictures() {
        QFETCH(bool, dark);
        // Set before the context and the widgets exist, so they are built under the theme being
        // pictured.
        core::applyAppTheme(dark);
        startSignedIn();
        ClientsRouterPage router(m_ctx->context());
        router.resize(1400, 900);
        router.show();
        auto *page = qobject_cast<ClientsIndexPage *>(router.content());
        QVERIFY(page);
        QVERIFY(waitFor([&] { return page->pane() != nullptr; }));
        auto *details = qobject_cast<ClientDetailsPage *>(page->pane()->topPage());
        QVERIFY(details);
        // Inside the pane the details page shows a compact summary in place of the grid of metrics
        // that it has when it stands alone.
        QVERIFY(waitForWidget<QWidget>("compactSummary", details));
        QVERIFY(!findWidget<QWidget>("metricsGrid", details));
        savePicture(&router, dark ? "clients_index_dark" : "clients_index_light");
        // On the window's first size the tag's name is whole and the edit button shows its icon.
        router.resize(kWindowFirstSize);
        QVERIFY(processQueued());
        auto *tag = findWidget<QComboBox>("clientTagDropdown", details);
        QVERIFY(shownWhole(tag));
        QVERIFY(tag->width() >= tag->sizeHint().width());
        QCOMPARE(findWidget<QPushButton>("editLoyaltyButton", details)->property("zdVariant").toString(),
                 QStringLiteral("text"));
        // The client cards narrow with their column.
        auto *list = findWidget<QListView>("clientsList", page);
        // The cards get their new width only when the view lays itself out again after the resize,
        // hence the wait.
        QVERIFY(
            waitFor([&] { return list->visualRect(list->model()->index(0, 0)).width() <= list->viewport()->width(); }));
    }

    void standAloneDetailsHistoryAndPictures_data() { addLookRows(); }
    void standAloneDetailsHistoryAndPictures() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        startSignedIn();
        platform::Navigator nav;
        nav.resize(1280, 1000);
        nav.show();
        nav.push(new QWidget);
        // The last argument says whether the page is embedded: false here, as it stands alone in
        // the navigator.
        nav.push(new ClientDetailsPage(m_ctx->context(), base::BusinessPath::fromCityCollection(kCity, "alpha"),
                                       "ana@x.ba", false));
        auto *page = qobject_cast<ClientDetailsPage *>(nav.topPage());
        QVERIFY(waitForWidget<QWidget>("heroClientCard", page));
        // The page itself shows at most the six newest of the ten entries; the rest are reached
        // through the full history.
        QCOMPARE(findWidget<QLabel>("historyCountLine", page)->text(), QStringLiteral("Zadnjih 6 od ukupno 10"));
        QCOMPARE(findAll("historyTile", page).size(), 6);
        QCOMPARE(findAll("metricTile", page).size(), 8);
        QVERIFY(findWidget<QWidget>("loyaltySection", page));
        // Only the restricted employee gets a row.
        QVERIFY(findWidget<QWidget>("accessRow:e1", page));
        QVERIFY(!findWidget<QWidget>("accessRow:e2", page));
        savePicture(page, dark ? "client_details_dark" : "client_details_light");
        // The newest tile carries the sale.
        auto tiles = findAll("historyTile", page);
        QVERIFY(findWidget<QLabel>("tileSaleLine", tiles.first()));
        QCOMPARE(findWidget<QLabel>("tileSaleLine", tiles.first())->text(),
                 QString::fromUtf8("Prodaja • 3 kom • 25.50 BAM"));
        // The page may rebuild its tiles as the last snapshots arrive: picture the tile shown now.
        testsupport::processQueued();
        // Fetched again because the pointers found earlier would dangle after a rebuild.
        tiles = findAll("historyTile", page);
        QVERIFY(!tiles.isEmpty());
        savePicture(tiles.first(), dark ? "client_history_tile_sale_dark" : "client_history_tile_sale_light");

        findWidget<QPushButton>("allHistoryButton", page)->click();
        QVERIFY(waitFor([&] { return qobject_cast<ClientHistoryPage *>(nav.topPage()) != nullptr; }));
        auto *history = nav.topPage();
        QCOMPARE(findAll("historyCard", history).size(), 10);
        savePicture(history, dark ? "client_history_dark" : "client_history_light");
        findWidget<QPushButton>("historyBackButton", history)->click();
        // The same page object must come back to the top, not a newly built one.
        QVERIFY(waitFor([&] { return nav.topPage() == page; }));
    }

    void dialogsPictures_data() { addLookRows(); }
    void dialogsPictures() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        // Both documents are seeded before signing in, so they are in place when the session and
        // the page first read their data. The health card's id is the id of the client's record.
        m_cloud->seed(kAlpha, {{"name", "Salon Alfa"}, {"ft", QVariantMap{{"zc", true}}}});
        m_cloud->seed(kAlpha + "/health_cards/ana@x.ba",
                      {{"title", "Karton tretmana"},
                       {"answers", QVariantList{QVariantMap{{"question", "Alergije?"}, {"answerText", "Lateks"}},
                                                QVariantMap{{"question", "Trudnoća?"}, {"answerText", ""}},
                                                QVariantMap{{"question", "Lijekovi?"}, {"answerText", "Nema"}}}}});
        startSignedIn();
        platform::Navigator nav;
        nav.resize(1100, 900);
        nav.show();
        nav.push(new ClientDetailsPage(m_ctx->context(), base::BusinessPath::fromCityCollection(kCity, "alpha"),
                                       "ana@x.ba", false));
        auto *page = qobject_cast<ClientDetailsPage *>(nav.topPage());
        QVERIFY(waitForWidget<QWidget>("heroClientCard", page));
        const QString suffix = dark ? "_dark" : "_light";
        // Each string serves three times: it selects the call, is the object name to wait for, and
        // goes into the picture's file name. A renamed dialog has to be changed here too.
        for (const QString &name :
             {QStringLiteral("phoneDialog"), QStringLiteral("loyaltyDialog"), QStringLiteral("loyaltyAdjustDialog")}) {
            if (name == "phoneDialog") page->showPhoneDialog("061", "ana@x.ba");
            else if (name == "loyaltyDialog") page->showLoyaltyDialog("ana@x.ba", 0.1);
            else page->showLoyaltyAdjustDialog("ana@x.ba", true, 0.255);
            QVERIFY(waitForWidget<QWidget>(name));
            savePicture(&nav, "client_" + name + suffix);
            platform::ModalOverlay::dismissAll();
            // Waits until the dialog is really gone, so that the next picture shows one dialog
            // only.
            QVERIFY(waitFor([&] { return findWidget<QWidget>(name) == nullptr; }));
        }
        // The health card's answers in a dialog of their own; an empty answer reads "-".
        auto *openCard = waitForWidget<QPushButton>("openHealthCardButton", page);
        QVERIFY(openCard);
        openCard->click();
        auto *card = waitForWidget<QWidget>("healthCardDialog");
        QVERIFY(card);
        QStringList answers;
        for (QLabel *l : card->findChildren<QLabel *>("healthAnswer")) answers << l->text();
        QCOMPARE(answers, QStringList({"Lateks", "-", "Nema"}));
        savePicture(&nav, "client_healthCardDialog" + suffix);
        platform::ModalOverlay::dismissAll();
        QVERIFY(waitFor([&] { return findWidget<QWidget>("healthCardDialog") == nullptr; }));

        page->deleteClient("Ana");
        QVERIFY(waitForWidget<QWidget>("dialogAction_confirm"));
        savePicture(&nav, "client_delete_confirm" + suffix);
        platform::ModalOverlay::dismissAll();
        // Closing the confirmation without its button must leave the record in place.
        QVERIFY(m_cloud->read(kRecords + "ana@x.ba"));
    }

    // The tiles, pills, count lists and history tiles turn dense from a window 1100 wide, and
    // follow the window as it is resized.
    void denseStyleFollowsTheWindow() {
        startSignedIn();
        platform::Navigator nav;
        // One pixel below the limit; with 1100 further down, the two sizes pin the switch to its
        // exact width.
        nav.resize(1099, 900);
        nav.show();
        nav.push(new ClientDetailsPage(m_ctx->context(), base::BusinessPath::fromCityCollection(kCity, "alpha"),
                                       "ana@x.ba", false));
        auto *page = qobject_cast<ClientDetailsPage *>(nav.topPage());
        QVERIFY(waitForWidget<QWidget>("heroClientCard", page));
        // Looks the labels up on every call, since a restyle may replace them. The value -1
        // matches neither expected size, so a wait simply goes on while there are no pills.
        const auto pillValueSize = [&] {
            const auto pills = page->findChildren<QLabel *>("infoPillValue");
            return pills.isEmpty() ? -1 : pills.first()->font().pixelSize();
        };
        // A dense tile is recognised by its horizontal layout, which puts its parts side by side.
        const auto tileIsOneLine = [&] {
            const auto tiles = page->findChildren<QWidget *>("metricTile");
            return !tiles.isEmpty() && qobject_cast<QHBoxLayout *>(tiles.first()->layout()) != nullptr;
        };
        QCOMPARE(pillValueSize(), 14);
        QVERIFY(!tileIsOneLine());
        // Kept for comparison only: the dense row must have less padding than this, whatever the
        // exact number is.
        const int countRowPadding =
            findWidget<QLabel>("countLabel", page)->parentWidget()->layout()->contentsMargins().top();

        nav.resize(1100, 900);
        QVERIFY(waitFor([&] { return pillValueSize() == 13; }));
        // Checked without another wait: tiles, pills and count rows have to change in the same
        // pass.
        QVERIFY(tileIsOneLine());
        QCOMPARE(page->findChildren<QLabel *>("infoPillLabel").first()->font().pixelSize(), 11);
        QVERIFY(findWidget<QLabel>("countLabel", page)->parentWidget()->layout()->contentsMargins().top() <
                countRowPadding);

        nav.resize(1099, 900);
        QVERIFY(waitFor([&] { return pillValueSize() == 14; }));
        QVERIFY(!tileIsOneLine());
    }

    void phoneDialogSavesTheTrimmedPhone() {
        startSignedIn();
        platform::Navigator nav;
        nav.resize(1100, 900);
        nav.show();
        nav.push(new ClientDetailsPage(m_ctx->context(), base::BusinessPath::fromCityCollection(kCity, "alpha"),
                                       "bora@x.ba", false));
        auto *page = qobject_cast<ClientDetailsPage *>(nav.topPage());
        QVERIFY(waitForWidget<QWidget>("heroClientCard", page));
        findWidget<QPushButton>("clientPhoneButton", page)->click();
        auto *field = waitForWidget<QLineEdit>("dialogField");
        QVERIFY(field);
        // The outer spaces must go and the inner one must stay, so "065 123" is what gets stored.
        field->setText("  065 123  ");
        QTest::keyClick(field, Qt::Key_Return);
        // First the stored record, then the button: the page has to pick up the saved value
        // without being opened again.
        QVERIFY(waitFor(
            [&] { return m_cloud->read(kRecords + "bora@x.ba")->fields.value("phone") == QStringLiteral("065 123"); }));
        QVERIFY(waitFor(
            [&] { return findWidget<QPushButton>("clientPhoneButton", page)->text() == QStringLiteral("065 123"); }));
    }

    void bookingAccessSwitch() {
        startSignedIn();
        platform::Navigator nav;
        nav.resize(1100, 900);
        nav.show();
        nav.push(new ClientDetailsPage(m_ctx->context(), base::BusinessPath::fromCityCollection(kCity, "alpha"),
                                       "ana@x.ba", false));
        auto *page = qobject_cast<ClientDetailsPage *>(nav.topPage());
        QVERIFY(waitForWidget<QWidget>("accessRow:e1", page));
        findWidget<QAbstractButton>("accessSwitch:e1", page)->click();
        // The allowed clients are keyed by a hash of the account's uid, not by the email that
        // serves as the record's id.
        const QString hash = core::clientUidHash("uid-ana");
        QVERIFY(waitFor([&] {
            const QVariantMap e1 =
                m_cloud->read(kAlpha + "/employees/list")->fields.value("emps").toMap().value("e1").toMap();
            return e1.value("clientBookingFilter").toMap().value("allowedClientUidHashes").toMap().value(hash).toBool();
        }));
        // The row is looked up on each try, as it may be rebuilt or briefly absent while the
        // change comes in.
        QVERIFY(waitFor([&] {
            auto *row = findWidget<QWidget>("accessRow:e1", page);
            return row && findWidget<QLabel>("accessState", row)->text() == QString::fromUtf8("Uključeno");
        }));
        // A manual client has no account: the text, no switches.
        m_cloud->seed(kRecords + "manual_1", {{"name", "Bez naloga"}, {"isManualClient", true}});
        nav.push(new ClientDetailsPage(m_ctx->context(), base::BusinessPath::fromCityCollection(kCity, "alpha"),
                                       "manual_1", false));
        auto *manual = qobject_cast<ClientDetailsPage *>(nav.topPage());
        // Waiting for the section first matters: before the page has loaded, the check that no row
        // exists would pass for nothing.
        QVERIFY(waitForWidget<QWidget>("bookingAccessSection", manual));
        // The search starts from the new page because the one beneath it has a row of the same
        // name.
        QVERIFY(!findWidget<QWidget>("accessRow:e1", manual));
    }

    // Deleted from its own page: the page leaves; embedded: it stays and shows the missing state.
    void deletionStandAloneAndEmbedded() {
        startSignedIn();
        platform::Navigator nav;
        nav.resize(1100, 900);
        nav.show();
        // An empty page underneath gives the details page something to leave to: the count falls
        // from 2 to 1 when it goes.
        nav.push(new QWidget);
        nav.push(new ClientDetailsPage(m_ctx->context(), base::BusinessPath::fromCityCollection(kCity, "alpha"),
                                       "bora@x.ba", false));
        auto *page = qobject_cast<ClientDetailsPage *>(nav.topPage());
        QVERIFY(waitForWidget<QWidget>("deleteClientButton", page));
        findWidget<QPushButton>("deleteClientButton", page)->click();
        // Searched without a root, as the dialog lies in an overlay and not among the page's own
        // children.
        auto *confirm = waitForWidget<QPushButton>("dialogAction_confirm");
        QVERIFY(confirm);
        confirm->click();
        QVERIFY(waitFor([&] { return nav.count() == 1; }, 10000));
        // Deletion has to clear both places, the client's record and the entry in the index;
        // otherwise the list would still show a client who has no details.
        QVERIFY(!m_cloud->read(kRecords + "bora@x.ba"));
        QVERIFY(!m_cloud->read(kIndex)->fields.value("clients").toMap().contains("bora__at__x__dot__ba"));

        // Uses Ana, since Bora's record no longer exists at this point.
        auto *embedded = new ClientDetailsPage(m_ctx->context(), base::BusinessPath::fromCityCollection(kCity, "alpha"),
                                               "ana@x.ba", true);
        nav.push(embedded);
        QVERIFY(waitForWidget<QWidget>("deleteClientButton", embedded));
        embedded->deleteClient("Ana");
        confirm = waitForWidget<QPushButton>("dialogAction_confirm");
        QVERIFY(confirm);
        confirm->click();
        QVERIFY(waitFor(
            [&] {
                auto *title = findWidget<QLabel>("stateInfoTitle", embedded);
                return title && title->text() == QStringLiteral("Klijent ne postoji");
            },
            10000));
        // The embedded page must not take itself off the navigator, as the screen that holds it
        // decides what comes next.
        QCOMPARE(nav.topPage(), embedded);
    }

    void otherFlowsAndUnsafeIds() {
        startSignedIn();
        // An id with a path step in it is refused while the page is being built. The next line
        // therefore checks the text at once, with no wait and without showing the page.
        ClientDetailsPage bad(m_ctx->context(), base::BusinessPath::fromCityCollection(kCity, "alpha"), "../x", true);
        QCOMPARE(findWidget<QLabel>("stateInfoTitle", &bad)->text(), QStringLiteral("Klijent ne postoji"));
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the moc output has to be included
// below, after the full definition.
ZD_REGISTER_TEST(TestClientsScreens)
#include "shared/base/business_path.h"
#include "tst_clients_screens.moc"
