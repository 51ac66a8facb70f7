/*
 * Draws the selected day's figures as a title, five narrow count chips and a card holding the
 * expected amount with a segmented bar. The widgets are built once, without texts, and
 * CalendarToolbar::refresh fills them from one set of figures read from the controller. The card
 * passes the raw amounts on to its bar, which keeps them and works out its segments whenever it
 * paints. The card's width follows the toolbar's and is set on each resize.
 */
#include "features/calendar/day/calendar_toolbar.h"

#include "features/calendar/day/calendar_slots_desktop_controller.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

namespace detail {

// The value label's object name is the chip's own name plus Value, so kpiDone holds kpiDoneValue;
// changing a chip's name changes both.
KpiChip::KpiChip(const QString &objectName, QWidget *parent) : QFrame(parent) {
    setObjectName(objectName);
    setProperty("zdRole", QStringLiteral("card"));
    setFixedWidth(96);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(2);
    m_label = new QLabel;
    m_label->setTextFormat(Qt::PlainText);
    QFont small = m_label->font();
    small.setPixelSize(11);
    small.setBold(true);
    m_label->setFont(small);
    m_value = new QLabel;
    m_value->setObjectName(objectName + QStringLiteral("Value"));
    m_value->setTextFormat(Qt::PlainText);
    QFont large = m_value->font();
    large.setPixelSize(20);
    large.setWeight(QFont::Black);
    m_value->setFont(large);
    column->addWidget(m_label);
    column->addWidget(m_value);
}

void KpiChip::set(const QString &label, const QString &value) {
    m_label->setText(label);
    m_value->setText(value);
}

QString KpiChip::labelText() const { return m_label->text(); }
QString KpiChip::valueText() const { return m_value->text(); }

SegmentedExpectedBar::SegmentedExpectedBar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("segmentedExpectedBar"));
    setFixedHeight(6);
}

// Painting needs no more than these three stored amounts and the widget's size; update() asks Qt
// for a repaint later rather than painting at once.
void SegmentedExpectedBar::set(double expected, double done, double noShow) {
    m_expected = expected;
    m_done = done;
    m_noShow = noShow;
    update();
}

void SegmentedExpectedBar::paintEvent(QPaintEvent *) {
    const auto l = segmentedExpectedBarLayout(width(), m_expected, m_done, m_noShow);
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < l.count; ++i) {
        // Green segments come first, then red, then the empty track: with 10 segments, 6 green and
        // 2 red, indexes 0 to 5 are positive, 6 and 7 negative, 8 and 9 track.
        const QColor c = i < l.green ? t.positive : i < l.green + l.red ? t.negative : t.track;
        p.setBrush(c);
        // Each segment starts one width and one gap after the last, so at width 10 and gap 2 the
        // third starts at 24. A radius of half the height rounds the ends fully.
        p.drawRoundedRect(QRectF(i * (l.segmentWidth + l.gap), 0, l.segmentWidth, height()), height() / 2.0,
                          height() / 2.0);
    }
}

ExpectedKpiCard::ExpectedKpiCard(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("expectedKpiCard"));
    setProperty("zdRole", QStringLiteral("card"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 8);
    column->setSpacing(6);
    auto *row = new QHBoxLayout;
    m_label = new QLabel;
    m_label->setTextFormat(Qt::PlainText);
    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);
    m_amount = new QLabel;
    m_amount->setObjectName(QStringLiteral("expectedAmount"));
    m_amount->setTextFormat(Qt::PlainText);
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amount->setFont(bold);
    row->addWidget(m_label);
    row->addWidget(m_amount, 1);
    column->addLayout(row);
    m_bar = new SegmentedExpectedBar;
    column->addWidget(m_bar);
}

void ExpectedKpiCard::set(const QString &label, const QString &amount, double expected, double done, double noShow) {
    m_label->setText(label);
    m_amount->setText(amount);
    m_bar->set(expected, done, noShow);
}

QString ExpectedKpiCard::amountText() const { return m_amount->text(); }

}  // namespace detail

CalendarToolbar::CalendarToolbar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calendarToolbar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 0);
    column->setSpacing(6);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("calendarToolbarTitle"));
    QFont title = m_title->font();
    title.setPixelSize(20);
    title.setBold(true);
    m_title->setFont(title);
    column->addWidget(m_title);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // The order here is the order in which refresh fills the chips: its labels and its values must
    // follow the same sequence.
    for (const char *name : {"kpiTotal", "kpiPending", "kpiConfirmed", "kpiDone", "kpiNoShow"}) {
        auto *chip = new detail::KpiChip(QString::fromLatin1(name));
        m_chips.append(chip);
        row->addWidget(chip, 0, Qt::AlignVCenter);
    }
    m_expected = new detail::ExpectedKpiCard;
    row->addWidget(m_expected, 0, Qt::AlignVCenter);
    row->addStretch();
    // The column belongs to the toolbar, so adding the row to it makes the toolbar the parent of
    // the chips and the card.
    column->addLayout(row);
}

void CalendarToolbar::refresh(const CalendarSlotsDesktopController &c, bool en) {
    m_title->setText(en ? QStringLiteral("Calendar") : QStringLiteral("Kalendar"));
    const QStringList labels =
        en ? QStringList{QStringLiteral("Total"), QStringLiteral("Pending"), QStringLiteral("Confirmed"),
                         QStringLiteral("Completed"), QStringLiteral("No-show")}
           : QStringList{QStringLiteral("Ukupno"), QStringLiteral("Na čekanju"), QStringLiteral("Potvrđena"),
                         QStringLiteral("Završena"), QStringLiteral("Nije došao")};
    const auto f = c.selectedDayFigures();
    const QList<int> values{f.total, f.pending, f.confirmed, f.done, f.noShow};
    // Runs over the chips and indexes both lists by position, so each list needs an entry for
    // every chip.
    for (int i = 0; i < m_chips.size(); ++i) m_chips[i]->set(labels[i], QString::number(values[i]));
    // The amount goes in twice, as formatted text for the label and as a number for the bar.
    m_expected->set(en ? QStringLiteral("Expected") : QStringLiteral("Očekivano"), formatAmountKm(f.expectedAmount),
                    f.expectedAmount, f.doneAmount, f.noShowAmount);
}

void CalendarToolbar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Based on the toolbar's width, not the card's own; the conversion to int drops the fraction.
    m_expected->setFixedWidth(int(detail::expectedKpiCardWidth(width())));
}

}  // namespace calendar
