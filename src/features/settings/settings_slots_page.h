#pragma once

// The Settings tab of an appointments business: a fixed-width list of the settings screens the
// signed-in person may use on the left, the chosen one's screen on the right in a pane with its
// own page stack, so pages it opens stay inside the pane and a new choice starts afresh.

#include "core/auth/store_context.h"
#include "features/settings/settings_entries.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace core {
class AppContext;
}
namespace platform {
class Navigator;
}

namespace settings {

namespace detail {

// One row of the list; "settingsEntry:<id>".
class DesktopSettingsListTile : public QFrame {
    Q_OBJECT
public:
    DesktopSettingsListTile(const SettingsEntry &entry, bool selected, std::function<void()> onTap,
                            QWidget *parent = nullptr);
    bool isSelected() const { return m_selected; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_selected;
    std::function<void()> m_onTap;
};

// The pane's page stack, named after its key ("settings-pane-<id>"). Focus moves with the keyboard
// wrap inside the pane instead of leaving it for the list.
class EmbeddedPaneNavigatorHost : public QWidget {
    Q_OBJECT
public:
    EmbeddedPaneNavigatorHost(QWidget *child, const QString &key, QWidget *parent = nullptr);
    platform::Navigator *navigator() const { return m_navigator; }
    QString key() const { return objectName(); }
    // Whether the pane's pages may all be thrown away (before another entry replaces them).
    QCoro::Task<bool> confirmLeave();

protected:
    bool focusNextPrevChild(bool next) override;

private:
    platform::Navigator *m_navigator;
};

class DesktopSettingsSlotsPage : public QWidget {
    Q_OBJECT
public:
    DesktopSettingsSlotsPage(core::AppContext &context, core::StoreContext store, bool staff,
                             QWidget *parent = nullptr);

    const QString &selectedId() const { return m_selectedId; }
    const QList<SettingsEntry> &entries() const { return m_entries; }
    EmbeddedPaneNavigatorHost *pane() const { return m_pane; }
    // Picks a row at once.
    void select(const QString &id);
    // Picks a row as a tap does: the pane's pages are asked first when it would be replaced.
    QCoro::Task<> choose(QString id);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *screenFor(const QString &id);

    core::AppContext &m_context;
    core::StoreContext m_store;
    bool m_staff;
    QString m_selectedId;
    QList<SettingsEntry> m_entries;
    QWidget *m_master = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_caption = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QFrame *m_card = nullptr;
    QPointer<EmbeddedPaneNavigatorHost> m_pane;
};

}  // namespace detail

// The hub for the selected store: the staff flag comes from the person's role in it.
class SettingsSlotsPage : public QWidget {
    Q_OBJECT
public:
    SettingsSlotsPage(core::AppContext &context, core::StoreContext store, QWidget *parent = nullptr);
    detail::DesktopSettingsSlotsPage *hub() const { return m_hub; }

private:
    detail::DesktopSettingsSlotsPage *m_hub;
};

}  // namespace settings
