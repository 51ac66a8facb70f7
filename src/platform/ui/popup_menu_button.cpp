/*
 * Builds a fresh menu from the stored items at every opening and turns its outcome into one of two
 * signals, selected or canceled. A click runs showMenu, and the menu deletes itself on closing,
 * which clears m_menu and allows the next opening. The same pointer keeps the button tinted while
 * the menu exists. The button paints only the tint, the focus ring and, without a face widget, its
 * own icon and text.
 */
#include "platform/ui/popup_menu_button.h"

#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>

namespace platform {

PopupMenuButton::PopupMenuButton(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("popupMenuButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(8, 6, 8, 6);
    // Going through clicked means the keyboard opens the menu as well as the mouse.
    connect(this, &QAbstractButton::clicked, this, &PopupMenuButton::showMenu);
}

// Takes effect at the next opening; a menu already open keeps its entries.
void PopupMenuButton::setItems(const QList<Item> &items) { m_items = items; }

void PopupMenuButton::setFace(QWidget *face) {
    if (m_face) {
        m_layout->removeWidget(m_face);
        m_face->deleteLater();
    }
    m_face = face;
    if (face) {
        face->setAttribute(Qt::WA_TransparentForMouseEvents);  // clicks belong to the button
        m_layout->addWidget(face);
    }
    // The size hints come from the layout, so a new face can change the room the button needs.
    updateGeometry();
}

void PopupMenuButton::showMenu() {
    // The m_menu test keeps a second menu from opening while the first still exists.
    if (!m_menuEnabled || m_items.isEmpty() || m_menu) return;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("popupMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!m_menuRole.isEmpty()) setRole(menu, m_menuRole);
    for (const Item &item : m_items) {
        QAction *a = menu->addAction(item.text);
        a->setData(item.value);
        a->setEnabled(item.enabled);
        // An item with the value 3 and no name of its own becomes "menuItem_3".
        a->setObjectName(item.objectName.isEmpty() ? QStringLiteral("menuItem_") + item.value.toString()
                                                   : item.objectName);
        if (!item.icon.isEmpty()) a->setIcon(materialIcon(item.icon, ThemeTokens::current().onSurfaceVariant));
    }
    // Shared by both lambdas below, since it must outlive this call: popup() returns while the
    // menu is still open.
    auto chosen = std::make_shared<bool>(false);
    connect(menu, &QMenu::triggered, this, [this, chosen](QAction *a) {
        *chosen = true;
        emit selected(a->data());
    });
    connect(menu, &QMenu::aboutToHide, this, [this, chosen] {
        // Triggered comes after aboutToHide; decide once the menu has finished.
        QMetaObject::invokeMethod(
            this,
            [this, chosen] {
                if (!*chosen) emit canceled();
            },
            Qt::QueuedConnection);
    });
    m_menu = menu;
    menu->popup(mapToGlobal(QPoint(0, height())));
}

QSize PopupMenuButton::sizeHint() const { return m_layout->sizeHint().expandedTo(QSize(36, 36)); }

QSize PopupMenuButton::minimumSizeHint() const { return m_layout->minimumSize(); }

void PopupMenuButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeTokens &t = ThemeTokens::current();
    QColor layer = t.onSurface;
    // Pressed or open wins over hover, and hover shows only while the menu is enabled. Alpha 0
    // means no tint is painted.
    layer.setAlphaF(isDown() || m_menu ? 0.12f : (m_hover && m_menuEnabled ? 0.08f : 0.f));
    if (layer.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(layer);
        p.drawRoundedRect(QRectF(rect()), t.tileRadius, t.tileRadius);
    }
    if (!m_face && (!text().isEmpty() || !icon().isNull())) {
        QRect r = rect().adjusted(8, 0, -8, 0);
        if (!icon().isNull()) {
            icon().paint(&p, QRect(r.left(), (height() - 20) / 2, 20, 20));
            // The 20 wide icon and a gap of 8 put the text at x = 36 instead of 8.
            r.setLeft(r.left() + 28);
        }
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    if (hasFocus()) {
        p.setPen(QPen(t.focusBorder, 2));
        p.setBrush(Qt::NoBrush);
        // Moved in by 1, half the pen's width, so the whole ring lies inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), t.tileRadius, t.tileRadius);
    }
}

void PopupMenuButton::enterEvent(QEnterEvent *event) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PopupMenuButton::leaveEvent(QEvent *event) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace platform
