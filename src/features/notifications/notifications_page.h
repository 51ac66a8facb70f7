#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace notifications {

class NotificationsStore;
struct AppNotificationItem;

// The stored notifications ("/notifications"), newest first. Opening the page marks them all read
// once, right after it is first shown; a tile marks its notification read and follows its link; the
// sweep button (only with items) clears the list without asking. Follows the store.
class NotificationsPage : public QWidget {
    Q_OBJECT
public:
    explicit NotificationsPage(core::AppContext &context, QWidget *parent = nullptr);

    // Rebuilds the list from the store.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeTile(const AppNotificationItem &item);
    void openItem(const QString &id, const QString &deeplink);

    core::AppContext &m_context;
    NotificationsStore &m_store;
    QToolButton *m_clear;
    QStackedLayout *m_body;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    bool m_markedRead = false;
};

}  // namespace notifications
