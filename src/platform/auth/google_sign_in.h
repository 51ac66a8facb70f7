#pragma once

#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

namespace platform {

// The Google account sign-in client. The desk has no native side for it: every call fails
// (with an AuthException "unavailable"), and its callers ignore that.
class GoogleSignIn {
public:
    explicit GoogleSignIn(QStringList scopes = {}) : m_scopes(std::move(scopes)) {}

    const QStringList &scopes() const { return m_scopes; }
    QCoro::Task<> disconnect();
    QCoro::Task<> signOut();

private:
    QStringList m_scopes;
};

}  // namespace platform
