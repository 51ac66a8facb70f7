// The desktop calendar's side panel over the demo salon on the real backend: the lists by tab
// with the client search and the collapsed strip, the details of an opened reservation and the
// owner's actions from there (each checked by what the backend stores), and the pictures.

#include "cloud/cli/demo_seed.h"
#include "core/app_context.h"
#include "core/theme/apply_app_theme.h"
#include "features/calendar/chat/owner_chat_client_page.h"
#include "features/calendar/chat/owner_reservation_chat_view.h"
#include "features/calendar/day/calendar_side_panel.h"
#include "features/calendar/day/calendar_side_panel_rules.h"
#include "features/calendar/day/calendar_slots_desktop_page.h"
#include "features/calendar/day/calendar_timeline_panel.h"
#include "features/calendar/day/side_panel_entry.h"
#include "features/calendar/move/reservation_move_controller.h"
#include "features/calendar/move/reservation_move_page.h"
#include "platform/desktop/clock.h"
#include "platform/docs/model/value.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "shared/booking/stored_value.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

using namespace testsupport;
using namespace calendar;

namespace {

// The date is a real Monday, so kWednesday comes out as 12 March 2025. The demo seed and the
// frozen clock both take kMonday as today; if one of them used another day, the pending tab and
// the action buttons would judge the seeded reservations against the wrong date.
const QDate kMonday(2025, 3, 10);
const QDate kWednesday = kMonday.addDays(2);
const QString kCity = QStringLiteral("business_banja_luka");
const QString kBusiness = QStringLiteral("demo-salon");
// Built at start-up from the two constants above it. Constants of one source file are initialised
// from top to bottom, so this line has to stay below them. The result is
// "business_banja_luka/demo-salon", the prefix of the document paths in these tests.
const QString kBusinessPath = kCity + "/" + kBusiness;

QString reservationPath(const QString &id) { return kBusinessPath + "/reservations_slots/" + id; }
// The used slots are kept in one document per day, named by the ISO date: for kWednesday the path
// ends in "/used_slots/2025-03-12".
QString usedSlotsPath(const QDate &day) { return kBusinessPath + "/used_slots/" + day.toString(Qt::ISODate); }
// Stored times are docs::Timestamp values inside a QVariant. Expected times go through the same
// wrapping, so that a comparison with a stored field sets two values of the same type side by side
// instead of a timestamp against a QDateTime.
QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

// The demo with the business document's switches `features` ("ft", in place of the demo's own)
// and, when `segmented`, a segmented service every employee performs.
void seedDemo(TestCloud &cloud, const QVariantMap &features = {}, bool segmented = false) {
    cloud::DemoSeed::Options options;
    // This must be the address that createAccount registers at the end and that Screen signs in
    // with, since the demo is seeded as this owner's salon.
    options.ownerEmail = kOwner;
    options.today = kMonday;
    cloud::DemoSeed::Documents docs = cloud::DemoSeed::documents(options);
    for (auto &[path, fields] : docs) {
        // The map is replaced as a whole, not merged. With the default empty argument the switches
        // seeded by the demo are gone, so a test has just the ones it names, for example {{"sg",
        // true}}.
        if (path == kBusinessPath) fields.insert("ft", features);
        if (!segmented) continue;
        if (path == kBusinessPath + "/services/list") {
            QVariantMap services = fields.value("services").toMap();
            // The lengths add up to the service's own durationMin: 30 + 30 + 15 = 75. The middle
            // segment is passive, which is why the tests later look for an employee on the active
            // ones only. Change a length here and the 75 below and the editor test's expected "30
            // min" need the same change.
            const QVariantList segments{QVariantMap{{"id", "g1"},
                                                    {"name", "Nanos"},
                                                    {"kind", "active"},
                                                    {"durationMin", qint64(30)},
                                                    {"position", qint64(0)}},
                                        QVariantMap{{"id", "g2"},
                                                    {"name", "Djelovanje"},
                                                    {"kind", "passive"},
                                                    {"durationMin", qint64(30)},
                                                    {"position", qint64(1)}},
                                        QVariantMap{{"id", "g3"},
                                                    {"name", "Ispiranje"},
                                                    {"kind", "active"},
                                                    {"durationMin", qint64(15)},
                                                    {"position", qint64(2)}}};
            services.insert("pramenovi", QVariantMap{{"name", "Pramenovi"},
                                                     {"categoryId", "kosa"},
                                                     {"categoryName", "Kosa"},
                                                     {"durationMin", qint64(75)},
                                                     {"price", 70.0},
                                                     {"segmentedEnabled", true},
                                                     {"segments", segments}});
            // `services` is a copy taken out of the variant, so the new service exists only in the
            // copy until this line writes it back. `fields` is a reference into `docs`, which
            // carries the change on to seedAll.
            fields.insert("services", services);
        }
        if (path == kBusinessPath + "/employees/list") {
            QVariantMap emps = fields.value("emps").toMap();
            // A nested QVariantMap cannot be edited in place through toMap(), which returns a
            // copy. Each level is therefore copied out, changed and put back: the overrides into
            // the employee, the employee into `emps`, and `emps` into the document's fields.
            for (auto it = emps.begin(); it != emps.end(); ++it) {
                QVariantMap e = it->toMap();
                QVariantMap overrides = e.value("serviceOverrides").toMap();
                overrides.insert("pramenovi", QVariantMap{{"enabled", true}});
                e.insert("serviceOverrides", overrides);
                *it = e;
            }
            fields.insert("emps", emps);
        }
    }
    // The documents are complete before the backend sees them, so a page opened afterwards loads
    // the switches and the segmented service with its first read. The account is created here too,
    // because Screen signs in as soon as it is constructed.
    cloud.seedAll(docs);
    createAccount(cloud.server(), kOwner, kPassword);
}

// Signs the owner in, shows the desktop calendar page on the seeded salon and gives the tests
// short ways to reach its parts. Construct it after seedDemo and check loaded() first: the
// accessors dereference `page`, which stays null when the sign-in fails.
struct Screen {
    explicit Screen(TestCloud &cloud) : cloud(cloud), ctx(cloud) {
        // A failed sign-in leaves `page` null. loaded() then returns false at once, so the test
        // stops at its first QVERIFY instead of waiting ten seconds.
        if (!ctx.signIn(kOwner)) return;
        page = std::make_unique<CalendarSlotsDesktopPage>(
            ctx.context(), CalendarSlotsDesktopValues{base::BusinessPath::fromCityCollection(kCity, kBusiness), "Demo",
                                                      "frizerski-salon", "Frizerski salon", false});
        // A fixed window size keeps the pictures comparable and decides how much of the list and
        // of the details fits without scrolling, which the scroll tests depend on.
        page->resize(1400, 900);
        page->show();
        // qFail records the failure but does not leave the constructor; the test goes on to its
        // own loaded() check.
        if (!QTest::qWaitForWindowExposed(page.get())) QTest::qFail("the window was never shown", __FILE__, __LINE__);
    }
    bool loaded() {
        // Both conditions are needed: a controller that is not loading may still hold no
        // reservations. It also means that this wait can succeed only on a salon that has some, as
        // the demo does.
        return page && waitFor([&] { return !controller().loading && !controller().reservations.isEmpty(); }, 10000);
    }
    // These accessors return references to live objects of the page and check nothing. They are
    // for use after loaded() has returned true.
    CalendarSlotsDesktopShell &shell() const { return *page->shell(); }
    CalendarSlotsDesktopController &controller() const { return shell().controller(); }
    CalendarSidePanel &panel() const { return *shell().sidePanelView(); }
    // Null while the panel shows its list, so the tests read it again each time rather than keep
    // the pointer. Going back to the list or cancelling the reservation makes it null again.
    detail::ReservationDetailsView *details() const { return panel().detailsView(); }
    // A widget of the panel, shown or not.
    template <class T = QWidget>
    T *part(const QString &name) const {
        // findChild searches by object name through the whole subtree and takes hidden widgets
        // too. That lets a test hold on to the search field or the expand button before it appears
        // and then check that it is not visible.
        return panel().findChild<T *>(name);
    }
    QString snack() const {
        // No message gives an empty string, and an older message still on screen counts as one.
        // Tests that wait for "not empty" therefore clear the snackbar first, or run at a point
        // where none has been shown yet.
        auto *s = platform::Snackbar::current(page.get());
        return s ? s->text() : QString();
    }
    // Returns a copy, so the caller's block keeps its values when live data replaces the
    // controller's list. When nothing has this id the result is nullopt.
    std::optional<ReservationBlock> block(const QString &docId) const {
        for (const auto &b : controller().reservations)
            if (b.docId == docId) return b;
        return std::nullopt;
    }
    // The day's blocks of one employee each, earliest first.
    QList<ReservationBlock> dayBlocks(const QDate &day) const {
        QList<ReservationBlock> out;
        // Blocks that stand for one segment of a reservation are left out, since they would put
        // the same reservation into the result more than once.
        for (const auto &b : controller().reservations)
            if (b.start.date() == day && !b.isSegment) out << b;
        // The tests pick blocks by position, such as monday[1]. std::sort gives blocks with equal
        // starts no set order, so a position stands for a place in the day and not for a certain
        // employee.
        std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
        return out;
    }
    // Rewrites a stored reservation with `changes` and waits until the live data has it.
    bool patch(const QString &docId, const QVariantMap &changes) {
        // The document has to exist, because the result of the read is dereferenced unchecked.
        // Each change replaces a whole top-level field: to alter one counter in "chat_unread" the
        // caller passes the complete map.
        QVariantMap fields = cloud.read(reservationPath(docId))->fields;
        for (auto it = changes.cbegin(); it != changes.cend(); ++it) fields.insert(it.key(), it.value());
        // Writes the merged document straight to the backend, around the app's own actions. The
        // fields not named in `changes`, "updatedAt" among them, keep their stored values.
        cloud.seed(reservationPath(docId), fields);
        return waitFor(
            [&] {
                const QVariantMap data = controller().reservationDataById.value(docId);
                // Compares just the changed keys with what the controller holds. One key that
                // still differs keeps the wait going, so success means that the whole change has
                // arrived.
                for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                    if (data.value(it.key()) != it.value()) return false;
                return true;
            },
            10000);
    }
    // Opens a reservation in the panel and waits for its details.
    bool open(const QString &docId) {
        const auto b = block(docId);
        // Fails without waiting when the reservation is not in the live list yet. A test that has
        // just stored a new one must first wait until block() finds it.
        if (!b) return false;
        controller().openReservation(*b);
        return waitFor([&] {
            // The card alone would not do: when another reservation was open before, its card may
            // still be there. The property ties the view to the wanted id, and the card shows that
            // the view has been built.
            return details() && details()->property("shownDocId").toString() == docId &&
                   findWidget("sideDetailsCard", details());
        });
    }
    // Clicks a control of the details view once it is shown, scrolled into view first.
    // A build still waiting replaces the controls first.
    bool tap(const QString &name) const {
        // Running queued events can replace the control between finding it and clicking it. The
        // QPointer turns null in that case and the loop looks it up again, at most twenty times. A
        // control that does not turn up within the wait ends the loop at once with false.
        for (int attempt = 0; attempt < 20; ++attempt) {
            processQueued();
            QPointer<QWidget> w = waitForWidget(name, details());
            if (!w) return false;
            details()->findChild<QScrollArea *>("sideDetailsScroll")->ensureWidgetVisible(w);
            // Scrolling can itself set off layout and queued work, so the events run once more and
            // the control is checked again before the click.
            processQueued();
            if (w && w->isVisible()) return click(w);
        }
        return false;
    }
    QStringList actionNames() const {
        QStringList out;
        // Lists the buttons in the order of the view's children, and the tests compare that order
        // too. A disabled button carries a mark, for example "sideAction_done (off)", so that one
        // comparison covers presence, order and state. isVisibleTo asks about the button within
        // the view, whether or not the view itself is on screen.
        for (auto *b : details()->findChildren<QPushButton *>())
            if (b->objectName().startsWith("sideAction") && b->isVisibleTo(details()))
                out << b->objectName() + (b->isEnabled() ? "" : " (off)");
        return out;
    }
    // The list's entry at `index` once it is shown.
    QWidget *entry(int index) const { return findWidget(QStringLiteral("sidePanelEntry_%1").arg(index), &panel()); }
    QStringList entryTitles() const {
        QStringList out;
        // The entries are numbered from 0 without gaps, so the first index that finds nothing ends
        // the list. With no entry shown the result is empty.
        for (int i = 0;; ++i) {
            QWidget *e = entry(i);
            if (!e) break;
            out << e->findChild<QLabel *>("sidePanelEntryTitle")->text();
        }
        return out;
    }

