// The Settings tab over the real backend: which rows the hub lists for a role and the store's
// and owner's switches, the pane that follows the selection (a new page stack per row, a row
// that vanishes), the reservation rules screen and the calendar view page driven by clicks and
// typing, and their pictures.

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/apply_app_theme.h"
#include "features/settings/business_profile/business_profile_screen.h"
#include "features/settings/business_profile/business_profile_state.h"
#include "features/settings/business_profile/map_picker_page.h"
#include "features/settings/calendar_view_settings_manager.h"
#include "features/settings/calendar_view_settings_page.h"
#include "features/settings/reservation_rules/reservation_rules_screen.h"
#include "features/settings/reservation_rules/reservation_rules_state.h"
#include "features/settings/services/health_card_settings_screen.h"
#include "features/settings/services/services_controller.h"
#include "features/settings/settings_router_page.h"
#include "features/settings/settings_slots_page.h"
#include "l10n/app_localizations.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/placeholder_page.h"
#include "platform/ui/snackbar.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

using namespace testsupport;
using namespace settings;

namespace {

// An absent label gives an empty string instead of a crash, so a comparison with the expected text
// simply fails. Tests that read a window-wide label such as the snackbar leave `root` out.
QString labelText(const QString &name, QWidget *root = nullptr) {
    auto *l = findWidget<QLabel>(name, root);
    return l ? l->text() : QString();
}

// Takes the ids from the hub's entries rather than from its tiles, in hub order, so comparing the
// result checks the order of the rows as well as which ones exist.
QStringList rowIds(const detail::DesktopSettingsSlotsPage &hub) {
    QStringList ids;
    for (const SettingsEntry &e : hub.entries()) ids << e.id;
    return ids;
}

// Reads the highlight from the tiles themselves, which lets a test compare it with the hub's own
// selectedId(). Hidden tiles are skipped because replaced rows may still be children of the root.
// The id is the object name without its prefix: "settingsEntry:calendar_view" gives
// "calendar_view".
QStringList highlighted(QWidget *root) {
    QStringList ids;
    for (auto *tile : root->findChildren<detail::DesktopSettingsListTile *>())
        if (tile->isVisible() && tile->isSelected())
            ids << tile->objectName().mid(QStringLiteral("settingsEntry:").size());
    return ids;
}

// The key is "settings-pane-" followed by the row id. A hub without a pane gives an empty string,
// which matches no row.
QString paneKey(const detail::DesktopSettingsSlotsPage &hub) { return hub.pane() ? hub.pane()->key() : QString(); }

// Rows are made anew on every change: clicks the shown one once it is on screen.
bool clickRow(const QString &id, QWidget *root) {
    // Stays null if no visible row turns up before the wait runs out, and the function then
    // returns false. That is why the result of waitFor itself is not looked at.
    QWidget *shown = nullptr;
    waitFor([&] {
        for (auto *w : root->findChildren<QWidget *>("settingsEntry:" + id))
            if (w->isVisible()) shown = w;
        return shown != nullptr;
    });
    return shown && click(shown);
}

// Picks the entry by its item data, not by its text, so callers pass plain numbers such as the
// hour 22. Returns false when the box is missing or does not offer the value.
bool chooseInCombo(const QString &name, int value, QWidget *root) {
    auto *box = findWidget<QComboBox>(name, root);
    if (!box) return false;
    const int i = box->findData(value);
    if (i < 0) return false;
    // QComboBox emits activated() only for a user's choice, not for setCurrentIndex(). It is
    // emitted by hand so that code listening for a user's choice runs as well.
    box->setCurrentIndex(i);
    emit box->activated(i);
    return true;
}

// Every row in the order the hub lists it. The comparisons are ordered, so a row added to the hub
// or moved within it has to be changed here and in the shorter lists below.
const QStringList kAll{"business_profile",  "pictures",     "employees",    "closed_days",
                       "services",          "health_card",  "inventory",    "equipment",
                       "reservation_rules", "availability", "calendar_view"};

}  // namespace

