#include "features/calendar/day/side_panel_entry.h"

#include "core/utils/person_name_script.h"
#include "features/calendar/common/reservation_display_helpers.h"
#include "features/calendar/day/calendar_side_panel_rules.h"
#include "features/calendar/day/calendar_slots_desktop_controller.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace calendar::detail {

// The entry's row. A label that wraps makes the row's height depend on its width, and a move of
// the panel's resize handle would ask every entry of the list to lay its texts out again at the
// new width; while every text fits on one line the height is the same at any wider width, and
// the row answers it without asking the labels.
class SidePanelEntry::RowLayout : public QHBoxLayout {
public:
    RowLayout(SidePanelEntry *entry) : QHBoxLayout(entry), m_entry(entry) {}

    // The texts changed: measured again when next asked.
    void textsChanged() { m_measured = false; }
    int heightForWidth(int w) const override {
        return fitsOnOneLine(w) ? m_oneLineHeight : QHBoxLayout::heightForWidth(w);
    }
    int minimumHeightForWidth(int w) const override {
        return fitsOnOneLine(w) ? m_oneLineHeight : QHBoxLayout::minimumHeightForWidth(w);
    }

private:
    bool fitsOnOneLine(int w) const {
        if (!m_measured) {
            // Measured once the entry is in the list and styled, never before.
            m_oneLineWidth = m_entry->oneLineWidth();
            m_oneLineHeight = QHBoxLayout::heightForWidth(std::max(m_oneLineWidth, 4096));
            m_measured = true;
        }
        return m_oneLineHeight >= 0 && w >= m_oneLineWidth;
    }

    SidePanelEntry *m_entry;
    mutable bool m_measured = false;
    mutable int m_oneLineWidth = 0;
    mutable int m_oneLineHeight = -1;
};

SidePanelEntry::SidePanelEntry(const SidePanelLook &look, std::function<void(const ReservationBlock &)> onTap,
                               QWidget *parent)
    : QFrame(parent), m_look(look), m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    // The frame's own look; its labels are frames too and keep theirs.
    setProperty("sidePanelEntry", true);
    setStyleSheet(QStringLiteral(
                      "QFrame[sidePanelEntry=\"true\"]{background:transparent;border:1px solid %1;border-radius:%2px;}")
                      .arg(cssColor(look.outline))
                      .arg(CalendarSlotsDesktopConstants::cardRadius));
    m_row = new RowLayout(this);
    m_row->setContentsMargins(0, 0, 8, 0);
    m_row->setSpacing(8);
    m_bar = new QFrame;
    m_bar->setFixedWidth(4);
    m_row->addWidget(m_bar);
    m_texts = new QVBoxLayout;
    m_texts->setContentsMargins(0, 6, 0, 6);
    m_texts->setSpacing(2);
    m_title = panelLabel(look, QString(), 13, 800, look.text, QStringLiteral("sidePanelEntryTitle"));
    m_texts->addWidget(m_title);
    m_employee = panelLabel(look, QString(), 12, 500, look.muted, QStringLiteral("sidePanelEntryEmployee"));
    m_texts->addWidget(m_employee);
    m_row->addLayout(m_texts, 1);
}

void SidePanelEntry::setTextIfChanged(QLabel *label, const QString &text) {
    if (label->text() != text) label->setText(text);
}

void SidePanelEntry::setBlock(const ReservationBlock &b, const Texts &texts) {
    const bool first = !m_shown;
    m_shown = true;
    if (first || b.employeeColor != m_block.employeeColor)
        m_bar->setStyleSheet(QStringLiteral("background:%1;border:none;border-radius:2px;")
                                 .arg(QColor::fromRgba(quint32(b.employeeColor)).name()));
    const QString client = b.clientLine.trimmed().isEmpty()
                               ? (texts.english ? QStringLiteral("Client") : QStringLiteral("Klijent"))
                               : b.clientLine;
    setTextIfChanged(m_title, formatReservationCardDate(b.start) + QString::fromUtf8(" • ") + fmtHm(b.start) +
                                  QString::fromUtf8(" • ") + client);
    if (first) m_title->setMaximumHeight(m_title->fontMetrics().lineSpacing() * 2 + 4);
    setTextIfChanged(m_employee, core::formatPersonNameForLocaleTag(b.employeeName, texts.localeTag));
    const QString services = b.serviceOnlyLine();
    if (services.isEmpty()) {
        delete m_services;
        m_services = nullptr;
    } else {
        if (!m_services) {
            m_services = panelLabel(m_look, QString(), 12, 500, m_look.muted, QStringLiteral("sidePanelEntryServices"));
            m_services->setWordWrap(false);
            m_texts->addWidget(m_services);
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
            m_badge->setStyleSheet(
                QStringLiteral("QLabel{background:%1;color:%2;border-radius:9px;padding:1px 7px;"
                               "font-size:%3px;font-weight:800;}")
                    .arg(cssColor(m_look.primary), cssColor(platform::ThemeTokens::current().onPrimary))
                    .arg(m_look.px(12)));
            m_row->addWidget(m_badge, 0, Qt::AlignVCenter);
        }
        setTextIfChanged(m_badge, QString::number(b.ownerUnreadCount));
    }
    m_block = b;
    m_row->textsChanged();
}

int SidePanelEntry::oneLineWidth() const {
    int text = 0;
    for (QLabel *label : {m_title, m_employee, m_services}) {
        if (!label) continue;
        label->ensurePolished();
        const QMargins m = label->contentsMargins();
        // Two pixels to spare: a text that only just fits is measured the slow way.
        text = std::max(text, label->fontMetrics().horizontalAdvance(label->text()) + m.left() + m.right() +
                                  2 * label->margin() + 2);
    }
    const QMargins margins = m_row->contentsMargins();
    int width = margins.left() + margins.right() + m_bar->width() + m_row->spacing() + text;
    if (m_badge) width += m_row->spacing() + m_badge->sizeHint().width();
    return width;
}

void SidePanelEntry::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) m_onTap(m_block);
    QFrame::mouseReleaseEvent(event);
}

}  // namespace calendar::detail
