/*
 * Shows one finished report, or a no-access text when the signed-in session may not see it. Both
 * are pages of one stack, and refresh() picks between them at construction and whenever the
 * session or the reports controller reports a change. The report page, made of an app bar and a
 * framed shell around the body for the key's type, is built the first time access is granted and
 * then kept. When another store has been selected, the page also closes itself.
 */
#include "features/reports/report_details_page.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/reports/report_bodies.h"
#include "features/reports/report_run_plan.h"
#include "features/reports/reports_controller.h"
#include "features/reports/reports_kit_widgets.h"
#include "features/reports/reports_simple_ui.h"
#include "l10n/app_localizations.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/decorations.h"
#include "platform/ui/navigator.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace reports {

using platform::ThemeTokens;

namespace {}  // namespace

// Key and response are moved in and kept by the page, because the report may be built much later
// than the constructor runs, once access is there.
ReportDetailsPage::ReportDetailsPage(core::AppContext &context, ReportKey key, ReportsResponse response,
                                     QWidget *parent)
    : QWidget(parent), m_context(context), m_key(std::move(key)), m_response(std::move(response)) {
    setObjectName(QStringLiteral("reportDetailsPage"));
    m_stack = new QStackedLayout(this);
    m_denied = new QWidget;
    auto *deniedLayout = new QVBoxLayout(m_denied);
    QLabel *text = platform::plainLabel(
        context.localizations()->text(QStringLiteral("Nisi prijavljen ili nemaš pristup."),
                                      QStringLiteral("You are not signed in or do not have access.")),
        QStringLiteral("reportDetailsNoAccess"));
    text->setAlignment(Qt::AlignCenter);
    deniedLayout->addWidget(text);
    // The no-access page goes in first and is thus the stack's current page until refresh()
    // decides otherwise.
    m_stack->addWidget(m_denied);
    connect(&context.session(), &core::OwnerSession::changed, this, &ReportDetailsPage::refresh);
    connect(&context.get<ReportsController>(), &ReportsController::changed, this, &ReportDetailsPage::refresh);
    // The signals tell only of later changes, so the first decision has to be made here, after the
    // stack and the no-access page exist.
    refresh();
}

// The null test matters: before the report is built there is nothing to compare with the current
// page.
bool ReportDetailsPage::showsReport() const { return m_report && m_stack->currentWidget() == m_report; }

// Safe to call repeatedly, as it only compares the session with the key and switches pages.
void ReportDetailsPage::refresh() {
    const core::OwnerSession &session = m_context.session();
    if (!ReportRunPlan::reportAllowed(session.selectedStore(), m_key)) {
        // A report built earlier is hidden, not deleted, so it returns unchanged if access comes
        // back. The timer below is tied to this page and does not fire once the page is destroyed.
        m_stack->setCurrentWidget(m_denied);
        // After a store switch the tab below shows the new store's reports: this page goes.
        // Deferred, as the session is still telling its listeners.
        if (ReportRunPlan::anotherStoreSelected(session.state(), session.selectedStore(), m_key))
            QTimer::singleShot(0, this, [this] { platform::Navigator::popPageOf(this); });
        return;
    }
    // Built at most once. Later changes only switch the stack, so the title's language and the
    // store name given to the export button stay as they were at the first build.
    if (!m_report) {
        m_report = buildReport();
        m_stack->addWidget(m_report);
    }
    m_stack->setCurrentWidget(m_report);
}

// Returns a page without a parent; refresh() adds it to the stack, which takes it over.
QWidget *ReportDetailsPage::buildReport() {
    const l10n::AppLocalizations &l10n = *m_context.localizations();
    const QString title = reportTitle(m_key.type, l10n.isEnglish() ? QStringLiteral("en") : QStringLiteral("bs"));
    const ReportsSimpleUi ui = ReportsSimpleUi::of();

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("reportDetailsContent"));
    fillPageBackground(page, ui.pageBackground);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The heading carries the dates as well, for example "title  2024-11-01 → 2025-02-28".
    auto *bar =
        new platform::AppBar(title + QStringLiteral("  ") + m_key.startYmd + QStringLiteral(" → ") + m_key.endYmd);
    bar->titleLabel()->setTextFormat(Qt::PlainText);
    bar->addBackButton([this] { platform::Navigator::popPageOf(this); },
                       l10n.text(QStringLiteral("Nazad"), QStringLiteral("Back")));
    // The selection is optional, so the export button gets an empty store name when there is none.
    const std::optional<core::StoreContext> store = m_context.session().selectedStore();
    if (QWidget *action =
            reportExportAction(m_context, m_key, title, store ? store->effectiveDisplayName() : QString(), m_response))
        static_cast<QHBoxLayout *>(bar->layout())->addWidget(action);
    layout->addWidget(bar);

    auto *shell = new detail::DesktopReportShell(title, m_key.startYmd + QStringLiteral(" - ") + m_key.endYmd,
                                                 bodyForType(m_context, m_key, m_response));
    // The stretch gives the shell all the height that the bar leaves.
    layout->addWidget(shell, 1);
    return page;
}

namespace detail {

// Frames a ready-made body under a header with the title and the date range. Adding the body to
// the layout makes the shell its owner; a null body leaves the frame empty.
DesktopReportShell::DesktopReportShell(const QString &title, const QString &rangeText, QWidget *body, QWidget *parent)
    : QWidget(parent), m_body(body) {
    setObjectName(QStringLiteral("desktopReportShell"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    auto *column = new QWidget;
    // Keeps lines readable on wide screens: at 1920 pixels the margins leave 1896, of which the
    // column takes 1520 and the remaining 376 stay free.
    column->setMaximumWidth(1520);
    outer->addWidget(column, 1);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("reportShellHeader"));
    platform::setRole(header, QStringLiteral("reportsSurface"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 16, 12);
    QLabel *titleLabel = platform::plainLabel(title, QStringLiteral("reportShellTitle"));
    platform::setRole(titleLabel, QStringLiteral("reportsShellTitle"));
    // The title takes the spare width, so the range label sits at the right end with just the room
    // it needs.
    headerRow->addWidget(titleLabel, 1);
    QLabel *chip = platform::plainLabel(rangeText, QStringLiteral("reportShellRange"));
    chip->setWordWrap(false);
    platform::setRole(chip, QStringLiteral("reportsTag"));
    headerRow->addWidget(chip);
    layout->addWidget(header);

    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("reportShellBody"));
    platform::setRole(box, QStringLiteral("reportsSurface"));
    auto *boxLayout = new QVBoxLayout(box);
    // One pixel on each side keeps the body from covering the frame's edge.
    boxLayout->setContentsMargins(1, 1, 1, 1);
    if (body) boxLayout->addWidget(body);
    // The header keeps its natural height and the body's frame takes the rest.
    layout->addWidget(box, 1);
}

}  // namespace detail

}  // namespace reports
