/*
 * Shows the picture figures of one business above tiles that lead to the editors, in a stack
 * holding a spinner and at most one result view. refresh() loads the figures and ends in
 * showOverview() or showError(), both of which replace m_content. A tile tap runs open(), whose
 * task pushes the editor, waits for it to close and refreshes again. Loads can overlap, so
 * m_serial decides which one may touch the page. m_overview holds a value only while figures are
 * on show.
 */
#include "features/pictures/pictures_settings_page.h"

#include "core/app_context.h"
#include "features/pictures/gallery_page.h"
#include "features/pictures/logo_and_slideshow_page.h"
#include "features/pictures/pictures_ui_kit.h"
#include "platform/docs/firestore.h"
#include "platform/net/backend_settings.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace pictures {

namespace hub {

using detail::UiTokens;

// A whole-row button: icon, title, a subtitle of at most two lines, a chevron.
class SettingsTile : public QFrame {
public:
    // The part names are built from objectName, so each tile needs its own. The highlight is fixed
    // at construction: showOverview() builds new tiles for new figures instead of updating old
    // ones.
    SettingsTile(const QString &icon, const QString &title, const QString &subtitle, bool highlighted,
                 const QString &objectName, std::function<void()> onTap)
        : m_onTap(std::move(onTap)) {
        setObjectName(objectName);
        setCursor(Qt::PointingHandCursor);
        const UiTokens u = UiTokens::current();
        platform::setRole(this, QStringLiteral("outlinedGroundBlock"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        auto *badge = new QFrame;
        badge->setObjectName(objectName + QStringLiteral("Badge"));
        badge->setFixedSize(40, 40);
        platform::setRole(badge, highlighted ? QStringLiteral("picturesBadgeOn") : QStringLiteral("picturesBadge"));
        auto *inBadge = new QVBoxLayout(badge);
        inBadge->setContentsMargins(0, 0, 0, 0);
        auto *mark = new platform::Icon(icon, 22);
        mark->setColor(highlighted ? u.accent : u.muted);
        inBadge->addWidget(mark, 0, Qt::AlignCenter);
        row->addWidget(badge);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(platform::boldLabel(title, objectName + QStringLiteral("Title")));
        QLabel *sub = platform::plainLabel(subtitle, objectName + QStringLiteral("Subtitle"));
        platform::setRole(sub, QStringLiteral("subtitle"));
        // Two text lines plus 2 pixels of slack; the limit is what keeps a longer subtitle from
        // making the tile taller.
        sub->setMaximumHeight(sub->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        auto *chevron = new platform::Icon(QStringLiteral("chevron_right"), 22);
        chevron->setColor(u.muted);
        row->addWidget(chevron);
        m_highlighted = highlighted;
    }
    bool isHighlighted() const { return m_highlighted; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Acts on release and only inside the tile, so a press can be called off by dragging away
        // before letting go. An empty callback makes the tile inert.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
    }

private:
    std::function<void()> m_onTap;
    bool m_highlighted = false;
};

// Title, description and the four figures.
QWidget *compactPicturesHeader(const PicturesOverview &o) {
    // The box is returned without a parent; the layout it is added to takes it over.
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("picturesHeader"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel *title = platform::boldLabel(QStringLiteral("Vizualni sadržaj"), QStringLiteral("picturesHeaderTitle"));
    platform::setRole(title, QStringLiteral("sheetTitleSize"));
    column->addWidget(title);
    column->addWidget(platform::plainLabel(
        QStringLiteral("Uredi logo, slideshow i galeriju da profil izgleda potpunije i profesionalnije."),
        QStringLiteral("picturesHeaderText"), {}, QStringLiteral("onSurfaceVariant")));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    // Each chip is highlighted when its figure is present, which for the counts means 1 or more.
    chips->addWidget(new detail::InfoChip(o.hasLogo ? QStringLiteral("Logo postavljen") : QStringLiteral("Bez loga"),
                                          o.hasLogo, QStringLiteral("picturesChipLogo")));
    chips->addWidget(new detail::InfoChip(QStringLiteral("Slideshow: ") + QString::number(o.slideshowCount),
                                          o.slideshowCount >= 1, QStringLiteral("picturesChipSlideshow")));
    chips->addWidget(new detail::InfoChip(QStringLiteral("Galerija: ") + QString::number(o.galleryImageCount),
                                          o.galleryImageCount >= 1, QStringLiteral("picturesChipGallery")));
    chips->addWidget(new detail::InfoChip(QStringLiteral("Kategorije: ") + QString::number(o.galleryCategoryCount),
                                          o.galleryCategoryCount >= 1, QStringLiteral("picturesChipCategories")));
    chips->addStretch(1);
    column->addLayout(chips);
    return box;
}

}  // namespace hub

// The stack starts with the spinner alone, and the first load is started here, so a page needs no
// further call to fill itself.
PicturesSettingsPage::PicturesSettingsPage(core::AppContext &context, core::StoreContext store, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_store(std::move(store)),
      m_workerUrl(platform::BackendSettings::workerUrl()) {
    setObjectName(QStringLiteral("PicturesSettingsPage"));
    // Lets the page itself take the keyboard focus by click or Tab, so that keyPressEvent() gets
    // F5 even when no child has the focus.
    setFocusPolicy(Qt::StrongFocus);
    m_stack = new QStackedLayout(this);
    auto *waiting = new QWidget;
    waiting->setObjectName(QStringLiteral("picturesLoading"));
    auto *center = new QVBoxLayout(waiting);
    auto *progress = new platform::CircularProgress(32);
    progress->setColor(detail::UiTokens::current().accent);
    center->addWidget(progress, 0, Qt::AlignCenter);
    m_stack->addWidget(waiting);
    platform::startDetached(refresh(), QStringLiteral("Loading the pictures overview"));
}

QCoro::Task<void> PicturesSettingsPage::refresh() {
    // The page can be destroyed while the read is awaited; after that only this guard may be
    // looked at, no member.
    QPointer<PicturesSettingsPage> self(this);
    // Raising the number makes every load still running out of date.
    const int serial = ++m_serial;
    m_loading = true;
    docs::Firestore &firestore = m_context.firestore();
    const base::BusinessPath business = m_store.business();
    auto loading = PicturesOverview::load(firestore, business);
    // A failed read comes back as a value with its text, so the lines below run in both cases and
    // m_loading does not stay set after an error.
    const platform::Outcome<PicturesOverview> read = co_await platform::outcomeOf(std::move(loading));
    // The guard comes first because m_serial belongs to the page. With loads 1 and 2 running, load
    // 1 stops here even if it ends last: it shows nothing, emits no loaded() and leaves m_loading
    // for load 2 to clear.
    if (!self || serial != m_serial) co_return;
    m_loading = false;
    if (read.value) showOverview(*read.value);
    else showError(*read.failure);
    emit loaded();
}

void PicturesSettingsPage::showError(const QString &error) {
    // No figures count as known after a failure, so overview() is empty until a later load
    // succeeds.
    m_overview.reset();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("picturesError"));
    auto *column = new QVBoxLayout(view);
    QLabel *text = platform::plainLabel(QStringLiteral("Greška pri učitavanju slika.\n") + error,
                                        QStringLiteral("picturesErrorText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text, 0, Qt::AlignCenter);
    // Taking a widget out of the stack does not delete it, so the old view is deleted separately,
    // and only once control is back in the event loop. On the first result m_content is null and
    // the spinner stays in the stack, hidden behind the new view.
    if (m_content) {
        m_stack->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = view;
    m_stack->addWidget(view);
    m_stack->setCurrentWidget(view);
}

void PicturesSettingsPage::showOverview(const PicturesOverview &o) {
    // Kept during later refreshes too: the old figures stay visible and readable until the next
    // result replaces them.
    m_overview = o;
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("picturesContent"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 16, 20, 24);
    column->setSpacing(16);
    column->addWidget(new detail::TopBar(QStringLiteral("Slike i galerija")));
    column->addWidget(hub::compactPicturesHeader(o));

    auto *tiles = new QWidget;
    auto *tileColumn = new QVBoxLayout(tiles);
    tileColumn->setContentsMargins(0, 0, 0, 0);
    tileColumn->setSpacing(10);
    // Either a logo or one slide is enough for the highlight and the detailed text. No logo and 2
    // slides give "Bez loga • 2 slika"; neither gives the invitation to add some.
    const bool brandingSet = o.hasLogo || o.slideshowCount >= 1;
    const QString brandingText =
        brandingSet ? (o.hasLogo ? QStringLiteral("Logo postavljen") : QStringLiteral("Bez loga")) +
                          QStringLiteral(" • ") + QString::number(o.slideshowCount) + QStringLiteral(" slika")
                    : QStringLiteral("Dodaj logo i naslovne slike");
    const QString galleryText = o.galleryImageCount == 0
                                    ? QStringLiteral("Dodaj slike u galeriju")
                                    : QString::number(o.galleryImageCount) + QStringLiteral(" slika • ") +
                                          QString::number(o.galleryCategoryCount) + QStringLiteral(" kategorija");
    // The tile callbacks hold this guard instead of a bare page pointer, and check it at the tap.
    QPointer<PicturesSettingsPage> self(this);
    tileColumn->addWidget(new hub::SettingsTile(
        QStringLiteral("branding_watermark"), QStringLiteral("Logo i slideshow"), brandingText, brandingSet,
        QStringLiteral("picturesTileLogo"), [self] {
            // The editor is created at the tap, not with the tile, and has no parent yet; open()
            // takes charge of it.
            if (self) self->open(new LogoAndSlideshowPage(self->m_context, self->m_store, self->m_workerUrl));
        }));
    tileColumn->addWidget(
        new hub::SettingsTile(QStringLiteral("photo_library"), QStringLiteral("Galerija"), galleryText,
                              o.galleryImageCount >= 1, QStringLiteral("picturesTileGallery"), [self] {
                                  if (self)
                                      self->open(new GalleryPage(self->m_context, self->m_store, self->m_workerUrl));
                              }));
    column->addWidget(new detail::SectionCard(QStringLiteral("collections"), QStringLiteral("Sadržaj"),
                                              QStringLiteral("Uredi vizualni identitet i slike koje klijenti vide."),
                                              tiles, QStringLiteral("picturesContentCard")));
    column->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("picturesScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the content, so deleting m_content later deletes the
    // header and tiles with it.
    scroll->setWidget(inner);
    if (m_content) {
        m_stack->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = scroll;
    m_stack->addWidget(scroll);
    m_stack->setCurrentWidget(scroll);
}

// A tap handler cannot await, so the push and the refresh after it run as a detached task.
void PicturesSettingsPage::open(QWidget *editor) {
    platform::startDetached(openAndRefresh(editor), QStringLiteral("Opening a pictures editor"));
}

QCoro::Task<void> PicturesSettingsPage::openAndRefresh(QWidget *editor) {
    QPointer<PicturesSettingsPage> self(this);
    platform::Navigator *nav = platform::Navigator::of(this);
    // Without a navigator nobody takes the editor over, so it is deleted here; otherwise it would
    // leak.
    if (!nav) {
        delete editor;
        co_return;
    }
    co_await nav->push(editor);
    // The page may have gone while the editor was open. If it is still there, the figures are read
    // again whether or not the editor changed anything.
    if (self) co_await self->refresh();
}

void PicturesSettingsPage::keyPressEvent(QKeyEvent *event) {
    // The pull-down refresh of a touch list, on the keyboard.
    if (event->key() == Qt::Key_F5 && m_overview) {
        platform::startDetached(refresh(), QStringLiteral("Refreshing the pictures overview"));
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace pictures
