/*
 * Loads and saves the pay percentages of one employee, and prepares the category rows and percent
 * texts for the editor. Loading looks in the payroll document first and in the employees list
 * second; saving writes the payroll document alone, so a saved entry hides the older one from then
 * on. A save tries a plain update and turns to a transaction when the document does not exist.
 * Percentages pass through normalizedPayrollMap() on their way out. The functions in detail work
 * on their arguments alone and touch no document.
 */
#include "features/settings/employees/employee_payroll_repo.h"

#include "features/settings/employees/employees_repo.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/value.h"
#include "platform/docs/transaction.h"
#include "shared/base/app_error.h"
#include "shared/base/business_docs.h"
#include "shared/base/value_readers.h"
#include "shared/reports/payroll_map.h"

#include <algorithm>
#include <cmath>

namespace settings::employees {

namespace {

const QString kEmps = QStringLiteral("emps");

// The read inside the transaction decides the branch: a document created meanwhile gets this one
// entry and keeps its other employees, while set(), which writes the whole document, is reached
// when there is none. All but the transaction is taken by value, as the task needs it across the
// wait.
QCoro::Task<void> createOrUpdateEntry(docs::Transaction &transaction, docs::DocumentReference ref, QString employeeId,
                                      QVariantMap entry) {
    const docs::DocumentSnapshot snapshot = co_await transaction.get(ref);
    if (snapshot.exists()) {
        transaction.update(ref, QList<QPair<docs::FieldPath, QVariant>>{{docs::FieldPath{kEmps, employeeId}, entry}});
    } else {
        transaction.set(ref, QVariantMap{{QStringLiteral("v"), qint64(1)}, {kEmps, QVariantMap{{employeeId, entry}}}});
    }
}

// Whole percentages are stored as integers: 15.0 becomes 15, 12.5 stays a double. The bound keeps
// the cast within qint64, and infinity fails it.
QVariant percentValue(double v) {
    if (std::floor(v) == v && std::abs(v) < 1e15) return qint64(v);
    return v;
}

QVariantMap percentsToMap(const QMap<QString, double> &map) {
    QVariantMap out;
    for (auto it = map.cbegin(); it != map.cend(); ++it) out.insert(it.key(), percentValue(it.value()));
    return out;
}

}  // namespace

const EmployeePayrollSettings &EmployeePayrollSettings::empty() {
    static const EmployeePayrollSettings none;
    return none;
}

QMap<QString, double> EmployeePayrollSettings::parsePayrollMap(const QVariant &value) {
    return reporting::parsePayrollMap(value);
}

QMap<QString, double> EmployeePayrollSettings::normalizedPayrollMap(const QMap<QString, double> &map) {
    QMap<QString, double> out;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString key = it.key().trimmed();
        // Written as !(value > 0) so that NaN is dropped too. When two keys trim to the same text,
        // the later in map order wins: {" k": 10, "k": 130} gives k = 100.
        if (key.isEmpty() || !(it.value() > 0)) continue;
        out.insert(key, std::clamp(it.value(), 0.0, 100.0));
    }
    return out;
}

EmployeePayrollSettings EmployeePayrollSettings::fromMap(const QVariantMap &map) {
    const reporting::PayrollPercents percents = reporting::PayrollPercents::fromEntry(map);
    EmployeePayrollSettings s;
    s.payrollByCategory = percents.byCategory;
    s.payrollByService = percents.byService;
    return s;
}

// An employee without percentages still yields {"v": 1}. Once stored, that entry is a map, so
// loadEmployee() stops at it and does not bring back percentages from the employees list.
QVariantMap EmployeePayrollSettings::toMap() const {
    QVariantMap m{{QStringLiteral("v"), qint64(1)}};
    const auto categories = normalizedPayrollMap(payrollByCategory);
    const auto services = normalizedPayrollMap(payrollByService);
    if (!categories.isEmpty()) m.insert(QStringLiteral("p"), percentsToMap(categories));
    if (!services.isEmpty()) m.insert(QStringLiteral("sp"), percentsToMap(services));
    return m;
}

docs::DocumentReference EmployeePayrollRepo::payrollDoc(const base::BusinessPath &business) const {
    if (!business.isValid()) throw base::AppError::argumentError(QStringLiteral("Neispravna putanja biznisa."));
    return m_firestore->doc(base::BusinessDocs::payrollList(business));
}

QCoro::Task<EmployeePayrollSettings> EmployeePayrollRepo::loadEmployee(base::BusinessPath business,
                                                                       QString employeeId) const {
    // Nothing of this object after a wait: its owner may be gone by then.
    docs::Firestore &firestore = *m_firestore;
    const docs::DocumentReference ref = payrollDoc(business);
    const docs::DocumentSnapshot payroll = co_await ref.get();
    const auto emps = base::asMap(payroll.data().value(kEmps));
    if (emps) {
        // The first entry found is taken whole; the two sources are not merged per category or
        // service.
        if (const auto entry = base::asMap(emps->value(employeeId))) co_return EmployeePayrollSettings::fromMap(*entry);
    }
    const EmployeesRepo employees(firestore);
    auto loading = employees.loadDoc(business);
    const QVariantMap list = co_await std::move(loading);
    if (const auto listEmps = base::asMap(list.value(kEmps))) {
        if (const auto entry = base::asMap(listEmps->value(employeeId)))
            co_return EmployeePayrollSettings::fromMap(*entry);
    }
    co_return EmployeePayrollSettings::empty();
}

