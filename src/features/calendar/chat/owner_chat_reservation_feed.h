#pragma once

// The reservation data a chat sheet shows, whoever opened it: the live query's current data of
// the reservation when the query follows its business and holds it, else the data the opener
// had. Tells when that data changed, so the one host of the chat view rebuilds it.

#include "shared/base/business_path.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace calendar {

class SlotGlobalListener;

class OwnerChatReservationFeed : public QObject {
    Q_OBJECT
public:
    // `listener` may be null (then the opening data is all there is).
    OwnerChatReservationFeed(SlotGlobalListener *listener, QString reservationPath, QVariantMap openingData,
                             QObject *parent = nullptr);

    const QString &reservationPath() const { return m_path; }
    const QVariantMap &data() const { return m_data; }

signals:
    void changed();

private:
    void refresh();

    QPointer<SlotGlobalListener> m_listener;
    QString m_path;
    base::BusinessPath m_business;
    QString m_reservation;
    QVariantMap m_data;
};

}  // namespace calendar
