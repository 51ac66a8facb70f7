#pragma once

#include "features/home/access/granted_feature_key.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace home {

// One person with access to the business, as the staff list shows it and the edit sheet
// changes it.
struct AccessUserVm {
    QString email;
    QString firstName;
    QString lastName;
    QString phone;
    QString role;
    bool active = true;
    QString businessPath;  // the entry's path as stored
    FeatureMap grantedFeatures;
    // The person's record names other businesses too: name and phone are that person's own
    // then, and this business's staff screens leave them alone.
    bool hasOtherBusinesses = false;

    // "first last" trimmed, else the e-mail.
    QString displayName() const;
    // The key the list is sorted by: "first last" trimmed and lower-cased.
    QString sortKey() const;

    // The row of the record `data` (document id `id`) for `businessPath`; nullopt when the record
    // has no entry for it. Throws base::AppError when a value read has the wrong kind.
    static std::optional<AccessUserVm> fromRecord(const QString &id, const QVariantMap &data,
                                                  const QString &businessPath);
};

}  // namespace home
