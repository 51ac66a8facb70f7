/*
 * Shows a business's logo and its ordered slideshow pictures, and lets the user replace, remove,
 * add and reorder them. refresh() throws the content away and builds it again from m_pictures, a
 * pending m_dropOrder and the flags for running work, so a visible change is made by changing that
 * state and then calling refresh(). Snapshots enter through apply(). Clicks and drops start
 * coroutines that call the repository and show the message it returns; they do not touch
 * m_pictures, so new pictures and a new order come back through a snapshot.
 */
#include "features/pictures/logo_and_slideshow_page.h"

#include "core/app_context.h"
#include "core/media/image_utils.h"
#include "features/pictures/pictures_ui_kit.h"
#include "l10n/app_localizations.h"
#include "platform/docs/firestore.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/reorderable_list.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace pictures {

namespace media {

using detail::UiTokens;

// Prepares one slide for upload. The page is tested when the coroutine starts, so a slide whose
// turn comes after the page has closed yields nothing. The helper's own result may be empty too
// and is passed on as it is.
QCoro::Task<std::optional<core::PreparedUploadImage>> prepareSlide(QPointer<QWidget> context, QString path) {
    if (!context) co_return std::nullopt;
    std::optional<core::PreparedUploadImage> image =
        co_await core::ImageUtils::prepareSlideshowUploadImage(context, path);
    co_return image;
}

QPushButton *actionButton(const QString &icon, const QString &label, const QString &objectName, bool filled) {
    const UiTokens u = UiTokens::current();
    // One flag picks both the icon's colour and the button's variant, so that the icon fits the
    // ground it is drawn on.
    auto *button = new QPushButton(platform::materialIcon(icon, filled ? u.onAccent : u.accent), label);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    platform::setButtonVariant(button, filled ? QStringLiteral("picturesFilled") : QStringLiteral("picturesOutlined"));
    return button;
}

// A small progress ring in place of a button's icon while its work runs.
void showBusyIcon(QPushButton *button, bool busy) {
    // There is nothing to undo for an idle button: each refresh makes new buttons, so this one has
    // never had a ring.
    if (!busy) return;
    button->setIcon(QIcon());
    auto *ring = new platform::CircularProgress(16, button);
    ring->setObjectName(button->objectName() + QStringLiteral("Progress"));
    ring->setColor(UiTokens::current().onAccent);
    // Centred on the size hint, because the new button has not been laid out and has no final
    // height yet. A hint of 36 puts the ring at (36 - 16) / 2 = 10 from the top.
    ring->move(12, (button->sizeHint().height() - 16) / 2);
    // Room for the ring before the label.
    button->setProperty("zdBusy", true);
    // Style sheet rules that depend on a property are evaluated when a widget is polished, so a
    // property set afterwards needs another round.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

}  // namespace media

using detail::UiTokens;

LogoAndSlideshowPage::LogoAndSlideshowPage(core::AppContext &context, core::StoreContext store, QString workerBaseUrl,
                                           QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_store(std::move(store)),
      m_repo(context.firestore(), m_store.business(), std::move(workerBaseUrl), context.localizations()) {
    setObjectName(QStringLiteral("LogoAndSlideshowPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Made before listening starts, since apply() leads to refresh(), which works on this scroll
    // area. It has no content until the first refresh().
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("logoSlideshowScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll);
    QPointer<LogoAndSlideshowPage> self(this);
    m_registration = m_repo.listen([self](const BusinessPictures &pictures) {
        if (self) self->apply(pictures);
    });
    // Draws the page without waiting for the first snapshot.
    refresh();
}

QString LogoAndSlideshowPage::text(const QString &bs, const QString &en, const QString &sr) const {
    return m_context.localizations()->text(l10n::AppLocalizations::Texts{bs, en, sr, {}});
}

// A pending drop order lasts until the next snapshot. From then on the slides are shown in the
// order of the document.
void LogoAndSlideshowPage::apply(const BusinessPictures &pictures) {
    m_pictures = pictures;
    m_hasSnapshot = true;
    m_dropOrder.reset();
    refresh();
}

void LogoAndSlideshowPage::refresh() {
    // New content would start at the top, so the position is kept and put back after the rebuild.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // Taking the old content out passes its ownership to this function. With setWidget() alone,
    // the scroll area would delete it at once, although the signal of one of its buttons may still
    // be running.
    QWidget *old = m_scroll->takeWidget();
    if (old) {
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(buildContent());
    // Qt limits the value to the bar's range, so content that has become shorter is simply
    // scrolled as far as it goes.
    m_scroll->verticalScrollBar()->setValue(scrolled);
    emit refreshed();
}

QWidget *LogoAndSlideshowPage::buildContent() {
    const UiTokens u = UiTokens::current();
    // A dropped order takes precedence over the snapshot, so the rows stay where the user put them
    // while the order is being saved. The count in the header and the slideshow section use this
    // same list.
    const QStringList slides = m_dropOrder ? *m_dropOrder : m_pictures.slides;
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("logoSlideshowContent"));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 16, 20, 24);
    column->setSpacing(16);

    // Stays null unless an order is being saved; the top bar then gets no ring.
    QWidget *saving = nullptr;
    if (m_savingOrder) {
        auto *ring = new platform::CircularProgress(18);
        ring->setObjectName(QStringLiteral("slideshowSavingOrder"));
        ring->setColor(u.accent);
        saving = ring;
    }
    column->addWidget(
        new detail::TopBar(text(QStringLiteral("Logo i slideshow"), QStringLiteral("Logo and slideshow")), saving));

    // The header: what the business has.
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("logoSlideshowHeader"));
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(6);
    QLabel *title = platform::boldLabel(text(QStringLiteral("Branding sadržaj"), QStringLiteral("Branding content")),
                                        QStringLiteral("logoSlideshowHeaderTitle"));
    platform::setRole(title, QStringLiteral("sheetTitleSize"));
    headerColumn->addWidget(title);
    headerColumn->addWidget(platform::plainLabel(
        text(QStringLiteral("Uredi logo i slideshow da profil izgleda urednije i profesionalnije."),
             QStringLiteral("Edit the logo and slideshow so the profile looks cleaner and more professional.")),
        QStringLiteral("logoSlideshowHeaderText"), {}, QStringLiteral("onSurfaceVariant")));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    const bool hasLogo = m_pictures.hasLogo();
    chips->addWidget(new detail::InfoChip(hasLogo ? text(QStringLiteral("Logo postavljen"), QStringLiteral("Logo set"))
                                                  : text(QStringLiteral("Bez loga"), QStringLiteral("No logo")),
                                          hasLogo, QStringLiteral("logoChip")));
    chips->addWidget(
        new detail::InfoChip(QStringLiteral("Slideshow: %1 / %2").arg(slides.size()).arg(SlideshowAddPlan::kMaxSlides),
                             !slides.isEmpty(), QStringLiteral("slideshowChip")));
    chips->addStretch(1);
    headerColumn->addLayout(chips);
    column->addWidget(header);

    column->addWidget(new detail::SectionCard(QStringLiteral("workspace_premium"), QStringLiteral("Logo"),
                                              text(QStringLiteral("Dodaj glavni vizual tvog biznisa."),
                                                   QStringLiteral("Add the main visual for your business."),
                                                   QStringLiteral("Dodaj glavni vizual svog biznisa.")),
                                              logoSection(), QStringLiteral("logoCard")));
    column->addWidget(new detail::SectionCard(QStringLiteral("slideshow"), QStringLiteral("Slideshow"),
                                              text(QStringLiteral("Naslovne slike koje klijenti prve vide."),
                                                   QStringLiteral("Cover images clients see first.")),
                                              slideshowSection(slides), QStringLiteral("slideshowCard")));
    // Takes up the spare height, so the cards keep their size at the top of a tall window.
    column->addStretch(1);
    return inner;
}

// Builds the logo card's content from m_pictures and m_uploadingLogo. It holds no state, so the
// texts and buttons change only with the next refresh().
QWidget *LogoAndSlideshowPage::logoSection() {
    const bool hasLogo = m_pictures.hasLogo();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("logoSection"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *preview = new detail::NetworkImage(m_pictures.logoUrl, 16);
    preview->setObjectName(QStringLiteral("logoPreview"));
    preview->setFixedSize(96, 96);
    row->addWidget(preview, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(platform::boldLabel(hasLogo ? text(QStringLiteral("Logo postavljen"), QStringLiteral("Logo set"))
                                                  : text(QStringLiteral("Nema logo-a"), QStringLiteral("Logo missing")),
                                          QStringLiteral("logoTitle")));
    column->addWidget(platform::plainLabel(hasLogo
                                               ? text(QStringLiteral("Možeš ga zamijeniti novom slikom."),
                                                      QStringLiteral("You can replace it with a new image."),
                                                      QStringLiteral("Možeš da ga zameniš novom slikom."))
                                               : text(QStringLiteral("Dodaj jednu glavnu sliku za identitet biznisa."),
                                                      QStringLiteral("Add one main image for the business identity.")),
                                           QStringLiteral("logoHint"), {}, QStringLiteral("onSurfaceVariant")));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // One button serves the first upload and the replacement. Both run uploadLogo(); only the icon
    // and the label depend on whether there is a logo.
    QPushButton *upload = media::actionButton(
        hasLogo ? QStringLiteral("sync") : QStringLiteral("upload"),
        hasLogo ? text(QStringLiteral("Zamijeni"), QStringLiteral("Replace"), QStringLiteral("Zameni"))
                : QStringLiteral("Upload logo"),
        QStringLiteral("logoUpload"), true);
    // Disabled for the length of an upload. The refresh() after it builds a new button, which is
    // enabled again.
    upload->setEnabled(!m_uploadingLogo);
    media::showBusyIcon(upload, m_uploadingLogo);
    QPointer<LogoAndSlideshowPage> self(this);
    connect(upload, &QPushButton::clicked, this, [self] {
        if (self) platform::startDetached(self->uploadLogo(), QStringLiteral("Uploading the logo"));
    });
    buttons->addWidget(upload);
    QPushButton *remove =
        media::actionButton(QStringLiteral("delete"), text(QStringLiteral("Obriši"), QStringLiteral("Delete")),
                            QStringLiteral("logoDelete"), false);
    // Without a logo there is nothing to delete, but the button stays visible so the row keeps its
    // shape.
    remove->setEnabled(hasLogo);
    connect(remove, &QPushButton::clicked, this, [self] {
        if (self) platform::startDetached(self->removeLogo(), QStringLiteral("Removing the logo"));
    });
    buttons->addWidget(remove);
    buttons->addStretch(1);
    column->addLayout(buttons);
    row->addLayout(column, 1);
    return box;
}

// Receives the list instead of reading m_pictures, so that a pending drop order is shown here too.
QWidget *LogoAndSlideshowPage::slideshowSection(const QStringList &slides) {
    const int n = int(slides.size());
    // The same rule that addSlideshowImages() applies again before it opens the picker.
    const bool full = SlideshowAddPlan::isFull(n);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("slideshowSection"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(new detail::InfoChip(
        text(QString::number(n) + QStringLiteral(" slika"), QString::number(n) + QStringLiteral(" images")), n >= 1,
        QStringLiteral("slidesCountChip")));
    row->addWidget(new detail::InfoChip(QStringLiteral("Max 6"), false, QStringLiteral("slidesMaxChip")));
    row->addStretch(1);
    QPushButton *add = media::actionButton(QStringLiteral("add_photo_alternate"),
                                           full ? text(QStringLiteral("Popunjeno"), QStringLiteral("Filled"))
                                                : text(QStringLiteral("Dodaj"), QStringLiteral("Add")),
                                           QStringLiteral("slideshowAdd"), true);
    add->setEnabled(!full && !m_uploadingSlides);
    media::showBusyIcon(add, m_uploadingSlides);
    QPointer<LogoAndSlideshowPage> self(this);
    // Captures the list as it was when the button was made; its length decides how many more
    // pictures may be added. Each refresh makes a new button with the current list.
    connect(add, &QPushButton::clicked, this, [self, slides] {
        if (self)
            platform::startDetached(self->addSlideshowImages(slides), QStringLiteral("Adding slideshow pictures"));
    });
    row->addWidget(add);
    column->addLayout(row);
    column->addWidget(
        platform::plainLabel(text(QStringLiteral("Svaka slika ide kroz crop 16:9 i webp optimizaciju."),
                                  QStringLiteral("Each image goes through 16:9 cropping and WebP optimization."),
                                  QStringLiteral("Svaka slika prolazi kroz crop 16:9 i WebP optimizaciju.")),
                             QStringLiteral("slideshowHint"), {}, QStringLiteral("onSurfaceVariant")));
    // The empty card gets no button of its own, since the one for adding pictures is in the row
    // above.
    if (slides.isEmpty())
        column->addWidget(new detail::EmptyStateCard(
            QStringLiteral("image"),
            text(QStringLiteral("Nema slideshow slika"), QStringLiteral("No slideshow images")),
            text(QStringLiteral("Dodaj slike koje će prve predstaviti tvoj biznis."),
                 QStringLiteral("Add images that will present your business first.")),
            nullptr, QStringLiteral("slideshowEmpty")));
    else column->addWidget(reorderableSlides(slides));
    return box;
}

// Makes one row for each slide, with the delete button tied to the picture's address and the row's
// identity tied to its position.
QWidget *LogoAndSlideshowPage::reorderableSlides(const QStringList &slides) {
    auto *list = new platform::ReorderableList;
    list->setObjectName(QStringLiteral("slidesList"));
    list->setSpacing(8);
    QPointer<LogoAndSlideshowPage> self(this);
    for (int i = 0; i < slides.size(); ++i) {
        const QString address = slides.at(i);
        // Object names count from 0 and the visible titles from 1: the first slide has
        // "slideTitle:0" and reads "Slika 1" in Bosnian.
        const QString index = QString::number(i);
        auto *row = new QFrame;
        platform::setRole(row, QStringLiteral("outlinedGroundPanel"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(8, 8, 8, 8);
        line->setSpacing(12);
        auto *thumb = new detail::NetworkImage(address, 10);
        thumb->setObjectName(QStringLiteral("slideThumb:") + index);
        thumb->setFixedSize(64, 64);
        line->addWidget(thumb);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *title =
            platform::boldLabel(text(QStringLiteral("Slika "), QStringLiteral("Image ")) + QString::number(i + 1),
                                QStringLiteral("slideTitle:") + index);
        texts->addWidget(title);
        auto *url = new QLabel;
        url->setObjectName(QStringLiteral("slideUrl:") + index);
        // Plain text, so that characters in the address are not taken for markup.
        url->setTextFormat(Qt::PlainText);
        // Cut to 420 pixels with dots at the end, because a long address would widen the row. The
        // tooltip holds the whole of it.
        url->setText(url->fontMetrics().elidedText(address, Qt::ElideRight, 420));
        url->setToolTip(address);
        platform::setRole(url, QStringLiteral("subtitle"));
        texts->addWidget(url);
        line->addLayout(texts, 1);
        QToolButton *remove = detail::circleIconButton(QStringLiteral("delete"), QStringLiteral("slideDelete:") + index,
                                                       text(QStringLiteral("Obriši"), QStringLiteral("Delete")));
        // Captures the address and not the index: if the order changes, the same position may
        // stand for another picture.
        connect(remove, &QToolButton::clicked, this, [self, address] {
            if (self) platform::startDetached(self->removeSlide(address), QStringLiteral("Removing a slide"));
        });
        line->addWidget(remove);
        QWidget *handle = platform::ReorderableList::makeHandle();
        handle->setObjectName(QStringLiteral("slideHandle:") + index);
        line->addWidget(handle);
        // The id is built from the position, so two slides with the same address still have
        // different ids.
        list->addRow(QStringLiteral("slide:") + index, row, handle);
    }
    connect(list, &platform::ReorderableList::rowMoved, this, [self](int from, int to) {
        if (self) self->dropped(from, to);
    });
    return list;
}

// Handles the end of a drag. The positions refer to the rows on screen, so they are applied to the
// pending order if there is one, and otherwise to the snapshot's.
void LogoAndSlideshowPage::dropped(int from, int to) {
    const QStringList shown = m_dropOrder ? *m_dropOrder : m_pictures.slides;
    const QStringList order = platform::ReorderableList::movedIds(shown, from, to);
    // A row put back in its old place changes nothing, so nothing is saved.
    if (order == shown) return;
    // Set at once and not in the queued call, so that another drop before that call starts from
    // this order.
    m_dropOrder = order;
    // The list is made anew after the drop has ended, not inside the list's own handler.
    QPointer<LogoAndSlideshowPage> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, order] {
            // The order is captured by value, so it is saved even if a snapshot has cleared
            // m_dropOrder by the time this runs.
            if (!self) return;
            self->refresh();
            platform::startDetached(self->saveReordered(order), QStringLiteral("Saving the slideshow order"));
        },
        Qt::QueuedConnection);
}

// An empty message shows nothing but still emits the signal. The coroutines use that when the
// picker is closed without a choice, so a listener learns that the operation has ended.
void LogoAndSlideshowPage::report(const QString &message) {
    if (!message.isEmpty()) detail::showSnack(this, message);
    emit operationFinished();
}

// Picks a file, then uploads it. The busy flag covers only the upload, so the button does not turn
// busy while the user is still choosing.
QCoro::Task<void> LogoAndSlideshowPage::uploadLogo() {
    if (m_uploadingLogo) co_return;
    QPointer<LogoAndSlideshowPage> self(this);
    auto picking = core::ImageUtils::pickSingleFromGallery(this);
    const QString unknown = QStringLiteral("Unknown error");
    // A failing picker becomes a value here, with "Unknown error" handed over as the fallback
    // text, and the repository turns the failure into the sentence shown.
    const platform::Outcome<std::optional<QString>> picked =
        co_await platform::outcomeOf(std::move(picking), platform::FailureText::Shown, unknown);
    if (!self) co_return;
    if (picked.failure) {
        report(m_repo.logoUploadErrorText(*picked.failure));
        co_return;
    }
    // Two layers: the outer one is filled because there was no failure, and the inner one is empty
    // when nothing was picked.
    const std::optional<QString> path = *picked.value;
    if (!path) {
        report({});
        co_return;
    }
    m_uploadingLogo = true;
    refresh();
    auto run = m_repo.uploadLogo(*path);
    const QString message = co_await std::move(run);
    if (!self) co_return;
    // Cleared before refresh(), which reads it; the other way round, the new button would show the
    // ring again.
    m_uploadingLogo = false;
    refresh();
    report(message);
}

// Sets no flag and does not redraw. The preview and the chip change when the snapshot without the
// logo arrives.
QCoro::Task<void> LogoAndSlideshowPage::removeLogo() {
    QPointer<LogoAndSlideshowPage> self(this);
    auto run = m_repo.removeLogo();
    const QString message = co_await std::move(run);
    if (!self) co_return;
    report(message);
}

// Adds pictures up to the limit. `shown` is a copy, because the button that held the list is
// replaced by the first refresh() in here.
QCoro::Task<void> LogoAndSlideshowPage::addSlideshowImages(QStringList shown) {
    if (m_uploadingSlides) co_return;
    QPointer<LogoAndSlideshowPage> self(this);
    // Tested before the picker opens, so nobody chooses pictures for which there is no room.
    if (SlideshowAddPlan::isFull(int(shown.size()))) {
        report(m_repo.slideshowFullText());
        co_return;
    }
    auto picking = core::ImageUtils::pickMultiFromGallery(this);
    const QString unknown = QStringLiteral("Unknown error");
    const platform::Outcome<QStringList> picked =
        co_await platform::outcomeOf(std::move(picking), platform::FailureText::Shown, unknown);
    if (!self) co_return;
    if (picked.failure) {
        report(m_repo.slideshowUploadErrorText(*picked.failure));
        co_return;
    }
    const QStringList files = *picked.value;
    if (files.isEmpty()) {
        report({});
        co_return;
    }
    const SlideshowAddPlan plan = SlideshowAddPlan::of(int(shown.size()), files);
    // Uses the snack bar directly instead of report(), because the operation goes on with the
    // files that fit and operationFinished() should come once, at the end.
    if (plan.trimmed) detail::showSnack(this, m_repo.tooManyChosenText(plan.remaining));
    m_uploadingSlides = true;
    refresh();
    QPointer<QWidget> context(this);
    // Lets the repository prepare slides without knowing the page. The lambda hands the pointer on
    // by value, so the coroutine does not depend on the lambda, and a page closed meanwhile shows
    // up there as null.
    LogoSlideshowRepository::PrepareSlide prepare = [context](QString path) {
        return media::prepareSlide(context, path);
    };
    auto run = m_repo.uploadSlides(plan.kept, std::move(prepare));
    const QString message = co_await std::move(run);
    if (!self) co_return;
    // Reached only while the page exists. If it was closed during the upload, there is no flag to
    // reset and nobody to tell.
    m_uploadingSlides = false;
    refresh();
    report(message);
}

// Works by address, like the button that starts it. The row disappears with the next snapshot, not
// here.
QCoro::Task<void> LogoAndSlideshowPage::removeSlide(QString address) {
    QPointer<LogoAndSlideshowPage> self(this);
    auto run = m_repo.removeSlide(address);
    const QString message = co_await std::move(run);
    if (!self) co_return;
    report(message);
}

// Writes a dropped order. The flag is set before the first refresh() so that the ring appears in
// the top bar, and cleared before the second so that it goes.
QCoro::Task<void> LogoAndSlideshowPage::saveReordered(QStringList order) {
    QPointer<LogoAndSlideshowPage> self(this);
    m_savingOrder = true;
    refresh();
    auto run = m_repo.saveReordered(order);
    const QString message = co_await std::move(run);
    if (!self) co_return;
    // m_dropOrder is left for apply() to clear. Dropping it here could make the rows jump back to
    // the old order until the new snapshot arrives.
    m_savingOrder = false;
    refresh();
    report(message);
}

}  // namespace pictures
