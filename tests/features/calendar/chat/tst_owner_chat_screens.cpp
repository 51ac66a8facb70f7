// The owner's chat sheet over the real backend, opened through its one host: the conversation
// and its live update, the composer (Enter, Shift+Enter, the pending picture), deleting a
// message, the consultation row and its dialogs, the picture viewer and the client's page over
// the sheet; with their pictures in light and dark.

#include "chat_backend.h"

#include "core/app_context.h"
#include "core/theme/apply_app_theme.h"
#include "features/calendar/chat/owner_chat_bubbles.h"
#include "features/calendar/chat/owner_chat_client_page.h"
#include "features/calendar/chat/owner_reservation_chat_sheet.h"
#include "features/calendar/chat/owner_reservation_chat_view.h"
#include "features/calendar/common/slot_global_listener.h"
#include "features/clients/client_details_page.h"
#include "platform/docs/model/value.h"
#include "platform/docs/model/write_builder.h"
#include "platform/net/backend_settings.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "support/await_task.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

using namespace calendar;
using chattests::ChatBackend;
using chattests::kReservationPath;
using namespace testsupport;

namespace {

// One key ties three things together: the file below the media folder, the tail of the picture's
// URL and the message's imageKey. Its base name equals the message id that addPicture and
// deletingOwnMessagesOnly spell out, so a change here has to be made there too.
const QString kPictureKey = kAlpha + "/chat/r1/m_1700000000000_e24ff.jpg";

// Paints a 640x480 picture with a circle 300 pixels wide in its middle and encodes it in memory,
// so the tests need no picture file of their own. The background colour is the parameter, which
// lets a test tell its own picture from the stored one in the saved screens.
QByteArray jpeg(const QColor &color = QColor(0x4d, 0x8f, 0xac)) {
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.setBrush(QColor(0xff, 0xe0, 0xb2));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(320, 240), 150, 150);
    // The painter has to let go of the image before it is saved; the image must not be encoded
    // while a painter is still active on it.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Wraps the time as a docs::Timestamp, so that the field is stored with the document model's own
// time type and not as a QDateTime.
QVariant ts(const QDateTime &dt) { return QVariant::fromValue(docs::Timestamp::fromDateTime(dt)); }

// Today's reservation with the seeded chat, which the live query follows, plus the owner's
// captioned picture from yesterday.
QVariantMap todaysReservation(const QVariantMap &more = {}) {
    // Start, end and dateYmd all name the current day and have to stay in step. clientId and
    // clientUid differ on purpose: clientPageOverTheSheet checks which of the two the client's
    // page receives.
    QVariantMap extra{{"startAt", ts(QDateTime(QDate::currentDate(), QTime(10, 0)))},
                      {"endAt", ts(QDateTime(QDate::currentDate(), QTime(10, 45)))},
                      {"dateYmd", QDate::currentDate().toString(Qt::ISODate)},
                      {"clientId", "amra@mail.ba"},
                      {"clientUid", "u7"}};
    // insert() replaces a value already there, so an entry of `more` wins over the default of the
    // same name, and a new name such as "consultation" is simply added.
    for (auto it = more.cbegin(); it != more.cend(); ++it) extra.insert(it.key(), it.value());
    return extra;
}

// Puts the file into the media folder first and then records the message, so the picture can
// already be fetched when the message appears. A failed QVERIFY in this helper marks the test as
// failed but returns from the helper only; the calling test goes on.
void addPicture(ChatBackend &b) {
    const QString path = b.cloud().dataDir() + "/media/" + kPictureKey;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(jpeg());
    file.close();
    // The field path names one entry inside the chat_messages map, so the update adds this message
    // and leaves the seeded ones alone: three seeded messages become the four that the tests
    // count.
    const QList<QPair<docs::FieldPath, QVariant>> fields{
        {docs::FieldPath{"chat_messages", "m_1700000000000_e24ff"},
         QVariantMap{{"imageUrl", platform::BackendSettings::mediaUrl() + "/" + kPictureKey},
                     {"imageKey", kPictureKey},
                     {"text", "Ovakvu frizuru mislite?"},
                     {"sender", "owner"},
                     {"createdAt", ts(QDateTime(QDate::currentDate().addDays(-1), QTime(18, 30)))}}}};
    b.cloud().commit({docs::WriteBuilder::update(kReservationPath, fields)});
}

// Copies the reservation as it is stored at the moment of the call, so whatever the sheet should
// start with, such as addPicture's message, must be written before. The reservation has to exist,
// since the optional is dereferenced unchecked. conversationFollowsTheReservation needs the
// default unread count of 1 for its read mark; the other callers pass 0.
OwnerChatSheetRequest requestFor(ChatBackend &b, qint64 unread = 1) {
    OwnerChatSheetRequest r;
    r.reservationPath = kReservationPath;
    r.ownerUnread = unread;
    r.title = QString::fromUtf8("Amra Hodžić");
    r.subtitle = QString::fromUtf8("Danas 10:00 · Šišanje");
    r.reservationData = *b.fields(kReservationPath);
    return r;
}

// Collects the texts of the labels with this object name in the order of the widget tree.
// Visibility is judged relative to `root`, so a label that is hidden inside it is left out, while
// `root` itself need not be on the screen.
QStringList texts(const QString &name, QWidget *root) {
    QStringList out;
    for (QLabel *l : root->findChildren<QLabel *>(name))
        if (l->isVisibleTo(root)) out << l->text();
    return out;
}

// The desk's window with the chat sheet opened over it through the one opener.
struct OpenChat {
    QWidget window;
    // Borrowed from the sheet and not deleted here. It stays null when the window or the sheet did
    // not appear, and it must not be used once the sheet has been closed.
    OwnerReservationChatView *view = nullptr;
    // A failed QVERIFY here only leaves the constructor, so the test body still runs, with `view`
    // null. That is why the first test checks `view` before using it.
    OpenChat(ChatBackend &b, const OwnerChatSheetRequest &request) {
        window.resize(1100, 860);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        OwnerReservationChatSheet::open(b.ctx().context(), &window, request);
        auto *sheet = waitForWidget<OwnerReservationChatSheet>("ownerReservationChatSheet");
        QVERIFY(sheet);
        view = sheet->view();
    }
    // The destructor's body runs before the members are destroyed, so the overlays are taken down
    // while the window they lie over still exists.
    ~OpenChat() { platform::ModalOverlay::dismissAll(); }
    // Asked for anew at each call instead of being kept, since dialogs open and close over the
    // sheet while a test runs.
    QWidget *top() const { return platform::ModalOverlay::topWindowFor(&window); }
};

// Waits until the listener has reservation r1 in its data. Tests that expect the open sheet to
// follow later writes call this before opening it, so that a missing update cannot be blamed on a
// listener that had not started yet.
bool listenerHolds(ChatBackend &b) {
    return waitFor([&] { return b.ctx().context().get<SlotGlobalListener>().dataById("r1").has_value(); }, 10000);
}

}  // namespace

