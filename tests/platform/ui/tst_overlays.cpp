
/*
 * Drives the floating parts of the interface in real windows: snack bars, toasts, sheets, dialogs,
 * the popup menu button and a few small controls. A test puts up its own Window, opens something
 * over its page, then clicks or presses keys and reads the outcome. Sheets and dialogs answer
 * through a coroutine task, which capture() turns into a record the test can poll while the event
 * loop runs. Closing, replacing and cancelling may finish in queued calls, so the checks wait for
 * a state or drain the queue before they conclude that nothing happened.
 */
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/popup_menu_button.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme.h"
#include "platform/ui/toast.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using platform::ModalOptions;
using platform::ModalOverlay;
using platform::Snackbar;
using platform::Toast;

namespace {

// done is kept apart from value because a default value can also be a real answer: false from a
// confirmation, or an invalid variant from a dismissed dialog.
template <typename T>
struct Result {
    bool done = false;
    T value{};
};
// Starts following the task and returns at once, so the test can go on to click the very overlay
// whose answer it waits for.
template <typename T>
std::shared_ptr<Result<T>> capture(QCoro::Task<T> &&task) {
    // Shared with the callback, because a failed check returns from the test early and the task
    // may still finish afterwards, when the test's locals are gone.
    auto r = std::make_shared<Result<T>>();
    task.then([r](const T &v) {
        r->done = true;
        r->value = v;
    });
    return r;
}

// A shown 900 x 600 main window with one page; the sizes expected in the tests below are worked
// out from these figures.
struct Window {
    QMainWindow window;
    QWidget *page;
    Window() {
        page = new QLabel(QStringLiteral("page"));
        window.setCentralWidget(page);
        window.resize(900, 600);
        window.show();
        // Some tests click through the window system, which needs the window to be on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Runs before the window member is destroyed, so page is still valid here. Bars are cleared
    // and overlays closed first, and the queue is drained last because closing adds to it.
    ~Window() {
        Snackbar::clear(page);
        ModalOverlay::dismissAll();
        testsupport::processQueued();  // what closing queued (deleteLater) runs before the window goes
    }
};

// Content for a sheet or dialog whose button closes the overlay with the value "saved". The button
// is named after the content, so "sheetBody" is closed by clicking "sheetBodySave". The minimum
// height lets a test ask for content taller than the window.
QWidget *sheetContent(const QString &name, int height = 200) {
    auto *w = new QWidget;
    w->setObjectName(name);
    w->setMinimumHeight(height);
    auto *l = new QVBoxLayout(w);
    auto *close = new QPushButton(QStringLiteral("Sačuvaj"));
    close->setObjectName(name + QStringLiteral("Save"));
    // With w as the context the connection ends together with the content.
    QObject::connect(close, &QPushButton::clicked, w,
                     [w] { ModalOverlay::closeOverlayOf(w, QStringLiteral("saved")); });
    l->addWidget(close);
    // Takes up the spare height, so the button stays at the top of tall content.
    l->addStretch(1);
    return w;
}

}  // namespace

class TstOverlays : public QObject {
    Q_OBJECT
private slots:
    void snackBarsShowOneAtATimeInTurn() {
        Window w;
        Snackbar *first = Snackbar::show(w.page, QStringLiteral("Sačuvano"), 150);
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->window(), &w.window);
        // Floating at the bottom, centred, no wider than a readable line.
        QVERIFY(first->geometry().bottom() > w.window.height() - 40);
        QVERIFY(first->width() <= 640);
        QCOMPARE(first->geometry().center().x(), w.window.rect().center().x());

