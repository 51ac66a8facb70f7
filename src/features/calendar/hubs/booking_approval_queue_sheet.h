#pragma once

// The queue of bookings that wait for the owner's approval of one type, as a sheet: one card per
// reservation with what the owner decides on, approving or rejecting through the server.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QVariantMap>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>
#include "shared/base/business_path.h"

#include <functional>

class QVBoxLayout;

namespace core {
class AppContext;
}

namespace calendar {

class SlotGlobalListener;

// Opens the queue of `approvalType` ("consultation" or "health_card") over `context`'s window
// and completes when it is closed.
QCoro::Task<> showBookingApprovalQueueSheet(QWidget *context, core::AppContext &app, SlotGlobalListener &listener,
                                            base::BusinessPath business, QString approvalType,
                                            int legacyConsultationCount = 0,
                                            std::function<void()> onOpenLegacyConsultations = {});

namespace detail {

class HealthCardAnswers : public QWidget {
    Q_OBJECT
public:
    HealthCardAnswers(core::AppContext &app, base::BusinessPath business, QString reservationId,
                      QWidget *parent = nullptr);

signals:
    void loaded();

private:
    QCoro::Task<> load();
    core::AppContext &m_app;
    base::BusinessPath m_business;
    QString m_reservationId;
    QVBoxLayout *m_layout;
};

class BookingApprovalQueueSheet : public QWidget {
    Q_OBJECT
public:
    BookingApprovalQueueSheet(core::AppContext &app, SlotGlobalListener &listener, base::BusinessPath business,
                              QString approvalType, int legacyConsultationCount,
                              std::function<void()> onOpenLegacyConsultations, QWidget *parent = nullptr);

    bool isHealth() const { return m_type == QLatin1String("health_card"); }
    QCoro::Task<> review(QString reservationId, bool approve);
    // Asks why the owner rejects; none when the dialog ends without a reason.
    QCoro::Task<std::optional<QString>> askRejectReason();

signals:
    void rebuilt();

private:
    void requestRebuild();
    void rebuild();
    QWidget *card(const QString &id, const QVariantMap &data);

    core::AppContext &m_app;
    SlotGlobalListener &m_listener;
    base::BusinessPath m_business;
    QString m_type;
    int m_legacy;
    std::function<void()> m_onLegacy;
    QSet<QString> m_busyIds;
    QVBoxLayout *m_list = nullptr;
    QPointer<QWidget> m_body;
    bool m_rebuildPending = false;
};

}  // namespace detail

}  // namespace calendar
