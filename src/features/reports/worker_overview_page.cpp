/*
 * Fetches one overview through ReportsController and shows it as four total cards and a table of
 * days. The page keeps the loading flag, the failure text and the last overview; load() changes
 * them and calls refresh(), which builds a new body from them. A session change also calls
 * refresh(), so access is judged again without a new request. WorkerOverviewView gets the finished
 * map and afterwards just rearranges its cards when its width changes.
 */
#include "features/reports/worker_overview_page.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/reports/report_format.h"
#include "features/reports/report_run_plan.h"
#include "features/reports/report_type.h"
#include "features/reports/report_values.h"
#include "features/reports/reports_controller.h"
#include "features/reports/reports_kit_widgets.h"
#include "features/reports/reports_simple_ui.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/value_readers.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace reports {

using platform::ThemeTokens;

namespace detail {

QString workerMoney(const QVariant &value) { return fmtKmComma(readReportDouble(value)); }

// An empty text form is shown as 0, so the cell or card is not left blank.
QString workerCount(const QVariant &value) {
    const QString text = reportTextForm(value);
    return text.isEmpty() ? QStringLiteral("0") : text;
}

}  // namespace detail

namespace {

// Equal stretches above and below keep the widget in the middle of the height; the holder becomes
// its parent through the layout, so deleting the holder deletes both.
QWidget *centred(QWidget *w) {
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->addStretch(1);
    layout->addWidget(w, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return holder;
}

QWidget *summaryCard(const QString &label, const QString &value, const QString &name) {
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    QLabel *caption = platform::plainLabel(label);
    platform::setRole(caption, QStringLiteral("reportsMutedText"));
    col->addWidget(caption);
    QLabel *figure = platform::plainLabel(value, name);
    platform::setRole(figure, QStringLiteral("reportsFigure"));
    col->addWidget(figure);
    return new ReportsSurface(inner);
}

// The day table: fixed first and last columns, the money columns by their shares.
QWidget *dayTable(const QVariantMap &overview) {
    auto *table = new QWidget;
    table->setObjectName(QStringLiteral("workerDayTable"));
    // Below this width the table stops shrinking, and the scroll area around it scrolls sideways
    // instead.
    table->setMinimumWidth(860);
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The outer columns take 130 + 125 = 255, and the three money columns share the rest 14:10:10.
    // At the minimum of 860 that leaves 605, or about 249, 178 and 178, as long as their texts
    // fit.
    grid->setColumnMinimumWidth(0, 130);
    grid->setColumnMinimumWidth(4, 125);
    grid->setColumnStretch(1, 14);
    grid->setColumnStretch(2, 10);
    grid->setColumnStretch(3, 10);
    int row = 0;
    // Adds one line of labels at the current grid row and moves on to the next. Each cell is named
    // after its line and column, so the third cell of the first day is workerDay0_2.
    auto addRow = [&](const QStringList &cells, bool bold, bool raised, const QString &name) {
        for (int c = 0; c < cells.size(); ++c) {
            QLabel *cell = platform::plainLabel(cells.at(c));
            cell->setWordWrap(false);
            if (!name.isEmpty()) cell->setObjectName(name + QLatin1Char('_') + QString::number(c));
            cell->setAlignment(Qt::AlignVCenter | (c == 0 ? Qt::AlignLeft : Qt::AlignRight));
            // The role is put together from both flags: the header and the totals get
            // reportsCellRaisedStrong, a plain day reportsCell, and a shaded day
            // reportsCellRaised.
            platform::setRole(cell, QStringLiteral("reportsCell%1%2")
                                        .arg(raised ? QStringLiteral("Raised") : QString(),
                                             bold ? QStringLiteral("Strong") : QString()));
            if (c == 0) cell->setFixedWidth(130);
            if (c == 4) cell->setFixedWidth(125);
            grid->addWidget(cell, row, c);
        }
        ++row;
    };
    // Gives columns 1 to 4 in the order of the headings below; the caller puts the first cell in
    // front. Days and totals are read with the same keys, so a change of order here must be made
    // in the headings too.
    auto values = [](const QVariantMap &m) {
        return QStringList{detail::workerMoney(m.value(QStringLiteral("reservationRevenue"))),
                           detail::workerMoney(m.value(QStringLiteral("salesRevenue"))),
                           detail::workerMoney(m.value(QStringLiteral("totalRevenue"))),
                           detail::workerCount(m.value(QStringLiteral("reservations")))};
    };
    addRow({QStringLiteral("Dan"), QStringLiteral("Zarada od rezervacija"), QStringLiteral("Prodaja"),
            QStringLiteral("Ukupno"), QStringLiteral("Rezervacije")},
           true, true, QStringLiteral("workerHeader"));
    // Counted apart from the grid row, which the header has already moved on: day 0 is plain, day
    // 1 raised, day 2 plain again.
    int dayIndex = 0;
    for (const QVariantMap &day : readReportMaps(overview.value(QStringLiteral("days")))) {
        addRow(QStringList{fmtYmdReversed(readReportText(day.value(QStringLiteral("day"))))} + values(day), false,
               dayIndex % 2 == 1, QStringLiteral("workerDay%1").arg(dayIndex));
        ++dayIndex;
    }
    // The totals are those of the response, not a sum of the lines above.
    addRow(QStringList{QStringLiteral("UKUPNO")} + values(readReportMap(overview.value(QStringLiteral("totals")))),
           true, true, QStringLiteral("workerTotals"));
    return table;
}

}  // namespace

WorkerOverviewPage::WorkerOverviewPage(core::AppContext &context, ReportKey key, QWidget *parent)
    : QWidget(parent), m_context(context), m_key(std::move(key)) {
    setObjectName(QStringLiteral("workerOverviewPage"));
    const ReportsSimpleUi ui = ReportsSimpleUi::of();
    fillPageBackground(this, ui.pageBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new platform::AppBar(QStringLiteral("Pregled"));
    bar->addBackButton([this] { platform::Navigator::popPageOf(this); }, QStringLiteral("Nazad"));
    m_refreshButton = new QToolButton;
    m_refreshButton->setObjectName(QStringLiteral("workerRefresh"));
    m_refreshButton->setIcon(platform::materialIcon(QStringLiteral("refresh")));
    m_refreshButton->setIconSize(QSize(22, 22));
    m_refreshButton->setAutoRaise(true);
    m_refreshButton->setToolTip(QStringLiteral("Osvježi"));
    connect(m_refreshButton, &QToolButton::clicked, this,
            [this] { platform::startDetached(load(), QStringLiteral("Loading the worker overview")); });
    // The cast is unchecked and relies on the app bar's layout being a QHBoxLayout; another kind
    // of layout there would make this call invalid.
    static_cast<QHBoxLayout *>(bar->layout())->addWidget(m_refreshButton);
    layout->addWidget(bar);
    m_body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body, 1);
    // Needs m_refreshButton and m_body, both of which refresh() uses, so it comes after they are
    // made.
    connect(&context.session(), &core::OwnerSession::changed, this, &WorkerOverviewPage::refresh);
    refresh();
    // The first load starts from the event loop, after the constructor has returned. With the page
    // as context, the timer does nothing if the page is gone by then.
    QTimer::singleShot(0, this,
                       [this] { platform::startDetached(load(), QStringLiteral("Loading the worker overview")); });
}

// Runs one request and leaves its result in the page's fields for refresh() to show. The refresh
// button, the retry button and the first timer all come through here.
QCoro::Task<> WorkerOverviewPage::load() {
    // The page can be closed while the request is under way; this pointer then turns null, where a
    // plain this would dangle.
    QPointer<WorkerOverviewPage> self(this);
    const core::OwnerSession &session = m_context.session();
    // Without access no request is made and the fields stay as they were; refresh() shows the
    // notice for this case by the same check.
    if (!ReportRunPlan::workerOverviewAllowed(session.state(), session.selectedStore(), m_key)) co_return;
    // The old failure is cleared and the body rebuilt before the request, so the spinner replaces
    // the last result and the refresh button is disabled meanwhile.
    m_loading = true;
    m_failure.clear();
    refresh();
    ReportsController &controller = m_context.get<ReportsController>();
    std::optional<QVariantMap> overview;
    bool failed = false;
    try {
        QStringList sections{ReportSectionKey::workerOverview};
        auto call = controller.runReport(m_key, sections);
        const ReportsResponse response = co_await std::move(call);
        overview = base::asMap(response.value(kWorkerOverviewResponseKey));
        // A reply that gives no map under this key counts as a failure, just like an exception.
        failed = !overview.has_value();
    } catch (const std::exception &) {
        failed = true;  // the page's own text, not the error's
    }
    // Has to come before any use of a member after the wait, on the failure path as well.
    if (!self) co_return;
    // A failure leaves m_overview alone, and its text is what refresh() shows as long as it is
    // set.
    if (failed) {
        m_failure = QStringLiteral("Učitavanje pregleda nije uspjelo. Pokušajte ponovo.");
    } else {
        m_overview = overview;
    }
    // Must be reset before refresh(), which would otherwise go on showing the spinner.
    m_loading = false;
    refresh();
}

// Rebuilds the body from the session and the page's fields. The cases are tried in order: no
// access, loading, failure, content.
void WorkerOverviewPage::refresh() {
    const core::OwnerSession &session = m_context.session();
    const bool allowed = ReportRunPlan::workerOverviewAllowed(session.state(), session.selectedStore(), m_key);
    // This can run inside the session's changed signal or the constructor, so leaving the page
    // waits for the event loop, and the rest of the call still works on a live page.
    if (ReportRunPlan::anotherStoreSelected(session.state(), session.selectedStore(), m_key))
        QTimer::singleShot(0, this, [this] { platform::Navigator::popPageOf(this); });
    m_refreshButton->setVisible(allowed);
    m_refreshButton->setEnabled(!m_loading);
    QWidget *next = nullptr;
    // Access comes first, so an overview already loaded disappears as soon as the session no
    // longer allows it.
    if (!allowed) {
        next = centred(
            platform::plainLabel(QStringLiteral("Nemate pristup ovom izvještaju."), QStringLiteral("workerNoAccess")));
    } else if (m_loading) {
        auto *progress = new platform::CircularProgress(28);
        progress->setObjectName(QStringLiteral("workerLoading"));
        next = centred(progress);
    } else if (!m_failure.isEmpty()) {
        auto *box = new QWidget;
        auto *col = new QVBoxLayout(box);
        QLabel *text = platform::plainLabel(m_failure, QStringLiteral("workerFailure"));
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text);
        auto *retry = new QPushButton(QStringLiteral("Pokušaj ponovo"));
        retry->setObjectName(QStringLiteral("workerRetry"));
        connect(retry, &QPushButton::clicked, this,
                [this] { platform::startDetached(load(), QStringLiteral("Loading the worker overview")); });
        col->addWidget(retry, 0, Qt::AlignHCenter);
        next = centred(box);
    } else {
        // An empty map stands in while nothing has been loaded.
        next = new WorkerOverviewView(m_overview.value_or(QVariantMap()), m_key.startYmd, m_key.endYmd);
    }
    if (m_content) {
        m_content->hide();
        // Deleted later and not at once, because the click being handled may come from the retry
        // button inside this very content. Hiding it keeps the old and new bodies from showing
        // together until then.
        m_content->deleteLater();
    }
    m_content = next;
    m_body->layout()->addWidget(m_content);
}

