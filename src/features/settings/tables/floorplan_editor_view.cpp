/*
 * Builds the editor's screen: a top bar with the plan's name, saved state and save buttons above a
 * body that holds the workspace and, on wide views, a tool rail. The controller owns the plan; its
 * changed signal leads to refresh, which copies name, dirty state, saving state and mode into the
 * widgets. Sheets, dialogs and saves run as coroutines that the slots start detached. The view,
 * its page or the controller can go away while one of them waits, so they are held through
 * QPointer and tested again before further use. Leaving and switching plans share one question
 * about unsaved changes.
 */
#include "features/settings/tables/floorplan_editor_view.h"

#include "core/app_context.h"
#include "features/settings/tables/editor_sheet_frame.h"
#include "features/settings/tables/element_size_sheet.h"
#include "features/settings/tables/floorplan_editor_page.h"
#include "features/settings/tables/floorplan_meta_sheet.h"
#include "features/settings/tables/floorplans_controller.h"
#include "features/settings/tables/objects_library_sheet.h"
#include "features/settings/tables/table_library_sheet.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QTimer>
#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings::tables::detail {

namespace {

using platform::ThemeTokens;

// Both limits are in pixels but measure different things: the save button's form follows the width
// of the window, the rail follows the width of this view.
constexpr int kLabelledSaveFrom = 720;
constexpr int kRailFrom = 900;

// A free function with its arguments by value, so it can run on even if the view that started it
// is destroyed during the replacement.
QCoro::Task<> replaceWith(QPointer<platform::Navigator> navigator, QWidget *next) {
    // Without a navigator nobody takes the new page over, so it is deleted here.
    if (!navigator) {
        delete next;
        co_return;
    }
    auto replaced = navigator->replaceTop(next);
    co_await std::move(replaced);
}

// A row of a menu or list sheet: an icon, a title (and a second line) and an optional trailing icon.
QPushButton *sheetRow(const QString &icon, const QString &title, const QString &subtitle, const QString &name,
                      bool danger = false, const QString &trailing = QString()) {
    auto *b = new QPushButton;
    b->setObjectName(name);
    b->setFlat(true);
    platform::setButtonVariant(b, QStringLiteral("text"));
    b->setCursor(Qt::PointingHandCursor);
    // A row with a second line is 58 px high instead of 48.
    b->setMinimumHeight(subtitle.isEmpty() ? 48 : 58);
    auto *row = new QHBoxLayout(b);
    row->setContentsMargins(12, 6, 12, 6);
    if (!icon.isEmpty()) {
        auto *i = new platform::Icon(icon, 22);
        if (danger) i->setColor(ThemeTokens::current().error);
        // Mouse events pass through the icon and the labels to the button beneath, so the whole
        // row is one click target.
        i->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(i);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *t = platform::boldLabel(title);
    t->setWordWrap(false);
    if (danger) t->setProperty("zdTone", QStringLiteral("error"));  // read when it is first shown
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(t);
    if (!subtitle.isEmpty()) {
        QLabel *s = mutedLabel(subtitle);
        s->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(s);
    }
    row->addLayout(texts, 1);
    if (!trailing.isEmpty()) {
        auto *tr = new platform::Icon(trailing, 20);
        tr->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(tr);
    }
    return b;
}

}  // namespace

FloorplanEditorView::FloorplanEditorView(core::AppContext &ctx, FloorplanEditorController &controller, QWidget *page,
                                         QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_l10n(ctx.localizations()), m_controller(&controller), m_page(page) {
    setObjectName(QStringLiteral("floorplanEditorView"));
    setFocusPolicy(Qt::StrongFocus);
    const ThemeTokens &t = ThemeTokens::current();
    // The lambdas below hold the view weakly, so a call that comes after its destruction does
    // nothing.
    const QPointer<FloorplanEditorView> self(this);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // Top bar.
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("floorplanEditorTopBar"));
    bar->setFixedHeight(70);
    platform::setRole(bar, QStringLiteral("editorTopBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 12, 0);
    row->setSpacing(8);
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("floorplanEditorBack"));
    back->setIcon(platform::materialIcon(QStringLiteral("arrow_back")));
    back->setIconSize(QSize(24, 24));
    back->setAutoRaise(true);
    back->setToolTip(tr2(QStringLiteral("Nazad"), QStringLiteral("Back")));
    // The slot returns at once; the leave task goes on by itself while its dialog waits for an
    // answer.
    connect(back, &QToolButton::clicked, this, [self] {
        if (self) platform::startDetached(self->requestLeave(), QStringLiteral("Leaving the floor plan editor"));
    });
    row->addWidget(back);

    auto *title = new QPushButton;
    title->setObjectName(QStringLiteral("floorplanEditorTitle"));
    title->setFlat(true);
    platform::setButtonVariant(title, QStringLiteral("text"));
    title->setCursor(Qt::PointingHandCursor);
    title->setMinimumHeight(56);
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(8, 4, 8, 4);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_name = platform::boldLabel(QString(), QStringLiteral("floorplanEditorName"));
    m_name->setWordWrap(false);
    QFont nf = m_name->font();
    nf.setPixelSize(t.fontPixelSize + 3);
    m_name->setFont(nf);
    lines->addWidget(m_name);
    auto *status = new QHBoxLayout;
    status->setSpacing(6);
    m_statusDot = new QLabel;
    m_statusDot->setObjectName(QStringLiteral("floorplanEditorStatusDot"));
    m_statusDot->setFixedSize(7, 7);
    status->addWidget(m_statusDot, 0, Qt::AlignVCenter);
    m_statusText = platform::plainLabel(QString(), QStringLiteral("floorplanEditorStatus"));
    m_statusText->setWordWrap(false);
    status->addWidget(m_statusText, 1);
    lines->addLayout(status);
    titleRow->addLayout(lines, 1);
    auto *down = new platform::Icon(QStringLiteral("keyboard_arrow_down"), 22);
    titleRow->addWidget(down);
    // The widgets laid over the title button let clicks through, so a click on any of them opens
    // the plan picker too.
    for (QWidget *w : std::initializer_list<QWidget *>{m_name, m_statusDot, m_statusText, down})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(title, &QPushButton::clicked, this, [self] {
        if (self) self->openFloorplanPicker();
    });
    row->addWidget(title, 1);

    m_saveButton = new QPushButton;
    m_saveButton->setObjectName(QStringLiteral("floorplanEditorSave"));
    m_saveButton->setMinimumHeight(40);
    m_saveButton->setMinimumWidth(130);
    // The button's own text stays empty; what it shows is the icon, the ring and the label in this
    // layout. refresh finds the three by object name and uses the results directly, so a name
    // changed here must change there as well.
    auto *saveRow = new QHBoxLayout(m_saveButton);
    saveRow->setContentsMargins(14, 0, 16, 0);
    saveRow->setSpacing(8);
    auto *saveIcon = new platform::Icon(QStringLiteral("save"), 18);
    saveIcon->setObjectName(QStringLiteral("floorplanEditorSaveIcon"));
    auto *saveRing = new platform::CircularProgress(16);
    saveRing->setObjectName(QStringLiteral("floorplanEditorSaveRing"));
    auto *saveLabel = platform::plainLabel(QString(), QStringLiteral("floorplanEditorSaveLabel"));
    saveLabel->setWordWrap(false);
    for (QWidget *w : std::initializer_list<QWidget *>{saveIcon, saveRing, saveLabel}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        saveRow->addWidget(w);
    }
    connect(m_saveButton, &QPushButton::clicked, this, [self] {
        if (self) platform::startDetached(self->save(), QStringLiteral("Saving the floor plan"));
    });
    row->addWidget(m_saveButton);

    // Takes the place of the labelled button in a narrow window; refresh shows one of the two and
    // hides the other.
    m_saveIconButton = new QToolButton;
    m_saveIconButton->setObjectName(QStringLiteral("floorplanEditorSaveIconButton"));
    m_saveIconButton->setIcon(platform::materialIcon(QStringLiteral("save"), t.onPrimary));
    m_saveIconButton->setIconSize(QSize(22, 22));
    m_saveIconButton->setFixedSize(44, 44);
    m_saveIconButton->setToolTip(tr2(QString::fromUtf8("Sačuvaj"), QStringLiteral("Save")));
    platform::setRole(m_saveIconButton, QStringLiteral("editorSaveIcon"));
    connect(m_saveIconButton, &QToolButton::clicked, this, [self] {
        if (self) platform::startDetached(self->save(), QStringLiteral("Saving the floor plan"));
    });
    row->addWidget(m_saveIconButton);

    auto *more = new QToolButton;
    more->setObjectName(QStringLiteral("floorplanEditorMore"));
    more->setIcon(platform::materialIcon(QStringLiteral("more_vert")));
    more->setIconSize(QSize(24, 24));
    more->setAutoRaise(true);
    more->setToolTip(tr2(QStringLiteral("Opcije"), QStringLiteral("More options")));
    connect(more, &QToolButton::clicked, this, [self] {
        if (self) self->openMoreMenu();
    });
    row->addWidget(more);
    col->addWidget(bar);

    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("floorplanEditorBody"));
    m_bodyLayout = new QHBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    col->addWidget(m_body, 1);

    const QPointer<FloorplanEditorController> c = m_controller;
    // Select, wall and text switch the controller's mode directly, while the other three open a
    // sheet from this view.
    m_actions.select = [c] {
        if (c) c->setMode(EditorMode::Select);
    };
    m_actions.tables = [self] {
        if (self) self->openTablesSheet();
    };
    m_actions.wall = [c] {
        if (c) c->setMode(EditorMode::Wall);
    };
    m_actions.doorWindow = [self] {
        if (self) self->openObjectsSheet();
    };
    m_actions.floor = [self] {
        if (self) self->openFloorMenu();
    };
    m_actions.text = [c] {
        if (c) c->setMode(EditorMode::Text);
    };
    // m_actions must be complete by now, because the rail and the workspace receive it on
    // construction, and the top bar must exist, because rebuildBody ends in refresh. The view has
    // not been laid out yet, so this first layout follows its initial width and resizeEvent
    // corrects it later.
    rebuildBody();

    // Shortcuts, while the focus is inside the page; a held key repeats.
    auto shortcut = [this](const QKeySequence &keys, std::function<void()> action) {
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        s->setAutoRepeat(true);
        connect(s, &QShortcut::activated, this, std::move(action));
    };
    auto doSave = [self] {
        if (self) platform::startDetached(self->save(), QStringLiteral("Saving the floor plan"));
    };
    // Both modifiers are bound for save, undo and redo. On macOS Qt maps Qt::CTRL to the Command
    // key and Qt::META to the Control key, so either works there.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), doSave);
    shortcut(QKeySequence(Qt::META | Qt::Key_S), doSave);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), [c] {
        if (c) c->undo();
    });
    shortcut(QKeySequence(Qt::META | Qt::Key_Z), [c] {
        if (c) c->undo();
    });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [c] {
        if (c) c->redo();
    });
    shortcut(QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_Z), [c] {
        if (c) c->redo();
    });
    shortcut(QKeySequence(Qt::Key_Delete), [c] {
        if (c) c->deleteSelected();
    });
    shortcut(QKeySequence(Qt::Key_Backspace), [c] {
        if (c) c->deleteSelected();
    });
    shortcut(QKeySequence(Qt::Key_Escape), [c] {
        if (c) c->clearSelection();
    });

    connect(&controller, &FloorplanEditorController::changed, this, &FloorplanEditorView::refresh);
    connect(&controller.resizeRequest(), &platform::ChangeNotifier::changed, this,
            &FloorplanEditorView::onResizeRequest);
    refresh();
}

