#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoro/QCoroTask>

namespace core {

// The one client of the server functions: one POST of {"data": args} per call, the signed-in
// user's ID token as bearer token, the answer unwrapped from "result" or "error". No state, no
// time limit, no retries: each caller adds its own limit and its own wording of failures.
class CallableFallback {
public:
    static inline const QString kRegion = QStringLiteral("europe-west3");

    // The "result" object (top-level keys as texts), or {"result": value} when the result is not
    // an object. Fails with AppError (shown as "Exception: <message>"); token, network and other
    // transport failures pass through unchanged.
    static QCoro::Task<QVariantMap> call(QString name, QVariantMap args);

    // The body of a failed answer as it is quoted in the message: every "<...>" run replaced by a
    // blank, white space collapsed, trimmed, cut to 160 characters.
    static QString cleanBody(const QString &body);
};

}  // namespace core