QCoro::Task<> EmployeePayrollRepo::saveEmployee(base::BusinessPath business, QString employeeId,
                                                EmployeePayrollSettings settings) const {
    requireEmployeeId(employeeId);
    docs::Firestore &firestore = *m_firestore;  // as loadEmployee
    const docs::DocumentReference ref = payrollDoc(business);
    QVariantMap entry = settings.toMap();
    entry.insert(QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp());
    // The path ends at the employee, so the entry is replaced whole: when the last service
    // percentage is gone, "sp" goes too. Other employees' entries are not touched.
    const QList<QPair<docs::FieldPath, QVariant>> paths{{docs::FieldPath{kEmps, employeeId}, entry}};
    bool missing = false;
    try {
        co_await ref.update(paths);
    } catch (const docs::DocsError &e) {
        // A missing document leads on to the creation; other errors go to the caller.
        if (e.code() != QLatin1String("not-found")) throw;
        // C++ allows no co_await in a catch handler, so the flag carries the case out of it.
        missing = true;
    }
    if (!missing) co_return;
    // The first save: another desk may be creating the document at the same moment, so it is
    // created, or the one entry written into it, in a transaction.
    auto body = [ref, employeeId, entry](docs::Transaction &t) {
        // A transaction may run its body again after a conflict, so the captures are copied into
        // each task, not moved.
        return createOrUpdateEntry(t, ref, employeeId, entry);
    };
    co_await firestore.runTransaction(std::move(body));
}

namespace detail {

QList<PayrollCategoryRowData> payrollCategoryRows(const QVariantMap &servicesListData) {
    QList<PayrollCategoryRowData> rows;
    const auto services = base::asMap(servicesListData.value(QStringLiteral("services")));
    if (!services) return rows;
    for (auto it = services->cbegin(); it != services->cend(); ++it) {
        const auto s = base::asMap(it.value());
        if (!s) continue;
        const QVariant active = s->value(QStringLiteral("isActive"));
        // A service without isActive counts as active; a value that is there must be true.
        if (!(base::isNone(active) || base::isTrue(active))) continue;
        QString categoryId = base::textForm(s->value(QStringLiteral("categoryId"))).trimmed();
        if (categoryId.isEmpty()) categoryId = reporting::PayrollPercents::kOtherCategory;
        QString categoryName = base::textForm(s->value(QStringLiteral("categoryName"))).trimmed();
        if (categoryName.isEmpty()) categoryName = QStringLiteral("Ostalo");
        const QVariant idValue = s->value(QStringLiteral("id"));
        // The map key stands in for a missing id. An id that is there but blank gives an empty
        // text, which the payroll page skips.
        const QString id = base::isNone(idValue) ? it.key() : base::textForm(idValue).trimmed();
        const QVariant nameValue = s->value(QStringLiteral("name"));
        const QString name = base::isNone(nameValue) ? QStringLiteral("Usluga") : base::textForm(nameValue).trimmed();
        // The first service met for a category names it; a different categoryName in a later one
        // is ignored.
        auto row = std::find_if(rows.begin(), rows.end(),
                                [&](const PayrollCategoryRowData &r) { return r.categoryId == categoryId; });
        if (row == rows.end()) {
            rows.append({categoryId, categoryName, {}});
            // append() may move the list's storage, so the iterator is taken anew.
            row = rows.end() - 1;
        }
        row->services.append({id, name});
    }
    // Stable, so equal names keep the order in which the services map gave them; two categories
    // with one name but different ids stay two rows.
    std::stable_sort(rows.begin(), rows.end(), [](const PayrollCategoryRowData &a, const PayrollCategoryRowData &b) {
        return a.categoryName.toLower() < b.categoryName.toLower();
    });
    for (PayrollCategoryRowData &r : rows)
        std::stable_sort(r.services.begin(), r.services.end(),
                         [](const PayrollServiceRowData &a, const PayrollServiceRowData &b) {
                             return a.name.toLower() < b.name.toLower();
                         });
    return rows;
}

QString payrollPercentText(std::optional<double> percent) {
    if (!percent) return QString();
    if (std::floor(*percent) == *percent) return QString::number(qint64(*percent));
    return QString::number(*percent, 'f', 2);
}

std::optional<double> parsePayrollPercentText(const QString &text) {
    const QString t = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed();
    if (t.isEmpty()) return std::nullopt;
    std::optional<double> v;
    if (const auto i = base::parseIntegerText(t)) v = double(*i);
    else v = base::parseDecimalText(t);
    // NaN has to go first, since clamp() would pass it through.
    if (!v || std::isnan(*v)) return std::nullopt;
    const double clamped = std::clamp(*v, 0.0, 100.0);
    // "0" and "-3" both end as no percent, while "150" has become 100.
    if (clamped == 0) return std::nullopt;
    return clamped;
}

}  // namespace detail

}  // namespace settings::employees
