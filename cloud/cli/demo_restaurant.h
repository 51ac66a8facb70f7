#pragma once

#include "shared/base/business_path.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace cloud {

// The demo's second store: a restaurant that seats guests at tables. Its business document,
// floor plans (two active zones with a plan each and an inactive one), its table definitions and
// this week's table reservations, which only this seed writes. `accessEntry` is the owner's
// access entry for it.
struct DemoRestaurant {
    QList<QPair<QString, QVariantMap>> documents;
    QVariantMap accessEntry;
    QString businessPath;

    static DemoRestaurant make(const base::BusinessPath &path, const QString &ownerEmail, const QDate &today);
};

}  // namespace cloud
