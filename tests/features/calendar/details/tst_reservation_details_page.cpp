// The reservation details page over the real backend: what it shows for a reservation, a block
// and a missing one, which actions each status offers, and the status, block and sale flows
// with what they write; with pictures in light and dark.

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/apply_app_theme.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/calendar/details/reservation_details_page.h"
#include "features/calendar/details/reservation_details_sections.h"
#include "features/calendar/details/reservations_overview_page.h"
#include "features/calendar/details/segmented_plan_editor_dialog.h"
#include "features/calendar/details/work_allocation_sheet.h"
#include "features/calendar/hubs/booking_approval_queue.h"
#include "features/calendar/hubs/booking_approval_queue_sheet.h"
#include "platform/desktop/settings_store.h"
#include "platform/docs/model/value.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "shared/booking/used_slot_month_data.h"
#include "support/await_task.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace calendar;
using namespace testsupport;

namespace {

// The path is built from the collection name with its "business_" prefix, while the seeded
// reservations carry the bare slug "banja_luka". The two must name the same city:
// servicesPreviewGuards shows that the preview refuses a reservation whose slug is "mostar" or
// empty.
const QString kCity = QStringLiteral("business_banja_luka");
const QString kBusiness = QStringLiteral("alpha");
const base::BusinessPath kPath = base::BusinessPath::fromCityCollection(kCity, kBusiness);

// Times go into the documents as docs::Timestamp wrapped in a QVariant. Expected values need the
// same wrapping, as in editServices, where endAt is compared with ts(...) directly.
QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }
// Takes a bare reservation id and gives the full document path, for seeding and for reading back.
// The page itself takes the bare id.
QString path(const QString &id) { return kAlpha + "/reservations_slots/" + id; }

// Builds a complete reservation document from a status, a start and a length, then lays `more`
// over it. The end and the day key are derived from the start: 23:00 and 45 minutes give endAt
// 23:45 (2700 seconds later) and the dateYmd of the day it starts on.
QVariantMap reservation(const QString &status, const QDateTime &start, int minutes, const QVariantMap &more = {}) {
    QVariantMap m{{"status", status},
                  {"startAt", ts(start)},
                  {"endAt", ts(start.addSecs(minutes * 60))},
                  {"dateYmd", start.date().toString(Qt::ISODate)},
                  {"citySlug", "banja_luka"},
                  {"businessId", kBusiness},
                  {"employeeId", "e1"},
                  {"employeeName", "Lejla"},
                  {"employeeColor", qint64(0xFF4CAF50)},
                  {"clientName", QString::fromUtf8("Amra Hodžić")},
                  {"clientPhone", "061 222 333"}};
    // insert() replaces a value that is already there, so `more` can override a default as well as
    // add fields. r3 uses this to turn the client's name into "Pauza".
    for (auto it = more.cbegin(); it != more.cend(); ++it) m.insert(it.key(), it.value());
    return m;
}

// The salon with its owner signed in on the desk's side, and a few reservations of today and
// tomorrow that the live query holds.
class DetailsBackend {
public:
    // `features`: the business's switches ("ft"), read when the owner's session opens the store.
    explicit DetailsBackend(const QVariantMap &features = {}) {
        // The order here matters: the account, the business and its documents are in the cloud
        // before the context is made and the owner signs in, so the session and the live query
        // start from complete data.
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, "owner", "slots", "Salon Alfa")});
        m_cloud->seed(kAlpha, {{"name", "Salon Alfa"}, {"ft", features}});
        // e1 holds the seeded reservations and e2 has none. That makes e2 the other employee a
        // work allocation can go to, and it keeps e2 out of the overview's automatic selection.
        // The colour is set for e2 alone.
        m_cloud->seed(kAlpha + "/employees/list",
                      {{"emps", QVariantMap{{"e1", QVariantMap{{"displayName", "Lejla"}, {"sortOrder", qint64(0)}}},
                                            {"e2", QVariantMap{{"displayName", "Mirza"},
                                                               {"sortOrder", qint64(1)},
                                                               {"color", qint64(0xFF2196F3)}}}}}});
        // The reservations hang on the current date because the page's offers depend on the clock:
        // a start at 23:00 today, a few minutes after midnight, tomorrow, or the day after.
        const QDate today = QDate::currentDate();
        // The second service has no price on purpose of the total: the page is expected to show
        // 20.00 KM, the first price alone, while both names are listed.
        const QVariantList services{QVariantMap{{"id", "s1"},
                                                {"name", QString::fromUtf8("Šišanje")},
                                                {"price", qint64(20)},
                                                {"durationMin", qint64(30)}},
                                    QVariantMap{{"id", "s2"}, {"name", "Feniranje"}, {"durationMin", qint64(15)}}};
        // r1 fills nearly all the optional parts of the page at once: services, notes, chat with
        // unread messages, an equipment plan, a sale and a segment plan. The segments cover the 45
        // minutes without a gap, 23:00 to 23:15 active and 23:15 to 23:45 passive.
        m_cloud->seed(
            path("r1"),
            reservation(
                "pending", QDateTime(today, QTime(23, 0)), 45,
                {{"services", services},
                 {"clientUid", "u7"},
                 {"notes", "Dolazi sa kćerkom."},
                 {"chat", true},
                 {"chat_unread", QVariantMap{{"owner", qint64(2)}}},
                 {"equipmentPlanVersion", qint64(2)},
                 {"equipmentPlan", QVariantList{QVariantMap{{"orderIndex", qint64(0)},
                                                            {"serviceNameSnapshot", QString::fromUtf8("Šišanje")},
                                                            {"startOffsetMin", qint64(0)},
                                                            {"endOffsetMin", qint64(30)},
                                                            {"equipmentId", "stolica"},
                                                            {"equipmentUnitIndex", qint64(0)},
                                                            {"plannedDurationMin", qint64(30)},
                                                            {"actualDurationMin", qint64(30)}}}},
                 {"sale",
                  QVariantMap{{"i", QVariantMap{{"a1", QVariantMap{{"n", "Gel"}, {"q", qint64(3)}, {"p", 12.5}}}}}}},
                 {"segmentPlan", QVariantList{QVariantMap{{"segmentName", "Pranje"},
                                                          {"serviceName", QString::fromUtf8("Šišanje")},
                                                          {"employeeName", "Lejla"},
                                                          {"kind", "active"},
                                                          {"startAt", ts(QDateTime(today, QTime(23, 0)))},
                                                          {"endAt", ts(QDateTime(today, QTime(23, 15)))}},
                                              QVariantMap{{"segmentName", "Djelovanje"},
                                                          {"kind", "passive"},
                                                          {"startAt", ts(QDateTime(today, QTime(23, 15)))},
                                                          {"endAt", ts(QDateTime(today, QTime(23, 45)))}}}}}));
        // r2 runs from 10:00 to 10:30 tomorrow and has no services yet. The services tests build
        // on these times: a booking at 10:30 touches its end without overlapping it, and a longer
        // set of services runs into that booking.
        m_cloud->seed(path("r2"), reservation("confirmed", QDateTime(today.addDays(1), QTime(10, 0)), 30));
        m_cloud->seed(path("r3"),
                      reservation("blocked", QDateTime(today.addDays(1), QTime(12, 0)), 60, {{"clientName", "Pauza"}}));
        // r4 is finished and lies in the current day, which is what makes it reopenable in
        // statusFlow; r5 is confirmed and starts at 00:10, for the cancelling flow.
        m_cloud->seed(path("r4"), reservation("done", QDateTime(today, QTime(0, 15)), 15));
        m_cloud->seed(path("r5"), reservation("confirmed", QDateTime(today, QTime(0, 10)), 20));
        // a1 needs two reviews and a2 needs one, so the consultation queue holds two requests and
        // the health card queue one. a2 is a day earlier than a1 although it is seeded later,
        // which lets approvalQueues tell sorting by time from sorting by insertion or id.
        const QVariantMap pendingReview{{"status", "pending"}};
        m_cloud->seed(path("a1"), reservation("approval_pending", QDateTime(today.addDays(2), QTime(11, 0)), 45,
                                              {{"clientName", "Selma Kovač"},
                                               {"approvalRequirements", QVariantList{"consultation", "health_card"}},
                                               {"approvalReviews", QVariantMap{{"consultation", pendingReview},
                                                                               {"health_card", pendingReview}}},
                                               {"services", QVariantList{QVariantMap{{"name", "Tretman lica"}}}},
                                               {"notes", "Osjetljiva koža"},
                                               {"chat", true}}));
        m_cloud->seed(path("a2"), reservation("approval_pending", QDateTime(today.addDays(1), QTime(9, 0)), 30,
                                              {{"clientName", "Dino Hadžić"},
                                               {"approvalRequirements", QVariantList{"consultation"}},
                                               {"approvalReviews", QVariantMap{{"consultation", pendingReview}}}}));
        // The submission has the same id as the reservation it belongs to, a1. One answer is a
        // text and the other a plain false, so the sheet has to treat a false value as an answer
        // too.
        m_cloud->seed(kAlpha + "/health_card_submissions/a1",
                      {{"answers", QVariantList{QVariantMap{{"question", "Alergije?"}, {"answerText", "Nema"}},
                                                QVariantMap{{"question", "Trudnoća?"}, {"value", false}}}}});
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
        // The live query delivers asynchronously. Waiting here lets a test open a page and compare
        // its labels at once, as showsTheReservation does with r1, instead of finding the state of
        // a missing reservation.
        QVERIFY(waitFor(
            [this] { return listener().dataById("r1").has_value() && listener().dataById("r5").has_value(); }, 10000));
    }
    // The context was built on a reference to the cloud, so it has to go first. The members are
    // declared in the order that gives the same result by itself; keep both in step when adding
    // another member that uses the cloud.
    ~DetailsBackend() {
        m_ctx.reset();
        m_cloud.reset();
    }
    TestCloud &cloud() { return *m_cloud; }
    core::AppContext &context() { return m_ctx->context(); }
    SlotGlobalListener &listener() { return m_ctx->context().get<SlotGlobalListener>(); }
    // What the last action started has come back, and the pages have shown it.
    bool settled() { return settle(m_ctx->context().firestore(), &m_ctx->context().auth()); }
    // Reads the document from the test cloud and not from the app's own query, so a test sees what
    // was really stored. A document that does not exist gives nullopt, which is how
    // removingTheBlock recognises the deletion.
    std::optional<QVariantMap> fields(const QString &p) {
        const auto d = m_cloud->read(p);
        return d ? std::optional(d->fields) : std::nullopt;
    }