// Each test calls start() first to build a fresh cloud and a signed-in context, then makes the
// screen under test as a local, so the widgets are gone before cleanup() takes the context and the
// cloud down.
class TestSettingsTabScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    // Built from `*m_cloud` and declared after it, so it is also destroyed before it. Swapping the
    // two members would reverse that order.
    std::unique_ptr<TestContext> m_ctx;

    // Signs in as the owner with `role` in Salon Alfa, whose business document holds the
    // switches `ft`, the owner record the features `features`.
    bool start(const QString &role, const QVariantMap &ft, const QVariantMap &features = {}) {
        // All documents are seeded before the context exists and the owner signs in, so the first
        // load already finds the role, the switches and the features.
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        // With no features the owner record gets no "features" key at all, rather than an empty
        // map under that key.
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, role, "slots", "Salon Alfa")}, true,
                 features.isEmpty() ? QVariantMap{} : QVariantMap{{"features", features}});
        // `rr` allows cancelling but holds no deadline. The rules screen test relies on this when
        // it expects the default of 24.
        m_cloud->seed(kAlpha, {{"n", "Salon Alfa"}, {"ft", ft}, {"rr", QVariantMap{{"ac", true}}}});
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        if (!m_ctx->signIn(kOwner)) return false;
        // Signing in does not by itself mean a store has been selected. Tests dereference
        // selectedStore() without checking it, so start() returns true only once it has a value.
        return waitFor([&] { return m_ctx->session().selectedStore().has_value(); });
    }