        // A null return means the message was queued, not that it was refused; it appears once the
        // bar before it has run out.
        QVERIFY(Snackbar::show(w.page, QStringLiteral("Drugo"), 0) == nullptr);  // waits its turn
        QCOMPARE(Snackbar::current(w.page)->text(), QStringLiteral("Sačuvano"));
        QVERIFY(QTest::qWaitFor(
            [&] { return Snackbar::current(w.page) && Snackbar::current(w.page)->text() == QStringLiteral("Drugo"); }));
        // Duration 0 stays until removed: it outlasts one of the first one's duration, shown
        // after it in another window.
        {
            // A second window has its own turn: its bar shows at once although the first window
            // still has one up. When that 150 ms bar has gone, at least as much time has passed
            // for "Drugo".
            Window other;
            QVERIFY(Snackbar::show(other.page, QStringLiteral("Mjerilo"), 150));
            QVERIFY(QTest::qWaitFor([&] { return !Snackbar::current(other.page); }));
        }
        QCOMPARE(Snackbar::current(w.page)->text(), QStringLiteral("Drugo"));

        // Removing the current one makes room for the next at once; clear drops the waiting.
        Snackbar::show(w.page, QStringLiteral("Treće"), 0);
        // Two messages now wait behind "Drugo". Removing the current one brings up "Treće", and
        // "Četvrto" is still waiting when clear is called.
        Snackbar::show(w.page, QStringLiteral("Četvrto"), 0);
        Snackbar::removeCurrent(w.page);
        QVERIFY(QTest::qWaitFor(
            [&] { return Snackbar::current(w.page) && Snackbar::current(w.page)->text() == QStringLiteral("Treće"); }));
        Snackbar::clear(w.page);
        QVERIFY(testsupport::processQueued());  // the turn in which the next one would show
        // Checked after the queue has run, since a bar wrongly left waiting would appear in that
        // turn and not during clear itself.
        QVERIFY(!Snackbar::current(w.page));

        // "Remove current, then show": the new one is on screen at once.
        Snackbar::show(w.page, QStringLiteral("Prvo"), 0);
        Snackbar::removeCurrent(w.page);
        // Shown straight after the removal with no event loop turn between, so the removed bar
        // must already have given up its place; otherwise this would return null and wait.
        Snackbar *replaced = Snackbar::show(w.page, QStringLiteral("Pritisni ponovo za izlazak"), 2000);
        QVERIFY(replaced);
        QCOMPARE(Snackbar::current(w.page), replaced);
    }

    void snackBarActionRunsOnceAndCloses() {
        Window w;
        int undone = 0;
        // Duration 0 keeps the bar up, so it can disappear here through its action and not by
        // running out.
        Snackbar *bar = Snackbar::show(w.page, QStringLiteral("Chat je arhiviran."), 0,
                                       {QStringLiteral("Poništi"), [&] { ++undone; }});
        QVERIFY(bar);
        auto *action = testsupport::findWidget<QPushButton>(QStringLiteral("snackbarAction"), bar);
        QVERIFY(action);
        QVERIFY(testsupport::click(action));
        QCOMPARE(undone, 1);
        // Asked without waiting: the bar has stopped being the current one by the time the click
        // returns.
        QVERIFY(!Snackbar::current(w.page));
    }

