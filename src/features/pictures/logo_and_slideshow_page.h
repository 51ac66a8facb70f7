#pragma once

#include "core/auth/store_context.h"
#include "features/pictures/logo_slideshow_repository.h"
#include "platform/docs/listener_registration.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QScrollArea;

namespace core {
class AppContext;
}

namespace platform {
class CircularProgress;
}

namespace pictures {

// The logo and the slideshow of one business, live from the business document: upload, replace
// and remove the logo; add (each through the 16:9 crop), remove and reorder up to six slides.
class LogoAndSlideshowPage : public QWidget {
    Q_OBJECT
public:
    LogoAndSlideshowPage(core::AppContext &context, core::StoreContext store, QString workerBaseUrl,
                         QWidget *parent = nullptr);

    const BusinessPictures &pictures() const { return m_pictures; }
    bool hasSnapshot() const { return m_hasSnapshot; }
    bool isUploadingLogo() const { return m_uploadingLogo; }
    bool isUploadingSlides() const { return m_uploadingSlides; }
    bool isSavingOrder() const { return m_savingOrder; }

    QCoro::Task<void> uploadLogo();
    QCoro::Task<void> removeLogo();
    QCoro::Task<void> addSlideshowImages(QStringList shown);
    QCoro::Task<void> removeSlide(QString address);
    QCoro::Task<void> saveReordered(QStringList order);

signals:
    void refreshed();
    // When an operation has reported its outcome (or ended without one).
    void operationFinished();

private:
    void apply(const BusinessPictures &pictures);
    void refresh();
    QWidget *buildContent();
    QWidget *logoSection();
    QWidget *slideshowSection(const QStringList &slides);
    QWidget *reorderableSlides(const QStringList &slides);
    void dropped(int from, int to);
    // The outcome's snack bar (none for an empty text), then operationFinished().
    void report(const QString &message);
    QString text(const QString &bs, const QString &en, const QString &sr = {}) const;

    core::AppContext &m_context;
    core::StoreContext m_store;
    LogoSlideshowRepository m_repo;
    docs::ListenerRegistration m_registration;
    BusinessPictures m_pictures;
    bool m_hasSnapshot = false;
    // The order of the last drop, shown until the next snapshot.
    std::optional<QStringList> m_dropOrder;
    bool m_uploadingLogo = false;
    bool m_uploadingSlides = false;
    bool m_savingOrder = false;
    QScrollArea *m_scroll;
};

}  // namespace pictures
