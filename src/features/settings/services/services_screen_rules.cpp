/*
 * Pure functions that order the catalog for display, format its prices and numerals, and work on
 * the set of open categories and on id lists. Both sorts go through one template comparison, so
 * categories and services follow the same rule. No state is kept between calls: a set passed by
 * reference is changed in place, and lists are copied before they are sorted or reordered.
 */
#include "features/settings/services/services_screen_rules.h"

#include "features/settings/services/service_resource_field.h"

#include <algorithm>
#include <cmath>

namespace settings::detail {

namespace {

template <class T>
bool compareEntries(const T &a, const T &b) {
    const int pa = a.position.value_or(kMissingPosition);
    const int pb = b.position.value_or(kMissingPosition);
    if (pa != pb) return pa < pb;
    const qint64 ta = dateOrMin(a.createdAt);
    const qint64 tb = dateOrMin(b.createdAt);
    if (ta != tb) return ta < tb;
    return a.name.toLower() < b.name.toLower();
}

}  // namespace

qint64 dateOrMin(const std::optional<QDateTime> &time) { return time ? time->toMSecsSinceEpoch() : 0; }

bool compareCategories(const ServiceCategory &a, const ServiceCategory &b) { return compareEntries(a, b); }
bool compareServices(const ServiceItem &a, const ServiceItem &b) { return compareEntries(a, b); }

QList<ServiceCategory> sortedCategories(const ServicesListDoc &doc) {
    QList<ServiceCategory> out = doc.categories.values();
    // Categories equal in position, time and lower-cased name keep the order in which values()
    // gave them.
    std::stable_sort(out.begin(), out.end(), compareCategories);
    return out;
}

QList<ServiceItem> servicesForCategory(const ServicesListDoc &doc, const QString &categoryId) {
    QList<ServiceItem> out;
    // Only the service's own id is trimmed, so a padded `categoryId` argument matches nothing. A
    // service without a category compares as the empty string.
    for (const ServiceItem &s : doc.services)
        if (s.categoryId.value_or(QString()).trimmed() == categoryId) out.append(s);
    std::stable_sort(out.begin(), out.end(), compareServices);
    return out;
}

QString formatPrice(double value) {
    // 25.0 gives "25" and 12.5 gives "12.50"; 24.999 is not whole, so it takes the second path and
    // reads "25.00".
    if (value == std::round(value)) return QString::number(qint64(std::round(value)));
    return QString::number(value, 'f', 2);
}

QString toRoman(int n) {
    static const std::pair<int, const char *> pairs[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                                                         {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                                                         {5, "V"},    {4, "IV"},   {1, "I"}};
    QString out;
    // The pairs must stay in descending order, with 900, 4 and the like among them: 1994 takes M,
    // CM, XC and IV, giving MCMXCIV.
    for (const auto &[value, numeral] : pairs) {
        while (n >= value) {
            out += QLatin1String(numeral);
            n -= value;
        }
    }
    return out;
}

void expandAllWhenNoneOpen(QSet<QString> &expanded, const QList<ServiceCategory> &categories) {
    if (!expanded.isEmpty()) return;
    for (const ServiceCategory &c : categories) expanded.insert(c.id);
}

void toggleExpanded(QSet<QString> &expanded, const QString &categoryId) {
    if (expanded.contains(categoryId)) expanded.remove(categoryId);
    else expanded.insert(categoryId);
}

QStringList reorderedIds(const QStringList &shown, int oldIndex, int newIndex) {
    if (oldIndex < 0 || oldIndex >= shown.size() || newIndex < 0 || newIndex > shown.size()) return shown;
    QStringList out = shown;
    const QString moved = out.takeAt(oldIndex);
    // Taking the entry out shifts the later ones back by one. With [a, b, c], moving 0 to 2
    // inserts at 1 and gives [b, a, c]; moving 0 to 3, the size, puts a last.
    out.insert(oldIndex < newIndex ? newIndex - 1 : newIndex, moved);
    return out;
}

}  // namespace settings::detail