FloorplanEditorView::~FloorplanEditorView() = default;

// Without a localizations object the first text is shown as it is.
QString FloorplanEditorView::tr2(const QString &bs, const QString &en) const {
    return m_l10n ? m_l10n->text(bs, en) : bs;
}

// Chooses between the body with the tool rail and the one without it, and builds the widgets anew
// when the choice changes. At a view width of 899 the workspace stands alone; at 900 the rail is
// added on its left.
void FloorplanEditorView::rebuildBody() {
    if (!m_controller) return;
    const bool desktop = width() >= kRailFrom;
    // This runs on every resize, so an unchanged choice returns here. Without the test the
    // workspace would be destroyed and recreated with each step of a window drag. On the first
    // call there is no workspace yet, so the body is built whatever m_desktopBody holds.
    if (m_workspace && desktop == m_desktopBody) return;
    m_desktopBody = desktop;
    delete m_rail;
    // Cleared because refresh tests this pointer, and without a rail in the narrow layout it has
    // to stay null.
    m_rail = nullptr;
    delete m_workspace;
    m_workspace = nullptr;
    if (desktop) {
        m_rail = new DesktopToolRail(m_actions, m_l10n);
        m_bodyLayout->addWidget(m_rail);
    }
    m_workspace = new EditorWorkspace(*m_controller, desktop, this, m_actions, m_l10n);
    m_bodyLayout->addWidget(m_workspace, 1);
    refresh();
}