// Stacks the period header, the total cards and the day table in one column that scrolls
// vertically; the table has its own scroll area for the sideways direction.
WorkerOverviewView::WorkerOverviewView(const QVariantMap &overview, const QString &startYmd, const QString &endYmd,
                                       QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("workerOverviewView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("workerOverviewColumn"));
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);
    col->addWidget(new ReportsSectionHeader(
        fmtYmdReversed(startYmd) + QStringLiteral(" – ") + fmtYmdReversed(endYmd),
        QStringLiteral(
            "Zarada od rezervacija uključuje završene rezervacije. Prodaja uključuje ručnu prodaju i prodaju uz "
            "rezervacije.")));
    const QVariantMap totals = readReportMap(overview.value(QStringLiteral("totals")));
    // The cards have no parent until layOutCards() puts them in the grid. Their order in this list
    // decides their places there.
    m_cards = {
        summaryCard(QStringLiteral("Ukupno zarađeno od rezervacija"),
                    detail::workerMoney(totals.value(QStringLiteral("reservationRevenue"))),
                    QStringLiteral("workerTotalReservations")),
        summaryCard(QStringLiteral("Ukupno prodaja"), detail::workerMoney(totals.value(QStringLiteral("salesRevenue"))),
                    QStringLiteral("workerTotalSales")),
        summaryCard(QStringLiteral("Ukupno"), detail::workerMoney(totals.value(QStringLiteral("totalRevenue"))),
                    QStringLiteral("workerTotal")),
        summaryCard(QStringLiteral("Rezervacije"), detail::workerCount(totals.value(QStringLiteral("reservations"))),
                    QStringLiteral("workerTotalCount"))};
    auto *cards = new QWidget;
    m_cardGrid = new QGridLayout(cards);
    m_cardGrid->setContentsMargins(0, 0, 0, 0);
    m_cardGrid->setSpacing(12);
    col->addWidget(cards);
    col->addSpacing(8);
    col->addWidget(new ReportsSectionHeader(
        QStringLiteral("Po danima"), QStringLiteral("Broj rezervacija obuhvata samo uspješno završene termine.")));
    auto *tableScroll = new QScrollArea;
    tableScroll->setObjectName(QStringLiteral("workerTableScroll"));
    tableScroll->setWidgetResizable(true);
    tableScroll->setFrameShape(QFrame::NoFrame);
    // The table's own area scrolls only sideways, and its height below is chosen so that all lines
    // fit; the page around it does the vertical scrolling.
    tableScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tableScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget *table = dayTable(overview);
    tableScroll->setWidget(table);
    // Room for the whole table, the scroll bar under it and 4 pixels to spare. Without the bar's
    // height it would cover the last line, the totals, with no vertical scrolling to reach it.
    tableScroll->setMinimumHeight(table->sizeHint().height() + tableScroll->horizontalScrollBar()->sizeHint().height() +
                                  4);
    col->addWidget(tableScroll);
    col->addStretch(1);
    scroll->setWidget(column);
    // Places the cards for the present width; later resizes place them again.
    layOutCards();
}

// Three is left out, as four cards would then break into three and one. A width of 899 gives 2,
// and 900 gives 4.
int WorkerOverviewView::cardsPerRow(int width) { return width >= 900 ? 4 : width >= 500 ? 2 : 1; }

void WorkerOverviewView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layOutCards();
}

void WorkerOverviewView::layOutCards() {
    // The room inside the 16 of inset on both sides.
    const int columns = cardsPerRow(width() - 32);
    // Most steps of a window being dragged keep the same number of columns and need no new layout.
    if (columns == m_columns) return;
    m_columns = columns;
    // Taking a card out of the layout does not delete it. All are taken out before being placed
    // again from left to right: with two columns, card 3 goes to row 1, column 1.
    for (QWidget *card : m_cards) m_cardGrid->removeWidget(card);
    for (int i = 0; i < m_cards.size(); ++i) m_cardGrid->addWidget(m_cards.at(i), i / columns, i % columns);
    // All four columns are set, because a grid layout remembers the stretch of columns it no
    // longer uses. Going from four to two without the reset to 0 would leave half the width empty.
    for (int c = 0; c < 4; ++c) m_cardGrid->setColumnStretch(c, c < columns ? 1 : 0);
}

}  // namespace reports