    // A failure's bar reads as one in either look, also when it waited behind another message.
    void errorSnackBarShowsTheErrorColours() {
        // The theme applies to the whole application, so it is put back even when a check fails
        // and returns early. Declared before the window, the guard runs after the window has gone.
        const auto backToDefault = qScopeGuard([] {
            platform::applyTheme(
                platform::ThemeTokens::fromSeed(platform::ThemeTokens::defaultSeed(), platform::Brightness::Light));
        });
        platform::applyTheme(platform::ThemeTokens::fromSeed(QColor(0x2E7D32), platform::Brightness::Light));
        Window w;
        QVERIFY(Snackbar::show(w.page, QStringLiteral("Sačuvano"), 0));
        // The error bar has to wait behind the first message, which checks that being an error is
        // remembered along with the queued text.
        QVERIFY(Snackbar::showError(w.page, QStringLiteral("Spremanje nije uspjelo."), 0) == nullptr);
        Snackbar::removeCurrent(w.page);
        QVERIFY(QTest::qWaitFor([&] { return Snackbar::current(w.page) && Snackbar::current(w.page)->isError(); }));
        Snackbar *bar = Snackbar::current(w.page);
        auto *text = testsupport::findWidget<QLabel>(QStringLiteral("snackbarText"), bar);
        QVERIFY(text);
        // The same bar stays up through both themes, so it has to take on new colours while
        // visible, not only when it is made.
        for (const platform::Brightness b : {platform::Brightness::Light, platform::Brightness::Dark}) {
            const platform::ThemeTokens t = platform::ThemeTokens::fromSeed(QColor(0x2E7D32), b);
            platform::applyTheme(t);
            QCOMPARE(text->palette().color(QPalette::WindowText).rgb(), t.onError.rgb());
            // The body around the text, not only the text's own box.
            const QImage body = bar->grab().toImage();
            // Four pixels in from the left edge at half height, to read the body beside the text.
            QCOMPARE(QColor(body.pixel(4, body.height() / 2)).rgb(), t.error.rgb());
            // If the two colours were equal, the check above would pass for an ordinary bar as
            // well.
            QVERIFY(t.error.rgb() != t.snackbarBackground.rgb());
        }
    }

    void snackBarsAndToastsStayAboveSheets() {
        Window w;
        // The bar and the toast are up before the sheet opens, so they have to be moved to it.
        // Messages shown from inside the sheet are covered further down.
        Snackbar *bar = Snackbar::show(w.page, QStringLiteral("Prije"), 0);
        int opened = 0;
        Toast *toast = Toast::show(w.page, new QLabel(QStringLiteral("Nova rezervacija")), 0, [&] { ++opened; });
        QVERIFY(toast && toast->isVisible());
        QCOMPARE(toast->window(), &w.window);

        auto *content = sheetContent(QStringLiteral("sheetBody"));
        auto result = capture(platform::showSheet(w.page, content));
        QVERIFY(QTest::qWaitFor([&] { return content->isVisible(); }));
        // The overlay is found from the content placed in it, so a test need not be handed the
        // overlay itself.
        ModalOverlay *sheet = ModalOverlay::of(content);
        QVERIFY(sheet);
        // Both moved into the sheet's window, over the dimmed page.
        QCOMPARE(bar->window(), sheet);
        QCOMPARE(toast->window(), sheet);
        QVERIFY(toast->isVisible());
        // The toast sits 20 from the top right corner and takes a click through the window system,
        // although the page's window is blocked by the sheet.
        const QRect card = toast->content()->geometry().translated(toast->pos());
        // right() is the last column inside the rectangle, hence the extra 1: in a window 900 wide
        // a card ending at column 879 leaves 900 - 879 - 1 = 20.
        QCOMPARE(sheet->width() - card.right() - 1, 20);
        QCOMPARE(card.top(), 20);
        QVERIFY(testsupport::click(toast->content()));
        // The click ran the callback and left the toast in place; it is still needed below, when
        // the sheet closes.
        QCOMPARE(opened, 1);

        // A message shown from inside the sheet shows above it too.
        Snackbar::removeCurrent(content);
        Snackbar *fromSheet = Snackbar::show(content, QStringLiteral("Greška: Naziv je prekratak"), 0);
        QVERIFY(fromSheet);
        QCOMPARE(fromSheet->window(), sheet);
        // Just above the sheet's card: the sheet's own buttons stay visible.
        QVERIFY(fromSheet->geometry().bottom() < sheet->card()->geometry().top());
        // Together with the check before it, this puts the bar's lower edge less than 20 pixels
        // above the card.
        QVERIFY(fromSheet->geometry().bottom() > sheet->card()->geometry().top() - 20);

        // When the sheet goes, they come back to the window instead of going with it.
        QVERIFY(testsupport::click(QStringLiteral("sheetBodySave")));
        QVERIFY(QTest::qWaitFor([&] { return result->done; }));
        QCOMPARE(result->value.toString(), QStringLiteral("saved"));
        // The move back may come after the sheet's answer, so it is waited for separately.
        QVERIFY(QTest::qWaitFor([&] { return fromSheet->window() == &w.window; }));
        QVERIFY(fromSheet->isVisible());
        QCOMPARE(toast->window(), &w.window);
        // Shown without a time limit, and the window's cleanup deals with bars and overlays, not
        // toasts, so it is dismissed by hand.
        toast->dismiss();
    }

