#pragma once

#include "core/auth/store_context.h"

#include <QtCore/QList>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFrame>

#include <functional>
#include <optional>

class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace core {
class AppContext;
}
namespace platform {
class Badge;
class PopupMenuButton;
}  // namespace platform

namespace shell {

class TwoLineLabel;

// One tab of the sidebar: the icon above the label (two lines at most), tinted in the primary
// colour while selected, with a count badge in its top right corner.
class SidebarItem : public QAbstractButton {
    Q_OBJECT
public:
    SidebarItem(const QString &label, const QString &icon, bool selected, int badgeCount, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QString iconName() const { return m_icon; }
    bool isSelected() const { return m_selected; }
    int badgeCount() const { return m_badgeCount; }
    platform::Badge *badge() const { return m_badge; }

    void setLabel(const QString &label);
    void setSelected(bool selected);
    void setBadgeCount(int count);

    static constexpr int boxSize = 54;
    static constexpr int iconSize = 28;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void placeBadge();

    QString m_label;
    QString m_icon;
    bool m_selected;
    int m_badgeCount = 0;
    bool m_hover = false;
    double m_selection;  // 0 = not selected, 1 = selected; animated between
    QVariantAnimation *m_animation;
    platform::Badge *m_badge;
};

// The store switcher at the top of the sidebar: the current store's name under a storefront
// icon; a menu of the user's stores when there are two or more.
class StoreSwitcherRail : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(const core::StoreContext &)>;

    StoreSwitcherRail(const std::optional<core::StoreContext> &current, const QList<core::StoreContext> &stores,
                      bool canSwitch, Callback onSelect, QWidget *parent = nullptr);

    void update(const std::optional<core::StoreContext> &current, const QList<core::StoreContext> &stores,
                bool canSwitch);

    QString name() const { return m_name; }
    bool isMenu() const;
    platform::PopupMenuButton *button() const { return m_button; }

    // The current store's name, or "Radnja".
    static QString nameOf(const std::optional<core::StoreContext> &current);

private:
    void choose(const QString &businessPath);

    QList<core::StoreContext> m_stores;
    Callback m_onSelect;
    QString m_name;
    platform::PopupMenuButton *m_button;
    QWidget *m_arrow;
    TwoLineLabel *m_label;
};

// The navigation rail: the store switcher, then the tabs the user may open.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    Sidebar(core::AppContext &context, int selectedIndex, std::function<void(int)> onSelect, bool dense,
            QWidget *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    bool isDense() const { return m_dense; }
    void setSelectedIndex(int index);
    void setDense(bool dense);
    // Follows the session, the notifications and the window width.
    void refresh();

    // The tab of that index (also while it is hidden).
    SidebarItem *item(int index) const;
    // The indexes of the tabs shown, in order.
    QList<int> shownIndexes() const;
    StoreSwitcherRail *switcher() const { return m_switcher; }
    QFrame *rail() const { return m_rail; }
    QScrollArea *scrollArea() const { return m_scroll; }
    int outerMargin() const;

    static constexpr int railWidth = 112;

private:
    void onStoreChosen(const core::StoreContext &store);

    core::AppContext &m_context;
    int m_selectedIndex;
    std::function<void(int)> m_onSelect;
    bool m_dense;
    QFrame *m_rail;
    QScrollArea *m_scroll;
    StoreSwitcherRail *m_switcher;
    QList<SidebarItem *> m_items;
};

}  // namespace shell
