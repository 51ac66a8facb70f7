/*
 * Supplies the small widgets that report pages are put together from, and three containers with
 * behaviour of their own. The factory functions return widgets without a parent; they belong to
 * the caller until a layout or container takes them. Sizes come from the theme at the moment of
 * building, while colours go through role names. The containers keep work down: the grid
 * rearranges its cards when the number of columns changes, a collapsible section makes its content
 * at the first opening, and the card list adds cards in batches near the end of its scroll range.
 */
#include "features/reports/slots_final/views/report_view_kit.h"

#include "features/reports/reports_simple_ui.h"
#include "platform/ui/decorations.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace reports::detail {

using platform::ThemeTokens;

namespace {

QString roleName(TextRole role) {
    switch (role) {
    case TextRole::normal: return QStringLiteral("reportsText");
    case TextRole::muted: return QStringLiteral("reportsMutedText");
    case TextRole::accent: return QStringLiteral("reportsAccentText");
    }
    return QStringLiteral("reportsText");
}

// The suffix is added to the role of the card and of its title band, so chip corners give
// "reportsCardChip" and "reportsCardBandChip". A tile has no suffix and uses the plain roles.
QString cornersSuffix(ReportCard::Corners corners) {
    switch (corners) {
    case ReportCard::Corners::tile: return {};
    case ReportCard::Corners::chip: return QStringLiteral("Chip");
    case ReportCard::Corners::cell: return QStringLiteral("Cell");
    case ReportCard::Corners::small: return QStringLiteral("Small");
    case ReportCard::Corners::square: return QStringLiteral("Square");
    }
    return {};
}

}  // namespace

QLabel *reportLabel(const QString &text, int pixelSize, int weight, TextRole role, const QString &objectName) {
    QLabel *label = platform::plainLabel(text, objectName);
    // One line is the default; functions here that expect long text switch wrapping on afterwards.
    label->setWordWrap(false);
    // The colour by role, so that it follows a theme switch; the size and weight are the caller's.
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    platform::setRole(label, roleName(role));
    return label;
}

QScrollArea *reportScrollPage(QWidget *content, int margin, const QString &objectName) {
    auto *area = new QScrollArea;
    area->setObjectName(objectName);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // The content must already have a layout, whose margins are replaced here.
    content->layout()->setContentsMargins(margin, margin, margin, margin);
    // The scroll area takes ownership of the content. Qt also turns on the content's background
    // fill in this call, so switching it off has to come afterwards, or the page behind would be
    // covered.
    area->setWidget(content);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return area;
}

QWidget *reportCentredText(const QString &text, const QString &objectName) {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    // The object name goes to the label and not to the returned widget; a lookup by name finds the
    // text itself.
    QLabel *label = reportLabel(text, platform::ThemeTokens::current().fontPixelSize, 500, TextRole::muted, objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return page;
}

ReportCard::ReportCard(const QString &title, QWidget *parent, Corners corners) : QFrame(parent) {
    setObjectName(QStringLiteral("reportCard"));
    const QString suffix = cornersSuffix(corners);
    platform::setRole(this, QStringLiteral("reportsCard") + suffix);
    auto *outer = new QVBoxLayout(this);
    // One pixel is left free on each side so that the band and the body do not cover the card's
    // border.
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    // A card without a title has no band at all, and its body then starts right at the top edge.
    if (!title.isEmpty()) {
        auto *band = new QFrame;
        band->setObjectName(QStringLiteral("reportCardBand"));
        platform::setRole(band, QStringLiteral("reportsCardBand") + suffix);
        auto *bandLayout = new QHBoxLayout(band);
        bandLayout->setContentsMargins(12, 8, 12, 8);
        bandLayout->addWidget(reportLabel(title, platform::ThemeTokens::current().smallPixelSize, 800, TextRole::normal,
                                          QStringLiteral("reportCardTitle")));
        outer->addWidget(band);
    }
    // Content is added to this inner layout, which keeps it below the band. It has no margins, so
    // tables and dividers can reach the edges and other content brings its own.
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    outer->addLayout(m_body);
}

QWidget *reportStatLine(const QString &label, const QString &value, bool emphasised, const QString &objectName) {
    auto *line = new QWidget;
    line->setObjectName(objectName);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(12, 7, 12, 7);
    QLabel *l = reportLabel(label, platform::ThemeTokens::current().notePixelSize, 500, TextRole::muted);
    // The label's width hint is ignored, so in a narrow card a long label is clipped while the
    // value keeps its full width.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(l, 1);
    QLabel *v = reportLabel(value, platform::ThemeTokens::current().notePixelSize, 800,
                            emphasised ? TextRole::accent : TextRole::normal, objectName + QStringLiteral("Value"));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(v);
    return line;
}

QWidget *reportStatsBox(const QString &title, const QList<std::tuple<QString, QString, bool, QString>> &lines) {
    auto *card = new ReportCard(title);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Dividers go between lines only: three lines get two, and a single line gets none.
        if (i > 0) card->body()->addWidget(reportDivider());
        const auto &[label, value, emphasised, name] = lines[i];
        card->body()->addWidget(reportStatLine(label, value, emphasised, name));
    }
    return card;
}

