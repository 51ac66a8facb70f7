/*
 * Builds the two-column client book and keeps it in step with its controller, which holds the
 * clients, the filter and the selection. Typing, letter clicks and card clicks go to the
 * controller; its listChanged comes back to onListChanged(), which picks the list or a state card,
 * and its selectionChanged to refreshPane(), which swaps the details pane. onListChanged() also
 * refreshes the pane and then queues the adoption of the shown client as the selection. The
 * widgets must be built before the layout, letter and list refreshes run, because those use the
 * member pointers the build methods fill.
 */
#include "features/clients/clients_index_page.h"

#include "app/desktop_layout.h"
#include "core/app_context.h"
#include "features/clients/client_card_delegate.h"
#include "features/clients/client_details_page.h"
#include "features/clients/clients_index_controller.h"
#include "features/clients/letter_chip.h"
#include "l10n/app_localizations.h"
#include "platform/docs/firestore.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_path.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace clients {

namespace {

// A card with an icon, a title and a message: the list's and the pane's states.
QWidget *stateCard(const QString &name, const QString &icon, const QString &title, const QString &message,
                   const QColor &accent = {}) {
    // Returns an unparented widget, so the caller must hand it to a layout or stack, which then
    // owns it. An invalid accent, the default, gives the icon the theme's primary colour; only the
    // load error passes its own.
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    auto *card = new QFrame;
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground, true);
    platform::setRole(card, QStringLiteral("dividerCardPane"));
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(18, 18, 18, 18);
    auto *ic = new platform::Icon(icon, 32);
    ic->setColor(accent.isValid() ? accent : t.primary);
    v->addWidget(ic, 0, Qt::AlignHCenter);
    auto *tl = new QLabel(title);
    tl->setObjectName(QStringLiteral("stateTitle"));
    tl->setAlignment(Qt::AlignCenter);
    QFont f = tl->font();
    f.setBold(true);
    f.setPixelSize(platform::ThemeTokens::current().cardTitlePixelSize);
    tl->setFont(f);
    v->addWidget(tl);
    auto *ml = new QLabel(message);
    ml->setObjectName(QStringLiteral("stateMessage"));
    ml->setAlignment(Qt::AlignCenter);
    ml->setWordWrap(true);
    // The error card appends errorText() to its message, so markup-like characters in it must be
    // shown as they are, not read as rich text.
    ml->setTextFormat(Qt::PlainText);
    v->addWidget(ml);
    auto *wrap = new QWidget;
    auto *wv = new QVBoxLayout(wrap);
    wv->setContentsMargins(0, 0, 0, 0);
    wv->addWidget(card);
    wv->addStretch();
    return wrap;
}

QWidget *skeletonRows() {
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("clientSkeletons"));
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("clientSkeletonCard"));
        row->setFixedHeight(78);
        row->setAttribute(Qt::WA_StyledBackground, true);
        platform::setRole(row, QStringLiteral("skeletonBlockHigh"));
        v->addWidget(row);
    }
    v->addStretch();
    return w;
}

}  // namespace

// m_controller gets m_business, not the parameter, which has already been moved from; m_model in
// turn needs m_controller. Both orders follow the member declarations in the header, so reordering
// those fields would break this list. Controller and model are children of the page and are
// deleted with it.
ClientsIndexPage::ClientsIndexPage(core::AppContext &context, base::BusinessPath business, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_business(std::move(business)),
      m_controller(new ClientsIndexController(context.firestore(), m_business, this)),
      m_model(new ClientsListModel(m_controller, this)) {
    setObjectName(QStringLiteral("clientsIndexPage"));
    const auto l10n = context.localizations();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    outer->addWidget(buildHeader(*l10n));
    outer->addWidget(buildSearchPanel(*l10n));
    outer->addWidget(buildListRow(*l10n), 1);
    applyLayoutMeasures();

    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        m_controller->selectClient(index.data(ClientsListModel::ClientIdRole).toString());
    });
    // A search that isn't blank can set the letter back to All inside the controller, so the chips
    // are read again after each edit. The clear button follows hasSearch(), which trims: typing
    // two spaces leaves it hidden, and adding a letter shows it.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_controller->setSearchText(text);
        m_clear->setVisible(m_controller->hasSearch());
        refreshLetters();
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_search->clear();
        m_search->setFocus();
    });
    connect(m_controller, &ClientsIndexController::listChanged, this, &ClientsIndexPage::onListChanged);
    connect(m_controller, &ClientsIndexController::selectionChanged, this, &ClientsIndexPage::refreshPane);
    // The signals report only later changes, so the first chip highlight, subtitle, list state and
    // pane are filled in by hand.
    refreshLetters();
    onListChanged();
}

