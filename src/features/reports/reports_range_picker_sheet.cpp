/*
 * Shows a one-month calendar in a modal dialog and hands the chosen range back to the awaiting
 * caller. The selection and the visible month live in `m_state`; the buttons change that state and
 * then call refresh(), which redraws texts and day cells from it. Confirm closes the overlay with
 * a range as its value, the close button without one, and pick() turns that result into an
 * optional.
 */
#include "features/reports/reports_range_picker_sheet.h"

#include "features/reports/reports_simple_ui.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace reports::detail {

using platform::ThemeTokens;

namespace {

QToolButton *iconButton(const QString &icon, const QString &name, const QColor &color) {
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(platform::materialIcon(icon, color));
    b->setIconSize(QSize(22, 22));
    b->setFixedSize(38, 38);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

ReportsRangePickerSheet::ReportsRangePickerSheet(const std::optional<ReportRange> &initial, const QDate &today,
                                                 bool english, QWidget *parent)
    : QFrame(parent), m_state(initial, today), m_today(today), m_english(english) {
    setObjectName(QStringLiteral("reportsRangePicker"));
    const ReportsUi ui = ReportsUi::of();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 14, 18, 18);
    col->setSpacing(10);

    auto *header = new QHBoxLayout;
    QLabel *title = platform::plainLabel(english ? QStringLiteral("Choose a period") : QStringLiteral("Odaberi period"),
                                         QStringLiteral("rangePickerTitle"));
    platform::setRole(title, QStringLiteral("sheetHeading"));
    header->addWidget(title, 1);
    QToolButton *close = iconButton(QStringLiteral("close"), QStringLiteral("rangePickerClose"), ui.text);
    // Closes without a value, which pick() reports as no range.
    connect(close, &QToolButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    header->addWidget(close);
    col->addLayout(header);

    m_status = platform::plainLabel(QString(), QStringLiteral("rangePickerStatus"));
    platform::setRole(m_status, QStringLiteral("reportsMutedStrong"));
    col->addWidget(m_status);

    auto *monthRow = new QHBoxLayout;
    QToolButton *prev = iconButton(QStringLiteral("chevron_left"), QStringLiteral("rangePickerPrev"), ui.text);
    QToolButton *next = iconButton(QStringLiteral("chevron_right"), QStringLiteral("rangePickerNext"), ui.text);
    m_month = platform::plainLabel(QString(), QStringLiteral("rangePickerMonth"));
    m_month->setAlignment(Qt::AlignCenter);
    platform::setRole(m_month, QStringLiteral("sectionTitle"));
    connect(prev, &QToolButton::clicked, this, [this] {
        m_state.goPrevMonth();
        refresh();
    });
    connect(next, &QToolButton::clicked, this, [this] {
        m_state.goNextMonth();
        refresh();
    });
    monthRow->addWidget(prev);
    monthRow->addWidget(m_month, 1);
    monthRow->addWidget(next);
    col->addLayout(monthRow);

    auto *weekdays = new QHBoxLayout;
    weekdays->setSpacing(4);
    for (const QString &letter : ReportRangePickerState::weekdayLetters()) {
        QLabel *l = platform::plainLabel(letter);
        l->setAlignment(Qt::AlignCenter);
        platform::setRole(l, QStringLiteral("reportsMutedStrong"));
        weekdays->addWidget(l, 1);
    }
    col->addLayout(weekdays);
    m_grid = new QGridLayout;
    m_grid->setSpacing(4);
    // Equal stretch and the same spacing of 4 as in the weekday row keep the seven day columns
    // under their letters.
    for (int c = 0; c < 7; ++c) m_grid->setColumnStretch(c, 1);
    col->addLayout(m_grid);

    auto *buttons = new QHBoxLayout;
    auto *clear = new QPushButton(english ? QStringLiteral("Clear") : QStringLiteral("Očisti"));
    clear->setObjectName(QStringLiteral("rangePickerClear"));
    clear->setProperty("zdVariant", QStringLiteral("outlined"));
    // Resets only the sheet's own state and leaves it open; the caller learns of nothing until the
    // overlay closes.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_state.clear();
        refresh();
    });
    m_confirm = new QPushButton(english ? QStringLiteral("Confirm") : QStringLiteral("Potvrdi"));
    m_confirm->setObjectName(QStringLiteral("rangePickerConfirm"));
    platform::setButtonVariant(m_confirm, QStringLiteral("reportsConfirm"));
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // With no result the click does nothing and the sheet stays open.
        if (const auto range = m_state.result())
            platform::ModalOverlay::closeOverlayOf(this, QVariant::fromValue(*range));
    });
    buttons->addWidget(clear, 1);
    buttons->addWidget(m_confirm, 1);
    col->addLayout(buttons);
    // The first fill has to wait until here, since refresh() uses the status, month, grid and
    // confirm members, which are set one by one above.
    refresh();
    // Set once the texts are inside: they take the frame's text colour from it.
    platform::setRole(this, QStringLiteral("reportsPicker"));
}