void FloorplanEditorView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    rebuildBody();
    // rebuildBody skips its own refresh when the layout stays the same, yet the shortened name and
    // the form of the save button still depend on the new width.
    refresh();
}

void FloorplanEditorView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The shortcuts only fire while the focus is on this view or one of its children, so the view
    // takes the focus when it is shown.
    setFocus();
}

// Brings the top bar and the rail in line with the controller. It changes nothing in the plan, so
// it can be called as often as needed, but the top bar's widgets must already exist.
void FloorplanEditorView::refresh() {
    if (!m_controller) return;
    const FloorplanEditorController &c = *m_controller;
    // Before the first layout the label can be very narrow, so at least 40 px are assumed when the
    // name is shortened. The tooltip carries the full name.
    m_name->setText(m_name->fontMetrics().elidedText(c.name(), Qt::ElideRight, std::max(40, m_name->width())));
    m_name->setToolTip(c.name());
    const bool dirty = c.dirty();
    const QString mark = dirty ? QStringLiteral("dirty") : QStringLiteral("saved");
    // refresh runs often, so the role is applied again only when the mark flips. On the first call
    // the property is empty and differs from both marks, so the dot gets its mark then.
    if (m_statusDot->property("zdMark").toString() != mark) {
        m_statusDot->setProperty("zdMark", mark);
        platform::setRole(m_statusDot, QStringLiteral("editorStatusDot"));
    }
    m_statusText->setText(dirty ? QString::fromUtf8("Nesačuvane izmjene") : QString::fromUtf8("Sve je sačuvano"));
    // A window 719 px wide gets the icon button, one of 720 px the labelled button.
    const bool labelled = window()->width() >= kLabelledSaveFrom;
    m_saveButton->setVisible(labelled);
    m_saveIconButton->setVisible(!labelled);
    // Both buttons are off while a save runs, so a second click on them cannot start another one,
    // and also when there is nothing to save.
    const bool enabled = dirty && !c.saving();
    m_saveButton->setEnabled(enabled);
    m_saveIconButton->setEnabled(enabled);
    // The icon and the ring take turns: the ring replaces the icon for as long as the save runs.
    m_saveButton->findChild<QWidget *>(QStringLiteral("floorplanEditorSaveIcon"))->setVisible(!c.saving());
    m_saveButton->findChild<QWidget *>(QStringLiteral("floorplanEditorSaveRing"))->setVisible(c.saving());
    m_saveButton->findChild<QLabel *>(QStringLiteral("floorplanEditorSaveLabel"))
        ->setText(c.saving() ? QStringLiteral("Spremanje") : QString::fromUtf8("Sačuvaj"));
    if (m_rail) m_rail->setMode(c.mode());
}

