/*
 * Builds the widgets of a manual reservation sheet: a header with running totals, a tab strip, and
 * tabs for picking services, choosing or entering a client and writing a note. The tabs share one
 * ManualReserveSheetState; clicks and typing go straight into its setters, and the refresh methods
 * read it back to redraw. Nothing here listens to the state for changes, so whoever owns the tabs
 * has to call refresh after a change. ServicesTab and ExistingClientsList also receive live data
 * through a watch, move between phases such as loading, ready and failed, and replace their
 * content widget each time. The state is held by reference or pointer, so it must outlive the
 * views.
 */
#include "features/calendar/manual/manual_reserve_sheet_views.h"

#include "features/settings/services/services_repository.h"
#include "platform/docs/firestore.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace calendar::detail {

namespace {

// A wrapping label in one of the sheet's text looks (the "reserve..." roles of the style sheet).
QLabel *label(const QString &text, const QString &role, QWidget *parent) {
    // Wrapping is on for each label made here; callers that need a single line, such as tile names
    // and effect badges, switch it off again afterwards.
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    platform::setRole(l, role);
    return l;
}

// The label gets the same fixed size as the pixmap, so a layout cannot stretch or squeeze it and
// the texts beside it line up from row to row.
QLabel *iconLabel(const QString &icon, const QColor &color, int size, QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setPixmap(platform::materialIcon(icon, color).pixmap(size, size));
    l->setFixedSize(size, size);
    platform::setRole(l, QStringLiteral("reserveIcon"));
    return l;
}

// A scrolling column for a list of rows, with a height that keeps the sheet inside the window.
QScrollArea *scrollColumn(QWidget *inner, int maxHeight, QWidget *parent) {
    // The scroll area takes ownership of inner through setWidget, so the caller must not delete it
    // after this call. With the widget resizable and the horizontal bar off, rows follow the width
    // of the viewport and long text wraps instead of scrolling sideways.
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    Q_UNUSED(maxHeight);
    scroll->setMinimumHeight(120);
    platform::setRole(scroll, QStringLiteral("clear"));
    return scroll;
}

}  // namespace

// Takes a content widget off the screen now but destroys it later. Null is accepted, so a caller
// can pass a content slot that has not been filled yet.
void discardWidget(QWidget *w) {
    if (!w) return;
    w->hide();
    // Leaving the parent also drops the widget from the parent's layout, so a replacement can be
    // added at once without the old one still taking up space.
    w->setParent(nullptr);
    // Deletion waits for the event loop, because the discarded tree may hold the very button or
    // row whose click handler is still running further up the call stack. A plain delete would
    // destroy that sender under its own signal.
    w->deleteLater();
}

// ---- small pieces -----------------------------------------------------------------------------

ClickableFrame::ClickableFrame(QWidget *parent) : QFrame(parent) { setCursor(Qt::PointingHandCursor); }

// Remembers whether the latest press was the left button; mouseReleaseEvent needs this to tell a
// full click from a release that began elsewhere. A right press after a left one clears the flag
// again.
void ClickableFrame::mousePressEvent(QMouseEvent *e) {
    m_pressed = e->button() == Qt::LeftButton;
    QFrame::mousePressEvent(e);
}

void ClickableFrame::mouseReleaseEvent(QMouseEvent *e) {
    // A click needs a left press and a left release, both on this frame. Pressing on a tile,
    // dragging off it and letting go outside gives inside == false and no signal, so the user can
    // still back out of a tap.
    const bool inside = m_pressed && rect().contains(e->position().toPoint());
    // Reset before the signal goes out, so no member is touched after handlers have run and the
    // next release needs a fresh press.
    m_pressed = false;
    if (inside && e->button() == Qt::LeftButton) emit clicked();
    else QFrame::mouseReleaseEvent(e);
}

// The tokens are not read here; colours come from the style role. The padding applies to all four
// sides, and m_body is the column that receives the card's content.
SurfaceCard::SurfaceCard(const ReserveUiTokens &, int padding, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("surfaceCard"));
    platform::setRole(this, QStringLiteral("reserveCard"));
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(padding, padding, padding, padding);
    m_body->setSpacing(10);
}

LoadingBox::LoadingBox(const ReserveUiTokens &t, const QString &text, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loadingBox"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 18, 0, 18);
    auto *spin = new platform::CircularProgress(22, this);
    // The spinner is coloured directly from the tokens, while the text below it gets its look from
    // the style role.
    spin->setColor(t.accent);
    l->addWidget(spin, 0, Qt::AlignHCenter);
    auto *text_ = label(text, QStringLiteral("reserveBody"), this);
    text_->setObjectName(QStringLiteral("loadingText"));
    text_->setAlignment(Qt::AlignCenter);
    l->addWidget(text_);
}

EmptyBox::EmptyBox(const ReserveUiTokens &, const QString &text, QWidget *parent) : QLabel(text, parent) {
    setObjectName(QStringLiteral("emptyBox"));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    // The minimum height keeps a one-line message from collapsing into a thin strip when it stands
    // in for a whole list. ErrorBox uses the same measure, so changing from one box to the other
    // does not make the sheet jump.
    setMinimumHeight(64);
    platform::setRole(this, QStringLiteral("reserveBody"));
}

