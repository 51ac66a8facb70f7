#pragma once

// The reading rules every catalog model shares: strict about the kind of a present value,
// lenient about its absence. A present, non-null value of the wrong kind throws
// CatalogTypeError; absent and null read as "no value".

#include "features/settings/services/catalog_type_error.h"
#include "shared/base/translation_texts.h"
#include "shared/base/value_readers.h"

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

namespace settings {

using LocalizedStrings = base::LocalizedStrings;

namespace detail {

// Absent, null, or a value whose text form is "".
bool isEmptyAsText(const QVariant &v);

// Strict readers of one key of `m`: nullopt when absent or null, else the value when it has
// the right kind, else CatalogTypeError naming the key.
std::optional<QString> strictText(const QVariantMap &m, const QString &key);
// A number cut to its whole part (saturated to the int range).
std::optional<int> strictInt(const QVariantMap &m, const QString &key);
// A number as a real number (an integer reads as a real number).
std::optional<double> strictReal(const QVariantMap &m, const QString &key);
std::optional<bool> strictBool(const QVariantMap &m, const QString &key);
// A key that must hold a number when present; its value is not kept.
void requireNumberIfPresent(const QVariantMap &m, const QString &key);

// True only when the value under `key` is exactly the flag true.
bool exactlyTrue(const QVariantMap &m, const QString &key);

// A store timestamp as a local date-time; a date-time as itself; anything else: none.
std::optional<QDateTime> tsToDate(const QVariant &v);
// The localised text rule: keeps entries whose trimmed tag and trimmed text are both non-empty.
LocalizedStrings localizedStringsMap(const QVariant &v);
QVariantMap localizedToVariant(const LocalizedStrings &m);
// A list's elements as trimmed texts, blanks dropped; anything but a list: empty.
QStringList stringList(const QVariant &v);

// Reads the map elements of a list with `parse`, keeping those `keep` accepts, in order.
// A type error inside an element is reported with the element's index.
template <typename T>
QList<T> parsedList(const QVariant &value, const std::function<T(const QVariantMap &)> &parse,
                    const std::function<bool(const T &)> &keep) {
    QList<T> out;
    const auto list = base::asList(value);
    if (!list) return out;
    for (qsizetype i = 0; i < list->size(); ++i) {
        const auto element = base::asMap(list->at(i));
        if (!element) continue;
        try {
            T parsed = parse(*element);
            if (keep(parsed)) out.append(std::move(parsed));
        } catch (const CatalogTypeError &e) {
            throw CatalogTypeError(e.within(QStringLiteral("[%1]").arg(i)));
        }
    }
    return out;
}

// Runs `read` and reports a type error inside it as lying under `key`.
template <typename F>
auto readWithin(const QString &key, F &&read) -> decltype(read()) {
    try {
        return read();
    } catch (const CatalogTypeError &e) {
        throw e.within(key);
    }
}

}  // namespace detail
}  // namespace settings
