#include "features/reports/slots_final/export/report_export_data.h"

#include <algorithm>

namespace reports {

namespace {

// The section a model reads: the response's value under the report's type name when that is a
// map, otherwise the whole response.
QVariantMap sectionOf(const QVariantMap &raw, ReportType type) {
    const QVariant value = raw.value(reportTypeName(type));
    if (value.typeId() == QMetaType::QVariantMap) return value.toMap();
    if (value.typeId() == QMetaType::QVariantHash) {
        QVariantMap copy;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it) copy.insert(it.key(), it.value());
        return copy;
    }
    return raw;
}

class Tables {
public:
    void add(const QString &title, const QStringList &headers, QList<ReportExportRow> rows) {
        m_tables.append({title, headers, std::move(rows)});
    }

    // Empty tables go when another has rows; else only the first stays; never none.
    QList<ReportExportTable> tidied() const {
        QList<ReportExportTable> tables = m_tables;
        const bool anyRows = std::any_of(tables.cbegin(), tables.cend(), [](const auto &t) { return !t.rows.isEmpty(); });
        if (anyRows) tables.removeIf([](const ReportExportTable &t) { return t.rows.isEmpty(); });
        else if (tables.size() > 1) tables = tables.mid(0, 1);
        if (tables.isEmpty()) tables.append({QStringLiteral("Sažetak"), {QStringLiteral("Podaci")}, {}});
        return tables;
    }

private:
    QList<ReportExportTable> m_tables;
};

void addTables(Tables &tables, ReportType type, const QVariantMap &section) {
    Q_UNUSED(tables);
    Q_UNUSED(section);
    switch (type) {
    default:
        break;
    }
}

}  // namespace

ReportExportData ReportExportData::fromRaw(const QString &title, const QString &locationName, const ReportKey &key,
                                           const QVariantMap &raw) {
    Tables tables;
    addTables(tables, key.type, sectionOf(raw, key.type));
    ReportExportData data;
    data.title = title;
    data.locationName = locationName;
    data.key = key;
    data.tables = tables.tidied();
    return data;
}

QString ReportExportData::filename() const {
    return QStringLiteral("Zentavo_%1_%2_%3").arg(reportTypeName(key.type), key.startYmd, key.endYmd);
}

QString ReportExportData::range() const { return key.startYmd + QStringLiteral(" - ") + key.endYmd; }

namespace detail {

QString weekday(qint64 dow) {
    static const QStringList names{QStringLiteral("Nedjelja"), QStringLiteral("Ponedjeljak"),
                                   QStringLiteral("Utorak"),   QStringLiteral("Srijeda"),
                                   QStringLiteral("Četvrtak"), QStringLiteral("Petak"),
                                   QStringLiteral("Subota")};
    if (dow >= 1 && dow <= 7) return names[int(dow - 1)];
    return QString::number(dow);
}

QString reservationStatusLabel(const QString &status, const QString &cancelReason) {
    QString label = status;
    if (status == QLatin1String("done")) label = QStringLiteral("Završena");
    else if (status == QLatin1String("cancelled")) label = QStringLiteral("Otkazana");
    else if (status == QLatin1String("no_show")) label = QStringLiteral("Nije došao");
    else if (status == QLatin1String("denied")) label = QStringLiteral("Odbijena");
    const QString reason = cancelReason.trimmed();
    if (status == QLatin1String("cancelled") && !reason.isEmpty()) label += QStringLiteral(" • ") + reason;
    return label;
}

}  // namespace detail

}  // namespace reports