private:
    std::unique_ptr<TestCloud> m_cloud;
    std::unique_ptr<TestContext> m_ctx;
};

// A window with a navigator: a page below, the details page on top.
struct Shown {
    // The window is a member and owns the navigator through its layout, so the pages go down with
    // it. Keeping a Shown in its own scope closes one window before the next one opens.
    QWidget window;
    platform::Navigator *navigator = nullptr;
    // A QPointer, because cancelling or removing a block makes the page leave the navigator during
    // a test. Once the page is destroyed this turns null, and labels() and action() answer with
    // nothing instead of touching it.
    QPointer<ReservationDetailsPage> page;
    // `city` lets a test open the page for another business path while the backend, and the
    // reservations it holds, stay the same.
    Shown(DetailsBackend &b, const QString &docId, const QString &city = kCity) {
        window.resize(760, 1100);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new platform::Navigator(QStringLiteral("test"));
        layout->addWidget(navigator);
        // The empty page below gives the details page something to return to. The count is 2 while
        // the details are open, so the tests recognise a page that has closed itself by count() ==
        // 1.
        navigator->push(new QWidget);
        page = new ReservationDetailsPage(b.context(), base::BusinessPath::fromCityCollection(city, kBusiness), docId);
        navigator->push(page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // The destructor's body runs before the members are destroyed, so dialogs and sheets left open
    // by a test that returned early are dismissed while the window still exists.
    ~Shown() { platform::ModalOverlay::dismissAll(); }
    // Collects the texts of the labels with this object name, in the order findChildren gives
    // them. isVisibleTo(page) asks whether a label would show if the page did, so it skips labels
    // hidden within the page but does not depend on the window itself. No page, no such label and
    // hidden labels alike give an empty list.
    QStringList labels(const QString &name) const {
        QStringList out;
        if (!page) return out;
        for (QLabel *l : page->findChildren<QLabel *>(name))
            if (l->isVisibleTo(page)) out << l->text();
        return out;
    }
    // `value` is a target status such as "done", or one of the special actions "__sale__" and
    // "__delete_block__". Null means the action is not offered; a disabled button is still
    // returned, so callers check isEnabled() separately.
    QPushButton *action(const QString &value) const {
        return page ? page->findChild<QPushButton *>("detailsAction_" + value) : nullptr;
    }
    // Waits up to ten seconds for a snackbar on this window and returns its text, or an empty
    // string on timeout, so a comparison then fails with a readable difference. A snackbar already
    // showing is returned at once; the flows that expect several messages therefore open a new
    // Shown for each.
    QString snack() {
        platform::Snackbar *s = nullptr;
        waitFor([&] { return (s = platform::Snackbar::current(&window)) != nullptr; }, 10000);
        return s ? s->text() : QString();
    }
};

// Runs the dialog as a coroutine that the test starts and does not await, so the test can go on to
// click in it. `items` is taken by value because the coroutine outlives the calling statement;
// `result` and `done` must stay alive until it ends. `done` is separate since an empty result
// alone would not tell an open dialog from a closed one. The 15 shows as the step: one plus makes
// 30 into 45.
QCoro::Task<> runSegmentEditor(QWidget *window, QList<SegmentPlanEditorItem> items,
                               std::optional<SegmentDurationEditRequest> *result, bool *done) {
    *result = co_await showSegmentedPlanEditor(window, items, 15);
    *done = true;
}

// Works like runSegmentEditor: the reservation is copied into the coroutine, and `done` is set
// after the result has been stored.
QCoro::Task<> runAllocationSheet(QWidget *window, QVariantMap reservation,
                                 std::optional<QList<ReservationWorkAllocation>> *result, bool *done) {
    // The employees and the primary id are named locals, so they live in the coroutine's frame for
    // as long as the sheet is awaited. With e1 as the primary employee, e2 is the one left to
    // receive a share.
    EmployeeMini lejla, mirza;
    lejla.id = "e1";
    lejla.displayName = "Lejla";
    mirza.id = "e2";
    mirza.displayName = "Mirza";
    const QList<EmployeeMini> employees{lejla, mirza};
    const QString primary = "e1";
    *result = co_await showWorkAllocationSheet(window, employees, primary, reservation);
    *done = true;
}

// The salon's catalog for the services editor: a plain service and one that takes the laser.
QVariantMap catalog() {
    // The lengths are chosen against r2, which starts at 10:00: s1 alone takes 30 minutes and
    // keeps its end at 10:30, s2 alone ends at 10:45, and both together take 75 minutes and end at
    // 11:15. The laser has two units, and the expected plan uses the one with index 0.
    return {{"equipment", QVariantMap{{"laser", QVariantMap{{"name", "Laser"}, {"capacity", qint64(2)}}}}},
            {"services", QVariantMap{{"s1", QVariantMap{{"name", QString::fromUtf8("Šišanje")},
                                                        {"durationMin", qint64(30)},
                                                        {"price", qint64(20)}}},
                                     {"s2", QVariantMap{{"name", "Laser tretman"},
                                                        {"durationMin", qint64(45)},
                                                        {"price", qint64(50)},
                                                        {"equipmentIds", QVariantList{"laser"}}}}}}};
}

// The texts of the labels below `root`, in order.
QStringList texts(QWidget *root) {
    // Unlike Shown::labels this includes hidden labels and ignores object names. A null root gives
    // an empty list, so a lookup that found nothing can be passed straight in.
    QStringList out;
    if (root)
        for (QLabel *l : root->findChildren<QLabel *>()) out << l->text();
    return out;
}

// A missing document or a missing status gives an empty string, so a comparison fails normally
// instead of reading through an empty optional.
QString statusOf(DetailsBackend &b, const QString &id) {
    return b.fields(path(id)).value_or(QVariantMap()).value("status").toString();
}

}  // namespace

// The tests build their own DetailsBackend, so what one of them writes never reaches the next. Qt
// Test calls a function once for each row of its _data function, and the rows named light and dark
// repeat the same body in both themes.
class TestReservationDetailsPage : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each row, also when a check failed and returned early. Overlays and
    // the theme are shared by the whole process, so without it an open dialog or the dark theme
    // would carry over into the next test.
    void cleanup() {
        platform::ModalOverlay::dismissAll();
        core::applyAppTheme(false);
    }