QWidget *reportKpiBox(const QString &label, const QString &value, const QString &objectName, int valueSize) {
    // The empty title leaves out the band, so the caption inside is the box's only heading.
    auto *box = new ReportCard({}, nullptr, ReportCard::Corners::cell);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(8, 6, 8, 6);
    QLabel *caption = reportLabel(label, platform::ThemeTokens::current().captionPixelSize, 600, TextRole::muted);
    caption->setWordWrap(true);
    inner->addWidget(caption);
    inner->addWidget(reportLabel(value, valueSize, 900, TextRole::normal, objectName));
    box->body()->addLayout(inner);
    return box;
}

QWidget *reportEmptyCard(const QString &text, const QString &objectName) {
    auto *card = new ReportCard;
    // The name is given to the label; the card around it keeps the common name "reportCard".
    QLabel *label = reportLabel(text, platform::ThemeTokens::current().notePixelSize, 500, TextRole::muted, objectName);
    label->setWordWrap(true);
    label->setContentsMargins(12, 12, 12, 12);
    card->body()->addWidget(label);
    return card;
}

QFrame *reportDivider() {
    auto *line = new QFrame;
    line->setFixedHeight(1);
    platform::setRole(line, QStringLiteral("reportsLine"));
    return line;
}

QLabel *reportPill(const QString &text, const QString &objectName) {
    QLabel *pill = platform::plainLabel(text, objectName);
    pill->setWordWrap(false);
    platform::setRole(pill, QStringLiteral("reportsPill"));
    return pill;
}

ReportTableCanvas *reportTable(const QList<TableColumn> &columns, const QString &objectName, int rowHeight) {
    auto *table = new ReportTableCanvas;
    // The table comes back with columns but no rows; the caller fills it with setRows().
    table->setObjectName(objectName);
    table->setColumns(columns);
    table->setRowHeight(rowHeight);
    return table;
}

ReportColumnsGrid::ReportColumnsGrid(QList<QPair<int, int>> breakpoints, int spacing, QWidget *parent)
    : QWidget(parent), m_breakpoints(std::move(breakpoints)), m_grid(new QGridLayout(this)) {
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(spacing);
}

int ReportColumnsGrid::columnsFor(int width) const {
    // The first match wins, so breakpoints must be listed from the widest down. With 900 for 3
    // columns and 600 for 2, a width of 700 gives 2 and 500 gives 1; in the opposite order 1000
    // would stop at 600 and give 2.
    for (const auto &[minimum, columns] : m_breakpoints)
        if (width >= minimum) return columns;
    return 1;
}

void ReportColumnsGrid::addCard(QWidget *card) {
    // The flag marks a card that takes a full row. Cards are kept in the order added, and that
    // order decides their places.
    m_cards.append({card, false});
    // Until a resize has set the number of columns, cards are stacked in one.
    relayout(m_columns > 0 ? m_columns : 1);
}

void ReportColumnsGrid::addWideCard(QWidget *card) {
    m_cards.append({card, true});
    relayout(m_columns > 0 ? m_columns : 1);
}

void ReportColumnsGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int columns = columnsFor(width());
    // Each layout pass takes all cards out and puts them back, so it is skipped while the number
    // of columns stays the same.
    if (columns != m_columns) relayout(columns);
}

