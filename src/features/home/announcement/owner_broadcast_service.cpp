/*
 * Calls the server function with the business path and message, and turns its loosely typed answer
 * into an OwnerBroadcastResult. The answer must first prove to be a map; fromMap() then reads the
 * fields, using count() for the numbers. Failures leave as exceptions, so a caller that gets a
 * result has a well-formed one.
 */
#include "features/home/announcement/owner_broadcast_service.h"

#include "platform/functions/functions_client.h"
#include "shared/base/app_error.h"
#include "shared/base/value_readers.h"

namespace home {

namespace {

std::optional<qint64> count(const QVariantMap &map, const QString &key) {
    const QVariant v = map.value(key);
    if (base::isNone(v)) return std::nullopt;
    // The message names the key and the offending value, so a wrong answer can be traced to its
    // field.
    if (!base::isNumber(v))
        throw base::AppError::plain(QStringLiteral("\"%1\" nije broj: %2").arg(key, base::textForm(v)));
    return base::truncatedNumber(v);
}

}  // namespace

OwnerBroadcastResult OwnerBroadcastResult::fromMap(const QVariantMap &map) {
    OwnerBroadcastResult r;
    // An answer of {"ok": true, "sentCount": 12} gives ok, 12 and two empty counts.
    r.ok = base::isTrue(map.value(QStringLiteral("ok")));
    r.sentCount = count(map, QStringLiteral("sentCount"));
    r.failedCount = count(map, QStringLiteral("failedCount"));
    r.totalTokens = count(map, QStringLiteral("totalTokens"));
    return r;
}

QCoro::Task<OwnerBroadcastResult> OwnerBroadcastService::sendBusinessAnnouncement(QString businessPath,
                                                                                  QString message) const {
    const platform::FunctionsClient client;
    // Trimmed here too, for callers that have not done so; a message that ends up empty is still
    // sent.
    const QVariantMap data{{QStringLiteral("businessPath"), businessPath},
                           {QStringLiteral("message"), message.trimmed()}};
    const QString name = kFunction;
    const QVariant answer = co_await client.call(name, data);
    const std::optional<QVariantMap> map = base::asMap(answer);
    if (!map) throw base::AppError::plain(QStringLiteral("Odgovor servera nije mapa."));
    co_return OwnerBroadcastResult::fromMap(*map);
}

}  // namespace home
