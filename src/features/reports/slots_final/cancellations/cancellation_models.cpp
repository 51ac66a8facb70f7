/*
 * Parses the cancellations section out of loosely typed maps and regroups it for display.
 * CancellationReportModel::fromAny reads the summary figures and the three row lists, and each row
 * type reads its own map. statusRows then folds the reason rows under a fixed list of labels,
 * while employeeGroups builds a sorted tree from the breakdown rows; both leave the model
 * unchanged. The order of statusLabels ties the parts together: it sets the order of the status
 * rows and the positions used by the day lookups.
 */
#include "features/reports/slots_final/cancellations/cancellation_models.h"

#include "features/reports/report_format.h"
#include "features/reports/report_values.h"
#include "features/reports/slots_final/section_rows.h"
#include "shared/base/value_readers.h"

#include <QtCore/QHash>
#include <QtCore/QMap>

#include <algorithm>

namespace reports {

namespace {

// Used both in statusLabels and as the hash key in statusRows; the two have to be equal or the
// no-show row is not found.
const QString kNoShow = QStringLiteral("No-show");

qint64 intOf(const QVariantMap &m, const QString &key) { return readReportInt(m.value(key)); }
double priceOf(const QVariantMap &m, const QString &key) { return readReportDouble(m.value(key)); }
QString textOf(const QVariantMap &m, const QString &key, const QString &whenMissing) {
    return readReportText(m.value(key), whenMissing);
}
// "no_show", else "noShow" when that is missing or null.
QVariant noShowOf(const QVariantMap &m) { return base::firstNonNull(m, {"no_show", "noShow"}); }

// Largest value first. The sort is stable, so rows of equal value keep the order in which they
// came in. Callers name T explicitly, because it cannot be deduced from a lambda passed for a
// function pointer.
template <typename T>
void sortByPrice(QList<T> &rows, double (*price)(const T &)) {
    std::stable_sort(rows.begin(), rows.end(), [price](const T &a, const T &b) { return price(a) > price(b); });
}

}  // namespace

// The canceller is tested first and outranks the reason: "owner_cancel" by "client" gives "Otkazao
// klijent". A blank reason becomes "Bez razloga", and text that matches none of the tests comes
// back unchanged.
QString displayReason(const QString &reason, const QString &cancelledBy) {
    if (cancelledBy == QLatin1String("client")) return QStringLiteral("Otkazao klijent");
    if (reason == QLatin1String("client_cancel") || reason == QLatin1String("Otkazao klijent"))
        return QStringLiteral("Otkazao klijent");
    if (reason == QLatin1String("owner_cancel") || reason == QLatin1String("Bez detaljnog razloga") ||
        reason.trimmed().isEmpty())
        return QStringLiteral("Bez razloga");
    return reason;
}

QString formatCancellationAmount(double value) { return fmtAmountDe(value); }

QString formatCancellationDay(const QString &day) { return fmtYmdShortFromYearEnd(day); }

// No row when the value yields no map. A text field passes its own default as the fallback, so a
// missing reason stays "Bez razloga" and a missing canceller "unknown".
std::optional<CancellationReasonRow> CancellationReasonRow::fromAny(const QVariant &value) {
    const auto m = base::asMap(value);
    if (!m) return std::nullopt;
    CancellationReasonRow r;
    r.reason = textOf(*m, QStringLiteral("reason"), r.reason);
    r.cancelledBy = textOf(*m, QStringLiteral("cancelledBy"), r.cancelledBy);
    r.count = intOf(*m, QStringLiteral("count"));
    r.totalPrice = priceOf(*m, QStringLiteral("totalPrice"));
    return r;
}

// The reports:: prefix is needed: inside the struct the plain name finds this member, which takes
// no arguments.
QString CancellationReasonRow::displayReason() const { return reports::displayReason(reason, cancelledBy); }

std::optional<CancellationBreakdownRow> CancellationBreakdownRow::fromAny(const QVariant &value) {
    const auto m = base::asMap(value);
    if (!m) return std::nullopt;
    CancellationBreakdownRow r;
    r.employeeId = textOf(*m, QStringLiteral("employeeId"), r.employeeId);
    r.employeeName = textOf(*m, QStringLiteral("employeeName"), r.employeeName);
    r.categoryId = textOf(*m, QStringLiteral("categoryId"), r.categoryId);
    r.categoryName = textOf(*m, QStringLiteral("categoryName"), r.categoryName);
    r.reason = textOf(*m, QStringLiteral("reason"), r.reason);
    r.count = intOf(*m, QStringLiteral("count"));
    r.totalPrice = priceOf(*m, QStringLiteral("totalPrice"));
    return r;
}

std::optional<CancellationDayRow> CancellationDayRow::fromAny(const QVariant &value) {
    const auto m = base::asMap(value);
    if (!m) return std::nullopt;
    CancellationDayRow r;
    r.day = textOf(*m, QStringLiteral("day"), QString());
    r.totalReservations = intOf(*m, QStringLiteral("totalReservations"));
    r.cancelled = intOf(*m, QStringLiteral("cancelled"));
    r.noShow = readReportInt(noShowOf(*m));
    r.affected = intOf(*m, QStringLiteral("affected"));
    r.duplicateBooking = intOf(*m, QStringLiteral("duplicateBooking"));
    r.unexpected = intOf(*m, QStringLiteral("unexpected"));
    r.employeeUnavailable = intOf(*m, QStringLiteral("employeeUnavailable"));
    r.otherReason = intOf(*m, QStringLiteral("otherReason"));
    r.cancelledByClient = intOf(*m, QStringLiteral("cancelledByClient"));
    r.withoutReason = intOf(*m, QStringLiteral("withoutReason"));
    r.duplicateBookingTotalPrice = priceOf(*m, QStringLiteral("duplicateBookingTotalPrice"));
    r.unexpectedTotalPrice = priceOf(*m, QStringLiteral("unexpectedTotalPrice"));
    r.employeeUnavailableTotalPrice = priceOf(*m, QStringLiteral("employeeUnavailableTotalPrice"));
    r.otherReasonTotalPrice = priceOf(*m, QStringLiteral("otherReasonTotalPrice"));
    r.cancelledByClientTotalPrice = priceOf(*m, QStringLiteral("cancelledByClientTotalPrice"));
    r.withoutReasonTotalPrice = priceOf(*m, QStringLiteral("withoutReasonTotalPrice"));
    r.cancelledTotalPrice = priceOf(*m, QStringLiteral("cancelledTotalPrice"));
    r.noShowTotalPrice = priceOf(*m, QStringLiteral("noShowTotalPrice"));
    r.affectedTotalPrice = priceOf(*m, QStringLiteral("affectedTotalPrice"));
    return r;
}

qint64 CancellationDayRow::countForReason(const QString &label) const {
    const QList<QString> &labels = CancellationReportModel::statusLabels();
    // Must list the figures in the order of statusLabels, one for each label, since the index
    // found there is used here: "Neplanirano" is at 2 and picks unexpected. A label added there
    // without a figure here would read past the end of the array.
    const qint64 counts[] = {noShow,      duplicateBooking,  unexpected,   employeeUnavailable,
                             otherReason, cancelledByClient, withoutReason};
    const qsizetype i = labels.indexOf(label);
    return i < 0 ? 0 : counts[i];
}

double CancellationDayRow::priceForReason(const QString &label) const {
    const QList<QString> &labels = CancellationReportModel::statusLabels();
    // Same positions as in countForReason; a change to the label order has to reach both arrays.
    const double prices[] = {
        noShowTotalPrice,      duplicateBookingTotalPrice,  unexpectedTotalPrice,   employeeUnavailableTotalPrice,
        otherReasonTotalPrice, cancelledByClientTotalPrice, withoutReasonTotalPrice};
    const qsizetype i = labels.indexOf(label);
    return i < 0 ? 0 : prices[i];
}

// Added up anew on each call from the rows held, so a group's figure agrees with the lines under
// it.
double CancellationCategoryGroup::totalPrice() const {
    double sum = 0;
    for (const CancellationStatusRow &r : reasons) sum += r.totalPrice;
    return sum;
}

qint64 CancellationCategoryGroup::count() const {
    qint64 sum = 0;
    for (const CancellationStatusRow &r : reasons) sum += r.count;
    return sum;
}

double CancellationEmployeeGroup::totalPrice() const {
    double sum = 0;
    for (const CancellationCategoryGroup &c : categories) sum += c.totalPrice();
    return sum;
}

qint64 CancellationEmployeeGroup::count() const {
    qint64 sum = 0;
    for (const CancellationCategoryGroup &c : categories) sum += c.count();
    return sum;
}

const QList<QString> &CancellationReportModel::statusLabels() {
    static const QList<QString> labels{kNoShow,
                                       QStringLiteral("Dupla rezervacija"),
                                       QStringLiteral("Neplanirano"),
                                       QStringLiteral("Nedostupan radnik"),
                                       QStringLiteral("Drugo"),
                                       QStringLiteral("Otkazao klijent"),
                                       QStringLiteral("Bez razloga")};
    return labels;
}

// The totals come from the summary as sent, not from adding up the rows, so they and the row sums
// are separate figures.
CancellationReportModel CancellationReportModel::fromAny(const QVariantMap &section) {
    const QVariantMap summary = readReportMap(section.value(QStringLiteral("summary")));
    CancellationReportModel m;
    m.totalReservations = intOf(summary, QStringLiteral("totalReservations"));
    m.cancelled = intOf(summary, QStringLiteral("cancelled"));
    m.noShow = readReportInt(noShowOf(summary));
    m.affected = intOf(summary, QStringLiteral("affected"));
    m.cancelledTotalPrice = priceOf(summary, QStringLiteral("cancelledTotalPrice"));
    m.noShowTotalPrice = priceOf(summary, QStringLiteral("noShowTotalPrice"));
    m.affectedTotalPrice = priceOf(summary, QStringLiteral("affectedTotalPrice"));
    m.reasons = detail::sectionRows<CancellationReasonRow>(section.value(QStringLiteral("reasons")));
    m.byDay = detail::sectionRows<CancellationDayRow>(section.value(QStringLiteral("byDay")));
    m.breakdown =
        detail::sectionRows<CancellationBreakdownRow>(section.value(QStringLiteral("byEmployeeCategoryReason")));
    return m;
}

// Example: a row of 2 for 30.0 cancelled by "client" and a row of 1 for 15.0 with reason
// "client_cancel" both get the label "Otkazao klijent" and give one line of 3 for 45.0. Labels
// outside statusLabels get no line, and the result may be empty.
QList<CancellationStatusRow> CancellationReportModel::statusRows() const {
    QHash<QString, CancellationStatusRow> byLabel;
    for (const CancellationReasonRow &r : reasons) {
        // operator[] adds a zeroed row for a new label. Its own label field stays empty, which is
        // why the name is filled in from statusLabels below.
        CancellationStatusRow &row = byLabel[r.displayReason()];
        row.count += r.count;
        row.totalPrice += r.totalPrice;
    }
    // insert replaces what the reason rows gave for this label, so no-shows are not counted twice:
    // 2 from the rows and 3 in the summary give 3. With both summary figures at 0 the sum of the
    // rows stays.
    if (noShow > 0 || noShowTotalPrice > 0) byLabel.insert(kNoShow, {kNoShow, noShow, noShowTotalPrice});
    QList<CancellationStatusRow> out;
    for (const QString &label : statusLabels()) {
        const auto it = byLabel.constFind(label);
        // Either figure is enough to keep a line: a count of 0 with a price of 20 stays.
        if (it == byLabel.cend() || !(it->count > 0 || it->totalPrice > 0)) continue;
        out << CancellationStatusRow{label, it->count, it->totalPrice};
    }
    return out;
}

// Groups first and sorts last. The builders keep their lists in order of arrival, with an index
// from key to position beside them, so a row finds its employee, category and reason without a
// search through the lists.
QList<CancellationEmployeeGroup> CancellationReportModel::employeeGroups() const {
    struct CategoryBuilder {
        CancellationCategoryGroup group;
        QMap<QString, int> reasonIndex;
    };
    struct EmployeeBuilder {
        QString employeeId, employeeName;
        QList<CategoryBuilder> categories;
        QHash<QString, int> categoryIndex;
    };
    QList<EmployeeBuilder> employees;
    QHash<QString, int> employeeIndex;
    for (const CancellationBreakdownRow &r : breakdown) {
        if (r.count <= 0 && r.totalPrice <= 0) continue;
        // The id decides, the name only when the id is empty. Rows with one id but different names
        // fall into one group, which keeps the name of the first.
        const QString employeeKey = r.employeeId.isEmpty() ? r.employeeName : r.employeeId;
        auto e = employeeIndex.constFind(employeeKey);
        if (e == employeeIndex.cend()) {
            // The position is taken before the append, when size() is still the index the new
            // entry will get.
            e = employeeIndex.insert(employeeKey, int(employees.size()));
            employees << EmployeeBuilder{r.employeeId, r.employeeName, {}, {}};
        }
        // Taken after the append, which may move the list's elements; a reference from before it
        // could dangle. The same goes for category and row below.
        EmployeeBuilder &employee = employees[*e];
        const QString categoryKey = r.categoryId.isEmpty() ? r.categoryName : r.categoryId;
        auto c = employee.categoryIndex.constFind(categoryKey);
        if (c == employee.categoryIndex.cend()) {
            c = employee.categoryIndex.insert(categoryKey, int(employee.categories.size()));
            employee.categories << CategoryBuilder{{r.categoryId, r.categoryName, {}}, {}};
        }
        CategoryBuilder &category = employee.categories[*c];
        // The raw reason is the key, not its displayReason, so "client_cancel" and "Otkazao
        // klijent" would be two lines here.
        auto reason = category.reasonIndex.constFind(r.reason);
        if (reason == category.reasonIndex.cend()) {
            reason = category.reasonIndex.insert(r.reason, int(category.group.reasons.size()));
            category.group.reasons << CancellationStatusRow{r.reason, 0, 0};
        }
        CancellationStatusRow &row = category.group.reasons[*reason];
        row.count += r.count;
        row.totalPrice += r.totalPrice;
    }
    QList<CancellationEmployeeGroup> out;
    for (EmployeeBuilder &e : employees) {
        CancellationEmployeeGroup group{e.employeeId, e.employeeName, {}};
        // Reasons are sorted before their group is copied into the result; the categories have to
        // wait until their list is full. Categories worth 10 and 30 come out as 30, 10.
        for (CategoryBuilder &c : e.categories) {
            sortByPrice<CancellationStatusRow>(c.group.reasons,
                                               [](const CancellationStatusRow &r) { return r.totalPrice; });
            group.categories << c.group;
        }
        sortByPrice<CancellationCategoryGroup>(group.categories,
                                               [](const CancellationCategoryGroup &g) { return g.totalPrice(); });
        out << group;
    }
    sortByPrice<CancellationEmployeeGroup>(out, [](const CancellationEmployeeGroup &g) { return g.totalPrice(); });
    return out;
}

}  // namespace reports