ErrorBox::ErrorBox(const ReserveUiTokens &, const QString &text, QWidget *parent) : QLabel(text, parent) {
    setObjectName(QStringLiteral("errorBox"));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setMinimumHeight(64);
    // Apart from its object name, this role is the only difference from EmptyBox.
    platform::setRole(this, QStringLiteral("reserveErrorBox"));
}

TerminSearchField::TerminSearchField(const ReserveUiTokens &t, const QString &hint, QWidget *parent)
    : QLineEdit(parent) {
    setPlaceholderText(hint);
    addAction(platform::materialIcon(QStringLiteral("search"), t.textSecondary), QLineEdit::LeadingPosition);
    // The built-in clear button is off, so the field is emptied by editing its text, which reaches
    // the owner through textChanged like other typing.
    setClearButtonEnabled(false);
    platform::setRole(this, QStringLiteral("reserveField"));
}

TerminInput::TerminInput(const ReserveUiTokens &t, const QString &labelText, const QString &icon, QWidget *parent)
    : QWidget(parent), m_t(t) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    auto *caption = label(labelText, QStringLiteral("reserveCaption"), this);
    caption->setObjectName(QStringLiteral("inputLabel"));
    l->addWidget(caption);
    m_edit = new QLineEdit(this);
    // The label text serves twice: as the caption above the field and as the placeholder inside it
    // while it is empty.
    m_edit->setPlaceholderText(labelText);
    // An empty icon name means a plain field without a leading icon.
    if (!icon.isEmpty()) m_edit->addAction(platform::materialIcon(icon, t.textSecondary), QLineEdit::LeadingPosition);
    l->addWidget(m_edit);
    m_error = label(QString(), QStringLiteral("reserveError"), this);
    m_error->setObjectName(QStringLiteral("inputError"));
    m_error->hide();
    l->addWidget(m_error);
    // Besides clearing the message, this call gives the edit its style role, which is set nowhere
    // else in the constructor. It has to come after both m_edit and m_error exist.
    setErrorText(QString());
}

// One call drives the message and the look of the field together. An empty string means no error:
// the label hides and gives its space back, and the zdError flag goes to false.
void TerminInput::setErrorText(const QString &error) {
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    // Style sheets match dynamic properties when a widget is polished, so the flag has to be set
    // before the role call that follows.
    m_edit->setProperty("zdError", !error.isEmpty());
    platform::setRole(m_edit, QStringLiteral("reserveInput"));
}

// Reads the message back from the label itself, so there is no second copy to keep in step; an
// empty result means the field is not marked.
QString TerminInput::errorText() const { return m_error->text(); }

AccentIcon::AccentIcon(const ReserveUiTokens &t, const QString &icon, QWidget *parent) : QLabel(parent) {
    setFixedSize(44, 44);
    setAlignment(Qt::AlignCenter);
    setPixmap(platform::materialIcon(icon, t.accent).pixmap(24, 24));
    platform::setRole(this, QStringLiteral("reserveAccentIcon"));
}

SummaryPill::SummaryPill(const ReserveUiTokens &, QWidget *parent) : QLabel(parent) {
    setObjectName(QStringLiteral("summaryPill"));
    platform::setRole(this, QStringLiteral("reserveSummary"));
}

// The formatting helper also decides visibility: if it returns an empty text for these totals, the
// pill disappears instead of showing an empty badge. The pill needs a parent, since making a
// parentless widget visible would open it as a window of its own.
void SummaryPill::setValues(int durationMin, double price) {
    const QString text = summaryPillText(durationMin, price);
    setText(text);
    setVisible(!text.isEmpty());
}

