#pragma once

// The warehouse's records: stock items, sale requests and results, and the entries of a day's
// sales history, with their strict readers. Also the keys derived from a sale time and the
// amount and price texts the warehouse screens share.

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace magacin {

enum class MagacinSaleType { manual, reservation };

// One stock item, as held under "i" of the items document.
struct WarehouseItem {
    QString key;  // the item key under "i" (its id in decimal)
    qint64 id = 0;
    QString name;
    qint64 quantity = 0;
    double priceBam = 0;

    // Throws base::AppError when a field holds a value of the wrong type.
    static WarehouseItem fromCompactMap(const QString &key, const QVariantMap &map);
    QVariantMap toMap() const;

    bool operator==(const WarehouseItem &) const = default;
};

// One line of a sale request as the check gave it (not yet merged with lines of the same item).
struct MagacinSaleLine {
    QString itemId;  // the item key
    qint64 quantity = 0;
    std::optional<double> unitPriceBamOverride;
};

struct MagacinSellRequest {
    QDateTime soldAt;  // the device's time of the confirmation
    QList<MagacinSaleLine> lines;
    std::optional<QString> reservationId;
    std::optional<QString> employeeId;
};

// The figures of the one sale operation just booked.
struct MagacinSaleResult {
    qint64 totalQuantity = 0;
    double totalPriceBam = 0;
    bool operator==(const MagacinSaleResult &) const = default;
};

struct MagacinSaleHistoryLine {
    QString itemId;
    QString name;
    qint64 quantity = 0;
    double priceBam = 0;  // the line's amount, not a unit price
    qint64 ops = 1;

    static MagacinSaleHistoryLine fromMap(const QString &itemId, const QVariantMap &map);
};

struct MagacinSaleHistoryEntry {
    QString saleId;
    QString dayId;
    MagacinSaleType type = MagacinSaleType::manual;
    QDateTime soldAt;
    // Whether "soldAt" was stored as a time (else soldAt is the time of reading).
    bool soldAtStored = false;
    QString monthKey;
    QString dayKey;
    qint64 totalQuantity = 0;
    double totalPriceBam = 0;
    qint64 operationCount = 1;
    bool active = true;
    QList<MagacinSaleHistoryLine> lines;

    static MagacinSaleHistoryEntry fromMap(const QVariantMap &map, const QString &dayId, const QString &saleId);
};

namespace detail {

// Keys from the local calendar date of a time: "2024-03-05", "2024-03", "05".
QString salesHistoryDayDocId(const QDateTime &time);
QString monthKey(const QDateTime &time);
QString dayKey(const QDateTime &time);
QString reservationSaleDocId(const QString &reservationId);

// "12.50 BAM".
QString money(double amount);
// The editor's price: "," read as ".", blanks around ignored; empty, not a number, negative or
// not finite give none.
std::optional<double> parsePriceBam(const QString &text);
// The check's unit price: the same reading (0 is a price).
std::optional<double> parseCartPrice(const QString &text);

// A map's keys as texts (the readers accept maps whose keys were not texts).
QVariantMap textKeyed(const QVariant &value);

}  // namespace detail

}  // namespace magacin
