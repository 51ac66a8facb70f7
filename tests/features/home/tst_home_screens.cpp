// The home page on the real backend: today's figures and the entries per role, the notices
// without a store, the entries that open screens not built yet, the language sheet with its
// write into the owner record, and the list starting at the top after a theme, store or language
// change; pictures in both looks.

#include "app/package_info.h"
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/local/app_locale_manager.h"
#include "core/theme/apply_app_theme.h"
#include "core/theme/theme_manager.h"
#include "features/home/home_page.h"
#include "features/home/language_sheet.h"
#include "features/home/today_overview_card.h"
#include "features/shell/keyed_page.h"
#include "features/shell/shell_locations.h"
#include "features/shell/sidebar.h"
#include "l10n/app_localizations.h"
#include "platform/desktop/clock.h"
#include "platform/docs/model/value.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/placeholder_page.h"
#include "platform/ui/router.h"
#include "platform/ui/theme_tokens.h"
#include "support/await_task.h"
#include "support/desk_app.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace testsupport;
using home::HomePage;

namespace {

// The tabs' labels as the sidebar shows them, and as they read in the language.
struct TabLabels {
    // The two lists run in step: position i in both belongs to the same tab, so they can be
    // compared as a whole.
    QStringList shown, expected;
};
// Looks each tab up by its index in the sidebar and adds to both lists only when the item exists.
// With no items at all the lists would be empty and equal, so a caller that wants proof has to
// check the size too, as languageSheet does for English.
TabLabels sidebarLabels(QWidget *window, bool english) {
    TabLabels out;
    for (const shell::ShellTab &tab : shell::ShellTabs::all()) {
        auto *item = findWidget<shell::SidebarItem>(QStringLiteral("sidebarItem_%1").arg(tab.index), window);
        if (!item) continue;  // a tab this owner does not have
        out.shown << item->label();
        out.expected << (english ? tab.labelEn : tab.labelBs);
    }
    return out;
}

}  // namespace

namespace {

// Early enough in the day that the starts made by seedToday stay within it: one to six hours
// later, from 09:00 to 14:00.
const QDateTime kNow(QDate(2025, 3, 11), QTime(8, 0));

QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

// Puts six reservations into the first store, with their list position as id. They come out as 2
// pending, 1 confirmed, 1 done and 1 no show; approval_pending belongs to no figure, so the six
// add up to only 5.
void seedToday(TestCloud &cloud) {
    const QString base = kAlpha + QStringLiteral("/reservations_slots/");
    const QStringList statuses{"pending", "pending", "confirmed", "done", "no_show", "approval_pending"};
    for (int i = 0; i < statuses.size(); ++i)
        cloud.seed(base + QString::number(i),
                   {{"status", statuses[i]}, {"clientName", "Ana"}, {"startAt", ts(kNow.addSecs(3600 * (i + 1)))}});
}

// A missing label gives a marker text instead of a crash. A wait can therefore poll before the
// label exists, and a failed comparison tells a missing label from an empty one.
QString labelText(const QString &name, QWidget *root) {
    auto *l = findWidget<QLabel>(name, root);
    return l ? l->text() : QStringLiteral("<none>");
}

// Reads the entries from the widget tree by object name, in the order in which findChildren
// returns them. The prefix "homeEntry:" has 10 characters, so cutting at 10 turns
// "homeEntry:logOut" into "logOut". Visibility is not considered: an entry scrolled out of view is
// listed as well.
QStringList entryKeys(QWidget *root) {
    QStringList keys;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (w->objectName().startsWith(QStringLiteral("homeEntry:"))) keys << w->objectName().mid(10);
    }
    return keys;
}

// The home page shown in the desk right now.
HomePage *homeOf(DeskApp &desk) {
    // A page that is in the window but hidden is passed over. Null means that none is showing,
    // which lets the waits below poll until a new page has taken the old one's place.
    for (HomePage *p : desk.window()->findChildren<HomePage *>())
        if (p->isVisible()) return p;
    return nullptr;
}