// The title and the count of shown clients.
QWidget *ClientsIndexPage::buildHeader(const l10n::AppLocalizations &l10n) {
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("clientsHeader"));
    auto *hh = new QHBoxLayout(header);
    hh->setContentsMargins(16, 12, 16, 0);
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(l10n.text(QStringLiteral("Klijenti"), QStringLiteral("Clients")));
    title->setObjectName(QStringLiteral("clientsTitle"));
    QFont tf = title->font();
    tf.setPixelSize(platform::ThemeTokens::current().largeHeadlinePixelSize);
    tf.setBold(true);
    title->setFont(tf);
    titles->addWidget(title);
    m_subtitle = new QLabel;
    m_subtitle->setObjectName(QStringLiteral("clientsSubtitle"));
    titles->addWidget(m_subtitle);
    hh->addLayout(titles, 1);

    return header;
}

// The search field and the letter chips.
QWidget *ClientsIndexPage::buildSearchPanel(const l10n::AppLocalizations &l10n) {
    auto *searchPanel = new QWidget;
    auto *sv = new QVBoxLayout(searchPanel);
    sv->setContentsMargins(16, 0, 16, 0);
    sv->setSpacing(6);
    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("clientsSearch"));
    m_search->setFixedHeight(40);
    m_search->setPlaceholderText(
        l10n.text(QStringLiteral("Pretraži klijente..."), QStringLiteral("Search clients...")));
    m_search->addAction(platform::materialIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    searchRow->addWidget(m_search, 1);
    m_clear = new QToolButton;
    m_clear->setObjectName(QStringLiteral("clientsSearchClear"));
    m_clear->setIcon(platform::materialIcon(QStringLiteral("close")));
    m_clear->setAutoRaise(true);
    m_clear->hide();
    searchRow->addWidget(m_clear);
    sv->addLayout(searchRow);
    auto *lettersScroll = new QScrollArea;
    lettersScroll->setObjectName(QStringLiteral("clientsLetters"));
    lettersScroll->setFixedHeight(42);
    lettersScroll->setFrameShape(QFrame::NoFrame);
    lettersScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lettersScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *letters = new QWidget;
    auto *lh = new QHBoxLayout(letters);
    lh->setContentsMargins(0, 4, 0, 4);
    lh->setSpacing(4);
    // The chips are stored in the order of letters(), which refreshLetters() depends on to pair
    // them by index. The first chip shows a translated label, so the object name and the click use
    // the untranslated letter, not the chip's text.
    for (const QString &letter : ClientsIndexController::letters()) {
        auto *chip = new detail::LetterChip(letter == ClientsIndexController::kAllLetters
                                                ? l10n.text(QStringLiteral("Sve"), QStringLiteral("All"))
                                                : letter);
        chip->setObjectName(QStringLiteral("letterChip:") + letter);
        connect(chip, &QAbstractButton::clicked, this, [this, letter] {
            m_controller->setSelectedLetter(letter);
            refreshLetters();
        });
        lh->addWidget(chip);
        m_letterChips << chip;
    }
    lh->addStretch();
    // The chips must be in the layout by now: the scroll area isn't set to resize its widget, so
    // setWidget() gives the row its size hint as it stands at this call.
    lettersScroll->setWidget(letters);
    sv->addWidget(lettersScroll);

    return searchPanel;
}

