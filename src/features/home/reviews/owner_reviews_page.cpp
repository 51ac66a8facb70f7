/*
 * Shows the reviews page of one business: an app bar above a body that is rebuilt as a progress
 * ring, an error with a retry button, or a summary card followed by review tiles. F5, the retry
 * button and the opening of the page go through reload(), which queues refresh(); refresh() reads
 * the data through the repository, stores it in m_bundle or m_error and calls render(). Answering
 * a review opens a reply sheet and, once that reports success, awaits refresh() directly before
 * announcing the result. The coroutines hold a QPointer to the page and test it after each wait,
 * because the page may be closed meanwhile.
 */
#include "features/home/reviews/owner_reviews_page.h"

#include "core/app_context.h"
#include "features/home/home_simple_ui.h"
#include "features/home/reviews/owner_reply_sheet.h"
#include "features/home/widgets/centred_column.h"
#include "features/home/widgets/flow_layout.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace home {

namespace {

// Takes the item at index 0 until the layout is empty. The widgets are deleted at once rather than
// with deleteLater(), so no signal handler of such a widget may still be running when this is
// called. Deleting a null widget pointer does nothing, which covers items that hold no widget.
// Widgets inside a nested layout would not be deleted, so m_body should be given widgets directly,
// as render() does.
void clear(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

}  // namespace

OwnerReviewsPage::OwnerReviewsPage(core::AppContext &context, core::StoreContext store, QWidget *parent)
    : QWidget(parent), m_context(context), m_store(std::move(store)) {
    setObjectName(QStringLiteral("OwnerReviewsPage"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, HomeSimplePalette::of().background);
    setPalette(p);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new platform::AppBar(QStringLiteral("Recenzije"));
    bar->setObjectName(QStringLiteral("reviewsAppBar"));
    // The back button's handler holds a guarded pointer, so a click that comes after the page has
    // gone finds null and does nothing.
    QPointer<OwnerReviewsPage> self(this);
    bar->addBackButton(
        [self] {
            if (self) platform::Navigator::popPageOf(self);
        },
        QStringLiteral("Nazad"));
    outer->addWidget(bar);
    auto *holder = new QWidget;
    // The body has a holder of its own beside the app bar, so render() can empty m_body without
    // touching the bar.
    m_body = new QVBoxLayout(holder);
    m_body->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(holder, 1);
    auto *f5 = new QShortcut(QKeySequence::Refresh, this);
    connect(f5, &QShortcut::activated, this, &OwnerReviewsPage::reload);
    // Set before the first render() because reload() merely queues the load. With m_loading still
    // false and m_bundle empty, the page would open on the error view until the event loop ran the
    // load.
    m_loading = true;
    render();
    reload();
}

void OwnerReviewsPage::reload() {
    // Queued: the load redraws the page, and the button that asked for it may be part of it.
    QPointer<OwnerReviewsPage> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) platform::startDetached(self->refresh(), QStringLiteral("Loading the reviews"));
        },
        Qt::QueuedConnection);
}

// Runs one load from start to redraw. It may overlap with an earlier one that is still waiting for
// the server; m_generation decides which of them may write its result.
QCoro::Task<> OwnerReviewsPage::refresh() {
    QPointer<OwnerReviewsPage> self(this);
    // Each load takes the next number. If F5 starts load 2 while load 1 is waiting, load 1 later
    // finds 1 != 2 and leaves without changing anything, so the progress ring stays until load 2
    // ends.
    const int generation = ++m_generation;
    m_loading = true;
    render();
    // The repository lives in this coroutine's frame, so it outlasts the awaited member coroutine
    // that reads through it.
    const OwnerReviewsRepository repo(m_context.firestore());
    auto loading = repo.loadBusinessReviews(m_store.business());
    const platform::Outcome<OwnerReviewsBundle> loaded = co_await platform::outcomeOf(std::move(loading));
    // A later load replaces this one.
    if (!self || generation != m_generation) co_return;
    m_loading = false;
    // The bundle and the error text are replaced together, so neither is left over from an earlier
    // load.
    m_bundle = loaded.value;
    m_error = loaded.failure.value_or(QString());
    render();
}