class TestOwnerChatScreens : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row, also after a failed one.
    // Without it a dark row would leave its theme, and an aborted test its overlays, to the test
    // that follows.
    void cleanup() {
        platform::ModalOverlay::dismissAll();
        core::applyAppTheme(false);
    }
    void conversationFollowsTheReservation_data();
    void conversationFollowsTheReservation();
    void composerSendsTextAndPicture();
    void failedSendsKeepWhatWasNotSent();
    void closeButtonOnlyWhereNothingElseCloses();
    void reusedViewMarksTheNextChatRead();
    void deletingOwnMessagesOnly();
    void consultationRow_data();
    void consultationRow();
    void inquiryRowFinishesAndCloses();
    void viewerAndBrokenPicture();
    void clientPageOverTheSheet();
};

// Qt Test finds the rows by the _data suffix, and QFETCH reads the column by its name, so "dark"
// here and the variable in the test must be spelled alike.
void TestOwnerChatScreens::conversationFollowsTheReservation_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Opens a chat with one unread message and follows it through the read mark, the layout of the
// groups and a message written by the client while the sheet is open.
void TestOwnerChatScreens::conversationFollowsTheReservation() {
    QFETCH(bool, dark);
    // The theme is set before the sheet is made, so the widgets are built in the colours that the
    // saved picture should show.
    core::applyAppTheme(dark);
    ChatBackend b(todaysReservation());
    addPicture(b);
    QVERIFY(listenerHolds(b));
    OpenChat chat(b, requestFor(b));
    QVERIFY(chat.view);
    // The first wait proves that the call went out, the second that its effect reached the stored
    // reservation; the number of calls alone would not show that the counter was cleared.
    QVERIFY(waitFor([&] { return b.calls("reservation_mark_chat_read") == 1; }));
    QVERIFY(waitFor([&] {
        return b.fields(kReservationPath)->value("chat_unread").toMap().value("owner") == QVariant(qint64(0));
    }));

    // Three seeded messages and the picture from addPicture.
    QCOMPARE(chat.view->messages().size(), 4);
    // The picture was added last but is dated yesterday at 18:30, so its day must come first: the
    // conversation follows createdAt, not the order of writing.
    const QString yesterday = QDate::currentDate().addDays(-1).toString("dd.MM.yyyy");
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    QCOMPARE(texts("chatDatePillText", chat.view), (QStringList{yesterday, today}));
    // Client label above each client group, tails on the last bubble of each group.
    QCOMPARE(texts("chatClientLabel", chat.view).size(), 2);
    // Three groups in all, two of them the client's by the labels counted above, which leaves one
    // group of the owner.
    QCOMPARE(chat.view->findChildren<QWidget *>("bubbleTail").size(), 3);
    QVERIFY(!findWidget("chatCloseButton", chat.view));  // a sheet of the ordinary layout
    // Found anew each time: the list is made again whenever the reservation changes.
    QVERIFY(waitFor([&] {
        auto *picture = findWidget<detail::ChatInlineImage>("chatInlineImage", chat.view);
        return picture && picture->state() == detail::ChatInlineImage::State::Loaded;
    }));
    // A picture taken while the sheet is still moving in would differ from run to run.
    QVERIFY(waitForAnimations(chat.top()));
    savePicture(chat.top(), dark ? "owner_chat_conversation_dark" : "owner_chat_conversation_light");

    // The client writes from outside the desk: the open sheet shows it without reopening.
    b.clientWrites("c3", QString::fromUtf8("Može li i pramenovi?"));
    // The four messages from before plus the new one. The write has to travel through the live
    // query first, so the count is waited for and not read at once.
    QVERIFY(waitFor([&] { return chat.view->messages().size() == 5; }, 10000));
    QCOMPARE(chat.view->messages().last().text, QString::fromUtf8("Može li i pramenovi?"));
    // The total since the sheet was opened is still one, although the reservation has changed
    // under the open view in the meantime.
    QCOMPARE(b.calls("reservation_mark_chat_read"), 1);  // the read mark is not repeated
}