// ---------------------------------------------------------------- leaving and saving

QCoro::Task<> FloorplanEditorView::requestLeave(QVariant result) {
    // Closes the page with the given result once unsaved changes are settled; a refusal or a
    // failed save ends the task with the page still open.
    QPointer<FloorplanEditorView> self(this);
    auto confirm = confirmLeaveIfDirty();
    const bool ok = co_await std::move(confirm);
    if (!self || !ok) co_return;
    // Raised before the page goes, the same order as in switchTo and closeEditor.
    m_leaveAllowed = true;
    const QPointer<QWidget> page = m_page;
    // The pop waits for the next turn of the event loop, so this coroutine has run to its end
    // before the page, and the view with it, can be destroyed. The timer is tied to the page and
    // does not fire if the page is deleted first.
    QTimer::singleShot(0, page, [page, result] {
        if (page) platform::Navigator::popPageOf(page, result);
    });
}

// Gives true when the plan may be left: nothing is unsaved, the user gives the changes up, or the
// user saves and the save succeeds. Staying, dismissing the dialog and a failed save give false.
// requestLeave and switchTo both rely on this answer.
QCoro::Task<bool> FloorplanEditorView::confirmLeaveIfDirty() {
    if (!m_controller || !m_controller->dirty()) co_return true;
    QPointer<FloorplanEditorView> self(this);
    const QString title = m_l10n->text({.bs = QStringLiteral("Ima nesnimljenih izmjena"),
                                        .en = QStringLiteral("You have unsaved changes"),
                                        .sr = QStringLiteral("Ima nesnimljenih izmena"),
                                        .srLatn = {}});
    const QString text = m_l10n->text({.bs = QString::fromUtf8("Da li želiš izaći bez čuvanja?"),
                                       .en = QStringLiteral("Do you want to leave without saving?"),
                                       .sr = QString::fromUtf8("Da li želiš da izađeš bez čuvanja?"),
                                       .srLatn = {}});
    auto *frame = new platform::DialogFrame(title, platform::plainLabel(text));
    frame->setObjectName(QStringLiteral("floorplanLeaveDialog"));
    // The numbers 0, 1 and 2 come back as the dialog's result and are told apart after the await,
    // so they must match the tests there.
    frame->addAction(QStringLiteral("stay"), tr2(QStringLiteral("Ostani"), QStringLiteral("Stay")), 0);
    frame->addAction(QStringLiteral("leave"), tr2(QString::fromUtf8("Izađi"), QStringLiteral("Leave")), 1);
    QPushButton *saveAction =
        frame->addAction(QStringLiteral("save"), tr2(QString::fromUtf8("Sačuvaj"), QStringLiteral("Save")), 2,
                         platform::DialogFrame::Look::Filled);
    saveAction->setIcon(platform::materialIcon(QStringLiteral("save"), ThemeTokens::current().onPrimary));
    auto shown = platform::showDialogFrame(this, frame);
    const QVariant code = co_await std::move(shown);
    // The event loop runs while the dialog is open, so the view may be gone by now; self is tested
    // before any member is used. An invalid result means the dialog closed without a choice.
    if (!self || !code.isValid()) co_return false;
    if (code.toInt() == 1) co_return true;
    if (code.toInt() != 2 || !m_controller) co_return false;
    // failureOf yields a message when the save failed and nothing when it succeeded, so a failure
    // here keeps the user in the editor with the changes.
    auto saving = platform::failureOf(m_controller->saveNow());
    const std::optional<QString> failure = co_await std::move(saving);
    co_return !failure.has_value();
}

