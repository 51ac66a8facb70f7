#pragma once

// What the employee services screen decides, apart from its widgets: how the raw services list
// document is listed for one employee, the values each service row shows and reports, how every
// edit changes the employee's overrides, and the value that a save writes. A service counts as
// performed only while the employee has an override for it with "enabled" true; switching a
// service off removes its override.

#include "features/settings/employees/employee_models.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

namespace settings::employees {

namespace detail {

struct QuestionnaireAnswerData {
    QString id;
    QString text;
    qint64 extraDurationMin = 0;
    double extraPrice = 0;
};

struct QuestionnaireQuestionData {
    QString id;
    QString text;
    QList<QuestionnaireAnswerData> answers;  // never empty
};

QList<QuestionnaireQuestionData> parseQuestionnaire(const QVariant &value);
QMap<QString, QStringList> defaultAllowedAnswerIdsByQuestion(const QVariantMap &serviceEntry);
bool containsAnswerId(const QList<QuestionnaireQuestionData> &questions,
                      const QMap<QString, QStringList> &allowedByQuestion, const QString &answerId);
// "12", "12.50", "0": no decimals when whole, else two, "." as the point.
QString priceText(double value);

// A typed duration: a whole number (blanks around it ignored), else none.
std::optional<qint64> parseDurationText(const QString &text);
// A typed price: "," read as "."; the empty text is none (outer value set, inner none); a text
// that is no number gives no value at all (the edit is dropped).
std::optional<std::optional<double>> parsePriceText(const QString &text);

}  // namespace detail

// One category of the listing, its services in their shown order.
struct ServicesCategoryGroup {
    QString name;
    QList<QVariantMap> services;
    int enabled = 0;
    bool fullyEnabled() const { return !services.isEmpty() && enabled == services.size(); }
};

struct ServicesListing {
    QList<ServicesCategoryGroup> categories;
    int total = 0;
    int enabled = 0;
    bool isEmpty() const { return total == 0; }
};

// The active services of the list document's data, grouped and ordered for the employee.
// `otherName` names the group of services without a category ("Ostalo" / "Other").
ServicesListing listEmployeeServices(const QVariantMap &servicesListData, const Employee &employee,
                                     const QString &otherName = QStringLiteral("Ostalo"));

// The eight values that every change in a service row reports.
struct ServiceRowReport {
    QString serviceId;
    bool enabled = false;
    std::optional<qint64> durationMin;
    std::optional<double> price;
    std::optional<qint64> position;
    QMap<QString, ServiceSegmentPermission> segmentPermissions;
    QMap<QString, QStringList> allowedAnswerIdsByQuestion;
    QMap<QString, ServiceQuestionAnswerOverride> answerOverrides;
};

// What one row shows, derived on every redraw.
struct ServiceRowValues {
    QVariantMap entry;
    QString id;
    ServiceOverride override;  // the disabled constant when the employee has none
    std::optional<double> catalogPrice;
    std::optional<double> effectivePrice;
    std::optional<qint64> effectivePosition;
    QMap<QString, QStringList> effectiveAllowed;
    qint64 defaultDuration = 0;
    QList<QVariantMap> segments;
    bool segmented = false;
    bool showSegments = false;
    bool showAnswers = false;
    QList<detail::QuestionnaireQuestionData> questions;

    bool enabled() const { return override.enabled; }
    ServiceRowReport report() const;  // the unchanged values

    // The edits of a row. Those that return none report nothing.
    ServiceRowReport switchedOn() const;
    ServiceRowReport switchedOff() const;
    ServiceRowReport durationTyped(const QString &text) const;
    std::optional<ServiceRowReport> priceTyped(const QString &text) const;
    ServiceRowReport segmentChanged(const QString &segmentId, const ServiceSegmentPermission &permission) const;
    ServiceRowReport answersSelected(const QString &questionId, const QStringList &selected) const;
    ServiceRowReport answerDurationTyped(const QString &answerId, const QString &text) const;
    std::optional<ServiceRowReport> answerPriceTyped(const QString &answerId, const QString &text) const;
};

ServiceRowValues serviceRowValues(const QVariantMap &entry, const Employee &employee, bool segmentedServicesEnabled,
                                  bool selectiveServicesEnabled);

// The employee with the reported service's override set (enabled) or removed (disabled).
Employee updateOverride(const Employee &employee, const ServiceRowReport &report);
// Every listed service of a category switched on (keeping durations, segment and answer
// settings, taking the catalog's price and position) or off.
Employee toggleCategory(const Employee &employee, bool enable, const QList<QVariantMap> &services);
// What the save writes as "serviceOverrides": the field-delete marker without overrides.
QVariant serviceOverridesSaveValue(const Employee &employee);
// What the edits changed since the screen opened: every service whose override was added,
// changed or removed.
ServiceOverrideChanges serviceOverrideChanges(const QMap<QString, ServiceOverride> &opened,
                                              const QMap<QString, ServiceOverride> &edited);

}  // namespace settings::employees
