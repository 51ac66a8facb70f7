/*
 * Changes a business's gallery document and the picture objects that its entries point to. The
 * member functions only build the document reference and hand it, with copies of the other members
 * they need, to free coroutines that take them by value, so none of these refers back to the
 * repository object. Changes to single array elements use arrayUnion and arrayRemove, while a list
 * that is rewritten whole is first read inside a transaction. Failures reach the caller as
 * exceptions, except when counting.
 */
#include "features/pictures/gallery_repository.h"

#include "core/media/image_utils.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/document_snapshot.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/docs/transaction.h"

#include <QCoro/QCoroTimer>

#include <chrono>

namespace pictures {

namespace {

// A set() with this option leaves fields that the write does not name as they are, and creates the
// document if there is none.
const docs::SetOptions kMerge{true};

QVariantList listOf(const QList<QVariantMap> &maps) {
    QVariantList out;
    for (const QVariantMap &map : maps) out.append(map);
    return out;
}

// Compares whole entries, not addresses: two entries with the same address but different
// categories count as different.
bool containsEntry(const QList<QVariantMap> &entries, const QVariantMap &entry) {
    for (const QVariantMap &e : entries)
        if (docs::valuesEqual(QVariant(e), QVariant(entry))) return true;
    return false;
}

QCoro::Task<int> addImagesRun(docs::DocumentReference ref, base::BusinessPath business, BusinessMediaRequests requests,
                              QStringList files, std::optional<QString> category) {
    QVariantList added;
    // Carried from file to file: objectFileName() receives the value of the previous call and
    // writes the new one back through the pointer.
    qint64 previousMs = 0;
    for (const QString &file : files) {
        // A throw here or in the upload leaves the loop before anything is written. If the third
        // of three files fails, the document gets no entry for the first two either.
        const core::PreparedUploadImage image =
            co_await core::ImageUtils::prepareGalleryUploadImage(file, GalleryRepository::kJpegQuality);
        const QString name = BusinessMediaRequests::objectFileName(image.extension, previousMs, &previousMs);
        const QString publicUrl = co_await requests.upload(business, image, name, BusinessMediaFolder::Gallery);
        added.append(GalleryImageEntry::make(publicUrl, category));
        co_await QCoro::sleepFor(std::chrono::milliseconds(BusinessMediaRequests::kPauseMs));
    }
    // Without files there is no write, so "updatedAt" does not move.
    if (added.isEmpty()) co_return 0;
    // arrayUnion needs no prior read, so entries added elsewhere during the uploads are kept.
    const QVariantMap write{{QStringLiteral("urls"), docs::FieldValue::arrayUnion(added)},
                            {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}};
    co_await ref.set(write, kMerge);
    co_return int(added.size());
}

QCoro::Task<bool> deleteImageRun(docs::DocumentReference ref, BusinessMediaRequests requests, QVariantMap entry) {
    const QString url = GalleryImageEntry{entry}.url();
    if (url.isEmpty()) co_return false;
    // The object goes first. If this throws, the entry stays in the document and the deletion can
    // be tried again.
    co_await requests.deleteRemoteByPublicUrl(url);
    const QVariantList removed{entry};
    const QVariantMap write{{QStringLiteral("urls"), docs::FieldValue::arrayRemove(removed)},
                            {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}};
    // Unlike the merging set(), update() fails on a missing document instead of creating one just
    // to remove something from it.
    co_await ref.update(write);
    co_return true;
}

QCoro::Task<int> countRun(docs::DocumentReference ref, QString name) {
    try {
        const docs::DocumentSnapshot snap = co_await ref.get();
        // Trims the name as deleteCategoryRun() does, so the count and the deletion look for the
        // same category.
        co_return int(GalleryImagesDoc::fromMap(snap.data()).imagesOf(name.trimmed()).size());
    } catch (...) {
        co_return 0;
    }
}

QCoro::Task<void> writeCategoryDeletion(docs::Transaction &t, docs::DocumentReference ref, QString name,
                                        QList<QVariantMap> deleted) {
    // Read before the write, as transactions require. The body can be run again after a conflict,
    // so it works out everything from this read.
    const docs::DocumentSnapshot fresh = co_await t.get(ref);
    const GalleryImagesDoc doc = GalleryImagesDoc::fromMap(fresh.data());
    QList<QVariantMap> kept;
    // Keeps all but the entries collected earlier. If those were A and B and the document now
    // holds A, B and C, then C is written back, even if it belongs to the same category.
    for (const GalleryImageEntry &image : doc.images())
        if (!containsEntry(deleted, image.raw)) kept.append(image.raw);
    const QVariantList names{name};
    const QVariantMap write{
        {QStringLiteral("urls"), listOf(kept)},
        {QStringLiteral("categories"), docs::FieldValue::arrayRemove(names)},
        {QStringLiteral("categoryMeta"), listOf(doc.metaWithout(GalleryImagesDoc::categoryIdFromName(name)))},
        {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}};
    t.set(ref, write, kMerge);
}

QCoro::Task<int> deleteCategoryRun(docs::Firestore *firestore, docs::DocumentReference ref,
                                   BusinessMediaRequests requests, QString name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == GalleryImagesDoc::kAll) co_return 0;
    const docs::DocumentSnapshot snap = co_await ref.get();
    QList<QVariantMap> deleted;
    for (const GalleryImageEntry &image : GalleryImagesDoc::fromMap(snap.data()).imagesOf(trimmed))
        deleted.append(image.raw);
    for (const QVariantMap &entry : deleted) {
        const QString url = GalleryImageEntry{entry}.url();
        // An entry without an address has no object to delete, but it still leaves the document
        // and is counted in the result.
        if (!url.isEmpty()) co_await requests.deleteRemoteByPublicUrl(url);
    }
    // A plain lambda, not a coroutine: it passes its captures on as value parameters, which live
    // in the coroutine's own frame, so a suspended run does not depend on the lambda object.
    auto body = [ref, trimmed, deleted](docs::Transaction &t) {
        return writeCategoryDeletion(t, ref, trimmed, deleted);
    };
    co_await firestore->runTransaction(std::move(body));
    co_return int(deleted.size());
}

QCoro::Task<void> writeCategoryCreation(docs::Transaction &t, docs::DocumentReference ref, QString name,
                                        base::LocalizedStrings localized) {
    const docs::DocumentSnapshot fresh = co_await t.get(ref);
    const GalleryImagesDoc doc = GalleryImagesDoc::fromMap(fresh.data());
    const QString id = GalleryImagesDoc::categoryIdFromName(name);
    // The list is rewritten because arrayUnion would not do here: an entry with a changed
    // translation is a different value and would end up beside the old one.
    QList<QVariantMap> meta = doc.metaWithout(id);
    meta.append(GalleryCategoryMeta{id, name, localized}.toMap());
    const QVariantList names{name};
    // Adds the name only if it is not there yet, so creating the same category twice leaves one
    // name.
    const QVariantMap write{{QStringLiteral("categories"), docs::FieldValue::arrayUnion(names)},
                            {QStringLiteral("categoryMeta"), listOf(meta)},
                            {QStringLiteral("updatedAt"), docs::FieldValue::serverTimestamp()}};
    t.set(ref, write, kMerge);
}

QCoro::Task<bool> createCategoryRun(docs::Firestore *firestore, docs::DocumentReference ref,
                                    GalleryCategoryTranslationService translator, base::BusinessPath business,
                                    QString name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) co_return false;
    // Awaited outside the transaction, so a repeated body does not ask for the translation again.
    const base::LocalizedStrings localized = co_await translator.translate(business, trimmed);
    auto body = [ref, trimmed, localized](docs::Transaction &t) {
        return writeCategoryCreation(t, ref, trimmed, localized);
    };
    co_await firestore->runTransaction(std::move(body));
    co_return true;
}

}  // namespace