SheetHeader::SheetHeader(const ReserveUiTokens &t, const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sheetHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new AccentIcon(t, QStringLiteral("edit_calendar"), this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleLabel = label(title, QStringLiteral("reserveTitle"), this);
    titleLabel->setObjectName(QStringLiteral("sheetTitle"));
    texts->addWidget(titleLabel);
    auto *sub = label(subtitle, QStringLiteral("reserveBody"), this);
    sub->setObjectName(QStringLiteral("sheetSubtitle"));
    texts->addWidget(sub);
    // Only the text column has a stretch factor, so it takes the spare width and pushes the pill
    // to the right edge while the icon keeps its size.
    row->addLayout(texts, 1);
    m_pill = new SummaryPill(t, this);
    row->addWidget(m_pill, 0, Qt::AlignTop);
    // Sends the pill through its normal path before any totals are known, so its text and
    // visibility are settled from the start. Later values arrive through setTotals.
    m_pill->setValues(0, 0);
}

void SheetHeader::setTotals(int durationMin, double price) { m_pill->setValues(durationMin, price); }

TabPill::TabPill(const ReserveUiTokens &t, const QString &text, const QString &icon, QWidget *parent)
    : QPushButton(platform::materialIcon(icon, t.textPrimary), text, parent), m_t(t) {
    setCursor(Qt::PointingHandCursor);
    // The role and the active property are set only in setActive, so the constructor calls it to
    // give a new pill its unselected look.
    setActive(false);
}

// Changes the look only and does not report a click. Both properties are written before
// setButtonSelected, so they already hold the new values when it runs.
void TabPill::setActive(bool active) {
    setProperty("active", active);
    setProperty("zdRole", QStringLiteral("reserveTab"));
    platform::setButtonSelected(this, active);
}

TabSelector::TabSelector(const ReserveUiTokens &t, bool english, std::function<void(int)> onTab, QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The position in this list is the tab number: 0 for services, 1 for clients, 2 for the note.
    // The same number goes to onTab, into the object name and into setActiveTab, so reordering the
    // entries changes the meaning of the numbers for the owner too.
    const QList<std::pair<QString, QString>> tabs{
        {english ? QStringLiteral("Services") : QStringLiteral("Usluge"), QStringLiteral("content_cut")},
        {english ? QStringLiteral("Clients") : QStringLiteral("Klijenti"), QStringLiteral("person")},
        {english ? QStringLiteral("Note") : QStringLiteral("Napomena"), QStringLiteral("notes")},
    };
    for (int i = 0; i < tabs.size(); ++i) {
        auto *pill = new TabPill(t, tabs[i].first, tabs[i].second, this);
        pill->setObjectName(QStringLiteral("tab_%1").arg(i));
        // The callback and the index are captured by value, because the constructor's parameter
        // and the loop variable are gone by the time of the click. The click does not highlight
        // the pill; that waits for the owner to call setActiveTab.
        connect(pill, &QPushButton::clicked, this, [onTab, i] { onTab(i); });
        row->addWidget(pill, 1);
        m_pills << pill;
    }
}

// Goes over each pill, so the previous one is switched off in the same pass. A number outside the
// list, such as -1, leaves no pill active.
void TabSelector::setActiveTab(int tab) {
    for (int i = 0; i < m_pills.size(); ++i) m_pills[i]->setActive(i == tab);
}

// ---- services ---------------------------------------------------------------------------------

SelectableServiceTile::SelectableServiceTile(const ReserveUiTokens &t, const ServicePick &entry, bool selected,
                                             const std::optional<ServicePick> &selectedEntry, QWidget *parent)
    : ClickableFrame(parent) {
    setObjectName(QStringLiteral("serviceTile_") + entry.id);
    // The caller decides the selection and passes it in; the tile has no way to change it later.
    // After a change of selection, the owner builds new tiles.
    setProperty("selected", selected);
    setProperty("zdSelected", selected);
    platform::setRole(this, QStringLiteral("reserveTile"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(iconLabel(selected ? QStringLiteral("check_box") : QStringLiteral("content_cut"),
                             selected ? t.accent : t.textSecondary, 22, this));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = label(entry.name, QStringLiteral("reserveCardTitle"), this);
    name->setWordWrap(false);
    name->setObjectName(QStringLiteral("tileName"));
    texts->addWidget(name);
    const QString line = serviceTileLine(entry);
    if (!line.isEmpty()) {
        auto *l = label(line, QStringLiteral("reserveBody"), this);
        l->setObjectName(QStringLiteral("tileLine"));
        texts->addWidget(l);
    }
    if (entry.hasQuestionnaire()) {
        // The catalogue entry tells whether there is a questionnaire, but the answers live only in
        // the picked copy, so both are needed. A service with questions reads "Ima upitnik" while
        // it is unselected or selected without answers, and "Upitnik popunjen" once the picked
        // copy has answers.
        const bool answered = selected && selectedEntry && selectedEntry->hasAnsweredQuestionnaire();
        auto *q = label(answered ? QStringLiteral("Upitnik popunjen") : QStringLiteral("Ima upitnik"),
                        answered ? QStringLiteral("reserveMarkOn") : QStringLiteral("reserveMark"), this);
        q->setObjectName(QStringLiteral("tileQuestionnaire"));
        texts->addWidget(q);
    }
    row->addLayout(texts, 1);
}

SelectedServiceChip::SelectedServiceChip(const ReserveUiTokens &t, const ServicePick &entry,
                                         std::function<void(QString)> onRemove,
                                         std::function<void(QString, bool)> onAffectsDuration,
                                         std::function<void(ServicePick)> onEditDuration, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("selectedChip_") + entry.id);
    platform::setRole(this, QStringLiteral("reserveChip"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 6, 6);
    row->setSpacing(6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    // Chips are built from the picked copy, not from the catalogue entry, so the name and the line
    // below it describe the selection as it stands in the state.
    texts->addWidget(label(entry.name, QStringLiteral("reserveChipTitle"), this));
    const QString line = selectedChipLine(entry);
    if (!line.isEmpty()) {
        auto *l = label(line, QStringLiteral("reserveSmall"), this);
        l->setObjectName(QStringLiteral("chipLine"));
        texts->addWidget(l);
    }
    row->addLayout(texts);
    auto *box = new QCheckBox(this);
    box->setObjectName(QStringLiteral("chipAffectsDuration"));
    box->setToolTip(QStringLiteral("Dodaj vrijeme uz uslugu"));
    // Set before the connection below, so showing the stored value does not fire toggled and write
    // it back into the state.
    box->setChecked(entry.affectsDuration);
    box->setFixedSize(box->sizeHint());
    // Copied because entry is a reference to the caller's data, which may be gone when a button is
    // used. The handlers pass on the id, so the owner looks up the current pick itself.
    const QString id = entry.id;
    connect(box, &QCheckBox::toggled, this, [onAffectsDuration, id](bool on) { onAffectsDuration(id, on); });
    row->addWidget(box);
    // An empty callback means duration editing is not offered, and the button is left out
    // altogether.
    if (onEditDuration) {
        auto *clock = new QToolButton(this);
        clock->setObjectName(QStringLiteral("chipEditDuration"));
        clock->setIcon(platform::materialIcon(QStringLiteral("schedule"), t.textPrimary));
        clock->setToolTip(QStringLiteral("Promijeni trajanje"));
        clock->setAutoRaise(true);
        // Unlike the other two handlers, this one hands over the whole pick, in the form it had
        // when the chip was built.
        connect(clock, &QToolButton::clicked, this, [onEditDuration, entry] { onEditDuration(entry); });
        row->addWidget(clock);
    }
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("chipRemove"));
    close->setIcon(platform::materialIcon(QStringLiteral("close"), t.textPrimary));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [onRemove, id] { onRemove(id); });
    row->addWidget(close);
}

ServicesTab::ServicesTab(const ReserveUiTokens &t, docs::Firestore &firestore, ManualReserveSheetState &state,
                         std::function<void(ServicePick)> onTap, std::function<void(ServicePick)> onEditDuration,
                         QWidget *parent)
    : QWidget(parent), m_t(t), m_state(state), m_onTap(std::move(onTap)), m_onEditDuration(std::move(onEditDuration)) {
    setObjectName(QStringLiteral("servicesTab"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    m_search = new TerminSearchField(t, QStringLiteral("Pretraži usluge..."), this);
    m_search->setObjectName(QStringLiteral("serviceSearch"));
    // The state remembers the search, so a tab built anew shows the same filter. The text is set
    // before the connection, which keeps this restore from being reported as typing.
    m_search->setText(state.serviceSearchText());
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state.setServiceSearchText(text); });
    m_layout->addWidget(m_search);

    const auto &config = state.config();
    const settings::ServicesRepository services(firestore);
    // Snapshots can arrive after the tab is gone. The QPointer turns null when the tab is
    // destroyed, and the callbacks then return without touching it.
    QPointer<ServicesTab> self(this);
    m_registration = services.watchServicesListDocument(
        base::BusinessPath::fromParts(config.business.citySlug(), config.business.businessId()),
        [self](const docs::DocumentSnapshot &snap) {
            if (!self) return;
            // A document that does not exist is a phase of its own, separate from a failure and
            // from a catalogue that is present but empty; each gets its own message. The data is
            // cleared with it, so no old services remain.
            self->m_phase = snap.exists() ? Phase::Ready : Phase::Missing;
            self->m_data = snap.exists() ? snap.data() : QVariantMap();
            self->refresh();
        },
        [self](const docs::DocsError &) {
            if (!self) return;
            self->m_phase = Phase::Failed;
            self->refresh();
        });
    // Draws the current phase right away, without waiting for the first snapshot.
    refresh();
}

// Redraws the tab from the phase, the last snapshot and the state. It first checks whether the
// selection is out of step with the catalogue, then replaces the content with a message box or,
// when there are services, with the lists made by rebuild.
void ServicesTab::refresh() {
    const bool en = m_state.config().english;
    QList<ServicePick> catalog;
    if (m_phase == Phase::Ready) {
        catalog = m_state.parseServices(m_data);
        const auto refreshed = m_state.syncSelectedServicesWithCatalog(catalog);
        // At most one correction is queued at a time: if refresh runs three times before the event
        // loop turns, the first run starts the timer and the other two skip this block. The result
        // found here only says that something differs; it is not applied itself.
        if (refreshed && !m_syncPending) {
            // Applied on the next turn of the event loop, and only while the sheet is shown. It is
            // worked out again then, from the selection of that moment: a service chosen in
            // between is kept.
            m_syncPending = true;
            QPointer<ServicesTab> self(this);
            QTimer::singleShot(0, this, [self] {
                if (!self) return;
                // Cleared before the selection is applied, so a refresh caused by that change can
                // queue another correction if one is needed.
                self->m_syncPending = false;
                // A snapshot or an error may have come in since the timer was started. Without a
                // ready catalogue there is nothing to compare with, and the selection is left
                // alone.
                if (self->m_phase != Phase::Ready) return;
                const auto latest =
                    self->m_state.syncSelectedServicesWithCatalog(self->m_state.parseServices(self->m_data));
                if (latest) self->m_state.applySyncedSelection(*latest);
            });
        }
    }
    // Only the content below the search field is replaced. The field itself sits directly in
    // m_layout, so its text, caret and focus survive a redraw in the middle of typing.
    discardWidget(m_content);
    m_content = new QWidget(this);
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    m_layout->addWidget(m_content, 1);

    const bool showList = m_phase == Phase::Ready && !catalog.isEmpty();
    // The search field is hidden along with the list, as there is nothing to filter during
    // loading, after an error or with an empty catalogue. A search without matches does not hide
    // it, so the user can still change the text.
    m_search->setVisible(showList);
    if (m_phase == Phase::Failed) {
        col->addWidget(new ErrorBox(
            m_t, en ? QStringLiteral("Error loading services.") : QString::fromUtf8("Greška pri učitavanju usluga."),
            m_content));
        return;
    }
    if (m_phase == Phase::Loading) {
        col->addWidget(new LoadingBox(
            m_t, en ? QStringLiteral("Loading services...") : QString::fromUtf8("Učitavanje usluga..."), m_content));
        return;
    }
    if (m_phase == Phase::Missing) {
        col->addWidget(new EmptyBox(m_t,
                                    en ? QString::fromUtf8("The “services/list” document was not found.")
                                       : QString::fromUtf8("Nema “services/list” dokumenta."),
                                    m_content));
        return;
    }
    // Only the ready phase gets this far, so an empty list here means that the document exists but
    // gave no services to offer.
    if (catalog.isEmpty()) {
        col->addWidget(new EmptyBox(
            m_t, en ? QStringLiteral("There are no active services.") : QStringLiteral("Nema aktivnih usluga."),
            m_content));
        return;
    }
    rebuild(catalog);
}

// Fills the content with the chips of the selected services, followed by the filtered catalogue.
// It relies on refresh having just created m_content with a QVBoxLayout, which is what makes the
// static_cast below valid.
void ServicesTab::rebuild(const QList<ServicePick> &catalog) {
    auto *col = static_cast<QVBoxLayout *>(m_content->layout());
    const QList<ServicePick> selected = m_state.selected();
    // The chips ignore the search text, so a selected service can still be removed while the
    // filter hides its tile.
    if (!selected.isEmpty()) {
        auto *heading = label(QStringLiteral("Odabrane usluge"), QStringLiteral("reserveCardTitle"), m_content);
        heading->setObjectName(QStringLiteral("selectedHeading"));
        col->addWidget(heading);
        auto *chips = new QWidget(m_content);
        chips->setObjectName(QStringLiteral("selectedChips"));
        auto *grid = new QGridLayout(chips);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(6);
        ManualReserveSheetState *state = &m_state;
        const bool servicesOnly = m_state.config().options.servicesOnly;
        for (int i = 0; i < selected.size(); ++i) {
            auto *chip = new SelectedServiceChip(
                m_t, selected[i], [state](const QString &id) { state->removeSelectedService(id); },
                [state](const QString &id, bool v) { state->toggleServiceAffectsDuration(id, v); },
                servicesOnly ? m_onEditDuration : std::function<void(ServicePick)>(), chips);
            // Two chips to a row, filled from left to right: the fifth service has i = 4 and lands
            // in row 2, column 0.
            grid->addWidget(chip, i / 2, i % 2);
        }
        col->addWidget(chips);
    }

    const QString query = m_state.serviceSearchText();
    const QSet<QString> ids = m_state.selectedIds();
    // Created without a parent, so it belongs to this function until scrollColumn takes it over.
    // Both ways out below must either delete it or hand it on.
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("serviceList"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 4, 0);
    rows->setSpacing(8);
    int shown = 0;
    for (const ServicePick &entry : catalog) {
        if (!serviceMatchesSearch(entry, query)) continue;
        auto *tile =
            new SelectableServiceTile(m_t, entry, ids.contains(entry.id), m_state.selectedPick(entry.id), list);
        // The tap passes the catalogue entry, not the picked copy, and captures it by value
        // because the catalogue is a local list of refresh. Whether the tap adds, removes or asks
        // questions is up to m_onTap.
        connect(tile, &ClickableFrame::clicked, this, [this, entry] { m_onTap(entry); });
        rows->addWidget(tile);
        ++shown;
    }
    // The stretch takes up the spare height, so a few matches stay at the top instead of spreading
    // over the column.
    rows->addStretch(1);
    // The catalogue is not empty at this point, so zero rows means that the search filtered out
    // each service.
    if (shown == 0) {
        delete list;
        col->addWidget(new EmptyBox(m_t, QStringLiteral("Nema usluga za ovu pretragu."), m_content));
        return;
    }
    col->addWidget(scrollColumn(list, 360, m_content), 1);
}

// ---- questionnaire answer tile ----------------------------------------------------------------

QuestionnaireAnswerTile::QuestionnaireAnswerTile(const ServiceQuestionAnswerPick &answer, bool chosen,
                                                 bool allowMultiple, const std::optional<QString> &singleChoice,
                                                 std::function<void()> onTap, QWidget *parent)
    : ClickableFrame(parent) {
    setObjectName(QStringLiteral("answerTile_") + answer.answerId);
    // The highlight of the tile follows chosen in both modes, while the radio button below takes
    // its state from singleChoice.
    setProperty("chosen", chosen);
    setProperty("zdSelected", chosen);
    platform::setRole(this, QStringLiteral("reserveAnswer"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    QAbstractButton *mark = nullptr;
    // With several answers allowed, the mark is a check box that follows chosen. Otherwise it is a
    // radio button, ticked only when singleChoice holds this answer's id: with "b" stored, tile
    // "b" is ticked and tile "a" is not, and with nothing stored neither is.
    if (allowMultiple) {
        auto *box = new QCheckBox(this);
        box->setChecked(chosen);
        mark = box;
    } else {
        auto *radio = new QRadioButton(this);
        // Each radio button is alone in its own tile, so Qt's grouping by parent could not link it
        // to the other answers; it would only keep a ticked button from being unticked. Which
        // answer is ticked is decided by the stored choice.
        radio->setAutoExclusive(false);
        radio->setChecked(singleChoice && *singleChoice == answer.answerId);
        mark = radio;
    }
    mark->setObjectName(QStringLiteral("answerMark"));
    // The mark shows the state; a click on it counts as a tap on the tile.
    connect(mark, &QAbstractButton::clicked, this, [onTap] { onTap(); });
    // A click on the mark is consumed by the button and does not reach the frame, so one click
    // runs onTap once whichever part was hit.
    connect(this, &ClickableFrame::clicked, this, [onTap] { onTap(); });
    row->addWidget(mark, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(label(answer.answer, QStringLiteral("reserveStrong"), this));
    const QStringList effects = answerEffectLabels(answer);
    // An answer without effects says so in words, which keeps the tiles alike and shows that the
    // choice changes nothing.
    if (effects.isEmpty()) {
        auto *none = label(QStringLiteral("Bez dodatnih promjena"), QStringLiteral("reserveSmall"), this);
        none->setObjectName(QStringLiteral("answerNoEffect"));
        QFont f = none->font();
        f.setItalic(true);
        none->setFont(f);
        texts->addWidget(none);
    } else {
        auto *effectsRow = new QHBoxLayout;
        effectsRow->setSpacing(6);
        for (const QString &e : effects) {
            auto *l = label(e, QStringLiteral("reserveEffect"), this);
            // Badges stay on one line each; the stretch after them keeps them at their natural
            // width on the left.
            l->setWordWrap(false);
            l->setObjectName(QStringLiteral("answerEffect"));
            effectsRow->addWidget(l);
        }
        effectsRow->addStretch(1);
        texts->addLayout(effectsRow);
    }
    row->addLayout(texts, 1);
}

// ---- client tab -------------------------------------------------------------------------------

ExistingClientsList::ExistingClientsList(const ReserveUiTokens &t, const ClientsRepo &repo,
                                         ManualReserveSheetState &state, QWidget *parent)
    : QWidget(parent), m_t(t), m_state(state) {
    setObjectName(QStringLiteral("existingClientsList"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    m_search = new TerminSearchField(
        t, state.config().english ? QStringLiteral("Search client...") : QStringLiteral("Traži klijenta..."), this);
    m_search->setObjectName(QStringLiteral("clientSearch"));
    // Restored before the connection, as in ServicesTab. It matters more here, since ClientTab
    // creates a new list each time the user returns to this mode and the filter would otherwise be
    // lost.
    m_search->setText(state.clientSearchText());
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state.setClientSearchText(text); });
    m_layout->addWidget(m_search);
    QPointer<ExistingClientsList> self(this);
    // The watch starts with the widget, so a list created after a mode change begins a new one and
    // shows its current phase until clients arrive. The QPointer guards against callbacks that
    // come after the list was discarded.
    m_registration = repo.watchClientsFromIndex(
        state.config().business,
        [self](const QList<ExistingClientPick> &clients) {
            if (!self) return;
            self->m_phase = Phase::Ready;
            self->m_clients = clients;
            self->refresh();
        },
        [self](const docs::DocsError &) {
            if (!self) return;
            self->m_phase = Phase::Failed;
            self->refresh();
        });
    refresh();
}

// Rebuilds everything below the search field from the phase, the last client list, the filter and
// the selected client. The field keeps its focus because it is not part of m_content.
void ExistingClientsList::refresh() {
    const bool en = m_state.config().english;
    discardWidget(m_content);
    m_content = new QWidget(this);
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_content, 1);
    if (m_phase == Phase::Failed) {
        col->addWidget(new ErrorBox(
            m_t, en ? QStringLiteral("Error loading clients.") : QString::fromUtf8("Greška pri učitavanju klijenata."),
            m_content));
        return;
    }
    if (m_phase == Phase::Loading) {
        col->addWidget(new LoadingBox(
            m_t, en ? QStringLiteral("Loading clients...") : QString::fromUtf8("Učitavanje klijenata..."), m_content));
        return;
    }
    const QString query = m_state.clientSearchText();
    const std::optional<ExistingClientPick> &chosen = m_state.selectedExistingClient();
    const QString chosenKey = chosen ? manualClientSelectionKey(*chosen) : QString();
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("clientList"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 4, 0);
    rows->setSpacing(6);
    int shown = 0;
    for (const ExistingClientPick &c : m_clients) {
        if (!clientMatchesSearch(c, query)) continue;
        // Clients are compared by selection key, not by the whole record, so a row stays marked
        // when a new snapshot brings changed details under the same key. The check on chosen comes
        // first because chosenKey is empty when nobody is selected and must not match anything
        // then.
        const bool isChosen = chosen && manualClientSelectionKey(c) == chosenKey;
        auto *row = new ClickableFrame(list);
        // Numbered by visible rows, not by position in m_clients: if the filter hides the first
        // two clients, the third one becomes clientRow_0.
        row->setObjectName(QStringLiteral("clientRow_%1").arg(shown));
        row->setProperty("chosen", isChosen);
        row->setProperty("zdSelected", isChosen);
        platform::setRole(row, QStringLiteral("reserveRow"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(10, 8, 10, 8);
        h->addWidget(iconLabel(isChosen ? QStringLiteral("radio_button_checked") : QStringLiteral("person"),
                               isChosen ? m_t.accent : m_t.textSecondary, 22, row));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        const QString name = c.name.trimmed();
        // A name that is empty or only spaces is replaced by a general word, so the row still has
        // something to read and click.
        auto *nameLabel = label(name.isEmpty() ? (en ? QStringLiteral("Client") : QStringLiteral("Klijent")) : name,
                                QStringLiteral("reserveStrong"), row);
        nameLabel->setObjectName(QStringLiteral("clientName"));
        texts->addWidget(nameLabel);
        const QString line = clientRowLine(c);
        if (!line.isEmpty()) {
            auto *l = label(line, QStringLiteral("reserveSmall"), row);
            l->setObjectName(QStringLiteral("clientLine"));
            texts->addWidget(l);
        }
        h->addLayout(texts, 1);
        if (c.hasLoyalty()) {
            auto *mark = iconLabel(QStringLiteral("loyalty"), m_t.accent, 20, row);
            mark->setObjectName(QStringLiteral("clientLoyalty"));
            h->addWidget(mark);
        }
        ManualReserveSheetState *state = &m_state;
        // The client is captured by value, because the next snapshot replaces m_clients while this
        // row may still be on screen.
        connect(row, &ClickableFrame::clicked, this, [state, c] { state->selectExistingClient(c); });
        rows->addWidget(row);
        ++shown;
    }
    rows->addStretch(1);
    // Covers both an empty client list and a filter without matches; the two share one message.
    // The list still has no parent here and has to be deleted by hand.
    if (shown == 0) {
        delete list;
        col->addWidget(new EmptyBox(m_t,
                                    en ? QStringLiteral("There are no clients for this filter.")
                                       : QStringLiteral("Nema klijenata za ovaj filter."),
                                    m_content));
        return;
    }
    col->addWidget(scrollColumn(list, 320, m_content), 1);
}

NewClientForm::NewClientForm(const ReserveUiTokens &t, ManualReserveSheetState &state, QWidget *parent)
    : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("newClientForm"));
    const bool en = state.config().english;
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    m_name = new TerminInput(t, en ? QStringLiteral("Full name") : QStringLiteral("Ime i prezime"),
                             QStringLiteral("person"), this);
    m_name->edit()->setObjectName(QStringLiteral("newClientName"));
    m_phone =
        new TerminInput(t, en ? QStringLiteral("Phone") : QStringLiteral("Telefon"), QStringLiteral("phone"), this);
    m_phone->edit()->setObjectName(QStringLiteral("newClientPhone"));
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_email = new TerminInput(t, QStringLiteral("Email"), QStringLiteral("alternate_email"), this);
    m_email->edit()->setObjectName(QStringLiteral("newClientEmail"));
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // The fields are filled from the state before the handlers are connected. The order matters
    // most for the e-mail: setting it afterwards would call setNewClientEmail and count as the
    // owner's own typing.
    m_name->edit()->setText(state.newClientName());
    m_phone->edit()->setText(state.newClientPhone());
    m_email->edit()->setText(state.newClientEmail());
    col->addWidget(m_name);
    col->addWidget(m_phone);
    col->addWidget(m_email);
    col->addStretch(1);
    connect(m_name->edit(), &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state.setNewClientName(text); });
    connect(m_phone->edit(), &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state.setNewClientPhone(text); });
    connect(m_email->edit(), &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state.setNewClientEmail(text); });
    refresh();
}

// Brings the e-mail field and its error mark in line with the state. Name and phone are not read
// back, since here they change only through their own fields.
void NewClientForm::refresh() {
    // The e-mail the state wrote for the name: shown without counting as the owner's typing.
    QLineEdit *email = m_email->edit();
    // Writing only when the texts differ protects the caret: while the owner types in the middle
    // of the address, field and state already agree, and setText would throw the caret to the end.
    if (email->text() != m_state.newClientEmail()) {
        const QSignalBlocker block(email);
        email->setText(m_state.newClientEmail());
        email->setCursorPosition(email->text().size());
    }
    // The e-mail is optional, so an empty field or one with only spaces shows no error. A text
    // such as "abc" is marked as soon as emailValid rejects it, and the mark goes away on the
    // first refresh after it is corrected.
    const bool invalid = !m_state.newClientEmail().trimmed().isEmpty() && !m_state.emailValid();
    m_email->setErrorText(invalid ? (m_state.config().english ? QStringLiteral("Email is not valid")
                                                              : QStringLiteral("Email nije ispravan"))
                                  : QString());
}

MiniModeChip::MiniModeChip(const ReserveUiTokens &t, const QString &text, QWidget *parent)
    : QPushButton(text, parent), m_t(t) {
    setCursor(Qt::PointingHandCursor);
    // As in TabPill, the role and the unselected look come from setActive, so a new chip needs
    // this call.
    setActive(false);
}

void MiniModeChip::setActive(bool active) {
    setProperty("active", active);
    setProperty("zdRole", QStringLiteral("reserveMode"));
    platform::setButtonSelected(this, active);
}

ModeSelector::ModeSelector(const ReserveUiTokens &t, const ManualReserveSheetConfig &config,
                           std::function<void(int)> onMode, QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QStringList labels{config.english ? QStringLiteral("Existing") : QString::fromUtf8("Postojeći"),
                       config.english ? QStringLiteral("New") : QStringLiteral("Novi")};
    // The guest mode comes last, so leaving it out does not shift the numbers of the other two:
    // existing stays 0 and new stays 1.
    if (!config.options.noGuestEnabled) labels << (config.serbian ? QStringLiteral("Gost") : QStringLiteral("Guest"));
    for (int i = 0; i < labels.size(); ++i) {
        auto *chip = new MiniModeChip(t, labels[i], this);
        chip->setObjectName(QStringLiteral("clientMode_%1").arg(i));
        // The index is passed on as the mode and ends up in setClientMode, so the order of the
        // chips has to agree with the mode numbers of ManualReserveSheetState.
        connect(chip, &QPushButton::clicked, this, [onMode, i] { onMode(i); });
        row->addWidget(chip, 1);
        m_chips << chip;
    }
}

// Only moves the highlight. ClientTab calls it with the mode read from the state, so the chips
// also follow a mode that was not set by clicking them.
void ModeSelector::setMode(int mode) {
    for (int i = 0; i < m_chips.size(); ++i) m_chips[i]->setActive(i == mode);
}

ClientTab::ClientTab(const ReserveUiTokens &t, const ClientsRepo &repo, ManualReserveSheetState &state, QWidget *parent)
    : QWidget(parent), m_t(t), m_repo(repo), m_state(state) {
    setObjectName(QStringLiteral("clientTab"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    // Without the guest mode a client is required, and the notice says so above the chips, which
    // then offer only two choices.
    if (state.config().options.noGuestEnabled) {
        auto *notice =
            label(QString::fromUtf8("Za ručnu rezervaciju moraš izabrati postojećeg klijenta ili napraviti novog."),
                  QStringLiteral("reserveNotice"), this);
        notice->setObjectName(QStringLiteral("noGuestNotice"));
        m_layout->addWidget(notice);
    }
    ManualReserveSheetState *s = &state;
    m_modes = new ModeSelector(
        t, state.config(), [s](int mode) { s->setClientMode(mode); }, this);
    m_layout->addWidget(m_modes);
    // Comes last because refresh uses both m_modes and m_layout. It builds the first content only
    // if m_contentMode starts out different from the mode in the state.
    refresh();
}

// Keeps the mode chips and the content in step with the state. The content widget is created anew
// only when the mode changes; otherwise the existing one is refreshed in place, which preserves
// focus, caret and the running client watch.
void ClientTab::refresh() {
    const int mode = m_state.clientMode();
    m_modes->setMode(mode);
    if (mode != m_contentMode) {
        discardWidget(m_content);
        m_contentMode = mode;
        if (mode == ManualReserveSheetState::Guest) {
            auto *text =
                label(m_state.config().english ? QStringLiteral("The reservation will be created as a guest client.")
                                               : QString::fromUtf8("Rezervacija će biti kreirana kao guest klijent."),
                      QStringLiteral("reserveBody"), this);
            text->setObjectName(QStringLiteral("guestText"));
            m_content = text;
        } else if (mode == ManualReserveSheetState::NewClient) {
            // Switching modes destroys the form, but what was typed is kept in the state and the
            // new form fills itself from there.
            m_content = new NewClientForm(m_t, m_state, this);
        } else {
            m_content = new ExistingClientsList(m_t, m_repo, m_state, this);
        }
        m_layout->addWidget(m_content, 1);
        // The new form or list has already refreshed itself in its constructor, so a second
        // refresh here would only repeat the work.
        return;
    }
    // The guest text is a plain label with nothing to update: both casts give null for it and the
    // call ends here.
    if (auto *form = qobject_cast<NewClientForm *>(m_content)) form->refresh();
    else if (auto *list = qobject_cast<ExistingClientsList *>(m_content)) list->refresh();
}

NoteTab::NoteTab(const ReserveUiTokens &, ManualReserveSheetState &state, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("noteTab"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QPlainTextEdit(this);
    edit->setObjectName(QStringLiteral("noteField"));
    edit->setPlaceholderText(state.config().english ? QStringLiteral("Enter a note...")
                                                    : QStringLiteral("Unesi napomenu..."));
    // The note is read from the state once, before the connection, so loading it is not reported
    // as an edit. The tab has no refresh, and from here on text flows only from the field to the
    // state.
    edit->setPlainText(state.noteText());
    const int line = edit->fontMetrics().lineSpacing();
    // The height follows the font, between 8 and 12 lines plus 20 pixels. With a line spacing of
    // 16 that is 148 to 212 pixels; a longer note scrolls inside the field.
    edit->setMinimumHeight(line * 8 + 20);
    edit->setMaximumHeight(line * 12 + 20);
    platform::setRole(edit, QStringLiteral("reserveField"));
    ManualReserveSheetState *s = &state;
    connect(edit, &QPlainTextEdit::textChanged, this, [s, edit] { s->setNoteText(edit->toPlainText()); });
    col->addWidget(edit);
}

}  // namespace calendar::detail
