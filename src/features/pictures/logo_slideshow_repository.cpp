/*
 * Reads the logo and slideshow of one business from its document and carries out the changes to
 * them. A public operation hands copies of its members to a Run coroutine, which awaits the
 * matching steps and turns success, cancellation or failure into the one message to show. The
 * steps do the remote work and let their exceptions out. Uploads store the object before the
 * document names it, while removals delete the object before the document drops it. New pictures
 * reach the caller through listen, not through the results of the operations.
 */
#include "features/pictures/logo_slideshow_repository.h"

#include "platform/docs/document_reference.h"
#include "platform/docs/document_snapshot.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/value.h"
#include "platform/docs/transaction.h"
#include "platform/tasks/task_failures.h"
#include "shared/base/canonical_business_doc.h"

#include <QtCore/QDebug>

#include <QCoro/QCoroTimer>

#include <chrono>

namespace pictures {

namespace {

using Texts = l10n::AppLocalizations::Texts;
using TextsPtr = std::shared_ptr<const l10n::AppLocalizations>;

// What a failure that is no std::exception reads as.
QString unknownError() { return QStringLiteral("Unknown error"); }

// Without localizations the bs text is used, so a message exists even when the pointer is null.
QString pick(const TextsPtr &texts, const Texts &choice) { return texts ? texts->text(choice) : choice.bs; }

// Shared by uploadLogoRun and logoUploadErrorText, so a failure inside the upload and one reported
// by the caller read the same.
QString logoUploadError(const TextsPtr &texts, const QString &error) {
    return pick(texts, {QStringLiteral("Logo upload greška: ") + error,
                        QStringLiteral("Logo upload error: ") + error,
                        QStringLiteral("Greška pri uploadu loga: ") + error,
                        {}});
}

QString slideshowUploadError(const TextsPtr &texts, const QString &error) {
    return pick(texts, {QStringLiteral("Slideshow upload greška: ") + error,
                        QStringLiteral("Slideshow upload error: ") + error,
                        QStringLiteral("Greška pri uploadu slideshow-a: ") + error,
                        {}});
}

QString plainError(const TextsPtr &texts, const QString &error) {
    return pick(texts, {QStringLiteral("Greška: ") + error, QStringLiteral("Error: ") + error, {}, {}});
}

// Takes the map by value and returns it with the server's time under ua, so the client's clock
// plays no part. The document writes of all five operations go through here; a new one should too.
QVariantMap stamped(QVariantMap write) {
    write.insert(QStringLiteral("ua"), docs::FieldValue::serverTimestamp());
    return write;
}

// The objects a stored logo left behind and put in its place.
struct LogoUrls {
    // Trimmed address read before the write; empty when the document had no logo.
    QString oldUrl;
    QString publicUrl;
};

// Prepares, reads, uploads and only then updates, so a failure in an earlier step leaves the
// document on its old logo. The parameters are values because the coroutine frame must own them
// across the awaits.
QCoro::Task<LogoUrls> uploadLogoSteps(docs::DocumentReference ref, base::BusinessPath business,
                                      BusinessMediaRequests requests, QString path) {
    LogoUrls urls;
    const QString name = BusinessMediaRequests::objectFileName(QStringLiteral("jpg"), 0, nullptr);
    const core::PreparedUploadImage image =
        co_await core::ImageUtils::prepareLogoUploadImage(path, LogoSlideshowRepository::kLogoQuality);
    // Has to come before the update, which overwrites the address that uploadLogoRun needs for
    // deleting the old object.
    const docs::DocumentSnapshot snap = co_await ref.get();
    urls.oldUrl = base::CanonicalBusinessDoc::readLogoUrl(snap.data()).trimmed();
    urls.publicUrl = co_await requests.upload(business, image, name, BusinessMediaFolder::Logo);
    // Setting lg and dropping logoUrl in one update keeps the document from holding two different
    // logo addresses.
    const QVariantMap write =
        stamped({{QStringLiteral("lg"), urls.publicUrl}, {QStringLiteral("logoUrl"), docs::FieldValue::deleteField()}});
    co_await ref.update(write);
    co_return urls;
}

QCoro::Task<QString> uploadLogoRun(docs::DocumentReference ref, base::BusinessPath business,
                                   BusinessMediaRequests requests, TextsPtr texts, QString path) {
    // A QCoro task starts when it is called, so the upload is already under way here; outcomeOf
    // then collects its value or its failure.
    auto uploading = uploadLogoSteps(ref, business, requests, path);
    const QString unknown = unknownError();
    const platform::Outcome<LogoUrls> uploaded =
        co_await platform::outcomeOf(std::move(uploading), platform::FailureText::Shown, unknown);
    // The value may be read only once a failure is ruled out, which this return takes care of.
    if (uploaded.failure) co_return logoUploadError(texts, *uploaded.failure);
    const QString oldUrl = uploaded.value->oldUrl;
    // With equal addresses the delete would hit the object the document now points at, so it is
    // skipped, as it is when there was no earlier logo.
    if (!oldUrl.isEmpty() && oldUrl != uploaded.value->publicUrl) {
        // The new logo is stored: an old object that stays behind is only unreferenced.
        try {
            co_await requests.deleteRemoteByPublicUrl(oldUrl);
        } catch (...) {
            qDebug() << "The old logo's object stays:" << oldUrl;
        }
    }
    co_return pick(texts, {QStringLiteral("Logo sačuvan."), QStringLiteral("Logo saved."), {}, {}});
}

// The delete comes first: if it throws, the update is not reached and the document still holds the
// address for another attempt.
QCoro::Task<> removeLogoSteps(docs::DocumentReference ref, BusinessMediaRequests requests) {
    const docs::DocumentSnapshot snap = co_await ref.get();
    const QString url = base::CanonicalBusinessDoc::readLogoUrl(snap.data()).trimmed();
    if (!url.isEmpty()) co_await requests.deleteRemoteByPublicUrl(url);
    // lg stays as a field without an address, while logoUrl is taken out of the document
    // altogether.
    const QVariantMap write =
        stamped({{QStringLiteral("lg"), QString()}, {QStringLiteral("logoUrl"), docs::FieldValue::deleteField()}});
    co_await ref.update(write);
}

// A failed delete of the object is reported as an error here, whereas uploadLogoRun only logs it
// because its new logo is already in place.
QCoro::Task<QString> removeLogoRun(docs::DocumentReference ref, BusinessMediaRequests requests, TextsPtr texts) {
    auto removing = removeLogoSteps(ref, requests);
    const QString unknown = unknownError();
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(removing), platform::FailureText::Shown, unknown);
    if (failure) co_return plainError(texts, *failure);
    co_return pick(texts, {QStringLiteral("Logo uklonjen."), QStringLiteral("Logo removed."), {}, {}});
}

// How far an upload of slides went: the slides added, or a crop cancelled on the way.
struct SlidesAdded {
    // Slides uploaded in this run; they are in the document only if cancelled is false.
    qsizetype count = 0;
    bool cancelled = false;
};

// Uploads the files one by one and writes the document once at the end. If the third of four
// uploads throws, or its crop is cancelled, the first two are not added to the slideshow either.
// The number of files is not checked against the slide limit, so the caller has to cut the list
// with SlideshowAddPlan::of first.
QCoro::Task<SlidesAdded> uploadSlidesSteps(docs::DocumentReference ref, base::BusinessPath business,
                                           BusinessMediaRequests requests, QStringList files,
                                           LogoSlideshowRepository::PrepareSlide prepare) {
    QVariantList added;
    bool cancelled = false;
    qint64 previousMs = 0;
    // The reference points into the frame's own copy of the list and so stays valid across the
    // awaits.
    for (const QString &file : files) {
        const std::optional<core::PreparedUploadImage> image = co_await prepare(file);
        if (!image) {
            cancelled = true;
            break;
        }
        // previousMs goes in and comes back updated, so each name is made with knowledge of the
        // one before; 0 stands for no earlier name.
        const QString name = BusinessMediaRequests::objectFileName(image->extension, previousMs, &previousMs);
        const QString publicUrl = co_await requests.upload(business, *image, name, BusinessMediaFolder::Slideshow);
        added.append(publicUrl);
        co_await QCoro::sleepFor(std::chrono::milliseconds(BusinessMediaRequests::kPauseMs));
    }
    // An empty file list writes nothing, so ua stays unchanged as well.
    if (!cancelled && !added.isEmpty()) {
        // arrayUnion adds to the list as the server holds it, so slides added elsewhere in the
        // meantime are kept.
        const QVariantMap write = stamped({{QStringLiteral("sl"), docs::FieldValue::arrayUnion(added)}});
        co_await ref.update(write);
    }
    co_return SlidesAdded{added.size(), cancelled};
}

// Failure is checked first, then cancellation, and only a full run reports its count.
QCoro::Task<QString> uploadSlidesRun(docs::DocumentReference ref, base::BusinessPath business,
                                     BusinessMediaRequests requests, TextsPtr texts, QStringList files,
                                     LogoSlideshowRepository::PrepareSlide prepare) {
    auto uploading = uploadSlidesSteps(ref, business, requests, files, prepare);
    const QString unknown = unknownError();
    const platform::Outcome<SlidesAdded> uploaded =
        co_await platform::outcomeOf(std::move(uploading), platform::FailureText::Shown, unknown);
    if (uploaded.failure) co_return slideshowUploadError(texts, *uploaded.failure);
    if (uploaded.value->cancelled)
        co_return pick(texts, {QStringLiteral("Crop otkazan. Upload je prekinut."),
                               QStringLiteral("Crop was cancelled. Upload stopped."),
                               QStringLiteral("Crop je otkazan. Upload je prekinut."),
                               {}});
    const QString n = QString::number(uploaded.value->count);
    co_return pick(texts, {QStringLiteral("Dodano ") + n + QStringLiteral(" slika u slideshow."),
                           n + QStringLiteral(" images added to the slideshow."),
                           QStringLiteral("Dodato ") + n + QStringLiteral(" slika u slideshow."),
                           {}});
}

QCoro::Task<> removeSlideSteps(docs::DocumentReference ref, BusinessMediaRequests requests, QString address) {
    // The object is deleted by the trimmed address, but arrayRemove matches whole elements exactly
    // and therefore gets the address untouched. A stored " a " is deleted as "a" and removed as "
    // a ".
    const QString trimmed = address.trimmed();
    if (!trimmed.isEmpty()) co_await requests.deleteRemoteByPublicUrl(trimmed);
    const QVariantList removed{address};
    // The address leaves both lists in one update, so it cannot remain in the other one.
    const QVariantMap write = stamped({{QStringLiteral("sl"), docs::FieldValue::arrayRemove(removed)},
                                       {QStringLiteral("slideshowImages"), docs::FieldValue::arrayRemove(removed)}});
    co_await ref.update(write);
}

QCoro::Task<QString> removeSlideRun(docs::DocumentReference ref, BusinessMediaRequests requests, TextsPtr texts,
                                    QString address) {
    auto removing = removeSlideSteps(ref, requests, address);
    const QString unknown = unknownError();
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(removing), platform::FailureText::Shown, unknown);
    if (failure) co_return plainError(texts, *failure);
    co_return pick(texts,
                   {QStringLiteral("Slideshow slika uklonjena."), QStringLiteral("Slideshow image removed."), {}, {}});
}

