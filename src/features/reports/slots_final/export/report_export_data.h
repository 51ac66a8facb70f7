#pragma once

#include "features/reports/report_key.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <variant>

namespace reports {

// One cell of an exported table: absent, a text, an integer or a real number. Integers and reals
// stay apart because the writers show them differently (12 and 12.00).
using ReportExportCell = std::variant<std::monostate, QString, qint64, double>;
using ReportExportRow = QList<ReportExportCell>;

// A titled table of an export; the rows hold their cells in header order.
struct ReportExportTable {
    QString title;
    QStringList headers;
    QList<ReportExportRow> rows;
};

// What both file writers work from: plain values only, so that it can be copied into the worker
// that builds the file.
struct ReportExportData {
    QString title;
    QString locationName;
    ReportKey key;
    QString timezone = QStringLiteral("Europe/Sarajevo");
    QList<ReportExportTable> tables;  // never empty when built by fromRaw

    // The tables of a report response as the details page holds it; never fails.
    static ReportExportData fromRaw(const QString &title, const QString &locationName, const ReportKey &key,
                                    const QVariantMap &raw);

    // "Zentavo_<type>_<start>_<end>", without an extension.
    QString filename() const;
    // "<start> - <end>".
    QString range() const;
};

namespace detail {
// 1 "Nedjelja" ... 7 "Subota"; any other number as its digits.
QString weekday(qint64 dow);
// "done" "Završena", "cancelled" "Otkazana" (with " • " and the reason when there is one), ...
QString reservationStatusLabel(const QString &status, const QString &cancelReason);
}  // namespace detail

}  // namespace reports