// The list column and the pane of the shown client.
QWidget *ClientsIndexPage::buildListRow(const l10n::AppLocalizations &l10n) {
    auto *rowHost = new QWidget;
    m_row = new QHBoxLayout(rowHost);
    m_listColumn = new QWidget;
    m_listColumn->setObjectName(QStringLiteral("clientsListColumn"));
    auto *lv = new QVBoxLayout(m_listColumn);
    lv->setContentsMargins(0, 0, 0, 0);
    m_listStack = new QStackedWidget;
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("clientsList"));
    m_list->setModel(m_model);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    // The cards are as wide as the list: laid out again when the list's width changes (the
    // column narrows with the window), never wider than it.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    platform::setRole(m_list, QStringLiteral("clearList"));
    // setItemDelegate() takes no ownership, so the list is made the parent. refreshPane() casts
    // the list's delegate back to this type without a check; another delegate class here needs a
    // change there.
    auto *delegate = new detail::ClientCardDelegate(l10n, m_list);
    m_list->setItemDelegate(delegate);
    m_listStack->addWidget(m_list);
    lv->addWidget(m_listStack);
    m_row->addWidget(m_listColumn);
    m_paneHost = new QWidget;
    m_paneHost->setObjectName(QStringLiteral("clientsPaneHost"));
    auto *pv = new QVBoxLayout(m_paneHost);
    pv->setContentsMargins(0, 0, 0, 0);
    m_row->addWidget(m_paneHost, 1);

    return rowHost;
}

void ClientsIndexPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The list, not the search field, starts with the focus: a field focused on its own would
    // keep the first client from being chosen.
    if (!m_search->hasFocus()) m_list->setFocus();
}

ClientsIndexPage::~ClientsIndexPage() = default;

void ClientsIndexPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyLayoutMeasures();
}

// The list column gets a fixed width and the pane, added with stretch 1, takes the rest. int()
// drops the fraction, so 320.8 becomes 320.
void ClientsIndexPage::applyLayoutMeasures() {
    const app::DesktopLayout layout = app::DesktopLayout::of(this);
    m_listColumn->setFixedWidth(int(layout.clientsListWidth()));
    m_row->setSpacing(int(layout.panelGap()));
    const int pad = int(layout.innerPanelPadding());
    m_row->setContentsMargins(pad, 0, pad, pad);
}

void ClientsIndexPage::refreshLetters() {
    const QStringList letters = ClientsIndexController::letters();
    for (int i = 0; i < m_letterChips.size(); ++i)
        m_letterChips.at(i)->setSelected(letters.at(i) == m_controller->selectedLetter());
}