// Merges with the list read inside the transaction, not with the one on screen, so changes made
// since the drop are respected. Firestore may run the body again when the document changes
// underneath, so it must have no effect outside t, and the read must come before the write.
QCoro::Task<void> writeOrder(docs::Transaction &t, docs::DocumentReference ref, QStringList order) {
    const docs::DocumentSnapshot fresh = co_await t.get(ref);
    const QStringList stored = base::CanonicalBusinessDoc::readSlideshowImages(fresh.data());
    const QVariantMap write =
        stamped({{QStringLiteral("sl"), QVariant(LogoSlideshowRepository::mergedOrder(order, stored))}});
    t.update(ref, write);
}

QCoro::Task<QString> saveOrderRun(docs::Firestore *firestore, docs::DocumentReference ref, TextsPtr texts,
                                  QStringList order) {
    // The lambda only passes its captures on as values, so the coroutine it starts owns its copies
    // and does not depend on the lambda's lifetime.
    auto body = [ref, order](docs::Transaction &t) { return writeOrder(t, ref, order); };
    auto saving = firestore->runTransaction(std::move(body));
    const QString unknown = unknownError();
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(saving), platform::FailureText::Shown, unknown);
    if (failure) co_return plainError(texts, *failure);
    co_return pick(texts, {QStringLiteral("Redoslijed sačuvan."),
                           QStringLiteral("Order saved."),
                           QStringLiteral("Redosled sačuvan."),
                           {}});
}

}  // namespace