// Takes one composer through a text with a line break, a picture that is removed again and a
// picture with a caption. The same spy serves both sends, because wait() returns on a new signal
// and not on one already counted.
void TestOwnerChatScreens::composerSendsTextAndPicture() {
    core::applyAppTheme(false);
    ChatBackend b(todaysReservation());
    QVERIFY(listenerHolds(b));
    OpenChat chat(b, requestFor(b, 0));
    auto *input = findWidget<QTextEdit>("chatInput", chat.view);
    QVERIFY(input);
    QCOMPARE(input->placeholderText(), QString::fromUtf8("Napiši poruku…"));

    // Shift+Enter breaks the line, Enter sends.
    input->setFocus();
    QTest::keyClicks(input, "Vidimo se");
    QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(input, "u 10");
    QCOMPARE(input->toPlainText(), QStringLiteral("Vidimo se\nu 10"));
    // Attached before Enter is pressed, so that the signal of this send cannot be missed.
    QSignalSpy sent(chat.view, &OwnerReservationChatView::sendFinished);
    QTest::keyClick(input, Qt::Key_Return);
    QVERIFY(sent.wait(10000));
    QCOMPARE(input->toPlainText(), QString());
    // sendFinished only tells that the send is over; the message comes back through the live
    // query, possibly later, so it gets a wait of its own. Three seeded messages and this one make
    // four.
    QVERIFY(waitFor([&] { return chat.view->messages().size() == 4; }, 10000));
    QCOMPARE(chat.view->messages().last().text, QStringLiteral("Vidimo se\nu 10"));

    // The prepared bytes are handed to the view directly, which keeps the choosing of a file out
    // of the test.
    core::PreparedUploadImage image;
    image.bytes = jpeg(QColor(0xc0, 0x6c, 0x84));
    chat.view->setPendingImage(image);
    QVERIFY(findWidget("chatPendingImage", chat.view));
    // The hint in the input changes while a picture is waiting, because the text then becomes its
    // caption.
    QCOMPARE(input->placeholderText(), QStringLiteral("Add a caption (optional)…"));
    savePicture(chat.top(), "owner_chat_pending_image_light");
    // Removing it and sending an empty input does nothing.
    QVERIFY(click("chatPendingRemove", chat.view));
    QVERIFY(!chat.view->hasPendingImage());
    // Kept as a number to compare with, since the text message sent above may already have been
    // counted.
    const int before = b.calls("reservation_add_chat_message");
    QVERIFY(click("chatSendButton", chat.view));
    // An unwanted send would go out asynchronously. Only after everything under way has come to
    // rest does an unchanged count mean that nothing was sent.
    QVERIFY(settle(b.ctx().context().firestore(), &b.ctx().context().auth()));
    QCOMPARE(b.calls("reservation_add_chat_message"), before);

    chat.view->setPendingImage(image);
    QTest::keyClicks(input, "Ova boja");
    QVERIFY(click("chatSendButton", chat.view));
    QVERIFY(sent.wait(10000));
    QVERIFY(!chat.view->hasPendingImage());
    QCOMPARE(input->toPlainText(), QString());
    // The picture arrives first, its caption right after.
    QVERIFY(waitFor(
        [&] { return chat.view->messages().size() == 5 && chat.view->messages().last().text == "Ova boja"; }, 10000));
    // The last message carries both the caption and the picture, so the two steps of the send end
    // in one message: four become five, not six.
    QVERIFY(!chat.view->messages().last().imageUrl.isEmpty());

    // The first sheet has to go before the second opens, because widgets are looked up by object
    // name and both sheets have the same one. chat.view must not be used from here on.
    platform::ModalOverlay::dismissAll();
    core::applyAppTheme(true);
    // requestFor reads the reservation again, so the dark sheet starts with the messages sent
    // above.
    OpenChat darkChat(b, requestFor(b, 0));
    darkChat.view->setPendingImage(image);
    QVERIFY(waitForAnimations(darkChat.top()));
    savePicture(darkChat.top(), "owner_chat_pending_image_dark");
}

