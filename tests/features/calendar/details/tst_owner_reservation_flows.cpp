// The owner's flows that the calendar's side panel and the reservation details page both run,
// where the two screens keep their own ways: one row per screen, each doing the same things to
// the same reservations of the demo salon on the real backend.

#include "cloud/cli/demo_seed.h"
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/calendar/day/calendar_side_panel.h"
#include "features/calendar/day/calendar_slots_desktop_page.h"
#include "features/calendar/day/reservation_details_view.h"
#include "features/calendar/details/reservation_details_page.h"
#include "platform/desktop/clock.h"
#include "platform/docs/model/value.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace calendar;
using namespace testsupport;

namespace {

// The seed's `today`, the pinned clock and the start of "r1" and "r2" are all built from this one
// date, so the reservations fall on the day the screens take as today.
const QDate kMonday(2025, 3, 10);
const QString kCity = QStringLiteral("business_banja_luka");
const QString kBusiness = QStringLiteral("demo-salon");
const QString kBusinessPath = kCity + QStringLiteral("/") + kBusiness;
// The same business as `kBusinessPath`, in typed form. Documents are seeded through the string and
// the screens are opened through this value, so both must be built from the same two parts.
const base::BusinessPath kPath = base::BusinessPath::fromCityCollection(kCity, kBusiness);

QString reservationPath(const QString &id) { return kBusinessPath + QStringLiteral("/reservations_slots/") + id; }
// Wraps the time as the document model's own timestamp, so that a seeded `startAt` is not left as
// a plain QDateTime in the map.
QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

// The demo salon with work allocation on, and "r1" and "r2": copies of one of Monday's priced
// reservations, confirmed and started at 09:00 (the clock stands at 10:00).
void seedSalon(TestCloud &cloud) {
    // `kOwner` is used here, for the account created at the end and for the later sign-in. The
    // three must agree, or the signed-in user would not be the owner of the seeded salon.
    cloud::DemoSeed::Options options;
    options.ownerEmail = kOwner;
    options.today = kMonday;
    cloud::DemoSeed::Documents docs = cloud::DemoSeed::documents(options);
    std::optional<QVariantMap> model;
    // Bound by reference because the salon's own document is changed in place. The chosen
    // reservation is copied into `model`, so the appends below cannot disturb it.
    for (auto &[path, fields] : docs) {
        if (path == kBusinessPath) fields.insert(QStringLiteral("ft"), QVariantMap{{QStringLiteral("wa"), true}});
        const QVariantList services = fields.value(QStringLiteral("services")).toList();
        // The first match wins. The reservation must be on Monday, have no segment plan and hold
        // exactly one service with a price above zero. A missing price reads as 0 and is passed
        // over.
        if (!model && path.startsWith(kBusinessPath + QStringLiteral("/reservations_slots/")) &&
            fields.value(QStringLiteral("dateYmd")).toString() == kMonday.toString(Qt::ISODate) &&
            !fields.contains(QStringLiteral("segmentPlan")) && services.size() == 1 &&
            services[0].toMap().value(QStringLiteral("price")).toDouble() > 0)
            model = fields;
    }
    // On failure this leaves only `seedSalon`, with nothing seeded, so the caller has to ask
    // whether the test has already failed.
    QVERIFY(model);
    for (const QString &id : {QStringLiteral("r1"), QStringLiteral("r2")}) {
        QVariantMap fields = *model;
        fields.insert(QStringLiteral("reservationId"), id);
        fields.insert(QStringLiteral("status"), QStringLiteral("confirmed"));
        fields.insert(QStringLiteral("chat"), false);
        fields.insert(QStringLiteral("startAt"), ts(QDateTime(kMonday, QTime(9, 0))));
        fields.insert(QStringLiteral("endAt"), ts(QDateTime(kMonday, QTime(9, 30))));
        // A split copied along with the model would mean that the work on "r1" was already divided
        // before the test finishes the reservation.
        fields.remove(QStringLiteral("workAllocations"));
        docs.append({reservationPath(id), fields});
    }
    cloud.seedAll(docs);
    createAccount(cloud.server(), kOwner, kPassword);
}

// One reservation at a time on one of the two screens, as the owner reaches it there.
class Shown {
public:
    // In panel mode the calendar is pushed once here and serves each later `open`. In page mode
    // only an empty page is pushed, and `open` adds a details page per reservation.
    Shown(core::AppContext &context, bool panel) : m_context(context), m_panel(panel) {
        m_window.resize(1400, 900);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new platform::Navigator(QStringLiteral("test"));
        layout->addWidget(m_navigator);
        // The bottom page of the stack, so that popping a details page leaves something beneath
        // it.
        m_navigator->push(new QWidget);
        if (panel) {
            m_calendar = new CalendarSlotsDesktopPage(
                context, CalendarSlotsDesktopValues{kPath, QStringLiteral("Demo"), QStringLiteral("frizerski-salon"),
                                                    QStringLiteral("Frizerski salon"), false});
            m_navigator->push(m_calendar);
        }
        m_window.show();
    }
    // The body of a destructor runs before the members are destroyed, so open overlays are
    // dismissed while `m_window` still exists.
    ~Shown() { platform::ModalOverlay::dismissAll(); }
    QWidget &window() { return m_window; }

