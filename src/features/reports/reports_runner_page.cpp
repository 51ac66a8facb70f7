/*
 * Builds a loading card and, from a zero timer, starts a coroutine that fetches one report. run
 * checks access, settles the sections and the money filter, awaits the controller's call and then
 * either puts a details page in its own place or shows the failure and closes. What the
 * constructor was given is stored in members, since run reads it after the constructor has
 * returned. The page may be destroyed while the call is pending, so after the wait members are
 * touched only once that has been checked.
 */
#include "features/reports/reports_runner_page.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/reports/report_details_page.h"
#include "features/reports/report_run_plan.h"
#include "features/reports/reports_controller.h"
#include "features/reports/reports_kit_widgets.h"
#include "features/reports/reports_simple_ui.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace reports {

ReportsRunnerPage::ReportsRunnerPage(core::AppContext &context, ReportKey key, std::optional<QStringList> sections,
                                     std::optional<QStringList> selectedMonths, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_key(std::move(key)),
      m_sections(std::move(sections)),
      m_selectedMonths(std::move(selectedMonths)) {
    setObjectName(QStringLiteral("reportsRunnerPage"));
    const l10n::AppLocalizations &l10n = *context.localizations();
    // Any language other than English gets the "bs" title.
    const QString title = reportTitle(m_key.type, l10n.isEnglish() ? QStringLiteral("en") : QStringLiteral("bs"));
    const QString loading = l10n.text(QStringLiteral("Učitavam"), QStringLiteral("Loading"));
    const ReportsSimpleUi ui = ReportsSimpleUi::of();
    fillPageBackground(this, ui.pageBackground);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new platform::AppBar(loading + QStringLiteral(": ") + title);
    bar->titleLabel()->setTextFormat(Qt::PlainText);
    layout->addWidget(bar);
    // This stretch and the equal one after the card keep the card centred in the height left under
    // the bar.
    layout->addStretch(1);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("reportsRunnerCard"));
    card->setMaximumWidth(420);
    platform::setRole(card, QStringLiteral("reportsSurface"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(10);
    auto *progress = new platform::CircularProgress(28);
    progress->setColor(ui.accent);
    col->addWidget(progress, 0, Qt::AlignHCenter);
    QLabel *word = platform::boldLabel(loading, QStringLiteral("reportsRunnerLoading"));
    word->setAlignment(Qt::AlignCenter);
    col->addWidget(word);
    QLabel *titleLabel = platform::plainLabel(title, QStringLiteral("reportsRunnerTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    col->addWidget(titleLabel);
    layout->addWidget(card, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // After the first frame: the page is on its stack by then.
    QTimer::singleShot(0, this, [this] { platform::startDetached(run(), QStringLiteral("Running a report")); });
}

void ReportsRunnerPage::close() {
    // When popPageOf reports that it popped nothing, the page hides itself instead.
    if (!platform::Navigator::popPageOf(this)) hide();
}

QCoro::Task<> ReportsRunnerPage::run() {
    // "Still shown" is "still alive": a page taken off its stack is destroyed.
    QPointer<ReportsRunnerPage> self(this);
    const core::OwnerSession &session = m_context.session();
    const std::optional<core::StoreContext> store = session.selectedStore();
    // Has to come before the filter is loaded, which dereferences store: a session with no store
    // must be turned down here.
    if (!ReportRunPlan::reportAllowed(store, m_key)) {
        close();
        co_return;
    }
    const QStringList sections = ReportRunPlan::sectionsFor(m_key, m_sections);
    // Stays empty unless the sections and the pay setting call for a filter, so the controller
    // gets nullopt rather than an empty map.
    std::optional<QVariantMap> moneyFilter;
    if (ReportRunPlan::needsMoneyFilter(sections, session.payEnabled())) {
        const ReportMoneyFilterSelection loaded =
            ReportMoneyFilterPreferences::load(store->businessPath, session.includeOthersInPayrollEnabled());
        moneyFilter = ReportRunPlan::moneyFilterToSend(sections, loaded);
    }
    ReportsController &controller = m_context.get<ReportsController>();
    auto call = controller.runReport(m_key, sections, m_selectedMonths, moneyFilter);
    const platform::Outcome<ReportsResponse> ran = co_await platform::outcomeOf(std::move(call));
    // The wait may have outlived the page. The lines below use this again, so the check has to
    // stand directly after the co_await.
    if (!self) co_return;
    platform::Navigator *navigator = platform::Navigator::of(this);
    if (ran.failure) {
        const QString prefix = m_context.localizations()->text(QStringLiteral("Greška pri učitavanju izvještaja: "),
                                                               QStringLiteral("Error loading report: "));
        // Shown on the navigator, or on the window when there is none, and before close, because a
        // popped page is destroyed and could not carry the message.
        platform::Snackbar::show(navigator ? static_cast<QWidget *>(navigator) : window(), prefix + *ran.failure);
        close();
        co_return;
    }
    auto *details = new ReportDetailsPage(m_context, m_key, *ran.value);
    // Nothing has taken the details page over at this point, so with no stack to put it on it must
    // be deleted here.
    if (!navigator) {
        delete details;
        co_return;
    }
    // The runner goes: back from the details returns to the page that opened it.
    navigator->replaceTop(details);
}

}  // namespace reports