// Fails the two server calls of a captioned picture one after the other. What stays in the
// composer must be exactly what the server has not recorded, so that pressing send again neither
// loses nor repeats anything.
void TestOwnerChatScreens::failedSendsKeepWhatWasNotSent() {
    ChatBackend b(todaysReservation());
    OpenChat chat(b, requestFor(b, 0));
    auto *input = findWidget<QTextEdit>("chatInput", chat.view);
    QSignalSpy sent(chat.view, &OwnerReservationChatView::sendFinished);
    core::PreparedUploadImage image;
    image.bytes = jpeg();

    // The picture is not recorded: the owner keeps both the caption and the picture.
    b.failFunction("reservation_add_chat_message", "Server nije dostupan.");
    chat.view->setPendingImage(image);
    QTest::keyClicks(input, "Ova boja");
    QVERIFY(click("chatSendButton", chat.view));
    QVERIFY(sent.wait(10000));
    // Nothing was recorded, so both parts stay and the next click can send them again as they are.
    QVERIFY(chat.view->hasPendingImage());
    QCOMPARE(input->toPlainText(), QStringLiteral("Ova boja"));
    auto *snack = platform::Snackbar::current(chat.view);
    QVERIFY(snack);
    QCOMPARE(snack->text(), QString::fromUtf8("Greška: Exception: Server nije dostupan."));
    // No file may remain in the media store for a picture that no message refers to.
    QCOMPARE(b.mediaFiles(), QStringList());

    // Recorded, but the caption failed: the picture leaves the composer, the text stays.
    b.failFunction("reservation_add_chat_message", QString());
    // The empty text in the call before lifts the first failure, so adding the message works again
    // and only the update that writes the caption fails now.
    b.failFunction("reservation_update_chat_message", "Server nije dostupan.");
    QVERIFY(click("chatSendButton", chat.view));
    QVERIFY(sent.wait(10000));
    // The picture is in the chat already; if it stayed pending, another click would add it a
    // second time.
    QVERIFY(!chat.view->hasPendingImage());
    QCOMPARE(input->toPlainText(), QStringLiteral("Ova boja"));
    // One call for each click: the refused one and the recorded one. The failed caption did not
    // add the picture again.
    QCOMPARE(b.calls("reservation_add_chat_message"), 2);
}

