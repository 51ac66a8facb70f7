// The pictures screens against the real backend and its image worker, offscreen: the hub's
// figures, its error view and its refresh when an editor closes; the gallery by category with
// adding, deleting and the category dialogs; the logo and slideshow page with the real crop
// dialog, its limit and a drag; and the way there from the settings tab. Pictures of each.

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "core/theme/apply_app_theme.h"
#include "features/pictures/business_media_requests.h"
#include "features/pictures/gallery_grid.h"
#include "features/pictures/gallery_page.h"
#include "features/pictures/logo_and_slideshow_page.h"
#include "features/pictures/pictures_settings_page.h"
#include "features/pictures/pictures_ui_kit.h"
#include "platform/desktop/file_dialogs.h"
#include "platform/net/backend_settings.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/reorderable_list.h"
#include "platform/ui/router.h"
#include "platform/ui/snackbar.h"
#include "support/await_task.h"
#include "support/desk_app.h"
#include "support/test_accounts.h"
#include "support/test_cloud.h"
#include "support/test_context.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/ui_test_helpers.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace testsupport;
using pictures::BusinessMediaFolder;

namespace {

// The gallery is a document of its own below the business, while the logo and the slides are
// fields of the business document itself, so the tests seed and read the two separately.
const QString kGallery = kAlpha + "/gallery/images";

// The file dialogs answer with what the test prepared, and count how often they were opened.
class PickedFiles : public platform::FileDialogs {
public:
    // Empty stands for a dialog the user cancelled. The answer is read when the dialog opens, so a
    // test must set it before the click.
    std::optional<QString> single;
    // An empty list is the cancelled pick of several files; it is also the state each test starts
    // with.
    QStringList multi;
    // Counts the two open dialogs together, so a test compares it with a value taken just before
    // the click.
    int opened = 0;
    QCoro::Task<std::optional<QString>> openImage(QWidget *, QString) override {
        ++opened;
        co_return single;
    }
    QCoro::Task<QStringList> openImages(QWidget *, QString) override {
        ++opened;
        co_return multi;
    }
    // Answers as if cancelled and is left out of the count, which is about opening only.
    QCoro::Task<std::optional<QString>> saveLocation(QWidget *, QString, QString, QStringList) override {
        co_return std::nullopt;
    }
};

// A missing document gives an empty map, so a list read from it has size 0 and a wait can poll
// before the document exists.
QVariantMap fieldsOf(TestCloud &cloud, const QString &path) {
    const auto doc = cloud.read(path);
    return doc ? doc->fields : QVariantMap();
}

// Takes the first top-level window that has a current snackbar. Without one the result is an empty
// string, which a test can also use to check that nothing was said. An earlier message may still
// be showing, so clear it before the step whose message is checked.
QString snackText() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (platform::Snackbar *s = platform::Snackbar::current(w)) return s->text();
    return {};
}

}  // namespace

// Qt Test calls init() before and cleanup() after each test slot, so every slot gets its own
// cloud, signed-in context, file folder and file dialogs. A slot seeds documents, puts a page up
// with show(), and then checks both what the page displays and what reached the cloud.
class TestPicturesScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TestCloud> m_cloud;
    // Built on *m_cloud, so it has to be destroyed before the cloud.
    std::unique_ptr<TestContext> m_ctx;
    // Replaced by each show(), which destroys the former window; don't use a page pointer from an
    // earlier show() after that.
    std::unique_ptr<platform::Navigator> m_nav;
    std::unique_ptr<QTemporaryDir> m_files;
    // A plain view of the object handed to FileDialogs::setInstance(), which owns it. Good from
    // init() until cleanup() replaces the instance.
    PickedFiles *m_picked = nullptr;

    core::AppContext &ctx() { return m_ctx->context(); }
    // Dereferences an optional, which is sound only because init() waits for the selected store
    // before any slot runs.
    core::StoreContext store() { return *ctx().session().selectedStore(); }

    // Puts the page above an empty one, so it isn't the bottom of the stack. The size is fixed
    // before showing, because the number of gallery tiles in view and the saved pictures depend on
    // it.
    template <class Page>
    Page *show(Page *page) {
        m_nav = std::make_unique<platform::Navigator>();
        m_nav->resize(1280, 720);
        m_nav->push(new QWidget);
        m_nav->push(page);
        m_nav->show();
        return page;
    }

    // Writes a one-coloured JPEG into the test's temporary folder. The same name overwrites the
    // earlier file, so files picked together need different names.
    QString imageFile(const QString &name, Qt::GlobalColor colour, QSize size = QSize(320, 200)) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_files->filePath(name);
        image.save(path, "JPEG");
        return path;
    }

    // A stored object in the business's folder.
    QString upload(BusinessMediaFolder folder, Qt::GlobalColor colour) {
        // The counter runs on across slots, so neither the file nor the object name repeats within
        // a run: the first call makes up1.jpg and 1700000000001.jpg.
        static int n = 0;
        const QString path = imageFile(QStringLiteral("up%1.jpg").arg(++n), colour, QSize(480, 300));
        const core::PreparedUploadImage image = await(core::ImageUtils::prepareGalleryUploadImage(path, 80));
        const QString name = QString::number(1700000000000LL + n) + ".jpg";
        // Goes straight to the worker and leaves the business's documents alone; the caller seeds
        // the returned string where a page should find it.
        return await(pictures::BusinessMediaRequests(platform::BackendSettings::workerUrl())
                         .upload(base::BusinessPath::parse(kAlpha), image, name, folder));
    }

    static bool allImagesSettled(QWidget *root) {
        // Only what is scrolled into view is fetched.
        for (auto *image : root->findChildren<pictures::detail::NetworkImage *>())
            if (image->isVisible() && !image->visibleRegion().isEmpty() &&
                image->state() == pictures::detail::NetworkImage::State::Loading)
                return false;
        // A broken image counts as settled too, so a picture can be taken of a page with an
        // address that doesn't answer.
        return true;
    }

    // A failed QVERIFY in here leaves this helper only: the failure is recorded and no picture is
    // saved, but the calling slot goes on with its next line.
    void picture(QWidget *page, const QString &name) {
        QVERIFY(waitFor([&] { return allImagesSettled(page); }, 10000));
        processQueued();
        savePicture(m_nav.get(), name);
    }

