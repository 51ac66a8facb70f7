#pragma once

#include "core/media/image_utils.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

class QPushButton;

namespace core::detail {

// The crop frame: the picture under a pan-and-zoom transform, clipped to a 16:9 frame on black.
// Dragging moves it, the wheel zooms around the pointer; when a gesture ends the picture snaps
// back so that it covers the whole frame.
class CropViewport : public QWidget {
    Q_OBJECT
public:
    explicit CropViewport(QImage image, QWidget *parent = nullptr);

    const CropTransform &transform() const { return m_transform; }
    // The frame's size from the last layout; none before the first one.
    std::optional<QSizeF> viewport() const { return m_viewport; }
    QRectF frameRect() const;
    DesktopCropSelection selection() const;

    // Small: the frame takes whatever room the dialog leaves it.
    QSize sizeHint() const override { return QSize(320, 180); }
    QSize minimumSizeHint() const override { return QSize(160, 90); }

signals:
    void laidOut();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void ensureInitialTransform();
    void clampTransform();

    QImage m_image;
    CropTransform m_transform;
    std::optional<QSizeF> m_viewport;
    bool m_dragging = false;
    QPointF m_lastPos;
};

// The modal slideshow crop dialog's content: title, hint, the crop frame and "Odustani" /
// "Primijeni". It closes its dialog with the selection (a QRectF in image pixels) or nothing.
class DesktopSlideshowCropDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1100;
    static constexpr int kMaxHeight = 860;
    static constexpr int kPadding = 20;

    explicit DesktopSlideshowCropDialog(QImage image, QWidget *parent = nullptr);

    CropViewport *viewport() const { return m_viewport; }
    // The content's height in a window of `windowHeight`: the dialog as tall as the window allows,
    // up to 860, with 24 pixels above and below.
    static int contentHeight(int windowHeight);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitTo(int windowHeight);

    CropViewport *m_viewport;
    QPushButton *m_apply;
};

}  // namespace core::detail