    // Books the segmented service on Wednesday through the timeline's manual sheet, the way the
    // owner does; the new reservation's document id, empty when it did not arrive.
    QString bookSegmented() {
        controller().selectDay(kWednesday);
        TimelineDayView &view = *shell().timelinePanel()->dayView();
        // The lanes come with the day's data. Without them there is no employee column in which a
        // point could be worked out.
        if (!waitFor([&] { return !view.overlay().lanes().isEmpty(); })) return {};
        // Scrolls to the top of the day, so that the early minute chosen below lies in the visible
        // part of the timeline.
        controller().timelineScrollController.jumpTo(0);
        // The ids known before the booking. The new reservation is recognised later as the one
        // whose id is not in this set, because its document id is not known in advance.
        QSet<QString> before;
        for (const auto &b : controller().reservations) before.insert(b.docId);
        // Lane 0 at 07:20, which is minute 440 of the day.
        const QPoint at = view.pointForMinute(0, 7 * 60 + 20).toPoint();
        // The button stays down until the selection is complete and is released at the same point.
        // Letting go earlier would be a plain click, and moving in between would be a drag.
        QTest::mousePress(&view, Qt::LeftButton, {}, at);
        if (!waitFor([&] { return shell().state().selection().isComplete(); }, 10000)) return {};
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
        // The steps run from left to right, and || stops at the first that fails. Each click opens
        // what the next one waits for: the actions of the selection, then "reserve", then the tile
        // of the segmented service.
        if (!click(findWidget("manualSelectionActions", page.get())) || !click(waitForWidget("manualActionReserve")) ||
            !click(waitForWidget("serviceTile_pramenovi")))
            return {};
        // The sheet's button exists before it can be used, so the wait is for its enabled state.
        // The rows generated after it take a server answer, hence the longer limit on the next
        // step.
        auto *primary = waitForWidget<QPushButton>("sheetPrimary");
        if (!primary || !waitFor([&] { return primary->isEnabled(); }) || !click(primary)) return {};
        if (!click(waitForWidget("generatedRow_0", nullptr, 10000)) || !click(findWidget("generatedConfirm")))
            return {};
        QString created;
        waitFor(
            [&] {
                // Goes through the whole list without stopping. Until a block with an unknown id
                // arrives, `created` stays empty, and after ten seconds it is returned like that.
                for (const auto &b : controller().reservations)
                    if (!before.contains(b.docId)) created = b.docId;
                return !created.isEmpty();
            },
            10000);
        // The booking's own message comes when its call returns, which can be after the card
        // shows; waiting for it keeps it from landing on a later step's snack check.
        if (!created.isEmpty()) waitFor([&] { return snack().startsWith(QStringLiteral("Rezervisano")); }, 10000);
        // The result of the wait for the message is not checked: the id is returned even if the
        // message did not come.
        return created;
    }
    // Frees a day of everything but the reservation `keep`: its used slots hold only its own.
    void freeDayExcept(const QDate &day, const QString &keep) {
        const QVariantMap reservation = cloud.read(reservationPath(keep))->fields;
        // A lock may name its reservation by the "reservationId" field or by the document id. Both
        // are compared below, so the kept reservation does not lose its own locks whichever way
        // they were written.
        const QString ownId = reservation.value("reservationId").toString();
        QSet<QString> ownKeys;
        for (const QVariant &k : reservation.value("usedSlotKeys").toList()) ownKeys.insert(k.toString());
        QVariantMap used = cloud.read(usedSlotsPath(day))->fields;
        QVariantMap locks = used.value("l").toMap(), keys = used.value("keys").toMap();
        // keys() returns a separate list, so entries can be removed from the map while the loop
        // runs.
        for (const QString &k : locks.keys())
            if (const QString r = locks.value(k).toMap().value("r").toString(); r != ownId && r != keep)
                locks.remove(k);
        // The slot keys do not say which reservation they belong to. What counts as the
        // reservation's own is therefore taken from its "usedSlotKeys".
        for (const QString &k : keys.keys())
            if (!ownKeys.contains(k)) keys.remove(k);
        used.insert("l", locks);
        used.insert("keys", keys);
        // Only the day's used slots change. The other reservations stay stored and stay on the
        // calendar, although their times now count as free.
        cloud.seed(usedSlotsPath(day), used);
    }

    TestCloud &cloud;
    // Declared before `page` on purpose: members are destroyed in reverse order, so the page goes
    // while the context it was given still exists.
    TestContext ctx;
    std::unique_ptr<CalendarSlotsDesktopPage> page;
};

QString entryTitle(const ReservationBlock &b, const QString &client) {
    // Builds the title the panel is expected to show, for example "10.03.2025. • 09:30 • Ana". The
    // bullets are not ASCII, so they are decoded from UTF-8 explicitly.
    return b.start.toString("dd.MM.yyyy.") + QString::fromUtf8(" • ") + b.start.toString("HH:mm") +
           QString::fromUtf8(" • ") + client;
}

// Fields of a document other than those named.
QVariantMap without(QVariantMap fields, const QStringList &keys) {
    // Works on its own copy, so the caller's map stays whole for later checks. Tests use it on a
    // document read before and after an action, to show that nothing but the named fields changed.
    for (const QString &k : keys) fields.remove(k);
    return fields;
}

}  // namespace

// Each test method gets a fresh backend and a frozen clock from init(), and each row of a
// data-driven test does as well. A method seeds the demo first, then opens a Screen or a page of
// its own, acts through the widgets and reads the result from the backend. The Screen is local to
// the method, so it is gone before cleanup() removes the backend it refers to.
class TestDesktopSidePanel : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;