// Saves the plan and reports the outcome in a snackbar; the save buttons and both save shortcuts
// end up here.
QCoro::Task<> FloorplanEditorView::save() {
    if (!m_controller) co_return;
    QPointer<FloorplanEditorView> self(this);
    // The snackbar belongs to the window, a different object from the view, so its lifetime is
    // watched separately during the save.
    QPointer<QWidget> host(window());
    auto saving = platform::failureOf(m_controller->saveNow());
    const std::optional<QString> failure = co_await std::move(saving);
    if (!self || !host) co_return;
    if (!failure) {
        // A save that met another desk's save says what was merged, never only "saved".
        const std::optional<QString> notice = m_controller ? m_controller->notice() : std::nullopt;
        platform::Snackbar::show(host, notice ? *notice : QStringLiteral("Floorplan je sačuvan."),
                                 notice ? 8000 : 4000);
        co_return;
    }
    platform::Snackbar::showError(host, QStringLiteral("Spremanje nije uspjelo: ") + *failure, 4000);
}

// ---------------------------------------------------------------- sheets

QCoro::Task<> FloorplanEditorView::runSheet(QWidget *sheet, bool fullHeight, QString name) {
    // The name is a parameter by value because the callers return while the sheet is still open,
    // and the coroutine must not refer to their temporaries.
    platform::ModalOptions options =
        fullHeight ? platform::ModalOptions::fullHeightSheet() : platform::ModalOptions::sheet();
    options.transparent = true;
    options.objectName = name;
    auto shown = platform::showSheet(this, sheet, options);
    co_await std::move(shown);
}

