#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

class QTimer;

namespace docs {
class Firestore;
}

namespace platform {

class AuthClient;

// Makes every request of a documents client carry the authentication client's current ID token
// (asked before each request, so it is refreshed before it expires), and hands the live-updates
// channel the new token at every sign-in and sign-out and well before each token expires, so
// that listeners act as the right user even when no request is made for hours.
// A child of `firestore`: it lives as long as the documents client.
class IdTokenLink : public QObject {
    Q_OBJECT
public:
    IdTokenLink(AuthClient *auth, docs::Firestore *firestore);

private:
    QCoro::Task<> pushToken();

    QPointer<AuthClient> m_auth;
    QPointer<docs::Firestore> m_firestore;
    QTimer *m_keepFresh;
    quint64 m_pushes = 0;
};

}  // namespace platform
