#include "shared/reports/reservation_amount.h"

#include <QtCore/QStringList>

#include <cmath>

namespace reporting {

std::optional<double> asDouble(const QVariant &value) {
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
        const double v = kept.toDouble(&ok);
        if (!ok) return std::nullopt;
        return v;
    }
    default: return std::nullopt;
    }
}

double reservationAmount(const QVariantMap &data) {
    // Keys made once: a busy day (or a year's report) reads every reservation's totals.
    static const QStringList kTotals{QStringLiteral("totalExpectedAmount"),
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
    static const QStringList kServiceTotals{QStringLiteral("totalPrice"),  QStringLiteral("total_amount"),
                                            QStringLiteral("totalAmount"), QStringLiteral("priceTotal"),
                                            QStringLiteral("subtotal"),    QStringLiteral("amount"),
                                            QStringLiteral("price"),       QStringLiteral("cost")};
    static const QString kServices = QStringLiteral("services");
    for (const QString &field : kTotals) {
        const auto it = data.constFind(field);
        if (it == data.cend()) continue;
        const auto v = asDouble(it.value());
        if (v && *v > 0) return *v;
    }
    const auto services = data.constFind(kServices);
    if (services != data.cend() && services->typeId() == QMetaType::QVariantList) {
        double sum = 0;
        bool added = false;
        for (const QVariant &entry : services->toList()) {
            if (entry.typeId() != QMetaType::QVariantMap) continue;
            const QVariantMap m = entry.toMap();
            for (const QString &field : kServiceTotals) {
                const auto it = m.constFind(field);
                if (it == m.cend()) continue;
                const auto v = asDouble(it.value());
                if (v && *v > 0) {
                    sum += *v;
                    added = true;
                    break;
                }
            }
        }
        if (added && sum > 0) return sum;
    }
    return 0;
}

qint64 toCents(double amount) {
    if (!std::isfinite(amount)) return 0;
    // Rounded to a millionth first, so that 10.005 (stored as 10.00499…) gives 1001 cents.
    return qint64(std::llround(std::round(amount * 1e6) / 1e4));
}

}  // namespace reporting
