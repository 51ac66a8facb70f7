/*
 * Holds the arithmetic of the slideshow crop and the preparation of pictures for upload.
 * CropGeometry works on plain numbers, a scale and an offset in frame pixels, which
 * buildSelection() and roundSelection() turn into whole image pixels. The upload path decodes a
 * file upright, flattens it onto white, shrinks it to its bounds and encodes a JPEG. The
 * off-thread methods run static functions on a worker that hand back either a result or a caught
 * exception, which is rethrown in the awaiting coroutine.
 */
#include "core/media/image_utils.h"

#include "platform/desktop/clock.h"
#include "platform/desktop/file_dialogs.h"
#include "shared/base/app_error.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>

namespace core {

namespace detail {

// The largest frame of the fixed aspect that fits, centred. At 16:9, a room of 1000 x 900 is
// limited by its width: the frame is 1000 x 562.5 and starts 168.75 from the top.
QRectF CropGeometry::frameRect(const QSizeF &available) {
    const double w = std::max(0.0, std::min(available.width(), available.height() * kAspect));
    const double h = w / kAspect;
    return QRectF((available.width() - w) / 2, (available.height() - h) / 2, w, h);
}

double CropGeometry::coverScale(const QSizeF &frame, const QSize &image) {
    if (image.isEmpty()) return 1;
    // The larger ratio wins, so both sides are covered: a 2000 x 2000 picture in a 1600 x 900
    // frame needs max(0.8, 0.45) = 0.8. The smaller one would leave black bars.
    return std::max(frame.width() / image.width(), frame.height() / image.height());
}

CropTransform CropGeometry::initialTransform(const QSizeF &frame, const QSize &image) {
    const double cover = coverScale(frame, image);
    // The overhang is split evenly. In the example above the picture is 1600 x 1600 on screen, so
    // tx is 0 and ty is (900 - 1600) / 2 = -350.
    return {cover, (frame.width() - image.width() * cover) / 2, (frame.height() - image.height() * cover) / 2};
}

CropTransform CropGeometry::limitDuringGesture(const CropTransform &t, const QSizeF &frame, const QSize &image) {
    const double cover = coverScale(frame, image);
    CropTransform out = t;
    // The scale is settled first, because the offset limits depend on the scaled size.
    out.scale = std::clamp(t.scale, cover, kMaxZoom * cover);
    const double minX = frame.width() - image.width() * out.scale - kGestureSlack;
    const double minY = frame.height() - image.height() * out.scale - kGestureSlack;
    // The inner min keeps the lower bound from exceeding the upper one, which std::clamp requires;
    // it matters for an empty image, whose cover scale is 1 and whose width is 0.
    out.tx = std::clamp(t.tx, std::min(minX, kGestureSlack), kGestureSlack);
    out.ty = std::clamp(t.ty, std::min(minY, kGestureSlack), kGestureSlack);
    return out;
}

// The strict form without slack: the picture covers the whole frame afterwards. To be used when a
// gesture ends.
CropTransform CropGeometry::clampTransform(const CropTransform &t, const QSizeF &frame, const QSize &image) {
    const double cover = coverScale(frame, image);
    CropTransform out;
    out.scale = std::clamp(t.scale, cover, kMaxZoom * cover);
    // At 0 the left edges meet, at the lower bound the right edges do. Rounding can put that bound
    // a hair above 0, hence the min. In the example, ty may run from 900 - 1600 = -700 to 0.
    out.tx = std::clamp(t.tx, std::min(0.0, frame.width() - image.width() * out.scale), 0.0);
    out.ty = std::clamp(t.ty, std::min(0.0, frame.height() - image.height() * out.scale), 0.0);
    return out;
}

DesktopCropSelection CropGeometry::buildSelection(const CropTransform &t, const QSizeF &frame, const QSize &image) {
    const double w = image.width();
    const double h = image.height();
    // Guards the divisions below against a scale of zero or less.
    const double s = t.scale > 0 ? t.scale : 1;
    DesktopCropSelection sel;
    sel.x = std::clamp(-t.tx / s, 0.0, std::max(0.0, w - 1));
    sel.y = std::clamp(-t.ty / s, 0.0, std::max(0.0, h - 1));
    sel.width = std::clamp(frame.width() / s, 1.0, std::max(1.0, w - sel.x));
    sel.height = std::clamp(frame.height() / s, 1.0, std::max(1.0, h - sel.y));
    return sel;
}

QRect CropGeometry::roundSelection(const DesktopCropSelection &selection, const QSize &image) {
    const int w = std::max(0, image.width());
    const int h = std::max(0, image.height());
    const int x = w > 0 ? std::clamp(int(std::lround(selection.x)), 0, w - 1) : 0;
    const int y = h > 0 ? std::clamp(int(std::lround(selection.y)), 0, h - 1) : 0;
    // The size is limited by what is left after the rounded origin. In a picture 2000 wide, x =
    // 0.5 and width = 1999.5 round to 1 and 2000; the width is then cut to 1999, so the area stays
    // inside.
    const int sw = std::clamp(int(std::lround(selection.width)), 1, std::max(1, w - x));
    const int sh = std::clamp(int(std::lround(selection.height)), 1, std::max(1, h - y));
    return QRect(x, y, sw, sh);
}

}  // namespace detail

namespace {

const QString kUndecodable = QStringLiteral("Odabrani fajl nije podržana slika.");

QByteArray readWholeFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw base::AppError::exception(QStringLiteral("Fajl se ne može pročitati: %1 (%2)")
                                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    return file.readAll();
}

// JPEG has no transparency: transparent parts show white, as they did on a light page, instead
// of whatever colour the hidden pixels carry (mostly black).
QImage flattened(const QImage &image) {
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    // The painter must let go of the image before it is returned.
    painter.end();
    return out;
}

QByteArray encodeJpeg(const QImage &image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Values outside the range are pulled in, not refused: 0 becomes 1 and 120 becomes 100.
    writer.setQuality(std::clamp(quality, 1, 100));
    if (!writer.write(image))
        throw base::AppError::exception(
            QStringLiteral("Slika se ne može kodirati kao JPEG: %1").arg(writer.errorString()));
    return bytes;
}

}  // namespace

QImage ImageUtils::decodeUpright(const QString &path, const QString &undecodableMessage) {
    // Decoding runs on a copy in memory, so the file is closed by then. The reader sees no file
    // name and finds the format from the content, whatever the extension. The bytes must outlive
    // the buffer and the reader.
    QByteArray bytes = readWholeFile(path);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);  // applies the EXIF orientation; the result carries none
    QImage image = reader.read();
    if (image.isNull()) throw base::AppError::exception(undecodableMessage);
    return image;
}