void FloorplanEditorView::openFloorMenu() {
    // The sheet takes the controller by reference, so the pointer is tested before the sheet is
    // built. The next two openers do the same.
    if (!m_controller) return;
    platform::startDetached(
        runSheet(new FloorMaterialSheet(*m_controller), true, QStringLiteral("floorMaterialOverlay")),
        QStringLiteral("The floor material sheet"));
}

void FloorplanEditorView::openObjectsSheet() {
    if (!m_controller) return;
    platform::startDetached(runSheet(new ObjectsLibrarySheet(*m_controller, ObjectsTab::DoorWindow), true,
                                     QStringLiteral("objectsLibraryOverlay")),
                            QStringLiteral("The objects sheet"));
}

void FloorplanEditorView::openTablesSheet() {
    if (!m_controller) return;
    auto *sheet =
        new TableLibrarySheet(m_ctx.firestore(), m_controller->floorplansController().business(), *m_controller);
    platform::startDetached(runSheet(sheet, true, QStringLiteral("tableLibraryOverlay")),
                            QStringLiteral("The table library"));
}

void FloorplanEditorView::openMoreMenu() {
    platform::startDetached(openMoreMenuTask(), QStringLiteral("The floor plan options"));
}

// A clicked row only closes the sheet with its code. The action runs after the await has returned
// that code, so the rename and delete dialogs open once the options sheet is finished.
QCoro::Task<> FloorplanEditorView::openMoreMenuTask() {
    QPointer<FloorplanEditorView> self(this);
    auto *frame = new EditorSheetFrame(QString(), QStringLiteral("floorplanOptionsSheet"));
    frame->titleLabel()->hide();
    frame->closeButton()->hide();
    // The code links a row to its case in the switch below, so a new row needs both.
    const struct {
        int code;
        const char *icon;
        QString text;
        const char *name;
        bool danger;
    } rows[] = {
        {1, "save", tr2(QString::fromUtf8("Sačuvaj"), QStringLiteral("Save")), "floorplanOptionSave", false},
        {2, "drive_file_rename_outline", tr2(QStringLiteral("Preimenuj floorplan"), QStringLiteral("Rename floorplan")),
         "floorplanOptionRename", false},
        {3, "content_copy", QStringLiteral("Dupliciraj tlocrt"), "floorplanOptionDuplicate", false},
        {4, "delete", tr2(QString::fromUtf8("Obriši floorplan"), QStringLiteral("Delete floorplan")),
         "floorplanOptionDelete", true},
    };
    for (const auto &r : rows) {
        QPushButton *b =
            sheetRow(QString::fromLatin1(r.icon), r.text, QString(), QString::fromLatin1(r.name), r.danger);
        // Copied for the lambda, because r is only a reference inside the loop.
        const int code = r.code;
        connect(b, &QPushButton::clicked, frame,
                [frame, code] { platform::ModalOverlay::closeOverlayOf(frame, code); });
        frame->body()->addWidget(b);
    }
    platform::ModalOptions options = platform::ModalOptions::sheet();
    options.transparent = true;
    options.objectName = QStringLiteral("floorplanOptionsOverlay");
    auto shown = platform::showSheet(this, frame, options);
    const QVariant code = co_await std::move(shown);
    // Closing the sheet without choosing a row gives an invalid code and ends the task with
    // nothing done.
    if (!self || !m_controller || !code.isValid()) co_return;
    // No member is touched after the awaits in these cases, so it does not matter if the view is
    // gone when an action returns, for example after the plan was deleted.
    switch (code.toInt()) {
    case 1: {
        auto saving = platform::failureOf(m_controller->saveNow());
        co_await std::move(saving);  // no message either way
        break;
    }
    case 2: {
        auto rename = m_controller->renameFlow(this);
        co_await std::move(rename);
        break;
    }
    case 3: {
        auto duplicate = m_controller->duplicateFloorplan();
        co_await std::move(duplicate);
        break;
    }
    case 4: {
        auto remove = m_controller->deleteFloorplanFlow(this);
        co_await std::move(remove);
        break;
    }
    default: break;
    }
}