    void aNewToastReplacesTheOldOneAndTimesOut() {
        Window w;
        int firstClicks = 0;
        // Toasts are deleted once they are over, so guarded pointers are used; they turn null
        // where a plain pointer would dangle.
        QPointer<Toast> first = Toast::show(w.page, new QLabel(QStringLiteral("1")), 0, [&] { ++firstClicks; });
        QPointer<Toast> second = Toast::show(w.page, new QLabel(QStringLiteral("2")), 100);
        // The replaced toast may be deleted already or just hidden until its deletion runs, and
        // either will do.
        QVERIFY(!first || !first->isVisible());
        QCOMPARE(Toast::current(w.page), second.data());
        QVERIFY(QTest::qWaitFor([&] { return second.isNull(); }));
        QVERIFY(!Toast::current(w.page));
        // Being replaced must not count as a click on the old toast.
        QCOMPARE(firstClicks, 0);

        // The card's close button dismisses without opening.
        int opened = 0;
        auto *card = new platform::ToastCard(QStringLiteral("notifications_active"), QStringLiteral("Nova rezervacija"),
                                             QStringLiteral("Ana, sutra 10:00"), QStringLiteral("Zatvori"));
        QPointer<Toast> third = Toast::show(w.page, card, 0, [&] { ++opened; });
        auto *close = testsupport::findWidget(QStringLiteral("toastClose"), third);
        QVERIFY(close);
        QCOMPARE(close->toolTip(), QStringLiteral("Zatvori"));
        QVERIFY(testsupport::click(close));
        // The close button lies on the card, and a click on the card opens it, so the button must
        // keep its click from reaching the card.
        QCOMPARE(opened, 0);
        QVERIFY(QTest::qWaitFor([&] { return third.isNull(); }));
    }

    void sheetsSitAtTheBottomAndReturnTheirValue_data() {
        QTest::addColumn<bool>("fullHeight");
        QTest::addColumn<int>("contentHeight");
        QTest::newRow("takes what it needs") << false << 200;
        QTest::newRow("at most 9/16 of the window") << false << 2000;
        QTest::newRow("full height") << true << 2000;
    }
    void sheetsSitAtTheBottomAndReturnTheirValue() {
        QFETCH(bool, fullHeight);
        QFETCH(int, contentHeight);
        Window w;
        auto *content = sheetContent(QStringLiteral("body"), contentHeight);
        auto result = capture(
            platform::showSheet(w.page, content, fullHeight ? ModalOptions::fullHeightSheet() : ModalOptions::sheet()));
        QVERIFY(QTest::qWaitFor([&] { return content->isVisible(); }));
        ModalOverlay *sheet = ModalOverlay::of(content);
        // The overlay is a window of its own laid exactly over the page's window, so its position
        // is compared in screen coordinates.
        QCOMPARE(sheet->geometry(), QRect(w.window.mapToGlobal(QPoint(0, 0)), w.window.size()));
        const QRect card = sheet->card()->geometry();
        // bottom() is the last row inside the card, so a card touching the lower edge ends at
        // height - 1.
        QCOMPARE(card.bottom(), sheet->height() - 1);
        QCOMPARE(card.width(), 640);
        QCOMPARE(card.center().x(), sheet->rect().center().x());
        // For the 600 high window the full sheet is 600 - 24 = 576 and the ordinary one at most
        // 600 * 9 / 16 = 337, rounded down. The 200 row has no fixed figure, so the card's own
        // height stands in and the check after it sets the lower limit.
        const int expected = contentHeight < 300 ? card.height() : (fullHeight ? 600 - 24 : 600 * 9 / 16);
        QCOMPARE(card.height(), expected);
        if (contentHeight < 300) QVERIFY(card.height() >= contentHeight);

        // The window below is blocked while the sheet is open.
        QVERIFY(QApplication::activeModalWidget() == sheet);
        w.window.resize(1000, 700);  // the sheet follows its window
        QTRY_COMPARE(sheet->size(), QSize(1000, 700));

        QVERIFY(testsupport::click(QStringLiteral("bodySave")));
        QVERIFY(QTest::qWaitFor([&] { return result->done; }));
        QCOMPARE(result->value.toString(), QStringLiteral("saved"));
        QVERIFY(QTest::qWaitFor([] { return ModalOverlay::openOverlays().isEmpty(); }));
    }

