/*
 * Fills and places one list row by hand, with no QLayout. A new block goes through setBlock, which
 * rewrites only what differs and makes or deletes the optional services and badge labels;
 * textsChanged then drops the measured heights, announces a new size and places the children. The
 * height reported to the list and the geometry given to the labels come from the same height
 * helpers, so they agree at a given width. A left click hands the block now held to the callback.
 */
#include "features/calendar/day/side_panel_entry.h"

#include "core/utils/person_name_script.h"
#include "features/calendar/common/reservation_display_helpers.h"
#include "features/calendar/day/calendar_side_panel_rules.h"
#include "features/calendar/day/calendar_slots_desktop_controller.h"
#include "platform/ui/decorations.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>

#include <algorithm>

namespace calendar::detail {

namespace {
// The row's measures (see layOut()).
constexpr int kBar = 4, kGap = 8, kRight = 8, kVertical = 6, kLineGap = 2;
}  // namespace

SidePanelEntry::SidePanelEntry(const SidePanelLook &look, std::function<void(const ReservationBlock &)> onTap,
                               QWidget *parent)
    : QFrame(parent), m_look(look), m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    platform::setRole(this, QStringLiteral("sidePanelEntry"));

    m_bar = new QFrame(this);
    m_title = panelLabel(look, QString(), platform::ThemeTokens::current().notePixelSize, 800, "onSurface",
                         QStringLiteral("sidePanelEntryTitle"));
    m_title->setParent(this);
    m_employee = panelLabel(look, QString(), platform::ThemeTokens::current().smallPixelSize, 500, "mutedText",
                            QStringLiteral("sidePanelEntryEmployee"));
    m_employee->setParent(this);
}

void SidePanelEntry::setTextIfChanged(QLabel *label, const QString &text) {
    if (label->text() != text) label->setText(text);
}

void SidePanelEntry::setBlock(const ReservationBlock &b, const Texts &texts) {
    const bool first = !m_shown;
    m_shown = true;
    // The first block styles the bar even when its colour equals that of the default-constructed
    // m_block, since the bar has no style yet. name() gives only #rrggbb, so the colour's alpha is
    // dropped.
    if (first || b.employeeColor != m_block.employeeColor)
        m_bar->setStyleSheet(QStringLiteral("background:%1;border:none;border-radius:%2px;")
                                 .arg(QColor::fromRgba(quint32(b.employeeColor)).name())
                                 .arg(kBar / 2));
    const QString client = b.clientLine.trimmed().isEmpty()
                               ? (texts.english ? QStringLiteral("Client") : QStringLiteral("Klijent"))
                               : b.clientLine;
    setTextIfChanged(m_title, formatReservationCardDate(b.start) + QString::fromUtf8(" • ") + fmtHm(b.start) +
                                  QString::fromUtf8(" • ") + client);
    // Room for two lines: a line spacing of 16 gives 36 pixels. The height helpers clamp to this
    // maximum, because the label's heightForWidth alone would report every wrapped line.
    if (first) m_title->setMaximumHeight(m_title->fontMetrics().lineSpacing() * 2 + 4);
    setTextIfChanged(m_employee, core::formatPersonNameForLocaleTag(b.employeeName, texts.localeTag));
    const QString services = b.serviceOnlyLine();
    if (services.isEmpty()) {
        // A null pointer is how the measuring and placing code knows that there is no services
        // line, so the label is deleted and the pointer cleared together.
        delete m_services;
        m_services = nullptr;
    } else {
        if (!m_services) {
            m_services = panelLabel(m_look, QString(), platform::ThemeTokens::current().smallPixelSize, 500,
                                    "mutedText", QStringLiteral("sidePanelEntryServices"));
            // Kept to one line, so its sizeHint height holds at any row width and needs no
            // heightForWidth.
            m_services->setWordWrap(false);
            m_services->setParent(this);
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            m_services->show();
        }
        setTextIfChanged(m_services, services);
    }
    if (b.ownerUnreadCount <= 0) {
        delete m_badge;
        m_badge = nullptr;
    } else {
        if (!m_badge) {
            m_badge = new QLabel;
            m_badge->setObjectName(QStringLiteral("sidePanelEntryBadge"));
            setPanelRole(m_badge, m_look, QStringLiteral("sidePanelBadge"));
            m_badge->setParent(this);
            m_badge->show();
        }
        setTextIfChanged(m_badge, QString::number(b.ownerUnreadCount));
    }
    // Stored only now, because the colour test above compares with the previous block.
    m_block = b;
    textsChanged();
}

// The row: the employee's colour bar, the texts one under the other and the unread badge at the
// right. Laid out here rather than by nested box layouts: the list asks every entry it shows for
// its height and geometry at each new width of the panel (its resize handle), and a row whose texts
// fit on one line answers its height without laying them out.

