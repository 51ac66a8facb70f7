#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

namespace core {
class OwnerSession;
}  // namespace core

namespace calendar {

// Around the root application view: keeps the app-wide reservation listener, the employees
// cache and the equipment colours pointed at the store the signed-in user works on, and
// detaches the listener when nobody is let in or no store is selected.
class OwnerReservationListenerBridge : public QWidget {
    Q_OBJECT
public:
    explicit OwnerReservationListenerBridge(QWidget *parent = nullptr);
    ~OwnerReservationListenerBridge() override;

    // Places the child (the next view inwards).
    void setChild(QWidget *child);

    QCoro::Task<> _syncFromSession();

protected:
    bool event(QEvent *event) override;

private:
    // Looks the session up again; follows it when it is another one than the held session.
    void followSession();
    QCoro::Task<> _attachFromSessionIfNeeded();

    QPointer<core::OwnerSession> m_session;
    QMetaObject::Connection m_sessionConnection;
    std::optional<QString> m_lastCityCollection;
    std::optional<QString> m_lastBusinessId;
};

}  // namespace calendar
