/*
 * Lets a calendar's clicks build a range and hands it back as the result of a modal overlay. Each
 * accepted click goes through pick(), which moves the two ends, and refresh(), which derives the
 * text, the tint and the confirm button from them. open() wraps this for callers: it shows the
 * picker in a dialog, waits for it to close, and turns the resulting list into a pair of dates.
 */
#include "platform/ui/date_range_picker.h"

#include "platform/ui/modal_overlay.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QTextCharFormat>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace platform {

DateRangePicker::DateRangePicker(QDate firstDay, QDate lastDay, QDate initialStart, QDate initialEnd,
                                 const DateRangePickerTexts &texts, QWidget *parent)
    : QWidget(parent), m_start(initialStart), m_end(initialEnd) {
    setObjectName(QStringLiteral("dateRangePicker"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 18, 20, 16);
    v->setSpacing(10);
    auto *heading = new QLabel(texts.heading);
    heading->setObjectName(QStringLiteral("dateRangeHeading"));
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.2);
    heading->setFont(hf);
    v->addWidget(heading);
    m_range = new QLabel;
    m_range->setObjectName(QStringLiteral("dateRangeText"));
    v->addWidget(m_range);
    m_calendar = new QCalendarWidget;
    m_calendar->setObjectName(QStringLiteral("dateRangeCalendar"));
    m_calendar->setDateRange(firstDay, lastDay);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    if (initialStart.isValid()) m_calendar->setSelectedDate(initialStart);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateRangePicker::pick);
    v->addWidget(m_calendar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(texts.cancel);
    cancel->setObjectName(QStringLiteral("dateRangeCancel"));
    cancel->setProperty("zdVariant", QStringLiteral("text"));
    // Closes without a value, which open() reports as nullopt.
    connect(cancel, &QPushButton::clicked, this, [this] { ModalOverlay::closeOverlayOf(this); });
    m_confirm = new QPushButton(texts.confirm);
    m_confirm->setObjectName(QStringLiteral("dateRangeConfirm"));
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // The two-element list is the form that open() expects; any other size counts as
        // cancelled.
        if (m_start.isValid() && m_end.isValid()) ModalOverlay::closeOverlayOf(this, QVariantList{m_start, m_end});
    });
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);
    v->addLayout(buttons);
    m_calendar->setMinimumSize(340, 260);
    setMinimumSize(minimumSizeHint().expandedTo(QSize(380, 0)));
    // Comes last, since it touches the label, the calendar and the confirm button.
    refresh();
}

void DateRangePicker::pick(const QDate &day) {
    // The calendar keeps to its range by itself, but pick() can also be called directly.
    if (!day.isValid() || day < m_calendar->minimumDate() || day > m_calendar->maximumDate()) return;
    // m_choosingEnd is true between the two clicks: 10 then 14 gives 10 to 14, a third click on 20
    // restarts at 20 to 20, and 10 then 8 restarts at 8 to 8.
    if (!m_choosingEnd || day < m_start) {
        m_start = day;
        // One click already makes a complete one-day range, so it can be confirmed.
        m_end = day;
        m_choosingEnd = true;
    } else {
        m_end = day;
        m_choosingEnd = false;
    }
    refresh();
}

void DateRangePicker::refresh() {
    const QString format = QStringLiteral("dd.MM.yyyy.");
    m_range->setText(m_start.isValid() ? m_start.toString(format) + QStringLiteral(" – ") + m_end.toString(format)
                                       : QString());
    m_confirm->setEnabled(m_start.isValid() && m_end.isValid());
    // A null date resets the formats of all days, which removes the previous tint before the new
    // one goes on.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat inRange;
    QColor tint = ThemeTokens::current().primary;
    tint.setAlphaF(0.25);
    inRange.setBackground(tint);
    // Each tinted day costs a call, so a span of 3700 days or more gets no tint; its text and
    // confirm button work as usual.
    if (m_start.isValid() && m_end.isValid() && m_start.daysTo(m_end) < 3700)
        for (QDate d = m_start; d <= m_end; d = d.addDays(1)) m_calendar->setDateTextFormat(d, inRange);
}

QCoro::Task<std::optional<std::pair<QDate, QDate>>> DateRangePicker::open(QWidget *context, QDate firstDay,
                                                                          QDate lastDay, QDate initialStart,
                                                                          QDate initialEnd,
                                                                          DateRangePickerTexts texts) {
    auto *picker = new DateRangePicker(firstDay, lastDay, initialStart, initialEnd, texts);
    ModalOptions options = ModalOptions::dialog();
    options.objectName = QStringLiteral("dateRangePickerOverlay");
    options.padding = 0;
    options.width = 420;
    const QVariant v = co_await showModalDialog(context, picker, options);
    const QVariantList list = v.toList();
    if (list.size() != 2) co_return std::nullopt;
    co_return std::pair<QDate, QDate>{list[0].toDate(), list[1].toDate()};
}

}  // namespace platform
