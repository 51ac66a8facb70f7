/*
 * Builds the page of a business's picture gallery and keeps it in step with one live document.
 * Snapshots enter through apply(), which stores the document and calls refresh(); refresh() sets
 * the labels and rebuilds the category chips and the grid from m_doc, m_selected and m_busy.
 * Buttons start coroutines that ask the user, call the repository and report the outcome. They do
 * not edit m_doc, so a changed picture list shows up with a later snapshot. After an await they
 * test a QPointer before they touch the page again, as it may have been destroyed meanwhile.
 */
#include "features/pictures/gallery_page.h"

#include "core/app_context.h"
#include "core/media/image_utils.h"
#include "features/pictures/gallery_grid.h"
#include "features/pictures/pictures_ui_kit.h"
#include "platform/docs/firestore.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace pictures {

namespace gallery {

using detail::UiTokens;

QString quoted(const QString &name) { return QStringLiteral("\"") + name + QStringLiteral("\""); }

// A figure with its title: "Ukupno slika", "Kategorije".
QFrame *figureCard(const QString &title, QLabel *value, const QString &objectName) {
    auto *card = new QFrame;
    card->setObjectName(objectName);
    platform::setRole(card, QStringLiteral("outlinedCardBlock"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    QLabel *caption = platform::plainLabel(title, objectName + QStringLiteral("Title"));
    caption->setProperty("zdTone", QStringLiteral("onSurfaceVariant"));
    column->addWidget(caption);
    platform::setRole(value, QStringLiteral("galleryFigure"));
    // The layout makes the label a child of the card, which owns it from here on. The caller keeps
    // only the pointer, to change the number later.
    column->addWidget(value);
    return card;
}

}  // namespace gallery

using detail::UiTokens;

// Builds the widgets once; later calls change texts, chips and grid contents. The widget pointers
// that refresh() follows have no initial value in the class, so the labels, the two layouts, the
// grid, the add button and the overlay have to exist before apply(), refresh() or setBusy() runs
// for the first time. That is why listening starts at the very end.
GalleryPage::GalleryPage(core::AppContext &context, core::StoreContext store, QString workerBaseUrl, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_store(std::move(store)),
      m_repo(context.firestore(), m_store.business(), std::move(workerBaseUrl)) {
    setObjectName(QStringLiteral("GalleryPage"));
    const UiTokens u = UiTokens::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("galleryContent"));
    m_body = new QVBoxLayout(inner);
    m_body->setContentsMargins(20, 16, 20, 0);
    m_body->setSpacing(14);
    m_body->addWidget(new detail::TopBar(QStringLiteral("Galerija")));
    m_body->addWidget(platform::plainLabel(
        QStringLiteral("Dodaj slike, organizuj ih po kategorijama i obriši kategoriju zajedno sa svim slikama."),
        QStringLiteral("galleryIntro"), {}, QStringLiteral("onSurfaceVariant")));

    auto *figures = new QHBoxLayout;
    figures->setSpacing(12);
    m_totalFigure = new QLabel(QStringLiteral("0"));
    m_totalFigure->setObjectName(QStringLiteral("galleryTotal"));
    m_categoriesFigure = new QLabel(QStringLiteral("0"));
    m_categoriesFigure->setObjectName(QStringLiteral("galleryCategoryCount"));
    figures->addWidget(
        gallery::figureCard(QStringLiteral("Ukupno slika"), m_totalFigure, QStringLiteral("galleryTotalCard")), 1);
    figures->addWidget(
        gallery::figureCard(QStringLiteral("Kategorije"), m_categoriesFigure, QStringLiteral("galleryCategoriesCard")),
        1);
    m_body->addLayout(figures);

    auto *sectionRow = new QHBoxLayout;
    QLabel *section = platform::boldLabel(QStringLiteral("Kategorije"), QStringLiteral("gallerySectionTitle"));
    platform::setRole(section, QStringLiteral("subheading"));
    sectionRow->addWidget(section, 1);
    auto *create = new QPushButton(platform::materialIcon(QStringLiteral("add"), u.accent), QStringLiteral("Nova"));
    create->setObjectName(QStringLiteral("galleryNewCategory"));
    create->setFlat(true);
    create->setCursor(Qt::PointingHandCursor);
    platform::setRole(create, QStringLiteral("galleryNewCategory"));
    // Becomes null when the page is destroyed. The stream callbacks below are not Qt connections
    // that end with the page, so they rely on this test alone.
    QPointer<GalleryPage> self(this);
    connect(create, &QPushButton::clicked, this, [self] {
        // A slot cannot await, so the task is handed to startDetached() with a text that names the
        // work.
        if (self) platform::startDetached(self->addCategoryDialog(), QStringLiteral("The new gallery category dialog"));
    });
    sectionRow->addWidget(create);
    m_body->addLayout(sectionRow);

    auto *chipsHost = new QWidget;
    chipsHost->setObjectName(QStringLiteral("galleryChips"));
    // Kept as a member because rebuildChips() empties and refills this row on each refresh.
    m_chips = new QHBoxLayout(chipsHost);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(8);
    auto *chipsScroll = new QScrollArea;
    chipsScroll->setObjectName(QStringLiteral("galleryChipsScroll"));
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setFrameShape(QFrame::NoFrame);
    // With the height fixed and the vertical bar off, a long row of chips scrolls sideways only.
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setFixedHeight(46);
    chipsScroll->setWidget(chipsHost);
    m_body->addWidget(chipsScroll);

    auto *titleRow = new QHBoxLayout;
    m_listTitle = platform::boldLabel(QStringLiteral("Sve slike"), QStringLiteral("galleryListTitle"));
    titleRow->addWidget(m_listTitle, 1);
    m_pill = new QLabel;
    m_pill->setObjectName(QStringLiteral("galleryShownPill"));
    platform::setRole(m_pill, QStringLiteral("galleryShownPill"));
    titleRow->addWidget(m_pill);
    m_body->addLayout(titleRow);

    auto *scroll = new QScrollArea;
    // The grid takes the scroll area in its constructor, so the area is created here, before its
    // content is complete. It gets that content further down.
    m_gridHost = new detail::GalleryGrid(scroll);
    // The whole raw map is passed on, not just the address, because the repository takes the entry
    // out of the stored array by comparing whole values.
    m_gridHost->onDelete = [self](const QVariantMap &raw) {
        if (self) platform::startDetached(self->deleteImage(raw), QStringLiteral("Deleting a gallery picture"));
    };
    m_body->addWidget(m_gridHost);
    // Room below the last row, so that the fixed button never covers it.
    m_body->addSpacing(110);
    // Takes up spare height, so a short gallery stays at the top instead of being spread over the
    // page.
    m_body->addStretch(1);

    scroll->setObjectName(QStringLiteral("galleryScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);

    // This row belongs to the outer layout and not to the scrolled content, so the button stays in
    // place while the pictures scroll.
    auto *bottom = new QWidget;
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(20, 8, 20, 16);
    m_addButton = new QPushButton(platform::materialIcon(QStringLiteral("add_photo_alternate"), u.onAccent),
                                  QStringLiteral("Dodaj slike"));
    m_addButton->setObjectName(QStringLiteral("galleryAdd"));
    m_addButton->setFixedHeight(56);
    m_addButton->setCursor(Qt::PointingHandCursor);
    platform::setRole(m_addButton, QStringLiteral("galleryAdd"));
    connect(m_addButton, &QPushButton::clicked, this, [self] {
        if (self) platform::startDetached(self->addImages(), QStringLiteral("Adding gallery pictures"));
    });
    bottomRow->addWidget(m_addButton);
    outer->addWidget(bottom);

    // In no layout and created after the scroll area and the bottom row have become children of
    // the page, since Qt stacks later siblings above earlier ones.
    m_overlay = new detail::BusyOverlay(this);

    auto onDoc = [self](const GalleryImagesDoc &doc) {
        if (self) self->apply(doc);
    };
    // A failing stream shows an empty gallery.
    auto onError = [self] {
        // Goes through apply() as a snapshot does, so it also sets m_hasSnapshot and checks
        // whether the selected category is still there.
        if (self) self->apply(GalleryImagesDoc());
    };
    m_registration = m_repo.listen(std::move(onDoc), std::move(onError));
    // Draws the page without waiting for the stream. Until a snapshot arrives, m_doc is a
    // default-constructed document.
    refresh();
}

GalleryPage::~GalleryPage() = default;

// Takes over a snapshot and redraws. When the selected category is missing from it, the page is
// still drawn once with the old name, and the switch to all pictures follows from the event loop.
void GalleryPage::apply(const GalleryImagesDoc &doc) {
    m_doc = doc;
    m_hasSnapshot = true;
    if (m_selected != GalleryImagesDoc::kAll && !m_doc.categoryNames().contains(m_selected)) {
        // The chip is gone (deleted elsewhere, or its last picture removed): back to all pictures
        // once this frame is shown.
        QPointer<GalleryPage> self(this);
        QTimer::singleShot(0, this, [self] {
            // Tested again because things may have changed before the timer fired: if a newer
            // snapshot has the category again, or the user has clicked another chip that exists,
            // the selection stays.
            if (self && self->m_selected != GalleryImagesDoc::kAll &&
                !self->m_doc.categoryNames().contains(self->m_selected))
                self->selectCategory(GalleryImagesDoc::kAll);
        });
    }
    refresh();
}

// The name is not checked against m_doc. createFromDialog() can select a category whose snapshot
// has not arrived yet; until it does, no chip is marked and the page shows what shownImages()
// gives for that name.
void GalleryPage::selectCategory(const QString &name) {
    m_selected = name;
    refresh();
}

// The one place where state becomes visible: code that changes m_doc, m_selected or m_busy has to
// end in a call of it, or the page keeps showing the old state.
void GalleryPage::refresh() {
    const bool all = m_selected == GalleryImagesDoc::kAll;
    m_totalFigure->setText(QString::number(m_doc.images().size()));
    m_categoriesFigure->setText(QString::number(m_doc.categoryNames().size()));
    m_listTitle->setText(all ? QStringLiteral("Sve slike") : QStringLiteral("Kategorija: ") + m_selected);
    // The total above counts the whole document, this one only the selection. With 12 pictures
    // stored and 5 of them in the selected category, the figure reads 12 and the pill "5 slika".
    m_pill->setText(QString::number(m_doc.shownImages(m_selected).size()) + QStringLiteral(" slika"));
    m_addButton->setText(all ? QStringLiteral("Dodaj slike")
                             : QStringLiteral("Dodaj u ") + gallery::quoted(m_selected));
    m_addButton->setEnabled(!m_busy);
    rebuildChips();
    rebuildGrid();
    emit refreshed();
}

void GalleryPage::rebuildChips() {
    // takeAt() removes the item from the layout but leaves its widget alone, so both are disposed
    // of separately. The stretch at the end of the row is an item without a widget, hence the
    // test.
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // Deferred, because the click that led here may come from a button inside this very
            // chip, and its signal is still being delivered. Hiding it first keeps the old chip
            // from showing beside the new ones.
            w->deleteLater();
        }
        delete item;
    }
    const UiTokens u = UiTokens::current();
    // The entry for all pictures comes first and is not a stored category: two categories "A" and
    // "B" give three chips, while the figure for categories reads 2.
    QStringList names{GalleryImagesDoc::kAll};
    names.append(m_doc.categoryNames());
    QPointer<GalleryPage> self(this);
    for (const QString &name : names) {
        const bool selected = name == m_selected;
        auto *chip = new QFrame;
        chip->setObjectName(QStringLiteral("galleryChipBox:") + name);
        chip->setProperty("zdSelected", selected);
        chip->setProperty("zdRole", QStringLiteral("galleryChip"));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(4, 2, 6, 2);
        row->setSpacing(2);
        auto *button = new QPushButton(name);
        button->setObjectName(QStringLiteral("galleryChip:") + name);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setProperty("zdSelected", selected);
        button->setProperty("zdRole", QStringLiteral("galleryChipButton"));
        // The name is captured by value, since the list it comes from ends with this function.
        connect(button, &QPushButton::clicked, this, [self, name] {
            if (self) self->selectCategory(name);
        });
        row->addWidget(button);
        // Only the selected chip gets a delete button, and the one for all pictures gets none
        // because there is no category behind it to delete.
        if (selected && name != GalleryImagesDoc::kAll) {
            auto *cross = new QToolButton;
            cross->setObjectName(QStringLiteral("galleryChipDelete"));
            cross->setIcon(platform::materialIcon(QStringLiteral("close"), u.onAccent));
            cross->setIconSize(QSize(12, 12));
            cross->setFixedSize(20, 20);
            cross->setCursor(Qt::PointingHandCursor);
            cross->setToolTip(QStringLiteral("Obriši"));
            cross->setProperty("zdRole", QStringLiteral("galleryChipDelete"));
            // The coroutine takes its own copy of the name. The chip and this lambda are gone as
            // soon as a refresh rebuilds the row, which can happen while the confirmation is open.
            connect(cross, &QToolButton::clicked, this, [self, name] {
                if (self)
                    platform::startDetached(self->deleteCategoryAndImages(name),
                                            QStringLiteral("Deleting a gallery category"));
            });
            row->addWidget(cross);
        }
        m_chips->addWidget(chip);
    }
    m_chips->addStretch(1);
}

// Shows either the grid or a card saying that there is nothing to show. The grid stays in the
// layout in both cases and is merely hidden.
void GalleryPage::rebuildGrid() {
    if (m_empty) {
        // Made anew each time, since its text depends on the selection and its button on m_busy.
        // The deletion is deferred because that button starts addImages(), which comes back here
        // through setBusy().
        m_empty->hide();
        m_empty->deleteLater();
        m_empty = nullptr;
    }
    const QList<GalleryImageEntry> shown = m_doc.shownImages(m_selected);
    const bool all = m_selected == GalleryImagesDoc::kAll;
    if (shown.isEmpty()) {
        // Cleared as well as hidden, so the grid does not hold on to the entries of the category
        // shown before.
        m_gridHost->setEntries({});
        m_gridHost->hide();
        auto *add = new QPushButton(QStringLiteral("Dodaj slike"));
        add->setObjectName(QStringLiteral("galleryEmptyAdd"));
        add->setEnabled(!m_busy);
        add->setCursor(Qt::PointingHandCursor);
        QPointer<GalleryPage> self(this);
        connect(add, &QPushButton::clicked, this, [self] {
            if (self) platform::startDetached(self->addImages(), QStringLiteral("Adding gallery pictures"));
        });
        const QString text = all ? QStringLiteral("Trenutno nema nijedne slike u galeriji.")
                                 : QStringLiteral("Trenutno nema slika u kategoriji ") + gallery::quoted(m_selected) +
                                       QStringLiteral(".");
        m_empty = new detail::EmptyStateCard(QStringLiteral("photo_library"), QStringLiteral("Galerija je prazna"),
                                             text, add, QStringLiteral("galleryEmpty"));
        // The hidden grid still has its index in the layout, so the card lands exactly where the
        // grid would be.
        m_body->insertWidget(m_body->indexOf(m_gridHost), m_empty);
        return;
    }
    m_gridHost->show();
    m_gridHost->setEntries(shown);
}

// The flag is set before refresh(), which reads it to enable or disable the add buttons.
void GalleryPage::setBusy(bool busy) {
    m_busy = busy;
    m_overlay->setBusy(busy);
    refresh();
}

// Lets the user pick files and uploads them. An empty choice ends quietly, without a message and
// without operationFinished().
QCoro::Task<void> GalleryPage::addImages() {
    if (m_busy) co_return;
    QPointer<GalleryPage> self(this);
    const QStringList files = co_await core::ImageUtils::pickMultiFromGallery(this);
    if (!self || files.isEmpty()) co_return;
    // Read after the picker has closed, so the pictures go to the category selected at that
    // moment, even if a snapshot changed the selection meanwhile. With all pictures shown, no
    // category is passed.
    std::optional<QString> category;
    if (m_selected != GalleryImagesDoc::kAll) category = m_selected;
    setBusy(true);
    auto run = m_repo.addImages(files, category);
    // The failure comes back as text instead of an exception, so the busy state is lifted on both
    // outcomes.
    const std::optional<QString> failure = co_await platform::failureOf(std::move(run));
    if (!self) co_return;
    setBusy(false);
    // The number of chosen files can stand for the number added: the repository makes one entry
    // for each file or throws.
    report(failure ? QStringLiteral("Upload greška: ") + *failure
                   : QStringLiteral("Dodano ") + QString::number(files.size()) + QStringLiteral(" slika."));
}

// Takes the entry by value, because the tile it came from may be rebuilt while the confirmation is
// open. An entry without an address is dropped before the user is asked. The tile itself goes away
// with the next snapshot.
QCoro::Task<void> GalleryPage::deleteImage(QVariantMap entry) {
    if (GalleryImageEntry{entry}.url().isEmpty()) co_return;
    QPointer<GalleryPage> self(this);
    const QString title = QStringLiteral("Obriši sliku?");
    const QString text = QStringLiteral("Slika će biti obrisana i sa Cloudflare storage-a.");
    const QString cancel = QStringLiteral("Otkaži");
    const QString confirm = QStringLiteral("Obriši");
    const bool yes = co_await platform::showConfirm(this, title, text, cancel, confirm, true);
    if (!self || !yes) co_return;
    auto run = m_repo.deleteImage(entry);
    const std::optional<QString> failure = co_await platform::failureOf(std::move(run));
    if (!self) co_return;
    report(failure ? QStringLiteral("Greška: ") + *failure : QStringLiteral("Slika obrisana."));
}

// Counts first, then asks, then deletes. The guard turns away a blank name and the entry for all
// pictures, neither of which is a category.
QCoro::Task<void> GalleryPage::deleteCategoryAndImages(QString name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == GalleryImagesDoc::kAll || m_busy) co_return;
    QPointer<GalleryPage> self(this);
    auto counting = m_repo.countCategoryImages(trimmed);
    // Read from the store and not from m_doc, so the question names the number the document holds
    // now.
    const int count = co_await std::move(counting);
    if (!self) co_return;
    const QString title = QStringLiteral("Obriši kategoriju ") + gallery::quoted(trimmed) + QStringLiteral("?");
    const QString text = count == 0 ? QStringLiteral("Ovo briše kategoriju. (Nema slika u kategoriji.)")
                                    : QStringLiteral("Ovo briše kategoriju i ") + QString::number(count) +
                                          QStringLiteral(" slika (uključujući Cloudflare).");
    const QString cancel = QStringLiteral("Otkaži");
    const QString confirm = QStringLiteral("Obriši");
    const bool yes = co_await platform::showConfirm(this, title, text, cancel, confirm, true);
    if (!self || !yes) co_return;
    setBusy(true);
    auto run = m_repo.deleteCategoryAndImages(trimmed);
    // Holds either a failure or a value, so the value may be read only where the failure is empty,
    // as the report below does.
    const platform::Outcome<int> deleted = co_await platform::outcomeOf(std::move(run));
    if (!self) co_return;
    // Set directly instead of through selectCategory(), because setBusy(false) redraws anyway;
    // doing it before that call saves a second redraw. After a failure the category stays
    // selected.
    if (!deleted.failure && m_selected == trimmed) m_selected = GalleryImagesDoc::kAll;
    setBusy(false);
    report(deleted.failure ? QStringLiteral("Greška: ") + *deleted.failure
                           : QStringLiteral("Kategorija obrisana (") + QString::number(*deleted.value) +
                                 QStringLiteral(" slika)."));
}

// The dialog's result is not used. The add button and the Enter key run createFromDialog() while
// the dialog is open, and only success closes it, so after a failure the typed name is still there
// for another try.
QCoro::Task<void> GalleryPage::addCategoryDialog() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("galleryNewCategoryField"));
    field->setPlaceholderText(QStringLiteral("npr. Frizure"));
    field->setMinimumWidth(320);
    column->addWidget(field);
    auto *frame = new platform::DialogFrame(QStringLiteral("Nova kategorija"), content);
    frame->setObjectName(QStringLiteral("galleryNewCategoryDialog"));
    frame->addAction(QStringLiteral("cancel"), QStringLiteral("Otkaži"), QVariant(false));
    QPointer<GalleryPage> self(this);
    // The field dies with the dialog, which the user can cancel while a creation is running.
    QPointer<QLineEdit> fieldRef(field);
    auto create = [self, fieldRef] {
        if (self && fieldRef)
            platform::startDetached(self->createFromDialog(fieldRef), QStringLiteral("Creating a gallery category"));
    };
    frame->addButton(QStringLiteral("add"), QStringLiteral("Dodaj"), create, platform::DialogFrame::Look::Filled);
    connect(field, &QLineEdit::returnPressed, field, create);
    // Waits for the event loop so that the focus is set after the dialog has been put up below.
    // With the field as context, the timer does nothing once the field is gone.
    QTimer::singleShot(0, field, [fieldRef] {
        if (fieldRef) fieldRef->setFocus();
    });
    co_await platform::showDialogFrame(this, frame);
}

QCoro::Task<void> GalleryPage::createFromDialog(QPointer<QLineEdit> field) {
    if (!field) co_return;
    const QString name = field->text().trimmed();
    // A blank name does nothing and leaves the dialog open.
    if (name.isEmpty()) co_return;
    QPointer<GalleryPage> self(this);
    auto run = m_repo.createCategory(name);
    const std::optional<QString> failure = co_await platform::failureOf(std::move(run));
    if (!self) co_return;
    if (failure) {
        report(QStringLiteral("Greška: ") + *failure);
        co_return;
    }
    selectCategory(name);
    // If the dialog was cancelled during the write, the field is null here. The category has been
    // created all the same, so it is still selected and reported.
    if (field) platform::ModalOverlay::closeOverlayOf(field);
    report(QStringLiteral("Kategorija dodana: ") + name);
}

// Called last by the operations, so whoever listens to the signal finds the busy flag and the
// selection already settled.
void GalleryPage::report(const QString &message) {
    detail::showSnack(this, message);
    emit operationFinished();
}

}  // namespace pictures
