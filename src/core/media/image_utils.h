#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

class QWidget;

namespace core {

// An image ready for upload: always JPEG.
struct PreparedUploadImage {
    QByteArray bytes;
    QString extension = QStringLiteral("jpg");
    QString contentType = QStringLiteral("image/jpeg");
};

namespace detail {

// The chosen area, in pixels of the upright source image.
struct DesktopCropSelection {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The pan-and-zoom state of the crop frame: the picture is scaled by `scale`, then moved by
// (tx, ty) frame pixels.
struct CropTransform {
    double scale = 1;
    double tx = 0;
    double ty = 0;
};

// The arithmetic of the slideshow crop frame, apart from any widget.
class CropGeometry {
public:
    static constexpr double kAspect = 16.0 / 9.0;
    static constexpr double kMaxZoom = 4.0;       // times the cover scale
    static constexpr double kGestureSlack = 500;  // how far a gesture may drag past the frame

    // The largest 16:9 frame inside `available`, centred. Never anything but 16:9: a wider frame
    // would select an area that is then stretched into the 16:9 result.
    static QRectF frameRect(const QSizeF &available);
    // The scale at which the picture just covers the frame.
    static double coverScale(const QSizeF &frame, const QSize &image);
    // Covering the frame, centred.
    static CropTransform initialTransform(const QSizeF &frame, const QSize &image);
    // While a gesture lasts: zoom within cover .. 4 x cover, the picture at most 500 pixels past
    // the frame on every side.
    static CropTransform limitDuringGesture(const CropTransform &t, const QSizeF &frame, const QSize &image);
    // After a gesture: the picture covers the whole frame again.
    static CropTransform clampTransform(const CropTransform &t, const QSizeF &frame, const QSize &image);
    // The area of the image that the frame shows.
    static DesktopCropSelection buildSelection(const CropTransform &t, const QSizeF &frame, const QSize &image);
    // The selection rounded to whole pixels and held inside the image (at least 1 x 1).
    static QRect roundSelection(const DesktopCropSelection &selection, const QSize &image);
};

// The result of image work done on a worker thread: the value, or the error it raised, which is
// raised again on the awaiting side.
struct PreparedOrError {
    std::optional<PreparedUploadImage> image;
    std::exception_ptr error;
};
struct DecodedOrError {
    QImage image;
    std::exception_ptr error;
};

}  // namespace detail

// Turns a picked image file into the bytes that are uploaded: decoded, turned upright by its
// EXIF orientation, made smaller to the bound of its use (never larger) and encoded as JPEG.
// The decoding, scaling and encoding (of files up to 15 MiB) run on a worker thread and are
// awaited, so the window keeps painting meanwhile; nothing is cached.
class ImageUtils {
public:
    static constexpr int kGalleryBound = 1920;
    static constexpr int kLogoBound = 512;
    static constexpr int kSlideshowWidth = 1440;
    static constexpr int kSlideshowHeight = 810;
    static constexpr int kSlideshowQuality = 70;

    // The open-file dialogs for images. The size hint is accepted and has no effect.
    static QCoro::Task<std::optional<QString>> pickSingleFromGallery(QWidget *context,
                                                                     std::optional<int> sizeHint = std::nullopt);
    static QCoro::Task<QStringList> pickMultiFromGallery(QWidget *context);

    // Gallery and chat pictures (at most 1920 x 1920) and logos and employee photos (at most
    // 512 x 512), at the caller's JPEG quality. Fail with AppError for a file that is not an
    // image; read errors pass through.
    static QCoro::Task<PreparedUploadImage> prepareGalleryUploadImage(QString path, int quality);
    static QCoro::Task<PreparedUploadImage> prepareLogoUploadImage(QString path, int quality);

    // Slideshow pictures: framed by the user in the 16:9 crop dialog, then 1440 x 810 at
    // quality 70. None when the user cancels. (Defined with the crop dialog, in the screens.)
    static QCoro::Task<std::optional<PreparedUploadImage>> prepareSlideshowUploadImage(QWidget *context, QString path);
    // The cropped picture as a PNG file in the temporary folder, or none when cancelled.
    static QCoro::Task<std::optional<QString>> cropSlideshow16x9(QString path, QWidget *context);

    // The file's picture, upright; fails with AppError carrying `undecodableMessage` when the
    // file is not an image it can decode.
    static QImage decodeUpright(const QString &path, const QString &undecodableMessage);
    // The same on a worker thread.
    static QCoro::Task<QImage> decodeUprightOffThread(QString path, QString undecodableMessage);
    // Cuts the selection out of the upright picture, resizes it to exactly 1440 x 810 and writes
    // it as "slideshow_crop_<ms>.png" in the temporary folder. The file's path.
    static QString writeSlideshowCrop(const QImage &upright, const detail::DesktopCropSelection &selection);

private:
    static PreparedUploadImage compressPathToUploadImage(const QString &path, int maxWidth, int maxHeight, int quality);
    static PreparedUploadImage compressDesktopImage(const QString &path, int maxWidth, int maxHeight, int quality);
    static detail::PreparedOrError compressCaught(QString path, int maxWidth, int maxHeight, int quality);
    static detail::DecodedOrError decodeCaught(QString path, QString undecodableMessage);
    static QCoro::Task<PreparedUploadImage> compressOffThread(QString path, int maxWidth, int maxHeight, int quality);
    static QCoro::Task<std::optional<QString>> cropSlideshowDesktop16x9(QString path, QWidget *context);
};

}  // namespace core
