#pragma once

// What the services screen shows, worked out without widgets: the order of categories and of
// the services in each, the price and numeral texts, which categories are open, and the new
// order after a row is dropped.

#include "features/settings/services/services_list_doc.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace settings::detail {

// Position ascending (none counts as 1048576), then creation time (none counts as the epoch),
// then the lower-cased name. True when `a` comes first.
bool compareCategories(const ServiceCategory &a, const ServiceCategory &b);
bool compareServices(const ServiceItem &a, const ServiceItem &b);
qint64 dateOrMin(const std::optional<QDateTime> &time);

QList<ServiceCategory> sortedCategories(const ServicesListDoc &doc);
// The services whose trimmed category id is `categoryId`, in screen order.
QList<ServiceItem> servicesForCategory(const ServicesListDoc &doc, const QString &categoryId);

// Whole prices without decimals (25), others with two (12.50).
QString formatPrice(double value);
// Greedy Roman numerals (10 -> X, 14 -> XIV); "" for 0 or less.
QString toRoman(int n);

// The open categories: when none is open, every current one opens (so all start open, and
// closing the last one opens them all again).
void expandAllWhenNoneOpen(QSet<QString> &expanded, const QList<ServiceCategory> &categories);
void toggleExpanded(QSet<QString> &expanded, const QString &categoryId);

// The shown ids after the entry at `oldIndex` is dropped at `newIndex` (counted before it was
// taken out: it lands at newIndex - 1 when it moves down).
QStringList reorderedIds(const QStringList &shown, int oldIndex, int newIndex);

}  // namespace settings::detail
