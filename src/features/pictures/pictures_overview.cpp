/*
 * Turns the raw maps of two documents into the counts shown by the hub. load() builds both
 * references and hands them to loadRun(), which awaits one read after the other and passes the
 * maps to fromDocuments(), the step that needs no database. An exception in either read or in the
 * counting fails the returned task.
 */
#include "features/pictures/pictures_overview.h"

#include "features/pictures/gallery_images_doc.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/document_snapshot.h"
#include "platform/docs/firestore.h"
#include "shared/base/app_error.h"
#include "shared/base/canonical_business_doc.h"
#include "shared/base/value_readers.h"

#include <QtCore/QSet>

namespace pictures {

namespace {

// The references are taken by value, so the coroutine's frame owns them across both awaits.
QCoro::Task<PicturesOverview> loadRun(docs::DocumentReference businessRef, docs::DocumentReference galleryRef) {
    const docs::DocumentSnapshot business = co_await businessRef.get();
    const docs::DocumentSnapshot gallery = co_await galleryRef.get();
    co_return PicturesOverview::fromDocuments(business.data(), gallery.data());
}

}  // namespace

PicturesOverview PicturesOverview::fromDocuments(const QVariantMap &business, const QVariantMap &gallery) {
    PicturesOverview out;
    out.hasLogo = !base::CanonicalBusinessDoc::readLogoUrl(business).trimmed().isEmpty();
    out.slideshowCount = int(base::CanonicalBusinessDoc::readSlideshowImages(business).size());
    const QVariant urls = gallery.value(QStringLiteral("urls"));
    // A gallery without "urls" keeps zero counts; the logo and slide figures are already filled
    // in.
    if (base::isNone(urls)) return out;
    const std::optional<QVariantList> list = base::asList(urls);
    if (!list) throw base::AppError::plain(QStringLiteral("\"urls\" nije lista."));
    // Counts elements that are not maps too, while categories come from maps alone: one plain text
    // and three maps with "A", "A" and "" give 4 pictures and 1 category.
    out.galleryImageCount = int(list->size());
    QSet<QString> categories;
    for (const QVariant &element : *list) {
        const std::optional<QVariantMap> entry = base::asMap(element);
        if (!entry) continue;
        const QString category = GalleryImageEntry{*entry}.category();
        if (!category.isEmpty()) categories.insert(category);
    }
    out.galleryCategoryCount = int(categories.size());
    return out;
}

QCoro::Task<PicturesOverview> PicturesOverview::load(docs::Firestore &firestore, base::BusinessPath business) {
    // A coroutine: a path the documents refuse fails the task, as a failed read does.
    auto running = loadRun(firestore.doc(business.path()), firestore.doc(GalleryImagesDoc::path(business)));
    co_return co_await std::move(running);
}

}  // namespace pictures