private slots:
    void init() {
        m_cloud = std::make_unique<TestCloud>(TestCloud::Access::Rules);
        // The owner's access entry and the business are in the cloud before the sign-in, because
        // the session picks its store from what it finds there.
        addOwner(*m_cloud, kOwner, {accessEntry(kAlpha, "owner", "slots", "Salon Alfa")});
        m_cloud->seed(kAlpha, {{"name", "Salon Alfa"}});
        m_ctx = std::make_unique<TestContext>(*m_cloud);
        QVERIFY(m_ctx->signIn(kOwner));
        // The store may arrive later than the sign-in itself, and store() relies on it being
        // there.
        QVERIFY(waitFor([&] { return ctx().session().selectedStore().has_value(); }));
        m_files = std::make_unique<QTemporaryDir>();
        auto picked = std::make_unique<PickedFiles>();
        // Taken before the move, after which the unique_ptr is null.
        m_picked = picked.get();
        platform::FileDialogs::setInstance(std::move(picked));
    }
    // Takes things down from the outside in: open dialogs, the window with its pages, the file
    // dialogs, then the context and last the cloud it was built on. The light theme is set again
    // in case a slot stopped in its dark pass. The temporary folder stays until the next init()
    // replaces it.
    void cleanup() {
        platform::ModalOverlay::dismissAll();
        m_nav.reset();
        platform::FileDialogs::setInstance(nullptr);
        m_picked = nullptr;
        m_ctx.reset();
        m_cloud.reset();
        core::applyAppTheme(false);
    }

    // Nothing yet, then a business with a logo, three slides and five gallery pictures in two
    // categories; "urls" that is no list shows the error view.
    void hubFigures() {
        // Each pass sets the theme first and then builds a new page, so the page is created in the
        // theme it is pictured in.
        for (bool dark : {false, true}) {
            core::applyAppTheme(dark);
            auto *hub = show(new pictures::PicturesSettingsPage(ctx(), store()));
            // The overview is empty until the hub has loaded, and the labels below have their
            // final text only after that.
            QVERIFY(waitFor([&] { return hub->overview().has_value(); }));
            QCOMPARE(findWidget<QLabel>("picturesChipLogo", hub)->text(), QStringLiteral("Bez loga"));
            QCOMPARE(findWidget<QLabel>("picturesChipGallery", hub)->text(), QStringLiteral("Galerija: 0"));
            QVERIFY(!findWidget<pictures::detail::InfoChip>("picturesChipGallery", hub)->isHighlighted());
            QCOMPARE(findWidget<QLabel>("picturesTileLogoSubtitle", hub)->text(),
                     QStringLiteral("Dodaj logo i naslovne slike"));
            QCOMPARE(findWidget<QLabel>("picturesTileGallerySubtitle", hub)->text(),
                     QStringLiteral("Dodaj slike u galeriju"));
            picture(hub, dark ? "pictures_hub_empty_dark" : "pictures_hub_empty_light");
        }
        core::applyAppTheme(false);
        // The slides are spread over two fields, two in "sl" and one in "slideshowImages", and the
        // hub adds them up to 3. There is no "lg" field, hence "Bez loga" although there are
        // slides.
        m_cloud->seed(kAlpha, {{"name", "Salon Alfa"},
                               {"sl", QVariantList{"https://c/1.jpg", "https://c/2.jpg"}},
                               {"slideshowImages", QVariantList{"https://c/3.jpg"}}});
        // Names are trimmed before they are counted, so "A" and " A " are one category and "B" the
        // second. The blank and the empty name make none. All five pictures still count, which
        // gives 5 and 2.
        const QVariantList five{
            QVariantMap{{"url", "u1"}, {"category", "A"}}, QVariantMap{{"url", "u2"}, {"category", " A "}},
            QVariantMap{{"url", "u3"}, {"category", "B"}}, QVariantMap{{"url", "u4"}, {"category", " "}},
            QVariantMap{{"url", "u5"}, {"category", ""}}};
        m_cloud->seed(kGallery, {{"urls", five}});
        for (bool dark : {false, true}) {
            core::applyAppTheme(dark);
            auto *hub = show(new pictures::PicturesSettingsPage(ctx(), store()));
            QVERIFY(waitFor([&] { return hub->overview().has_value(); }));
            QCOMPARE(findWidget<QLabel>("picturesTileLogoSubtitle", hub)->text(),
                     QString::fromUtf8("Bez loga • 3 slika"));
            QCOMPARE(findWidget<QLabel>("picturesTileGallerySubtitle", hub)->text(),
                     QString::fromUtf8("5 slika • 2 kategorija"));
            QCOMPARE(findWidget<QLabel>("picturesChipCategories", hub)->text(), QStringLiteral("Kategorije: 2"));
            picture(hub, dark ? "pictures_hub_filled_dark" : "pictures_hub_filled_light");
        }
        core::applyAppTheme(false);
        // A string where a list belongs has to end in the error view, not in a gallery of zero
        // pictures.
        m_cloud->seed(kGallery, {{"urls", "u1"}});
        auto *hub = show(new pictures::PicturesSettingsPage(ctx(), store()));
        QVERIFY(waitForWidget("picturesErrorText", hub));
        // Only the start is compared, since the detail after the line break isn't part of what
        // this test fixes.
        QVERIFY(findWidget<QLabel>("picturesErrorText", hub)
                    ->text()
                    .startsWith(QStringLiteral("Greška pri učitavanju slika.\n")));
        QVERIFY(!findWidget("picturesTileGallery", hub));
    }

    // Back from the logo page, the hub shows what changed meanwhile without being asked.
    void hubRefreshesWhenAnEditorCloses() {
        // The business has only a name at this point, so the hub begins with no slides, and the 1
        // further down can come only from a reload.
        auto *hub = show(new pictures::PicturesSettingsPage(ctx(), store()));
        QVERIFY(waitFor([&] { return hub->overview().has_value(); }));
        QVERIFY(click("picturesTileLogo", hub));
        auto *editor = waitForWidget<pictures::LogoAndSlideshowPage>("LogoAndSlideshowPage", m_nav.get());
        QVERIFY(editor);
        m_cloud->seed(kAlpha, {{"name", "Salon Alfa"}, {"sl", QVariantList{"https://c/1.jpg"}}});
        // Waiting until the open editor shows the new slide makes sure the change is in place
        // before going back.
        QVERIFY(waitFor([&] { return editor->pictures().slides.size() == 1; }));
        QVERIFY(click("picturesBack", editor));
        // The overview is tested before it is dereferenced, because it may be empty while the hub
        // loads again.
        QVERIFY(waitFor([&] { return hub->overview() && hub->overview()->slideshowCount == 1; }));
        QCOMPARE(findWidget<QLabel>("picturesChipSlideshow", hub)->text(), QStringLiteral("Slideshow: 1"));
        // The refreshed hub must still open its other editor.
        QVERIFY(click("picturesTileGallery", hub));
        QVERIFY(waitForWidget<pictures::GalleryPage>("GalleryPage", m_nav.get()));
    }

    // The gallery on "All" and on a category, its counts, a cancelled pick, adding to a category,
    // deleting a picture and a category, and the new-category dialog.
    void gallery() {
        const QString u1 = upload(BusinessMediaFolder::Gallery, Qt::darkCyan);
        const QString u2 = upload(BusinessMediaFolder::Gallery, Qt::darkMagenta);
        const QString u3 = upload(BusinessMediaFolder::Gallery, Qt::darkYellow);
        // Three categories come out of two sources: "Frizure" and "Lice" from the list, "Nokti"
        // only from its pictures. "Lice" has no picture, and the null category of the second
        // picture adds none. "Nokti" holds two pictures, the last of which can't be loaded.
        m_cloud->seed(
            kGallery,
            {{"urls", QVariantList{QVariantMap{{"url", u1}, {"category", "Frizure"}},
                                   QVariantMap{{"url", u2}, {"category", QVariant::fromValue(nullptr)}},
                                   QVariantMap{{"url", u3}, {"category", "Nokti"}},
                                   QVariantMap{{"url", "https://127.0.0.1:1/gone.jpg"}, {"category", "Nokti"}}}},
             {"categories", QVariantList{"Frizure", "Lice"}}});
        for (bool dark : {false, true}) {
            core::applyAppTheme(dark);
            auto *page = show(new pictures::GalleryPage(ctx(), store(), platform::BackendSettings::workerUrl()));
            QVERIFY(waitFor([&] { return page->hasSnapshot(); }));
            QCOMPARE(findWidget<QLabel>("galleryTotal", page)->text(), QStringLiteral("4"));
            QCOMPARE(findWidget<QLabel>("galleryCategoryCount", page)->text(), QStringLiteral("3"));
            picture(page, dark ? "gallery_all_dark" : "gallery_all_light");
            // The click is repeated until it succeeds, since the chip may not be ready for it yet.
            QVERIFY(waitFor([&] { return click("galleryChip:Nokti", page); }));
            // The pill counts the chosen category, 2 pictures, while the total stays at all 4.
            QCOMPARE(findWidget<QLabel>("galleryShownPill", page)->text(), QStringLiteral("2 slika"));
            QCOMPARE(findWidget<QLabel>("galleryTotal", page)->text(), QStringLiteral("4"));
            QCOMPARE(findWidget<QPushButton>("galleryAdd", page)->text(), QStringLiteral("Dodaj u \"Nokti\""));
            // Tile numbers count within the category shown: under "Nokti" tile 0 is the third
            // picture of the document and tile 1 the fourth, the one that can't be loaded.
            QVERIFY(waitFor(
                [&] {
                    auto *broken =
                        findWidget<pictures::detail::NetworkImage>("networkImage", findWidget("galleryTile:1", page));
                    return broken && broken->state() == pictures::detail::NetworkImage::State::Broken;
                },
                10000));
            picture(page, dark ? "gallery_category_dark" : "gallery_category_light");
        }
        core::applyAppTheme(false);
        // The steps that change data run on a fresh page in the light theme, after both picture
        // passes have seen the untouched gallery.
        auto *page = show(new pictures::GalleryPage(ctx(), store(), platform::BackendSettings::workerUrl()));
        QVERIFY(waitFor([&] { return page->hasSnapshot(); }));
        // An empty category has a chip because it stands in the "categories" list.
        QVERIFY(waitFor([&] { return click("galleryChip:Lice", page); }));
        QVERIFY(waitForWidget("galleryEmpty", page));
        QCOMPARE(findWidget<QLabel>("galleryEmptyText", page)->text(),
                 QStringLiteral("Trenutno nema slika u kategoriji \"Lice\"."));

        // A cancelled pick: nothing written, not busy.
        QSignalSpy done(page, &pictures::GalleryPage::operationFinished);
        // The list of files is still empty here, so this click is the cancelled pick. It must not
        // emit operationFinished either: the upload below expects to be the first one counted.
        const int opened = m_picked->opened;
        QVERIFY(waitFor([&] { return click("galleryEmptyAdd", page); }));
        QVERIFY(waitFor([&] { return m_picked->opened == opened + 1; }));
        processQueued();
        QVERIFY(!page->isBusy());
        QCOMPARE(fieldsOf(*m_cloud, kGallery).value("urls").toList().size(), 4);

        m_picked->multi = {imageFile("n1.jpg", Qt::red), imageFile("n2.jpg", Qt::blue)};
        platform::Snackbar::clear(m_nav.get());
        QVERIFY(click("galleryAdd", page));
        // Checked right after the click, without waiting: the page has to be busy from the start,
        // before any upload has ended.
        QVERIFY(page->isBusy());
        QVERIFY(waitFor([&] { return done.size() == 1; }, 15000));
        QCOMPARE(snackText(), QStringLiteral("Dodano 2 slika."));
        const QVariantList urls = fieldsOf(*m_cloud, kGallery).value("urls").toList();
        // The two new entries go to the end, 4 + 2 = 6, and carry the category that was selected
        // when they were added.
        QCOMPARE(urls.size(), 6);
        QCOMPARE(urls.at(5).toMap().value("category").toString(), QStringLiteral("Lice"));
        QVERIFY(waitFor([&] { return findWidget("galleryTile:1", page) != nullptr; }));
        m_picked->multi.clear();

        // One picture: asked, then gone with its object.
        platform::Snackbar::clear(m_nav.get());
        // With "Lice" selected, tile 0 is the first of the two pictures just added, not the first
        // entry of the document.
        QVERIFY(waitFor([&] { return click("galleryTileDelete:0", page); }));
        QVERIFY(waitForWidget("dialogAction_confirm"));
        QCOMPARE(findWidget<QLabel>("dialogText")->text(),
                 QStringLiteral("Slika će biti obrisana i sa Cloudflare storage-a."));
        savePicture(m_nav.get(), "gallery_confirm_delete_image_light");
        QVERIFY(click("dialogAction_confirm"));
        QVERIFY(waitFor([&] { return done.size() == 2; }, 10000));
        QCOMPARE(snackText(), QStringLiteral("Slika obrisana."));
        // The page's own document follows the cloud with a delay. The category dialog below names
        // the number of pictures left, so it must not open before this is down to 1.
        QVERIFY(waitFor([&] { return page->document().imagesOf("Lice").size() == 1; }));

        // The category with its last picture.
        platform::Snackbar::clear(m_nav.get());
        // This button has no name in it because it acts on the selected category, here "Lice".
        QVERIFY(waitFor([&] { return click("galleryChipDelete", page); }));
        QVERIFY(waitForWidget("dialogAction_confirm"));
        QCOMPARE(findWidget<QLabel>("dialogTitle")->text(), QStringLiteral("Obriši kategoriju \"Lice\"?"));
        QCOMPARE(findWidget<QLabel>("dialogText")->text(),
                 QStringLiteral("Ovo briše kategoriju i 1 slika (uključujući Cloudflare)."));
        savePicture(m_nav.get(), "gallery_confirm_delete_category_light");
        QVERIFY(click("dialogAction_confirm"));
        QVERIFY(waitFor([&] { return done.size() == 3; }, 10000));
        QCOMPARE(snackText(), QStringLiteral("Kategorija obrisana (1 slika)."));
        // With its category gone, the page falls back to showing all pictures. "Nokti" is missing
        // from the stored list because it was never in it, only on its pictures.
        QCOMPARE(page->selectedCategory(), QStringLiteral("All"));
        QCOMPARE(fieldsOf(*m_cloud, kGallery).value("categories").toList(), QVariantList{"Frizure"});
        QVERIFY(!page->isBusy());

        // A new category: a blank name keeps the dialog open.
        QVERIFY(click("galleryNewCategory", page));
        // Looked up without a root, because the dialog isn't inside the page.
        auto *field = waitForWidget<QLineEdit>("galleryNewCategoryField");
        QVERIFY(field);
        QCOMPARE(field->placeholderText(), QStringLiteral("npr. Frizure"));
        savePicture(m_nav.get(), "gallery_new_category_light");
        QVERIFY(typeText(field, "   "));
        QVERIFY(click("dialogAction_add"));
        processQueued();
        QVERIFY(findWidget("galleryNewCategoryField"));
        // The name is stored trimmed: " Boje " becomes "Boje", is added after "Frizure" and gets
        // selected at once.
        QVERIFY(typeText(field, " Boje "));
        QVERIFY(click("dialogAction_add"));
        QVERIFY(waitFor([&] { return page->selectedCategory() == QStringLiteral("Boje"); }, 10000));
        QVERIFY(waitFor([&] { return !findWidget("galleryNewCategoryField"); }));
        QCOMPARE(fieldsOf(*m_cloud, kGallery).value("categories").toList(), (QVariantList{"Frizure", "Boje"}));
    }

    // A long gallery makes tiles only for the rows in view, yet is as tall as all its rows;
    // scrolled to the end it shows the last pictures, and a tile there acts on its own entry.
    void longGalleryMakesTilesInViewOnly() {
        // Files that are not there: every tile in view ends with the broken-picture sign.
        const QString media = platform::BackendSettings::mediaUrl() + "/" + kAlpha + "/gallery/";
        // 300 entries without a category, so on "All" the tile number equals the index in the
        // stored list.
        QVariantList urls;
        for (int i = 0; i < 300; ++i)
            urls.append(QVariantMap{{"url", media + QStringLiteral("%1.jpg").arg(i)},
                                    {"category", QVariant::fromValue(nullptr)}});
        m_cloud->seed(kGallery, {{"urls", urls}});
        auto *page = show(new pictures::GalleryPage(ctx(), store(), platform::BackendSettings::workerUrl()));
        QVERIFY(waitFor([&] { return page->hasSnapshot(); }));
        processQueued();
        auto *grid = findWidget<pictures::detail::GalleryGrid>("galleryGrid", page);
        QVERIFY(grid);
        // Lists the tile widgets that exist, hidden ones included, because the point is how many
        // are made. Direct children only, so that nothing inside a tile is looked at.
        const auto tiles = [&] {
            QStringList names;
            for (QWidget *w : grid->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (w->objectName().startsWith("galleryTile:")) names.append(w->objectName());
            return names;
        };
        // The 300 pictures stand three to a row, which makes 100 rows with 99 gaps between them.
        // The product counts a gap after every row, so the last one is taken off.
        QCOMPARE(grid->height(), 100 * (grid->tileSize().height() + pictures::detail::GalleryGrid::kGap) -
                                     pictures::detail::GalleryGrid::kGap);
        QVERIFY(tiles().contains("galleryTile:0"));
        QVERIFY(!tiles().contains("galleryTile:299"));
        // At three to a row, 18 tiles are six rows: enough for the rows in view, far from all 300.
        QVERIFY(tiles().size() <= 18);

        QScrollBar *bar = findWidget<QScrollArea>("galleryScroll", page)->verticalScrollBar();
        // The tiles are exchanged as a result of scrolling, so queued work has to run before they
        // are listed again.
        bar->setValue(bar->maximum());
        processQueued();
        QVERIFY(tiles().contains("galleryTile:299"));
        QVERIFY(!tiles().contains("galleryTile:0"));
        QVERIFY(tiles().size() <= 18);
        QVERIFY(findWidget("galleryTile:299", page)->isVisible());

        // The last but one is deleted on purpose. If a tile used its place among the tiles made
        // instead of its place in the list, a different entry would go.
        QVERIFY(click("galleryTileDelete:298", page));
        QVERIFY(waitForWidget("dialogAction_confirm"));
        QVERIFY(click("dialogAction_confirm"));
        QVERIFY(waitFor([&] { return fieldsOf(*m_cloud, kGallery).value("urls").toList().size() == 299; }, 10000));
        const QVariantList left = fieldsOf(*m_cloud, kGallery).value("urls").toList();
        // Entry 299 has moved up to index 298 and entry 297 is still in its place, so exactly
        // number 298 was removed.
        QCOMPARE(left.at(298).toMap().value("url").toString(), media + "299.jpg");
        QCOMPARE(left.at(297).toMap().value("url").toString(), media + "297.jpg");
    }

    // A category known only through its pictures loses its chip with its last picture, and the
    // page goes back to all pictures.
    void vanishedChipResetsToAll() {
        // There is no "categories" field, so the chip exists only because of this one picture.
        m_cloud->seed(kGallery,
                      {{"urls", QVariantList{QVariantMap{{"url", "https://c/1.jpg"}, {"category", "Lice"}}}}});
        auto *page = show(new pictures::GalleryPage(ctx(), store(), platform::BackendSettings::workerUrl()));
        QVERIFY(waitFor([&] { return page->hasSnapshot(); }));
        QVERIFY(waitFor([&] { return click("galleryChip:Lice", page); }));
        QCOMPARE(page->selectedCategory(), QStringLiteral("Lice"));
        // The change comes from the cloud and not from a click, so the page has to notice by
        // itself that its selected category is gone.
        m_cloud->seed(kGallery, {{"urls", QVariantList{}}});
        QVERIFY(waitFor([&] { return page->selectedCategory() == QStringLiteral("All"); }));
        QVERIFY(!findWidget("galleryChip:Lice", page));
    }

    // A logo and three slides, then an empty business; the logo upload, 4 + 3 with two crops of
    // the real dialog, the full slideshow, and a drag of the first slide to the end.
    void logoAndSlideshow() {
        const QString logo = upload(BusinessMediaFolder::Logo, Qt::darkRed);
        // The third slide can't be loaded, which gives the page two good thumbnails and one broken
        // one.
        const QStringList slides{upload(BusinessMediaFolder::Slideshow, Qt::darkBlue),
                                 upload(BusinessMediaFolder::Slideshow, Qt::darkGreen),
                                 "https://127.0.0.1:1/broken.jpg"};
        m_cloud->seed(kAlpha,
                      {{"name", "Salon Alfa"}, {"lg", logo}, {"sl", QVariantList(slides.begin(), slides.end())}});
        for (bool dark : {false, true}) {
            core::applyAppTheme(dark);
            auto *page =
                show(new pictures::LogoAndSlideshowPage(ctx(), store(), platform::BackendSettings::workerUrl()));
            // The rows may appear later than the first snapshot, so the wait covers the last
            // thumbnail as well.
            QVERIFY(waitFor([&] { return page->hasSnapshot() && findWidget("slideThumb:2", page); }));
            QCOMPARE(findWidget<QLabel>("slideshowChip", page)->text(), QStringLiteral("Slideshow: 3 / 6"));
            QCOMPARE(findWidget<QPushButton>("logoUpload", page)->text(), QStringLiteral("Zamijeni"));
            // Images are fetched only when scrolled into view; without this the third one could
            // stay in its loading state and the wait below would time out.
            findWidget<QScrollArea>("logoSlideshowScroll", page)->ensureWidgetVisible(findWidget("slideThumb:2", page));
            QVERIFY(waitFor(
                [&] {
                    auto *thumb = findWidget<pictures::detail::NetworkImage>("slideThumb:2", page);
                    return thumb && thumb->state() == pictures::detail::NetworkImage::State::Broken;
                },
                10000));
            // A slide whose picture is broken must still be removable and movable.
            QVERIFY(findWidget("slideDelete:2", page) && findWidget("slideHandle:2", page));
            picture(page, dark ? "logo_slideshow_filled_dark" : "logo_slideshow_filled_light");
        }
        core::applyAppTheme(false);

        // Drag the first row below the last: the list handed over has it last.
        auto *page = show(new pictures::LogoAndSlideshowPage(ctx(), store(), platform::BackendSettings::workerUrl()));
        QVERIFY(waitFor([&] { return page->hasSnapshot() && findWidget("slideThumb:2", page); }));
        QSignalSpy done(page, &pictures::LogoAndSlideshowPage::operationFinished);
        auto *list = findWidget<platform::ReorderableList>("slidesList", page);
        // Rows are found by a key made from the slide's index, so this is the third and last one.
        QWidget *last = list->row(QStringLiteral("slide:2"));
        // The target is in the list's coordinates, 20 pixels in from the left edge of the last row
        // and 6 below its bottom, so that the drop falls after it.
        QVERIFY(drag(findWidget("slideHandle:0", page), list, QPoint(last->x() + 20, last->geometry().bottom() + 6)));
        QVERIFY(waitFor([&] { return done.size() == 1; }, 10000));
        QCOMPARE(snackText(), QStringLiteral("Redoslijed sačuvan."));
        // Slides 0, 1, 2 become 1, 2, 0: the others keep their order and move up by one.
        QCOMPARE(fieldsOf(*m_cloud, kAlpha).value("sl").toList(),
                 (QVariantList{slides.at(1), slides.at(2), slides.at(0)}));

        // Four shown, three chosen: two go through the crop.
        m_cloud->seed(
            kAlpha, {{"name", "Salon Alfa"},
                     {"lg", logo},
                     {"sl", QVariantList{"https://c/1.jpg", "https://c/2.jpg", "https://c/3.jpg", "https://c/4.jpg"}}});
        // The room left is worked out from the slides the page knows, so it must have seen all
        // four before files are offered: 6 - 4 = 2.
        QVERIFY(waitFor([&] { return page->pictures().slides.size() == 4; }));
        m_picked->multi = {imageFile("s1.jpg", Qt::red, QSize(800, 600)),
                           imageFile("s2.jpg", Qt::green, QSize(800, 600)),
                           imageFile("s3.jpg", Qt::blue, QSize(800, 600))};
        platform::Snackbar::clear(m_nav.get());
        QVERIFY(waitFor([&] { return click("slideshowAdd", page); }));
        // Becomes null when the button is destroyed. A plain pointer could still equal the address
        // of the next dialog's button, and the loop would then wait for nothing.
        QPointer<QPushButton> previous;
        for (int crop = 0; crop < 2; ++crop) {
            // The next file's dialog, not the one just closed.
            QPushButton *apply = nullptr;
            QVERIFY(waitFor(
                [&] {
                    // The button must also be enabled, as the dialog can be there before it is
                    // ready to be applied.
                    apply = findWidget<QPushButton>("slideshowCropApply");
                    return apply && apply != previous.data() && apply->isEnabled();
                },
                15000));
            // The message about the limit comes before the first crop, so it is checked only in
            // the first round.
            if (crop == 0) {
                QCOMPARE(snackText(), QStringLiteral("Možeš dodati još najviše 2 slika."));
                savePicture(m_nav.get(), "logo_slideshow_crop_light");
            }
            previous = apply;
            QVERIFY(click(apply));
            // The page stays in its uploading state across the whole batch, also between one
            // dialog and the next.
            QVERIFY(page->isUploadingSlides());
        }
        // The first signal came from the drag, so the whole batch of two files adds just one.
        QVERIFY(waitFor([&] { return done.size() == 2; }, 20000));
        // The stored list is checked first and then the page's copy, which the button and the chip
        // are drawn from.
        QVERIFY(waitFor([&] { return fieldsOf(*m_cloud, kAlpha).value("sl").toList().size() == 6; }));
        QVERIFY(waitFor([&] { return page->pictures().slides.size() == 6; }));
        auto *add = findWidget<QPushButton>("slideshowAdd", page);
        QCOMPARE(add->text(), QStringLiteral("Popunjeno"));
        QVERIFY(!add->isEnabled());
        QCOMPARE(findWidget<QLabel>("slideshowChip", page)->text(), QStringLiteral("Slideshow: 6 / 6"));
        // Six shown: the message, and no file dialog.
        const int opened = m_picked->opened;
        // Called directly because the disabled button can't be clicked; the method has to hold the
        // limit by itself.
        await(page->addSlideshowImages(page->pictures().slides));
        QCOMPARE(m_picked->opened, opened);
    }

    void emptyLogoPageAndUpload() {
        for (bool dark : {false, true}) {
            core::applyAppTheme(dark);
            auto *page =
                show(new pictures::LogoAndSlideshowPage(ctx(), store(), platform::BackendSettings::workerUrl()));
            QVERIFY(waitFor([&] { return page->hasSnapshot(); }));
            QCOMPARE(findWidget<QLabel>("logoTitle", page)->text(), QStringLiteral("Nema logo-a"));
            QCOMPARE(findWidget<QPushButton>("logoUpload", page)->text(), QStringLiteral("Upload logo"));
            // Without a logo there is nothing to delete, so the button is off until one has been
            // uploaded.
            QVERIFY(!findWidget<QPushButton>("logoDelete", page)->isEnabled());
            QVERIFY(findWidget("slideshowEmpty", page));
            picture(page, dark ? "logo_slideshow_empty_dark" : "logo_slideshow_empty_light");
        }
        core::applyAppTheme(false);
        auto *page = show(new pictures::LogoAndSlideshowPage(ctx(), store(), platform::BackendSettings::workerUrl()));
        QVERIFY(waitFor([&] { return page->hasSnapshot(); }));
        QSignalSpy done(page, &pictures::LogoAndSlideshowPage::operationFinished);
        // The logo uses the dialog for one file, so the answer goes into single and not into
        // multi.
        m_picked->single = imageFile("logo.jpg", Qt::darkCyan, QSize(900, 900));
        QVERIFY(waitFor([&] { return click("logoUpload", page); }));
        QVERIFY(waitFor([&] { return done.size() == 1; }, 15000));
        QCOMPARE(snackText(), QStringLiteral("Logo sačuvan."));
        // The finished signal can come before the page has its new snapshot, and the delete button
        // depends on the latter.
        QVERIFY(waitFor([&] { return page->pictures().hasLogo(); }));
        QVERIFY(findWidget<QPushButton>("logoDelete", page)->isEnabled());
        platform::Snackbar::clear(m_nav.get());
        // The logo is removed without a question, unlike a gallery picture, so no dialog is
        // confirmed here.
        QVERIFY(waitFor([&] { return click("logoDelete", page); }));
        QVERIFY(waitFor([&] { return done.size() == 2; }, 15000));
        QCOMPARE(snackText(), QStringLiteral("Logo uklonjen."));
        QVERIFY(waitFor([&] { return !page->pictures().hasLogo(); }));
        // No file chosen: nothing changes, nothing is said.
        m_picked->single.reset();
        platform::Snackbar::clear(m_nav.get());
        QVERIFY(waitFor([&] { return click("logoUpload", page); }));
        // On this page a cancelled pick does emit operationFinished, so the test can wait for it
        // and then be sure that the missing message isn't merely late.
        QVERIFY(waitFor([&] { return done.size() == 3; }));
        QCOMPARE(snackText(), QString());
    }
};