private slots:
    void init() {
        // The clock is set before there is a page. At 08:30 the Monday reservations used here are
        // still ahead, which is why "done" and "no show" are expected to be disabled.
        platform::Clock::setNowForTesting([] { return QDateTime(kMonday, QTime(8, 30)); });
        m_cloud = std::make_unique<TestCloud>();
    }
    void cleanup() {
        // The order matters. A test that stops early can leave a dialog open, so overlays are
        // closed and their queued work has run before the backend goes.
        platform::ModalOverlay::dismissAll();
        processQueued();
        // Undoes the dark theme of the picture test, which would otherwise stay on for the tests
        // after it.
        core::applyAppTheme(false);
        m_cloud.reset();
        platform::Clock::setNowForTesting({});
    }

    void listSearchAndCollapse() {
        seedDemo(*m_cloud);
        Screen s(*m_cloud);
        QVERIFY(s.loaded());
        const QList<ReservationBlock> monday = s.dayBlocks(kMonday);
        const QList<ReservationBlock> tuesday = s.dayBlocks(kMonday.addDays(1));
        // The test works on the second reservation of Monday and the first of Tuesday. This check
        // stops it before the indexing below if the demo has fewer.
        QVERIFY(monday.size() >= 2 && !tuesday.isEmpty());
        const ReservationBlock sasa = monday[1], dorde = tuesday[0];
        // The two names carry š and đ for the search checks. These two are the pending
        // reservations, so the pending tab is expected to hold exactly them, Monday's before
        // Tuesday's.
        QVERIFY(s.patch(sasa.docId, {{"status", "pending"}, {"clientName", QString::fromUtf8("Saša Ilić")}}));
        // The owner has twelve unread messages, which must show up as the badge "12". The entry of
        // the other reservation must have no badge at all, not one with a zero.
        QVERIFY(s.patch(dorde.docId, {{"status", "pending"},
                                      {"clientName", QString::fromUtf8("Đorđe Perić")},
                                      {"chat_unread", QVariantMap{{"owner", qint64(12)}, {"client", qint64(0)}}}}));

        // The pending tab: today's and later ones, earliest first, with the unread count.
        const QStringList both{entryTitle(sasa, QString::fromUtf8("Saša Ilić")),
                               entryTitle(dorde, QString::fromUtf8("Đorđe Perić"))};
        QVERIFY(waitFor([&] { return s.entryTitles() == both; }));
        QVERIFY(!findWidget("sidePanelEntryBadge", findWidget("sidePanelEntry_0", &s.panel())));
        QCOMPARE(findWidget<QLabel>("sidePanelEntryBadge", findWidget("sidePanelEntry_1", &s.panel()))->text(),
                 QStringLiteral("12"));
        QCOMPARE(findWidget<QLabel>("sidePanelTitle", &s.panel())->text(), QStringLiteral("Aktivne rezervacije"));

        // The search follows each keystroke.
        auto *search = s.part<QLineEdit>("sidePanelSearch");
        QVERIFY(!search->isVisible());
        QVERIFY(click(findWidget("sidePanelSearchToggle", &s.panel())));
        QVERIFY(waitFor([&] { return search->isVisible() && search->hasFocus(); }));
        // Typed without diacritics, "sasa" must still find "Saša". For đ the search takes "dorde"
        // but not "djordje": the letter is matched as a plain d and not as the pair dj.
        QVERIFY(typeText(search, "sasa"));
        QVERIFY(waitFor([&] { return s.entryTitles() == QStringList{both[0]}; }));
        QVERIFY(typeText(search, "djordje"));
        auto *noResults = s.part("sidePanelNoResults");
        QVERIFY(waitFor([&] { return noResults->isVisible(); }));
        QCOMPARE(findWidget<QLabel>("sidePanelNoResultsText", &s.panel())->text(), QStringLiteral("Nema rezultata"));
        // The clear button empties the field and leaves it open and focused.
        QVERIFY(click(findWidget("sidePanelSearchClear", &s.panel())));
        QVERIFY(waitFor([&] { return s.entryTitles() == both; }));
        QVERIFY(search->isVisible() && search->text().isEmpty() && search->hasFocus());
        QVERIFY(typeText(search, "dorde"));
        QVERIFY(waitFor([&] { return s.entryTitles() == QStringList{both[1]}; }));

        // Another tab keeps the search; closing the search shows the whole tab.
        QVERIFY(click(findWidget("sidePanelTabConfirmed", &s.panel())));
        // Nobody on the confirmed tab matches "dorde". The empty-result view therefore shows that
        // the search text is applied to the new tab as well.
        QVERIFY(waitFor([&] { return s.controller().sideTab == DesktopSideTab::confirmed && noResults->isVisible(); }));
        QCOMPARE(search->text(), QStringLiteral("dorde"));
        QVERIFY(click(findWidget("sidePanelSearchToggle", &s.panel())));
        // Counted from the controller's list for the tab, which the search text does not narrow.
        // More than two are required so that a list still filtered, or still the pending one,
        // cannot pass by chance.
        const int confirmedCount = int(s.controller().listForTab(DesktopSideTab::confirmed).size());
        QVERIFY(confirmedCount > 2);
        QVERIFY(
            waitFor([&] { return int(s.panel().shownEntries().size()) == confirmedCount && !search->isVisible(); }));
        QVERIFY(search->text().isEmpty() && !noResults->isVisible());

        // Collapsed: only the expand button, in list and details mode alike.
        QVERIFY(click(findWidget("sidePanelCollapse", &s.panel())));
        // Fetched through part() because the pointer is used both while the button is shown and
        // while it is hidden.
        auto *expand = s.part("sidePanelExpand");
        QVERIFY(waitFor([&] { return expand->isVisible() && !s.part("sidePanelFrame")->isVisible(); }));
        QVERIFY(click(expand));
        QVERIFY(waitFor([&] { return findWidget("sidePanelEntry_0", &s.panel()) && !expand->isVisible(); }));

        // An entry opens its block in details mode; back returns to the same tab.
        QVERIFY(click(findWidget("sidePanelTabPending", &s.panel())));
        QVERIFY(waitFor([&] { return s.entryTitles() == both; }));
        // The second entry lies on Tuesday while the calendar starts on Monday. Opening it must
        // therefore change the selected day as well as the selected reservation.
        QVERIFY(click(findWidget("sidePanelEntry_1", &s.panel())));
        QVERIFY(waitFor([&] { return s.details() && findWidget("sideDetailsCard", s.details()); }));
        QCOMPARE(s.controller().selectedReservation->docId, dorde.docId);
        QCOMPARE(s.controller().selectedDay, dorde.start.date());
        QCOMPARE(findWidget<QLabel>("sidePanelTitle", &s.panel())->text(), QStringLiteral("Detalji rezervacije"));
        QVERIFY(!s.part("sidePanelSearchToggle")->isVisible());
        // Collapsing hides the details view and keeps the reservation open: after the second
        // toggle the same mode is back without the entry being clicked again.
        s.controller().toggleSideCollapsed();
        QVERIFY(waitFor([&] { return expand->isVisible() && !s.details()->isVisible(); }));
        s.controller().toggleSideCollapsed();
        QVERIFY(waitFor([&] { return s.details() && s.details()->isVisible(); }));
        QVERIFY(s.tap("sideBackToList"));
        QVERIFY(waitFor([&] { return !s.details() && s.entryTitles() == both; }));

        // Another business: the search is cleared and closed.
        QVERIFY(click(findWidget("sidePanelSearchToggle", &s.panel())));
        QVERIFY(typeText(search, "ana"));
        // Nothing is seeded under "other-salon", and nothing needs to be. Only the reset of the
        // search is checked here, and it follows from the change of business.
        s.shell().setValues({base::BusinessPath::fromCityCollection(kCity, "other-salon"), "Drugi", "frizerski-salon",
                             "Frizerski salon", false});
        QVERIFY(waitFor([&] { return !s.panel().searchOpen() && search->text().isEmpty(); }));
    }

    // Another desk's change of one listed reservation updates its entry in place: the list keeps
    // its scroll position, every other entry stays the same widget, and an entry pressed before
    // the change still opens on release. A drag of the resize handle makes no entry anew.
    void listOutlivesChangesAndResizes() {
        seedDemo(*m_cloud);
        Screen s(*m_cloud);
        QVERIFY(s.loaded());
        QVERIFY(click(findWidget("sidePanelTabConfirmed", &s.panel())));
        // A copy of the tab at the start. Its positions are the reference for the rest of the
        // test: entry i on screen belongs to listed[i].
        const QList<ReservationBlock> listed = s.controller().listForTab(DesktopSideTab::confirmed);
        QVERIFY(listed.size() > 12);
        QVERIFY(waitFor([&] { return s.entryTitles().size() == listed.size(); }));
        auto *scroll = s.part<QScrollArea>("sidePanelList");
        // The range of the scroll bar is known only after layout. The offset below needs a real
        // range, or it would be 0 and show nothing about keeping the position.
        QVERIFY(waitFor([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
        // The middle is chosen because a rebuilt list would jump to an end, most likely the top,
        // and the difference is then visible in the value.
        const int offset = scroll->verticalScrollBar()->maximum() / 2;
        scroll->verticalScrollBar()->setValue(offset);
        auto entries = [&] {
            // A QPointer becomes null when its widget is deleted. Comparing a new lookup with an
            // older list therefore catches an entry that was made anew, even if the new widget
            // happened to get the same address.
            QList<QPointer<QWidget>> out;
            for (int i = 0; i < listed.size(); ++i) out << s.entry(i);
            return out;
        };
        const QList<QPointer<QWidget>> before = entries();

        // The entry pressed lies in view; the one changed is another.
        int pressedIndex = -1;
        for (int i = 0; i < before.size() && pressedIndex < 0; ++i) {
            // The entry's rectangle is moved into viewport coordinates. contains() asks for the
            // whole entry to be in view, so the press at its corner lands on something visible.
            const QRect r(before[i]->mapTo(scroll->viewport(), QPoint()), before[i]->size());
            if (scroll->viewport()->rect().contains(r)) pressedIndex = i;
        }
        QVERIFY(pressedIndex >= 0);
        // The direct neighbour changes. It lies next to the pressed entry, so anything its update
        // disturbs in the layout would show at the pressed one first.
        const int changedIndex = pressedIndex + 1;
        const ReservationBlock changed = listed[changedIndex];
        // The button stays down while the other desk's change arrives. If the update replaced the
        // widget, the release further down would have nothing to land on and the reservation would
        // not open.
        QTest::mousePress(before[pressedIndex], Qt::LeftButton, {}, QPoint(20, 10));
        // A separate client of the same backend. Its write reaches the page as a live update from
        // outside and not as a change made by the page itself.
        const std::unique_ptr<docs::Firestore> otherDesk = m_cloud->newClient();
        await(otherDesk->doc(reservationPath(changed.docId)).update({{"clientName", QStringLiteral("Vesna Novak")}}));
        QVERIFY(waitFor(
            [&] { return s.entryTitles().value(changedIndex) == entryTitle(changed, QStringLiteral("Vesna Novak")); },
            10000));
        // The new title may be there before the work queued by the update has run. Processing it
        // first makes the comparisons below see the settled list.
        QVERIFY(processQueued());
        QCOMPARE(scroll->verticalScrollBar()->value(), offset);
        QCOMPARE(entries(), before);
        QVERIFY(before[pressedIndex]);
        QTest::mouseRelease(before[pressedIndex], Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(waitFor([&] {
            return s.controller().selectedReservation &&
                   s.controller().selectedReservation->docId == listed[pressedIndex].docId;
        }));
        QVERIFY(s.tap("sideBackToList"));
        QVERIFY(waitFor([&] {
            return s.controller().sideMode == DesktopSideMode::list && s.entryTitles().size() == listed.size();
        }));
        // Opening a reservation and returning hides the list and shows it again. The entries must
        // be the same widgets, not a new set with the same texts.
        QCOMPARE(entries(), before);

        // Each move of the handle sets the width and nothing else.
        QSignalSpy rebuilt(&s.panel(), &CalendarSidePanel::rebuilt);
        auto *handle = s.shell().resizeHandle();
        const int width = s.shell().sidePanel()->width();
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(4, 100));
        // The press is at x = 4 and the moves go 4, -4, -12, -20, -28, -36. That is 40 pixels to
        // the left, so the panel has to end up 40 wider.
        for (int x = 4; x >= -36; x -= 8) {
            // The event is built by hand so that it carries the held left button in its button
            // state, as a real drag does. The changed button itself is NoButton, which is what Qt
            // reports for moves.
            QMouseEvent move(QEvent::MouseMove, QPointF(x, 100), handle->mapToGlobal(QPointF(x, 100)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(handle, &move);
        }
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(-36, 100));
        QVERIFY(waitFor([&] { return s.shell().sidePanel()->width() == width + 40; }));
        QVERIFY(processQueued());
        QCOMPARE(rebuilt.count(), 0);
        QCOMPARE(entries(), before);
        // The opened reservation stays selected through all of it.
        QVERIFY(s.controller().selectedReservation);
        QCOMPARE(s.controller().selectedReservation->docId, listed[pressedIndex].docId);

        // Wherever the list is scrolled to, every entry in view is shown, at the new width.
        for (const int value : {scroll->verticalScrollBar()->maximum(), 0, offset}) {
            scroll->verticalScrollBar()->setValue(value);
            QVERIFY(processQueued());
            int inView = 0;
            for (QWidget *e : entries()) {
                const QRect r(e->mapTo(scroll->viewport(), QPoint()), e->size());
                // intersects() also accepts entries cut off by the edge of the viewport, since
                // those must be shown as well.
                if (!scroll->viewport()->rect().intersects(r)) continue;
                ++inView;
                QVERIFY2(e->isVisible(), qPrintable(e->objectName()));
                QCOMPARE(e->width(), s.part<QWidget>("sidePanelListContent")->width() - 4);
            }
            // Without this count the loop would pass on a list in which no entry reaches the
            // viewport at all.
            QVERIFY(inView > 0);
        }
    }

    // An entry lays its texts out at any width it is given: one line where they fit, wrapped
    // where they do not, the title never over the employee line and nothing below the frame,
    // on either side of the width where the texts stop wrapping, with and without a badge.
    void entryFitsItsTextsAtAnyWidth_data() {
        // The second row has a long name and unread messages together. The test body uses the
        // unread count as its sign that the title is the long one.
        QTest::addColumn<QString>("client");
        QTest::addColumn<int>("unread");
        QTest::newRow("short") << QStringLiteral("Ana") << 0;
        QTest::newRow("long, badge") << QStringLiteral("Marija Kovačević-Hadžiselimović i Ana Petrović") << 3;
    }
    void entryFitsItsTextsAtAnyWidth() {
        QFETCH(QString, client);
        QFETCH(int, unread);
        // The host has no layout, so the entry keeps exactly the size the test gives it. It is the
        // entry's parent and deletes it at the end.
        QWidget host;
        auto *entry = new detail::SidePanelEntry(detail::SidePanelLook::current(false), {}, &host);
        // The block is filled by hand: this test needs neither the salon nor the calendar page,
        // only a start and an end half an hour apart, some names and an unread count.
        ReservationBlock b;
        b.docId = QStringLiteral("r1");
        b.start = QDateTime(kMonday, QTime(9, 30));
        b.end = b.start.addSecs(1800);
        b.clientLine = client;
        b.employeeName = QStringLiteral("Ivana Horvat");
        b.serviceNames = {QStringLiteral("Šišanje")};
        b.ownerUnreadCount = unread;
        entry->setBlock(b, {false, QStringLiteral("bs")});
        host.show();
        auto *title = entry->findChild<QLabel *>("sidePanelEntryTitle");
        auto *employee = entry->findChild<QLabel *>("sidePanelEntryEmployee");
        QList<int> heights;
        // Goes down to the narrowest width and back up. The heights at positions 4 and 5 repeat
        // the widths of positions 1 and 0, so a minimum size left over from the narrow layout
        // would show as a difference.
        for (const int width : {900, 420, 300, 240, 420, 900}) {
            // The height is asked from the entry itself, as a layout would do. The checks below
            // then tell whether the texts really fit into what it asked for.
            entry->resize(width, entry->heightForWidth(width));
            QVERIFY(processQueued());
            // The title has a maximum height. A text that would need more is cut at that limit, so
            // the smaller of the two values is the expected one.
            const int wanted = std::min(title->heightForWidth(title->width()), title->maximumHeight());
            QCOMPARE(title->height(), wanted);
            QCOMPARE(employee->height(), employee->heightForWidth(employee->width()));
            // QRect::bottom() is the last pixel row inside the rectangle, not the first one below
            // it. The same holds for the comparison with the contents rectangle on the next line.
            QVERIFY(employee->y() >= title->geometry().bottom());
            QVERIFY(employee->geometry().bottom() <= entry->contentsRect().bottom());
            heights << entry->height();
        }
        // Back at a width it had, the same height.
        QCOMPARE(heights[4], heights[1]);
        QCOMPARE(heights[5], heights[0]);
        if (unread) QVERIFY(heights[3] > heights[0]);  // the long title wraps when narrow
    }

    // The opened reservation's details and an open employees menu stay as they are while
    // another desk changes some other reservation; a change of the opened one shows.
    void detailsAndMenuOutliveChangesElsewhere() {
        seedDemo(*m_cloud);
        Screen s(*m_cloud);
        QVERIFY(s.loaded());
        // Two reservations without a chat (an open chat marks itself read, a change of its own).
        QList<ReservationBlock> monday;
        // Copies the suitable blocks now, because the controller's list is replaced whenever live
        // data arrives.
        for (const auto &b : s.dayBlocks(kMonday))
            if (!s.controller().reservationDataById.value(b.docId).value("chat").toBool()) monday << b;
        QVERIFY(monday.size() >= 2);
        QVERIFY(s.open(monday[0].docId));
        // Opening a reservation may send requests of its own. They are finished first, so that a
        // late answer is not taken for an effect of the other desk's change.
        QVERIFY(testsupport::waitForRequests(s.ctx.context().firestore(), &s.ctx.context().auth()));
        QVERIFY(processQueued());
        // The body is the part that a build of the details replaces. Watching this one widget
        // tells later whether the view was built again.
        const QPointer<QWidget> body = findWidget("sideDetailsBody", s.details());
        QVERIFY(body);
        QVERIFY(click(findWidget("employeesDropdown", s.page.get())));
        const QString employee = s.controller().employees.first().id;
        // The row stands for the open menu. As a QPointer it turns null if the menu is closed and
        // its widgets are deleted.
        const QPointer<QWidget> row = waitForWidget("employeeRow_" + employee);
        QVERIFY(row);

        const std::unique_ptr<docs::Firestore> otherDesk = m_cloud->newClient();
        await(otherDesk->doc(reservationPath(monday[1].docId)).update({{"notes", QStringLiteral("drugi stol")}}));
        QVERIFY(waitFor(
            [&] {
                return s.controller().reservationDataById.value(monday[1].docId).value("notes") ==
                       QStringLiteral("drugi stol");
            },
            10000));
        // A build would come two turns later (the panel's, then the details view's own).
        for (int turn = 0; turn < 3; ++turn) QVERIFY(processQueued());
        // Widgets released with deleteLater() wait for an event of their own, which ordinary
        // processing may leave in the queue. Delivering it here makes a replaced body really
        // disappear, so that the comparison below would fail.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(findWidget("sideDetailsBody", s.details()), body.data());
        QVERIFY(row && row->isVisible());

        await(otherDesk->doc(reservationPath(monday[0].docId)).update({{"notes", QStringLiteral("prozor")}}));
        const auto noteShown = [&] {
            // The details view can be absent for a moment, hence the check before the lookup. The
            // note counts as shown only when a label holds exactly the new text.
            if (QWidget *note = s.details() ? findWidget("sideRowNote", s.details()) : nullptr)
                for (const QLabel *label : note->findChildren<QLabel *>())
                    if (label->text() == QStringLiteral("prozor")) return true;
            return false;
        };
        QVERIFY(waitFor(noteShown, 10000));
        // Here the body must be replaced, because the change concerns the opened reservation. The
        // menu row has to survive this build too.
        QVERIFY(waitFor([&] { return !body; }));
        QVERIFY(row);
    }

    // Accept writes exactly the status and the time of the change; finishing waits for the start.
    void acceptAndFinishButtons() {
        seedDemo(*m_cloud);
        Screen s(*m_cloud);
        QVERIFY(s.loaded());
        ReservationBlock b;
        // Takes the last Monday reservation without a chat. An open chat marks itself read in the
        // same document, and that write would spoil the exact comparison below.
        for (const auto &d : s.dayBlocks(kMonday))
            if (!s.controller().reservationDataById.value(d.docId).value("chat").toBool()) b = d;
        QVERIFY(s.patch(b.docId, {{"status", "pending"}}));
        QVERIFY(s.open(b.docId));
        QCOMPARE(s.actionNames(), (QStringList{"sideAction_confirmed", "sideAction_denied", "sideActionEditServices",
                                               "sideActionMove"}));
        // Read after opening and before the tap, so that the difference to the later read is the
        // accept alone.
        const QVariantMap before = m_cloud->read(reservationPath(b.docId))->fields;
        QVERIFY(s.tap("sideAction_confirmed"));
        // The message is awaited before the document is read again, so the read does not come
        // ahead of the write.
        QVERIFY(waitFor([&] { return s.snack() == QString::fromUtf8("Status promijenjen u: Potvrđena"); }, 10000));
        const QVariantMap after = m_cloud->read(reservationPath(b.docId))->fields;
        QCOMPARE(after.value("status").toString(), QStringLiteral("confirmed"));
        QVERIFY(after.value("updatedAt") != before.value("updatedAt"));
        // With the two expected fields taken out, the documents must be equal. An action that
        // wrote any further field would fail here.
        QCOMPARE(without(after, {"status", "updatedAt"}), without(before, {"status", "updatedAt"}));
        // The panel stays on the reservation, now with the confirmed buttons; the start is ahead.
        QVERIFY(waitFor([&] { return !s.details()->busy() && findWidget("sideAction_done", s.details()); }));
        QCOMPARE(s.controller().sideMode, DesktopSideMode::details);
        QCOMPARE(s.actionNames(), (QStringList{"sideAction_done (off)", "sideAction_no_show (off)",
                                               "sideAction_cancelled", "sideActionEditServices", "sideActionMove"}));
        // The clock is set to exactly the start, not a minute after it: the start itself already
        // counts as begun. The details do not notice a changed clock by themselves, so a rebuild
        // is requested.
        platform::Clock::setNowForTesting([&] { return b.start; });
        s.details()->requestRebuild();
        QVERIFY(waitFor([&] {
            auto *done = findWidget<QPushButton>("sideAction_done", s.details());
            return done && done->isEnabled();
        }));
        QVERIFY(waitForWidget<QPushButton>("sideAction_no_show", s.details())->isEnabled());
        QCOMPARE(waitForWidget<QLabel>("sidePillStatus", s.details())->text(), QString::fromUtf8("Potvrđena"));
    }

    // Cancelling asks for the reason and goes through the server; the cancelled reservation
    // leaves the live data and the panel returns to its list. A reservation finished today
    // reopens.
    void cancelAndReopen() {
        seedDemo(*m_cloud);
        Screen s(*m_cloud);
        QVERIFY(s.loaded());
        // The list is taken once at the top. The second half uses monday[1] from this copy,
        // although monday[0] has left the live data by then.
        const QList<ReservationBlock> monday = s.dayBlocks(kMonday);
        const ReservationBlock b = monday[0];
        QVERIFY(s.open(b.docId));
        QVERIFY(s.tap("sideAction_cancelled"));
        QVERIFY(waitForWidget("cancelReason_0"));
        // Closing the sheet without a reason must count as "do not cancel". The open requests are
        // awaited before the read, so a write sent by mistake would have arrived by then.
        platform::ModalOverlay::dismissAll();
        processQueued();
        QVERIFY(testsupport::waitForRequests(s.ctx.context().firestore(), &s.ctx.context().auth()));
        QCOMPARE(m_cloud->read(reservationPath(b.docId))->fields.value("status").toString(),
                 QStringLiteral("confirmed"));
        // After the dismissal the view must be usable again and show no message. If it stayed
        // busy, the second tap could not open the sheet.
        QVERIFY(!s.details()->busy() && s.snack().isEmpty());

        QVERIFY(s.tap("sideAction_cancelled"));
        QVERIFY(click(waitForWidget("cancelReason_0")));
        QVERIFY(waitFor(
            [&] { return m_cloud->read(reservationPath(b.docId))->fields.value("status").toString() == "cancelled"; },
            10000));
        QVERIFY(waitFor([&] { return s.snack() == QStringLiteral("Status promijenjen u: Otkazana"); }, 10000));
        QVERIFY(waitFor([&] { return s.controller().sideMode == DesktopSideMode::list && !s.details(); }, 10000));

        // A reservation finished on the clock's current day offers one action. It is the same
        // "sideAction_confirmed" button that accepts a pending one, so the label "Ponovo otvori"
        // is checked to tell the two apart.
        const ReservationBlock done = monday[1];
        QVERIFY(s.patch(done.docId, {{"status", "done"}}));
        QVERIFY(s.open(done.docId));
        QCOMPARE(s.actionNames(), QStringList{"sideAction_confirmed"});
        QCOMPARE(waitForWidget<QPushButton>("sideAction_confirmed", s.details())->text(),
                 QStringLiteral("Ponovo otvori"));
        QVERIFY(s.tap("sideAction_confirmed"));
        QVERIFY(waitFor(
            [&] {
                return m_cloud->read(reservationPath(done.docId))->fields.value("status").toString() == "confirmed";
            },
            10000));
        QVERIFY(waitFor([&] { return s.snack() == QString::fromUtf8("Status promijenjen u: Potvrđena"); }, 10000));
    }

    // Removing a block asks first, deletes it with its slot locks and returns to the list.
    void blockRemovalFreesItsLocks() {
        seedDemo(*m_cloud);
        Screen s(*m_cloud);
        QVERIFY(s.loaded());
        const QString employee = s.controller().employees.first().id;
        // The id follows the day, the start and the employee: "2025-03-12_06-00" with the
        // employee's id directly behind it. The same value goes into the document path, the
        // "reservationId" field and the lock.
        const QString id = kWednesday.toString(Qt::ISODate) + "_06-00" + employee;
        // A real Wednesday reservation serves as the template, so the fields not overwritten below
        // hold the kind of values the page expects.
        QVariantMap block = m_cloud->read(reservationPath(s.dayBlocks(kWednesday)[0].docId))->fields;
        const QDateTime start(kWednesday, QTime(6, 0)), end(kWednesday, QTime(6, 30));
        const QString ymd = kWednesday.toString(Qt::ISODate);
        // Slot keys cover a quarter of an hour each, so the half hour from 06:00 to 06:30 takes
        // two: 06:00 and 06:15. The end itself has no key.
        const QStringList keys{employee + "|" + ymd + "|06:00", employee + "|" + ymd + "|06:15"};
        block.insert("reservationId", id);
        block.insert("status", "blocked");
        block.insert("employeeId", employee);
        block.insert("clientName", "BLOCK");
        block.insert("notes", "Pauza");
        block.insert("startAt", ts(start));
        block.insert("endAt", ts(end));
        block.insert("usedSlotKeys", QVariantList(keys.cbegin(), keys.cend()));
        block.insert("slots", QVariantList{QVariantMap{{"startAt", ts(start)},
                                                       {"endAt", ts(end)},
                                                       {"durationMin", qint64(30)},
                                                       {"startHm", "06:00"},
                                                       {"endHm", "06:30"}}});
        m_cloud->seed(reservationPath(id), block);
        // The block's keys and lock are added to what the day already holds. The neighbours'
        // entries must stay, because the last check counts them.
        QVariantMap used = m_cloud->read(usedSlotsPath(kWednesday))->fields;
        QVariantMap usedKeys = used.value("keys").toMap();
        for (const QString &k : keys) usedKeys.insert(k, true);
        used.insert("keys", usedKeys);
        QVariantMap locks = used.value("l").toMap();
        // The lock's name ends in minutes since midnight: 6 * 60 = 360 for the start and 390 for
        // the end. The entry repeats both numbers along with the employee, the day and the
        // reservation's id.
        const QString lock = id + "_" + employee + "_360_390";
        locks.insert(lock, QVariantMap{{"i", employee}, {"d", ymd}, {"s", qint64(360)}, {"e", qint64(390)}, {"r", id}});
        used.insert("l", locks);
        m_cloud->seed(usedSlotsPath(kWednesday), used);
        QVERIFY(waitFor([&] { return s.block(id).has_value(); }, 10000));

        QVERIFY(s.open(id));
        // A block is not a client's reservation: none of the status, services or move buttons may
        // appear, just the removal.
        QCOMPARE(s.actionNames(), QStringList{"sideAction___delete_block__"});
        QCOMPARE(waitForWidget<QLabel>("sidePillStatus", s.details())->text(), QStringLiteral("Blokirana"));
        QVERIFY(s.tap("sideAction___delete_block__"));
        QCOMPARE(waitForWidget<QLabel>("dialogTitle")->text(), QStringLiteral("Ukloniti blok?"));
        // Declining must leave everything as it was. The reservation is read only after the open
        // requests are through, so a deletion started too early would be noticed.
        QVERIFY(click(findWidget("dialogAction_cancel")));
        QVERIFY(testsupport::waitForRequests(s.ctx.context().firestore(), &s.ctx.context().auth()));
        QVERIFY(m_cloud->read(reservationPath(id)).has_value());
        QVERIFY(!s.details()->busy());

        QVERIFY(s.tap("sideAction___delete_block__"));
        QVERIFY(click(waitForWidget("dialogAction_confirm")));
        QVERIFY(waitFor([&] { return !m_cloud->read(reservationPath(id)).has_value(); }, 10000));
        QVERIFY2(waitFor([&] { return s.snack() == QStringLiteral("Blok je uklonjen i vrijeme je ponovo dostupno."); }),
                 qPrintable(s.snack()));
        QVERIFY(waitFor([&] { return s.controller().sideMode == DesktopSideMode::list && !s.details(); }));
        const QVariantMap freed = m_cloud->read(usedSlotsPath(kWednesday))->fields;
        // A key counts as freed when it is gone and also when it is stored as false, since
        // toBool() gives false for both.
        for (const QString &k : keys) QVERIFY2(!freed.value("keys").toMap().value(k).toBool(), qPrintable(k));
        QVERIFY(!freed.value("l").toMap().contains(lock));
        // The other reservations' locks stay.
        QCOMPARE(freed.value("l").toMap().size(), locks.size() - 1);
    }

    // The embedded chat is made anew for another reservation, so each one opened is marked read.
    void chatViewPerReservation() {
        seedDemo(*m_cloud);
        Screen s(*m_cloud);
        QVERIFY(s.loaded());
        const QList<ReservationBlock> monday = s.dayBlocks(kMonday);
        QString withChat;
        // One of Monday's reservations must already have a chat in the demo; the check after the
        // loop stops the test otherwise. The other one gets its chat by the patch below.
        for (const auto &b : monday)
            if (s.controller().reservationDataById.value(b.docId).value("chat").toBool()) withChat = b.docId;
        QVERIFY(!withChat.isEmpty());
        QString other = monday[0].docId == withChat ? monday[1].docId : monday[0].docId;
        // Apart from the chat and two unread messages, the patch prepares the name check further
        // down. The name contains markup, and with a null client id the line is a plain label and
        // not a link.
        QVERIFY(s.patch(other, {{"chat", true},
                                {"chat_unread", QVariantMap{{"owner", qint64(2)}, {"client", qint64(0)}}},
                                {"clientName", QStringLiteral("<b>Ana</b>")},
                                {"clientId", docs::nullValue()}}));
        QVERIFY(s.open(withChat));
        auto *first = s.details()->chatView();
        QVERIFY(first);
        // Opening the chat is itself the action under test: it must set the owner's unread count
        // in the stored reservation to 0 without a click.
        QVERIFY(waitFor(
            [&] {
                return m_cloud->read(reservationPath(withChat))
                           ->fields.value("chat_unread")
                           .toMap()
                           .value("owner")
                           .toInt() == 0;
            },
            10000));
        // Watches the first chat view. It has to be deleted when the other reservation opens; if
        // it were reused, its path or its read mark would still belong to the first one.
        QPointer<OwnerReservationChatView> guard(first);
        QVERIFY(s.open(other));
        QVERIFY(waitFor([&] {
            return s.details()->chatView() && s.details()->chatView()->spec().reservationPath == reservationPath(other);
        }));
        QVERIFY(!guard);
        QVERIFY(waitFor(
            [&] {
                return m_cloud->read(reservationPath(other))
                           ->fields.value("chat_unread")
                           .toMap()
                           .value("owner")
                           .toInt() == 0;
            },
            10000));
        // A client name is shown as it is written, never as markup.
        auto *client = waitForWidget<QLabel>("sideDetailsClient", s.details());
        QVERIFY(client);
        // The format is checked as well as the text. With automatic detection the label would
        // render the tags as bold type while text() still returned the same string.
        QCOMPARE(client->textFormat(), Qt::PlainText);
        QCOMPARE(client->text(), QStringLiteral("<b>Ana</b>"));
        // Only a pending or confirmed reservation shows its chat.
        QVERIFY(s.patch(other, {{"status", "done"}}));
        QVERIFY(waitFor([&] { return !s.details()->chatView(); }));
    }

    // A segmented reservation made through the server: its segment section opens by itself,
    // one segment moves to another employee (never offered its own) and the plan's dialog opens.
    void segmentMoveAndDialog() {
        seedDemo(*m_cloud, {{"sg", true}}, true);
        Screen s(*m_cloud);
        QVERIFY(s.loaded());
        const QString created = s.bookSegmented();
        QVERIFY(!created.isEmpty());
        QVERIFY(s.open(created));
        QVERIFY(s.details()->segmentsExpanded());
        // For a segmented reservation the plan action takes the place of the services editor, so
        // one must be there and the other not.
        QVERIFY(s.actionNames().contains("sideActionSegmentPlan"));
        QVERIFY(!s.actionNames().contains("sideActionEditServices"));

        const QVariantList plan = m_cloud->read(reservationPath(created))->fields.value("segmentPlan").toList();
        // The employee of the first segment. Moving a segment to the person who already has it
        // makes no sense, so the sheet must not list this id.
        const QString own = plan.value(0).toMap().value("employeeId").toString();
        QVERIFY(s.tap("sideSegmentMove_0"));
        QVERIFY(waitForWidget("targetEmployeeSheet"));
        QVERIFY(!findWidget("targetEmployee_" + own));
        EmployeeMini target;
        // Ends with the last employee who is not the current one. The employee stays the same for
        // the refused and for the successful move.
        for (const auto &e : s.controller().employees)
            if (e.id != own) target = e;
        // The demo keeps every employee busy then: the refusal is shown and nothing changes.
        platform::Snackbar::clear(s.page.get());
        QVERIFY(click(findWidget("targetEmployee_" + target.id)));
        QVERIFY(waitFor([&] { return !s.snack().isEmpty(); }, 10000));
        QCOMPARE(s.snack(),
                 QString::fromUtf8("Greška: Bad state: Ciljani zaposlenik više nema slobodan termin u tom rasponu."));
        // The whole plan is compared, so a refusal after a partly written change would be noticed
        // too.
        QCOMPARE(m_cloud->read(reservationPath(created))->fields.value("segmentPlan").toList(), plan);
        QVERIFY(waitFor([&] { return !s.details()->busy(); }));

        // With the target's day freed the segment moves.
        QVariantMap used = m_cloud->read(usedSlotsPath(kWednesday))->fields;
        QVariantMap locks = used.value("l").toMap(), keys = used.value("keys").toMap();
        for (const QString &k : locks.keys())
            if (locks.value(k).toMap().value("i") == target.id) locks.remove(k);
        // The bar belongs to the prefix. Without it an employee id that is the beginning of a
        // longer one would also remove the other employee's keys.
        for (const QString &k : keys.keys())
            if (k.startsWith(target.id + "|")) keys.remove(k);
        used.insert("l", locks);
        used.insert("keys", keys);
        m_cloud->seed(usedSlotsPath(kWednesday), used);
        platform::Snackbar::clear(s.page.get());
        // The sheet of the refused attempt has to be gone first. Otherwise the lookup below could
        // find the employee in the old sheet.
        QVERIFY(waitFor([&] { return platform::ModalOverlay::openOverlays().isEmpty(); }));
        const ReservationSegmentViewItem first =
            calendar::parseReservationSegmentPlan(s.controller().reservationDataById.value(created)).value(0);
        // Calls the move directly with the segment parsed from the live data, the same item that
        // the button of row 0 stands for.
        s.details()->moveSegmentFromDetails(first);
        QVERIFY(click(waitForWidget("targetEmployee_" + target.id, nullptr, 10000)));
        QVERIFY(waitFor([&] { return !s.snack().isEmpty(); }, 10000));
        QCOMPARE(s.snack(), QString::fromUtf8("Segment je premješten na ") + target.displayName + ".");
        QVERIFY(waitFor(
            [&] {
                return m_cloud->read(reservationPath(created))
                           ->fields.value("segmentPlan")
                           .toList()
                           .value(0)
                           .toMap()
                           .value("employeeId") == target.id;
            },
            10000));
        QVERIFY(waitFor([&] { return !s.details()->busy(); }));

        // Closing the section stays closed through live updates of the same reservation.
        QVERIFY(s.tap("sideSegmentsHeader"));
        QVERIFY(
            waitFor([&] { return !s.details()->segmentsExpanded() && !findWidget("sideSegmentBlock", s.details()); }));
        // The patch serves as a live update of the opened reservation. Once the note row is
        // visible the view has been rebuilt, and only then does a closed section prove anything.
        QVERIFY(s.patch(created, {{"notes", "live"}}));
        QVERIFY(waitFor([&] { return findWidget("sideRowNote", s.details()); }));
        QVERIFY(!s.details()->segmentsExpanded());

        platform::Snackbar::clear(s.page.get());
        QVERIFY(s.tap("sideActionSegmentPlan"));
        QCOMPARE(waitForWidget<QLabel>("dialogTitle")->text(), QStringLiteral("Uredi / premjesti segmente"));
        QVERIFY(findWidget("sideSegmentEditPlan") && findWidget("sideSegmentMoveWhole"));
        auto *closeButton = findWidget<QPushButton>("dialogAction_close");
        QVERIFY(closeButton);
        closeButton->click();
        QVERIFY(waitFor([&] { return platform::ModalOverlay::openOverlays().isEmpty(); }));

        // The dialog's plan edit closes it and opens the editor over the same segments; leaving
        // the editor changes nothing.
        const QVariantList planNow = m_cloud->read(reservationPath(created))->fields.value("segmentPlan").toList();
        QVERIFY(s.tap("sideActionSegmentPlan"));
        auto *editPlan = waitForWidget<QPushButton>("sideSegmentEditPlan", findWidget("segmentActionsDialog"));
        QVERIFY(editPlan);
        editPlan->click();
        QVERIFY(waitForWidget("segmentEditorRow_0"));
        // The last row has index 2, so the editor shows all three segments. The dialog must have
        // closed, not stayed open underneath.
        QVERIFY(findWidget("segmentEditorRow_2") && !findWidget("segmentActionsDialog"));
        findWidget<QPushButton>("segmentEditorCancel")->click();
        QVERIFY(waitFor([&] { return platform::ModalOverlay::openOverlays().isEmpty(); }));
        QVERIFY(!s.details()->busy());
        QCOMPARE(m_cloud->read(reservationPath(created))->fields.value("segmentPlan").toList(), planNow);
    }

    // With the day free, the segment dialog moves the whole service to another employee (plan,
    // owner and locks all go to them) and the plan editor stores a longer last segment.
    void segmentedWholeMoveAndNewLength() {
        seedDemo(*m_cloud, {{"sg", true}}, true);
        Screen s(*m_cloud);
        QVERIFY(s.loaded());
        const QString created = s.bookSegmented();
        QVERIFY(!created.isEmpty());
        // The demo books every employee on that day. Without freeing it, the whole move and the
        // longer segment would both be refused.
        s.freeDayExcept(kWednesday, created);
        platform::Snackbar::clear(s.page.get());
        QVERIFY(s.open(created));
        const QVariantMap before = m_cloud->read(reservationPath(created))->fields;
        const QString own = before.value("employeeId").toString();
        EmployeeMini target;
        for (const auto &e : s.controller().employees)
            if (e.id != own) target = e;
        // If no other employee existed, `target` would still be an empty default and the lookups
        // below would search for a name without an id.
        QVERIFY(!target.id.isEmpty());

        QVERIFY(s.tap("sideActionSegmentPlan"));
        auto *whole = waitForWidget<QPushButton>("sideSegmentMoveWhole", findWidget("segmentActionsDialog"));
        QVERIFY(whole);
        whole->click();
        QVERIFY(click(waitForWidget("targetEmployee_" + target.id, nullptr, 10000)));
        QVERIFY(waitFor([&] { return !s.snack().isEmpty(); }, 10000));
        QCOMPARE(s.snack(), QString::fromUtf8("Kompletna usluga je premještena na ") + target.displayName + ".");
        QVERIFY(waitFor([&] { return !s.details()->busy(); }));
        const QVariantMap moved = m_cloud->read(reservationPath(created))->fields;
        QCOMPARE(moved.value("employeeId").toString(), target.id);
        const QVariantList plan = moved.value("segmentPlan").toList();
        QCOMPARE(plan.size(), 3);
        // The passive segment is skipped, since only the active ones need a person. Those must
        // have moved together with the reservation's own employee.
        for (const QVariant &segment : plan) {
            const QVariantMap m = segment.toMap();
            if (m.value("kind") == "active") QCOMPARE(m.value("employeeId").toString(), target.id);
        }
        QCOMPARE(moved.value("startAt"), before.value("startAt"));
        QCOMPARE(moved.value("endAt"), before.value("endAt"));
        const QVariantMap locks = m_cloud->read(usedSlotsPath(kWednesday))->fields.value("l").toMap();
        QVERIFY(!locks.isEmpty());
        // The day was freed of the other reservations before the move, so the locks left are this
        // reservation's. One that still named the previous employee would mean that the old time
        // was not released.
        for (const QVariant &l : locks) QCOMPARE(l.toMap().value("i").toString(), target.id);
        // The panel shows the new employee once the live data brings the move.
        QVERIFY(waitFor(
            [&] {
                auto *pill = findWidget<QLabel>("sidePillEmployee", s.details());
                // The first word of the display name is enough, because the pill may show a
                // shortened form of it.
                return pill && pill->text().contains(target.displayName.section(' ', 0, 0));
            },
            10000));

        // One quarter more for the last segment: it and the reservation end later, the rest stays.
        platform::Snackbar::clear(s.page.get());
        QVERIFY(s.tap("sideActionSegmentPlan"));
        auto *editPlan = waitForWidget<QPushButton>("sideSegmentEditPlan", findWidget("segmentActionsDialog"));
        QVERIFY(editPlan);
        editPlan->click();
        QVERIFY(click(waitForWidget("segmentEditorRow_2")));
        QVERIFY(click(waitForWidget("segmentEditorPlus")));
        // The last segment is 15 minutes long and one step adds 15, which gives the 30 in the
        // label.
        QCOMPARE(findWidget<QLabel>("segmentEditorNewLength")->text(), QStringLiteral("Novo trajanje: 30 min"));
        QVERIFY(click(findWidget("segmentEditorSave")));
        QVERIFY(waitFor([&] { return !s.snack().isEmpty(); }, 10000));
        QCOMPARE(s.snack(), QString::fromUtf8("Plan segmenata je ažuriran."));
        QVERIFY(waitFor([&] { return !s.details()->busy(); }));
        const QVariantMap longer = m_cloud->read(reservationPath(created))->fields;
        // Turns a stored time into a QDateTime that can be added to. A value that is no time
        // becomes an invalid QDateTime.
        const auto end = [](const QVariant &v) { return booking::timestampOrDateTime(v).value_or(QDateTime()); };
        QCOMPARE(end(longer.value("endAt")), end(before.value("endAt")).addSecs(15 * 60));
        const QVariantList newPlan = longer.value("segmentPlan").toList();
        QCOMPARE(end(newPlan[2].toMap().value("endAt")), end(plan[2].toMap().value("endAt")).addSecs(15 * 60));
        QCOMPARE(newPlan[0].toMap().value("endAt"), plan[0].toMap().value("endAt"));
        QCOMPARE(newPlan[2].toMap().value("employeeId").toString(), target.id);
        // The key of the added quarter starts 15 minutes before the new end. If the segment now
        // ended at 09:00, the key would end in "|08:45". Its presence shows that the reservation
        // holds the additional time and not just a later end.
        const QString lastQuarter = target.id + "|" + kWednesday.toString(Qt::ISODate) + "|" +
                                    end(newPlan[2].toMap().value("endAt")).addSecs(-15 * 60).toString("HH:mm");
        QVERIFY2(longer.value("usedSlotKeys").toList().contains(lastQuarter), qPrintable(lastQuarter));
    }

    // Work allocation, the services editor and the inventory details, each with what it stores.
    void allocationServicesAndInventory() {
        seedDemo(*m_cloud, {{"wa", true}, {"iv", true}});
        Screen s(*m_cloud);
        QVERIFY(s.loaded());
        ReservationBlock b;
        // As in the accept test, a reservation without a chat is needed: the documents are
        // compared as a whole further down, and a chat marking itself read would change them.
        for (const auto &d : s.dayBlocks(kMonday))
            if (!s.controller().reservationDataById.value(d.docId).value("chat").toBool()) b = d;
        QVariantList services = m_cloud->read(reservationPath(b.docId))->fields.value("services").toList();
        QVariantMap service = services[0].toMap();
        // Marks the stored service as one with inventory. The "sideActionAddDetails" button in the
        // expected list depends on it. The map is a copy, so it goes back into the list and the
        // list into the patch.
        service.insert("inventory", true);
        services[0] = service;
        const QVariantMap allocation{{"employeeId", s.controller().employees.last().id},
                                     {"employeeName", "X"},
                                     {"amount", 5.0},
                                     {"serviceIndex", qint64(0)},
                                     {"serviceId", service.value("id")},
                                     {"serviceName", service.value("name")},
                                     {"componentType", "service"}};
        QVERIFY(s.patch(b.docId, {{"services", services}, {"workAllocations", QVariantList{allocation}}}));
        QVERIFY(s.open(b.docId));
        // The two switches show their effect here: compared with the plain confirmed reservation,
        // the work allocation stands before the services editor and the details button comes last.
        QCOMPARE(s.actionNames(), (QStringList{"sideAction_done (off)", "sideAction_no_show (off)",
                                               "sideAction_cancelled", "sideActionWorkAllocation",
                                               "sideActionEditServices", "sideActionMove", "sideActionAddDetails"}));
        // The button sums up the stored allocation. One part of 5.0 gives "5.00 KM"; after the
        // part is removed the label goes back to the bare title.
        QCOMPARE(waitForWidget<QPushButton>("sideActionWorkAllocation", s.details())->text(),
                 QString::fromUtf8("Podjela rada · 5.00 KM"));

        // The allocation sheet starts from the stored part; saving without it stores none.
        QVERIFY(s.tap("sideActionWorkAllocation"));
        QVERIFY(click(waitForWidget("workAllocationRemove_0")));
        QVERIFY(click(waitForWidget("workAllocationSave")));
        QVERIFY(waitFor([&] { return s.snack() == QString::fromUtf8("Podjela rada je sačuvana."); }, 10000));
        QVERIFY(m_cloud->read(reservationPath(b.docId))->fields.value("workAllocations").toList().isEmpty());
        QVERIFY(waitFor(
            [&] {
                auto *button = findWidget<QPushButton>("sideActionWorkAllocation", s.details());
                return button && button->text() == QStringLiteral("Podjela rada");
            },
            10000));

        // The services editor opens with the stored services and its title; closing it changes nothing.
        const QVariantMap stored = m_cloud->read(reservationPath(b.docId))->fields;
        QVERIFY(s.tap("sideActionEditServices"));
        // The view is busy for as long as the editor is open and shows its busy part. Dismissing
        // the sheet must end that state and bring the buttons back.
        QVERIFY(waitFor([&] { return s.details()->busy() && findWidget("sideDetailsBusy", s.details()); }));
        QVERIFY(waitForWidget("serviceTile_" + service.value("id").toString()));
        platform::ModalOverlay::dismissAll();
        QVERIFY(waitFor([&] { return !s.details()->busy() && findWidget("sideActionEditServices", s.details()); }));
        // Equal down to "updatedAt": closing the editor may not even touch the time of the change.
        QCOMPARE(m_cloud->read(reservationPath(b.docId))->fields, stored);

        // Inventory: the service without a template gets an entry with no fields; saving stores
        // exactly the entries and the time of the change.
        QVERIFY(s.tap("sideActionAddDetails"));
        QVERIFY(click(waitForWidget("dialogAction_save", nullptr, 10000)));
        QVERIFY(waitFor([&] { return s.snack() == QString::fromUtf8("Inventory je sačuvan."); }, 10000));
        const QVariantMap after = m_cloud->read(reservationPath(b.docId))->fields;
        const QVariantList inventory = after.value("inventory").toList();
        QCOMPARE(inventory.size(), 1);
        QCOMPARE(inventory[0].toMap().value("serviceId"), service.value("id"));
        QVERIFY(after.value("updatedAt") != stored.value("updatedAt"));
        QCOMPARE(without(after, {"inventory", "updatedAt"}), without(stored, {"inventory", "updatedAt"}));
        QVERIFY(waitFor([&] { return !s.details()->busy(); }));

        // A store with one employee offers no move target: the message, no sheet, nothing busy.
        platform::Snackbar::clear(s.page.get());
        QList<EmployeeMini> own;
        for (const auto &e : s.controller().employees)
            if (e.id == b.employeeId) own << e;
        QCOMPARE(own.size(), 1);
        // The controller's employees are cut down to the reservation's own, so that no one is left
        // to move to. The backend still has the full list.
        s.controller().employees = own;
        s.details()->moveWholeReservationFromDetails();
        QVERIFY(waitFor([&] { return s.snack() == QStringLiteral("Nema drugog dostupnog zaposlenog."); }));
        // The refusal must come before a sheet opens, and the view may not stay busy afterwards.
        QVERIFY(platform::ModalOverlay::openOverlays().isEmpty() && !s.details()->busy());
    }

    // "Uredi usluge" saves the sheet's services through the server: a shorter service rekeys the
    // reservation and its day, a longer time that meets the employee's next booking is refused
    // with the server's text and nothing is stored.
    void editServicesThroughTheSheet_data() {
        // The stored service is selected when the sheet opens, so tapping its tile takes it out.
        // The first row taps it away and then adds the shorter one; the second leaves it in and
        // adds another on top.
        QTest::addColumn<QStringList>("taps");  // service tiles, in order, over the stored one
        QTest::addColumn<QString>("failure");   // empty: stored
        QTest::newRow("a shorter service replaces the stored one")
            << QStringList{"zensko-sisanje", "musko-sisanje"} << QString();
        QTest::newRow("an added service meets the next booking")
            << QStringList{"bojenje-kose"}
            << QString::fromUtf8(
                   "Greška: Bad state: Serverska izmjena nije uspjela: Exception: Termin je u međuvremenu zauzet. Izaberite drugi.");
    }
    void editServicesThroughTheSheet() {
        QFETCH(QStringList, taps);
        QFETCH(QString, failure);
        seedDemo(*m_cloud);
        Screen s(*m_cloud);
        QVERIFY(s.loaded());
        // A 45-minute "Žensko šišanje" with the same employee's next booking right at its end.
        std::optional<ReservationBlock> b;
        for (const auto &d : s.dayBlocks(kMonday)) {
            const QVariantMap data = s.controller().reservationDataById.value(d.docId);
            if (data.value("services").toList().value(0).toMap().value("id") != "zensko-sisanje") continue;
            // Looks for a pair of bookings of one employee without a gap between them. Only then
            // does an added service run into the next booking, while a shorter one still fits.
            for (const auto &next : s.dayBlocks(kMonday))
                if (next.employeeId == d.employeeId && next.start == d.end) b = d;
            if (b) break;
        }
        QVERIFY(b);
        // Both documents are read before the sheet opens. An edit writes to the reservation and to
        // the day, so a refusal has to leave both as they were.
        const QVariantMap before = m_cloud->read(reservationPath(b->docId))->fields;
        const QVariantMap usedBefore = m_cloud->read(usedSlotsPath(kMonday))->fields;
        QVERIFY(s.open(b->docId));
        QVERIFY(s.tap("sideActionEditServices"));
        QVERIFY(waitForWidget("serviceTile_zensko-sisanje"));
        for (const QString &id : taps) QVERIFY(click(waitForWidget("serviceTile_" + id)));
        auto *save = waitForWidget<QPushButton>("sheetPrimary");
        QVERIFY(waitFor([&] { return save->isEnabled(); }));
        QCOMPARE(save->text(), QString::fromUtf8("Sačuvaj usluge"));
        QVERIFY(click(save));
        QVERIFY(waitFor([&] { return !s.snack().isEmpty(); }, 10000));
        QVERIFY(waitFor([&] { return !s.details()->busy(); }));
        // The refused edit ends here. Reservation and day are compared whole, which would reveal
        // an edit that stored one document and then failed on the other.
        if (!failure.isEmpty()) {
            QCOMPARE(s.snack(), failure);
            QCOMPARE(m_cloud->read(reservationPath(b->docId))->fields, before);
            QCOMPARE(m_cloud->read(usedSlotsPath(kMonday))->fields, usedBefore);
            return;
        }
        QCOMPARE(s.snack(), QString::fromUtf8("Rezervacija je uspješno uređena."));
        const QVariantMap after = m_cloud->read(reservationPath(b->docId))->fields;
        const QVariantList services = after.value("services").toList();
        QCOMPARE(services.size(), 1);
        QCOMPARE(services[0].toMap().value("id").toString(), QStringLiteral("musko-sisanje"));
        QCOMPARE(after.value("serviceNames").toList(), QVariantList{QString::fromUtf8("Muško šišanje")});
        // The end follows the new service: start plus 30 minutes in place of 45, while the start
        // stays.
        QCOMPARE(after.value("endAt"), ts(b->start.addSecs(30 * 60)));
        QCOMPARE(after.value("startAt"), before.value("startAt"));
        const QString ymd = kMonday.toString(Qt::ISODate), from = b->start.toString("HH:mm");
        // A half hour takes two quarter keys, at the start and 15 minutes later. A booking from
        // 10:00 would keep 10:00 and 10:15. The list is compared in order.
        const QVariantList keys{b->employeeId + "|" + ymd + "|" + from,
                                b->employeeId + "|" + ymd + "|" + b->start.addSecs(15 * 60).toString("HH:mm")};
        QCOMPARE(after.value("usedSlotKeys").toList(), keys);
        // The day releases the freed quarter and keeps the neighbours' keys.
        const QVariantMap dayKeys = m_cloud->read(usedSlotsPath(kMonday))->fields.value("keys").toMap();
        QVERIFY(dayKeys.value(keys[0].toString()).toBool() && dayKeys.value(keys[1].toString()).toBool());
        // The third quarter of the old 45 minutes, for a start at 10:00 the key of 10:30. It must
        // have been taken before and be free now; the check of the earlier state keeps the second
        // one from passing on a key that was not there.
        const QString freed = b->employeeId + "|" + ymd + "|" + b->start.addSecs(30 * 60).toString("HH:mm");
        QVERIFY(usedBefore.value("keys").toMap().value(freed).toBool());
        QVERIFY(!dayKeys.value(freed).toBool());
        // Exactly one key less: the day lost the freed quarter and no key of a neighbouring
        // booking.
        QCOMPARE(dayKeys.size(), usedBefore.value("keys").toMap().size() - 1);
        // The panel shows the stored reservation once the live data brings it.
        QVERIFY(waitFor(
            [&] {
                auto *time = findWidget<QLabel>("sidePillTime", s.details());
                return time && time->text().endsWith(b->start.addSecs(30 * 60).toString("HH:mm"));
            },
            10000));
    }

    // "Premjesti" opens the move page over the calendar; a finished move returns to the panel with
    // the message, and the panel and the timeline show the reservation at its new time.
    void moveFromThePanel() {
        seedDemo(*m_cloud);
        TestContext ctx(*m_cloud);
        QVERIFY(ctx.signIn(kOwner));
        // The move page is pushed on top of the calendar, so this test needs a navigator around
        // the page and cannot use Screen, which shows the page as a window of its own.
        platform::Navigator nav(QStringLiteral("test"));
        nav.resize(1400, 900);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        auto *page = new CalendarSlotsDesktopPage(
            ctx.context(), CalendarSlotsDesktopValues{base::BusinessPath::fromCityCollection(kCity, kBusiness), "Demo",
                                                      "frizerski-salon", "Frizerski salon", false});
        nav.push(page);
        CalendarSlotsDesktopController &c = page->shell()->controller();
        QVERIFY(waitFor([&] { return !c.loading && !c.reservations.isEmpty(); }, 10000));
        // An employee whose Monday starts at 10:00 with a half hour: she is free from the opening.
        std::optional<ReservationBlock> b;
        for (const auto &r : c.reservations) {
            if (r.isSegment || r.start != QDateTime(kMonday, QTime(10, 0)) || r.start.secsTo(r.end) != 30 * 60)
                continue;
            bool earlier = false;
            // Any booking of the same employee earlier on that Monday rules the block out. What is
            // left is someone whose day begins with this half hour.
            for (const auto &o : c.reservations)
                earlier = earlier || (o.employeeId == r.employeeId && o.start.date() == kMonday && o.start < r.start);
            if (!earlier) b = r;
        }
        QVERIFY(b);
        c.openReservation(*b);
        auto *details = page->shell()->sidePanelView();
        QVERIFY(
            waitFor([&] { return details->detailsView() && findWidget("sideActionMove", details->detailsView()); }));
        QVERIFY(click(waitForWidget("sideActionMove", details->detailsView())));

        ReservationMovePage *move = nullptr;
        // Assigns the page inside the condition, so the pointer is ready as soon as the wait
        // succeeds. qobject_cast gives null while the calendar is still on top.
        QVERIFY(waitFor([&] { return (move = qobject_cast<ReservationMovePage *>(nav.topPage())) != nullptr; }));
        QVERIFY(waitFor([&] { return !move->controller().loading(); }, 10000));
        QVERIFY(click(waitForWidget<QPushButton>("moveContinue", move)));
        auto *calendarWidget = waitForWidget<QCalendarWidget>("moveCalendar", move);
        QVERIFY(calendarWidget);
        // The server judges "future" by its own clock: a weekday two weeks after today's real date.
        QDate day = QDate::currentDate().addDays(14);
        while (day.dayOfWeek() > 5) day = day.addDays(1);
        // Emits the widget's signal directly. Clicking a cell would first require turning the
        // calendar to the right month and finding the cell's position.
        emit calendarWidget->clicked(day);
        QVERIFY(waitFor([&] { return !move->controller().loading() && move->controller().day() == day; }, 10000));
        QVERIFY(processQueued());  // the page redraws after the load
        const QString range = QString::fromUtf8("09:00–09:30");
        QPushButton *chip = nullptr;
        QVERIFY(waitFor(
            [&] {
                // The options are numbered from 0; the search stops at the first number without a
                // button and tries again on the next poll. The range text has an en dash, whereas
                // the panel's time pill checked at the end uses a hyphen.
                for (int i = 0; !chip; ++i) {
                    auto *candidate = findWidget<QPushButton>(QStringLiteral("moveOption_%1").arg(i), move);
                    if (!candidate) break;
                    if (candidate->text() == range) chip = candidate;
                }
                return chip != nullptr;
            },
            10000));
        // The chips lie below the fold of the page's scroll area.
        chip->click();
        // The page rebuilds its step on the choice: look the button up each time.
        QPointer<QPushButton> save;
        QVERIFY(waitFor(
            [&] {
                // Takes an enabled save button, because a disabled one may still be there from
                // before the choice. The QPointer makes a button that is deleted by a rebuild read
                // as null.
                for (auto *b : move->findChildren<QPushButton *>("moveSave"))
                    if (b->isEnabled()) save = b;
                return !save.isNull();
            },
            10000));
        save->click();

        // The move page closes itself after the save. The message is then looked for on the
        // calendar page, to which the user has returned.
        QVERIFY(waitFor([&] { return nav.topPage() == page; }, 10000));
        QVERIFY(waitFor(
            [&] {
                auto *snack = platform::Snackbar::current(page);
                return snack && snack->text() == QString::fromUtf8("Rezervacija je uspješno premještena.");
            },
            10000));
        const QVariantMap stored = m_cloud->read(reservationPath(b->docId))->fields;
        // The start has moved from 10:00 to 09:00 on the chosen day, and the length is still half
        // an hour. The employee must be the same, since only the time was changed.
        QCOMPARE(stored.value("startAt"), ts(QDateTime(day, QTime(9, 0))));
        QCOMPARE(stored.value("endAt"), ts(QDateTime(day, QTime(9, 30))));
        QCOMPARE(stored.value("employeeId").toString(), b->employeeId);
        // The calendar shows the reservation on its new day and opens it there.
        c.selectDay(day);
        QVERIFY(waitFor(
            [&] {
                for (const auto &r : c.reservations)
                    if (r.docId == b->docId && r.start == QDateTime(day, QTime(9, 0))) return true;
                return false;
            },
            10000));
        for (const auto &r : c.reservations)
            if (r.docId == b->docId) c.openReservation(r);
        QVERIFY(waitFor(
            [&] {
                auto *time =
                    details->detailsView() ? findWidget<QLabel>("sidePillTime", details->detailsView()) : nullptr;
                return time && time->text() == QStringLiteral("09:00 - 09:30");
            },
            10000));
        savePicture(&nav, "desktop_side_panel_after_move_light");
    }

    // The sale block's delete asks first and goes through the warehouse; a sale the warehouse
    // does not know is reported with the warehouse's text.
    void saleDeletion() {
        seedDemo(*m_cloud, {{"mg", true}});
        Screen s(*m_cloud);
        QVERIFY(s.loaded());
        ReservationBlock b;
        for (const auto &d : s.dayBlocks(kMonday))
            if (!s.controller().reservationDataById.value(d.docId).value("chat").toBool()) b = d;
        QVERIFY(s.open(b.docId));
        QCOMPARE(waitForWidget<QPushButton>("sideActionSale", s.details())->text(), QStringLiteral("Prodaja"));
        // The sale is written into the reservation alone, not through a sale action. That is why
        // the panel shows it while the warehouse has no record of it, which the refusal at the end
        // depends on.
        const QVariantMap sale{{"i", QVariantMap{{"g1", QVariantMap{{"n", "Gel"}, {"q", qint64(2)}, {"p", 18.0}}}}},
                               {"tq", qint64(2)},
                               {"tp", 18.0}};
        QVERIFY(s.patch(b.docId, {{"sale", sale}}));
        QVERIFY(waitFor([&] {
            // With a sale stored, the same button changes its label from "Prodaja" to "Dodaj
            // prodaju" and the sale block gets its delete control. Both are awaited, so the tap
            // below finds a finished view.
            auto *button = findWidget<QPushButton>("sideActionSale", s.details());
            return button && button->text() == QStringLiteral("Dodaj prodaju") &&
                   findWidget("sideSaleDelete", s.details());
        }));
        QVERIFY(s.tap("sideSaleDelete"));
        QCOMPARE(waitForWidget<QLabel>("dialogTitle")->text(), QString::fromUtf8("Obriši prodaju"));
        // Declining must leave the sale where it is. The wait for the closed overlay keeps the
        // next tap from meeting the old dialog.
        QVERIFY(click(findWidget("dialogAction_cancel")));
        QVERIFY(testsupport::waitForRequests(s.ctx.context().firestore(), &s.ctx.context().auth()));
        QVERIFY(m_cloud->read(reservationPath(b.docId))->fields.contains("sale"));
        QVERIFY(waitFor([&] { return platform::ModalOverlay::openOverlays().isEmpty(); }));
        QVERIFY(s.tap("sideSaleDelete"));
        QVERIFY(click(waitForWidget("dialogAction_confirm")));
        QVERIFY(waitFor([&] { return !s.snack().isEmpty(); }, 10000));
        // The warehouse holds no sale of this reservation: its text follows the prefix and the
        // reservation keeps its map.
        QCOMPARE(s.snack(), QString::fromUtf8("Brisanje prodaje nije uspjelo: Prodaja na rezervaciji nije pronađena."));
        // The map must be intact after the refusal: the panel may not drop the sale by itself when
        // the warehouse did not delete it.
        QCOMPARE(m_cloud->read(reservationPath(b.docId))->fields.value("sale").toMap(), sale);
    }

    // The client's line opens the client's page only for a plain client id.
    void clientLink() {
        seedDemo(*m_cloud);
        TestContext ctx(*m_cloud);
        QVERIFY(ctx.signIn(kOwner));
        // Shared between the test and the maker's lambda. The context keeps a copy of the maker,
        // and both copies have to write into the same string.
        auto opened = std::make_shared<QString>();
        OwnerChatClientPageMaker maker;
        maker.make = [opened](core::AppContext &, const base::BusinessPath &, const QString &clientId) -> QWidget * {
            *opened = clientId;
            auto *page = new QWidget;
            page->setObjectName("clientPageStandIn");
            return page;
        };
        // Registered before the calendar page is made, so the page finds this maker and not a real
        // client page. The plain widget it returns is recognised by its object name.
        ctx.context().provide(maker);
        platform::Navigator nav(QStringLiteral("test"));
        nav.resize(1400, 900);
        nav.show();
        auto *page = new CalendarSlotsDesktopPage(
            ctx.context(), CalendarSlotsDesktopValues{base::BusinessPath::fromCityCollection(kCity, kBusiness), "Demo",
                                                      "frizerski-salon", "Frizerski salon", false});
        nav.push(page);
        CalendarSlotsDesktopController &c = page->shell()->controller();
        QVERIFY(waitFor([&] { return !c.loading && !c.reservations.isEmpty(); }, 10000));
        const ReservationBlock b = c.reservations.first();
        const QString email = c.reservationDataById.value(b.docId).value("clientId").toString();
        // Makes sure that the demo's client id is an e-mail address. An id with "@" and dots in it
        // must still count as plain and be passed on unchanged.
        QVERIFY(email.contains('@'));
        c.openReservation(b);
        // The link and the plain name share one object name and differ in type: a QPushButton when
        // the client can be opened, a QLabel otherwise. The end of the test relies on the same
        // difference.
        auto *link = waitForWidget<QPushButton>("sideDetailsClient", page);
        QVERIFY(link);
        QVERIFY(click(link));
        QVERIFY(waitForWidget("clientPageStandIn"));
        QCOMPARE(*opened, email);
        QVERIFY(platform::Navigator::popPageOf(findWidget("clientPageStandIn")));

        QVariantMap fields = m_cloud->read(reservationPath(b.docId))->fields;
        // An id with slashes would name another place when put into a document path. The line must
        // then show the name as a label and offer nothing to click.
        fields.insert("clientId", "../clients/x");
        m_cloud->seed(reservationPath(b.docId), fields);
        QVERIFY(waitFor(
            [&] {
                auto *label = findWidget<QLabel>("sideDetailsClient", page);
                // Both halves count: the label has to be there and the button of the earlier state
                // must be gone.
                return label && !findWidget<QPushButton>("sideDetailsClient", page);
            },
            10000));
    }

    void pictures_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void pictures() {
        QFETCH(bool, dark);
        // Becomes the end of the file names, so the light and the dark run do not overwrite each
        // other's pictures.
        const QString look = dark ? "dark" : "light";
        seedDemo(*m_cloud, {{"sg", true}, {"mg", true}});
        // Set before the page is built, so that its widgets take their colours from the right
        // theme from the start. cleanup() goes back to light.
        core::applyAppTheme(dark);
        Screen s(*m_cloud);
        QVERIFY(s.loaded());
        // Positions 0 to 4 of this list are used below, so the demo needs at least five
        // reservations on Monday.
        const QList<ReservationBlock> monday = s.dayBlocks(kMonday);
        QVERIFY(s.patch(monday[1].docId, {{"status", "pending"}, {"clientName", QString::fromUtf8("Saša Ilić")}}));
        QVERIFY(s.patch(monday[2].docId, {{"status", "pending"},
                                          {"clientName", QString::fromUtf8("Đorđe Perić")},
                                          {"chat_unread", QVariantMap{{"owner", qint64(3)}, {"client", qint64(0)}}}}));
        QVERIFY(waitFor([&] { return s.panel().shownEntries().size() == 2; }));
        QVERIFY(click(s.part("sidePanelSearchToggle")));
        // Of the two pending clients only "Saša" contains "sa", so one entry stays. The next text
        // matches neither and leads to the empty-result picture.
        QVERIFY(typeText(s.part<QLineEdit>("sidePanelSearch"), "sa"));
        QVERIFY(waitFor([&] { return s.panel().shownEntries().size() == 1; }));
        savePicture(s.page.get(), "desktop_side_panel_list_" + look);
        QVERIFY(typeText(s.part<QLineEdit>("sidePanelSearch"), "zzz"));
        QVERIFY(waitFor([&] { return s.part("sidePanelNoResults")->isVisible(); }));
        savePicture(s.page.get(), "desktop_side_panel_no_results_" + look);
        s.controller().toggleSideCollapsed();
        QVERIFY(waitFor([&] { return s.part("sidePanelExpand")->isVisible(); }));
        savePicture(s.page.get(), "desktop_side_panel_collapsed_" + look);
        s.controller().toggleSideCollapsed();

        QVERIFY(s.open(monday[0].docId));
        savePicture(s.page.get(), "desktop_side_panel_details_confirmed_" + look);

        // A segmented reservation with a sale on it.
        const ReservationBlock seg = monday[3];
        // Gives a stored time a number of minutes after the reservation's start. The three
        // segments below follow one another without a gap: 0 to 30, 30 to 60 and 60 to 75.
        const auto point = [&](int minutes) { return ts(seg.start.addSecs(minutes * 60)); };
        const QVariantList plan{QVariantMap{{"segmentName", "Nanos"},
                                            {"serviceName", "Pramenovi"},
                                            {"employeeId", seg.employeeId},
                                            {"employeeName", seg.employeeName},
                                            {"kind", "active"},
                                            {"startAt", point(0)},
                                            {"endAt", point(30)}},
                                QVariantMap{{"segmentName", "Djelovanje"},
                                            {"serviceName", "Pramenovi"},
                                            {"employeeName", ""},
                                            {"kind", "passive"},
                                            {"startAt", point(30)},
                                            {"endAt", point(60)}},
                                QVariantMap{{"segmentName", ""},
                                            {"serviceName", "Ispiranje"},
                                            {"employeeId", seg.employeeId},
                                            {"employeeName", seg.employeeName},
                                            {"kind", "active"},
                                            {"startAt", point(60)},
                                            {"endAt", point(75)}}};
        // The expected figures come from these lines: 2 + 1 + 0 = 3 items, and 18.0 + 12.5 =
        // 30.50. The price is thus the amount for the whole line and not multiplied by the
        // quantity, and the line with quantity 0 adds nothing in spite of its 3.0.
        const QVariantMap sale{
            {"i", QVariantMap{{"g1", QVariantMap{{"n", "Gel za kosu"}, {"q", qint64(2)}, {"p", 18.0}}},
                              {"s2", QVariantMap{{"n", "Šampon"}, {"q", qint64(1)}, {"p", 12.5}}},
                              {"x0", QVariantMap{{"n", "Nula"}, {"q", qint64(0)}, {"p", 3.0}}}}}};
        QVERIFY(s.patch(
            seg.docId,
            {{"segmentedServices", true}, {"segmentPlan", plan}, {"sale", sale}, {"notes", "Alergija na amonijak"}}));
        QVERIFY(s.open(seg.docId));
        QCOMPARE(waitForWidget<QLabel>("sideSaleItemsValue", s.details())->text(), QStringLiteral("3"));
        QCOMPARE(waitForWidget<QLabel>("sideSaleTotalValue", s.details())->text(), QStringLiteral("30.50 BAM"));
        QCOMPARE(waitForWidget<QPushButton>("sideActionSale", s.details())->text(), QStringLiteral("Dodaj prodaju"));
        QVERIFY(waitForWidget("sideSaleAddMore", s.details()) && waitForWidget("sideSegmentMove_0", s.details()));
        QVERIFY(!findWidget("sideSegmentMove_1", s.details()));  // a passive segment never moves
        // Moves the details down so that the segment and sale sections are in the picture. Any
        // value beyond the range is limited by the scroll bar itself.
        s.details()->findChild<QScrollArea *>("sideDetailsScroll")->verticalScrollBar()->setValue(260);
        savePicture(s.page.get(), "desktop_side_panel_details_segmented_sale_" + look);

        // Turning an ordinary reservation into a block by its status is enough for the panel to
        // treat it as one, as the single action below confirms.
        QVERIFY(s.patch(monday[4].docId, {{"status", "blocked"}, {"clientName", "BLOCK"}, {"notes", "Pauza — kafa"}}));
        QVERIFY(s.open(monday[4].docId));
        QCOMPARE(s.actionNames(), QStringList{"sideAction___delete_block__"});
        savePicture(s.page.get(), "desktop_side_panel_details_block_" + look);
    }
};

// The class has Q_OBJECT in a .cpp file, so the .moc include below it is needed for its
// meta-object. Qt Test finds the test methods through that, as the private slots of the class.
ZD_REGISTER_TEST(TestDesktopSidePanel)

#include "shared/base/business_path.h"
#include "tst_desktop_side_panel.moc"
