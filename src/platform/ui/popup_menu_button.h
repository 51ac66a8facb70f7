#pragma once

#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMenu>

class QHBoxLayout;

namespace platform {

// A button that opens a pop-up menu of entries below itself and reports the chosen entry's
// value. Its face is any widget (an icon, a name and an arrow, ...), or a text and an icon.
class PopupMenuButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Item {
        QVariant value;
        QString text;
        QString icon;  // Material icon name, "" for none
        bool enabled = true;
        QString objectName;  // of the menu entry; "" = "menuItem_" + the value as text
    };

    explicit PopupMenuButton(QWidget *parent = nullptr);

    void setItems(const QList<Item> &items);
    QList<Item> items() const { return m_items; }
    // The menu's look: one of the style sheet's menu roles ("tallMenu": every entry 48 high), or
    // "" for the plain menu.
    void setMenuRole(const QString &role) { m_menuRole = role; }
    // The face: a widget laid out inside the button (the button takes it).
    void setFace(QWidget *face);
    QWidget *face() const { return m_face; }
    // False: the button shows its face and does nothing when clicked.
    void setMenuEnabled(bool enabled) { m_menuEnabled = enabled; }

    // The menu while it is open, else null.
    QMenu *openMenu() const { return m_menu; }
    // Opens the menu (as a click does).
    void showMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void selected(const QVariant &value);
    void canceled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QList<Item> m_items;
    QString m_menuRole;
    QHBoxLayout *m_layout;
    QWidget *m_face = nullptr;
    QPointer<QMenu> m_menu;
    bool m_menuEnabled = true;
    bool m_hover = false;
};

}  // namespace platform