    void theDimmedAreaShowsTheWindowDarkenedWithoutACompositor() {
        // The page's colour under the sheet must stay recognisable: a translucent window drew
        // solid black on a desktop without a compositor.
        Window w;
        w.page->setStyleSheet(QStringLiteral("background: white;"));
        w.page->setAutoFillBackground(true);
        QVERIFY(testsupport::processQueued());
        auto *content = sheetContent(QStringLiteral("dimmed"));
        auto result = capture(platform::showSheet(w.page, content));
        QVERIFY(QTest::qWaitFor([&] { return content->isVisible(); }));
        ModalOverlay *sheet = ModalOverlay::of(content);
        // With an opaque window the sheet has to paint the darkened page itself, and the pixel
        // below checks that.
        QVERIFY(!sheet->testAttribute(Qt::WA_TranslucentBackground));
        const QImage picture = sheet->grab().toImage();
        // Row 100 lies above the card: an ordinary sheet is at most 337 high here, so its card
        // starts no higher than 600 - 337 = 263.
        const QColor corner = picture.pixelColor(sheet->width() / 2, 100);
        QCOMPARE(corner.alpha(), 255);
        // White has a lightness of 255 and black 0, so the range asks for a page that is visibly
        // dimmed yet still recognisable as light.
        QVERIFY2(corner.lightness() > 120 && corner.lightness() < 250, qPrintable(corner.name()));
        QVERIFY(testsupport::click(QStringLiteral("dimmedSave")));
        QVERIFY(QTest::qWaitFor([&] { return result->done; }));
    }

    void dismissingFollowsTheOptions_data() {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<QString>("how");
        // Two settings times three ways give six rows, with names such as "kept, escape".
        for (bool d : {true, false})
            for (const char *how : {"click outside", "escape", "mouse back"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(d ? "dismissible" : "kept").arg(how)))
                    << d << QString::fromLatin1(how);
    }
    void dismissingFollowsTheOptions() {
        QFETCH(bool, dismissible);
        QFETCH(QString, how);
        Window w;
        auto *content = sheetContent(QStringLiteral("dlg"));
        ModalOptions o = ModalOptions::dialog();
        o.dismissible = dismissible;
        o.width = 520;
        auto result = capture(platform::showModalDialog(w.page, content, o));
        QVERIFY(QTest::qWaitFor([&] { return content->isVisible(); }));
        ModalOverlay *dialog = ModalOverlay::of(content);
        QCOMPARE(dialog->card()->width(), 520);
        QCOMPARE(dialog->card()->geometry().center(), dialog->rect().center());
        // Sent to the window and not to a chosen widget, so it lands where a real click would. The
        // card is 520 wide and centred in 900, so it starts at column 190 and (5, 5) is well
        // outside it.
        if (how == QStringLiteral("click outside"))
            QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        else if (how == QStringLiteral("escape")) QTest::keyClick(content, Qt::Key_Escape);
        else QTest::mouseClick(content, Qt::BackButton);
        // A dismissal completes the dialog at once or through a queued call.
        if (dismissible) QVERIFY(QTest::qWaitFor([&] { return result->done; }));
        else QVERIFY(testsupport::processQueued());
        // For a kept dialog the queue was drained first, so a dismissal that was merely late would
        // show up here.
        QCOMPARE(result->done, dismissible);
        if (dismissible) {
            // An invalid value tells a dismissal from an answer given by a button, such as
            // "saved".
            QVERIFY(!result->value.isValid());
        } else {
            QVERIFY(content->isVisible());
            // A dialog that ignores dismissal must still close through its own button.
            QVERIFY(testsupport::click(QStringLiteral("dlgSave")));
            QVERIFY(QTest::qWaitFor([&] { return result->done; }));
        }
    }

