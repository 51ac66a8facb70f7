#pragma once

#include "core/media/image_utils.h"
#include "features/pictures/business_media_requests.h"
#include "l10n/app_localizations.h"
#include "platform/docs/listener_registration.h"
#include "shared/base/business_path.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace docs {
class Firestore;
}

namespace pictures {

// What the business document shows of its pictures: the logo address and the slides, read as
// every reader of the business document reads them.
struct BusinessPictures {
    QString logoUrl;
    QStringList slides;

    bool hasLogo() const { return !logoUrl.trimmed().isEmpty(); }
    static BusinessPictures fromBusinessDoc(const QVariantMap &data);
};

// What an add of slideshow pictures may take, decided before anything is uploaded.
struct SlideshowAddPlan {
    static constexpr int kMaxSlides = 6;

    int remaining = 0;     // room left for the slides shown
    QStringList kept;      // the first `remaining` files, in the dialog's order
    bool trimmed = false;  // more files were chosen than there is room for

    static bool isFull(int shownSlides) { return shownSlides >= kMaxSlides; }
    static SlideshowAddPlan of(int shownSlides, const QStringList &picked);
};

// The logo and the slideshow of one business: the objects in the worker's "logo" and
// "slideshow" folders, their addresses in the business document ("lg", "sl", stamped "ua").
// Each operation reports its outcome as the text to show (in the language of `texts`), and
// fails never. A removed logo also clears the older "logoUrl" and a removed slide also leaves
// the older "slideshowImages", so that neither shows again through them once its object is
// gone. A new order is written on a fresh read: the slides stored meanwhile keep their place
// after the ordered ones, and slides removed meanwhile do not come back.
class LogoSlideshowRepository {
public:
    static constexpr int kLogoQuality = 75;

    // Prepares one chosen file as a slide: the crop dialog and the encoding; none when the
    // user cancels the crop.
    using PrepareSlide = std::function<QCoro::Task<std::optional<core::PreparedUploadImage>>(QString path)>;

    LogoSlideshowRepository(docs::Firestore &firestore, base::BusinessPath business, QString workerBaseUrl,
                            std::shared_ptr<const l10n::AppLocalizations> texts);

    docs::ListenerRegistration listen(std::function<void(const BusinessPictures &)> onPictures) const;

    QCoro::Task<QString> uploadLogo(QString path) const;
    QCoro::Task<QString> removeLogo() const;
    // Uploads the files of a plan one after another and adds them to "sl" in one write.
    QCoro::Task<QString> uploadSlides(QStringList files, PrepareSlide prepare) const;
    QCoro::Task<QString> removeSlide(QString address) const;
    QCoro::Task<QString> saveReordered(QStringList order) const;

    // The messages that are not an operation's outcome.
    QString slideshowFullText() const;
    QString tooManyChosenText(int remaining) const;
    // "Logo upload greška: …" for a failure before the upload ran (the file dialog).
    QString logoUploadErrorText(const QString &error) const;
    QString slideshowUploadErrorText(const QString &error) const;

    // The order to store: the addresses of `order` still stored, then the stored ones it lacks.
    static QStringList mergedOrder(const QStringList &order, const QStringList &stored);

private:
    docs::Firestore *m_firestore;
    base::BusinessPath m_business;
    BusinessMediaRequests m_requests;
    std::shared_ptr<const l10n::AppLocalizations> m_texts;
};

}  // namespace pictures
