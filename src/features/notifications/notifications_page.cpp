/*
 * Draws the store's contents and sends the user's actions back to the store, without changing its
 * own list directly. A tap, the sweep button or the first showing alters the store, whose changed
 * signal runs refresh(), and that rebuilds the tiles from a new copy. A stack switches between
 * progress, list and empty text. Since a tile's tap can thus replace the tile itself, the tap
 * handling is ordered so that nothing of the tile is used afterwards.
 */
#include "features/notifications/notifications_page.h"

#include "core/app_context.h"
#include "features/notifications/notifications_store.h"
#include "features/notifications/reservation_link_opener.h"
#include "l10n/app_localizations.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/icon.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolButton>

#include <exception>

namespace notifications {

namespace {

// One stored notification: the bell in a round avatar (active while unread), the title on one
// line over the body on two, a dot while unread; the frame is stronger while unread.
class NotificationTile : public QWidget {
public:
    // The look is fixed here from the item's state. A tile is not updated later; the page's
    // refresh() makes a new one when the store changes.
    NotificationTile(const AppNotificationItem &item, std::function<void()> onTap)
        : m_unread(!item.isRead), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("notificationTile:") + item.id);
        setProperty("unread", m_unread);
        setCursor(Qt::PointingHandCursor);
        const platform::ThemeTokens &t = platform::ThemeTokens::current();
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);

        auto *avatar = new QWidget;
        avatar->setFixedSize(40, 40);
        platform::setRole(avatar, QStringLiteral("notificationAvatar"));
        auto *avatarLayout = new QVBoxLayout(avatar);
        avatarLayout->setContentsMargins(0, 0, 0, 0);
        auto *bell = new platform::Icon(
            m_unread ? QStringLiteral("notifications_active") : QStringLiteral("notifications_none"), 22);
        bell->setObjectName(QStringLiteral("notificationBell"));
        bell->setColor(t.onPrimaryContainer);
        avatarLayout->addWidget(bell, 0, Qt::AlignCenter);
        row->addWidget(avatar, 0, Qt::AlignVCenter);

        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto *title = new platform::ElidedLabel(item.title, 1);
        title->setObjectName(QStringLiteral("notificationTitle"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        auto *body = new platform::ElidedLabel(item.body, 2);
        body->setObjectName(QStringLiteral("notificationBody"));
        platform::setRole(body, QStringLiteral("subtitle"));
        texts->addWidget(title);
        texts->addWidget(body);
        row->addLayout(texts, 1);

        if (m_unread) {
            auto *dot = new QWidget;
            dot->setObjectName(QStringLiteral("notificationUnreadDot"));
            dot->setFixedSize(10, 10);
            platform::setRole(dot, QStringLiteral("unreadDot"));
            row->addWidget(dot, 0, Qt::AlignVCenter);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const platform::ThemeTokens &t = platform::ThemeTokens::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal width = m_unread ? 1.6 : 1.0;
        p.setPen(QPen(m_unread ? t.primary : t.outlineVariant, width));
        p.setBrush(t.cardColor);
        // A pen is centred on the line it follows, so half of it would fall outside the widget and
        // be clipped. Insetting by half the width keeps the frame whole: 0.8 on each side for the
        // 1.6 unread frame, 0.5 for the 1.0 read one.
        const qreal inset = width / 2;
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                          platform::ThemeTokens::current().blockRadius, platform::ThemeTokens::current().blockRadius);
    }
    void mousePressEvent(QMouseEvent *event) override {
        // Set anew by each press, so pressing another button while the left one is held cancels
        // the tap.
        m_pressed = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // A tap needs a left press and a left release inside the tile. Qt sends the release to the
        // pressed widget even when the pointer has left it, hence the rectangle test: sliding off
        // cancels.
        const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        m_pressed = false;
        event->accept();
        // Kept last: the callback can make the page hide this tile and schedule its deletion, so
        // the members are settled before it runs.
        if (tap && m_onTap) m_onTap();
    }

private:
    bool m_unread;
    bool m_pressed = false;
    // Holds copies of the id and link together with the page pointer, so it does not depend on the
    // item the tile was built from.
    std::function<void()> m_onTap;
};

}  // namespace

