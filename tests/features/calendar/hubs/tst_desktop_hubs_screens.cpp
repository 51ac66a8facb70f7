// The desktop calendar's hubs over the demo salon on the real backend, the clock on the demo
// week's Monday morning: the header strip's counts from the live reservations, the chats hub
// with archive and undo, the consultations and approval queues, the manual calls sheet with
// its stored marks; and their pictures.
#include "cloud/cli/demo_seed.h"
#include "cloud/functions/function_host.h"
#include "core/app_context.h"
#include "core/theme/apply_app_theme.h"
#include "features/calendar/day/calendar_header_strip.h"
#include "features/calendar/day/calendar_slots_desktop_page.h"
#include "features/calendar/hubs/desktop_chats_hub_sheet.h"
#include "features/calendar/hubs/manual_calls_sheet.h"
#include "platform/desktop/clock.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

using namespace testsupport;
using namespace calendar;
using namespace calendar::detail;

namespace {

// The one date everything hangs on: the fake clock, the demo seed and the fixtures all count from
// it. The expected text "11.03.2025." in the manual calls test is this day plus one, so moving it
// means changing that text too.
const QDate kMonday(2025, 3, 10);
// City collection and business id together name the salon for the document paths and for the
// page's BusinessPath. Both uses must agree, or documents seeded by a test would lie outside the
// salon the page shows.
const QString kCity = QStringLiteral("business_banja_luka");
const QString kBusiness = QStringLiteral("demo-salon");

// Wraps the time as docs::Timestamp, so the stored field has the backend's own timestamp type and
// not a plain QDateTime.
QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }
// For example, pathOf("CONS1") gives business_banja_luka/demo-salon/reservations_slots/CONS1.
QString pathOf(const QString &id) { return kCity + "/" + kBusiness + "/reservations_slots/" + id; }

// A consultation of Monday afternoon, open, with two messages the owner has not read.
QVariantMap openConsultation() {
    // Runs from 16:00 to 16:30, as 1800 seconds are added for the end.
    const QDateTime start(kMonday, QTime(16, 0));
    return {{"status", "consultation_active"},
            {"consultation", true},
            {"consultationStatus", "consultation_active"},
            {"clientName", "Lejla K."},
            {"startAt", ts(start)},
            {"endAt", ts(start.addSecs(1800))},
            {"chat", true},
            {"chat_messages",
             QVariantMap{{"c1", QVariantMap{{"text", "Koja boja bi mi pristajala?"}, {"sender", "client"}}}}},
            {"chat_unread", QVariantMap{{"owner", 2}}},
            {"services", QVariantList{QVariantMap{{"name", "Balayage"}}}},
            {"updatedAt", ts(QDateTime(kMonday, QTime(8, 0)))}};
}

// A reservation waiting for the owner's review of `type`.
QVariantMap approvalPending(const QString &type, int hour) {
    // Falls on Tuesday, a day after the clock's today; `hour` lets several pending reservations
    // stand at different times.
    const QDateTime start(kMonday.addDays(1), QTime(hour, 0));
    // The same `type` is listed as a requirement and keyed in the reviews as pending.
    // "consultation" makes the reservation count on the consultations button, "health_card" on the
    // health cards button.
    return {{"status", "approval_pending"},
            {"approvalRequirements", QVariantList{type}},
            {"approvalReviews", QVariantMap{{type, QVariantMap{{"status", "pending"}}}}},
            {"clientName", "Dino"},
            {"startAt", ts(start)},
            {"endAt", ts(start.addSecs(1800))}};
}

