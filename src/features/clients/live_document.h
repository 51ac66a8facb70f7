#pragma once

#include "platform/docs/document_reference.h"
#include "platform/docs/listener_registration.h"

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

namespace clients {

// One document followed live: loading until its first snapshot, then its data (or missing), or
// the error that stopped the stream. Tells changed() after each.
class LiveDocument : public QObject {
    Q_OBJECT
public:
    enum class State { Loading, Ready, Missing, Failed };

    explicit LiveDocument(QObject *parent = nullptr) : QObject(parent) {}

    // Starts following `ref` (an invalid reference follows nothing and stays loading).
    void follow(const docs::DocumentReference &ref);

    State state() const { return m_state; }
    bool exists() const { return m_state == State::Ready; }
    // The data of an existing document; {} otherwise.
    const QVariantMap &data() const { return m_data; }
    const QString &errorText() const { return m_error; }

signals:
    void changed();

private:
    docs::ListenerRegistration m_registration;
    State m_state = State::Loading;
    QVariantMap m_data;
    QString m_error;
};

}  // namespace clients