void ReportColumnsGrid::relayout(int columns) {
    m_columns = columns;
    // Removing a card from the layout does not delete it or change its parent, so the same widgets
    // can be placed again.
    for (const auto &card : std::as_const(m_cards)) m_grid->removeWidget(card.first);
    // Columns no longer in use must lose their stretch: after going from three columns to one, the
    // two empty ones would otherwise still take up width.
    for (int c = 0; c < 4; ++c) m_grid->setColumnStretch(c, c < columns ? 1 : 0);
    int row = 0, col = 0;
    for (const auto &[card, wide] : std::as_const(m_cards)) {
        // A wide card ends a row that has been started and takes the next one alone. In two
        // columns a card, a wide card and a card land at row 0, row 1 across both, and row 2. In a
        // single column there is nothing to span, so it is placed like the others.
        if (wide && columns > 1) {
            if (col > 0) ++row;
            m_grid->addWidget(card, row++, 0, 1, columns, Qt::AlignTop);
            col = 0;
            continue;
        }
        // Aligned to the top so that a short card is not stretched to the height of its neighbour.
        m_grid->addWidget(card, row, col, Qt::AlignTop);
        if (++col >= columns) {
            col = 0;
            ++row;
        }
    }
}

CollapsibleSection::CollapsibleSection(const QString &title, const QString &subtitle, const QString &key,
                                       ReportExpansionState *state, std::function<QWidget *()> content, QWidget *parent)
    : QWidget(parent), m_key(key), m_state(state), m_make(std::move(content)) {
    setObjectName(QStringLiteral("collapsibleSection"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);
    auto *header = new QPushButton;
    header->setObjectName(QStringLiteral("collapsibleSectionHeader"));
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    platform::setButtonVariant(header, QStringLiteral("reportsSectionToggle"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 4, 0, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(reportLabel(title, platform::ThemeTokens::current().notePixelSize, 800));
    texts->addWidget(reportLabel(subtitle, platform::ThemeTokens::current().captionPixelSize, 500, TextRole::muted,
                                 QStringLiteral("collapsibleSectionSubtitle")));
    row->addLayout(texts, 1);
    m_arrow = reportLabel(QString(), platform::ThemeTokens::current().fontPixelSize, 800, TextRole::muted);
    row->addWidget(m_arrow);
    header->setMinimumHeight(44);
    connect(header, &QPushButton::clicked, this, &CollapsibleSection::toggle);
    m_layout->addWidget(header);
    // Comes last because it uses the arrow and the layout made above. A section remembered as open
    // makes its content right here, without a click.
    apply();
}

// A key that was never stored counts as closed. Without a map the section stays closed whatever is
// clicked.
bool CollapsibleSection::isOpen() const { return m_state && m_state->value(m_key, false); }

void CollapsibleSection::toggle() {
    // The new state is written to the map first, since apply() reads it back from there and keeps
    // no flag of its own.
    if (m_state) m_state->insert(m_key, !isOpen());
    apply();
}

void CollapsibleSection::apply() {
    const bool open = isOpen();
    m_arrow->setText(open ? QString::fromUtf8("\u25B4") : QString::fromUtf8("\u25BE"));
    // Content is made once, at the first opening. Closing only hides it, so opening it again is
    // quick and shows the same widget as before.
    if (open && !m_content) {
        m_content = m_make();
        m_layout->addWidget(m_content);
    }
    if (m_content) m_content->setVisible(open);
}

LazyCardList::LazyCardList(int count, Factory factory, QWidget *header, const QString &objectName, QWidget *parent)
    : QWidget(parent), m_count(count), m_factory(std::move(factory)) {
    setObjectName(objectName);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(8);
    if (header) layout->addWidget(header);
    // The cards have a layout of their own, so later batches land between the header and the
    // stretch. The stretch keeps a short list at the top of the page.
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(8);
    layout->addLayout(m_cards);
    layout->addStretch(1);
    m_scroll = reportScrollPage(content, 8, objectName + QStringLiteral("Scroll"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    // The first batch is made before the scroll bar is connected; the list can therefore show
    // cards without waiting for an event.
    makeUpTo(30);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyCardList::onScrolled);
    // The range also changes when the cards are laid out or the window grows, with no scrolling by
    // the user. Checking again then covers a first batch too short to fill the view: each new
    // batch lengthens the range, and this repeats until enough lies below or all cards exist.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { onScrolled(m_scroll->verticalScrollBar()->value()); });
}

// The factory is called once per index, in rising order. With 45 cards in all, the first call
// makes 0 to 29, and a request for 60 stops after card 44. An empty list makes none.
void LazyCardList::makeUpTo(int count) {
    while (m_made < std::min(count, m_count)) m_cards->addWidget(m_factory(m_made++));
}

void LazyCardList::onScrolled(int value) {
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // The next 30 cards are made when less than about two views remain below. With a maximum of
    // 3000 and a view 600 high this starts at 1800, early enough that scrolling rarely meets the
    // end.
    if (m_made < m_count && value >= bar->maximum() - 2 * m_scroll->viewport()->height()) makeUpTo(m_made + 30);
}

}  // namespace reports::detail
