/*
 * Builds the card's widgets once and afterwards only rewrites their texts. The constructor lays
 * out the title row, a stack with a loading page and a figures page, and keeps pointers to the
 * labels that change. It then subscribes to the feed and calls `refresh`, which recounts the day,
 * picks the page and fills the labels. Each later feed change runs the same `refresh`, so
 * `m_overview` and the labels change together.
 */
#include "features/home/today_overview_card.h"

#include "core/app_context.h"
#include "core/theme/app_theme.h"
#include "core/utils/live_reservations_feed.h"
#include "features/home/home_simple_ui.h"
#include "l10n/app_localizations.h"
#include "platform/desktop/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/text_labels.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace home {

namespace {

// One figure: its label over the count in its colour, in a recessed panel.
QWidget *statTile(const QString &objectName, const QString &label, const QColor &color, QLabel **figure) {
    // `figure` is an out parameter: the caller receives the count label so that `refresh` can
    // rewrite it. The "0" is only its text until then.
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *caption = platform::plainLabel(label, {}, QStringLiteral("sheetMutedSmall"));
    *figure = platform::tintLabel(
        platform::plainLabel(QStringLiteral("0"), objectName, QStringLiteral("figureHeading")), color);
    column->addWidget(caption);
    column->addWidget(*figure);
    return new HomeSurface(box, QMargins(12, 12, 12, 12), true);
}

}  // namespace

// The feed is looked up once and may be null, so both its uses below test it first.
TodayOverviewCard::TodayOverviewCard(core::AppContext &context, std::function<void()> onOpenCalendar, QWidget *parent)
    : QWidget(parent), m_context(context), m_feed(context.find<core::LiveReservationsFeed>()) {
    setObjectName(QStringLiteral("todayOverviewCard"));
    const HomeSimplePalette p = HomeSimplePalette::of();
    const core::OverviewFigureColors figureColors = core::AppTheme::overviewFigures();

    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(platform::plainLabel(QStringLiteral("Danas"), QStringLiteral("todayTitle"),
                                           QStringLiteral("sectionHeading"), QStringLiteral("onSurface")));
    titles->addWidget(platform::plainLabel(QStringLiteral("Brzi pregled šta se dešava danas u radnji."), {},
                                           QStringLiteral("sheetMutedSmall")));
    titleRow->addLayout(titles, 1);
    auto *toCalendar = new QPushButton(QStringLiteral("Idi na kalendar"));
    toCalendar->setObjectName(QStringLiteral("todayOpenCalendar"));
    toCalendar->setCursor(Qt::PointingHandCursor);
    // The callback is moved into the lambda, so the parameter must not be used after this
    // statement. An empty callback leaves the button without effect.
    connect(toCalendar, &QPushButton::clicked, this, [onOpenCalendar = std::move(onOpenCalendar)] {
        if (onOpenCalendar) onOpenCalendar();
    });
    titleRow->addWidget(toCalendar, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    auto *contentHolder = new QWidget;
    // The order in which pages are added matters: the ring page comes first and gets index 0, the
    // figures page second and gets index 1. `refresh` selects them by these numbers.
    m_content = new QStackedLayout(contentHolder);
    auto *loading = new QWidget;
    auto *loadingLayout = new QHBoxLayout(loading);
    auto *ring = new platform::CircularProgress(20);
    ring->setObjectName(QStringLiteral("todayLoading"));
    ring->setColor(p.primary);
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);
    m_content->addWidget(loading);

    auto *figures = new QWidget;
    auto *figuresColumn = new QVBoxLayout(figures);
    figuresColumn->setContentsMargins(0, 0, 0, 0);
    figuresColumn->setSpacing(10);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    // Each tile has stretch 1, so the three share the row's width evenly.
    tiles->addWidget(
        statTile(QStringLiteral("todayPending"), QStringLiteral("Na čekanju"), figureColors.pending, &m_pending), 1);
    tiles->addWidget(
        statTile(QStringLiteral("todayConfirmed"), QStringLiteral("Potvrđene"), figureColors.confirmed, &m_confirmed),
        1);
    tiles->addWidget(statTile(QStringLiteral("todayDone"), QStringLiteral("Završene"), figureColors.done, &m_done), 1);
    figuresColumn->addLayout(tiles);

    auto *summary = new QWidget;
    auto *summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(0, 0, 0, 0);
    m_sentence = platform::plainLabel({}, QStringLiteral("todaySentence"), QStringLiteral("body"));
    summaryRow->addWidget(m_sentence, 1);
    auto *side = new QVBoxLayout;
    side->setSpacing(2);
    const QString sideRole = QStringLiteral("sheetMutedSmall");
    m_noShow = platform::plainLabel({}, QStringLiteral("todayNoShow"), sideRole);
    m_cancelled = platform::plainLabel({}, QStringLiteral("todayCancelled"), sideRole);
    // With wrapping off, these two stay on one line each, while the sentence, with stretch 1,
    // takes the width that is left.
    m_noShow->setWordWrap(false);
    m_cancelled->setWordWrap(false);
    side->addWidget(m_noShow);
    side->addWidget(m_cancelled);
    summaryRow->addLayout(side);
    figuresColumn->addWidget(new HomeSurface(summary, QMargins(12, 10, 12, 10)));
    m_content->addWidget(figures);
    column->addWidget(contentHolder);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new HomeSurface(inner, QMargins(16, 16, 16, 16)));

    // With `this` as the receiver, Qt drops the connection when the card is destroyed.
    if (m_feed) connect(&m_feed->feedNotifier(), &platform::ChangeNotifier::changed, this, &TodayOverviewCard::refresh);
    // Must stay last: `refresh` writes to the stack and the labels, whose pointers are not set
    // before the code above has run.
    refresh();
}

void TodayOverviewCard::refresh() {
    // Without a feed the default overview applies. Its `loading` is false, so the card shows zeros
    // and the "no confirmed" line rather than a ring. The day is read from the clock at each call,
    // not remembered from construction.
    m_overview = m_feed ? TodayOverview::of(*m_feed, platform::Clock::now()) : TodayOverview{};
    m_content->setCurrentIndex(m_overview.loading ? 0 : 1);
    // The labels are filled even while the ring page is showing, so they already hold the current
    // figures when the stack switches over.
    m_pending->setText(QString::number(m_overview.pending));
    m_confirmed->setText(QString::number(m_overview.confirmed));
    m_done->setText(QString::number(m_overview.done));
    m_sentence->setText(m_overview.sentence(*m_context.localizations()));
    m_noShow->setText(m_overview.noShowText());
    m_cancelled->setText(m_overview.cancelledText());
}

}  // namespace home