GalleryRepository::GalleryRepository(docs::Firestore &firestore, base::BusinessPath business, QString workerBaseUrl)
    : m_firestore(&firestore), m_business(std::move(business)), m_requests(std::move(workerBaseUrl)) {}

docs::ListenerRegistration GalleryRepository::listen(std::function<void(const GalleryImagesDoc &)> onDoc,
                                                     std::function<void()> onError) const {
    const docs::DocumentReference ref = m_firestore->doc(GalleryImagesDoc::path(m_business));
    // `onDoc` is called without a test and must be set, whereas `onError` may be empty.
    auto next = [onDoc](const docs::DocumentSnapshot &snap) { onDoc(GalleryImagesDoc::fromMap(snap.data())); };
    auto error = [onError](const docs::DocsError &) {
        if (onError) onError();
    };
    return ref.addSnapshotListener(std::move(next), std::move(error));
}

QCoro::Task<int> GalleryRepository::addImages(QStringList files, std::optional<QString> category) const {
    return addImagesRun(m_firestore->doc(GalleryImagesDoc::path(m_business)), m_business, m_requests, std::move(files),
                        std::move(category));
}

QCoro::Task<bool> GalleryRepository::deleteImage(QVariantMap entry) const {
    return deleteImageRun(m_firestore->doc(GalleryImagesDoc::path(m_business)), m_requests, std::move(entry));
}

QCoro::Task<int> GalleryRepository::countCategoryImages(QString name) const {
    return countRun(m_firestore->doc(GalleryImagesDoc::path(m_business)), std::move(name));
}

QCoro::Task<int> GalleryRepository::deleteCategoryAndImages(QString name) const {
    return deleteCategoryRun(m_firestore, m_firestore->doc(GalleryImagesDoc::path(m_business)), m_requests,
                             std::move(name));
}

QCoro::Task<bool> GalleryRepository::createCategory(QString name) const {
    return createCategoryRun(m_firestore, m_firestore->doc(GalleryImagesDoc::path(m_business)), m_translator,
                             m_business, std::move(name));
}

}  // namespace pictures