    // Shows the reservation `docId`.
    bool open(const QString &docId) {
        // Remembered for `showStaleStatus`, which changes the panel's copy of the reservation
        // opened last.
        m_docId = docId;
        if (!m_panel) {
            // Takes the previous details page off first, so that pages do not pile up. `m_page` is
            // a QPointer and reads as null if that page is already gone.
            if (m_page) m_navigator->maybePop();
            m_page = new ReservationDetailsPage(m_context, kPath, docId);
            m_navigator->push(m_page);
            // The page counts as ready when its cancel button is visible, since the buttons are
            // what the later steps need.
            return waitFor([&] { return action(QStringLiteral("cancelled")) != nullptr; }, 10000);
        }
        CalendarSlotsDesktopController &c = controller();
        // The panel can open only a reservation that the calendar already holds as a block, so
        // this waits for the seeded documents to arrive.
        if (!waitFor([&] { return block(docId).has_value(); }, 10000)) return false;
        c.openReservation(*block(docId));
        // The panel is one view reused for each reservation. Without the check of `shownDocId`,
        // the cancel button left from "r1" could end the wait for "r2" too early.
        return waitFor([&] {
            return details() && details()->property("shownDocId").toString() == docId &&
                   action(QStringLiteral("cancelled")) != nullptr;
        });
    }
    // The status button `key` of the shown reservation.
    QPushButton *action(const QString &key) const {
        QWidget *screen = this->screen();
        if (!screen) return nullptr;
        const QString name = (m_panel ? QStringLiteral("sideAction_") : QStringLiteral("detailsAction_")) + key;
        // More than one button can carry the name, for instance around a rebuild, so the first one
        // not hidden within the screen is taken.
        for (QPushButton *b : screen->findChildren<QPushButton *>(name))
            if (b->isVisibleTo(screen)) return b;
        return nullptr;
    }
    // Looks the button up anew on each of up to 20 attempts, because handling queued events may
    // rebuild the screen and replace it. False means that no visible button was found or that the
    // click failed.
    bool tap(const QString &key) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            processQueued();
            QPointer<QPushButton> button = action(key);
            if (!button) continue;
            if (auto *scroll = button->window()->findChild<QScrollArea *>(QStringLiteral("sideDetailsScroll")))
                scroll->ensureWidgetVisible(button);
            // Scrolling can queue further layout work. The QPointer shows afterwards whether the
            // button survived it, and if not, the next attempt finds the new one.
            processQueued();
            if (button && button->isVisible()) return click(button);
        }
        return false;
    }
    // Starts moving the whole reservation, as the segment section's "move whole" does.
    void moveWhole() {
        // The move is started detached because it goes on to ask for an employee. Waiting for it
        // here would block the test, which has yet to look at that picker.
        const QString what = QStringLiteral("Moving the whole reservation");
        if (m_panel) platform::startDetached(details()->moveWholeReservationFromDetails(), what);
        else platform::startDetached(m_page->moveWholeReservationFromDetails(), what);
    }
    // The status the panel holds for `docId`.
    QString panelStatus(const QString &docId) const {
        // An id the panel does not hold gives an empty map and so an empty string, which lets
        // callers poll this before the data has arrived.
        return controller().reservationDataById.value(docId).value(QStringLiteral("status")).toString();
    }
    // Lets the panel show `status` for the open reservation while the stored one stays.
    bool showStaleStatus(const QString &status) {
        // Changes only the controller's map and writes nothing to the backend, so shown and stored
        // status differ on purpose. The view is rebuilt by request, and the confirm button
        // appearing tells that the new status is on screen.
        QVariantMap data = controller().reservationDataById.value(m_docId);
        data.insert(QStringLiteral("status"), status);
        controller().reservationDataById.insert(m_docId, data);
        details()->requestRebuild();
        return waitFor([&] { return action(QStringLiteral("confirmed")) != nullptr; });
    }
    // Waits for a message, and returns an empty text when none comes, so that the caller's
    // comparison fails instead of a null pointer being used.
    QString snack() {
        platform::Snackbar *s = nullptr;
        waitFor([&] { return (s = platform::Snackbar::current(&m_window)) != nullptr; }, 10000);
        return s ? s->text() : QString();
    }