// Rebuilds the whole body from m_loading, m_bundle and m_error. Call it after changing any of
// these, and not straight from a handler of a widget inside the body, since that widget is deleted
// here.
void OwnerReviewsPage::render() {
    clear(m_body);
    // Tested first because m_bundle still holds the previous result during a reload.
    if (m_loading) {
        auto *progress = new platform::CircularProgress(32);
        progress->setObjectName(QStringLiteral("reviewsProgress"));
        m_body->addWidget(progress, 1, Qt::AlignCenter);
        return;
    }
    // No bundle means that the load failed. A business without any stored reviews has a bundle
    // with an empty list and gets the "reviewsEmpty" message further down instead.
    if (!m_bundle) {
        m_body->addWidget(errorView(QStringLiteral("Greška pri učitavanju recenzija.\n") + m_error), 1);
        return;
    }
    const CentredColumn list = CentredColumn::make(1080, 10);
    list.scroll->setObjectName(QStringLiteral("reviewsList"));
    QVBoxLayout *column = list.column;
    column->addWidget(summaryCard());
    const HomeSimplePalette palette = HomeSimplePalette::of();
    if (m_bundle->items.isEmpty()) {
        auto *empty = new QWidget;
        auto *row = new QVBoxLayout(empty);
        auto *icon = new platform::Icon(QStringLiteral("reviews"), 36);
        icon->setColor(palette.mutedText);
        row->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel *text = platform::tintLabel(platform::plainLabel(QStringLiteral("Još nema recenzija za ") +
                                                                    m_store.effectiveDisplayName() + QLatin1Char('.'),
                                                                QStringLiteral("reviewsEmpty")),
                                           palette.mutedText);
        text->setAlignment(Qt::AlignCenter);
        row->addWidget(text);
        column->addWidget(new HomeSurface(empty));
    } else {
        for (const OwnerReviewItem &item : m_bundle->items) column->addWidget(tile(item));
    }
    // The stretch takes up the spare height, so a few tiles stay at the top instead of spreading
    // out.
    column->addStretch(1);
    m_body->addWidget(list.scroll, 1);
}

// Reads m_bundle without testing it, so it may be called only while a bundle is present; render()
// makes sure of that. Average and count come from the stored meta document and are not worked out
// from the loaded items, so the count can differ from the number of tiles. With both at 0 the line
// reads "Prosjek - • 0 recenzija".
QWidget *OwnerReviewsPage::summaryCard() const {
    const HomeSimplePalette palette = HomeSimplePalette::of();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel *name = platform::tintLabel(
        platform::boldLabel(m_store.effectiveDisplayName(), QStringLiteral("reviewsBusinessName")), palette.text, 16);
    column->addWidget(name);
    const QString summary = QStringLiteral("Prosjek ") +
                            OwnerReviewsRepository::formatRating(m_bundle->meta.averageRating) + QStringLiteral(" • ") +
                            QString::number(m_bundle->meta.totalReviews) + QStringLiteral(" recenzija");
    column->addWidget(
        platform::tintLabel(platform::plainLabel(summary, QStringLiteral("reviewsSummary")), palette.mutedText));
    auto *card = new HomeSurface(box);
    card->setObjectName(QStringLiteral("reviewsSummaryCard"));
    return card;
}