    void confirmAnswersYesOnlyForItsConfirmButton_data() {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("answer");
        QTest::newRow("confirm") << "dialogAction_confirm" << true;
        QTest::newRow("cancel") << "dialogAction_cancel" << false;
        // The empty name stands for pressing Escape instead of a button.
        QTest::newRow("escape") << "" << false;
    }
    void confirmAnswersYesOnlyForItsConfirmButton() {
        QFETCH(QString, press);
        QFETCH(bool, answer);
        Window w;
        auto result = capture(
            platform::showConfirm(w.page, QStringLiteral("Obrisati kategoriju?"),
                                  QStringLiteral("Kategorija \"Kosa\" i sve usluge unutar nje će biti obrisane."),
                                  QStringLiteral("Odustani"), QStringLiteral("Obriši"), true));
        auto *text = testsupport::waitForWidget<QLabel>(QStringLiteral("dialogText"));
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("Kategorija \"Kosa\" i sve usluge unutar nje će biti obrisane."));
        if (press.isEmpty()) QTest::keyClick(text, Qt::Key_Escape);
        else QVERIFY(testsupport::click(press));
        // Waiting for done matters for the rows that expect false, since value starts out false
        // and would match before the dialog had answered.
        QVERIFY(QTest::qWaitFor([&] { return result->done; }));
        QCOMPARE(result->value, answer);

