#pragma once

#include "features/settings/services/catalog_readers.h"
#include "features/settings/services/service_question.h"
#include "features/settings/services/service_resource_field.h"
#include "features/settings/services/service_segment.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <optional>

namespace settings {

struct ServiceItem;

// The changes of ServiceItem::copyWith: a set option replaces the field, an unset one keeps
// it; only the three clear flags remove a value. Members in alphabetical order, so that
// designated initialisers read like named arguments: copyWith({.name = n, .price = 12.0}).
struct ServiceItemChanges {
    std::optional<QString> categoryId{};
    std::optional<QString> categoryName{};
    std::optional<LocalizedStrings> categoryNameLocalized{};
    bool clearCategory = false;
    bool clearDuration = false;
    bool clearPrice = false;
    std::optional<bool> consultationRequired{};
    std::optional<QString> description{};
    std::optional<bool> detailsEnabled{};
    std::optional<bool> dualEmployee{};
    std::optional<int> durationMin{};
    std::optional<QStringList> equipmentIds{};
    std::optional<bool> healthCardRequired{};
    std::optional<bool> isActive{};
    std::optional<bool> manualOnly{};
    std::optional<QString> name{};
    std::optional<LocalizedStrings> nameLocalized{};
    std::optional<int> position{};
    std::optional<double> price{};
    std::optional<QList<ServiceQuestion>> questionnaire{};
    std::optional<bool> questionnaireEnabled{};
    std::optional<QList<ServiceResourceField>> resourceFields{};
    std::optional<bool> segmentedEnabled{};
    std::optional<QList<ServiceSegment>> segments{};
    std::optional<bool> serviceOnDemand{};
    std::optional<bool> showDuration{};
    std::optional<bool> showPrice{};
};

// One service of the catalog, as stored under "services.<id>" of the list document.
struct ServiceItem {
    QString id;
    QString name;
    LocalizedStrings nameLocalized;
    std::optional<QString> categoryId;
    std::optional<QString> categoryName;
    LocalizedStrings categoryNameLocalized;
    std::optional<int> position;
    std::optional<int> durationMin;
    std::optional<double> price;
    QString description;
    bool showPrice = true;
    bool showDuration = true;
    bool questionnaireEnabled = false;
    QList<ServiceQuestion> questionnaire;
    bool segmentedEnabled = false;
    bool detailsEnabled = false;
    QList<ServiceSegment> segments;
    QList<ServiceResourceField> resourceFields;
    QStringList equipmentIds;
    bool consultationRequired = false;
    bool serviceOnDemand = false;
    bool healthCardRequired = false;
    bool dualEmployee = false;
    bool manualOnly = false;
    bool isActive = true;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // `m`: the entry with its "id" completed by the caller. Older key names are accepted.
    static ServiceItem fromMap(const QVariantMap &m);
    // A new service with these values and every other one at its default (active, prices and
    // durations shown, no questionnaire, segments, fields or equipment, no times).
    static ServiceItem create(const QString &id, const QString &name, const std::optional<QString> &categoryId,
                              const std::optional<QString> &categoryName, const QString &description,
                              std::optional<int> durationMin, std::optional<int> position, std::optional<double> price);
    // The sparse form: only what differs from what the reader fills in.
    QVariantMap toMap() const;
    ServiceItem copyWith(const ServiceItemChanges &changes) const;

    friend bool operator==(const ServiceItem &, const ServiceItem &) = default;
};

}  // namespace settings