void SidePanelEntry::textsChanged() {
    // The reset comes before layOut, which would otherwise place the new texts with the old
    // heights.
    m_oneLineWidth = -1;
    updateGeometry();
    layOut();
}

// The gap counts only together with a badge: one 20 pixels wide takes 28 from the texts, a missing
// one takes nothing.
int SidePanelEntry::badgeWidth() const { return m_badge ? kGap + m_badge->sizeHint().width() : 0; }

void SidePanelEntry::measureOneLine() const {
    if (m_oneLineWidth >= 0) return;
    // Measured once the entry is styled (in the list), and again after its texts change.
    int widest = 0;
    for (QLabel *label : {m_title, m_employee, m_services}) {
        if (!label) continue;
        label->ensurePolished();
        // Two pixels to spare: a text that only just fits is measured the slow way.
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(label->text()) + 2);
    }
    m_oneLineWidth = widest;
    // At 4096 pixels or more nothing wraps, so these are the heights of the unwrapped labels,
    // valid for any width from m_oneLineWidth up.
    m_titleLine = std::min(m_title->heightForWidth(std::max(widest, 4096)), m_title->maximumHeight());
    m_employeeLine = m_employee->heightForWidth(std::max(widest, 4096));
}

int SidePanelEntry::titleHeight(int textWidth) const {
    measureOneLine();
    // With a widest text of 198 pixels m_oneLineWidth is 200: a text width of 210 takes the stored
    // height, one of 180 asks the label to wrap.
    return textWidth >= m_oneLineWidth ? m_titleLine
                                       : std::min(m_title->heightForWidth(textWidth), m_title->maximumHeight());
}

int SidePanelEntry::employeeHeight(int textWidth) const {
    measureOneLine();
    return textWidth >= m_oneLineWidth ? m_employeeLine : m_employee->heightForWidth(textWidth);
}

int SidePanelEntry::heightForWidth(int width) const {
    const QMargins frame = contentsMargins();
    // Without margins or badge a row of 240 leaves 240 - 4 - 8 - 8 = 220 for the texts. The floor
    // of 1 keeps a very narrow row from asking for a zero or negative width.
    const int textWidth = std::max(1, width - frame.left() - frame.right() - kBar - kGap - kRight - badgeWidth());
    int texts = titleHeight(textWidth) + kLineGap + employeeHeight(textWidth);
    if (m_services) texts += kLineGap + m_services->sizeHint().height();
    const int badge = m_badge ? m_badge->sizeHint().height() : 0;
    // Texts of 16, 14 and 14 with two line gaps make 48, and 60 with the vertical padding; a
    // taller badge sets the height instead.
    return frame.top() + frame.bottom() + std::max(2 * kVertical + texts, badge);
}

QSize SidePanelEntry::sizeHint() const {
    const int width = 240;
    return {width, heightForWidth(width)};
}

QSize SidePanelEntry::minimumSizeHint() const {
    const QMargins frame = contentsMargins();
    // Leaves at least 40 pixels of text beside the fixed parts: 60 in all without margins or
    // badge.
    return {frame.left() + frame.right() + kBar + kGap + kRight + badgeWidth() + 40, 0};
}

void SidePanelEntry::layOut() {
    const QRect r = contentsRect();
    m_bar->setGeometry(r.left(), r.top(), kBar, r.height());
    const int textLeft = r.left() + kBar + kGap;
    // QRect::right() is the last pixel inside, hence the + 1. The result must equal the text width
    // in heightForWidth, or the labels could wrap differently from the height reported.
    const int textWidth = std::max(1, r.right() + 1 - kRight - badgeWidth() - textLeft);
    int y = r.top() + kVertical;
    const int title = titleHeight(textWidth);
    m_title->setGeometry(textLeft, y, textWidth, title);
    y += title + kLineGap;
    const int employee = employeeHeight(textWidth);
    m_employee->setGeometry(textLeft, y, textWidth, employee);
    y += employee + kLineGap;
    if (m_services) m_services->setGeometry(textLeft, y, textWidth, m_services->sizeHint().height());
    if (m_badge) {
        const QSize badge = m_badge->sizeHint();
        m_badge->setGeometry(r.right() + 1 - kRight - badge.width(), r.top() + (r.height() - badge.height()) / 2,
                             badge.width(), badge.height());
    }
}

void SidePanelEntry::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    layOut();
}

bool SidePanelEntry::event(QEvent *event) {
    // A label's text or style changed: its size goes to the list, its place to the row.
    if (event->type() == QEvent::LayoutRequest) {
        m_oneLineWidth = -1;
        updateGeometry();
        layOut();
    }
    return QFrame::event(event);
}

void SidePanelEntry::mouseReleaseEvent(QMouseEvent *event) {
    // A press dragged off the row and released outside does nothing. The base handler still runs
    // on this entry after the callback, so the callback must not delete the entry directly.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) m_onTap(m_block);
    QFrame::mouseReleaseEvent(event);
}

}  // namespace calendar::detail
