#pragma once

// The clients section: outcomes and takings per client (highest takings first) with the days.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <optional>

namespace reports {

struct ClientTotals {
    qint64 reservations = 0, done = 0, cancelled = 0, noShow = 0, denied = 0;
    double revenue = 0;
    static ClientTotals fromAny(const QVariantMap &map);
};

struct ClientDayRow {
    QString day;
    qint64 done = 0, cancelled = 0, noShow = 0, denied = 0;
    double revenue = 0;
    static std::optional<ClientDayRow> fromAny(const QVariant &value);
};

struct ClientRow {
    QString name;  // the name, else the e-mail, else the client id
    QString email;
    ClientTotals totals;
    QList<ClientDayRow> days;
    static std::optional<ClientRow> fromAny(const QVariant &value);
};

struct ClientsSectionData {
    QList<ClientRow> rows;
    // Takes the map that holds the section under "clients" (the whole response); a bare list
    // gives no rows.
    static ClientsSectionData fromAny(const QVariantMap &holder);
    double grandTotalKm() const;
    bool isEmpty() const { return rows.isEmpty(); }
};

// The storage key of a client card's day table ("client_days_" + e-mail, or name).
QString clientDaysKey(const ClientRow &row);
// "2025-03-07" -> "07.03.25" (parts after the third ignored).
QString fmtClientDay(const QString &day);

}  // namespace reports
