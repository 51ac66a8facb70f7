/*
 * Splits a business path at "/" into a list of parts and answers its questions from that list,
 * without refusing odd input. The static factories build the list, and the accessors read its
 * first and last entries. Only isValid() checks the shape of the whole path, so code that needs a
 * true business path has to call it after building one.
 */
#include "shared/base/business_path.h"

#include "platform/docs/model/resource_path.h"

namespace base {

BusinessPath BusinessPath::parse(const QString &text, Parts parts) {
    // With Parts::All an empty text gives one empty part rather than an empty list, which is why
    // isEmpty() tests for both.
    QStringList kept = text.split(QLatin1Char('/'), parts == Parts::All ? Qt::KeepEmptyParts : Qt::SkipEmptyParts);
    if (parts == Parts::NonBlank) kept.removeIf([](const QString &p) { return p.trimmed().isEmpty(); });
    return BusinessPath(std::move(kept));
}

BusinessPath BusinessPath::fromParts(const QString &citySlug, const QString &businessId) {
    return BusinessPath({cityCollectionOf(citySlug), businessId});
}

BusinessPath BusinessPath::fromCityCollection(const QString &cityCollection, const QString &businessId) {
    return BusinessPath({cityCollection, businessId});
}

BusinessPath BusinessPath::enclosing(const QString &documentPath) {
    const QStringList parts = documentPath.split(QLatin1Char('/'));
    // Empty parts count here, so "/business_a/b" yields "" and "business_a", which isValid()
    // refuses.
    return BusinessPath(parts.size() < 2 ? QStringList{} : parts.mid(0, 2));
}

const QString &BusinessPath::cityCollectionPrefix() {
    static const QString prefix = QStringLiteral("business_");
    return prefix;
}

QString BusinessPath::cityCollectionOf(const QString &citySlug) { return cityCollectionPrefix() + citySlug; }

bool BusinessPath::hasCityCollectionPrefix(const QString &collection) {
    return collection.startsWith(cityCollectionPrefix());
}

QString BusinessPath::citySlugOf(const QString &collection) {
    return hasCityCollectionPrefix(collection) ? collection.mid(cityCollectionPrefix().size()) : collection;
}

bool BusinessPath::isCityCollection(const QString &collection) {
    return hasCityCollectionPrefix(collection) && collection.size() > cityCollectionPrefix().size();
}

bool BusinessPath::isValidSegment(const QString &segment) { return docs::ResourcePath::isValidSegment(segment); }

bool BusinessPath::isValid() const {
    // The size test comes first because the indexing after it needs two parts.
    return m_parts.size() == 2 && isValidSegment(m_parts[0]) && isValidSegment(m_parts[1]) &&
           isCityCollection(m_parts[0]);
}

QString BusinessPath::cityCollection() const { return m_parts.isEmpty() ? QString() : m_parts.first(); }

QString BusinessPath::citySlug() const { return citySlugOf(cityCollection()); }

// With a single part this returns the same text as cityCollection().
QString BusinessPath::businessId() const { return m_parts.isEmpty() ? QString() : m_parts.last(); }

QString BusinessPath::path() const { return m_parts.join(QLatin1Char('/')); }

QString BusinessPath::documentPath(const QString &relative) const { return path() + QLatin1Char('/') + relative; }

}  // namespace base
