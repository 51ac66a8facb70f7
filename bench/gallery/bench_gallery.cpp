// The gallery page with 1,000 pictures of 1920 x 1440 (the size the desk uploads) over the real
// local backend, 1280 x 720: the page's work for a new snapshot of the gallery document until the
// grid is laid out, one scroll step's frame while the thumbnails arrive from the media files
// (wall-clock time), and what scrolling through all of them costs: the growth of the process's
// resident memory, its peak number of threads and the most picture requests at once.
#include "../bench_table.h"
#include "core/app_context.h"
#include "core/auth/store_context.h"
#include "features/pictures/gallery_page.h"
#include "platform/docs/model/value.h"
#include "platform/net/backend_settings.h"
#include "platform/ui/image_loader.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <malloc.h>

namespace {

const QString kPath = QStringLiteral("business_banja_luka/bench");

// A "Name:   value" line of /proc/self/status as a number (kB for the memory lines).
qint64 statusKib(const char *name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name)) return line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').first().toLongLong();
    return 0;
}
constexpr int kPictures = 1000;

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int rounds = smoke ? 2 : 20;
    const int pictures = smoke ? 60 : kPictures;

    testsupport::TestCloud cloud;
    testsupport::TestContext context(cloud);
    const QString folder = cloud.dataDir() + "/media/business_banja_luka/bench/gallery";
    QDir().mkpath(folder);
    QVariantList urls;
    const QString media = platform::BackendSettings::mediaUrl() + "/business_banja_luka/bench/gallery/";
    for (int i = 0; i < pictures; ++i) {
        QImage photo(1920, 1440, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
        photo.save(folder + QStringLiteral("/%1.jpg").arg(1700000000000LL + i), "JPEG", 70);
        urls.append(QVariantMap{
            {"url", media + QStringLiteral("%1.jpg").arg(1700000000000LL + i)},
            {"category", i % 3 == 0 ? QVariant(QStringLiteral("Kat %1").arg(i % 7)) : QVariant::fromValue(nullptr)}});
    }
    cloud.seedAll({{kPath, {{"name", "Bench"}}}, {kPath + "/gallery/images", {{"urls", urls}}}});

    core::StoreContext store;
    store.businessPath = kPath;
    pictures::GalleryPage page(context.context(), store, platform::BackendSettings::workerUrl());
    page.resize(1280, 720);
    page.show();
    if (!testsupport::waitFor([&] { return page.document().images().size() == pictures; }, 60000)) return 1;
    auto *scroll = page.findChild<QScrollArea *>(QStringLiteral("galleryScroll"));

    bench::Samples snapshot;
    for (int r = 0; r < rounds; ++r) {
        // What a new snapshot costs the page: the chips and the grid made anew and laid out (the
        // document as the listener hands it over).
        QElapsedTimer t;
        t.start();
        page.selectCategory(pictures::GalleryImagesDoc::kAll);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        snapshot.add(t.nsecsElapsed() / 1000.0);
        QApplication::processEvents();
    }
    bench::Samples frame;
    platform::ImageLoader::clearCache();
    QScrollBar *bar = scroll->verticalScrollBar();
    const qint64 rssBefore = statusKib("VmRSS:");
    int peakThreads = int(statusKib("Threads:"));
    // Through every picture, each step waiting until the pictures in view have arrived (or a
    // second has passed), so that every one is fetched and decoded once.
    while (true) {
        testsupport::waitFor([] { return platform::ImageLoader::inFlight() == 0; }, 1000);
        QApplication::processEvents();
        peakThreads = std::max(peakThreads, int(statusKib("Threads:")));
        QElapsedTimer t;
        t.start();
        const int before = bar->value();
        bar->setValue(std::min(bar->maximum(), bar->value() + 120));
        scroll->viewport()->repaint();
        frame.add(t.nsecsElapsed() / 1000.0);
        if (bar->value() == before) break;
    }
    testsupport::waitFor([] { return platform::ImageLoader::inFlight() == 0; }, 5000);
    QApplication::processEvents();
    const double grownMib = double(statusKib("VmRSS:") - rssBefore) / 1024.0;
    // What holds it: the decoded pictures the loader keeps, and the heap the allocator holds free.
    const struct mallinfo2 heap = mallinfo2();
    const double cacheMib = double(platform::ImageLoader::cachedBytes()) / (1024.0 * 1024.0);
    const double freeHeldMib = double(heap.fordblks) / (1024.0 * 1024.0);

    bench::Table table({"gallery of " + QString::number(pictures) + " pictures", "samples", "median", "p90", "goal"});
    table.add({"snapshot to laid-out grid", QString::number(snapshot.us.size()), bench::ms(snapshot.median()),
               bench::ms(snapshot.percentile(0.9)), "< 30 ms"});
    table.add({"scroll frame while thumbnails arrive", QString::number(frame.us.size()), bench::ms(frame.median()),
               bench::ms(frame.percentile(0.9)), "< 16 ms"});
    table.add(
        {"memory grown scrolling through all", "1", QString::number(grownMib, 'f', 1) + " MiB", "-", "< 200 MiB"});
    table.add({"  of it: pictures kept decoded", "1", QString::number(cacheMib, 'f', 1) + " MiB", "-",
               "<= " + QString::number(platform::ImageLoader::kCacheBytes / (1024 * 1024)) + " MiB"});
    table.add({"  heap held free by the allocator", "1", QString::number(freeHeldMib, 'f', 1) + " MiB", "-", "-"});
    table.add({"peak threads", "1", QString::number(peakThreads), "-", "bounded"});
    table.add({"peak picture requests at once", "1", QString::number(platform::ImageLoader::peakInFlight()), "-",
               "<= " + QString::number(platform::ImageLoader::kMaxInFlight)});
    table.print();
    return 0;
}
