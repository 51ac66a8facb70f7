/*
 * Reads the overview section into one model, whichever of its two layouts it comes in. The newer
 * layout is tried first and fills the totals, statuses and top lists; failing that, the flat key
 * figures of the older one are used, and with neither there is no model. The success rate is set
 * during reading where possible, and the shown figures are worked out from the stored ones on
 * request, without changing the model.
 */
#include "features/reports/slots_final/overview/overview_models.h"

#include "features/reports/report_values.h"

namespace reports {

namespace {

// The three top lists differ only in their key names, so the caller passes those in. Rows keep the
// order of the received list. Trimming serves only to detect a blank name; any other name is
// stored with its spaces.
QList<TopRow> topRows(const QVariant &value, const QString &nameKey, const QString &countKey,
                      const QString &amountKey) {
    QList<TopRow> rows;
    for (const QVariantMap &m : readReportMaps(value)) {
        TopRow row;
        const QString name = readReportText(m.value(nameKey));
        row.name = name.trimmed().isEmpty() ? QStringLiteral("-") : name;
        row.count = readReportInt(m.value(countKey));
        row.amount = readReportDouble(m.value(amountKey));
        rows << row;
    }
    return rows;
}

}  // namespace

std::optional<OverviewModel> OverviewModel::fromAny(const QVariantMap &section) {
    const QVariantMap totals = readReportMap(section.value(QStringLiteral("totals")));
    const QVariantMap status = readReportMap(section.value(QStringLiteral("status")));
    OverviewModel m;
    // The top lists are tested for presence, not content, so a section with an empty
    // "topEmployees" and no totals still reads as the newer form. Because this test comes first, a
    // section carrying both forms is read as the newer one and its "kpis" are ignored.
    if (!totals.isEmpty() || !status.isEmpty() || section.contains(QStringLiteral("topEmployees")) ||
        section.contains(QStringLiteral("topServices"))) {
        m.totalReservations = readReportInt(totals.value(QStringLiteral("totalReservations")));
        m.revenueDone = readReportDouble(totals.value(QStringLiteral("revenueDone")));
        m.revenueDoneReservations = readReportDouble(totals.value(QStringLiteral("revenueDoneReservations")));
        m.revenueDoneWarehouse = readReportDouble(totals.value(QStringLiteral("revenueDoneWarehouse")));
        m.soldItemsQuantity = readReportInt(totals.value(QStringLiteral("soldItemsQuantity")));
        m.done = readReportInt(status.value(QStringLiteral("done")));
        m.cancelled = readReportInt(status.value(QStringLiteral("cancelled")));
        // The newer form spells this key "no_show", the older one below "noShow".
        m.noShow = readReportInt(status.value(QStringLiteral("no_show")));
        m.denied = readReportInt(status.value(QStringLiteral("denied")));
        m.topEmployees = topRows(section.value(QStringLiteral("topEmployees")), QStringLiteral("employeeName"),
                                 QStringLiteral("reservationsDone"), QStringLiteral("revenueDone"));
        m.topServices = topRows(section.value(QStringLiteral("topServices")), QStringLiteral("serviceName"),
                                QStringLiteral("qty"), QStringLiteral("revenue"));
        // The sold items lie one level deeper than the other lists, under "warehouseSales".
        m.topWarehouseItems =
            topRows(readReportMap(section.value(QStringLiteral("warehouseSales"))).value(QStringLiteral("topItems")),
                    QStringLiteral("itemName"), QStringLiteral("qty"), QStringLiteral("revenue"));
        // The guard avoids dividing by zero. A rate is stored in every case here, so
        // shownSuccessRate returns it as it is: 18 done of 21 gives 0.857.
        m.successRate = m.totalReservations > 0 ? double(m.done) / double(m.totalReservations) : 0.0;
        return m;
    }
    const QVariantMap kpis = readReportMap(section.value(QStringLiteral("kpis")));
    const QVariantMap meta = readReportMap(section.value(QStringLiteral("meta")));
    // "revenueTotal" alone does not make an older section; "kpis" or "meta" must have content.
    if (kpis.isEmpty() && meta.isEmpty()) return std::nullopt;
    m.totalReservations = readReportInt(kpis.value(QStringLiteral("totalReservations")));
    m.done = readReportInt(kpis.value(QStringLiteral("done")));
    m.cancelled = readReportInt(kpis.value(QStringLiteral("cancelled")));
    m.noShow = readReportInt(kpis.value(QStringLiteral("noShow")));
    m.denied = readReportInt(kpis.value(QStringLiteral("denied")));
    // Stays unset when the key is missing, which makes shownSuccessRate compute the rate; a stored
    // 0 would be taken as a real rate.
    if (kpis.contains(QStringLiteral("successRate")))
        m.successRate = readReportDouble(kpis.value(QStringLiteral("successRate")));
    // The older form has a single revenue figure, used for both the total and the services. The
    // warehouse figures stay 0, which keeps the warehouse line hidden.
    m.revenueDone = m.revenueDoneReservations = readReportDouble(section.value(QStringLiteral("revenueTotal")));
    return m;
}

// With a stored total of 0 and statuses 6, 2, 1 and 1, the result is 10.
qint64 OverviewModel::shownTotal() const {
    return totalReservations > 0 ? totalReservations : done + cancelled + noShow + denied;
}

// Divides by the shown total, not the stored one: without a stored rate, 6 done among those 10
// gives 0.6.
double OverviewModel::shownSuccessRate() const {
    if (successRate) return *successRate;
    const qint64 total = shownTotal();
    return total > 0 ? double(done) / double(total) : 0.0;
}

QString fmtSuccessRate(double rate) { return QString::number(rate * 100.0, 'f', 1) + QLatin1Char('%'); }

}  // namespace reports