private slots:
    // QtTest runs this after every test function and data row, failed ones included. Overlays go
    // first, while the context still exists, then the context, then the cloud it was built from.
    // The argument true means dark, as in pictures(), so a light row does not leave its theme to
    // the next test.
    void cleanup() {
        platform::ModalOverlay::dismissAll();
        m_ctx.reset();
        m_cloud.reset();
        core::applyAppTheme(true);
    }

    // The column names and types have to match the QFETCH lines of the test. `ft` goes into the
    // business document and `features` into the owner record, and a row can be switched on from
    // either side.
    void rowsFollowRoleAndSwitches_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QVariantMap>("ft");
        QTest::addColumn<QVariantMap>("features");
        QTest::addColumn<QStringList>("expected");
        // In the business document `zc` brings the health card row, `iv` the inventory row and
        // `eq` the equipment row. With none of them set the hub shows the `plain` list.
        const QVariantMap allOn{{"zc", true}, {"iv", true}, {"eq", true}};
        // `sg` works the other way round from the other switches: setting it takes a row away, the
        // availability one.
        QStringList segmented = kAll;
        segmented.removeAll("availability");
        const QStringList plain{"business_profile", "pictures",          "employees",    "closed_days",
                                "services",         "reservation_rules", "availability", "calendar_view"};
        QTest::newRow("owner, every switch") << "owner" << allOn << QVariantMap{} << kAll;
        QTest::newRow("segmented services")
            << "owner" << QVariantMap{{"sg", true}, {"zc", true}, {"iv", true}, {"eq", true}} << QVariantMap{}
            << segmented;
        // The business document has no switches here, so the two extra rows come from the owner
        // record alone. Its keys differ from those of the document: "inventory" and "pribor" where
        // the document has `iv` and `eq`, while `zc` is spelled the same in both.
        QTest::newRow("owner features inventory and pribor")
            << "owner" << QVariantMap{} << QVariantMap{{"inventory", true}, {"pribor", true}}
            << QStringList{"business_profile", "pictures",  "employees",         "closed_days",  "services",
                           "inventory",        "equipment", "reservation_rules", "availability", "calendar_view"};
        QTest::newRow("owner feature zc")
            << "owner" << QVariantMap{} << QVariantMap{{"zc", true}}
            << QStringList{"business_profile", "pictures",          "employees",    "closed_days",  "services",
                           "health_card",      "reservation_rules", "availability", "calendar_view"};
        QTest::newRow("manager, switches off") << "manager" << QVariantMap{} << QVariantMap{} << plain;
        // Both employee roles get every switch, and the second one an owner feature too, to show
        // that the role wins: only the calendar row is left.
        QTest::newRow("employee") << "employee" << allOn << QVariantMap{} << QStringList{"calendar_view"};
        QTest::newRow("employee_plus") << "employee_plus" << allOn << QVariantMap{{"zc", true}}
                                       << QStringList{"calendar_view"};
    }
    void rowsFollowRoleAndSwitches() {
        QFETCH(QString, role);
        QFETCH(QVariantMap, ft);
        QFETCH(QVariantMap, features);
        QFETCH(QStringList, expected);
        QVERIFY(start(role, ft, features));
        SettingsRouterPage router(m_ctx->context());
        router.resize(1300, 800);
        router.show();
        auto *hub = findWidget<detail::DesktopSettingsSlotsPage>("DesktopSettingsSlotsPage", &router);
        QVERIFY(hub);
        // The entries are compared first, then each one must also have a widget in the window, so
        // a row that is listed but not built fails too.
        QCOMPARE(rowIds(*hub), expected);
        for (const QString &id : expected)
            QVERIFY2(findWidget<QWidget>("settingsEntry:" + id, &router), qPrintable(id));
        // Staff open on the calendar settings, everyone else on the business profile.
        const QString first = role.startsWith("employee") ? "calendar_view" : "business_profile";
        // Selection, highlighted tile and pane are checked separately because they can differ:
        // paneFollowsTheSelection() ends up with a pane on show and no tile lit.
        QCOMPARE(hub->selectedId(), first);
        QCOMPARE(highlighted(&router), QStringList{first});
        QCOMPARE(paneKey(*hub), "settings-pane-" + first);
        if (role.startsWith("employee"))
            QVERIFY(findWidget<CalendarViewSettingsPage>("CalendarViewSettingsPage", hub->pane()));
        // No localization is set here, so the texts are the default Bosnian ones.
        QCOMPARE(labelText("settingsHeading", &router), QString("Postavke"));
        QCOMPARE(labelText("settingsCaption", &router), QString("Navigacija"));
    }

    // The health card's row opens the screen itself, under a catalog controller for the store.
    void healthCardPaneIsTheScreen() {
        QVERIFY(start("owner", {{"zc", true}}));
        SettingsRouterPage router(m_ctx->context());
        router.resize(1300, 800);
        router.show();
        auto *hub = findWidget<detail::DesktopSettingsSlotsPage>("DesktopSettingsSlotsPage", &router);
        QVERIFY(hub);
        QVERIFY(clickRow("health_card", &router));
        auto *screen = waitForWidget<HealthCardSettingsScreen>("healthCardSettingsScreen", hub->pane());
        QVERIFY(screen);
        // Both parts come from the selected store. The city slug is the collection name without
        // its prefix: "business_banja_luka" becomes "banja_luka".
        QCOMPARE(screen->controller().businessId(), QString("alpha"));
        QCOMPARE(screen->controller().citySlug(), QString("banja_luka"));
        // A placeholder page for this screen would carry this object name, so its absence shows
        // that the row opens the real one.
        QVERIFY(!findWidget("placeholderPage:HealthCardSettingsScreen", hub->pane()));
    }

    // At the window's first size a long subtitle is two lines, the second cut with an ellipsis,
    // and every line is drawn whole.
    void subtitlesKeepToTwoLines() {
        QVERIFY(start("owner", {{"zc", true}, {"iv", true}, {"eq", true}}));
        SettingsRouterPage router(m_ctx->context());
        router.resize(kWindowFirstSize);
        router.show();
        QVERIFY(waitForWidget("settingsEntry:health_card", &router));
        processQueued();
        const auto subtitles = router.findChildren<platform::ElidedLabel *>("settingsEntrySubtitle");
        QVERIFY(!subtitles.isEmpty());
        // The label's text() holds the lines as cut, joined by line breaks, so one break means two
        // lines. The unshortened text stays available through fullText().
        const auto linesOf = [](const platform::ElidedLabel *l) { return int(l->text().count(u'\n')) + 1; };
        // Each is laid out at its height once the lines are cut at the tile's width.
        QVERIFY(waitFor([&] {
            for (platform::ElidedLabel *l : subtitles)
                if (l->height() < linesOf(l) * l->fontMetrics().lineSpacing()) return false;
            return true;
        }));
        // Records that at least one subtitle was really shortened. Without it the test would also
        // pass if all of them fitted, and the ellipsis check would never run.
        bool cut = false;
        for (platform::ElidedLabel *l : subtitles) {
            QVERIFY2(linesOf(l) <= 2, qPrintable(l->text()));
            // Putting the lines back together with spaces gives the full text again if nothing was
            // lost. simplified() evens out the white space of the original first, so only missing
            // words or an added ellipsis count as a difference.
            if (QString(l->text()).replace(u'\n', u' ') != l->fullText().simplified()) {
                cut = true;
                QVERIFY2(linesOf(l) == 2 && l->text().endsWith(QString::fromUtf8("…")), qPrintable(l->text()));
            }
        }
        QVERIFY(cut);  // the health card's subtitle needs three lines in the hub's list
    }

    // The titles of the health card, inventory and equipment rows are expected in Bosnian even
    // under the English texts, while the other eight are translated.
    void englishKeepsTheCatalogTitlesInBosnian() {
        QVERIFY(start("owner", {{"zc", true}, {"iv", true}, {"eq", true}}));
        // The language is set before the page is built, so the entries are made with the English
        // texts from the start.
        m_ctx->context().setLocalizations(std::make_shared<l10n::AppLocalizationsEn>());
        SettingsSlotsPage page(m_ctx->context(), *m_ctx->session().selectedStore());
        QStringList titles;
        for (const SettingsEntry &e : page.hub()->entries()) titles << e.title;
        QCOMPARE(titles, (QStringList{"Business profile", "Pictures", "Employees", "Closed days",
                                      "Services and pricing", "Zdravstveni karton", "Asortiman", "Pribor",
                                      "Reservation rules", "Configure slots", "Adjust calendar"}));
    }

    void paneFollowsTheSelection() {
        QVERIFY(start("owner", {{"iv", true}}));
        SettingsRouterPage router(m_ctx->context());
        router.resize(1300, 800);
        router.show();
        auto *hub = findWidget<detail::DesktopSettingsSlotsPage>("DesktopSettingsSlotsPage", &router);
        QVERIFY(hub);
        QVERIFY(findWidget<BusinessProfileScreen>("BusinessProfileScreen", hub->pane()));
        // A page opened inside the closed days' pane is dropped with the pane.
        QVERIFY(clickRow("closed_days", &router));
        QCOMPARE(paneKey(*hub), QString("settings-pane-closed_days"));
        // A QPointer turns null when its object is deleted. The wait further down uses this to
        // tell a destroyed page stack from one that is merely hidden.
        QPointer<platform::Navigator> nav = hub->pane()->navigator();
        nav->push(new QLabel("sub-page"));
        // Two pages: the row's own page at the bottom and the label just pushed.
        QCOMPARE(nav->count(), 2);
        QVERIFY(clickRow("reservation_rules", &router));
        QVERIFY(waitForWidget<ReservationRulesScreen>("ReservationRulesScreen", hub->pane()));
        // Waits rather than checks at once, since the old pane may be deleted only after the click
        // has returned.
        QVERIFY(waitFor([&] { return nav.isNull(); }));
        QVERIFY(clickRow("closed_days", &router));
        // Coming back to the row gives a new stack with just its own page. The pushed label did
        // not survive.
        QCOMPARE(hub->pane()->navigator()->count(), 1);
        // Another notification with the same selection keeps the pane and its pages.
        hub->pane()->navigator()->push(new QLabel("kept"));
        QPointer<detail::EmbeddedPaneNavigatorHost> pane = hub->pane();
        // Emits the signal by hand with nothing changed in the session. A hub that rebuilt its
        // pane on every notification would lose the page pushed above.
        emit m_ctx->session().changed();
        QCOMPARE(hub->pane(), pane.data());
        QCOMPARE(pane->navigator()->count(), 2);
        // The inventory row goes when its switch does: the pane shows the first row, none is lit.
        QVERIFY(clickRow("inventory", &router));
        QCOMPARE(paneKey(*hub), QString("settings-pane-inventory"));
        m_cloud->seed(kAlpha, {{"n", "Salon Alfa"}, {"ft", QVariantMap{}}});
        // Copied out of the session, so the argument does not refer to state that the call may
        // replace. Selecting the same store again after the seed is what brings the changed
        // switches to the hub.
        const core::StoreContext store = *m_ctx->session().selectedStore();
        await(m_ctx->session().selectStore(store));
        QVERIFY(waitFor([&] { return !rowIds(*hub).contains("inventory"); }));
        // The hub is still the same widget, so the fall back to the first row happened inside it
        // and not through a new page.
        QCOMPARE(hub, findWidget<detail::DesktopSettingsSlotsPage>("DesktopSettingsSlotsPage", &router));
        QCOMPARE(paneKey(*hub), QString("settings-pane-business_profile"));
        QCOMPARE(highlighted(&router), QStringList{});
        // A click on any remaining row ends the state without a highlight.
        QVERIFY(clickRow("calendar_view", &router));
        QCOMPARE(highlighted(&router), QStringList{"calendar_view"});
    }

    void rulesScreenEditsAndSaves() {
        // `pay` is set only so that the end of the test can show that saving leaves it alone.
        QVERIFY(start("owner", {{"pay", true}}));
        ReservationRulesScreen screen(m_ctx->context(),
                                      base::BusinessPath::fromCityCollection("business_banja_luka", "alpha"));
        screen.resize(900, 1400);
        screen.show();
        // The fields are compared only after loading has ended, since they show the stored rules
        // from then on.
        QVERIFY(waitFor([&] { return !screen.state().loading(); }));
        auto *save = findWidget<QPushButton>("rulesSave", &screen);
        // Save is off until something changes and goes off again after a successful save, so its
        // state follows unsaved edits.
        QVERIFY(!save->isEnabled());
        QCOMPARE(save->text(), QString("Sačuvaj pravila"));
        QCOMPARE(labelText("rulesStatus", &screen), QString("Sačuvano"));
        // Cancelling allowed without a stored deadline shows 24.
        QCOMPARE(findWidget<QLineEdit>("rulesCancelDeadline", &screen)->text(), QString("24"));
        auto *threshold = findWidget<QComboBox>("rulesThreshold", &screen);
        QVERIFY(!threshold->isEnabled());
        QCOMPARE(threshold->currentText(), QString("Izaberi..."));
        // Switching this on enables the threshold and fills in 50% in place of the prompt. The
        // test never picks a value itself, so the 50 saved under `mt` is this default.
        QVERIFY(click("rulesMultiSlot", &screen));
        QCOMPARE(threshold->currentText(), QString("50%"));
        QVERIFY(threshold->isEnabled());
        QCOMPARE(labelText("rulesStatus", &screen), QString("Izmjene"));
        // Only a sign and digits go in.
        QVERIFY(typeText(findWidget<QLineEdit>("rulesMinLead", &screen), "4x5"));
        QCOMPARE(findWidget<QLineEdit>("rulesMinLead", &screen)->text(), QString("45"));
        QVERIFY(click("rulesAllowCancel", &screen));
        QVERIFY(!findWidget<QLineEdit>("rulesCancelDeadline", &screen)->isEnabled());
        QVERIFY(click("rulesChat", &screen));
        QVERIFY(save->isEnabled());
        QVERIFY(click(save));
        // Saving gets a longer limit, 15 seconds. The snackbar is looked up without a root instead
        // of inside the screen.
        QVERIFY(waitFor([] { return labelText("snackbarText") == "Pravila su sačuvana."; }, 15000));
        QVERIFY(!save->isEnabled());
        // Read back from the cloud and not from the screen, so the checks cover what was really
        // written.
        const QVariantMap doc = m_cloud->read(kAlpha)->fields;
        const QVariantMap rr = doc.value("rr").toMap();
        QCOMPARE(rr.value("mu"), QVariant(true));
        QCOMPARE(rr.value("mt").toInt(), 50);
        QCOMPARE(rr.value("ml").toInt(), 45);
        QCOMPARE(rr.value("ac"), QVariant(false));
        // With cancelling switched off the saved rules have no `cb` key, even though the deadline
        // field had shown 24.
        QVERIFY(!rr.contains("cb"));
        // Compares the whole map: `pay` is kept, `ch` comes from the chat click, and `wg` is
        // written as false although the test never touched it.
        QCOMPARE(doc.value("ft").toMap(), (QVariantMap{{"pay", true}, {"ch", true}, {"wg", false}}));
    }

    void profileScreenEditsAndSaves() {
        QVERIFY(start("owner", {}));
        // Seeded after sign-in but before the screen is made, so the screen loads this document.
        // `gp` holds the latitude first, then the longitude.
        m_cloud->seed(kAlpha, {{"n", "Salon Alfa"}, {"gp", QVariantList{43.85, 18.41}}, {"ph", "+387 65 111 222"}});
        BusinessProfileScreen screen(m_ctx->context(), *m_ctx->session().selectedStore());
        screen.resize(900, 1500);
        screen.show();
        QVERIFY(waitFor([&] { return !screen.state().loading(); }));
        QCOMPARE(findWidget<QLineEdit>("profileLatitude", &screen)->text(), QString("43.85"));
        // The document has no `wh`, so these are the default hours: Saturday from 09:00 to 15:00,
        // and Sunday closed with its buttons disabled.
        QCOMPARE(findWidget<QPushButton>("hoursStart:sat", &screen)->text(), QString("09:00"));
        QCOMPARE(findWidget<QPushButton>("hoursEnd:sat", &screen)->text(), QString("15:00"));
        QVERIFY(!findWidget<QPushButton>("hoursStart:sun", &screen)->isEnabled());
        QCOMPARE(labelText("profileActiveLine", &screen), QString("Skriven klijentima"));
        // A picked time is rounded to the quarter; an end before the start moves after it.
        QVERIFY(click("hoursEnd:mon", &screen));
        auto *dialog = waitForWidget<QWidget>("timePickerDialog");
        QVERIFY(dialog);
        // 08:07 is rounded to a quarter, which is still before Monday's start at 09:00. The end
        // therefore becomes 10:00, one hour after the start.
        findWidget<QSpinBox>("timePickerHour", dialog)->setValue(8);
        findWidget<QSpinBox>("timePickerMinute", dialog)->setValue(7);
        QVERIFY(click("dialogAction_ok", dialog));
        QVERIFY(waitFor([&] { return findWidget<QPushButton>("hoursEnd:mon", &screen)->text() == "10:00"; }));
        // Cancelling the question writes nothing and leaves the switch off.
        QVERIFY(click("profileActive", &screen));
        QVERIFY(waitForWidget("dialogAction_cancel"));
        QVERIFY(click("dialogAction_cancel"));
        // Waits for the first dialog to go before the switch is clicked again, so the next lookup
        // of a dialog button cannot find the old one.
        QVERIFY(waitFor([] { return !findWidget<QWidget>("dialogAction_cancel"); }));
        QVERIFY(!findWidget<QAbstractButton>("profileActive", &screen)->isChecked());
        QVERIFY(!m_cloud->read(kAlpha)->fields.contains("a"));
        QVERIFY(click("profileActive", &screen));
        QVERIFY(waitForWidget("dialogAction_confirm"));
        QVERIFY(click("dialogAction_confirm"));
        // Confirming writes `a` at once, without the save button. The hours are still missing from
        // the document afterwards, as the check after the refused save shows.
        QVERIFY(waitFor([&] { return m_cloud->read(kAlpha)->fields.value("a") == QVariant(true); }));
        QVERIFY(waitFor([&] { return labelText("profileActiveLine", &screen) == "Vidljiv klijentima"; }));
        // One coordinate alone is refused.
        QVERIFY(typeText(findWidget<QLineEdit>("profileLongitude", &screen), ""));
        // Created only now, so earlier messages do not count: the refusal is message 0 and the
        // successful save message 1.
        QSignalSpy messages(&screen.state(), &detail::BusinessProfileState::message);
        platform::Snackbar::clear(&screen);  // it floats over the save bar
        QVERIFY(click("profileSave", &screen));
        QCOMPARE(messages.value(0).value(0).toString(), QString::fromUtf8("Geografska širina i dužina nisu ispravne."));
        // The refused save wrote nothing at all: the hours, which were valid, are missing as well.
        QVERIFY(!m_cloud->read(kAlpha)->fields.contains("wh"));
        // A decimal comma is accepted, and "18,5" is stored as the number 18.5.
        QVERIFY(typeText(findWidget<QLineEdit>("profileLongitude", &screen), "18,5"));
        QVERIFY(typeText(findWidget<QLineEdit>("profileAddress", &screen), "Glavna 1"));
        platform::Snackbar::clear(&screen);
        QVERIFY(click("profileSave", &screen));
        QVERIFY(waitFor([&] { return m_cloud->read(kAlpha)->fields.contains("wh"); }, 15000));
        // The message may arrive after the write is visible in the cloud, so it gets a wait of its
        // own.
        QVERIFY(waitFor([&] { return messages.count() == 2; }));
        QCOMPARE(messages.value(1).value(0).toString(), QString::fromUtf8("Sačuvano"));
        const QVariantMap doc = m_cloud->read(kAlpha)->fields;
        QCOMPARE(doc.value("gp").toList(), (QVariantList{43.85, 18.5}));
        QCOMPARE(doc.value("ad").toString(), QString("Glavna 1"));
        QCOMPARE(doc.value("wh").toMap().value("mo").toList(), (QVariantList{"09:00", "10:00"}));
        // The phone number was never edited and comes through the save unchanged.
        QCOMPARE(doc.value("ph").toString(), QString("+387 65 111 222"));
    }

    void mapPickerInThePane() {
        QVERIFY(start("owner", {}));
        SettingsRouterPage router(m_ctx->context());
        router.resize(1300, 1000);
        router.show();
        auto *profile = waitForWidget<BusinessProfileScreen>("BusinessProfileScreen", &router);
        QVERIFY(profile);
        QVERIFY(waitFor([&] { return !profile->state().loading(); }));
        // Empty fields open at the default point; confirming writes it with six decimals.
        QVERIFY(click("profilePickOnMap", profile));
        auto *picker = waitForWidget<detail::MapPickerPage>("MapPickerPage", &router);
        QVERIFY(picker);
        QCOMPARE(labelText("mapPickerCoordinates", picker), QString::fromUtf8("Širina: 44.772200, Dužina: 17.191000"));
        // This desktop has no position service.
        QSignalSpy messages(&picker->state(), &detail::MapPickerState::message);
        QVERIFY(click("mapPickerUseCurrent", picker));
        QVERIFY(waitFor([&] { return messages.count() == 1; }));
        QVERIFY(messages.value(0).value(0).toString().startsWith(QString::fromUtf8("GPS greška: ")));
        platform::Snackbar::clear(picker);  // it floats over the confirm button
        QVERIFY(click("mapPickerConfirm", picker));
        QVERIFY(waitFor([&] { return findWidget<QLineEdit>("profileLatitude", profile)->text() == "44.772200"; }));
        QCOMPARE(findWidget<QLineEdit>("profileLongitude", profile)->text(), QString("17.191000"));
        // Leaving with the back arrow changes nothing.
        QVERIFY(typeText(findWidget<QLineEdit>("profileLongitude", profile), "180"));
        QVERIFY(click("profilePickOnMap", profile));
        picker = waitForWidget<detail::MapPickerPage>("MapPickerPage", &router);
        QVERIFY(picker);
        QCOMPARE(labelText("mapPickerCoordinates", picker),
                 QString::fromUtf8("Širina: 44.772200, Dužina: -180.000000"));
        QVERIFY(click("mapPickerBack", picker));
        QVERIFY(waitFor([&] { return profile->isVisible(); }));
        QCOMPARE(findWidget<QLineEdit>("profileLongitude", profile)->text(), QString("180"));
    }

    void calendarViewPageAppliesAtOnce() {
        QVERIFY(start("owner", {}));
        auto &manager = m_ctx->context().get<CalendarViewSettingsManager>();
        // The manager comes from the context and loads on its own, so the page is built only once
        // its settings are there.
        QVERIFY(waitFor([&] { return manager.isLoaded(); }));
        CalendarViewSettingsPage page(m_ctx->context());
        page.resize(900, 1100);
        page.show();
        QCOMPARE(labelText("calendarSettingsTitle", &page), QString("Podešavanje kalendara"));
        // The visible range keeps at least one hour. A start of 22 moves the end to 23, and with
        // the start at 7 a chosen end of 6 becomes 8.
        QVERIFY(chooseInCombo("calendarStartHour", 22, &page));
        QCOMPARE(manager.settings().visibleEndHour, 23);
        QCOMPARE(findWidget<QComboBox>("calendarEndHour", &page)->currentText(), QString("23:00"));
        QVERIFY(chooseInCombo("calendarStartHour", 7, &page));
        QVERIFY(chooseInCombo("calendarEndHour", 6, &page));
        QCOMPARE(manager.settings().visibleEndHour, 8);
        auto *slider = findWidget<QSlider>("calendarHourScale", &page);
        // The slider's value is not the percentage itself: position 25 gives 125%.
        slider->setValue(25);
        QCOMPARE(manager.settings().hourScalePercent, 125);
        QCOMPARE(labelText("calendarHourScaleBadge", &page), QString("125%"));
        // The line is on by default, so a single click turns it off.
        QVERIFY(click("calendarTimeLine", &page));
        QVERIFY(!manager.settings().showCurrentTimeLine);
        QVERIFY(chooseInCombo("calendarMaxEmployees", 6, &page));
        QVERIFY(click("calendarSettingsReset", &page));
        // Compares the whole settings object with a default one, so each change above must be
        // undone. The two checks after it make sure that the widgets were refreshed too, not just
        // the manager.
        QCOMPARE(manager.settings(), CalendarViewSettings{});
        QCOMPARE(labelText("calendarHourScaleBadge", &page), QString("100%"));
        QCOMPARE(findWidget<QComboBox>("calendarMaxEmployees", &page)->currentText(), QString("2"));
    }

    void pictures_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void pictures() {
        QFETCH(bool, dark);
        // The theme is set before any widget exists, so the whole window is built under it.
        core::applyAppTheme(dark);
        QVERIFY(start("owner", {{"zc", true}, {"iv", true}, {"eq", true}}));
        SettingsRouterPage router(m_ctx->context());
        router.resize(1300, 1000);
        router.show();
        // Keeps the light and dark rows from writing over each other's pictures.
        const QString suffix = dark ? "_dark" : "_light";
        savePicture(&router, "settings_hub" + suffix);
        QVERIFY(clickRow("reservation_rules", &router));
        auto *rules = waitForWidget<ReservationRulesScreen>("ReservationRulesScreen", &router);
        QVERIFY(rules);
        // Without this wait the picture could show the screen while it is still loading.
        QVERIFY(waitFor([&] { return !rules->state().loading(); }));
        savePicture(&router, "settings_hub_reservation_rules" + suffix);
        QVERIFY(clickRow("calendar_view", &router));
        QVERIFY(waitForWidget<CalendarViewSettingsPage>("CalendarViewSettingsPage", &router));
        savePicture(&router, "settings_hub_calendar_view" + suffix);
        QVERIFY(clickRow("business_profile", &router));
        auto *profile = waitForWidget<BusinessProfileScreen>("BusinessProfileScreen", &router);
        QVERIFY(profile);
        QVERIFY(waitFor([&] { return !profile->state().loading(); }));
        savePicture(&router, "settings_hub_business_profile" + suffix);
        QVERIFY(click("profilePickOnMap", profile));
        QVERIFY(waitForWidget<detail::MapPickerPage>("MapPickerPage", &router));
        savePicture(&router, "settings_hub_map_picker" + suffix);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the .moc include below is needed for its
// meta-object code. QtTest finds the test slots through that meta-object.
ZD_REGISTER_TEST(TestSettingsTabScreens)
#include "shared/base/business_path.h"
#include "tst_settings_tab_screens.moc"