void ClientsIndexPage::onListChanged() {
    const auto l10n = m_context.localizations();
    const ClientsIndexController &c = *m_controller;
    // With 12 of 340 clients passing the filter this reads "12 / 340 shown" in English. Without a
    // document there is nothing to count, so a general line is shown instead of "0 / 0".
    if (c.documentExists()) {
        m_subtitle->setText(QStringLiteral("%1 / %2 ").arg(c.filteredCount()).arg(c.allClients().size()) +
                            l10n->text(QStringLiteral("prikazano"), QStringLiteral("shown")));
    } else {
        m_subtitle->setText(
            l10n->text(QStringLiteral("Pregled baze klijenata"), QStringLiteral("Client database overview")));
    }

    // Stays null only when the index is ready and at least one client passes the filter; null then
    // means the list itself is shown. The other outcomes build a fresh widget, even if the same
    // state was shown before.
    QWidget *state = nullptr;
    switch (c.state()) {
    case LiveDocument::State::Failed:
        state =
            stateCard(QStringLiteral("clientsErrorCard"), QStringLiteral("error"),
                      l10n->text(QString::fromUtf8("Greška pri učitavanju"), QStringLiteral("Error loading")),
                      l10n->text(QStringLiteral("Došlo je do problema: "), QStringLiteral("There was a problem: ")) +
                          c.errorText(),
                      platform::ThemeTokens::current().error);
        break;
    case LiveDocument::State::Loading: state = skeletonRows(); break;
    case LiveDocument::State::Missing:
        state = stateCard(QStringLiteral("clientsMissingCard"), QStringLiteral("folder_off"),
                          l10n->text(QStringLiteral("Nema podataka"), QStringLiteral("No data")),
                          l10n->text(QString::fromUtf8("Nije pronađen meta/clients_index dokument."),
                                     QStringLiteral("meta/clients_index document was not found.")));
        break;
    case LiveDocument::State::Ready:
        if (c.filteredCount() == 0) {
            const bool filtering = c.hasSearch() || c.selectedLetter() != ClientsIndexController::kAllLetters;
            state = stateCard(
                QStringLiteral("clientsEmptyCard"), QStringLiteral("group"),
                l10n->text(QStringLiteral("Nema rezultata"), QStringLiteral("No results")),
                filtering ? l10n->text(QStringLiteral("Probaj drugi pojam pretrage ili promijeni slovo filtera."),
                                       QStringLiteral("Try another search term or change the letter filter."))
                          : l10n->text(QString::fromUtf8("Još nema klijenata za prikaz."),
                                       QStringLiteral("There are no clients to show yet.")));
        }
        break;
    }
    // removeWidget() only takes the card out of the stack and doesn't delete it, so it is deleted
    // here too. m_list is never removed: it stays in the stack behind the cards and is brought
    // back by making it current.
    if (m_listState) {
        m_listStack->removeWidget(m_listState);
        m_listState->deleteLater();
        m_listState = nullptr;
    }
    if (state) {
        m_listState = state;
        m_listStack->addWidget(state);
        m_listStack->setCurrentWidget(state);
    } else {
        m_listStack->setCurrentWidget(m_list);
    }
    refreshPane();
    // The first client (or the next one after the shown client left) becomes the selection,
    // after this round of events, unless the owner is typing a search.
    QPointer<ClientsIndexPage> self(this);
    // The focus is read when the timer fires, not now. Example: nothing is selected, no search is
    // typed and the first id is a1. refreshPane() has already built the pane client-pane-a1;
    // adoption then selects a1, selectionChanged calls refreshPane() again, and the equal key
    // leaves the pane alone. With the page as context object, the call is dropped if the page is
    // destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self) self->m_controller->adoptShownClient(self->m_search->hasFocus());
    });
}

// A failed load shows no client even if the controller still holds some from before. The pane is
// keyed by client id alone: a snapshot that changes the same client's data keeps the navigator and
// whatever page is open in it, while another id replaces it.
void ClientsIndexPage::refreshPane() {
    const auto l10n = m_context.localizations();
    const std::optional<clients_index::ClientDoc> shown =
        m_controller->state() == LiveDocument::State::Failed ? std::nullopt : m_controller->shownClient();
    auto *delegate = static_cast<detail::ClientCardDelegate *>(m_list->itemDelegate());
    delegate->setShownClientId(shown ? shown->id() : QString());
    // Cards are painted on the viewport, so the repaint is asked for there. It comes before the
    // early return so that the marked card is brought up to date even when the pane stays.
    m_list->viewport()->update();
    const QString key = shown ? QStringLiteral("client-pane-") + shown->id() : QString();
    // The second test matters on the first call: m_paneKey starts empty and the key for no client
    // is empty too, so comparing keys alone would return before the empty card was ever built.
    if (key == m_paneKey && (m_pane || m_paneEmpty)) return;
    m_paneKey = key;
    if (m_pane) m_pane->deleteLater();
    if (m_paneEmpty) m_paneEmpty->deleteLater();
    if (shown) {
        // A navigator of its own per client: the history opens inside the pane, and another
        // client starts afresh.
        auto *nav = new platform::Navigator(key);
        nav->setObjectName(key);
        m_paneHost->layout()->addWidget(nav);
        nav->push(new ClientDetailsPage(m_context, m_business, shown->id(), true));
        m_pane = nav;
    } else {
        m_paneEmpty = stateCard(QStringLiteral("clientsPaneEmpty"), QStringLiteral("person_search"),
                                l10n->text(QStringLiteral("Nema rezultata"), QStringLiteral("No results")),
                                l10n->text(QString::fromUtf8("Još nema klijenata za prikaz."),
                                           QStringLiteral("There are no clients to show yet.")));
        m_paneHost->layout()->addWidget(m_paneEmpty);
    }
    // Reached only when the pane was replaced; a refresh with an unchanged key emits nothing.
    emit paneChanged();
}

}  // namespace clients