private:
    // Valid in panel mode only, as `m_calendar` is never set for the details page.
    CalendarSlotsDesktopController &controller() const { return m_calendar->shell()->controller(); }
    detail::ReservationDetailsView *details() const {
        return m_calendar ? m_calendar->shell()->sidePanelView()->detailsView() : nullptr;
    }
    // The cast gives both branches a common type, since the view and the page are unrelated
    // pointer types to the conditional operator.
    QWidget *screen() const { return m_panel ? static_cast<QWidget *>(details()) : m_page.data(); }
    // Blocks of single segments carry the same document id, so they are skipped to find the one
    // that stands for the whole reservation.
    std::optional<ReservationBlock> block(const QString &docId) const {
        for (const ReservationBlock &b : controller().reservations)
            if (b.docId == docId && !b.isSegment) return b;
        return std::nullopt;
    }

    core::AppContext &m_context;
    bool m_panel;
    QWidget m_window;
    platform::Navigator *m_navigator = nullptr;
    QPointer<CalendarSlotsDesktopPage> m_calendar;
    QPointer<ReservationDetailsPage> m_page;
    QString m_docId;
};

}  // namespace

class TestOwnerReservationFlows : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // At 10:00 the reservations, which run from 09:00 to 09:30, are already over, so finishing
        // them or marking a no-show fits the time.
        platform::Clock::setNowForTesting([] { return QDateTime(kMonday, QTime(10, 0)); });
    }
    void cleanup() {
        // Runs after failed tests as well. Overlays go first and their queued events are handled
        // under the pinned clock, before the override is taken away.
        platform::ModalOverlay::dismissAll();
        processQueued();
        platform::Clock::setNowForTesting({});
    }

    void screensKeepTheirWays_data() {
        QTest::addColumn<bool>("panel");
        QTest::addColumn<bool>("confirms");         // "Promijeni status?" first
        QTest::addColumn<bool>("splitsFirst");      // finishing asks for the work split
        QTest::addColumn<QString>("moveTitle");     // the move picker's title; empty: none
        QTest::addColumn<QString>("statusFailed");  // what precedes a refused status change's text
        QTest::newRow("side panel") << true << false << false << QString() << QString::fromUtf8("Greška: ");
        QTest::newRow("details page") << false << true << true << QStringLiteral("Premjesti kompletnu uslugu")
                                      << QString::fromUtf8("Greška pri izmjeni statusa: ");
    }
    // The steps build on each other: "r1" is finished first, then "r2" is used for the move and
    // for the refused change, so "r2" must still be confirmed after the picker is dismissed.
    void screensKeepTheirWays() {
        QFETCH(bool, panel);
        QFETCH(bool, confirms);
        QFETCH(bool, splitsFirst);
        QFETCH(QString, moveTitle);
        QFETCH(QString, statusFailed);
        TestCloud cloud;
        seedSalon(cloud);
        // A failed check inside `seedSalon` returns only from that helper, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed()) return;
        TestContext ctx(cloud);
        QVERIFY(ctx.signIn(kOwner));
        // Being signed in does not mean that the store's settings have arrived. A screen opened
        // before the flag is set could take the path without a work split.
        QVERIFY(waitFor(
            [&] {
                const std::optional<core::StoreContext> &store = ctx.session().selectedStore();
                return store && store->workAllocationEnabled;
            },
            10000));
        Shown s(ctx.context(), panel);
        // Reads the document from the test backend, not from the screen's copy. The result is
        // dereferenced at once, so the reservation must have been seeded.
        const auto storedStatus = [&](const QString &id) {
            return cloud.read(reservationPath(id))->fields.value(QStringLiteral("status")).toString();
        };

        // Finishing, with the store splitting the work.
        QVERIFY(s.open(QStringLiteral("r1")));
        QVERIFY(s.tap(QStringLiteral("done")));
        if (confirms) QVERIFY(click(waitForWidget<QPushButton>(QStringLiteral("dialogAction_yes"))));
        if (splitsFirst) {
            // Cancelling the split must cancel the finishing too, so the stored status is expected
            // to stay "confirmed".
            QVERIFY(click(waitForWidget<QPushButton>(QStringLiteral("workAllocationCancel"))));
            QVERIFY(waitFor([] { return platform::ModalOverlay::openOverlays().isEmpty(); }));
            // Nothing changing is only meaningful once all requests are done. Otherwise a late
            // write could land after the status was read.
            QVERIFY(testsupport::waitForRequests(ctx.context().firestore(), &ctx.context().auth()));
            QCOMPARE(storedStatus(QStringLiteral("r1")), QStringLiteral("confirmed"));
        } else {
            QCOMPARE(s.snack(), QString::fromUtf8("Status promijenjen u: Završena"));
            QCOMPARE(storedStatus(QStringLiteral("r1")), QStringLiteral("done"));
            QVERIFY(!findWidget(QStringLiteral("workAllocationSheet")));
            // The live data brings the change before the panel is shown a stale one below.
            QVERIFY(waitFor([&] { return s.panelStatus(QStringLiteral("r1")) == QLatin1String("done"); }, 10000));
        }
        // `snack()` returns whichever message is current, so the success text from finishing "r1"
        // must not be left to be read as the refusal.
        platform::Snackbar::clear(&s.window());

        // The move's employee picker.
        QVERIFY(s.open(QStringLiteral("r2")));
        s.moveWhole();
        QVERIFY(waitForWidget(QStringLiteral("targetEmployeeSheet"), nullptr, 10000));
        auto *title = findWidget<QLabel>(QStringLiteral("targetEmployeeTitle"));
        // A missing label is read as an empty text, which is what the side panel's row expects.
        QCOMPARE(title ? title->text() : QString(), moveTitle);
        platform::ModalOverlay::dismissAll();
        QVERIFY(waitFor([] { return platform::ModalOverlay::openOverlays().isEmpty(); }));

        // A status change the backend refuses because the status shown is no longer the stored
        // one: the page's question leaves time for the change, the panel is shown a stale one.
        if (panel) {
            // Stored is "confirmed" and shown is "pending", so the panel offers to confirm and
            // sends a change based on a status that is out of date.
            QVERIFY(s.showStaleStatus(QStringLiteral("pending")));
            QVERIFY(s.tap(QStringLiteral("confirmed")));
        } else {
            QVERIFY(s.tap(QStringLiteral("no_show")));
            QPushButton *yes = waitForWidget<QPushButton>(QStringLiteral("dialogAction_yes"));
            QVERIFY(yes);
            // The page's question was opened while "confirmed" was stored. Changing the document
            // to "pending" before "yes" is clicked makes the status behind the question stale.
            QVariantMap fields = cloud.read(reservationPath(QStringLiteral("r2")))->fields;
            fields.insert(QStringLiteral("status"), QStringLiteral("pending"));
            cloud.seed(reservationPath(QStringLiteral("r2")), fields);
            QVERIFY(click(yes));
        }
        const QString refused = s.snack();
        // Each screen puts its own words in front, while the reason that follows is the same on
        // both.
        QVERIFY2(refused.startsWith(statusFailed), qPrintable(refused));
        QVERIFY2(refused.contains(QString::fromUtf8("Status rezervacije je u međuvremenu promijenjen")),
                 qPrintable(refused));
    }
};

ZD_REGISTER_TEST(TestOwnerReservationFlows)
#include "tst_owner_reservation_flows.moc"