// Uses the same readers as the operations below and above, so the shown slides and the list merged
// in writeOrder are derived alike.
BusinessPictures BusinessPictures::fromBusinessDoc(const QVariantMap &data) {
    return {base::CanonicalBusinessDoc::readLogoUrl(data), base::CanonicalBusinessDoc::readSlideshowImages(data)};
}

// Splits a selection by the free places. With a limit of six, 4 shown and 3 picked give remaining
// 2, the first two picks kept and trimmed true.
SlideshowAddPlan SlideshowAddPlan::of(int shownSlides, const QStringList &picked) {
    SlideshowAddPlan plan;
    // The floor of 0 matters when more slides are shown than allowed: a length of -1 would make
    // mid return the whole selection.
    plan.remaining = std::max(0, kMaxSlides - shownSlides);
    plan.kept = picked.mid(0, plan.remaining);
    plan.trimmed = picked.size() > plan.remaining;
    return plan;
}

// Only a pointer to firestore is kept, so it must outlive this object and the operations it
// started. texts may be null.
LogoSlideshowRepository::LogoSlideshowRepository(docs::Firestore &firestore, base::BusinessPath business,
                                                 QString workerBaseUrl,
                                                 std::shared_ptr<const l10n::AppLocalizations> texts)
    : m_firestore(&firestore),
      m_business(std::move(business)),
      m_requests(std::move(workerBaseUrl)),
      m_texts(std::move(texts)) {}

