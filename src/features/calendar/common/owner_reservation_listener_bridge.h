#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace core {
class EquipmentColorPreferences;
class OwnerSession;
}  // namespace core

namespace calendar {

class EmployeesStore;
class SlotGlobalListener;

// Keeps the app-wide reservation listener, the employees cache and the equipment colours
// pointed at the store the signed-in user works on, and detaches the listener when nobody is
// let in or no store is selected. Made by the bootstrap with the run's objects; follows the
// session from then on. Going away it stops following and leaves the listener attached: the
// listener belongs to the whole run.
class OwnerReservationListenerBridge : public QObject {
    Q_OBJECT
public:
    OwnerReservationListenerBridge(core::OwnerSession &session, SlotGlobalListener &listener, EmployeesStore &employees,
                                   core::EquipmentColorPreferences &colors, QObject *parent = nullptr);
    ~OwnerReservationListenerBridge() override;

private:
    void startSync();
    QCoro::Task<> syncFromSession();
    QCoro::Task<> attachFromSessionIfNeeded();

    core::OwnerSession &m_session;
    SlotGlobalListener &m_listener;
    EmployeesStore &m_employees;
    core::EquipmentColorPreferences &m_colors;
    QMetaObject::Connection m_sessionConnection;
    std::optional<QString> m_lastCityCollection;
    std::optional<QString> m_lastBusinessId;
};

}  // namespace calendar