// Goes through three hosts: a view embedded in a panel, a view standing alone and the dense sheet.
void TestOwnerChatScreens::closeButtonOnlyWhereNothingElseCloses() {
    ChatBackend b(todaysReservation());
    OwnerReservationChatViewSpec spec;
    spec.reservationPath = kReservationPath;
    spec.title = "Amra";
    spec.reservationData = *b.fields(kReservationPath);
    spec.embedded = true;
    // The handler may be empty because only the presence of the button is checked. It is set for
    // both views, so `embedded` alone makes the difference between them.
    spec.onClose = [] {};
    OwnerReservationChatView embedded(b.ctx().context(), spec);
    embedded.show();
    QVERIFY(!findWidget("chatCloseButton", &embedded));  // the side panel's view
    QVERIFY(!findWidget("chatSubtitle", &embedded));     // a blank subtitle is not shown
    spec.embedded = false;
    OwnerReservationChatView alone(b.ctx().context(), spec);
    alone.show();
    QVERIFY(findWidget("chatCloseButton", &alone));

    OwnerChatSheetRequest dense = requestFor(b, 0);
    dense.dense = true;
    OpenChat chat(b, dense);
    // Pressing the button must really take the sheet away, not just be possible.
    QVERIFY(click("chatCloseButton", chat.view));
    QVERIFY(waitFor([&] { return !findWidget("ownerReservationChatSheet"); }));
}

// One view object is given a second reservation, as the side panel does. The read mark belongs to
// the reservation and not to the view's lifetime: it is sent once for each chat shown, not once
// for each update.
void TestOwnerChatScreens::reusedViewMarksTheNextChatRead() {
    ChatBackend b(todaysReservation());
    const QString second = kAlpha + "/reservations_slots/r2";
    // The second reservation gets the same seeded chat but an unread count of its own, so its mark
    // can be told from the first one's.
    QVariantMap r2 = ChatBackend::seededChat();
    r2.insert("status", "confirmed");
    r2.insert("chat_unread", QVariantMap{{"owner", qint64(2)}});
    b.cloud().seed(second, r2);
    OwnerReservationChatViewSpec spec;
    spec.reservationPath = kReservationPath;
    spec.ownerUnread = 1;
    spec.embedded = true;
    spec.reservationData = *b.fields(kReservationPath);
    OwnerReservationChatView view(b.ctx().context(), spec);
    view.show();
    // The first mark is waited for before the view is updated; otherwise the total at the end
    // could not show which update caused a call.
    QVERIFY(waitFor([&] { return b.calls("reservation_mark_chat_read") == 1; }));
    view.updateView(spec);  // newer data of the same chat: no second mark
    // Path, unread count and data change together, since the view takes all three from the same
    // spec.
    spec.reservationPath = second;
    spec.ownerUnread = 2;
    spec.reservationData = *b.fields(second);
    view.updateView(spec);  // the side panel now shows another reservation
    QVERIFY(
        waitFor([&] { return b.fields(second)->value("chat_unread").toMap().value("owner") == QVariant(qint64(0)); }));
    // One for r1 and one for r2. The update in between with the unchanged path, still with an
    // unread count of 1, added none.
    QCOMPARE(b.calls("reservation_mark_chat_read"), 2);
}

void TestOwnerChatScreens::deletingOwnMessagesOnly() {
    ChatBackend b(todaysReservation());
    addPicture(b);
    QVERIFY(listenerHolds(b));
    OpenChat chat(b, requestFor(b, 0));
    QVERIFY(waitFor([&] { return chat.view->messages().size() == 4; }));
    // Looks the row up by message id on each use, because the list is rebuilt when the reservation
    // changes and a kept pointer could be stale. Rows that are not visible are skipped. The result
    // is null when no row matches, hence the check before each click.
    const auto textOf = [&](const QString &id) -> QWidget * {
        for (auto *row : chat.view->findChildren<detail::MessageBubble *>("chatMessageRow"))
            if (row->isVisible() && row->message().id == id) return row->findChild<QLabel *>("chatMessageText");
        return nullptr;
    };
    // The right button on a message: the client's has no actions, the owner's offers deleting.
    QVERIFY(textOf("c1"));
    QVERIFY(click(textOf("c1"), Qt::RightButton));
    // Lets a menu that is opened through the event queue appear first; without this the check
    // below could pass merely because it ran too early.
    QVERIFY(processQueued());
    QVERIFY(!findWidget("chatDeleteAction"));

    QVERIFY(textOf("m_1700000000000_e24ff"));
    QVERIFY(click(textOf("m_1700000000000_e24ff"), Qt::RightButton));
    QVERIFY(waitForWidget("chatDeleteAction"));
    QVERIFY(click("chatDeleteAction"));
    auto *confirm = waitForWidget<QPushButton>("dialogAction_confirm");
    QVERIFY(confirm);
    QVERIFY(click(confirm));
    // Four messages less the deleted one, seen through the live query and not through the view's
    // own bookkeeping.
    QVERIFY(waitFor([&] { return chat.view->messages().size() == 3; }, 10000));
    QVERIFY(!QFileInfo::exists(b.cloud().dataDir() + "/media/" + kPictureKey));  // the server removed the file
}