NotificationsPage::NotificationsPage(core::AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_store(context.get<NotificationsStore>()) {
    setObjectName(QStringLiteral("notificationsPage"));
    const auto l10n = context.localizations();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new platform::AppBar(
        l10n->text(QStringLiteral("Notifikacije aplikacije"), QStringLiteral("App notifications")));
    m_clear = new QToolButton;
    m_clear->setObjectName(QStringLiteral("notificationsClearAll"));
    m_clear->setIcon(platform::materialIcon(QStringLiteral("delete_sweep")));
    m_clear->setIconSize(QSize(22, 22));
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setToolTip(l10n->text(QStringLiteral("Obriši sve"), QStringLiteral("Clear all")));
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // A failed settings write throws, and an exception must not travel from a slot into Qt's
        // event handling. It is logged here, and as the store then sends no signal, the tiles stay
        // until the next refresh.
        try {
            m_store.clearAll();
        } catch (const std::exception &e) {
            qWarning("Clearing the notifications failed: %s", e.what());
        }
    });
    bar->layout()->addWidget(m_clear);
    column->addWidget(bar);

    auto *bodyHolder = new QWidget;
    // The order in which pages are added is a contract with refresh(), which selects them by
    // number: 0 is the progress, 1 the list, 2 the empty text. Inserting a page means changing the
    // numbers there too.
    m_body = new QStackedLayout(bodyHolder);
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *progress = new platform::CircularProgress(28);
    progress->setObjectName(QStringLiteral("notificationsLoading"));
    loadingLayout->addWidget(progress, 0, Qt::AlignCenter);
    m_body->addWidget(loading);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("notificationsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(16, 16, 16, 16);
    m_listLayout->setSpacing(10);
    scroll->setWidget(m_list);
    m_body->addWidget(scroll);

    auto *empty =
        platform::plainLabel(l10n->text(QStringLiteral("Nema notifikacija"), QStringLiteral("No notifications")),
                             QStringLiteral("notificationsEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    m_body->addWidget(empty);
    column->addWidget(bodyHolder, 1);

    connect(&m_store, &platform::ChangeNotifier::changed, this, &NotificationsPage::refresh);
    // Gives the first picture without waiting for a signal. If the store is not loaded yet this
    // shows the progress, and the signal sent by load() brings the contents.
    refresh();
}

void NotificationsPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again, but the marking belongs to the
    // first. Notifications that arrive later therefore stay unread on this page until tapped.
    if (m_markedRead) return;
    m_markedRead = true;
    // After the first frame, so the unread look is seen for a moment.
    QTimer::singleShot(0, this, [this] {
        try {
            // This also loads the store if nothing has done so yet. In that case load() signals
            // first, and a second signal follows if unread items were found and saved, so
            // refresh() may run twice.
            m_store.markAllRead();
        } catch (const std::exception &e) {
            qWarning("Marking the notifications read failed: %s", e.what());
        }
    });
}

void NotificationsPage::refresh() {
    const QList<AppNotificationItem> items = m_store.items();
    // Before the load items() is empty, so the button is hidden while the progress shows.
    m_clear->setVisible(!items.isEmpty());
    // Later: a tile's own tap may be what changed the store.
    while (QLayoutItem *old = m_listLayout->takeAt(0)) {
        if (QWidget *w = old->widget()) {
            // Deletion waits for the event loop, so without hiding, the old tile could still be
            // seen among the new ones.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the layout item over to the caller, and deleting it leaves its widget
        // alone. The stretch at the end has no widget and is removed by this line alone.
        delete old;
    }
    // Tested before emptiness, since an unloaded store has no items either and would otherwise be
    // shown as having no notifications.
    if (!m_store.isLoaded()) {
        m_body->setCurrentIndex(0);
        return;
    }
    if (items.isEmpty()) {
        m_body->setCurrentIndex(2);
        return;
    }
    for (const AppNotificationItem &item : items) m_listLayout->addWidget(makeTile(item));
    // Takes up the spare height, so a few tiles stay together at the top instead of spreading over
    // the page.
    m_listLayout->addStretch(1);
    m_body->setCurrentIndex(1);
}

QWidget *NotificationsPage::makeTile(const AppNotificationItem &item) {
    const QString id = item.id;
    const QString link = item.deeplink;
    return new NotificationTile(item, [this, id, link] { openItem(id, link); });
}

void NotificationsPage::openItem(const QString &id, const QString &deeplink) {
    // The tile is rebuilt by markRead's notification: nothing of it is touched afterwards.
    QPointer<NotificationsPage> self(this);
    // A failed write is only logged, so the link below is still followed.
    try {
        m_store.markRead(id);
    } catch (const std::exception &e) {
        qWarning("Marking a notification read failed: %s", e.what());
    }
    // Listeners run inside markRead and may destroy the page, so the guard is tested before
    // m_context is touched. An item without a link is just marked read.
    if (!self || deeplink.isEmpty()) return;
    if (const ReservationLinkOpener *opener = m_context.find<ReservationLinkOpener>(); opener && opener->open)
        opener->open(deeplink);
}

}  // namespace notifications