// Builds the card of one review from top to bottom: client, date and rating, the three partial
// ratings, the text, the reply, and the answer button. Blocks without content are left out rather
// than shown empty.
QWidget *OwnerReviewsPage::tile(const OwnerReviewItem &item) {
    const HomeSimplePalette palette = HomeSimplePalette::of();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *head = new QHBoxLayout;
    QLabel *avatar = platform::plainLabel(OwnerReviewItem::initials(item.clientName), QStringLiteral("reviewInitials"));
    avatar->setFixedSize(36, 36);
    avatar->setAlignment(Qt::AlignCenter);
    platform::setRole(avatar, QStringLiteral("initialsAvatar"));
    head->addWidget(avatar);
    auto *who = new QVBoxLayout;
    who->addWidget(
        platform::tintLabel(platform::boldLabel(item.clientName, QStringLiteral("reviewClient")), palette.text));
    who->addWidget(platform::tintLabel(platform::plainLabel(item.createdAt.toString(QStringLiteral("dd.MM.yyyy"))),
                                       palette.mutedText, 12));
    head->addLayout(who, 1);
    head->addWidget(platform::tintLabel(
        platform::boldLabel(OwnerReviewsRepository::formatRating(item.averageRating), QStringLiteral("reviewRating")),
        palette.text, 16));
    column->addLayout(head);

    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 8);
    // The partial ratings are whole numbers, and one that was not stored arrives as 0, so its chip
    // reads for example "Usluga 0".
    const QList<QPair<QString, qint64>> metrics{{QStringLiteral("Usluga"), item.serviceRating},
                                                {QStringLiteral("Osoblje"), item.professionalismRating},
                                                {QStringLiteral("Ambijent"), item.ambienceRating}};
    for (const auto &[label, value] : metrics) {
        QLabel *chip =
            platform::plainLabel(label + QLatin1Char(' ') + QString::number(value), QStringLiteral("reviewMetric"));
        chip->setWordWrap(false);
        platform::setRole(chip, QStringLiteral("reviewMetric"));
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    if (!item.text.trimmed().isEmpty())
        column->addWidget(
            platform::tintLabel(platform::plainLabel(item.text.trimmed(), QStringLiteral("reviewText")), palette.text));
    // The reply box needs both the flag and some visible text. The button below goes by the flag
    // alone.
    if (item.hasReply && !item.replyText.trimmed().isEmpty()) {
        auto *reply = new QWidget;
        auto *r = new QVBoxLayout(reply);
        r->setContentsMargins(0, 0, 0, 0);
        // The store's own name comes first; the business name saved with the review steps in when
        // that is blank.
        const QString name =
            m_store.effectiveDisplayName().trimmed().isEmpty() ? item.businessName : m_store.effectiveDisplayName();
        r->addWidget(platform::tintLabel(platform::boldLabel(QStringLiteral("Odgovor ") + name), palette.text, 12));
        r->addWidget(platform::tintLabel(
            platform::plainLabel(item.replyText.trimmed(), QStringLiteral("reviewReplyText")), palette.text));
        if (item.replyUpdatedAt)
            r->addWidget(
                platform::tintLabel(platform::plainLabel(QStringLiteral("Ažurirano ") +
                                                         item.replyUpdatedAt->toString(QStringLiteral("dd.MM.yyyy"))),
                                    palette.mutedText, 11));
        auto *replyBox = new HomeSurface(reply, QMargins(10, 10, 10, 10), true);
        replyBox->setObjectName(QStringLiteral("reviewReplyBox"));
        column->addWidget(replyBox);
    }
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *answer =
        new QPushButton(platform::materialIcon(item.hasReply ? QStringLiteral("edit") : QStringLiteral("reply")),
                        item.hasReply ? QStringLiteral("Uredi odgovor") : QStringLiteral("Odgovori"));
    answer->setObjectName(QStringLiteral("reviewAnswer:") + item.reviewId);
    QPointer<OwnerReviewsPage> self(this);
    // The review is captured as a copy. The reference points into m_bundle, whose list a later
    // load replaces.
    connect(answer, &QPushButton::clicked, this, [self, item] {
        if (self) platform::startDetached(self->openReplySheet(item), QStringLiteral("Replying to a review"));
    });
    actions->addWidget(answer);
    column->addLayout(actions);
    auto *card = new HomeSurface(box);
    card->setObjectName(QStringLiteral("reviewTile"));
    return card;
}

QWidget *OwnerReviewsPage::errorView(const QString &text) {
    const HomeSimplePalette palette = HomeSimplePalette::of();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("reviewsError"));
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    auto *icon = new platform::Icon(QStringLiteral("error_outline"), 40);
    icon->setColor(palette.error);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *label = platform::tintLabel(platform::plainLabel(text, QStringLiteral("reviewsErrorText")), palette.text);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    auto *retry = new QPushButton(QStringLiteral("Pokušaj ponovo"));
    retry->setObjectName(QStringLiteral("reviewsRetry"));
    connect(retry, &QPushButton::clicked, this, &OwnerReviewsPage::reload);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

// Takes the review by value, so the coroutine keeps its own copy while the sheet is open and the
// list behind it may be reloaded.
QCoro::Task<> OwnerReviewsPage::openReplySheet(OwnerReviewItem review) {
    QPointer<OwnerReviewsPage> self(this);
    // Noted from the review as it was when the sheet opened: it separates a first answer
    // ("objavljen") from a changed one ("ažuriran") in the closing message.
    const bool hadReply = review.hasReply;
    auto *sheet = new OwnerReplySheet(m_context, m_store, review);
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.transparent = true;
    const QVariant result = co_await platform::showSheet(this, sheet, options);
    // Just an explicit true counts as sent. False from a cancelled sheet, or an empty result, ends
    // here without a reload.
    if (!self || result != QVariant(true)) co_return;
    // Awaited so that the list is redrawn before the message appears. The page can be closed
    // during this wait too, hence the second test of self.
    co_await refresh();
    if (!self) co_return;
    platform::Snackbar::show(this, hadReply ? QStringLiteral("Odgovor je uspješno ažuriran.")
                                            : QStringLiteral("Odgovor je uspješno objavljen."));
}

}  // namespace home
