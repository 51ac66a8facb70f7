/*
 * Builds one row of a chat list: an avatar with an unread badge, two texts that shorten themselves
 * to the width they get, and a widget at the end. The constructor lays everything out once from
 * the row's own copy of the entry, so changed data needs a new row. On a resize the labels cut
 * their stored texts again. A left click released inside the row comes out as the clicked signal.
 */
#include "features/calendar/hubs/hub_chat_row.h"

#include "features/calendar/day/calendar_header_strip_logic.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace calendar::detail {

namespace {

// A line cut with an ellipsis at the label's width: names and texts shown as they are, never markup.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString &text, int lines, QWidget *parent = nullptr)
        : QLabel(parent), m_text(text), m_lines(lines) {
        setTextFormat(Qt::PlainText);
        setWordWrap(lines > 1);
        setMinimumWidth(40);
        // Ignored keeps the text's length out of the width the row asks for, so a long name is cut
        // instead of widening the list.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The whole text on hover, escaped: a tooltip would read markup in it.
        setToolTip(QStringLiteral("<span>") + text.toHtmlEscaped() + QStringLiteral("</span>"));
        setProperty("fullText", text);
    }
    const QString &fullText() const { return m_text; }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        const QFontMetrics fm(font());
        // Cuts m_text, not the text on show, so a wider row brings back words cut earlier. Two
        // lines get twice the width less four average characters, room for what word wrap leaves
        // unused: at width 200 and 7 per character, 400 - 28 = 372.
        setText(fm.elidedText(m_text, Qt::ElideRight,
                              std::max(0, width() * m_lines - (m_lines - 1) * fm.averageCharWidth() * 4)));
        if (m_lines > 1) setMaximumHeight(fm.lineSpacing() * m_lines + 2);
    }

private:
    QString m_text;
    int m_lines;
};

}  // namespace

HubChatRow::HubChatRow(const DesktopActiveChatEntry &entry, const QString &avatarIcon, QWidget *trailing,
                       QWidget *parent)
    : QFrame(parent), m_entry(entry) {
    setObjectName(QStringLiteral("hubChatRow_") + entry.docId);
    setCursor(Qt::PointingHandCursor);
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(12);

    auto *avatar = new QFrame;
    avatar->setObjectName(QStringLiteral("hubChatAvatar"));
    avatar->setFixedSize(44, 44);
    platform::setRole(avatar, QStringLiteral("hubChatAvatar"));
    auto *icon = new platform::Icon(avatarIcon, 22, avatar);
    icon->setColor(t.primary);
    icon->move(11, 11);
    if (entry.unread > 0) {
        // badgeText() reads m_entry, which the initialiser list has already filled.
        auto *badge = new QLabel(badgeText(), avatar);
        badge->setObjectName(QStringLiteral("hubChatBadge"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(entry.unread > 9 ? 22 : 18, 18);
        platform::setRole(badge, QStringLiteral("hubChatBadge"));
        // Flush with the avatar's top right corner: x is 44 - 18 = 26 for one digit and 44 - 22 =
        // 22 from 10 unread.
        badge->move(avatar->width() - badge->width(), 0);
    }
    row->addWidget(avatar);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new ElidedLabel(entry.title, 1);
    title->setObjectName(QStringLiteral("hubChatTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *subtitle = new ElidedLabel(entry.subtitle, 2);
    subtitle->setObjectName(QStringLiteral("hubChatSubtitle"));
    platform::setRole(subtitle, QStringLiteral("subtitle"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    if (trailing) {
        // The layout makes the row the parent of `trailing`, so it is deleted with the row.
        row->addWidget(trailing);
    } else {
        auto *chevron = new platform::Icon(QStringLiteral("chevron_right"), 22);
        row->addWidget(chevron);
    }
}

QString HubChatRow::badgeText() const { return m_entry.unread > 0 ? hubRedBadgeText(m_entry.unread) : QString(); }

void HubChatRow::mouseReleaseEvent(QMouseEvent *event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace calendar::detail