// Scrolls the entry into view and clicks it.
bool tapEntry(HomePage *page, const QString &name) {
    // A missing page or widget returns false, so the QVERIFY around the call fails at that step
    // instead of following a null pointer. The name is any object name within the page, not only
    // that of an entry.
    if (!page) return false;
    QWidget *w = findWidget(name, page);
    if (!w) return false;
    page->scrollArea()->ensureWidgetVisible(w);
    // The move caused by scrolling may still have events queued; they are handled first, so the
    // click meets the widget at its final place.
    processQueued();
    return click(w);
}

}  // namespace

// The first three tests build a bare HomePage on a signed-in context and check its content in a
// light and a dark run. The last two start the whole DeskApp, because replacing the page, opening
// routes and relabelling the sidebar need the shell around it. A replaced page is recognised in
// both by a QPointer that turns null.
class TstHomeScreens : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again for each data row, so the day is
    // fixed before any page or feed is made.
    void init() {
        platform::Clock::setNowForTesting([] { return kNow; });
    }
    // Runs after each row, even one that failed halfway. Clock and theme are shared by the whole
    // process, so a dark run would otherwise colour the tests that follow.
    void cleanup() {
        platform::Clock::setNowForTesting({});
        core::applyAppTheme(false);
    }

    // The owner's page: today's figures, every entry and the version.
    void ownerWithFigures_data() { addLookRows(); }
    void ownerWithFigures() {
        QFETCH(bool, dark);
        TestCloud cloud;
        addOwner(cloud, kOwner,
                 {accessEntry(kAlpha, QStringLiteral("owner"), QStringLiteral("slots"), QStringLiteral("Salon Alfa"))});
        // The reservations are in place before sign-in, so the feed can deliver them with its
        // first load.
        seedToday(cloud);
        TestContext ctx(cloud);
        QVERIFY(ctx.signIn(kOwner));
        // The theme is set before the page is built, so the page starts out in the look in which
        // its picture is taken.
        core::applyAppTheme(dark);
        HomePage page(ctx.context());
        page.resize(kWindowFirstSize);
        page.show();
        // Only this figure is waited for. The sentence and the other figures belong to the same
        // overview and are compared at once.
        QVERIFY(
            waitFor([&] { return labelText(QStringLiteral("todayPending"), &page) == QStringLiteral("2"); }, 10000));
        QCOMPARE(labelText(QStringLiteral("todayConfirmed"), &page), QStringLiteral("1"));
        QCOMPARE(labelText(QStringLiteral("todayDone"), &page), QStringLiteral("1"));
        QCOMPARE(labelText(QStringLiteral("todaySentence"), &page),
                 QStringLiteral("Imaš 2 rezervacija koje čekaju reakciju."));
        QCOMPARE(labelText(QStringLiteral("todayNoShow"), &page), QStringLiteral("No show: 1"));
        QCOMPARE(entryKeys(&page), (QStringList{"announcement", "reviews", "staffAccess", "darkMode", "language",
                                                "problemReport", "deleteAccount", "logOut"}));
        QCOMPARE(labelText(QStringLiteral("homeVersion"), &page),
                 QStringLiteral("Verzija ") + app::PackageInfo::current().version);
        QVERIFY(!page.messagingToken());
        // The key is the dark flag, a bar and the store, for example "true|" followed by kAlpha.
        // The flag is taken from the theme manager rather than from the row, because that is where
        // the page's own key has it from. A change of either part gives another key, which is what
        // inTheDesk relies on for a list that starts at the top.
        QCOMPARE(page.listKey(),
                 (ctx.context().theme().isDark() ? QStringLiteral("true|") : QStringLiteral("false|")) + kAlpha);
        savePicture(&page, dark ? QStringLiteral("home_owner_dark") : QStringLiteral("home_owner_light"));
    }

    // Another role sees the announcement but neither reviews nor staff access; Serbian shows the
    // Bosnian texts.
    void employee_data() { addLookRows(); }
    void employee() {
        QFETCH(bool, dark);
        TestCloud cloud;
        addOwner(cloud, kOwner, {accessEntry(kAlpha, QStringLiteral("employee"))});
        TestContext ctx(cloud);
        // Tag and texts are two separate settings, and both are made before the page is built.
        // Setting only the tag in this bare context would leave the choice of texts to chance.
        ctx.context().locale().setLocaleTag(QStringLiteral("sr-Latn"));
        ctx.context().setLocalizations(std::make_shared<l10n::AppLocalizationsSrLatn>());
        QVERIFY(ctx.signIn(kOwner));
        core::applyAppTheme(dark);
        HomePage page(ctx.context());
        page.resize(kWindowFirstSize);
        page.show();
        // The entries follow from role and store, which are known after sign-in, so they are
        // compared without a wait. The sentence further down depends on the live feed and is
        // waited for.
        QCOMPARE(entryKeys(&page),
                 (QStringList{"announcement", "darkMode", "language", "problemReport", "deleteAccount", "logOut"}));
        QCOMPARE(labelText(QStringLiteral("homeHeaderTitle"), &page), QStringLiteral("Početna"));
        QVERIFY(findWidget(QStringLiteral("todayOverviewCard"), &page));
        QVERIFY(waitFor(
            [&] {
                return labelText(QStringLiteral("todaySentence"), &page) ==
                       QStringLiteral("Trenutno nema potvrđenih rezervacija.");
            },
            10000));
        savePicture(&page, dark ? QStringLiteral("home_employee_dark") : QStringLiteral("home_employee_light"));
    }

    // Without a store: the notice in place of the figures, and no announcement.
    void noAccessNotice_data() { addLookRows(); }
    void noAccessNotice() {
        QFETCH(bool, dark);
        TestCloud cloud;
        addOwner(cloud, kOwner, QVariantList{});
        // The record is written out by hand: active, but with an empty list of access levels. This
        // lets the sign-in succeed while the session ends in noAccess, which is a different case
        // from being signed out.
        cloud.seed(QStringLiteral("owners/") + kOwner,
                   {{"email", kOwner}, {"active", true}, {"accessLevels", QVariantList{}}});
        TestContext ctx(cloud);
        QVERIFY(ctx.signIn(kOwner));
        QCOMPARE(ctx.session().state(), core::OwnerState::noAccess);
        core::applyAppTheme(dark);
        ctx.context().setLocalizations(std::make_shared<l10n::AppLocalizationsEn>());
        HomePage page(ctx.context());
        page.resize(kWindowFirstSize);
        page.show();
        QVERIFY(findWidget(QStringLiteral("homeNotice"), &page));
        QVERIFY(!findWidget(QStringLiteral("todayOverviewCard"), &page));
        // Dark mode as the first entry shows that the announcement, the reviews and the staff
        // access, which would stand before it, are all absent.
        QCOMPARE(entryKeys(&page).first(), QStringLiteral("darkMode"));
        // The title's object name may occur on more than one card, so the first one found is
        // taken, which has to be that of the notice.
        QVERIFY(page.findChildren<QLabel *>(QStringLiteral("homeCardTitle")).first()->text() ==
                QStringLiteral("No access"));
        savePicture(&page, dark ? QStringLiteral("home_no_access_dark") : QStringLiteral("home_no_access_light"));
    }

    // In the desk: the entries that open screens of their own, the theme and store changes
    // (the list starts at the top) and signing out.
    void inTheDesk() {
        TestCloud cloud;
        addOwner(cloud, kOwner,
                 {accessEntry(kAlpha, QStringLiteral("owner"), QStringLiteral("slots"), QStringLiteral("Salon Alfa")),
                  accessEntry(kBeta, QStringLiteral("owner"), QStringLiteral("slots"), QStringLiteral("Salon Beta"))});
        // The window is only 500 high so that the page is longer than its view and the list can
        // really be scrolled. The two stores above are needed for the switch from one to the
        // other.
        DeskApp desk(cloud, 1280, 500);
        QVERIFY(desk.signInThroughThePage());
        // The location alone is not enough: the route can already be set while the page is not yet
        // showing.
        QVERIFY(waitFor([&] { return desk.location() == QStringLiteral("/home") && homeOf(desk); }, 10000));

        QVERIFY(tapEntry(homeOf(desk), QStringLiteral("homeEntry:staffAccess")));
        QVERIFY(waitForWidget(QStringLiteral("AddAccessPage"), desk.window()));
        // The back button is looked up inside the page just opened, since its name is not specific
        // to that page.
        QVERIFY(click(QStringLiteral("appBarBack"), findWidget(QStringLiteral("AddAccessPage"), desk.window())));
        QVERIFY(waitFor([&] { return homeOf(desk) && !findWidget(QStringLiteral("AddAccessPage"), desk.window()); }));
        QVERIFY(tapEntry(homeOf(desk), QStringLiteral("homeEntry:announcement")));
        QVERIFY(waitForWidget(QStringLiteral("OwnerBroadcastDialog")));
        // The dialog has to go before the next tap, as an open overlay would lie over the entries.
        platform::ModalOverlay::dismissAll();

        // Scrolled down, then a new theme: a new page, at the top.
        QPointer<HomePage> before = homeOf(desk);
        // Noted before the tap, because the test does not assume which look the desk starts in; it
        // only expects the opposite afterwards.
        const bool darkBefore = desk.context().theme().isDark();
        before->scrollArea()->verticalScrollBar()->setValue(before->scrollArea()->verticalScrollBar()->maximum());
        // Guards the check that follows the change: a list that could not scroll would be at 0
        // anyway and prove nothing.
        QVERIFY(before->scrollArea()->verticalScrollBar()->value() > 0);
        QVERIFY(tapEntry(before, QStringLiteral("homeDarkModeSwitch")));
        // The QPointer becomes null only when the old page is destroyed, so this waits for a
        // replacement and not for a mere repaint. The second condition makes sure that the new
        // page is visible before its scroll bar is read.
        QVERIFY(waitFor([&] { return !before && homeOf(desk); }));
        QCOMPARE(homeOf(desk)->scrollArea()->verticalScrollBar()->value(), 0);
        const bool darkAfter = desk.context().theme().isDark();
        QCOMPARE(darkAfter, !darkBefore);
        QVERIFY(homeOf(desk)->listKey().startsWith(darkAfter ? QStringLiteral("true|") : QStringLiteral("false|")));

        // Another store.
        before = homeOf(desk);
        before->scrollArea()->verticalScrollBar()->setValue(before->scrollArea()->verticalScrollBar()->maximum());
        const QList<core::StoreContext> stores = desk.session()->access()->stores();
        // Awaiting the selection finishes the session's part; the page is exchanged afterwards
        // through the event loop, hence the wait below. Index 1 is the second store, as the end of
        // the list key confirms.
        testsupport::await(desk.session()->selectStore(stores.at(1)));
        QVERIFY(waitFor([&] { return !before && homeOf(desk); }));
        QCOMPARE(homeOf(desk)->scrollArea()->verticalScrollBar()->value(), 0);
        QVERIFY(homeOf(desk)->listKey().endsWith(kBeta));

        QVERIFY(tapEntry(homeOf(desk), QStringLiteral("todayOpenCalendar")));
        QVERIFY(waitFor([&] { return desk.location() == QStringLiteral("/calendar"); }));
        // The log-out entry is on the home page, so the test has to return from the calendar
        // before it can tap it.
        desk.router()->go(QStringLiteral("/home"));
        QVERIFY(waitFor([&] { return homeOf(desk) != nullptr; }));
        QVERIFY(tapEntry(homeOf(desk), QStringLiteral("homeEntry:logOut")));
        QVERIFY(waitFor([&] { return desk.location() == QStringLiteral("/login"); }, 10000));
    }

    // The language sheet: a choice applies at once, closes the sheet and is written into the
    // owner record although the page that opened it was made anew; the system's entry writes the
    // language then shown; dismissing writes nothing.
    void languageSheet() {
        TestCloud cloud;
        // The loyalty flag is there to be found again after the language write, which must merge
        // into the record and not replace it.
        addOwner(cloud, kOwner, {accessEntry(kAlpha, QStringLiteral("owner"))}, true,
                 {{QStringLiteral("features"), QVariantMap{{QStringLiteral("loyalty"), true}}}});
        DeskApp desk(cloud, 1280, 500);
        // Set before sign-in so that the first page is in Bosnian and the sheet opens with a known
        // choice marked.
        desk.context().locale().setLocaleTag(QStringLiteral("bs"));
        QVERIFY(desk.signInThroughThePage());
        QVERIFY(waitFor([&] { return desk.location() == QStringLiteral("/home") && homeOf(desk); }, 10000));
        // Reads the record from the cloud and not from the app, so it shows what has really
        // arrived. A missing record or field gives an empty string, which suits polling.
        const auto stored = [&] {
            const auto doc = cloud.read(QStringLiteral("owners/") + kOwner);
            return doc ? doc->fields.value(QStringLiteral("defaultLanguage")).toString() : QString();
        };

        QPointer<HomePage> before = homeOf(desk);
        before->scrollArea()->verticalScrollBar()->setValue(before->scrollArea()->verticalScrollBar()->maximum());
        QVERIFY(tapEntry(before, QStringLiteral("homeEntry:language")));
        QVERIFY(waitForWidget(QStringLiteral("languageSheet")));
        QVERIFY(findWidget<QRadioButton>(QStringLiteral("languageChoice:bs"))->isChecked());
        // The sheet stays open through both looks, which tests the restyling of live widgets. The
        // loop ends with dark, so the rest of the test runs in the dark look.
        for (bool dark : {false, true}) {
            desk.setDark(dark);
            // Colours and pictures are taken only after the animations have ended, so no
            // in-between state is caught.
            QVERIFY(waitForAnimations(desk.window()));
            // The choices stay readable after a switch: their text takes the new look's colour.
            auto *choice = findWidget<QRadioButton>(QStringLiteral("languageChoice:en"));
            // The colour is asked for by the button's own foreground role, the one it draws its
            // text with. Comparing rgb() leaves the alpha value out.
            QCOMPARE(choice->palette().color(choice->foregroundRole()).rgb(),
                     platform::ThemeTokens::current().onSurface.rgb());
            savePicture(desk.window(), dark ? QStringLiteral("home_language_sheet_dark")
                                            : QStringLiteral("home_language_sheet_light"));
        }
        // The marked one does nothing.
        QVERIFY(click(QStringLiteral("languageChoice:bs")));
        // Still open after clicking the marked choice. Without this check, the wait for closing
        // below could be met by the wrong click.
        QVERIFY(findWidget(QStringLiteral("languageSheet")));
        QVERIFY(click(QStringLiteral("languageChoice:en")));
        QVERIFY(waitFor([&] { return !findWidget(QStringLiteral("languageSheet")); }));
        QCOMPARE(desk.context().locale().localeTag(), std::optional<QString>(QStringLiteral("en")));
        // The write reaches the record after the sheet has closed, so it needs a wait of its own
        // and must not depend on the sheet or on the page that opened it.
        QVERIFY(waitFor([&] { return stored() == QStringLiteral("en"); }, 10000));
        // The page that opened the sheet is gone by now, yet its choice has been stored: the write
        // cannot be tied to that page's lifetime.
        QVERIFY(!before);
        QVERIFY(waitFor([&] {
            return homeOf(desk) && labelText(QStringLiteral("homeHeaderTitle"), homeOf(desk)) == QStringLiteral("Home");
        }));
        // The shell around the page follows at once, not at the next tab change.
        QCOMPARE(desk.location(), QStringLiteral("/home"));
        const TabLabels english = sidebarLabels(desk.window(), true);
        // At least five items must have been found, as two empty lists would pass the comparison
        // below.
        QVERIFY(english.shown.size() >= 5);
        QCOMPARE(english.shown, english.expected);
        // Qt's own dialogs too: their standard buttons.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        QCOMPARE(homeOf(desk)->scrollArea()->verticalScrollBar()->value(), 0);
        // The flag seeded at the start has survived the write of the language.
        QVERIFY(cloud.read(QStringLiteral("owners/") + kOwner)
                    ->fields.value(QStringLiteral("features"))
                    .toMap()
                    .value(QStringLiteral("loyalty"))
                    .toBool());

        // Dismissed: nothing written.
        const docs::Timestamp written = cloud.read(QStringLiteral("owners/") + kOwner)->updateTime;
        QVERIFY(tapEntry(homeOf(desk), QStringLiteral("homeEntry:language")));
        QVERIFY(waitForWidget(QStringLiteral("languageSheet")));
        platform::ModalOverlay::dismissAll();
        QVERIFY(waitFor([&] { return !findWidget(QStringLiteral("languageSheet")); }));
        // Requests still under way are allowed to finish first; otherwise a late write would go
        // unnoticed. The update time is compared and not the language, because writing the same
        // language again would leave the value equal but move the time.
        QVERIFY(waitForRequests(desk.context().firestore(), nullptr));
        QCOMPARE(cloud.read(QStringLiteral("owners/") + kOwner)->updateTime, written);

        // Serbian: the page shows its Bosnian texts.
        QVERIFY(tapEntry(homeOf(desk), QStringLiteral("homeEntry:language")));
        QVERIFY(click(waitForWidget(QStringLiteral("languageChoice:sr-Latn"))));
        QVERIFY(waitFor([&] { return stored() == QStringLiteral("sr-Latn"); }, 10000));
        // The header is awaited before the sidebar is read, so its labels are not compared while
        // the change is still running.
        QVERIFY(waitFor([&] {
            return homeOf(desk) &&
                   labelText(QStringLiteral("homeHeaderTitle"), homeOf(desk)) == QStringLiteral("Početna");
        }));
        const TabLabels bosnian = sidebarLabels(desk.window(), false);
        QCOMPARE(bosnian.shown, bosnian.expected);
        // Qt has no Serbian or Bosnian catalogue: its Croatian one, the closest.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Odustani"));

        // The system's language: no stored tag, the language then shown written.
        QVERIFY(tapEntry(homeOf(desk), QStringLiteral("homeEntry:language")));
        QVERIFY(click(waitForWidget(QStringLiteral("languageChoice:system"))));
        // Following the system is kept as the absence of a tag, so the optional has to become
        // empty; it does not take on the system's tag.
        QVERIFY(waitFor([&] { return !desk.context().locale().localeTag(); }));
        // The value to come depends on the machine, so the wait is for the old one to disappear.
        // What replaced it is checked afterwards: it must not be empty and must equal the default
        // locale's BCP 47 name.
        QVERIFY(waitFor([&] { return stored() != QStringLiteral("sr-Latn"); }, 10000));
        QVERIFY(!stored().isEmpty());
        QCOMPARE(stored(), QLocale().bcp47Name());
    }
};

// As the class with its Q_OBJECT lives in this .cpp file, the moc output has to be included after
// it.
ZD_REGISTER_TEST(TstHomeScreens)

#include "tst_home_screens.moc"