// Looks the cell up by object name, so it returns null for a day the visible month lacks. The
// pointer is good only until the next refresh(), which replaces the cells.
QPushButton *ReportsRangePickerSheet::dayCell(int day) const {
    return findChild<QPushButton *>(QStringLiteral("rangeDay_%1").arg(day));
}

void ReportsRangePickerSheet::refresh() {
    m_status->setText(m_state.statusText(m_english));
    m_month->setText(m_state.monthTitle());
    // A start day is enough to enable the button; the range it yields comes from the state's
    // result().
    m_confirm->setEnabled(m_state.start().has_value());
    // takeAt(0) shifts the remaining items down and returns null once the grid is empty, which
    // ends the loop. The layout item and its widget are separate objects, so each is disposed of
    // on its own.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->setParent(nullptr);  // gone from the sheet now, destroyed once its click is handled
            w->deleteLater();
        }
        delete item;
    }
    const QList<QDate> cells = m_state.monthCells();
    for (int i = 0; i < cells.size(); ++i) {
        const QDate day = cells.at(i);
        // An invalid date stands for a slot without a day. The blank keeps the position filled at
        // the same height as a day cell.
        if (!day.isValid()) {
            auto *blank = new QWidget;
            blank->setFixedHeight(42);
            m_grid->addWidget(blank, i / 7, i % 7);
            continue;
        }
        const bool edge = m_state.isStartOrEnd(day);
        const bool inRange = m_state.isInRange(day);
        const bool today = day == m_today;
        auto *cell = new QPushButton(QString::number(day.day()));
        cell->setObjectName(QStringLiteral("rangeDay_%1").arg(day.day()));
        cell->setFixedHeight(42);
        cell->setCursor(Qt::PointingHandCursor);
        // Dynamic properties can be matched by style sheet selectors. They are never updated on a
        // living cell, because each tap builds new ones.
        cell->setProperty("zdEdge", edge);
        cell->setProperty("zdInRange", inRange);
        cell->setProperty("zdToday", today);
        platform::setButtonVariant(cell, QStringLiteral("reportsDay"));
        // `day` is captured by value, as the loop variable is gone by the time of the click.
        connect(cell, &QPushButton::clicked, this, [this, day] {
            m_state.onDayTap(day);
            refresh();
        });
        // Seven cells to a row: index 9 lands in row 1, column 2.
        m_grid->addWidget(cell, i / 7, i % 7);
    }
}

// The range and date are taken by value because the coroutine suspends while the dialog is open,
// and references to a caller's temporaries might not last that long.
QCoro::Task<std::optional<ReportRange>> ReportsRangePickerSheet::pick(QWidget *context,
                                                                      std::optional<ReportRange> initial, QDate today,
                                                                      bool english) {
    auto *sheet = new ReportsRangePickerSheet(initial, today, english);
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.transparent = true;
    options.maxWidth = 780;
    options.width = 600;  // a roomy grid; held inside a narrower window
    options.padding = 0;
    options.objectName = QStringLiteral("reportsRangePickerDialog");
    const QVariant result = co_await platform::showModalDialog(context, sheet, options);
    // Checking the type tells a confirmed range from a plain close. Without it, value() would turn
    // an empty result into a default ReportRange with two invalid dates.
    if (result.typeId() != qMetaTypeId<ReportRange>()) co_return std::nullopt;
    co_return result.value<ReportRange>();
}

}  // namespace reports::detail
