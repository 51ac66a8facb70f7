#pragma once

// The Settings tab of a business that seats guests at tables: a fixed list of eight entries on
// the left, the chosen entry's screen on the right in a pane with its own page stack. Choosing
// another entry starts its screen afresh, after the pages of the pane agreed to go.

#include "core/auth/store_context.h"
#include "features/settings/tables/tables_settings_rules.h"
#include "shared/base/business_path.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QVariantAnimation;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace settings {
namespace detail {
class EmbeddedPaneNavigatorHost;
}

namespace tables {

// The closed-days entry of this flow: a screen that only names what it would show.
class BusinessClosedDaysTablesFlowScreen : public QWidget {
    Q_OBJECT
public:
    explicit BusinessClosedDaysTablesFlowScreen(const base::BusinessPath &business, QWidget *parent = nullptr);
};

namespace tables_hub {

// One row of the list; "tablesEntry:<id>". Its tint follows the selection over 180 ms.
class DesktopTablesListTile : public QFrame {
    Q_OBJECT
    Q_PROPERTY(double tint READ tint WRITE setTint)
public:
    DesktopTablesListTile(const TablesHubEntry &entry, bool selected, std::function<void()> onTap,
                          QWidget *parent = nullptr);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    double tint() const { return m_tint; }
    void setTint(double tint);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_selected;
    double m_tint;
    std::function<void()> m_onTap;
    QVariantAnimation *m_animation;
    QWidget *m_iconBox;
};

class DesktopSettingsTablesPage : public QWidget {
    Q_OBJECT
public:
    DesktopSettingsTablesPage(core::AppContext &context, core::StoreContext store, QWidget *parent = nullptr);

    const QString &selectedId() const { return m_selectedId; }
    settings::detail::EmbeddedPaneNavigatorHost *pane() const { return m_pane; }
    QWidget *master() const { return m_master; }
    QWidget *paneFrame() const { return m_card; }
    // Picks an entry as a tap does: the pane's pages are asked first, and one that wants to
    // stay keeps the entry and its stack.
    QCoro::Task<> select(QString id);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLayout();
    void showEntry();
    QWidget *screenFor(const QString &id);

    core::AppContext &m_context;
    core::StoreContext m_store;
    QString m_selectedId = QStringLiteral("business_profile");
    QList<TablesHubEntry> m_entries;
    QWidget *m_master = nullptr;
    QList<DesktopTablesListTile *> m_tiles;
    QFrame *m_card = nullptr;
    QPointer<settings::detail::EmbeddedPaneNavigatorHost> m_pane;
    bool m_switching = false;
};

}  // namespace tables_hub

class SettingsTablesPage : public QWidget {
    Q_OBJECT
public:
    SettingsTablesPage(core::AppContext &context, core::StoreContext store, QWidget *parent = nullptr);
    tables_hub::DesktopSettingsTablesPage *hub() const { return m_hub; }

private:
    tables_hub::DesktopSettingsTablesPage *m_hub;
};

}  // namespace tables
}  // namespace settings
