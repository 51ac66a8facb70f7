#pragma once

// One business location the signed-in user may work on: where its document lies, its flow, the
// user's role in it, its names and category, the business's feature switches and the calendar
// layout mode. Built from an access entry with every switch off, then completed from the
// business document (OwnerRepository::hydrateStore).

#include "shared/base/business_path.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace core {

// The booking flows a business may use ("slots" is a Qt keyword, hence the suffix).
struct StoreFlow {
    static QString slotsFlow() { return QStringLiteral("slots"); }
    static QString tablesFlow() { return QStringLiteral("tables"); }
    static QString dateFlow() { return QStringLiteral("date"); }
    static QString contactFlow() { return QStringLiteral("contact"); }
};

struct CalendarLayoutMode {
    static QString standard() { return QStringLiteral("standard"); }
    static QString dense() { return QStringLiteral("dense"); }
};

struct StoreContext {
    QString businessPath;  // "business_<citySlug>/<businessId>"
    QString countrySlug = QStringLiteral("ba");
    QString entitySlug = QStringLiteral("republika_srpska");
    QString dataShardId = QStringLiteral("ba_rs");
    QString flow;  // a StoreFlow text
    QString role;  // an OwnerRole text
    QString displayName;
    QString businessName;
    QString categorySlug = QStringLiteral("unknown");
    QString categoryName = QStringLiteral("Unknown");
    bool segmentedServicesEnabled = false;
    bool selectiveServicesEnabled = false;
    bool payEnabled = false;
    bool includeOthersEnabled = false;
    bool inventoryEnabled = false;
    bool equipmentEnabled = false;
    bool dualEmployeeEnabled = false;
    bool manualServicesEnabled = false;
    bool magacinEnabled = false;
    bool consultationsEnabled = false;
    bool serviceOnDemandEnabled = false;
    bool healthCardEnabled = false;
    bool workAllocationEnabled = false;
    bool noGuestEnabled = false;
    QString calendarLayoutMode = CalendarLayoutMode::standard();

    // The store of one access entry, every switch off. Throws AppError when one of the text keys
    // ("businessPath", "flow", "role", "categorySlug", "categoryName", and the display name taken
    // from "displayName" or "businessName") holds something other than a text.
    static StoreContext fromAccessLevel(const QVariantMap &entry);

    // The business path as read (not checked: an odd text keeps its first and last parts).
    base::BusinessPath parsedBusinessPath() const;
    // The business its path names: the city collection and the business id below.
    base::BusinessPath business() const;
    // The business id: the last part of the path split at "/".
    QString businessId() const;
    // The city collection: the first part of the path split at "/".
    QString citySlugCollection() const;
    // The city collection without its leading "business_" (unchanged when it has none).
    QString citySlug() const;
    // The business name, else the display name (both trimmed), else the business id with every
    // "-" read as a blank.
    QString effectiveDisplayName() const;
    bool canAccessReports() const;
    bool hasRestrictedReports() const;
    bool isEmployee() const;

    // Everything of `values` except the path, the three regional slugs and the role, which stay
    // this store's own.
    StoreContext copyWith(const StoreContext &values) const;

    bool operator==(const StoreContext &) const = default;
};

}  // namespace core