void FloorplanEditorView::openFloorplanPicker() {
    platform::startDetached(openPickerTask(), QStringLiteral("The floor plan picker"));
}

// Lists the plans with a check mark on the open one, and switches when another is picked. Picking
// the open plan just closes the sheet.
QCoro::Task<> FloorplanEditorView::openPickerTask() {
    if (!m_controller) co_return;
    QPointer<FloorplanEditorView> self(this);
    auto *frame = new EditorSheetFrame(tr2(QStringLiteral("Mapa stolova"), QStringLiteral("Table maps")),
                                       QStringLiteral("floorplanPickerSheet"));
    frame->closeButton()->hide();
    // Kept in a local, so the comparison after the sheet has closed does not need the controller.
    const QString current = m_controller->floorplanId();
    for (const FloorplanMini &plan : m_controller->floorplansController().floorplans()) {
        QPushButton *b =
            sheetRow(QString(), plan.name,
                     plan.type == FloorplanType::Outdoor ? QStringLiteral("Outdoor") : QStringLiteral("Indoor"),
                     QStringLiteral("floorplanPick_%1").arg(plan.id), false,
                     plan.id == current ? QStringLiteral("check") : QString());
        const QString id = plan.id;
        // The row closes the sheet with the plan's id, which becomes the result of the await
        // below.
        connect(b, &QPushButton::clicked, frame, [frame, id] { platform::ModalOverlay::closeOverlayOf(frame, id); });
        frame->body()->addWidget(b);
    }
    platform::ModalOptions options = platform::ModalOptions::sheet();
    options.transparent = true;
    options.objectName = QStringLiteral("floorplanPickerOverlay");
    auto shown = platform::showSheet(this, frame, options);
    const QVariant chosen = co_await std::move(shown);
    if (!self || !chosen.isValid() || chosen.toString() == current) co_return;
    auto switching = switchTo(chosen.toString());
    co_await std::move(switching);
}

// Opens another plan by replacing the whole page, not by loading it into this view. The id is
// taken by value because the task outlasts the expression that passed it.
QCoro::Task<> FloorplanEditorView::switchTo(QString floorplanId) {
    QPointer<FloorplanEditorView> self(this);
    auto confirm = confirmLeaveIfDirty();
    const bool ok = co_await std::move(confirm);
    if (!self || !ok || !m_page || !m_controller) co_return;
    m_leaveAllowed = true;
    // Created only after the last check, so no early return has to free it.
    auto *next = new FloorplanEditorPage(m_ctx, m_controller->floorplansController(), floorplanId);
    const QPointer<platform::Navigator> navigator = platform::Navigator::of(m_page);
    // The replacement runs as a task of its own, so it depends neither on this coroutine nor on
    // the view, which may be destroyed with the old page.
    platform::startDetached(replaceWith(navigator, next), QStringLiteral("Opening another floor plan"));
}

void FloorplanEditorView::onResizeRequest() {
    // An empty request means there is nothing to resize, so clearing the value opens no sheet, and
    // a request that arrives while the inspector is open does not open a second one.
    if (!m_controller || !m_controller->resizeRequest().value() || m_inspectorOpen) return;
    const QPointer<FloorplanEditorView> self(this);
    // The sheet opens on the next turn of the event loop, after the notifier's signal has been
    // handled.
    QTimer::singleShot(0, this, [self] {
        if (self) platform::startDetached(self->showResizeInspector(), QStringLiteral("The resize inspector"));
    });
}

