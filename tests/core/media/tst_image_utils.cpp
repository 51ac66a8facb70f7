/*
 * Checks how pictures are made ready for upload and how the 16:9 slideshow crop picks its area.
 * Fixtures are drawn in memory, encoded and written to a temporary folder, then passed by path to
 * ImageUtils; the results are decoded again and judged by size and by the colour at chosen points.
 * The crop arithmetic is tested alone through CropGeometry, and then through the real dialog with
 * synthetic mouse and wheel events. Dialog tests start runCrop(), wait for the widgets, press a
 * button and read the shared CropOutcome only once its done flag is set.
 */
#include "core/media/desktop_slideshow_crop_dialog.h"
#include "core/media/image_utils.h"
#include "core/theme/apply_app_theme.h"
#include "shared/base/app_error.h"
#include "support/await_task.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <memory>

using core::ImageUtils;
using core::PreparedUploadImage;
using core::detail::CropGeometry;
using core::detail::CropTransform;
using core::detail::DesktopCropSelection;

// Lets QTest keep a CropTransform in a data column, which passes through QVariant. The macro has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(CropTransform)

namespace {

// The preparations, awaited.
PreparedUploadImage gallery(const QString &path, int quality) {
    return testsupport::await(ImageUtils::prepareGalleryUploadImage(path, quality));
}
PreparedUploadImage logoImage(const QString &path, int quality) {
    return testsupport::await(ImageUtils::prepareLogoUploadImage(path, quality));
}

// Encodes into memory, so a test can alter the bytes, as withOrientation() does, before they reach
// a file. The quality matters for JPEG; PNG and BMP keep the pixels exact whatever it is.
QByteArray encode(const QImage &image, const char *format, int quality = 90) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A JPEG that carries the EXIF orientation tag, as cameras write it (an APP1 segment right
// after the start of the image).
QByteArray withOrientation(const QByteArray &jpeg, quint16 orientation) {
    // The length is passed because the text contains a zero byte, at which a plain C string would
    // end. "II" declares little-endian order, which is why the fields below go through le16 and
    // le32.
    QByteArray tiff("II*\0", 4);
    const auto le16 = [&](quint16 v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto le32 = [&](quint32 v) {
        le16(quint16(v & 0xffff));
        le16(quint16(v >> 16));
    };
    // Offsets count from the start of the TIFF header, and the header takes 8 bytes, so the
    // directory follows directly.
    le32(8);       // first directory
    le16(1);       // one entry
    le16(0x0112);  // orientation
    le16(3);       // SHORT
    le32(1);
    le16(orientation);
    // The value field of an entry is always 4 bytes wide, so a 2-byte SHORT is padded with two
    // more.
    le16(0);
    le32(0);  // no next directory
    QByteArray app1("\xFF\xE1", 2);
    // The segment length counts its own 2 bytes and the 6 of the Exif mark, but not the FF E1
    // marker. With 8 + 2 + 12 + 4 = 26 bytes of TIFF it is 34. Unlike the TIFF part it is written
    // high byte first, as JPEG requires.
    const quint16 length = quint16(2 + 6 + tiff.size());
    app1.append(char(length >> 8)).append(char(length & 0xff));
    app1.append(QByteArray("Exif\0\0", 6)).append(tiff);
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// Red left half, blue right half: where red ends up tells the orientation.
QImage halves(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h, Qt::red);
    // The blue part takes the remainder, so an odd width leaves no unpainted column: of 5 pixels,
    // 2 are red and 3 blue.
    p.fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    return image;
}

// Naming the format makes the load fail for anything but a JPEG. A failed load leaves a null image
// of size 0 x 0, which the size checks of the callers then catch.
QImage decoded(const PreparedUploadImage &prepared) {
    QImage image;
    image.loadFromData(prepared.bytes, "JPEG");
    return image;
}

// JPEG shifts colours slightly, so each channel may differ by up to 39. The fixture colours lie
// much further apart: its green has a red value of 30, pure red has 255.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// 1600 x 1200: a red band on top, a blue one at the bottom, green between with a white circle in
// the middle. A centred 16:9 cover crop shows neither band.
QImage cropFixture() {
    // The centred crop is 1600 x 900 and covers y from 150 to 1050, while the bands end at 100 and
    // begin at 1100. Red at the top of a result therefore proves that the crop was moved up.
    QImage image(1600, 1200, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 1600, 1200, QColor(30, 160, 60));
    p.fillRect(0, 0, 1600, 100, Qt::red);
    p.fillRect(0, 1100, 1600, 100, Qt::blue);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(800, 600), 250, 250);
    p.setPen(QPen(Qt::black, 6));
    for (int x = 0; x <= 1600; x += 200) p.drawLine(x, 100, x, 1100);
    return image;
}

// Shared by the running coroutine and the test that polls it. After a cancelled crop, path and
// error both stay empty, so done is the only sign that it has ended.
struct CropOutcome {
    bool done = false;
    std::optional<QString> path;
    std::optional<PreparedUploadImage> prepared;
    QString error;
};

// Parameters are taken by value because the coroutine goes on after the call has returned; the
// shared pointer keeps the outcome alive even if a failed check ends the test early. Callers drop
// the task, so an exception is turned into text here, where they can still read it.
QCoro::Task<void> runCrop(QString path, QWidget *context, bool prepare, std::shared_ptr<CropOutcome> out) {
    try {
        if (prepare) out->prepared = co_await ImageUtils::prepareSlideshowUploadImage(context, path);
        else out->path = co_await ImageUtils::cropSlideshow16x9(path, context);
    } catch (const std::exception &e) {
        out->error = base::AppError::textOf(e);
    }
    // Set last, on success and on failure alike, so whoever sees it true also sees the final path,
    // picture or error.
    out->done = true;
}

// button is the one that caused the event, buttons those held down afterwards. A move therefore
// passes NoButton with the left one held, and a release passes the left button with none held.
// sendEvent() delivers before it returns, so the event can live on the stack.
void send(QWidget *w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void drag(QWidget *w, QPointF from, QPointF by) {
    send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Moves in ten equal steps, as a hand would: a drag by 2000 arrives as moves of 200 each. The
    // release comes at the last point and adds no further movement.
    for (int i = 1; i <= 10; ++i) send(w, QEvent::MouseMove, from + by * (i / 10.0), Qt::NoButton, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton);
}

void wheel(QWidget *w, QPointF at, int steps) {
    // One notch of a usual wheel is an angle delta of 120, so 3 steps send 360. The pixel delta is
    // left empty, as with a plain mouse.
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

}  // namespace

class TstImageUtils : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_temp;

    // Writes a fixture into the folder of the current test and returns its path. The file is
    // closed when f goes out of scope, so its content is complete before the caller passes the
    // path on.
    QString file(const QString &name, const QByteArray &bytes) {
        const QString path = QDir(m_temp->path()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private slots:
    void initTestCase() { core::applyAppTheme(false); }
    void init() {
        m_temp = std::make_unique<QTemporaryDir>();
        // On Unix, Qt takes its temporary folder from TMPDIR, so cropped files land beside the
        // fixtures. cropDialog() relies on this to find them, and to see that cancelling leaves
        // none.
        qputenv("TMPDIR", m_temp->path().toLocal8Bit());
    }
    void cleanup() { qunsetenv("TMPDIR"); }

    // Made smaller to the bound of the use, never larger, proportions kept.
    void bounds_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<bool>("logo");
        QTest::addColumn<QSize>("expected");
        // The longer side is held to 1920 for the gallery and 512 for a logo: 4000 x 3000 is
        // scaled by 0.48 to 1920 x 1440, or by 0.128 to 512 x 384.
        QTest::newRow("photo for the gallery") << QSize(4000, 3000) << false << QSize(1920, 1440);
        QTest::newRow("photo for a logo") << QSize(4000, 3000) << true << QSize(512, 384);
        QTest::newRow("portrait for the gallery") << QSize(3000, 4000) << false << QSize(1440, 1920);
        QTest::newRow("small stays small") << QSize(300, 200) << false << QSize(300, 200);
        // Scaling by 512 / 3000 would leave a height of 0.17, which is held to one pixel so that
        // the picture does not become empty.
        QTest::newRow("thin line keeps a pixel") << QSize(3000, 1) << true << QSize(512, 1);
    }
    void bounds() {
        QFETCH(QSize, source);
        QFETCH(bool, logo);
        QImage image(source, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        const QString path = file(QStringLiteral("in.png"), encode(image, "png"));
        const PreparedUploadImage prepared = logo ? logoImage(path, 75) : gallery(path, 65);
        // FF D8 opens every JPEG. The source is a PNG, so this shows that the picture was encoded
        // anew, even where its size did not change.
        QVERIFY(prepared.bytes.startsWith("\xFF\xD8"));
        QCOMPARE(prepared.extension, QStringLiteral("jpg"));
        QCOMPARE(prepared.contentType, QStringLiteral("image/jpeg"));
        QTEST(decoded(prepared).size(), "expected");
    }

    // The EXIF orientation is applied to the pixels before the bound, and not left in the output.
    void exifOrientation_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<QPoint>("redAt");
        QTest::newRow("upright") << 1 << QSize(512, 256) << QPoint(10, 128);
        // The 1000 x 500 source becomes 500 x 1000 when turned, and then 256 x 512 under the logo
        // bound. A clockwise turn carries the left half to the top, so red is looked for near y =
        // 10.
        QTest::newRow("rotated 90 clockwise") << 6 << QSize(256, 512) << QPoint(128, 10);
        QTest::newRow("rotated 90 anticlockwise") << 8 << QSize(256, 512) << QPoint(128, 500);
        QTest::newRow("upside down") << 3 << QSize(512, 256) << QPoint(500, 128);
    }
    void exifOrientation() {
        QFETCH(int, orientation);
        QFETCH(QPoint, redAt);
        const QByteArray jpeg = withOrientation(encode(halves(1000, 500), "jpeg"), quint16(orientation));
        const PreparedUploadImage prepared = logoImage(file("photo.jpg", jpeg), 90);
        const QImage out = decoded(prepared);
        QTEST(out.size(), "expected");
        QVERIFY2(near(out.pixelColor(redAt), Qt::red), qPrintable(out.pixelColor(redAt).name()));
        // Read again with orientation applied: nothing turns it any further.
        QBuffer buffer(const_cast<QByteArray *>(&prepared.bytes));
        QImageReader reader(&buffer);
        // A reader ignores the orientation tag unless asked to apply it. Had tag 6 survived in the
        // output, this read would give 512 x 256 instead of 256 x 512.
        reader.setAutoTransform(true);
        QCOMPARE(reader.read().size(), out.size());
    }

    // A large picture is prepared on a worker thread: the call returns at once and the event
    // loop goes on turning until the result arrives.
    void preparationLeavesTheEventLoopFree() {
        QImage image(6000, 4000, QImage::Format_RGB32);
        image.fill(QColor(200, 80, 40));
        const QString path = file(QStringLiteral("big.png"), encode(image, "png"));
        QCoro::Task<PreparedUploadImage> task = ImageUtils::prepareGalleryUploadImage(path, 65);
        // Checked before the event loop has run again, so a preparation done inside the call
        // itself would fail here.
        QVERIFY(!task.isReady());
        int turns = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
        // With an interval of 0 the timer fires whenever the loop is idle, so the count stays at 0
        // if waiting for the result blocks the thread.
        ticker.start(0);
        const PreparedUploadImage prepared = testsupport::await(std::move(task));
        QVERIFY(turns > 0);
        QCOMPARE(decoded(prepared).size(), QSize(1920, 1280));
    }

    // Quality is held to 1..100.
    void quality() {
        QImage image(400, 300, QImage::Format_RGB32);
        QPainter p(&image);
        // The gradient and the crossing lines give the encoder enough detail for the quality to
        // show in the byte count; a flat picture would hardly differ between settings.
        p.fillRect(image.rect(), QLinearGradient(0, 0, 400, 300));
        for (int i = 0; i < 400; i += 7) p.drawLine(i, 0, 400 - i, 300);
        // The painter has to let go of the image before it is encoded.
        p.end();
        const QString path = file("q.png", encode(image, "png"));
        // 0 has to give the same bytes as 1, and 150 the same as 100. The size comparisons further
        // down show that values between the limits do have an effect.
        const QByteArray q0 = gallery(path, 0).bytes;
        const QByteArray q1 = gallery(path, 1).bytes;
        const QByteArray q100 = gallery(path, 100).bytes;
        const QByteArray q150 = gallery(path, 150).bytes;
        QCOMPARE(q0, q1);
        QCOMPARE(q150, q100);
        QVERIFY(q1.size() < gallery(path, 65).bytes.size());
        QVERIFY(gallery(path, 65).bytes.size() < q100.size());
    }

    // Transparent parts come out white, not black.
    void transparencyOnWhite() {
        QImage image(64, 64, QImage::Format_ARGB32);
        // Transparent pixels hold zero in the colour channels too, so merely dropping the alpha,
        // which JPEG cannot store, would turn them black. At 64 x 64 the picture is under the logo
        // bound and keeps its coordinates.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.fillRect(16, 16, 32, 32, Qt::blue);
        p.end();
        const QImage out = decoded(logoImage(file("logo.png", encode(image, "png")), 90));
        QVERIFY(near(out.pixelColor(2, 2), Qt::white));
        QVERIFY(near(out.pixelColor(32, 32), Qt::blue));
    }

    void formatsAndFailures() {
        // WebP comes from an optional Qt plugin, so it is tested only where the plugin is
        // installed.
        if (QImageWriter::supportedImageFormats().contains("webp")) {
            const QString webp = file("a.webp", encode(halves(80, 40), "webp"));
            QCOMPARE(decoded(gallery(webp, 70)).size(), QSize(80, 40));
        }
        const QString bmp = file("a.bmp", encode(halves(80, 40), "bmp"));
        QCOMPARE(decoded(gallery(bmp, 70)).size(), QSize(80, 40));

        // The name claims a JPEG but the content is text, so the failure has to come from decoding
        // and not from the extension.
        const QString text = file("notes.jpg", "this is not a picture");
        try {
            gallery(text, 70);
            QFAIL("decoded a text file");
        } catch (const base::AppError &e) {
            QCOMPARE(e.text(), QStringLiteral("Exception: Odabrani fajl nije podržana slika."));
        }
        QVERIFY_THROWS_EXCEPTION(base::AppError, gallery(m_temp->filePath("missing.png"), 70));
    }

    // The 16:9 frame inside the room the dialog leaves: never wider or taller than 16:9.
    void frameRect_data() {
        QTest::addColumn<QSizeF>("available");
        QTest::addColumn<QRectF>("frame");
        QTest::newRow("exact") << QSizeF(1600, 900) << QRectF(0, 0, 1600, 900);
        // The height decides: 450 x 16 / 9 = 800 wide, centred with (1600 - 800) / 2 = 400 on each
        // side. In the narrow row the width decides, giving 450 high and 225 above.
        QTest::newRow("low window") << QSizeF(1600, 450) << QRectF(400, 0, 800, 450);
        QTest::newRow("narrow") << QSizeF(800, 900) << QRectF(0, 225, 800, 450);
    }
    void frameRect() {
        QFETCH(QSizeF, available);
        QTEST(CropGeometry::frameRect(available), "frame");
    }

    // From a transform to the chosen area: the initial cover, zoom and snap-back, all on a
    // 4000 x 3000 picture in a 1600 x 900 frame (cover scale 0.4).
    void selection_data() {
        QTest::addColumn<CropTransform>("gesture");  // applied after the initial transform; scale 0 = none
        QTest::addColumn<QRectF>("selection");
        // Cover takes the larger of 1600 / 4000 = 0.4 and 900 / 3000 = 0.3. The picture is then
        // 1600 x 1200 on screen and sits at ty = -150, which is 150 / 0.4 = 375 source pixels
        // down.
        QTest::newRow("initial: centred cover") << CropTransform{0, 0, 0} << QRectF(0, 375, 4000, 2250);
        QTest::newRow("zoomed out snaps back to cover") << CropTransform{0.1, 0, -150} << QRectF(0, 375, 4000, 2250);
        QTest::newRow("dragged past the top snaps to the edge")
            << CropTransform{0.4, 300, 200} << QRectF(0, 0, 4000, 2250);
        // The lowest allowed ty is 900 - 1200 = -300, so -5000 is pulled back to it and the area
        // starts at 300 / 0.4 = 750.
        QTest::newRow("dragged past the bottom") << CropTransform{0.4, 0, -5000} << QRectF(0, 750, 4000, 2250);
        // The area is the frame divided by the scale: 1600 / 0.8 = 2000 wide, starting at 800 /
        // 0.8 = 1000.
        QTest::newRow("zoomed in twice") << CropTransform{0.8, -800, -600} << QRectF(1000, 750, 2000, 1125);
        // Scale 10 is held to 4 x 0.4 = 1.6. The offsets are then exactly the far corner, since
        // 1600 - 4000 x 1.6 = -4800.
        QTest::newRow("zoom held to four times cover")
            << CropTransform{10, -4800, -2700} << QRectF(3000, 1687.5, 1000, 562.5);
    }
    void selection() {
        QFETCH(CropTransform, gesture);
        const QSizeF frame(1600, 900);
        const QSize image(4000, 3000);
        CropTransform t = CropGeometry::initialTransform(frame, image);
        QCOMPARE(t.scale, 0.4);
        if (gesture.scale > 0) t = CropGeometry::clampTransform(gesture, frame, image);
        const DesktopCropSelection s = CropGeometry::buildSelection(t, frame, image);
        QTEST(QRectF(s.x, s.y, s.width, s.height), "selection");
    }

    // While a gesture lasts the picture may go 500 pixels past the frame, no further.
    void gestureSlack() {
        const QSizeF frame(1600, 900);
        const QSize image(4000, 3000);
        // At rest tx may be at most 0 and ty at least -300. With the slack of 500 the limits are
        // 500 and -800, and both given offsets lie beyond them.
        CropTransform t = CropGeometry::limitDuringGesture({0.4, 900, -2000}, frame, image);
        QCOMPARE(t.tx, 500.0);
        QCOMPARE(t.ty, 900.0 - 1200.0 - 500.0);
        // The slack applies to the position only; the scale may not fall below cover even while
        // the gesture lasts.
        t = CropGeometry::limitDuringGesture({0.01, 0, 0}, frame, image);
        QCOMPARE(t.scale, 0.4);
    }

    // The crop dialog over a window: what the user does with the picture decides what is cut.
    void cropDialog_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QColor>("topLeft");  // invalid: cancelled
        QTest::newRow("centred cover") << QSize(1200, 800) << "" << QColor(30, 160, 60);
        QTest::newRow("dragged far down snaps to the top edge") << QSize(1200, 800) << "drag" << QColor(Qt::red);
        QTest::newRow("zoomed into the middle") << QSize(1200, 800) << "zoom" << QColor(30, 160, 60);
        QTest::newRow("low window keeps 16:9") << QSize(1200, 420) << "" << QColor(30, 160, 60);
        QTest::newRow("narrow window") << QSize(900, 700) << "" << QColor(30, 160, 60);
        QTest::newRow("cancelled") << QSize(1200, 800) << "cancel" << QColor();
    }
    void cropDialog() {
        QFETCH(QSize, window);
        QFETCH(QString, gesture);
        QFETCH(QColor, topLeft);
        QWidget host;
        host.resize(window);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QString source = file("slide.png", encode(cropFixture(), "png"));

        auto out = std::make_shared<CropOutcome>();
        // The task is dropped on purpose: the dialog has to stay open while the test works on it,
        // and the result arrives through out.
        runCrop(source, &host, false, out);
        auto *dialog = testsupport::waitForWidget<core::detail::DesktopSlideshowCropDialog>(
            QStringLiteral("slideshowCropContent"));
        QVERIFY(dialog);
        core::detail::CropViewport *frame = dialog->viewport();
        // The transform is optional and may still be empty when the dialog appears, so the
        // geometry checks and the gestures wait for it.
        QVERIFY(testsupport::waitFor([&] { return frame->viewport().has_value(); }));
        // As large as the window allows up to 1100 x 860, 24 pixels from its edges.
        const QRect card = testsupport::findWidget(QStringLiteral("modalCard"))->geometry();
        QCOMPARE(card.width(), std::min(1100, window.width() - 48));
        QCOMPARE(card.height(), std::min(860, window.height() - 48));
        auto *apply = testsupport::findWidget<QPushButton>(QStringLiteral("slideshowCropApply"));
        QVERIFY(apply->isEnabled());
        const QRectF shown = frame->frameRect();
        QCOMPARE(shown.width() / shown.height(), 16.0 / 9.0);

        // 2000 pixels down is far beyond both the slack and the height of the picture. The release
        // snaps it back, so the selection read below begins at the top edge, where the red band
        // is.
        if (gesture == "drag") drag(frame, shown.center(), QPointF(0, 2000));
        if (gesture == "zoom") wheel(frame, shown.center(), 3);
        const DesktopCropSelection s = frame->selection();
        QVERIFY(std::abs(s.width / s.height - 16.0 / 9.0) < 0.01);
        // Without zoom the area is the full 1600 source pixels wide, so less than 1000 means an
        // enlargement of more than 1.6 times.
        if (gesture == "zoom") QVERIFY(s.width < 1000);

        if (window.height() < 500)
            QVERIFY(!testsupport::savePicture(&host, QStringLiteral("slideshow_crop_dialog_low_window")).isEmpty());
        QVERIFY(testsupport::click(gesture == "cancel" ? QStringLiteral("slideshowCropCancel")
                                                       : QStringLiteral("slideshowCropApply")));
        QVERIFY(testsupport::waitFor([&] { return out->done; }));
        QCOMPARE(out->error, QString());
        if (!topLeft.isValid()) {
            QVERIFY(!out->path);
            QCOMPARE(QDir(m_temp->path()).entryList({"slideshow_crop_*"}), QStringList());
            return;
        }
        QVERIFY(out->path);
        QCOMPARE(QFileInfo(*out->path).absolutePath(), QDir(m_temp->path()).absolutePath());
        QVERIFY(QFileInfo(*out->path).fileName().startsWith(QStringLiteral("slideshow_crop_")));
        const QImage cut(*out->path, "PNG");
        // The output size is fixed, however small the selected area was.
        QCOMPARE(cut.size(), QSize(1440, 810));
        // Four pixels in is about 4.4 in the source at full width, just past the grid line at x =
        // 0, which reaches to 3.
        QVERIFY2(near(cut.pixelColor(4, 4), topLeft), qPrintable(cut.pixelColor(4, 4).name()));
        // The centre is x = 720, where the black line runs, so the sample is taken 40 pixels to
        // the right, still inside the circle.
        QVERIFY(near(cut.pixelColor(760, 405), Qt::white));
    }

    // What the user sees, in both looks; the picture is left in the dialog.
    void cropDialogPicture_data() { testsupport::addLookRows(); }
    void cropDialogPicture() {
        QFETCH(bool, dark);
        core::applyAppTheme(dark);
        // Restores the light look even when a failed check returns early, so later tests do not
        // run in the dark one. Being declared before host, it acts after that window is gone.
        const auto lightAgain = qScopeGuard([] { core::applyAppTheme(false); });
        QWidget host;
        host.resize(1280, 800);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto out = std::make_shared<CropOutcome>();
        runCrop(file("slide.png", encode(cropFixture(), "png")), &host, false, out);
        auto *dialog = testsupport::waitForWidget<core::detail::DesktopSlideshowCropDialog>(
            QStringLiteral("slideshowCropContent"));
        QVERIFY(dialog);
        QVERIFY(testsupport::waitFor([&] { return dialog->viewport()->viewport().has_value(); }));
        const QString name = QStringLiteral("slideshow_crop_dialog_%1").arg(dark ? "dark" : "light");
        QVERIFY(!testsupport::savePicture(&host, name).isEmpty());
        // The dialog is closed and its end awaited before host is destroyed, since the coroutine
        // was given that window as its context.
        QVERIFY(testsupport::click(QStringLiteral("slideshowCropCancel")));
        QVERIFY(testsupport::waitFor([&] { return out->done; }));
    }

    void slideshowUpload() {
        QWidget host;
        host.resize(1200, 800);
        host.show();
        // Tag 6 makes this an upright picture of 1200 x 1600, so the whole path of orientation,
        // crop and encoding has to work on a source taller than the frame.
        const QString source = file("slide.jpg", withOrientation(encode(cropFixture(), "jpeg"), 6));
        auto out = std::make_shared<CropOutcome>();
        runCrop(source, &host, true, out);
        // The button does not exist at first and may appear disabled, so both conditions are
        // polled before the click.
        QVERIFY(testsupport::waitFor([] {
            return testsupport::findWidget(QStringLiteral("slideshowCropApply")) &&
                   testsupport::findWidget(QStringLiteral("slideshowCropApply"))->isEnabled();
        }));
        QVERIFY(testsupport::click(QStringLiteral("slideshowCropApply")));
        QVERIFY(testsupport::waitFor([&] { return out->done; }));
        QVERIFY(out->prepared);
        QVERIFY(out->prepared->bytes.startsWith("\xFF\xD8"));
        QCOMPARE(decoded(*out->prepared).size(), QSize(1440, 810));

        auto bad = std::make_shared<CropOutcome>();
        // No click follows: an undecodable file ends the crop by itself, with an error text other
        // than the one the gallery preparation gives.
        runCrop(file("bad.png", "nope"), &host, false, bad);
        QVERIFY(testsupport::waitFor([&] { return bad->done; }));
        QCOMPARE(bad->error, QStringLiteral("Exception: Unable to decode selected image"));
    }

    void roundSelection_data() {
        QTest::addColumn<QRectF>("selection");
        QTest::addColumn<QRect>("rounded");
        QTest::newRow("rounds") << QRectF(10.4, 20.6, 99.5, 50.2) << QRect(10, 21, 100, 50);
        // In a 300 x 200 picture, x = -5 moves to 0 and the width of 500 is cut to 300; from y =
        // 190 only 10 rows remain.
        QTest::newRow("held inside") << QRectF(-5, 190, 500, 50) << QRect(0, 190, 300, 10);
        // The start is held to the last pixel, 299 and 199, so that a width and height of 1 still
        // fit inside.
        QTest::newRow("at least one pixel") << QRectF(400, 400, 0, 0) << QRect(299, 199, 1, 1);
    }
    void roundSelection() {
        QFETCH(QRectF, selection);
        QTEST(CropGeometry::roundSelection({selection.x(), selection.y(), selection.width(), selection.height()},
                                           QSize(300, 200)),
              "rounded");
    }
};

ZD_REGISTER_TEST(TstImageUtils)
#include "tst_image_utils.moc"
