/*
 * Lets the user frame a picture for the slideshow and turns the framing into an image ready for
 * upload. The picture is decoded off the calling thread and shown by CropViewport in a modal
 * dialog; the dialog answers with a rectangle in image pixels, which is cut out, written to a file
 * and then compressed. CropViewport places image point p at p * scale + (tx, ty) inside the frame
 * and leaves the limits to CropGeometry. Its transform has a meaning only after a layout has set
 * m_viewport, so painting, dragging and zooming do nothing before that.
 */
#include "core/media/desktop_slideshow_crop_dialog.h"

#include "platform/ui/modal_overlay.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace core {

namespace detail {

CropViewport::CropViewport(QImage image, QWidget *parent) : QWidget(parent), m_image(std::move(image)) {
    setObjectName(QStringLiteral("slideshowCropFrame"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::OpenHandCursor);
}

QRectF CropViewport::frameRect() const { return CropGeometry::frameRect(QSizeF(size())); }

// Before the first layout the frame counts as 0 x 0 and the selection shrinks to 1 x 1 pixel, so
// callers should test viewport() first, as the apply handler does.
DesktopCropSelection CropViewport::selection() const {
    return CropGeometry::buildSelection(m_transform, m_viewport.value_or(QSizeF()), m_image.size());
}

void CropViewport::ensureInitialTransform() {
    const QSizeF frame = frameRect().size();
    // An empty frame, as in a widget squeezed to nothing, keeps the earlier transform. Any real
    // change of size discards the user's panning and zoom, because the offsets are in pixels of
    // the old frame.
    if (frame.isEmpty() || (m_viewport && *m_viewport == frame)) return;
    // A new frame size (the first layout, or the window was resized): centred cover again.
    m_viewport = frame;
    m_transform = CropGeometry::initialTransform(frame, m_image.size());
}

void CropViewport::clampTransform() {
    if (!m_viewport) return;
    m_transform = CropGeometry::clampTransform(m_transform, *m_viewport, m_image.size());
}

void CropViewport::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Must be read before ensureInitialTransform(), which sets m_viewport. As m_viewport is never
    // reset, laidOut() is emitted once in the widget's life.
    const bool first = !m_viewport;
    ensureInitialTransform();
    update();
    if (first && m_viewport) emit laidOut();
}

void CropViewport::paintEvent(QPaintEvent *) {
    if (!m_viewport) return;
    QPainter p(this);
    const QRectF frame = frameRect();
    p.fillRect(frame, Qt::black);
    // The clip is set while the painter still uses widget coordinates; after the translate and
    // scale the same rectangle would mean another area.
    p.setClipRect(frame);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Translating before scaling keeps tx and ty in frame pixels, whatever the zoom.
    p.translate(frame.topLeft() + QPointF(m_transform.tx, m_transform.ty));
    p.scale(m_transform.scale, m_transform.scale);
    p.drawImage(QPointF(0, 0), m_image);
}

void CropViewport::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_viewport) return QWidget::mousePressEvent(event);
    m_dragging = true;
    m_lastPos = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void CropViewport::mouseMoveEvent(QMouseEvent *event) {
    // A drag starts only after a layout, so m_dragging also guarantees that m_viewport can be
    // dereferenced below.
    if (!m_dragging) return QWidget::mouseMoveEvent(event);
    const QPointF delta = event->position() - m_lastPos;
    m_lastPos = event->position();
    CropTransform moved = m_transform;
    moved.tx += delta.x();
    moved.ty += delta.y();
    // Movement past the limit is dropped, not saved up: when the pointer turns back, the picture
    // follows at once. The limit leaves some slack, which the release removes.
    m_transform = CropGeometry::limitDuringGesture(moved, *m_viewport, m_image.size());
    update();
}

void CropViewport::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_dragging || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    clampTransform();
    update();
}

void CropViewport::wheelEvent(QWheelEvent *event) {
    if (!m_viewport) return;
    // Qt reports 120 units for a common wheel notch. Finer devices give fractions: 60 units are
    // half a step, a factor of about 1.095. Purely horizontal scrolling gives 0.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    // Zoom around the pointer: the picture's point under it stays under it.
    const QPointF at = event->position() - frameRect().topLeft();
    CropTransform zoomed = m_transform;
    const double cover = CropGeometry::coverScale(*m_viewport, m_image.size());
    // Clamped before the ratio is taken: at either zoom limit the ratio is 1, so further wheel
    // steps do not shift the picture.
    zoomed.scale = std::clamp(m_transform.scale * std::pow(1.2, steps), cover, CropGeometry::kMaxZoom * cover);
    const double ratio = zoomed.scale / m_transform.scale;
    // With the pointer at 100, tx at -50 and a ratio of 1.2, the new tx is 100 - 150 * 1.2 = -80;
    // the pointer is then 180 pixels into the picture instead of 150, the same point at 1.2 times
    // the scale. Near the picture's edge the clamps below may still move it.
    zoomed.tx = at.x() - (at.x() - m_transform.tx) * ratio;
    zoomed.ty = at.y() - (at.y() - m_transform.ty) * ratio;
    m_transform = CropGeometry::limitDuringGesture(zoomed, *m_viewport, m_image.size());
    clampTransform();  // a wheel step is a whole gesture
    update();
    event->accept();
}

