#pragma once

#include "core/auth/store_context.h"
#include "features/pictures/gallery_images_doc.h"
#include "features/pictures/gallery_repository.h"
#include "platform/docs/listener_registration.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace core {
class AppContext;
}

namespace pictures {

namespace detail {
class BusyOverlay;
class GalleryGrid;
}  // namespace detail

// The public gallery of one business, live: the pictures by category in a grid of three
// columns (tiles made only for the rows in view), adding several pictures at once to the category shown, deleting one
// picture, and creating and deleting categories (a category's pictures go with it). Texts in Bosnian only.
class GalleryPage : public QWidget {
    Q_OBJECT
public:
    GalleryPage(core::AppContext &context, core::StoreContext store, QString workerBaseUrl, QWidget *parent = nullptr);
    ~GalleryPage() override;

    const QString &selectedCategory() const { return m_selected; }
    bool isBusy() const { return m_busy; }
    bool hasSnapshot() const { return m_hasSnapshot; }
    const GalleryImagesDoc &document() const { return m_doc; }

    void selectCategory(const QString &name);
    QCoro::Task<void> addImages();
    QCoro::Task<void> deleteImage(QVariantMap entry);
    QCoro::Task<void> deleteCategoryAndImages(QString name);
    QCoro::Task<void> addCategoryDialog();

signals:
    // After every rebuild from a snapshot or a change of selection.
    void refreshed();
    // When an operation has reported its outcome.
    void operationFinished();

private:
    void apply(const GalleryImagesDoc &doc);
    void refresh();
    void rebuildChips();
    void rebuildGrid();
    void setBusy(bool busy);
    QCoro::Task<void> createFromDialog(QPointer<QLineEdit> field);
    // The outcome's snack bar, then operationFinished().
    void report(const QString &message);

    core::AppContext &m_context;
    core::StoreContext m_store;
    GalleryRepository m_repo;
    docs::ListenerRegistration m_registration;
    GalleryImagesDoc m_doc;
    bool m_hasSnapshot = false;
    QString m_selected = GalleryImagesDoc::kAll;
    bool m_busy = false;

    QLabel *m_totalFigure;
    QLabel *m_categoriesFigure;
    QHBoxLayout *m_chips;
    QLabel *m_listTitle;
    QLabel *m_pill;
    detail::GalleryGrid *m_gridHost;
    QWidget *m_empty = nullptr;
    QVBoxLayout *m_body;
    QPushButton *m_addButton;
    detail::BusyOverlay *m_overlay;
};

}  // namespace pictures