PreparedUploadImage ImageUtils::compressDesktopImage(const QString &path, int maxWidth, int maxHeight, int quality) {
    QImage image = flattened(decodeUpright(path, kUndecodable));
    // The 1.0 prevents enlarging. A 4000 x 3000 picture with bounds of 1600 x 1600 gives min(0.4,
    // 0.533, 1) = 0.4 and becomes 1600 x 1200. The divisions rely on the decoder having refused
    // null images.
    const double scale = std::min({double(maxWidth) / image.width(), double(maxHeight) / image.height(), 1.0});
    if (scale < 1) {
        // A very thin picture must not vanish: 5000 x 2 scaled by 0.2 would round to a height of
        // 0, so it stays at 1.
        const int w = std::max(1, int(std::lround(image.width() * scale)));
        const int h = std::max(1, int(std::lround(image.height() * scale)));
        image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    PreparedUploadImage prepared;
    prepared.bytes = encodeJpeg(image, quality);
    return prepared;
}

PreparedUploadImage ImageUtils::compressPathToUploadImage(const QString &path, int maxWidth, int maxHeight,
                                                          int quality) {
    return compressDesktopImage(path, maxWidth, maxHeight, quality);
}

// Catches everything on the worker and carries it as a value. QtConcurrent passes on only
// exceptions derived from QException as they are; others would arrive as QUnhandledException and
// lose their message.
detail::PreparedOrError ImageUtils::compressCaught(QString path, int maxWidth, int maxHeight, int quality) {
    detail::PreparedOrError out;
    try {
        out.image = compressPathToUploadImage(path, maxWidth, maxHeight, quality);
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}

detail::DecodedOrError ImageUtils::decodeCaught(QString path, QString undecodableMessage) {
    detail::DecodedOrError out;
    try {
        out.image = decodeUpright(path, undecodableMessage);
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}

QCoro::Task<PreparedUploadImage> ImageUtils::compressOffThread(QString path, int maxWidth, int maxHeight, int quality) {
    // The worker gets its own copies of the arguments and calls a static function, so it shares no
    // state with the waiting coroutine.
    QFuture<detail::PreparedOrError> work =
        QtConcurrent::run(&ImageUtils::compressCaught, path, maxWidth, maxHeight, quality);
    const detail::PreparedOrError done = co_await work;
    // Must come before the image is dereferenced, which is set only when no error was caught.
    if (done.error) std::rethrow_exception(done.error);
    co_return PreparedUploadImage(*done.image);
}

QCoro::Task<QImage> ImageUtils::decodeUprightOffThread(QString path, QString undecodableMessage) {
    QFuture<detail::DecodedOrError> work = QtConcurrent::run(&ImageUtils::decodeCaught, path, undecodableMessage);
    const detail::DecodedOrError done = co_await work;
    if (done.error) std::rethrow_exception(done.error);
    co_return QImage(done.image);
}

QCoro::Task<PreparedUploadImage> ImageUtils::prepareGalleryUploadImage(QString path, int quality) {
    // One bound for both sides limits the longer side, whatever the picture's orientation.
    const PreparedUploadImage prepared = co_await compressOffThread(path, kGalleryBound, kGalleryBound, quality);
    co_return PreparedUploadImage(prepared);
}

QCoro::Task<PreparedUploadImage> ImageUtils::prepareLogoUploadImage(QString path, int quality) {
    const PreparedUploadImage prepared = co_await compressOffThread(path, kLogoBound, kLogoBound, quality);
    co_return PreparedUploadImage(prepared);
}

QString ImageUtils::writeSlideshowCrop(const QImage &upright, const detail::DesktopCropSelection &selection) {
    // The rounded area lies inside the picture; QImage::copy() would fill anything beyond it with
    // blank pixels.
    const QRect area = detail::CropGeometry::roundSelection(selection, upright.size());
    // Scaling ignores the aspect ratio to hit the slideshow size exactly; rounding to whole pixels
    // can leave the area slightly off 16:9.
    const QImage cropped =
        upright.copy(area).scaled(kSlideshowWidth, kSlideshowHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString path =
        QDir(QDir::tempPath()).filePath(QStringLiteral("slideshow_crop_%1.png").arg(platform::Clock::nowMs()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw base::AppError::exception(QStringLiteral("Fajl se ne može zapisati: %1 (%2)")
                                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    // Flushing here brings a late write failure, such as a full disk, to the caller; in the
    // destructor of QFile it would go unnoticed.
    if (!cropped.save(&file, "png") || !file.flush())
        throw base::AppError::exception(QStringLiteral("Fajl se ne može zapisati: %1 (%2)")
                                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    return path;
}

// The size hint has no influence on the choice; bounds are applied later by the methods that
// prepare an upload.
QCoro::Task<std::optional<QString>> ImageUtils::pickSingleFromGallery(QWidget *context, std::optional<int> sizeHint) {
    Q_UNUSED(sizeHint);
    const QString title = QStringLiteral("Odaberi sliku");
    co_return co_await platform::FileDialogs::instance().openImage(context, title);
}

QCoro::Task<QStringList> ImageUtils::pickMultiFromGallery(QWidget *context) {
    const QString title = QStringLiteral("Odaberi slike");
    co_return co_await platform::FileDialogs::instance().openImages(context, title);
}

}  // namespace core
