/*
 * Reads loosely typed stored values in two manners. The strict readers return nullopt where
 * isNone() holds and throw CatalogTypeError for a wrong kind, naming the key, the kind wanted and
 * what was found. The collection readers never demand a kind: they return an empty result for a
 * value that is no map or list, and leave out entries with no usable text.
 */
#include "features/settings/services/catalog_readers.h"

#include "platform/docs/model/value.h"
#include "shared/base/value_readers.h"
#include "shared/booking/stored_value.h"

#include <QtCore/QVariantHash>

#include <cmath>
#include <limits>

namespace settings::detail {

namespace {

using base::asList;
using base::asMap;
using base::isBool;
using base::isNone;
using base::isNumber;
using base::isText;
using base::textForm;

// What a wrong value is, for the message.
QString kindName(const QVariant &v) {
    // The first test that holds names the kind, and the last line catches whatever none of them
    // knows.
    if (isText(v)) return QStringLiteral("tekst");
    if (isBool(v)) return QStringLiteral("logička vrijednost");
    if (isNumber(v)) return QStringLiteral("broj");
    if (asList(v)) return QStringLiteral("lista");
    if (asMap(v)) return QStringLiteral("mapa");
    if (docs::isTimestamp(v) || docs::isDateTime(v)) return QStringLiteral("vrijeme");
    return QStringLiteral("nepoznata vrijednost");
}

const QString kText = QStringLiteral("tekst");
const QString kNumber = QStringLiteral("broj");
const QString kFlag = QStringLiteral("logička vrijednost");

}  // namespace

bool isEmptyAsText(const QVariant &v) { return textForm(v).isEmpty(); }

std::optional<QString> strictText(const QVariantMap &m, const QString &key) {
    const QVariant v = m.value(key);
    if (isNone(v)) return std::nullopt;
    if (!isText(v)) throw CatalogTypeError(key, kText, kindName(v));
    return v.toString();
}

std::optional<int> strictInt(const QVariantMap &m, const QString &key) {
    const QVariant v = m.value(key);
    if (isNone(v)) return std::nullopt;
    if (docs::isInteger(v)) {
        const qint64 n = v.toLongLong();
        // Clamped because a plain cast would wrap: 3000000000 becomes 2147483647.
        return int(std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    if (docs::isDouble(v)) {
        // The message carries the value's text here, since its kind would read the same as the
        // kind wanted.
        const double d = v.toDouble();
        // A whole part of NaN or infinity does not exist.
        if (!std::isfinite(d)) throw CatalogTypeError(key, kNumber, textForm(v));
        // Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. The limits are tested before the
        // cast because converting a double outside the range of int is undefined.
        const double t = std::trunc(d);
        if (t <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
        if (t >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
        return int(t);
    }
    throw CatalogTypeError(key, kNumber, kindName(v));
}

std::optional<double> strictReal(const QVariantMap &m, const QString &key) {
    const QVariant v = m.value(key);
    if (isNone(v)) return std::nullopt;
    if (!isNumber(v)) throw CatalogTypeError(key, kNumber, kindName(v));
    // Integers beyond 2^53 may be rounded, as a double cannot hold them all exactly.
    return docs::isInteger(v) ? double(v.toLongLong()) : v.toDouble();
}

std::optional<bool> strictBool(const QVariantMap &m, const QString &key) {
    const QVariant v = m.value(key);
    if (isNone(v)) return std::nullopt;
    if (!isBool(v)) throw CatalogTypeError(key, kFlag, kindName(v));
    return v.toBool();
}

// Checks the kind without reading the value, so a caller can reject a wrong entry it does not
// otherwise use.
void requireNumberIfPresent(const QVariantMap &m, const QString &key) {
    const QVariant v = m.value(key);
    if (!isNone(v) && !isNumber(v)) throw CatalogTypeError(key, kNumber, kindName(v));
}

bool exactlyTrue(const QVariantMap &m, const QString &key) { return base::isTrue(m.value(key)); }

std::optional<QDateTime> tsToDate(const QVariant &v) { return booking::timestampOrDateTime(v); }

LocalizedStrings localizedStringsMap(const QVariant &v) {
    LocalizedStrings out;
    const auto m = asMap(v);
    if (!m) return out;
    for (auto it = m->cbegin(); it != m->cend(); ++it) {
        const QString tag = it.key().trimmed();
        const QString text = textForm(it.value()).trimmed();
        // Both parts are trimmed before this test, so " en " is stored under "en", and a text of
        // spaces alone is dropped.
        if (!tag.isEmpty() && !text.isEmpty()) out.insert(tag, text);
    }
    return out;
}

QVariantMap localizedToVariant(const LocalizedStrings &m) {
    QVariantMap out;
    for (auto it = m.cbegin(); it != m.cend(); ++it) out.insert(it.key(), it.value());
    return out;
}

QStringList stringList(const QVariant &v) {
    QStringList out;
    const auto list = asList(v);
    if (!list) return out;
    // Order and duplicates are kept: "a", " ", "a" gives "a", "a".
    for (const QVariant &e : *list) {
        const QString s = textForm(e).trimmed();
        if (!s.isEmpty()) out.append(s);
    }
    return out;
}

}  // namespace settings::detail
