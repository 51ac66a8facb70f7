/*
 * Reads the gallery document into pictures, category names and category meta, and answers lookups
 * on them. fromMap() keeps what it reads in stored order, while dropping blank and repeated names
 * waits until categoryNames(). Pictures are matched by trimmed category with case kept, meta
 * entries by an id that, when derived from a name, ignores case and extra blanks.
 */
#include "features/pictures/gallery_images_doc.h"

#include "shared/base/value_readers.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace pictures {

namespace {

QList<QVariantMap> mapElements(const QVariant &value) {
    QList<QVariantMap> out;
    const std::optional<QVariantList> list = base::asList(value);
    if (!list) return out;
    for (const QVariant &element : *list)
        if (const std::optional<QVariantMap> map = base::asMap(element)) out.append(*map);
    return out;
}

}  // namespace

QString GalleryImageEntry::url() const { return base::textForm(raw.value(QStringLiteral("url"))).trimmed(); }

QString GalleryImageEntry::category() const { return base::textForm(raw.value(QStringLiteral("category"))).trimmed(); }

QVariantMap GalleryImageEntry::make(const QString &url, const std::optional<QString> &category) {
    // Both keys are always written; no category becomes an explicit null rather than a missing
    // key.
    return {{QStringLiteral("url"), url},
            {QStringLiteral("category"), category ? QVariant(*category) : QVariant::fromValue(nullptr)}};
}

QVariantMap GalleryCategoryMeta::toMap() const {
    QVariantMap localized;
    for (auto it = nameLocalized.cbegin(); it != nameLocalized.cend(); ++it) localized.insert(it.key(), it.value());
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("nameLocalized"), localized}};
}

QString GalleryImagesDoc::path(const base::BusinessPath &business) {
    return business.documentPath(QStringLiteral("gallery/images"));
}

GalleryImagesDoc GalleryImagesDoc::fromMap(const QVariantMap &data) {
    GalleryImagesDoc doc;
    for (const QVariantMap &map : mapElements(data.value(QStringLiteral("urls")))) doc.m_images.append({map});
    if (const std::optional<QVariantList> list = base::asList(data.value(QStringLiteral("categories"))))
        for (const QVariant &name : *list) doc.m_categories.append(base::textForm(name).trimmed());
    doc.m_meta = mapElements(data.value(QStringLiteral("categoryMeta")));
    return doc;
}

QStringList GalleryImagesDoc::categoryNames() const {
    QStringList names;
    auto add = [&names](const QString &name) {
        // Also keeps a stored category named "All" out of the list, since that word selects every
        // picture.
        if (!name.isEmpty() && name != kAll && !names.contains(name)) names.append(name);
    };
    for (const QString &name : m_categories) add(name);
    for (const GalleryImageEntry &image : m_images) add(image.category());
    // Upper case sorts before lower case: "Zoo" comes before "art".
    std::sort(names.begin(), names.end());
    return names;
}

QList<GalleryImageEntry> GalleryImagesDoc::shownImages(const QString &selected) const {
    // kAll is compared untrimmed; " All " would go on to imagesOf() and look for a category of
    // that name.
    return selected == kAll ? m_images : imagesOf(selected);
}

QList<GalleryImageEntry> GalleryImagesDoc::imagesOf(const QString &category) const {
    // An empty category finds the pictures stored without one.
    const QString wanted = category.trimmed();
    QList<GalleryImageEntry> out;
    for (const GalleryImageEntry &image : m_images)
        if (image.category() == wanted) out.append(image);
    return out;
}

QString GalleryImagesDoc::categoryIdFromName(const QString &name) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // For example, " Hair   Cut " gives "hair cut".
    return name.trimmed().toLower().replace(spaces, QStringLiteral(" "));
}

QString GalleryImagesDoc::categoryIdFromMap(const QVariantMap &meta) {
    const QString id = base::textForm(meta.value(QStringLiteral("id"))).trimmed();
    // A stored id is used without lower-casing, so "Hair" and "hair" are two ids; only an id made
    // from the name is normalised.
    if (!id.isEmpty()) return id;
    return categoryIdFromName(base::textForm(meta.value(QStringLiteral("name"))));
}

QList<QVariantMap> GalleryImagesDoc::metaWithout(const QString &id) const {
    QList<QVariantMap> out;
    // Entries sharing the id all drop out of the returned list, and the document itself is
    // unchanged.
    for (const QVariantMap &meta : m_meta)
        if (categoryIdFromMap(meta) != id) out.append(meta);
    return out;
}

}  // namespace pictures