void TestOwnerChatScreens::consultationRow_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Checks the consultation's buttons, the health card dialog and the cancelling in turn. Cancelling
// has to come last, since it closes the sheet the other steps need.
void TestOwnerChatScreens::consultationRow() {
    QFETCH(bool, dark);
    core::applyAppTheme(dark);
    const QString suffix = dark ? "_dark" : "_light";
    ChatBackend b(todaysReservation({{"consultation", true}}));
    // The card is stored under the client's uid, u7, as todaysReservation sets it. The entry in
    // the middle of the answers is a plain string and not a map; it must be passed over, so three
    // entries give two questions.
    b.cloud().seed(
        kAlpha + "/health_cards/u7",
        {{"status", "active"},
         {"answers", QVariantList{QVariantMap{{"question", "Alergije?"}, {"answerText", "Nema"}}, "nije odgovor",
                                  QVariantMap{{"question", "Trudnoća?"}, {"answerText", "Ne"}}}}});
    QVERIFY(listenerHolds(b));
    OpenChat chat(b, requestFor(b, 0));
    QVERIFY(findWidget("chatConsultationRow", chat.view));
    // The name is passed as the message, so a failure says which of the four buttons is missing.
    for (const char *name :
         {"chatClientButton", "chatHealthCardButton", "chatFinishConsultation", "chatCancelConsultation"})
        QVERIFY2(findWidget(name, chat.view), name);
    savePicture(chat.top(), "owner_chat_consultation" + suffix);

    QVERIFY(click("chatHealthCardButton", chat.view));
    auto *dialog = waitForWidget("healthCardDialog");
    QVERIFY(dialog);
    QCOMPARE(texts("healthCardQuestion", dialog), (QStringList{"Alergije?", QString::fromUtf8("Trudnoća?")}));
    savePicture(chat.top(), "owner_chat_health_card" + suffix);
    QVERIFY(click("dialogAction_close"));
    // The dialog lies over the sheet, so it must be gone before the button below it is clicked.
    QVERIFY(waitFor([&] { return !findWidget("healthCardDialog"); }));

    // "Otkaži" ends the consultation in both fields and closes the sheet; no exemption.
    QVERIFY(click("chatCancelConsultation", chat.view));
    QVERIFY(waitFor(
        [&] { return b.fields(kReservationPath)->value("consultationStatus") == QVariant("consultation_cancelled"); },
        10000));
    // The reservation itself stays stored with its new status, unlike the finished inquiry in the
    // next test, whose document disappears.
    QCOMPARE(b.fields(kReservationPath)->value("status").toString(), QStringLiteral("consultation_cancelled"));
    QVERIFY(waitFor([&] { return !findWidget("ownerReservationChatSheet"); }));
    QVERIFY(!b.fields(kAlpha + "/meta/whitelisted_clients"));
}

// The same consultation flag together with serviceOnDemand turns the row into an inquiry's: a
// single button, which removes the reservation and closes the sheet.
void TestOwnerChatScreens::inquiryRowFinishesAndCloses() {
    ChatBackend b(todaysReservation({{"consultation", true}, {"serviceOnDemand", true}}));
    OpenChat chat(b, requestFor(b, 0));
    QVERIFY(findWidget("chatFinishInquiry", chat.view));
    QVERIFY(!findWidget("chatHealthCardButton", chat.view));  // an inquiry has the one action
    QVERIFY(click("chatFinishInquiry", chat.view));
    // fields() gives no value once the document is gone, so this waits for the deletion itself.
    QVERIFY(waitFor([&] { return !b.fields(kReservationPath); }, 10000));
    QVERIFY(waitFor([&] { return !findWidget("ownerReservationChatSheet"); }));
}

