#pragma once

#include "features/pictures/business_media_requests.h"
#include "features/pictures/gallery_category_translation_service.h"
#include "features/pictures/gallery_images_doc.h"
#include "platform/docs/listener_registration.h"
#include "shared/base/business_path.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace docs {
class Firestore;
}

namespace pictures {

// The gallery's writes and its live document. Uploads and deletions of objects go through the
// image-upload worker one after another; the document is written after the objects, so a
// failure part-way leaves the document as it was. Category deletion and creation write on a
// fresh read inside a transaction: a picture added meanwhile stays, and only the deleted
// entries leave "urls". A value whose coroutines keep what they need, so a run started on a
// page finishes when the page is closed.
class GalleryRepository {
public:
    static constexpr int kJpegQuality = 65;

    GalleryRepository(docs::Firestore &firestore, base::BusinessPath business, QString workerBaseUrl);

    const base::BusinessPath &business() const { return m_business; }

    // Every snapshot of the document (an absent one as an empty document); `onError` when the
    // stream fails.
    docs::ListenerRegistration listen(std::function<void(const GalleryImagesDoc &)> onDoc,
                                      std::function<void()> onError) const;

    // Uploads the files in order, then adds them with `category` (none: null) in one write. The
    // number of pictures added.
    QCoro::Task<int> addImages(QStringList files, std::optional<QString> category) const;
    // Deletes the object, then the entry (exactly as read). False, with nothing done, for an
    // entry without an address.
    QCoro::Task<bool> deleteImage(QVariantMap entry) const;
    // The pictures of a category as the document holds them now; 0 when it cannot be read.
    QCoro::Task<int> countCategoryImages(QString name) const;
    // Deletes the objects of the category's pictures, then their entries, the name and its meta
    // entries. The number of entries removed; 0 with nothing done for a blank name or "All".
    QCoro::Task<int> deleteCategoryAndImages(QString name) const;
    // Adds the name (trimmed) to "categories" and its meta entry with a fresh translation at the
    // end, in place of one of the same id. False for a blank name.
    QCoro::Task<bool> createCategory(QString name) const;

private:
    docs::Firestore *m_firestore;
    base::BusinessPath m_business;
    BusinessMediaRequests m_requests;
    GalleryCategoryTranslationService m_translator;
};

}  // namespace pictures
