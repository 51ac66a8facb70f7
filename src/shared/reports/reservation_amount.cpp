/*
 * Computes what a reservation is worth and splits that amount over its services in whole cents.
 * Stored values are read through asDouble; a positive total field wins, otherwise the services'
 * own prices are summed. reservationAmount and reservationCents both go through amountOf, so the
 * plain amount and the split figures rest on the same rule. The split keeps one share per service
 * map, in list order, and the shares add up exactly to the total.
 */
#include "shared/reports/reservation_amount.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>

namespace reporting {

std::optional<double> asDouble(const QVariant &value) {
    // A bool has a type id of its own and ends in the default branch, so a stored true is not read
    // as 1.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QString: {
        QString text = value.toString();
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        QString kept;
        for (const QChar c : text) {
            if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-'))
                kept.append(c);
        }
        if (kept.isEmpty()) return std::nullopt;
        bool ok = false;
        // The whole kept text has to parse: "10-20" keeps its inner minus, fails here and gives
        // none rather than a partial number.
        const double v = kept.toDouble(&ok);
        if (!ok) return std::nullopt;
        return v;
    }
    default: return std::nullopt;
    }
}

namespace {

// Keys made once: a busy day (or a year's report) reads every reservation's totals.
const QStringList &totalFields() {
    static const QStringList fields{QStringLiteral("totalExpectedAmount"),
                                    QStringLiteral("total_amount"),
                                    QStringLiteral("totalAmount"),
                                    QStringLiteral("totalPrice"),
                                    QStringLiteral("priceTotal"),
                                    QStringLiteral("amount"),
                                    QStringLiteral("total"),
                                    QStringLiteral("grandTotal"),
                                    QStringLiteral("finalTotal"),
                                    QStringLiteral("totalKM"),
                                    QStringLiteral("expectedAmount")};
    return fields;
}

const QStringList &serviceFields() {
    static const QStringList fields{QStringLiteral("totalPrice"),  QStringLiteral("total_amount"),
                                    QStringLiteral("totalAmount"), QStringLiteral("priceTotal"),
                                    QStringLiteral("subtotal"),    QStringLiteral("amount"),
                                    QStringLiteral("price"),       QStringLiteral("cost")};
    return fields;
}

std::optional<double> firstPositive(const QVariantMap &map, const QStringList &fields) {
    for (const QString &field : fields) {
        const auto it = map.constFind(field);
        if (it == map.cend()) continue;
        const auto v = asDouble(it.value());
        // Zero, negative, NaN and unreadable values do not end the search; the next field in the
        // list gets its chance.
        if (v && *v > 0) return v;
    }
    return std::nullopt;
}

// The services' own amounts, one per map of "services"; none when it is no list.
QList<std::optional<double>> serviceAmountsOf(const QVariantMap &data) {
    static const QString kServices = QStringLiteral("services");
    QList<std::optional<double>> out;
    const auto services = data.constFind(kServices);
    if (services == data.cend() || services->typeId() != QMetaType::QVariantList) return out;
    const QVariantList list = services->toList();
    out.reserve(list.size());
    // Entries that are not maps take no place in the result, while a map without a price adds an
    // empty value, so that each index stays tied to its service map.
    for (const QVariant &entry : list)
        if (entry.typeId() == QMetaType::QVariantMap) out << serviceAmount(entry.toMap());
    return out;
}

double amountOf(const std::optional<double> &total, const QList<std::optional<double>> &services) {
    if (total) return *total;
    double sum = 0;
    bool any = false;
    for (const auto &a : services) {
        if (!a) continue;
        sum += *a;
        any = true;
    }
    return any && sum > 0 ? sum : 0;
}

}  // namespace

const QStringList &reservationTotalFields() { return totalFields(); }

const QStringList &serviceAmountFields() { return serviceFields(); }

std::optional<double> firstPositiveAmount(const QVariantList &values, qsizetype from) {
    // A negative start reads from the first value, and a start past the end gives none.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < values.size(); ++i) {
        const auto v = asDouble(values[i]);
        if (v && *v > 0) return v;
    }
    return std::nullopt;
}

std::optional<double> serviceAmount(const QVariantMap &service) { return firstPositive(service, serviceFields()); }

double reservationAmount(const QVariantMap &data) {
    return amountOf(firstPositive(data, totalFields()), serviceAmountsOf(data));
}

ReservationCents reservationCents(const QVariantMap &data) {
    return reservationCents(firstPositive(data, totalFields()), serviceAmountsOf(data));
}

ReservationCents reservationCents(const std::optional<double> &total, const QList<std::optional<double>> &services) {
    ReservationCents out;
    out.total = toCents(amountOf(total, services));
    const qsizetype n = services.size();
    if (n == 0) return out;
    // A single service takes the whole total, whatever its own price says.
    if (n == 1) {
        out.services = {out.total};
        return out;
    }
    out.services.fill(0, n);
    if (out.total <= 0) return out;
    QList<qint64> weights;
    weights.reserve(n);
    qint64 weightSum = 0;
    for (const auto &a : services) {
        weights << (a ? toCents(*a) : 0);
        weightSum += weights.last();
    }
    // Without a positive weight there is nothing to divide by, so each service weighs 1: 1000
    // cents over three services give 334, 333 and 333.
    if (weightSum <= 0) {
        weights.fill(1);
        weightSum = n;
    }
    // Exact integer shares: floor(total * weight / sum), then the rest by largest remainder.
    QList<qint64> remainders(n, 0);
    qint64 given = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // The product of two 64-bit amounts can exceed 64 bits, so it is formed in 128 before the
        // division brings it back into range.
        const __int128 scaled = static_cast<__int128>(out.total) * weights[i];
        out.services[i] = qint64(scaled / weightSum);
        remainders[i] = qint64(scaled % weightSum);
        given += out.services[i];
    }
    QList<qsizetype> order(n);
    for (qsizetype i = 0; i < n; ++i) order[i] = i;
    // The sort is stable, so equal remainders keep list order. With a total of 1000 and weights
    // 300, 300 and 100, the floors are 428, 428 and 142 with remainders 400, 400 and 600; the two
    // cents left go to the third and the first service, giving 429, 428 and 143.
    std::stable_sort(order.begin(), order.end(),
                     [&remainders](qsizetype a, qsizetype b) { return remainders[a] > remainders[b]; });
    for (qsizetype k = 0; given < out.total; ++k, ++given) ++out.services[order[k % n]];
    return out;
}

qint64 toCents(double amount) {
    // llround has no defined result for NaN or infinity, so these count as 0 cents.
    if (!std::isfinite(amount)) return 0;
    // Rounded to a millionth first, so that 10.005 (stored as 10.00499…) gives 1001 cents.
    return qint64(std::llround(std::round(amount * 1e6) / 1e4));
}

}  // namespace reporting