// One signed-in owner with the desktop page open. It is made as a local in a test, so it is gone
// before cleanup() resets the cloud it runs on.
struct Screen {
    explicit Screen(TestCloud &cloud, bool dense) : ctx(cloud) {
        // A failed sign-in leaves page null. loaded() then returns false, so a test must check
        // loaded() before it uses shell(), controller() or hub(), which dereference page
        // unchecked.
        if (!ctx.signIn(kOwner)) return;
        page = std::make_unique<CalendarSlotsDesktopPage>(
            ctx.context(), CalendarSlotsDesktopValues{base::BusinessPath::fromCityCollection(kCity, kBusiness), "Demo",
                                                      "frizerski-salon", "Frizerski salon", dense});
        page->resize(1400, 900);
        page->show();
    }
    // Sheets and snack bars go before the window they lie over.
    ~Screen() {
        platform::ModalOverlay::dismissAll();
        if (page) platform::Snackbar::clear(page.get());
        // Runs the work queued by the closing sheets while the page and the context still exist;
        // the members are destroyed after this body ends.
        processQueued();
    }
    CalendarSlotsDesktopShell &shell() const { return *page->shell(); }
    CalendarSlotsDesktopController &controller() const { return shell().controller(); }
    // Waits up to ten seconds for the loading to end with at least one reservation present, so a
    // salon without reservations counts as not loaded. The final processQueued() lets queued
    // updates run before the test looks at the page.
    bool loaded() {
        return page && waitFor([&] { return !controller().loading && !controller().reservations.isEmpty(); }, 10000) &&
               processQueued();
    }
    // Finds the button by its object name and gives null when there is none by that name.
    detail::HubIconButton *hub(const QString &name) const { return page->findChild<detail::HubIconButton *>(name); }
    // Gives an empty string while no snack bar is shown, so a waitFor comparing it with a text
    // simply keeps waiting.
    QString snackText() const {
        auto *snack = platform::Snackbar::current(page.get());
        return snack ? snack->text() : QString();
    }

    // Declared before page and therefore destroyed after it: the page is built on this context and
    // must not outlive it.
    TestContext ctx;
    std::unique_ptr<CalendarSlotsDesktopPage> page;
};

// Lists reservations and not blocks: blocks sharing a document count once. Tuesday blocks of A, A
// and B give the two ids A and B, in order of first appearance, which is the count the manual
// calls badge is compared with.
QStringList docIdsOn(const QList<ReservationBlock> &blocks, const QDate &day) {
    QStringList ids;
    for (const auto &b : blocks)
        if (b.start.date() == day && !ids.contains(b.docId)) ids << b.docId;
    return ids;
}

}  // namespace

// QtTest runs init() and cleanup() around each test and each data row, so every run starts with a
// freshly seeded cloud. The object itself is shared by them all, which is why init() also empties
// the recorded calls.
class TestDesktopHubsScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    // Arguments in call order. A call is added before the failure check, so refused calls are
    // recorded too.
    QList<QVariantMap> m_archiveCalls;
    // Empty lets calls through to the real handler. It is read at each call, so a test can set it
    // halfway.
    QString m_archiveFailure;

    // Records the archive calls the desk makes (and fails them while a failure is set).
    void recordArchiveCalls() {
        cloud::FunctionRegistry &registry = m_cloud->server().part<cloud::FunctionHost>()->registry();
        const QString name = QStringLiteral("reservation_set_chat_archived");
        // Copied out before add() puts the recording handler under the same name. The result of
        // find() is dereferenced at once, so the function has to be registered already.
        const cloud::FunctionHandler real = registry.find(name)->handler;
        // `real` is captured by value because the handler lives on in the registry after this
        // method returns.
        registry.add(name, [this, real](const cloud::FunctionCall &call) -> QVariant {
            m_archiveCalls.append(call.args());
            // Throws before the real handler runs, so a refused call leaves the stored chat as it
            // was.
            if (!m_archiveFailure.isEmpty()) throw docs::DocsError("unavailable", m_archiveFailure);
            return real(call);
        });
    }

