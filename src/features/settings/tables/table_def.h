#pragma once

// One guest table as the tables document stores it, and the document as read.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

namespace settings::tables {

enum class TableShape { Square, Circle };
TableShape tableShapeFromString(const std::optional<QString> &text);
QString tableShapeName(TableShape shape);

struct TableDef {
    QString id;
    bool active = false;
    TableShape shape = TableShape::Square;
    QString location;
    qint64 minGuests = 0;
    qint64 maxGuests = 0;
    QString description;
    QString numberLabel;

    // "t_" and the current time in microseconds.
    static QString newId(qint64 nowMicros);
    static TableDef fromMap(const QString &id, const QVariantMap &map);
    TableDef normalized() const;
    QVariantMap toMap() const;
    bool operator==(const TableDef &) const = default;
};

struct TablesDoc {
    QList<TableDef> tables;
    QStringList locations;

    // Fails with a type error where "tablesById", "order" or "locationsOrder" has the wrong kind.
    static TablesDoc fromMap(const QVariantMap &document);
};

// Location names compare ignoring case and surrounding blanks.
bool sameLocation(const QString &a, const QString &b);

}  // namespace settings::tables