        // An alert completes however it is closed.
        auto done = std::make_shared<bool>(false);
        // An alert's task carries no value, so capture(), whose callback takes one, does not fit
        // and a shared flag is used.
        platform::showAlert(w.page, QStringLiteral("Greška pri prijavi"), QStringLiteral("Wrong password"))
            .then([done] { *done = true; });
        QVERIFY(testsupport::waitForWidget(QStringLiteral("dialogAction_ok")));
        QVERIFY(testsupport::click(QStringLiteral("dialogAction_ok")));
        QVERIFY(QTest::qWaitFor([&] { return *done; }));
    }

    void popupMenuButtonReportsTheChosenEntry() {
        Window w;
        auto *button = new platform::PopupMenuButton(w.page);
        button->setFace(new QLabel(QStringLiteral("Salon Ana")));
        // Text is what the menu shows and value is what the signal reports, so the test can tell
        // which of the two comes back.
        platform::PopupMenuButton::Item ana, mostar;
        ana.value = QStringLiteral("business_sarajevo/a");
        ana.text = QStringLiteral("Salon Ana");
        mostar.value = QStringLiteral("business_mostar/b");
        mostar.text = QStringLiteral("Salon Mostar");
        button->setItems({ana, mostar});
        button->setMenuRole(QStringLiteral("tallMenu"));
        button->show();
        QSignalSpy chosen(button, &platform::PopupMenuButton::selected);
        QSignalSpy canceled(button, &platform::PopupMenuButton::canceled);
        QVERIFY(testsupport::click(button));
        QMenu *menu = button->openMenu();
        QVERIFY(menu && menu->isVisible());
        QCOMPARE(menu->actions().size(), 2);
        QVERIFY(menu->actionGeometry(menu->actions()[1]).height() >= 48);
        // Triggering an action from code does not close the menu as a user's click would, so it is
        // closed by hand. That is also the hard case: a close right after a choice must not be
        // taken for a cancellation.
        menu->actions()[1]->trigger();
        menu->close();
        QVERIFY(QTest::qWaitFor([&] { return chosen.count() == 1; }));
        QCOMPARE(chosen.first().first().toString(), QStringLiteral("business_mostar/b"));
        QVERIFY(testsupport::processQueued());  // a cancellation is decided in a queued call
        QCOMPARE(canceled.count(), 0);

        // The old menu has to be gone before the next one opens, or the check on openMenu() could
        // still see the old one.
        QVERIFY(QTest::qWaitFor([&] { return !button->openMenu(); }));
        button->showMenu();
        // Closed with no entry triggered, which has to be reported as a cancellation and leave the
        // count of choices at 1.
        button->openMenu()->close();
        QVERIFY(QTest::qWaitFor([&] { return canceled.count() == 1; }));
        QCOMPARE(chosen.count(), 1);

        // Without switching, the face is shown and a click opens nothing.
        button->setMenuEnabled(false);
        QVERIFY(QTest::qWaitFor([&] { return !button->openMenu(); }));
        // The click itself still gets through; it just must not open a menu.
        QVERIFY(testsupport::click(button));
        QVERIFY(!button->openMenu());
    }

    void switchesToggleAndBusyButtonsLockThemselves() {
        Window w;
        auto *sw = new platform::Switch(w.page);
        sw->show();
        QSignalSpy toggled(sw, &QAbstractButton::toggled);
        QVERIFY(testsupport::click(sw));
        QVERIFY(sw->isChecked());
        QVERIFY(testsupport::click(sw));
        QVERIFY(!sw->isChecked());
        // One signal for each of the two clicks, so the switch neither skips a change nor reports
        // it twice.
        QCOMPARE(toggled.count(), 2);

        auto *save = new QPushButton(QStringLiteral("Sačuvaj izmjene"), w.page);
        save->show();
        int presses = 0;
        connect(save, &QPushButton::clicked, [&] { ++presses; });
        platform::setButtonBusy(save, true);
        QVERIFY(save->text().isEmpty());
        QVERIFY(save->findChild<platform::CircularProgress *>());
        // The click helper returns false here, since the busy button does not take the click.
        QVERIFY(!testsupport::click(save));  // no second attempt while one runs
        QCOMPARE(presses, 0);
        // The label is already blank by now; storing it again would lose the real text, and the
        // check after the release would find an empty button.
        platform::setButtonBusy(save, true);  // twice busy is still one label to restore
        platform::setButtonBusy(save, false);
        QCOMPARE(save->text(), QStringLiteral("Sačuvaj izmjene"));
        QVERIFY(!save->findChild<platform::CircularProgress *>());
        QVERIFY(testsupport::click(save));
        // Released, the button takes clicks again, and the one tried while it was busy was not
        // kept for later.
        QCOMPARE(presses, 1);
    }

    void badgeShowsCountsUpTo99() {
        // Zero gives no text at all, which goes with the badge hiding itself at that count below.
        QCOMPARE(platform::Badge::label(0), QString());
        QCOMPARE(platform::Badge::label(99), QStringLiteral("99"));
        QCOMPARE(platform::Badge::label(100), QStringLiteral("99+"));
        QWidget holder;
        auto *badge = new platform::Badge(&holder);
        holder.show();
        // The holder is shown first, because a child counts as visible only while its parent is.
        badge->setCount(5);
        QVERIFY(badge->isVisible());
        badge->setCount(0);
        QVERIFY(!badge->isVisible());
    }
};

ZD_REGISTER_TEST(TstOverlays)
#include "tst_overlays.moc"