private slots:
    void init() {
        // Set before the cloud and the page exist, so both see the same Monday, 8:30. "Tomorrow"
        // on the manual calls sheet is then Tuesday.
        platform::Clock::setNowForTesting([] { return QDateTime(kMonday, QTime(8, 30)); });
        // The expected texts in the tests are Bosnian, so the language must not depend on the
        // machine that runs them.
        QLocale::setDefault(QLocale(QLocale::Bosnian, QLocale::LatinScript, QLocale::BosniaAndHerzegowina));
        m_cloud = std::make_unique<TestCloud>();
        cloud::DemoSeed::Options options;
        options.ownerEmail = kOwner;
        // Must be the clock's date, or the demo week would not lie around the day the page opens
        // on.
        options.today = kMonday;
        m_cloud->seedAll(cloud::DemoSeed::documents(options));
        // Screen signs in with this account; its address is also the owner's in the seeded salon.
        createAccount(m_cloud->server(), kOwner, kPassword);
        m_archiveCalls.clear();
        m_archiveFailure.clear();
        // Has to follow the making of m_cloud, as it wraps the handler in that new server's
        // registry.
        recordArchiveCalls();
    }
    // Also runs after a failed check, which leaves its test early, so open sheets, the dark theme
    // or another locale never reach the next test.
    void cleanup() {
        platform::ModalOverlay::dismissAll();
        processQueued();
        core::applyAppTheme(false);
        // The sheets are dismissed and the queue is run first, so that leftover work still finds
        // its cloud.
        m_cloud.reset();
        QLocale::setDefault(QLocale::c());
        platform::Clock::setNowForTesting({});
    }

    // Counts from the seeded reservations; the manual calls hub only in the dense layout; a
    // reservation marked as called elsewhere leaves the count.
    void headerCountsFollowTheLiveReservations() {
        m_cloud->seed(pathOf("CONS1"), openConsultation());
        m_cloud->seed(pathOf("APC1"), approvalPending("consultation", 10));
        m_cloud->seed(pathOf("APH1"), approvalPending("health_card", 11));
        m_cloud->seed(pathOf("APH2"), approvalPending("health_card", 12));
        {
            // The braces close this first screen before the dense one opens on the same cloud.
            Screen standard(*m_cloud, false);
            QVERIFY(standard.loaded());
            QVERIFY(!standard.hub("hubManualCalls")->isVisible());
        }

        Screen s(*m_cloud, true);
        QVERIFY(s.loaded());
        // The two are CONS1, the open consultation, and APC1, the pending approval.
        QVERIFY(waitFor([&] { return s.hub("hubConsultations")->greenBadgeText() == "2"; }));
        // Red counts chats with unread messages, not the messages: CONS1 has two unread and adds
        // one.
        QCOMPARE(s.hub("hubConsultations")->redBadgeText(), QStringLiteral("1"));
        QCOMPARE(s.hub("hubHealthCards")->greenBadgeText(), QStringLiteral("2"));
        QCOMPARE(s.hub("hubHealthCards")->redBadgeText(), QString());
        // This is the demo salon's own chat. CONS1 has a chat as well but counts under
        // consultations, so the number stays at one.
        QCOMPARE(s.hub("hubChats")->greenBadgeText(), QStringLiteral("1"));
        QCOMPARE(s.hub("hubChats")->redBadgeText(), QStringLiteral("1"));
        const QStringList tuesday = docIdsOn(s.controller().reservations, kMonday.addDays(1));
        // Makes sure the comparison below rests on several reservations, not on an empty or nearly
        // empty day.
        QVERIFY(tuesday.size() > 3);
        QVERIFY(s.hub("hubManualCalls")->isVisible());
        // With the clock on Monday, the calls to make are for Tuesday's reservations.
        QCOMPARE(s.hub("hubManualCalls")->greenBadgeText(), QString::number(tuesday.size()));
        QCOMPARE(s.hub("hubManualCalls")->redBadgeText(), QString());

        const QString called = tuesday.first();
        // Written straight to the cloud, past the page, so the badge can drop only through the
        // live listener.
        m_cloud->commit({docs::WriteBuilder::update(pathOf(called), QVariantMap{{"manualCallCompleted", true}})});
        QVERIFY(
            waitFor([&] { return s.hub("hubManualCalls")->greenBadgeText() == QString::number(tuesday.size() - 1); }));
    }

    void chatsHubArchivesAndUndoes() {
        Screen s(*m_cloud, false);
        QVERIFY(s.loaded());
        QCOMPARE(s.shell().state().hubLists.activeChats().size(), 1);
        // A copy, since the live list changes while the chat is archived and restored below.
        const DesktopActiveChatEntry chat = s.shell().state().hubLists.activeChats().first();
        // Read by the owner: an archived chat with unread messages would stay among the active ones.
        m_cloud->commit({docs::WriteBuilder::update(pathOf(chat.docId), QVariantMap{{"chat_unread.owner", 0}})});
        // Waits until the page knows the chat is read; archiving earlier would leave it among the
        // active ones.
        QVERIFY(waitFor([&] { return s.hub("hubChats")->redBadgeText().isEmpty(); }));
        QVERIFY(click(s.hub("hubChats")));
        auto *sheet = waitForWidget<DesktopChatsHubSheet>(QStringLiteral("chatsHubSheet"));
        QVERIFY(sheet);
        QCOMPARE(findWidget<QLabel>("chatsHubTitle", sheet)->text(), QStringLiteral("Aktivni chatovi"));
        QCOMPARE(findWidget<QPushButton>("chatsHubActiveTab", sheet)->text(), QStringLiteral("Aktivni (1)"));
        QCOMPARE(findWidget<QPushButton>("chatsHubArchivedTab", sheet)->text(), QStringLiteral("Arhivirani (0)"));

        // Archiving sends the time of the chat the owner saw; the row moves when the listener
        // brings the server's change.
        QVERIFY(click(findWidget<QToolButton>("chatsHubArchive_" + chat.docId, sheet)));
        QVERIFY(waitFor([&] { return s.snackText() == QStringLiteral("Chat je arhiviran."); }));
        QCOMPARE(m_archiveCalls.size(), 1);
        // The expected time is 7:45 on Monday, the demo chat's last change. Comparing whole maps
        // also proves that no further argument is sent.
        QCOMPARE(m_archiveCalls[0],
                 (QVariantMap{{"reservationPath", pathOf(chat.docId)},
                              {"archived", true},
                              {"expectedChatUpdatedAtMs", QDateTime(kMonday, QTime(7, 45)).toMSecsSinceEpoch()}}));
        QVERIFY(
            waitFor([&] { return findWidget<QPushButton>("chatsHubArchivedTab", sheet)->text() == "Arhivirani (1)"; }));
        // A rebuilt list's widgets show on the next turn of the event loop.
        auto *empty = waitForWidget<QLabel>(QStringLiteral("chatsHubEmpty"), sheet);
        QVERIFY(empty);
        QCOMPARE(empty->text(), QStringLiteral("Trenutno nema aktivnih chatova."));

        // "Poništi" restores without a time.
        auto *undo = findWidget<QPushButton>("snackbarAction", platform::Snackbar::current(s.page.get()));
        QVERIFY(undo);
        QCOMPARE(undo->text(), QString::fromUtf8("Poništi"));
        QVERIFY(click(undo));
        QVERIFY(waitFor([&] { return s.snackText() == QString::fromUtf8("Chat je vraćen."); }));
        QCOMPARE(m_archiveCalls.size(), 2);
        // The map has no expectedChatUpdatedAtMs, unlike the archive call's.
        QCOMPARE(m_archiveCalls[1], (QVariantMap{{"reservationPath", pathOf(chat.docId)}, {"archived", false}}));
        QVERIFY(waitFor([&] { return findWidget<QPushButton>("chatsHubActiveTab", sheet)->text() == "Aktivni (1)"; }));

        // A refused call changes nothing and says so.
        platform::Snackbar::clear(s.page.get());
        // The server's own text is not what the owner reads: the snack bar checked below has its
        // own wording.
        m_archiveFailure = QStringLiteral("Chat je promijenjen.");
        // The active list was rebuilt when the chat came back, so its button is looked up anew
        // until it exists.
        QVERIFY(waitFor([&] { return findWidget<QToolButton>("chatsHubArchive_" + chat.docId, sheet) != nullptr; }));
        QVERIFY(click(findWidget<QToolButton>("chatsHubArchive_" + chat.docId, sheet)));
        QVERIFY(waitFor([&] {
            return s.snackText() == QString::fromUtf8("Chat nije promijenjen. Moguće je da je stigla nova poruka.");
        }));
        // The undo stored false here, and the refused call must leave that false in place.
        QCOMPARE(m_cloud->read(pathOf(chat.docId))->fields.value("chat_state").toMap().value("ownerArchived"),
                 QVariant(false));

        // A row closes the hub and opens its chat.
        platform::Snackbar::clear(s.page.get());
        QVERIFY(click(waitForWidget(QStringLiteral("hubChatRow_") + chat.docId, sheet)));
        QVERIFY(waitForWidget(QStringLiteral("ownerReservationChatSheet")));
        QVERIFY(waitFor([&] { return !findWidget<QWidget>(QStringLiteral("chatsHubSheet")); }));
    }

    void chatsHubSpeaksTheLocaleLanguage() {
        // Replaces the locale from init() before the page is built; cleanup() puts it back. For
        // German the hub shows English texts.
        QLocale::setDefault(QLocale(QLocale::German));
        Screen s(*m_cloud, false);
        QVERIFY(s.loaded());
        QVERIFY(click(s.hub("hubChats")));
        auto *sheet = waitForWidget<DesktopChatsHubSheet>(QStringLiteral("chatsHubSheet"));
        QVERIFY(sheet);
        QCOMPARE(findWidget<QLabel>("chatsHubTitle", sheet)->text(), QStringLiteral("Active chats"));
        QCOMPARE(findWidget<QPushButton>("chatsHubActiveTab", sheet)->text(), QStringLiteral("Active (1)"));
    }

    // Without waiting approvals the button opens the consultations; with one it opens the
    // approval queue, whose row for the older ones opens them.
    void consultationsOpenDirectlyOrThroughTheQueue() {
        // The demo salon brings no consultations of its own, so the first click shows the empty
        // text.
        Screen s(*m_cloud, false);
        QVERIFY(s.loaded());
        QVERIFY(click(s.hub("hubConsultations")));
        auto *empty = waitForWidget<QLabel>(QStringLiteral("consultationsEmpty"));
        QVERIFY(empty);
        QCOMPARE(empty->text(), QStringLiteral("Trenutno nema konsultacija ni upita."));
        platform::ModalOverlay::dismissAll();
        QVERIFY(processQueued());

        QVariantMap consultation = openConsultation();
        // A name holding markup, to check that the row shows the tags as typed characters.
        consultation.insert("clientName", "Lejla <b>K</b>");
        m_cloud->seed(pathOf("CONS1"), consultation);
        // The consultation was seeded while the page was open, so it has to arrive through the
        // listener before the button is pressed.
        QVERIFY(waitFor([&] { return s.shell().state().hubLists.activeConsultations().size() == 1; }));
        QVERIFY(click(s.hub("hubConsultations")));
        auto *row = waitForWidget(QStringLiteral("hubChatRow_CONS1"));
        QVERIFY(row);
        // The property holds the entire subtitle, whatever the label displays: service name and
        // state, joined by a bullet.
        QCOMPARE(findWidget<QLabel>("hubChatSubtitle", row)->property("fullText").toString(),
                 QString::fromUtf8("Balayage • Aktivno"));
        QCOMPARE(findWidget<QLabel>("hubChatBadge", row)->text(), QStringLiteral("2"));
        // The client's name is text, never markup.
        auto *title = findWidget<QLabel>("hubChatTitle", row);
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QVERIFY(title->text().startsWith("Lejla <b>"));
        // Qt renders a tooltip as rich text when it looks like markup, so the name must be escaped
        // there: <b> becomes &lt;b&gt;.
        QVERIFY(title->toolTip().contains("Lejla &lt;b&gt;K&lt;/b&gt;"));
        QVERIFY(click(row));
        QVERIFY(waitForWidget(QStringLiteral("ownerReservationChatSheet")));
        platform::ModalOverlay::dismissAll();
        QVERIFY(processQueued());

        m_cloud->seed(pathOf("APC1"), approvalPending("consultation", 10));
        QVERIFY(waitFor([&] { return s.hub("hubConsultations")->greenBadgeText() == "2"; }));
        QVERIFY(click(s.hub("hubConsultations")));
        auto *older = waitForWidget<QPushButton>(QStringLiteral("approvalQueueLegacy"));
        QVERIFY(older);
        // The one counted is CONS1; APC1 has its own card in the queue.
        QCOMPARE(older->text(), QStringLiteral("Stare konsultacije i upiti (1)"));
        QVERIFY(waitForWidget(QStringLiteral("approvalCard_APC1")));
        QVERIFY(click(older));
        QVERIFY(waitForWidget(QStringLiteral("consultationsSheet")));
        QVERIFY(waitFor([&] { return !findWidget(QStringLiteral("bookingApprovalQueueSheet")); }));
    }

    void healthCardsOpenTheirQueue() {
        m_cloud->seed(pathOf("APH1"), approvalPending("health_card", 11));
        Screen s(*m_cloud, false);
        QVERIFY(s.loaded());
        QVERIFY(click(s.hub("hubHealthCards")));
        auto *title = waitForWidget<QLabel>(QStringLiteral("approvalQueueTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Medicinski kartoni"));
        QVERIFY(waitForWidget(QStringLiteral("approvalCard_APH1")));
    }

    // A tick moves the entry at once and stores exactly the mark; an untick removes the time; a
    // mark on a deleted reservation moves back with its snack bar; a card opens its reservation.
    void manualCallsSheetStoresMarks() {
        // Dense, because the manual calls button is hidden in the standard layout.
        Screen s(*m_cloud, true);
        QVERIFY(s.loaded());
        QVERIFY(click(s.hub("hubManualCalls")));
        auto *sheet = waitForWidget<ManualCallsSheet>(QStringLiteral("manualCallsSheet"));
        QVERIFY(sheet);
        // A copy, so entries[0], [1] and [2] keep naming the same reservations while the sheet
        // moves its rows between tabs.
        const QList<DesktopManualCallEntry> entries = sheet->state().entries();
        const int n = int(entries.size());
        QVERIFY(n > 3);
        QTabWidget *tabs = sheet->tabs();
        QCOMPARE(tabs->tabText(0), QStringLiteral("Za pozvati (%1)").arg(n));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Pozvani (0)"));
        QCOMPARE(findWidget<QLabel>("manualCallsDay", tabs->widget(0))->text(),
                 QString::fromUtf8("Sutra · 11.03.2025."));
        QCOMPARE(findWidget<QLabel>("manualCallsEmptyCalled", tabs->widget(1))->text(),
                 QString::fromUtf8("Još nema označenih pozvanih klijenata."));

        const QString first = entries[0].block.docId;
        // The fields before the tick, kept to prove later that nothing but the mark was written.
        const QVariantMap before = m_cloud->read(pathOf(first))->fields;
        QVERIFY(click(findWidget<QCheckBox>("manualCallCheck_" + first, tabs->widget(0))));
        // Checked without waiting: the state changes with the click, before the write is finished.
        QVERIFY(sheet->state().isCompleted(first));
        QVERIFY(waitFor([&] { return tabs->tabText(1) == "Pozvani (1)"; }, 10000));
        // The stored document is read after saving ends; sooner, it could still be the old one.
        QVERIFY(waitFor([&] { return !sheet->state().isSaving(first); }));
        QVariantMap stored = m_cloud->read(pathOf(first))->fields;
        QCOMPARE(stored.value("manualCallCompleted"), QVariant(true));
        QVERIFY(docs::asTimestamp(stored.value("manualCallCompletedAt")));
        // A mark must not count as a change of the reservation itself, so updatedAt stays the
        // same.
        QCOMPARE(stored.value("updatedAt"), before.value("updatedAt"));
        // With the two mark fields taken out, the rest must equal the earlier fields exactly.
        stored.remove("manualCallCompleted");
        stored.remove("manualCallCompletedAt");
        QCOMPARE(stored, before);

        tabs->setCurrentIndex(1);
        // The called tab has its own check box for the entry, found once that list is rebuilt.
        QVERIFY(waitFor([&] { return findWidget<QCheckBox>("manualCallCheck_" + first, tabs->widget(1)) != nullptr; }));
        QVERIFY(click(findWidget<QCheckBox>("manualCallCheck_" + first, tabs->widget(1))));
        QVERIFY(waitFor([&] { return !sheet->state().isSaving(first); }));
        stored = m_cloud->read(pathOf(first))->fields;
        // Unticking stores false and does not remove the field; the time alone is removed.
        QCOMPARE(stored.value("manualCallCompleted"), QVariant(false));
        QVERIFY(!stored.contains("manualCallCompletedAt"));
        QCOMPARE(stored.value("updatedAt"), before.value("updatedAt"));

        // The reservation is gone meanwhile: the entry comes back to its tab.
        tabs->setCurrentIndex(0);
        const QString gone = entries[1].block.docId;
        m_cloud->commit({docs::WriteBuilder::remove(pathOf(gone))});
        // The sheet still offers the entry although its reservation is deleted, so the tick can be
        // made and its write can fail.
        QVERIFY(waitFor([&] { return findWidget<QCheckBox>("manualCallCheck_" + gone, tabs->widget(0)) != nullptr; }));
        QVERIFY(click(findWidget<QCheckBox>("manualCallCheck_" + gone, tabs->widget(0))));
        QVERIFY(waitFor([&] { return s.snackText() == QString::fromUtf8(ManualCallsSheet::kSaveFailedText); }));
        QCOMPARE(platform::Snackbar::current(s.page.get())->durationMs(), 4000);
        QVERIFY(!sheet->state().isCompleted(gone));
        // Back to the full n: the first entry was unticked and the deleted one has returned.
        QVERIFY(waitFor([&] { return tabs->tabText(0) == QStringLiteral("Za pozvati (%1)").arg(n); }));
        // The failed write must not bring the deleted reservation back as a document holding just
        // a mark.
        QVERIFY(!m_cloud->read(pathOf(gone)));

        // A card closes the sheet and opens its reservation on its day.
        const DesktopManualCallEntry third = entries[2];
        // Assigned inside the wait, as the tab may be rebuilt after the failed save and the card
        // found late.
        QWidget *card = nullptr;
        QVERIFY(waitFor(
            [&] { return (card = findWidget<QWidget>("manualCallCard_" + third.block.docId, tabs->widget(0))); }));
        QVERIFY(click(card, Qt::LeftButton, QPoint(card->width() / 3, card->height() / 2)));
        QVERIFY(waitFor([&] { return !findWidget(QStringLiteral("manualCallsSheet")); }));
        QVERIFY(s.controller().selectedReservation);
        QCOMPARE(s.controller().selectedReservation->docId, third.block.docId);
        // Tuesday: the calendar has moved from the clock's Monday to the reservation's day.
        QCOMPARE(s.controller().selectedDay, kMonday.addDays(1));
        QCOMPARE(s.controller().sideMode, DesktopSideMode::details);
    }

    // Each row is a run of its own with a new cloud, so the mark stored in the light run is absent
    // in the dark one.
    void pictures_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void pictures() {
        QFETCH(bool, dark);
        // Applied before the page is built; cleanup() returns to the light theme.
        core::applyAppTheme(dark);
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        m_cloud->seed(pathOf("CONS1"), openConsultation());
        // Starts from the open consultation and turns it into a pending enquiry without services,
        // with a two-digit unread count, so the picture shows two different rows.
        QVariantMap enquiry = openConsultation();
        enquiry.insert("clientName", "Amar H.");
        enquiry.insert("serviceOnDemand", true);
        enquiry.insert("consultationStatus", "consultation_pending");
        enquiry.insert("status", "consultation_pending");
        enquiry.insert("chat_unread", QVariantMap{{"owner", 12}});
        enquiry.remove("services");
        m_cloud->seed(pathOf("CONS2"), enquiry);
        Screen s(*m_cloud, true);
        QVERIFY(s.loaded());

        QVERIFY(click(s.hub("hubManualCalls")));
        auto *sheet = waitForWidget<ManualCallsSheet>(QStringLiteral("manualCallsSheet"));
        QVERIFY(sheet);
        const QString first = sheet->state().entries().first().block.docId;
        QVERIFY(click(findWidget<QCheckBox>("manualCallCheck_" + first, sheet->tabs()->widget(0))));
        // Otherwise the picture could catch the entry while its mark is still being saved.
        QVERIFY(waitFor([&] { return !sheet->state().isSaving(first); }));
        QVERIFY(processQueued());
        QVERIFY(!savePicture(s.page.get(), "desktop_hubs_manual_calls_dense_" + look).isEmpty());
        // Each sheet is closed before the next button is clicked, so no picture holds two of them.
        platform::ModalOverlay::dismissAll();
        QVERIFY(processQueued());

        QVERIFY(click(s.hub("hubChats")));
        QVERIFY(waitForWidget(QStringLiteral("chatsHubSheet")));
        // The picture is taken once the sheet has finished moving, not halfway through its
        // opening.
        QVERIFY(waitForAnimations(s.page->window()));
        QVERIFY(!savePicture(s.page.get(), "desktop_hubs_chats_" + look).isEmpty());
        platform::ModalOverlay::dismissAll();
        QVERIFY(processQueued());

        // No approvals are seeded here, so the button leads directly to the consultations and not
        // to the queue.
        QVERIFY(click(s.hub("hubConsultations")));
        QVERIFY(waitForWidget(QStringLiteral("consultationsSheet")));
        QVERIFY(waitForAnimations(s.page->window()));
        QVERIFY(!savePicture(s.page.get(), "desktop_hubs_consultations_" + look).isEmpty());
    }
};

// The class carries Q_OBJECT inside a .cpp file, so its generated .moc has to be included below,
// after the class is defined.
ZD_REGISTER_TEST(TestDesktopHubsScreens)

#include "shared/base/business_path.h"
#include "tst_desktop_hubs_screens.moc"
