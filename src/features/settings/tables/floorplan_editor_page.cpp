/*
 * Shows one of three widgets in a stacked layout, depending on the state of the page's own editor
 * controller: a spinner, an error screen or the editor view. The first show event schedules the
 * load; from then on the controller's changed signal drives refresh(), which picks the widget
 * afresh. The error screen and the editor view are built only when first needed, so a null m_view
 * also tells the two leave hooks that there is nothing to ask about.
 */
#include "features/settings/tables/floorplan_editor_page.h"

#include "core/app_context.h"
#include "features/settings/tables/floorplan_editor_controller.h"
#include "features/settings/tables/floorplan_editor_view.h"
#include "features/settings/tables/floorplans_controller.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/back_guard.h"
#include "platform/ui/controls.h"
#include "platform/ui/leave_check.h"
#include "platform/ui/navigator.h"
#include "platform/ui/text_labels.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace settings::tables {

FloorplanEditorPage::FloorplanEditorPage(core::AppContext &ctx, FloorplansController &controller, QString floorplanId,
                                         QWidget *parent)
    : QWidget(parent),
      m_ctx(ctx),
      m_floorplans(&controller),
      m_floorplanId(std::move(floorplanId)),
      m_editor(new FloorplanEditorController(m_floorplanId, controller, this)) {
    setObjectName(QStringLiteral("floorplanEditorPage"));
    m_stack = new QStackedLayout(this);
    m_loadingView = new QWidget;
    m_loadingView->setObjectName(QStringLiteral("floorplanEditorLoading"));
    auto *center = new QVBoxLayout(m_loadingView);
    center->addWidget(new platform::CircularProgress(32), 0, Qt::AlignCenter);
    // The first widget added to a QStackedLayout becomes its current one, so the spinner is up
    // before refresh() has run at all.
    m_stack->addWidget(m_loadingView);
    connect(m_editor, &FloorplanEditorController::changed, this, &FloorplanEditorPage::refresh);

    const QPointer<FloorplanEditorPage> self(this);
    // A back request leaves at once unless there are unsaved changes; then the user is asked.
    platform::BackGuard::install(this, [self]() {
        // False lets the back request go on; true holds it while requestLeave() asks the user.
        if (!self || !self->m_view || self->m_editor->loading() || self->m_editor->error()) return false;
        if (self->m_view->leaveAllowed() || !self->m_editor->dirty()) return false;
        platform::startDetached(self->m_view->requestLeave(), QStringLiteral("Leaving the floor plan editor"));
        return true;
    });
    // A pane that throws its whole stack away asks too.
    platform::LeaveCheck::install(this, [self]() -> QCoro::Task<bool> {
        // The answer travels as a parameter because a coroutine copies its parameters into its
        // frame, while captures would die with this temporary lambda.
        if (!self || !self->m_view) return [](bool yes) -> QCoro::Task<bool> { co_return yes; }(true);
        return self->m_view->confirmLeaveIfDirty();
    });
}

FloorplanEditorPage::~FloorplanEditorPage() { m_editor->dispose(); }

void FloorplanEditorPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the page becomes visible again; the flag keeps it to one
    // load per page.
    if (m_loadStarted) return;
    m_loadStarted = true;
    // After the first frame.
    const QPointer<FloorplanEditorController> editor(m_editor);
    QTimer::singleShot(0, this, [editor] {
        if (editor) platform::startDetached(editor->load(), QStringLiteral("Loading the floor plan"));
    });
}

// Loading outranks an error, and an error outranks the editor. A view built earlier stays in the
// stack while another widget is on top.
void FloorplanEditorPage::refresh() {
    if (m_editor->loading()) {
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    if (m_editor->error()) {
        if (!m_errorView) {
            const auto l10n = m_ctx.localizations();
            m_errorView = new QWidget;
            m_errorView->setObjectName(QStringLiteral("floorplanEditorError"));
            auto *col = new QVBoxLayout(m_errorView);
            col->setContentsMargins(0, 0, 0, 0);
            auto *bar = new platform::AppBar(l10n->text(QStringLiteral("Mapa stolova"), QStringLiteral("Table maps")));
            const QPointer<FloorplanEditorPage> self(this);
            bar->addBackButton(
                [self] {
                    if (self) platform::Navigator::popPageOf(self);
                },
                l10n->text(QStringLiteral("Nazad"), QStringLiteral("Back")));
            col->addWidget(bar);
            col->addStretch(1);
            auto *text = platform::plainLabel(QString(), QStringLiteral("floorplanEditorErrorText"));
            text->setAlignment(Qt::AlignCenter);
            col->addWidget(text);
            col->addStretch(1);
            m_stack->addWidget(m_errorView);
        }
        const auto l10n = m_ctx.localizations();
        // Set on each pass, not just when the screen is built, so a later error replaces the text
        // of an earlier one.
        m_errorView->findChild<QLabel *>(QStringLiteral("floorplanEditorErrorText"))
            ->setText(l10n->text(QString::fromUtf8("Greška: "), QStringLiteral("Error: ")) + *m_editor->error());
        m_stack->setCurrentWidget(m_errorView);
        return;
    }
    if (!m_view) {
        m_view = new detail::FloorplanEditorView(m_ctx, *m_editor, this);
        m_stack->addWidget(m_view);
    }
    // Every controller change comes through here, so focus is taken only on the switch to the
    // editor; taking it each time would pull it from a field the user is typing in.
    if (m_stack->currentWidget() != m_view) {
        m_stack->setCurrentWidget(m_view);
        m_view->setFocus();
    }
}

}  // namespace settings::tables