// The handlers capture the callback and not this object. An error arrives as empty pictures, so
// the callback cannot tell it from a business that has none.
docs::ListenerRegistration LogoSlideshowRepository::listen(
    std::function<void(const BusinessPictures &)> onPictures) const {
    const docs::DocumentReference ref = m_firestore->doc(m_business.path());
    auto next = [onPictures](const docs::DocumentSnapshot &snap) {
        onPictures(BusinessPictures::fromBusinessDoc(snap.data()));
    };
    // A failing stream shows a business without pictures.
    auto error = [onPictures](const docs::DocsError &) { onPictures(BusinessPictures()); };
    return ref.addSnapshotListener(std::move(next), std::move(error));
}

// Not a coroutine itself: it copies the members into the frame of uploadLogoRun, so the running
// upload does not touch this object again. The other operations work the same way.
QCoro::Task<QString> LogoSlideshowRepository::uploadLogo(QString path) const {
    return uploadLogoRun(m_firestore->doc(m_business.path()), m_business, m_requests, m_texts, std::move(path));
}

QCoro::Task<QString> LogoSlideshowRepository::removeLogo() const {
    return removeLogoRun(m_firestore->doc(m_business.path()), m_requests, m_texts);
}

QCoro::Task<QString> LogoSlideshowRepository::uploadSlides(QStringList files, PrepareSlide prepare) const {
    return uploadSlidesRun(m_firestore->doc(m_business.path()), m_business, m_requests, m_texts, std::move(files),
                           std::move(prepare));
}

// The address must be passed exactly as the document stores it, or the list entry will not match.
QCoro::Task<QString> LogoSlideshowRepository::removeSlide(QString address) const {
    return removeSlideRun(m_firestore->doc(m_business.path()), m_requests, m_texts, std::move(address));
}

QCoro::Task<QString> LogoSlideshowRepository::saveReordered(QStringList order) const {
    return saveOrderRun(m_firestore, m_firestore->doc(m_business.path()), m_texts, std::move(order));
}

// The 6 is written into the texts and does not follow kMaxSlides, so both have to change together.
QString LogoSlideshowRepository::slideshowFullText() const {
    return pick(m_texts, {QStringLiteral("Slideshow može imati maksimalno 6 slika."),
                          QStringLiteral("Slideshow can have a maximum of 6 images."),
                          {},
                          {}});
}

QString LogoSlideshowRepository::tooManyChosenText(int remaining) const {
    const QString n = QString::number(remaining);
    return pick(m_texts, {QStringLiteral("Možeš dodati još najviše ") + n + QStringLiteral(" slika."),
                          QStringLiteral("You can add at most ") + n + QStringLiteral(" more images."),
                          {},
                          {}});
}

QString LogoSlideshowRepository::logoUploadErrorText(const QString &error) const {
    return logoUploadError(m_texts, error);
}

QString LogoSlideshowRepository::slideshowUploadErrorText(const QString &error) const {
    return slideshowUploadError(m_texts, error);
}

// Keeps the wanted order for slides still stored, then appends stored slides the order does not
// mention; duplicates are dropped. Order c, a, x, a with stored a, b, c gives c, a from the first
// loop and c, a, b after the second.
QStringList LogoSlideshowRepository::mergedOrder(const QStringList &order, const QStringList &stored) {
    QStringList out;
    for (const QString &address : order)
        if (stored.contains(address) && !out.contains(address)) out.append(address);
    for (const QString &address : stored)
        if (!out.contains(address)) out.append(address);
    return out;
}

}  // namespace pictures
