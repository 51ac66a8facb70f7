#pragma once

// The parts of a reservation's price handed to other employees ("workAllocations"): the stored
// format, what a part can be taken from, and the rules for a new part.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace calendar {

struct ReservationWorkAllocation {
    QString employeeId;
    QString employeeName;
    double amount = 0;
    int serviceIndex = -1;
    QString serviceId;
    QString serviceName;
    QString componentType = QStringLiteral("service");
    QString componentLabel;
    QString questionId;
    QString answerId;
    std::optional<int> questionnaireAnswerIndex;

    static ReservationWorkAllocation fromMap(const QVariantMap &m);
    QVariantMap toMap() const;
};

struct AllocationTarget {
    int serviceIndex = 0;
    QString serviceId;
    QString serviceName;
    double servicePrice = 0;
    QString componentType;
    QString componentLabel;
    QString questionId;
    QString answerId;
    std::optional<int> questionnaireAnswerIndex;
    double extraPrice = 0;

    QString key() const;
    QString label() const;
};

// The stored parts the sheet starts from: those with an employee, a service and an amount.
QList<ReservationWorkAllocation> storedWorkAllocations(const QVariantMap &reservation);
QList<AllocationTarget> buildAllocationTargets(const QVariantMap &reservation);
// The money of the target's service not yet handed out (negative when over-allocated).
double remainingForTarget(const AllocationTarget &target, const QList<ReservationWorkAllocation> &allocations);
// The amount the field starts with for `target`; 0 for none.
double suggestedAllocationAmount(const AllocationTarget &target, double remaining);

// A typed amount checked against the free money: the part's amount, or the error to show.
struct AllocationAmountCheck {
    std::optional<double> amount;
    QString error;
};
AllocationAmountCheck checkAllocationAmount(const QString &typed, double remaining);

}  // namespace calendar