    void showsTheReservation_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void showsTheReservation() {
        QFETCH(bool, dark);
        // The theme is set before the page is built, so the widgets are created under the colours
        // the picture is meant to show.
        core::applyAppTheme(dark);
        DetailsBackend b;
        Shown s(b, "r1");
        QCOMPARE(s.labels("detailsTitle"), QStringList{"Rezervacija"});
        QCOMPARE(s.labels("detailsStatusPill"), QStringList{QString::fromUtf8("NA ČEKANJU")});
        QCOMPARE(s.labels("detailsTimeLine"), QStringList{"23:00 - 23:45"});
        // The names are joined in the stored order. The total in the next check counts just the
        // first service, since the second has no price.
        QCOMPARE(s.labels("detailsServicesText"), QStringList{QString::fromUtf8("Šišanje, Feniranje")});
        QCOMPARE(s.labels("detailsServicesTotal"), QStringList{"20.00 KM"});
        // The stored unit index starts at 0 and the label counts from 1, so index 0 reads
        // "jedinica 1".
        QCOMPARE(s.labels("detailsEquipmentUnit"), QStringList{QString::fromUtf8("Pribor: stolica • jedinica 1")});
        // The planned and the actual duration in the seeded plan are both 30 minutes, and then
        // there is no line about durations.
        QVERIFY(s.labels("detailsEquipmentDurations").isEmpty());
        // The sale holds three pieces with p = 12.5, and the total is 12.50. The stored p is thus
        // the amount for the whole line; multiplying it by the quantity would give 37.50.
        QCOMPARE(s.labels("detailsSaleItemsValue"), QStringList{"3"});
        QCOMPARE(s.labels("detailsSaleTotalValue"), QStringList{"12.50 BAM"});
        QCOMPARE(s.labels("detailsSegmentKind"), (QStringList{"Aktivni", "Pasivni"}));
        QCOMPARE(s.labels("detailsSegmentHint"), QStringList{"Plan segmenata je dostupan samo za pregled."});
        QCOMPARE(s.labels("detailsNotes"), QStringList{"Dolazi sa kćerkom."});
        QVERIFY(s.page->findChild<QWidget *>("detailsChatCard"));
        // contains() is used because a card's subtitle and badge have general object names that
        // more than one card on the page may carry. The 2 comes from the owner's entry in
        // chat_unread.
        QVERIFY(s.labels("detailsCardSubtitle").contains("Neodgovorene poruke: 2"));
        QVERIFY(s.labels("detailsCardBadge").contains("2"));
        // A segmented reservation's services are edited through its segments.
        QVERIFY(!s.page->findChild<QWidget *>("detailsEditServicesCard"));
        QVERIFY(s.page->findChild<QPushButton *>("detailsClientName"));
        QVERIFY(s.action("confirmed") && s.action("confirmed")->isEnabled());
        QVERIFY(s.action("denied") && s.action("denied")->isEnabled());
        // savePicture returns an empty value when no picture was made, so the test also fails on
        // that. The theme is part of the name, which keeps the second row from replacing the first
        // row's picture.
        QVERIFY(!savePicture(&s.window, dark ? "reservation_details_pending_dark" : "reservation_details_pending_light")
                     .isEmpty());
    }

