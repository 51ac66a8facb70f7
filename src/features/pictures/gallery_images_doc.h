#pragma once

#include "shared/base/business_path.h"
#include "shared/base/translation_texts.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

namespace pictures {

// One picture of the gallery: {"url", "category"} as stored (the category null for a picture
// added without one). `raw` is the element exactly as read, which is what an array remove must
// name.
struct GalleryImageEntry {
    QVariantMap raw;

    QString url() const;       // text form, trimmed
    QString category() const;  // text form, trimmed; "" for none

    static QVariantMap make(const QString &url, const std::optional<QString> &category);
};

// One entry of "categoryMeta": the category's id, its name as typed and its localised names.
struct GalleryCategoryMeta {
    QString id;
    QString name;
    base::LocalizedStrings nameLocalized;

    QVariantMap toMap() const;
};

// The gallery document "gallery/images" below the business, read leniently: elements of "urls"
// and "categoryMeta" that are no maps are left out, a missing array reads as empty.
class GalleryImagesDoc {
public:
    // The selection of every picture; never a category.
    static inline const QString kAll = QStringLiteral("All");

    static QString path(const base::BusinessPath &business);
    static GalleryImagesDoc fromMap(const QVariantMap &data);

    const QList<GalleryImageEntry> &images() const { return m_images; }
    const QList<QVariantMap> &categoryMeta() const { return m_meta; }
    // The trimmed, non-empty names of "categories", then the pictures' categories, without
    // repeats and without "All", in code-unit order.
    QStringList categoryNames() const;
    // Every picture for "All", else those whose category is exactly `selected` (trimmed).
    QList<GalleryImageEntry> shownImages(const QString &selected) const;
    // The pictures of one category (compared after trimming, case kept).
    QList<GalleryImageEntry> imagesOf(const QString &category) const;

    // Trimmed, lower case, every run of white space one blank: what finds a meta entry.
    static QString categoryIdFromName(const QString &name);
    // Its "id" (text form, trimmed) when not empty, else the id of its "name".
    static QString categoryIdFromMap(const QVariantMap &meta);
    // The meta entries without those of `id`.
    QList<QVariantMap> metaWithout(const QString &id) const;

private:
    QList<GalleryImageEntry> m_images;
    QStringList m_categories;
    QList<QVariantMap> m_meta;
};

}  // namespace pictures