// The way there: Postavke, the pictures entry, the hub in the pane.
class TestPicturesInTheDesk : public QObject {
    Q_OBJECT
private slots:
    void reachableFromTheSettingsTab() {
        // This class has no init(): the cloud, the desk and the sign-in are made here, and the
        // desk goes first at the end because it is declared after the cloud it uses.
        TestCloud cloud(TestCloud::Access::Rules);
        cloud.seed(kAlpha, {{"name", "Salon Alfa"}, {"sl", QVariantList{"https://c/1.jpg"}}});
        DeskApp desk(cloud);
        desk.addOwner({accessEntry(kAlpha, "owner", "slots", "Salon Alfa")});
        QVERIFY(desk.signInThroughThePage());
        // The sign-in has to land on the home page before the route is changed; otherwise its own
        // redirect could come after the jump to the settings.
        QVERIFY(waitFor([&] { return desk.location() == QStringLiteral("/home"); }, 15000));
        QVERIFY(waitFor([&] { return desk.session()->selectedStore().has_value(); }));
        desk.router()->go(QStringLiteral("/settings"));
        QVERIFY(waitFor([&] { return click("settingsEntry:pictures", desk.window()); }));
        auto *hub = waitForWidget<pictures::PicturesSettingsPage>("PicturesSettingsPage", desk.window());
        QVERIFY(hub);
        QVERIFY(waitFor([&] { return hub->overview().has_value(); }));
        QCOMPARE(findWidget<QLabel>("picturesChipSlideshow", hub)->text(), QStringLiteral("Slideshow: 1"));
        // The route must show the real page and not the placeholder that carries its name.
        QVERIFY(!findWidget("placeholderPage:PicturesSettingsPage", desk.window()));
        savePicture(desk.window(), "desk_pictures");
        // Inside the desk the hub must also find a navigator to open its editors in, not just in
        // the bare window of the other tests.
        QVERIFY(click("picturesTileGallery", hub));
        QVERIFY(waitForWidget<pictures::GalleryPage>("GalleryPage", desk.window()));
    }
};

// Both classes are declared in a .cpp file with Q_OBJECT, so the moc output has to be included at
// the end, after their definitions.
ZD_REGISTER_TEST(TestPicturesScreens)
ZD_REGISTER_TEST(TestPicturesInTheDesk)
#include "tst_pictures_screens.moc"