QCoro::Task<> FloorplanEditorView::showResizeInspector() {
    // The checks are repeated because things may have changed since the timer was set. Two
    // requests in one turn set two timers; the first raises m_inspectorOpen and the second stops
    // here.
    if (!m_controller || m_inspectorOpen || !isVisible()) co_return;
    const std::optional<EditorResizeUiState> state = m_controller->resizeRequest().value();
    if (!state) co_return;
    QPointer<FloorplanEditorView> self(this);
    m_inspectorOpen = true;
    // A copy, so the sheet gets the request as it was at opening, whatever the controller's value
    // becomes later.
    const EditorResizeUiState request = *state;
    auto shown = ResizeInspectorSheet::show(this, *m_controller, request);
    co_await std::move(shown);
    if (!self) co_return;
    m_inspectorOpen = false;
    // Cleared so that a later notification does not find the finished request and open the
    // inspector again. The flag is already down at this point, so a new request can open it.
    if (m_controller) m_controller->resizeRequest().setValue(std::nullopt);
}

// ---------------------------------------------------------------- prompts

QCoro::Task<std::optional<QString>> FloorplanEditorView::askForText(QString initial, QString title) {
    // Gives the entered text after OK, and nullopt when the dialog is cancelled or dismissed.
    QPointer<FloorplanEditorView> self(this);
    auto *edit = new QLineEdit(initial);
    edit->setObjectName(QStringLiteral("editorTextField"));
    edit->setPlaceholderText(QStringLiteral("Unesi tekst..."));
    auto *frame = new platform::DialogFrame(title, edit);
    frame->setObjectName(QStringLiteral("editorTextDialog"));
    // Cancel carries an invalid variant and so ends in the same branch below as a dismissed
    // dialog.
    frame->addAction(QStringLiteral("cancel"), QString::fromUtf8("Otkaži"), QVariant());
    const QPointer<QLineEdit> field(edit);
    // A fixed result would hold the text from when the dialog was built, so this button uses a
    // callback that reads the field at the moment of the click.
    frame->addButton(
        QStringLiteral("ok"), QStringLiteral("OK"),
        [frame, field] { platform::ModalOverlay::closeOverlayOf(frame, field ? field->text() : QString()); },
        platform::DialogFrame::Look::Filled);
    // The field gets the focus on the next turn of the event loop, once the dialog has been
    // started. The timer is tied to the field and lapses with it.
    QTimer::singleShot(0, edit, qOverload<>(&QWidget::setFocus));
    auto shown = platform::showDialogFrame(this, frame);
    const QVariant answer = co_await std::move(shown);
    // An empty string is still a valid variant, so OK with an empty field gives an empty text and
    // not nullopt.
    if (!answer.isValid() || answer.typeId() != QMetaType::QString) co_return std::nullopt;
    co_return answer.toString();
}

// Only asks the question; the deletion itself is left to the caller.
QCoro::Task<bool> FloorplanEditorView::confirmDeleteFloorplan() {
    const QString title = QString::fromUtf8("Obriši floorplan");
    const QString text = QString::fromUtf8("Da li si siguran? Ova akcija se ne može poništiti.");
    const QString cancel = QString::fromUtf8("Otkaži");
    const QString confirm = QString::fromUtf8("Obriši");
    auto asked = platform::showConfirm(this, title, text, cancel, confirm, true);
    const bool yes = co_await std::move(asked);
    co_return yes;
}

QCoro::Task<std::optional<QString>> FloorplanEditorView::askFloorplanName(QString currentName) {
    auto *sheet =
        new FloorplanMetaSheet(m_l10n, QStringLiteral("Preimenuj floorplan"), currentName, std::nullopt, false, 24, 12);
    auto shown = FloorplanMetaSheet::show(this, sheet);
    const std::optional<FloorplanMetaResult> result = co_await std::move(shown);
    if (!result) co_return std::nullopt;
    // Only the name is taken from the sheet's result; anything else it returns is dropped.
    co_return result->name;
}

// Closes the page at once without asking about unsaved changes, unlike requestLeave, so the caller
// must have settled them before.
void FloorplanEditorView::closeEditor() {
    m_leaveAllowed = true;
    if (m_page) platform::Navigator::popPageOf(m_page);
}

}  // namespace settings::tables::detail