    void blockAndMissing_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void blockAndMissing() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        DetailsBackend b;
        {
            Shown s(b, "r3");
            // A block shares its collection and its page with the reservations, but offers removal
            // and has no chat card.
            QVERIFY(s.action("__delete_block__"));
            QVERIFY(!s.page->findChild<QWidget *>("detailsChatCard"));
            QVERIFY(!savePicture(&s.window, dark ? "reservation_details_block_dark" : "reservation_details_block_light")
                         .isEmpty());
        }
        {
            // No document has this id. The page has to settle on its error state with a title and
            // a message instead of waiting for data.
            Shown s(b, "gone");
            QCOMPARE(s.labels("detailsErrorTitle"), QStringList{"Rezervacija ne postoji"});
            QCOMPARE(s.labels("detailsErrorMessage"), QStringList{QString::fromUtf8("Ovaj zapis više nije dostupan.")});
            QVERIFY(
                !savePicture(&s.window, dark ? "reservation_details_missing_dark" : "reservation_details_missing_light")
                     .isEmpty());
        }
        // Another business's query never serves this page, and a path-like id names nothing.
        for (const auto &[city, id] : {std::pair<QString, QString>{"business_mostar", "r1"}, {kCity, "../alpha"}}) {
            // r1 exists in the live query under the other city, so the first pair shows that
            // matching the id is not enough: the page's business path has to match as well.
            Shown s(b, id, city);
            QCOMPARE(s.labels("detailsErrorTitle"), QStringList{"Rezervacija ne postoji"});
        }
    }

    // The rows describe the input of ActionsSection and the buttons expected from it, in display
    // order, since the lists are compared as they are. An empty list means that no section is
    // built at all.
    void actionsByStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("canReopen");
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("block");
        QTest::addColumn<bool>("sale");
        QTest::addColumn<QStringList>("buttons");  // value:enabled
        QTest::newRow("pending") << "pending" << false << false << false << false
                                 << QStringList{"confirmed:1", "denied:1"};
        // Before the start, finishing and marking a no-show are visible but disabled, while
        // cancelling is already possible. After the start, in the next row, all three are enabled.
        QTest::newRow("confirmed before its start")
            << "confirmed" << false << false << false << false << QStringList{"done:0", "no_show:0", "cancelled:1"};
        QTest::newRow("confirmed after its start, with a sale")
            << "confirmed" << false << true << false << true
            << QStringList{"done:1", "no_show:1", "cancelled:1", "__sale__:1"};
        // This row and the next differ in canReopen alone, so the flag and not the status decides
        // whether a finished reservation can go back to confirmed.
        QTest::newRow("done today") << "done" << true << true << false << false << QStringList{"confirmed:1"};
        QTest::newRow("done earlier") << "done" << false << true << false << false << QStringList{};
        // The removal button depends on a handler being set. The row after this one has a block
        // status without the handler, and then nothing is left to show.
        QTest::newRow("block") << "blocked" << false << false << true << false << QStringList{"__delete_block__:1"};
        QTest::newRow("block without removal") << "block" << false << false << false << false << QStringList{};
        QTest::newRow("no show with a sale")
            << "no_show" << false << true << false << true << QStringList{"__sale__:1"};
    }
    void actionsByStatus() {
        QFETCH(QString, status);
        QFETCH(bool, canReopen);
        QFETCH(bool, started);
        QFETCH(bool, block);
        QFETCH(bool, sale);
        QFETCH(QStringList, buttons);
        detail::ActionsSection::Values v;
        v.status = status;
        v.canReopen = canReopen;
        // A fixed clock keeps the rows independent of when the test runs. "Started" uses a start
        // equal to now, 10:00 against 10:00, so the boundary itself must count as started; the
        // other case starts at 10:10.
        v.now = QDateTime(QDate(2025, 3, 10), QTime(10, 0));
        v.startAt = started ? v.now : v.now.addSecs(600);
        // hasSale is true in each row, yet the sale button is expected only where onSell is set as
        // well. The handler decides whether the button exists; the flag concerns an existing sale,
        // and the button then reads "Dodaj prodaju".
        v.hasSale = true;
        if (sale) v.onSell = [] {};
        if (block) v.onDeleteBlock = [] {};
        v.onStatus = [](const QString &) {};
        // build() is given no parent, so the caller owns the returned widget and the unique_ptr
        // deletes it. It is null when there is no action to offer, which the next check ties to an
        // empty list.
        std::unique_ptr<QWidget> section(detail::ActionsSection::build(detail::DetailsTheme::current(), v));
        QCOMPARE(bool(section), !buttons.isEmpty());
        QStringList shown;
        // Turns each button into "value:enabled" by cutting the common prefix from its object
        // name: a disabled "detailsAction_done" becomes "done:0".
        if (section)
            for (QPushButton *p : section->findChildren<QPushButton *>())
                shown << p->objectName().mid(QString("detailsAction_").size()) + (p->isEnabled() ? ":1" : ":0");
        QCOMPARE(shown, buttons);
        // The three underscores in the name are the prefix's last one followed by the two that
        // open "__sale__".
        if (sale && section)
            QCOMPARE(section->findChild<QPushButton *>("detailsAction___sale__")->text(), QString("Dodaj prodaju"));
    }

    // The blocks share one backend and build on each other: declining must leave r1 pending, or
    // the second block would have nothing to confirm. Each block opens its own window, so a
    // snackbar or dialog of one step is not taken for that of another.
    void statusFlow() {
        DetailsBackend b;
        {
            // "Ne" writes nothing.
            Shown s(b, "r1");
            QVERIFY(click(s.action("confirmed")));
            // Dialogs are looked up without a root, by object name, because they appear some time
            // after the click and lie outside the page.
            QVERIFY(click(waitForWidget<QPushButton>("dialogAction_no")));
            QVERIFY(waitFor([] { return platform::ModalOverlay::openOverlays().isEmpty(); }));
            // A closed dialog does not prove that nothing was sent. Waiting for the backend to
            // settle first means that a write on its way would show in the status read next.
            QVERIFY(b.settled());
            QCOMPARE(statusOf(b, "r1"), QString("pending"));
        }
        {
            // "Da" accepts; the page shows the change once the query delivers it.
            Shown s(b, "r1");
            QVERIFY(b.settled());
            // Makes sure that no text from the declined dialog is still around; otherwise the wait
            // after the click could find the old label and check that one.
            auto *text = findWidget<QLabel>("statusChangeText");
            QVERIFY(!text);
            QVERIFY(click(s.action("confirmed")));
            text = waitForWidget<QLabel>("statusChangeText");
            QVERIFY(text);
            QCOMPARE(text->text(), QString::fromUtf8("Sa Na čekanju na Potvrđena"));
            QVERIFY(click(waitForWidget<QPushButton>("dialogAction_yes")));
            // The snackbar is awaited before the document is read, since it reports the outcome of
            // the write. The pill needs a wait of its own afterwards, because it follows the live
            // query and not the click.
            QCOMPARE(s.snack(), QString::fromUtf8("Status promijenjen u: Potvrđena"));
            QCOMPARE(statusOf(b, "r1"), QString("confirmed"));
            QVERIFY(
                waitFor([&] { return s.labels("detailsStatusPill") == QStringList{QString::fromUtf8("POTVRĐENA")}; }));
        }
        {
            // Cancelling asks for a reason, goes through the server and leaves the page.
            Shown s(b, "r5");
            // r5 has already started, and a confirmed reservation can still be cancelled then.
            QVERIFY(click(s.action("cancelled")));
            QVERIFY(click(waitForWidget<QPushButton>("dialogAction_yes")));
            QVERIFY(click(waitForWidget<QWidget>("cancelReason_1")));
            QCOMPARE(s.snack(), QString("Status promijenjen u: Otkazana"));
            // Cancelling takes the details page off the navigator and leaves the empty one below.
            // The document stays, with its new status, unlike a removed block.
            QVERIFY(waitFor([&] { return s.navigator->count() == 1; }));
            QCOMPARE(statusOf(b, "r5"), QString("cancelled"));
        }
        {
            // Reopening a reservation finished today.
            Shown s(b, "r4");
            // Works because r4 was finished today; a finished reservation of an earlier day offers
            // no such button, as actionsByStatus shows.
            QVERIFY(click(s.action("confirmed")));
            QVERIFY(click(waitForWidget<QPushButton>("dialogAction_yes")));
            QCOMPARE(s.snack(), QString::fromUtf8("Status promijenjen u: Potvrđena"));
            QCOMPARE(statusOf(b, "r4"), QString("confirmed"));
        }
    }

    // Cancels first and confirms second on the same page, so it also shows that the button still
    // works after a cancelled dialog.
    void removingTheBlock() {
        DetailsBackend b;
        Shown s(b, "r3");
        QVERIFY(click(s.action("__delete_block__")));
        QVERIFY(click(waitForWidget<QPushButton>("dialogAction_cancel")));
        QVERIFY(b.settled());
        QVERIFY(b.fields(path("r3")));
        QVERIFY(click(s.action("__delete_block__")));
        QVERIFY(click(waitForWidget<QPushButton>("dialogAction_confirm")));
        QCOMPARE(s.snack(), QString::fromUtf8("Blok je uklonjen i vrijeme je ponovo dostupno."));
        QVERIFY(waitFor([&] { return s.navigator->count() == 1; }));
        // Removing a block deletes its document instead of giving it another status, so there must
        // be nothing left to read.
        QVERIFY(!b.fields(path("r3")));
    }

    // The services preview reads only this business's used slots, and says so when it cannot.
    void servicesPreviewGuards_data() {
        // `change` is laid over the data of r2. An empty map leaves the reservation as it is,
        // which is the case that must produce a plan.
        QTest::addColumn<QVariantMap>("change");
        QTest::addColumn<QString>("failure");  // empty: a plan
        QTest::newRow("own day") << QVariantMap{} << "";
        QTest::newRow("no city slug") << QVariantMap{{"citySlug", ""}} << "Nedostaju podaci za pregled plana pribora.";
        QTest::newRow("another city") << QVariantMap{{"citySlug", "mostar"}}
                                      << "Nedostaju podaci za pregled plana pribora.";
        QTest::newRow("a path as day") << QVariantMap{{"usedSlotsDocId", "../../x"}}
                                       << "Nedostaju podaci za pregled plana pribora.";
    }
    void servicesPreviewGuards() {
        QFETCH(QVariantMap, change);
        QFETCH(QString, failure);
        DetailsBackend b;
        // Switches equipment on in the business document after the backend has been built with an
        // empty "ft". The first row gets a plan, so the preview works with this later value.
        b.cloud().seed(kAlpha, {{"name", "Salon Alfa"}, {"ft", QVariantMap{{"eq", true}}}});
        Shown s(b, "r2");
        // A copy of what the page holds. The changes below alter the argument of the preview
        // alone, neither the page nor the stored reservation.
        QVariantMap data = *s.page->currentData();
        for (auto it = change.cbegin(); it != change.cend(); ++it) data.insert(it.key(), it.value());
        // The pick brings its own duration and equipment, one laser for 30 minutes, so the
        // expected plan has exactly one entry.
        booking::ServicePick pick;
        pick.id = "s1";
        pick.name = "Laser";
        pick.durationMin = 30;
        pick.equipment.insert("laser", 1);
        QString error;
        std::optional<booking::EquipmentPlanV2Result> plan;
        // await rethrows what the task threw. It is caught here so that the message can be
        // compared, and so that a failure in the row that expects a plan is printed with its text.
        try {
            plan = await(s.page->previewEditedServicesPlan(data, {pick}));
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        if (failure.isEmpty()) {
            QVERIFY2(plan.has_value(), qPrintable(error));
            QCOMPARE(plan->equipmentPlan.size(), 1);
        } else {
            // Only the end is compared, since the exception's text may put a prefix before the
            // message. When nothing was thrown, `error` is empty and the check fails, as it should
            // for these rows.
            QVERIFY2(error.endsWith(failure), qPrintable(error));
        }
    }

    void approvalQueues_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void approvalQueues() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        DetailsBackend b;
        // The count comes from the live query and has to be awaited. a1 is one of the two
        // consultation requests, so once both are there the health card count in the next line is
        // complete too and needs no wait.
        QVERIFY(waitFor([&] { return bookingApprovalPendingCount(b.listener(), "consultation") == 2; }));
        QCOMPARE(bookingApprovalPendingCount(b.listener(), "health_card"), 1);
        QWidget window;
        window.resize(900, 1000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString suffix = dark ? "_dark" : "_light";
        showBookingApprovalQueueSheet(&window, b.context(), b.listener(), kPath, "health_card", 3);
        auto *sheet = waitForWidget<detail::BookingApprovalQueueSheet>("bookingApprovalQueueSheet");
        QVERIFY(sheet);
        QVERIFY(!findWidget("approvalQueueLegacy", sheet));  // never in the health-card queue
        // The answers are kept in a separate collection from the reservations, so the sheet may
        // open before they arrive. Settling first gives the check for "no answers" a meaning.
        QVERIFY(b.settled());
        QVERIFY(!findWidget<QLabel>("healthCardNoAnswers", sheet));
        QVERIFY(click(waitForWidget<QPushButton>("healthCardToggle", sheet)));
        // In the health card queue the card also tells how the reservation's other requirement
        // stands; for a1 the consultation is still pending.
        QCOMPARE(findWidget<QLabel>("approvalContext", sheet)->text(), QString("Konsultacija: pending"));
        QVERIFY(!savePicture(&window, "approval_queue_health" + suffix).isEmpty());
        platform::ModalOverlay::dismissAll();
        // Both queues use the same object name for their sheet. Without waiting for the first to
        // go, the next lookup could return the sheet that is closing.
        QVERIFY(waitFor([] { return platform::ModalOverlay::openOverlays().isEmpty(); }));

        bool legacyOpened = false;
        showBookingApprovalQueueSheet(&window, b.context(), b.listener(), kPath, "consultation", 2,
                                      [&legacyOpened] { legacyOpened = true; });
        sheet = waitForWidget<detail::BookingApprovalQueueSheet>("bookingApprovalQueueSheet");
        QVERIFY(sheet);
        // a2 is tomorrow at 9:00 and a1 the day after at 11:00, so the earlier appointment comes
        // first, against the order in which they were seeded.
        QStringList order;
        for (QLabel *l : sheet->findChildren<QLabel *>("approvalClient")) order << l->text();
        QCOMPARE(order, (QStringList{QString::fromUtf8("Dino Hadžić"), QString::fromUtf8("Selma Kovač")}));
        QVERIFY(!savePicture(&window, "approval_queue_consultation" + suffix).isEmpty());
        // The dark row ends with its pictures; the steps that approve a request run in the light
        // row alone.
        if (dark) return;

        // Rejecting needs a reason; leaving the dialog calls nothing.
        auto *card = findWidget("approvalCard_a2", sheet);
        // Rejecting with no reason entered must keep the dialog open. The queued events are
        // processed before looking, so a dialog about to close would already be gone.
        QVERIFY(click(findWidget<QPushButton>("approvalReject", card)));
        QVERIFY(click(waitForWidget<QPushButton>("dialogAction_reject")));
        QVERIFY(processQueued());
        QVERIFY(findWidget("rejectReasonDialog"));
        QVERIFY(click(waitForWidget<QPushButton>("dialogAction_cancel")));
        // The one overlay that remains is the queue sheet itself.
        QVERIFY(waitFor([] { return platform::ModalOverlay::openOverlays().size() == 1; }));
        // The card is looked up again instead of reusing `card`, since the sheet may have rebuilt
        // its cards meanwhile. An enabled button shows that the abandoned rejection did not leave
        // the card blocked.
        QVERIFY(findWidget<QPushButton>("approvalApprove", findWidget("approvalCard_a2", sheet))->isEnabled());

        // Approving asks nothing; the card leaves once the server's change arrives.
        QVERIFY(click(findWidget<QPushButton>("approvalApprove", findWidget("approvalCard_a2", sheet))));
        platform::Snackbar *snack = nullptr;
        QVERIFY(waitFor([&] { return (snack = platform::Snackbar::current(sheet)) != nullptr; }, 10000));
        QCOMPARE(snack->text(), QString("Zahtjev je odobren."));
        QVERIFY(waitFor([&] { return !findWidget("approvalCard_a2", sheet); }, 10000));
        // The approval is stored per requirement, under approvalReviews.consultation.status, so
        // this looks at the nested review and not at the reservation's own status.
        QCOMPARE(b.fields(path("a2"))
                     ->value("approvalReviews")
                     .toMap()
                     .value("consultation")
                     .toMap()
                     .value("status")
                     .toString(),
                 QString("approved"));

        QVERIFY(click(findWidget<QPushButton>("approvalQueueLegacy", sheet)));
        QVERIFY(waitFor([&] { return legacyOpened; }));
    }

    void overview_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void overview() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        DetailsBackend b;
        // The selection is stored under a key derived from the business path, so the test reads
        // the same setting the page writes.
        const QString key = overviewSelectionKey(kPath);
        QWidget window;
        window.resize(760, 900);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *navigator = new platform::Navigator(QStringLiteral("test"));
        layout->addWidget(navigator);
        auto *page = new ReservationsOverviewPage(b.context(), kPath);
        navigator->push(page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // No stored selection: every employee with reservations is selected and stored.
        QVERIFY(waitFor([&] { return page->selectedEmployeeIds() == QSet<QString>{"e1"}; }));
        QCOMPARE(b.context().settings().getStringList(key), std::optional<QStringList>(QStringList{"e1"}));
        // Looks the button up on each call, because the page may replace its tabs when data
        // arrives. While there is no such tab it gives an empty text, which lets waitFor go on
        // polling.
        const auto tabText = [page](int i) {
            auto *tab = findWidget<QPushButton>(QStringLiteral("overviewTab_%1").arg(i), page);
            return tab ? tab->text() : QString();
        };
        // The three are r1, a1 and a2: a reservation waiting for approval counts as pending. The
        // two confirmed ones are r2 and r5, while the block r3 and the finished r4 appear in
        // neither number.
        QVERIFY(waitFor([&] { return tabText(0) == QString::fromUtf8("Na čekanju (3)"); }));
        QCOMPARE(tabText(1), QString::fromUtf8("Potvrđene (2)"));
        const QString suffix = dark ? "_dark" : "_light";
        QVERIFY(!savePicture(&window, "reservations_overview_pending" + suffix).isEmpty());
        QVERIFY(click(findWidget<QPushButton>("overviewTab_1", page)));
        // Rows are named after the reservation's id. Waiting for r2 first makes the following
        // check on r1 meaningful, since by then the list has changed to the confirmed tab.
        QVERIFY(waitFor([&] { return findWidget("overviewRow_r2", page) != nullptr; }));
        QVERIFY(!findWidget("overviewRow_r1", page));
        QVERIFY(!savePicture(&window, "reservations_overview_confirmed" + suffix).isEmpty());
        if (dark) return;
        // A row opens the reservation's details over the overview.
        QVERIFY(click(findWidget("overviewRow_r2", page)));
        QVERIFY(waitFor([&] { return navigator->count() == 2; }));
        // The cast gives null if the navigator's top page is of another type, so this checks both
        // that a page was opened and which one.
        auto *details = qobject_cast<ReservationDetailsPage *>(navigator->topPage());
        QVERIFY(details);
        QCOMPARE(details->docId(), QString("r2"));
        navigator->maybePop();

        // The filter: choosing nobody empties both tabs and is stored as it is.
        QVERIFY(click(findWidget<QPushButton>("overviewEmployeesFilter", page)));
        QVERIFY(click(waitForWidget<QAbstractButton>("employeesFilterNone")));
        QVERIFY(click(waitForWidget<QPushButton>("employeesFilterApply")));
        QVERIFY(waitFor([&] { return tabText(0) == QString::fromUtf8("Na čekanju (0)"); }));
        // An empty list must stay distinct from no stored value at all. With nothing stored, the
        // page would select the employees with reservations again and undo the choice.
        QCOMPARE(b.context().settings().getStringList(key), std::optional<QStringList>(QStringList{}));
    }

    void overviewStoredSelection_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("selected");
        // e9 is neither an employee nor on any reservation, yet a stored selection is kept
        // unchanged and not replaced by the automatic one. The next row stores a plain string
        // under the same key, which is the wrong type and leads to the automatic selection of e1.
        QTest::newRow("kept as stored") << QVariant(QStringList{"e9"}) << QStringList{"e9"};
        QTest::newRow("unreadable counts as none") << QVariant(QString("e9")) << QStringList{"e1"};
    }
    void overviewStoredSelection() {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, selected);
        DetailsBackend b;
        const QString key = overviewSelectionKey(kPath);
        // The setter follows the type of the test value, so that the second row really stores a
        // string where the page expects a list.
        if (stored.typeId() == QMetaType::QStringList) b.context().settings().setStringList(key, stored.toStringList());
        else b.context().settings().setString(key, stored.toString());
        ReservationsOverviewPage page(b.context(), kPath);
        // The stored selection is read first and the reservations come from the query. Both must
        // be in before the comparison, otherwise an automatic selection made late would go
        // unnoticed.
        QVERIFY(waitFor([&] { return page.prefsLoaded(); }));
        QVERIFY(b.settled());
        QCOMPARE(page.selectedEmployeeIds(), QSet<QString>(selected.cbegin(), selected.cend()));
    }

    void segmentEditor_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void segmentEditor() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        // A fixed start at 9:00 makes the expected times exact: 30 + 30 + 15 minutes are 75,
        // ending at 10:15.
        const QDateTime base(QDate(2026, 3, 5), QTime(9, 0));
        QList<SegmentPlanEditorItem> items{
            {0, "Nanošenje", "Boja", "Lejla", "active", base, base.addSecs(30 * 60), {}},
            {1, "Djelovanje", "Boja", "", "passive", base.addSecs(30 * 60), base.addSecs(60 * 60), {}},
            {2, "", "Feniranje", "Mirza", "active", base.addSecs(60 * 60), base.addSecs(75 * 60), {}}};
        QWidget window;
        window.resize(900, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        std::optional<SegmentDurationEditRequest> result;
        bool done = false;
        runSegmentEditor(&window, items, &result, &done);
        auto *editor = waitForWidget<detail::SegmentedPlanEditorDialog>("segmentedPlanEditor");
        QVERIFY(editor);
        // Without a changed length there is nothing to save, so the button starts out disabled.
        QVERIFY(!editor->saveButton()->isEnabled());
        // The first segment is selected when the editor opens. One plus takes it from 30 to 45
        // minutes, so the total goes from 75 to 90 and the end from 10:15 to 10:30.
        QVERIFY(click(findWidget<QPushButton>("segmentEditorPlus", editor)));
        QCOMPARE(findWidget<QLabel>("segmentEditorNewLength", editor)->text(), QString("Novo trajanje: 45 min"));
        QCOMPARE(findWidget<QLabel>("segmentEditorSummary", editor)->text(),
                 QString::fromUtf8("Ukupno: 75 → 90 min • završetak 10:15 → 10:30"));
        QVERIFY(editor->saveButton()->isEnabled());
        QVERIFY(!savePicture(&window, dark ? "segment_editor_dark" : "segment_editor_light").isEmpty());
        QVERIFY(click(findWidget<QPushButton>("segmentEditorRow_2", editor)));  // a new selection drops the change
        // The third segment is 15 minutes long, which is one step, so it cannot be made shorter
        // and minus is disabled.
        QCOMPARE(editor->durationMin(), 15);
        QVERIFY(!findWidget<QPushButton>("segmentEditorMinus", editor)->isEnabled());
        QVERIFY(click(findWidget<QPushButton>("segmentEditorPlus", editor)));
        QVERIFY(click(editor->saveButton()));
        QVERIFY(waitFor([&] { return done; }));
        QVERIFY(result);
        // The request carries the segment's index and its new absolute length, 15 + 15 = 30, not
        // the difference. The change first tried on segment 0 is not part of it.
        QCOMPARE(result->segmentIndex, 2);
        QCOMPARE(result->newDurationMin, 30);
    }

    void workAllocationSheet_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void workAllocationSheet() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        // One service for 40 with an answer that has an extra price of 15, and 30 already given to
        // e2. What is left is 40 - 30 = 10, so the extra price is part of the 40 and not added to
        // it.
        const QVariantMap reservation{
            {"employeeId", "e1"},
            {"services", QVariantList{QVariantMap{{"id", "s1"},
                                                  {"name", "Boja"},
                                                  {"price", qint64(40)},
                                                  {"questionnaireAnswers",
                                                   QVariantList{QVariantMap{{"question", QString::fromUtf8("Dužina")},
                                                                            {"answer", "Duga"},
                                                                            {"extraPrice", qint64(15)}}}}}}},
            {"workAllocations", QVariantList{QVariantMap{{"employeeId", "e2"},
                                                         {"employeeName", "Mirza"},
                                                         {"amount", 30.0},
                                                         {"serviceIndex", qint64(0)},
                                                         {"serviceName", "Boja"},
                                                         {"componentLabel", "Cijela usluga"}}}}};
        QWidget window;
        window.resize(900, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(900, 1100);
        std::optional<QList<ReservationWorkAllocation>> result;
        bool done = false;
        runAllocationSheet(&window, reservation, &result, &done);
        auto *sheet = waitForWidget<detail::WorkAllocationSheet>("workAllocationSheet");
        QVERIFY(sheet);
        QCOMPARE(findWidget<QLabel>("workAllocationTotal", sheet)->text(),
                 QString::fromUtf8("Ukupno pomoćnim radnicima: 30.00 KM"));
        QVERIFY(click(findWidget<QPushButton>("workAllocationAdd", sheet)));
        auto *target = waitForWidget<QComboBox>("allocationTarget");
        QVERIFY(target);
        // Of the answer's 15 only 10 can still be given, so the field is filled with 10.00.
        target->setCurrentIndex(1);  // the answer: its extra price, capped by what is left
        QCOMPARE(findWidget<QLineEdit>("allocationAmount")->text(), QString("10.00"));
        QCOMPARE(findWidget<QLabel>("allocationRemaining")->text(), QString("Preostalo na usluzi: 10.00 KM"));
        // 12 is above the remaining 10. Submitting must keep the dialog open and name the limit,
        // so that the amount can be corrected in place.
        QVERIFY(typeText(findWidget<QLineEdit>("allocationAmount"), "12"));
        QVERIFY(click(findWidget<QPushButton>("allocationSubmit")));
        QCOMPARE(findWidget<QLabel>("allocationError")->text(), QString("Za ovu uslugu je preostalo 10.00 KM."));
        QVERIFY(!savePicture(&window, dark ? "work_allocation_dialog_dark" : "work_allocation_dialog_light").isEmpty());
        // A comma is accepted as the decimal separator and the text stays as typed; the result
        // further down holds 7.5.
        QVERIFY(typeText(findWidget<QLineEdit>("allocationAmount"), "7,5"));
        QCOMPARE(findWidget<QLineEdit>("allocationAmount")->text(), QString("7,5"));
        pressKey(findWidget<QLineEdit>("allocationAmount"), Qt::Key_Return);  // Enter submits too
        // The amount dialog lies over the allocation sheet. One overlay left means that the dialog
        // was accepted and the sheet is still open, now with a total of 30 + 7.5 = 37.50.
        QVERIFY(waitFor([] { return platform::ModalOverlay::openOverlays().size() == 1; }));
        QVERIFY(waitFor([&] {
            return findWidget<QLabel>("workAllocationTotal", sheet)->text() ==
                   QString::fromUtf8("Ukupno pomoćnim radnicima: 37.50 KM");
        }));
        QVERIFY(!savePicture(&window, dark ? "work_allocation_sheet_dark" : "work_allocation_sheet_light").isEmpty());
        QVERIFY(click(findWidget<QPushButton>("workAllocationSave", sheet)));
        QVERIFY(waitFor([&] { return done; }));
        QVERIFY(result);
        // The result is the whole new list and not just the addition: the stored share stays first
        // and the new one follows it. Its component type records that the answer was chosen as the
        // target instead of the service.
        QCOMPARE(result->size(), 2);
        QCOMPARE(result->at(1).amount, 7.5);
        QCOMPARE(result->at(1).componentType, QString("questionnaire_answer"));
        QCOMPARE(result->at(1).employeeId, QString("e2"));
    }

    void servicesPreviewWithoutEquipment() {
        DetailsBackend b;
        Shown s(b, "r2");
        // Here the equipment switch is off and no services are passed. The preview then ends
        // without a plan and without an exception, unlike the refusals in servicesPreviewGuards.
        const auto plan = await(s.page->previewEditedServicesPlan(*s.page->currentData(), {}));
        QVERIFY(!plan);
    }
    // "Uredi usluge" end to end: the sheet's services reach the server, which refuses what it
    // must and stores the plan the owner confirmed.
    void editServices_data() {
        QTest::addColumn<QVariantMap>("features");
        QTest::addColumn<bool>("bookedAfter");  // Lejla is booked from 10:30, right after r2
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<bool>("closeAtDialog");
        QTest::addColumn<QString>("snack");        // empty: none
        QTest::addColumn<QVariantList>("stored");  // the names stored; empty: unchanged
        const QVariantMap eq{{"eq", true}};
        QTest::newRow("no equipment, no plan dialog")
            << QVariantMap{} << false << QStringList{"s1"} << false
            << QString::fromUtf8("Rezervacija je uspješno uređena.") << QVariantList{QString::fromUtf8("Šišanje")};
        // Both services take 30 + 45 = 75 minutes, from 10:00 to 11:15, and run into the booking
        // that starts at 10:30. The refusal reaches the owner as the snackbar's text, and the
        // reservation must stay as it was.
        QTest::newRow("a taken longer time")
            << QVariantMap{} << true << QStringList{"s1", "s2"} << false
            << QString::fromUtf8(
                   "Greška pri uređivanju rezervacije: Bad state: Serverska izmjena "
                   "nije uspjela: Exception: Termin je u međuvremenu zauzet. Izaberite drugi.")
            << QVariantList{};
        QTest::newRow("equipment: the plan confirmed is stored")
            << eq << false << QStringList{"s2"} << false << QString::fromUtf8("Rezervacija je uspješno uređena.")
            << QVariantList{"Laser tretman"};
        // The page leaves while its dialog is still open, and the dialog is confirmed afterwards.
        // The edit must then neither be stored nor announced.
        QTest::newRow("page closed at the plan dialog")
            << eq << false << QStringList{"s2"} << true << QString() << QVariantList{};
    }
    void editServices() {
        QFETCH(QVariantMap, features);
        QFETCH(bool, bookedAfter);
        QFETCH(QStringList, picked);
        QFETCH(bool, closeAtDialog);
        QFETCH(QString, snack);
        QFETCH(QVariantList, stored);
        DetailsBackend b(features);
        b.cloud().seed(kAlpha + "/services/list", catalog());
        const QDate tomorrow = QDate::currentDate().addDays(1);
        if (bookedAfter) {
            // The day's used slots count in minutes from midnight: 630 is 10:30 and 660 is 11:00.
            // The lock id repeats the reservation, the employee and both limits, and is also the
            // key in the map "l".
            const booking::UsedSlotEmployeeLock lock{
                "r6_e1_630_660", "r6", "e1", tomorrow.toString(Qt::ISODate), 630, 660};
            // Both halves of a booking are seeded, the reservation itself and its lock in the
            // day's used slots, so that the two records agree.
            b.cloud().seed(path("r6"), reservation("confirmed", QDateTime(tomorrow, QTime(10, 30)), 30));
            b.cloud().seed(kAlpha + "/used_slots/" + tomorrow.toString(Qt::ISODate),
                           {{"l", QVariantMap{{lock.lockId, lock.toMap()}}}});
        }
        // Read before the page opens, so the rows that expect no change can compare the entire
        // document instead of single fields.
        const QVariantMap before = *b.fields(path("r2"));
        Shown s(b, "r2");
        QVERIFY(click(waitForWidget<QWidget>("detailsEditServicesCard", s.page)));
        for (const QString &id : picked) QVERIFY(click(waitForWidget<QWidget>("serviceTile_" + id)));
        QVERIFY(click(waitForWidget<QPushButton>("sheetPrimary")));

        // Stays empty when equipment is off. Further down this tells which kind of result to
        // check: the end time, or the equipment plan.
        QStringList confirmedPlan;
        if (features.value("eq").toBool()) {
            // The plan's texts are taken while the dialog is open, because the same section type
            // is shown on the page later and has to carry the same texts.
            QWidget *dialog = waitForWidget<QWidget>("newServicesPlanDialog");
            QVERIFY(dialog);
            confirmedPlan = texts(findWidget<detail::ReservationEquipmentPlanSection>(QString(), dialog));
            if (confirmedPlan.isEmpty())
                for (auto *section : dialog->findChildren<detail::ReservationEquipmentPlanSection *>())
                    confirmedPlan = texts(section);
            QVERIFY(!confirmedPlan.isEmpty());
            // Closes the page below the dialog. The confirm button is then found through `dialog`,
            // which does not depend on the page.
            if (closeAtDialog) QVERIFY(s.navigator->maybePop());
            QVERIFY(click(waitForWidget<QPushButton>("dialogAction_confirm", dialog)));
        } else {
            // Settling first gives a dialog that should not appear the time to do so, which makes
            // its absence a real result.
            QVERIFY(b.settled());
            QVERIFY(!findWidget<QWidget>("newServicesPlanDialog"));
        }
        // With no message expected there is nothing to wait for, so the backend's settling takes
        // that place before the snackbar is found absent and the document is read.
        if (snack.isEmpty()) {
            QVERIFY(b.settled());
            QVERIFY(!platform::Snackbar::current(&s.window));
        } else {
            QCOMPARE(s.snack(), snack);
        }
        const QVariantMap after = *b.fields(path("r2"));
        if (stored.isEmpty()) {
            QCOMPARE(after, before);
            return;
        }
        QCOMPARE(after.value("serviceNames").toList(), stored);
        if (confirmedPlan.isEmpty()) {
            // s1 lasts 30 minutes, so the end computed from the new services is 10:00 + 30 =
            // 10:30.
            QCOMPARE(after.value("endAt"), ts(QDateTime(tomorrow, QTime(10, 30))));
            return;
        }
        // What the page shows once the stored reservation arrives is what the owner confirmed.
        QWidget *card = nullptr;
        // The card appears only after the stored plan has come back through the live query, since
        // r2 was seeded without equipment.
        QVERIFY(waitFor([&] { return (card = findWidget("detailsEquipmentCard", s.page)) != nullptr; }, 10000));
        QStringList shown;
        for (auto *section : card->findChildren<detail::ReservationEquipmentPlanSection *>()) shown = texts(section);
        QCOMPARE(shown, confirmedPlan);
        const QString day = tomorrow.toString(Qt::ISODate);
        // The laser is taken in quarter hours: 45 minutes from 10:00 give the keys 10:00, 10:15
        // and 10:30, and 10:45 is free again. The 0 after "laser" is the unit's index, and the day
        // is part of the key.
        const QVariantList keys{"res_laser_0|" + day + "|10:00", "res_laser_0|" + day + "|10:15",
                                "res_laser_0|" + day + "|10:30"};
        QCOMPARE(after.value("usedEquipmentKeys").toList(), keys);
    }

    // "Završi" with work allocation on: the allocation sheet comes first; closing it changes
    // nothing, saving it stores the parts and then the status.
    void finishAsksForTheWorkAllocation_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("sheet closed") << false;
        QTest::newRow("sheet saved") << true;
    }
    void finishAsksForTheWorkAllocation() {
        QFETCH(bool, save);
        DetailsBackend b({{"wa", true}});
        const QVariantList services{
            QVariantMap{{"id", "s1"}, {"name", "Boja"}, {"price", qint64(40)}, {"durationMin", qint64(30)}}};
        // r7 started at 00:05 today and is confirmed, so finishing it is allowed. It is seeded
        // after the backend's first wait, so the page gets it through the live query; hence the
        // wait for an enabled button below.
        b.cloud().seed(path("r7"), reservation("confirmed", QDateTime(QDate::currentDate(), QTime(0, 5)), 30,
                                               {{"services", services}}));
        Shown s(b, "r7");
        QVERIFY(waitFor([&] { return s.action("done") && s.action("done")->isEnabled(); }, 10000));
        // The session's store arrives too and redraws the page.
        QVERIFY(waitFor([&] { return b.context().session().selectedStore().has_value(); }));
        QVERIFY(b.settled());
        // The button is looked up anew after the redraw. A pointer kept from the earlier wait
        // could belong to a widget that has been replaced.
        QVERIFY(click(s.action("done")));
        QVERIFY(click(waitForWidget<QPushButton>("dialogAction_yes")));
        auto *sheet = waitForWidget<detail::WorkAllocationSheet>("workAllocationSheet");
        QVERIFY(sheet);
        if (!save) {
            // Yes was already answered to the status question, so closing the sheet has to stop
            // the whole step: no message, no new status and no allocations.
            QVERIFY(click(findWidget<QPushButton>("workAllocationCancel", sheet)));
            QVERIFY(b.settled());
            QVERIFY(!platform::Snackbar::current(&s.window));
            QCOMPARE(statusOf(b, "r7"), QString("confirmed"));
            QVERIFY(!b.fields(path("r7"))->contains("workAllocations"));
            return;
        }
        QVERIFY(click(findWidget<QPushButton>("workAllocationAdd", sheet)));
        // The employee and the target are left at their defaults, e2 and the service as a whole,
        // which the checks at the end confirm. 15 is within the service's price of 40.
        QVERIFY(typeText(waitForWidget<QLineEdit>("allocationAmount"), "15"));
        QVERIFY(click(findWidget<QPushButton>("allocationSubmit")));
        QVERIFY(waitFor([] { return platform::ModalOverlay::openOverlays().size() == 1; }));
        QVERIFY(click(findWidget<QPushButton>("workAllocationSave", sheet)));
        // The message about the saved allocation comes first. The status is written as a second
        // step, so it is awaited separately instead of being read right after the snackbar.
        QCOMPARE(s.snack(), QString::fromUtf8("Podjela rada je sačuvana."));
        QVERIFY(waitFor([&] { return statusOf(b, "r7") == "done"; }, 10000));
        const QVariantList parts = b.fields(path("r7"))->value("workAllocations").toList();
        QCOMPARE(parts.size(), 1);
        const QVariantMap part = parts[0].toMap();
        QCOMPARE(part.value("employeeId").toString(), QString("e2"));
        QCOMPARE(part.value("amount").toDouble(), 15.0);
        QCOMPARE(part.value("serviceIndex").toLongLong(), 0);
        QCOMPARE(part.value("componentType").toString(), QString("service"));
    }
};

ZD_REGISTER_TEST(TestReservationDetailsPage)
#include "shared/base/business_path.h"
#include "tst_reservation_details_page.moc"