DesktopSlideshowCropDialog::DesktopSlideshowCropDialog(QImage image, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("slideshowCropContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Crop slideshow"));
    title->setObjectName(QStringLiteral("slideshowCropTitle"));
    title->setProperty("zdRole", QStringLiteral("title"));
    column->addWidget(title);
    auto *hint = new QLabel(QStringLiteral("Pomjeri i uvecaj sliku unutar 16:9 okvira da tacno odredis kadar."));
    hint->setObjectName(QStringLiteral("slideshowCropHint"));
    hint->setProperty("zdRole", QStringLiteral("subtitle"));
    hint->setWordWrap(true);
    column->addWidget(hint);
    m_viewport = new CropViewport(std::move(image));
    // The only stretch in the column: the frame gets all height that the texts and buttons leave.
    column->addWidget(m_viewport, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Odustani"));
    cancel->setObjectName(QStringLiteral("slideshowCropCancel"));
    cancel->setProperty("zdVariant", QStringLiteral("text"));
    buttons->addWidget(cancel);
    m_apply = new QPushButton(QStringLiteral("Primijeni"));
    m_apply->setObjectName(QStringLiteral("slideshowCropApply"));
    // Stays disabled until the frame has a size, as there is nothing to select before.
    m_apply->setEnabled(false);
    buttons->addWidget(m_apply);
    column->addLayout(buttons);

    connect(m_viewport, &CropViewport::laidOut, m_apply, [this] { m_apply->setEnabled(true); });
    // Closes without a rectangle, which the awaiting coroutine takes as cancelled.
    connect(cancel, &QPushButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (!m_viewport->viewport()) return;
        const DesktopCropSelection s = m_viewport->selection();
        // The selection travels as a QRectF because the dialog's result is a QVariant; its type
        // tells applying from cancelling.
        platform::ModalOverlay::closeOverlayOf(this, QRectF(s.x, s.y, s.width, s.height));
    });
}

int DesktopSlideshowCropDialog::contentHeight(int windowHeight) {
    // A window 768 high gives min(860, 720) - 40 = 680, one 1080 high gives 860 - 40 = 820. Below
    // a window height of 268 the floor of 180 holds, and the margins are no longer kept.
    return std::max(180, std::min(kMaxHeight, windowHeight - 48) - 2 * kPadding);
}

void DesktopSlideshowCropDialog::fitTo(int windowHeight) { setFixedHeight(contentHeight(windowHeight)); }

void DesktopSlideshowCropDialog::showEvent(QShowEvent *event) {
    // The dialog's window covers the application's window and follows its size: the content is
    // fitted before the dialog places its card.
    if (QWidget *w = window(); w != this) {
        // The content can be shown more than once; the filter must stay registered only once, so
        // that one resize is handled once.
        w->removeEventFilter(this);
        w->installEventFilter(this);
        fitTo(w->height());
    }
    QWidget::showEvent(event);
}

bool DesktopSlideshowCropDialog::eventFilter(QObject *watched, QEvent *event) {
    // The test against window() ignores a former host that still carries the filter. The event is
    // only observed and goes on to its receiver.
    if (event->type() == QEvent::Resize && watched == window()) fitTo(static_cast<QWidget *>(watched)->height());
    return QWidget::eventFilter(watched, event);
}

}  // namespace detail

QCoro::Task<std::optional<QString>> ImageUtils::cropSlideshowDesktop16x9(QString path, QWidget *context) {
    QPointer<QWidget> guard(context);
    const QString undecodable = QStringLiteral("Unable to decode selected image");
    const QImage upright = co_await decodeUprightOffThread(path, undecodable);
    // The context widget may have been destroyed while the decoding ran; without a host the
    // outcome is the same as cancelling.
    if (!guard) co_return std::nullopt;

    auto *content = new detail::DesktopSlideshowCropDialog(upright);
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.dismissible = false;  // a click beside it must not throw the framing away
    options.width = detail::DesktopSlideshowCropDialog::kMaxWidth;
    options.padding = detail::DesktopSlideshowCropDialog::kPadding;
    options.objectName = QStringLiteral("slideshowCropDialog");
    const QVariant result = co_await platform::showModalDialog(guard.data(), content, options);
    if (result.typeId() != QMetaType::QRectF) co_return std::nullopt;
    const QRectF r = result.toRectF();
    // The rectangle refers to the pixels of this upright image, the one shown in the dialog;
    // applied to the file as stored, it would miss whenever an orientation had been applied.
    co_return writeSlideshowCrop(upright, detail::DesktopCropSelection{r.x(), r.y(), r.width(), r.height()});
}

QCoro::Task<std::optional<QString>> ImageUtils::cropSlideshow16x9(QString path, QWidget *context) {
    co_return co_await cropSlideshowDesktop16x9(std::move(path), context);
}

// None means that the user cancelled; failures to read, decode or write arrive as exceptions.
QCoro::Task<std::optional<PreparedUploadImage>> ImageUtils::prepareSlideshowUploadImage(QWidget *context,
                                                                                        QString path) {
    const std::optional<QString> cropped = co_await cropSlideshow16x9(std::move(path), context);
    if (!cropped) co_return std::nullopt;
    const QString croppedPath = *cropped;
    // The crop already has exactly the slideshow size, so this step scales nothing and only
    // encodes. As the crop file is a PNG, JPEG loss is added just once here.
    const PreparedUploadImage prepared =
        co_await compressOffThread(croppedPath, kSlideshowWidth, kSlideshowHeight, kSlideshowQuality);
    co_return std::optional<PreparedUploadImage>(prepared);
}

}  // namespace core
