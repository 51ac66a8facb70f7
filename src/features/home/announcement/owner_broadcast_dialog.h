#pragma once

#include "core/auth/store_context.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace core {
class AppContext;
}

namespace home {

// The announcement to every client of the selected business: a message of up to 500
// characters, each sentence starting with a capital, sent through "sendBusinessAnnouncement".
// What happened is told on the home page (`homePage`; the window when none is given), also when
// the dialog was closed while the message was on its way.
class OwnerBroadcastDialog : public QWidget {
    Q_OBJECT
public:
    OwnerBroadcastDialog(core::AppContext &context, core::StoreContext store, QWidget *homePage = nullptr,
                         QWidget *parent = nullptr);

    bool isSending() const { return m_sending; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reformat();
    void setSending(bool on);
    QCoro::Task<> send();

    core::AppContext &m_context;
    core::StoreContext m_store;
    QPointer<QWidget> m_homePage;
    bool m_sending = false;
    bool m_formatting = false;
    QPlainTextEdit *m_text;
    QLabel *m_counter;
    QPushButton *m_cancel;
    QPushButton *m_send;
};

// Opens the dialog over `homePage`; completes when it has closed.
QCoro::Task<> openAnnouncementDialog(core::AppContext &context, QWidget *homePage, core::StoreContext store);

}  // namespace home
