/*
 * Frames the chat view in a rounded sheet and keeps it supplied with reservation data. The feed is
 * created first, its data goes into the first view spec, and each later change signal builds a
 * fresh spec and hands it to the same view. The sheet also watches its top window, so that its
 * height follows a resize for as long as it is open.
 */
#include "features/calendar/chat/owner_reservation_chat_sheet.h"

#include "core/app_context.h"
#include "features/calendar/chat/owner_chat_reservation_feed.h"
#include "features/calendar/chat/owner_reservation_chat_view.h"
#include "features/calendar/common/slot_global_listener.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

namespace calendar {

OwnerReservationChatSheet::OwnerReservationChatSheet(core::AppContext &context, OwnerChatSheetRequest request,
                                                     QWidget *parent)
    : QWidget(parent), m_request(std::move(request)) {
    setObjectName(QStringLiteral("ownerReservationChatSheet"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The feed must exist before the view, whose first spec already reads its data. As a child of
    // the sheet it is deleted along with it.
    m_feed = new OwnerChatReservationFeed(context.find<SlotGlobalListener>(), m_request.reservationPath,
                                          m_request.reservationData, this);
    QPointer<OwnerReservationChatSheet> self(this);
    const auto specFor = [self](const QVariantMap &data) {
        OwnerReservationChatViewSpec spec;
        spec.reservationPath = self->m_request.reservationPath;
        spec.title = self->m_request.title;
        spec.subtitle = self->m_request.subtitle;
        spec.ownerUnread = self->m_request.ownerUnread;
        // Only the dense layout shows the view's own close button; every sheet closes itself
        // after the consultation actions.
        spec.embedded = !self->m_request.dense;
        spec.onClose = [self] {
            if (self) platform::ModalOverlay::closeOverlayOf(self);
        };
        spec.reservationData = data;
        return spec;
    };
    auto *v = new QVBoxLayout(this);
    // One pixel stays free at the left, top and right so that the view does not cover the outline
    // drawn in paintEvent.
    v->setContentsMargins(1, 1, 1, 0);
    m_view = new OwnerReservationChatView(context, specFor(m_feed->data()));
    v->addWidget(m_view);
    connect(m_feed, &OwnerChatReservationFeed::changed, this, [self, specFor] {
        if (self) self->m_view->updateView(specFor(self->m_feed->data()));
    });
}

// In a window 1000 pixels high a dense sheet gets 960 pixels and any other 780. Without a window
// the height counts as 800.
void OwnerReservationChatSheet::fitHeight() {
    const QWidget *root = platform::ModalOverlay::rootWindowOf(this);
    const int height = root ? root->height() : 800;
    setFixedHeight(int(height * (m_request.dense ? 0.96 : 0.78)));
}

void OwnerReservationChatSheet::showEvent(QShowEvent *event) {
    // The sheet keeps its share of the window's height when the window is resized.
    QWidget *root = platform::ModalOverlay::rootWindowOf(this);
    // The filter is moved only when the window differs, so showing the sheet again in the same
    // window changes nothing.
    if (root && root != m_followedWindow) {
        if (m_followedWindow) m_followedWindow->removeEventFilter(this);
        m_followedWindow = root;
        root->installEventFilter(this);
    }
    fitHeight();
    QWidget::showEvent(event);
}

bool OwnerReservationChatSheet::eventFilter(QObject *watched, QEvent *event) {
    // The event is only observed: the base class result is returned, so the window still handles
    // its own resize.
    if (watched == m_followedWindow && event->type() == QEvent::Resize) fitHeight();
    return QWidget::eventFilter(watched, event);
}

void OwnerReservationChatSheet::paintEvent(QPaintEvent *) {
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half pixel inset puts the centre of the one pixel pen on pixel centres, which keeps the
    // straight edges sharp. Only the top corners are rounded.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 0);
    const double radius = platform::ThemeTokens::current().cardRadius;
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + radius);
    path.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
    path.lineTo(r.right() - radius, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    p.fillPath(path, t.surface);
    QColor outline = t.outlineVariant;
    outline.setAlphaF(0.6);
    p.setPen(QPen(outline, 1));
    p.drawPath(path);
}

QCoro::Task<void> OwnerReservationChatSheet::open(core::AppContext &context, QWidget *from,
                                                  OwnerChatSheetRequest request) {
    auto *sheet = new OwnerReservationChatSheet(context, std::move(request));
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    // The overlay draws no background of its own because paintEvent fills the sheet's shape;
    // otherwise the area outside the round corners would show.
    options.transparent = true;
    options.padding = 0;
    options.maxWidth = 760;
    options.objectName = QStringLiteral("ownerReservationChatOverlay");
    co_await platform::showSheet(from, sheet, options);
}

}  // namespace calendar