// Opens the viewer without a chat sheet, first on a stored picture in both themes, then on two
// addresses that must end in the failed state.
void TestOwnerChatScreens::viewerAndBrokenPicture() {
    ChatBackend b(todaysReservation());
    addPicture(b);
    // Each pass has a window of its own that is destroyed at its end, so the viewer is closed and
    // waited out before the pass is over.
    for (const bool dark : {false, true}) {
        core::applyAppTheme(dark);
        QWidget window;
        window.resize(1000, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        detail::openImageViewer(&window, platform::BackendSettings::mediaUrl() + "/" + kPictureKey);
        auto *viewer = waitForWidget<detail::ChatImageViewer>("chatImageViewer");
        QVERIFY(viewer);
        QVERIFY(waitFor([&] { return viewer->loaded(); }));
        savePicture(platform::ModalOverlay::topWindowFor(&window),
                    dark ? "owner_chat_viewer_dark" : "owner_chat_viewer_light");
        QVERIFY(click("chatImageViewerClose"));
        QVERIFY(waitFor([&] { return !findWidget("chatImageViewer"); }));
    }
    // Neither a missing file nor an address outside the media store is shown.
    for (const QString &url : {platform::BackendSettings::mediaUrl() + "/" + kAlpha + "/chat/r1/missing.jpg",
                               QStringLiteral("http://example.com/x.jpg")}) {
        QWidget window;
        window.resize(800, 600);
        window.show();
        detail::openImageViewer(&window, url);
        auto *viewer = waitForWidget<detail::ChatImageViewer>("chatImageViewer");
        QVERIFY(viewer);
        QVERIFY(waitFor([&] { return viewer->failed(); }));
        platform::ModalOverlay::dismissAll();
        // The next pass looks for the viewer by the same object name; one left over from this pass
        // would be found in its place.
        QVERIFY(waitFor([&] { return !findWidget("chatImageViewer"); }));
        // The trailing underscore is there because `inline` is a keyword. The widget is never
        // shown, so reaching the failed state does not depend on being visible.
        detail::ChatInlineImage inline_(url, 200, 260, Qt::gray);
        QVERIFY(waitFor([&] { return inline_.state() == detail::ChatInlineImage::State::Failed; }));
    }
}

void TestOwnerChatScreens::clientPageOverTheSheet() {
    ChatBackend b(todaysReservation({{"consultation", true}}));
    // The sheet gets the client's page from a maker held in the app context, so the test provides
    // one that builds the real page. It has to be in place before the button is pressed. The
    // lambda returns a bare new widget, whose ownership passes to the caller.
    OwnerChatClientPageMaker maker;
    maker.make = [](core::AppContext &context, const base::BusinessPath &business,
                    const QString &clientId) -> QWidget * {
        return new clients::ClientDetailsPage(context, business, clientId, false);
    };
    b.ctx().context().provide(maker);
    OpenChat chat(b, requestFor(b, 0));
    // This client has no health card.
    QVERIFY(click("chatHealthCardButton", chat.view));
    // No health card was seeded for u7, so the button answers with a message instead of the
    // dialog. The snackbar may not exist yet when first asked for, hence the null check inside the
    // wait.
    QVERIFY(waitFor([&] {
        auto *snack = platform::Snackbar::current(chat.view);
        return snack && snack->text() == QStringLiteral("Klijent nema popunjen zdravstveni karton.");
    }));
    QVERIFY(click("chatClientButton", chat.view));
    auto *page = waitForWidget<clients::ClientDetailsPage>("clientDetailsPage");
    QVERIFY(page);
    QCOMPARE(page->clientId(), QStringLiteral("u7"));
    QCOMPARE(page->businessId(), QStringLiteral("alpha"));
    // Back returns to the chat, which stayed open below.
    QVERIFY(platform::Navigator::popPageOf(page));
    QVERIFY(waitFor([&] { return !findWidget("clientDetailsPage"); }));
    // Had the page replaced the sheet instead of lying over it, there would be nothing to come
    // back to.
    QVERIFY(findWidget("ownerReservationChatSheet"));
}

ZD_REGISTER_TEST(TestOwnerChatScreens)
#include "shared/base/business_path.h"
#include "tst_owner_chat_screens.moc"
