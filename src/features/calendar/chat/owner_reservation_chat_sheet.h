#pragma once

// The chat of one reservation as a sheet over the window: the one way every screen opens it.
// The sheet frames the chat view and is its host: it follows the reservation through the live
// reservation query (else it keeps the data it was opened with) and rebuilds the view with it.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

namespace core {
class AppContext;
}

namespace calendar {

class OwnerChatReservationFeed;
class OwnerReservationChatView;

struct OwnerChatSheetRequest {
    QString reservationPath;  // "<cityCollection>/<businessId>/reservations_slots/<reservationId>"
    qint64 ownerUnread = 0;   // the owner's unread count as the opener knows it
    QString title;
    QString subtitle;
    QVariantMap reservationData;
    bool dense = false;  // the business uses the dense calendar layout
};

class OwnerReservationChatSheet : public QWidget {
    Q_OBJECT
public:
    OwnerReservationChatSheet(core::AppContext &context, OwnerChatSheetRequest request, QWidget *parent = nullptr);

    OwnerReservationChatView *view() const { return m_view; }
    const OwnerChatSheetRequest &request() const { return m_request; }

    // Opens the chat of a reservation over the window of `from` and completes when it closes.
    static QCoro::Task<void> open(core::AppContext &context, QWidget *from, OwnerChatSheetRequest request);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitHeight();

    OwnerChatSheetRequest m_request;
    OwnerChatReservationFeed *m_feed;
    OwnerReservationChatView *m_view;
    QPointer<QWidget> m_followedWindow;
};

}  // namespace calendar
