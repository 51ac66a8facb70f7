#pragma once

// The app-wide cache of the employees of the businesses opened in this run: each business's
// employees list read once (one read in flight per business), its active employees with their
// schedules, and the one-time clean-up of vacations that ended before the current vacation year.
// Once the selected business is cached, its employees list is followed live (one listener, which
// moves with the selection), so that employees added, renamed or reordered elsewhere reach the
// calendar without a restart.

#include "core/utils/employees_cache_updates.h"
#include "features/calendar/common/employee_mini.h"
#include "features/calendar/common/vacation_retention_plan.h"
#include "platform/docs/listener_registration.h"
#include "platform/ui/change_notifier.h"
#include "shared/base/business_path.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace docs {
class Firestore;
}

namespace calendar {

namespace detail {
class EmployeesLoad;
// Active employees of an employees list document, by id.
QMap<QString, EmployeeMini> parseEmployeesListDoc(const QVariantMap &data);
}  // namespace detail

class EmployeesStore : public platform::ChangeNotifier, public core::EmployeesCacheUpdates {
    Q_OBJECT
public:
    explicit EmployeesStore(docs::Firestore &firestore, QObject *parent = nullptr);
    ~EmployeesStore() override;

    // Completes when the business is cached (or its read failed) and, when asked, the
    // clean-up has finished. A caller that joins a read already running receives its failure.
    QCoro::Task<> ensureLoaded(base::BusinessPath business, bool alsoCleanVacations = false);

    const QMap<QString, EmployeeMini> &data() const;
    bool hasData() const;
    bool loading() const;
    // The failure of the last read of the selected business (its shown text).
    const std::optional<QString> &error() const { return m_error; }

    void updateClientBookingPermission(bool allowed, const base::BusinessPath &business, const QString &clientUidHash,
                                       const QString &employeeId);
    void updateClientBookingFilter(const std::optional<QSet<QString>> &allowedClientUidHashes,
                                   const base::BusinessPath &business, const QString &employeeId) override;
    void updateVacationDays(const base::BusinessPath &business, const QString &employeeId,
                            const QList<QPair<QDate, QDate>> &days) override;
    void updateVacationRanges(const base::BusinessPath &business, const QString &employeeId,
                              const QList<EmployeeDateRange> &ranges);

    // Whether the selected business's list is followed after its first read (on by default;
    // tests that count the reads of the list switch it off).
    void setFollowSelected(bool follow) { m_followSelected = follow; }

    static QString storeKey(const base::BusinessPath &business) {
        return business.cityCollection() + QLatin1Char('|') + business.businessId();
    }

private:
    QCoro::Task<> load(base::BusinessPath business);
    QCoro::Task<> readStore(QString key, base::BusinessPath business);
    QCoro::Task<> cleanExpiredVacations(base::BusinessPath business);
    void follow(const QString &key, const base::BusinessPath &business);
    void applyVacationCleanupToCache(const QString &key, const VacationRetentionPlan &plan);
    bool replaceEmployee(const QString &key, const QString &employeeId,
                         const std::function<std::optional<EmployeeMini>(const EmployeeMini &)> &change);

    docs::Firestore *m_firestore;
    QHash<QString, QMap<QString, EmployeeMini>> m_cache;
    QHash<QString, std::shared_ptr<detail::EmployeesLoad>> m_inFlight;
    QHash<QString, VacationRetentionPlan> m_plans;
    QSet<QString> m_cleaned;
    std::optional<QString> m_selected;
    std::optional<QString> m_error;
    bool m_followSelected = true;
    QString m_followKey;
    docs::ListenerRegistration m_follow;
};

}  // namespace calendar
