/*
 * Builds a scrolling form of switches, number fields and a percentage combo for a business's
 * reservation rules and keeps it in step with a ReservationRulesState. Data runs in a circle: a
 * user edit calls a setter on the state, the state's stateChanged signal calls showState, and
 * showState writes the state's values back into the widgets. m_showing breaks that circle, so
 * values written by showState are not taken for edits. The build methods fill the widget pointers
 * that connectForm and showState use without null checks, so the constructor has to run them
 * first. Loading, parsing and saving are left to the state.
 */
#include "features/settings/reservation_rules/reservation_rules_screen.h"

#include "core/app_context.h"
#include "features/settings/reservation_rules/reservation_rules_state.h"
#include "l10n/app_localizations.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_path.h"

#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace settings {

using detail::ReservationRulesState;

namespace {

// Reads the theme at the moment of the call. sectionCard hands the result to its icon once, so the
// icon keeps the colour that was current when the card was built.
QColor accent() { return platform::ThemeTokens::current().primary; }

// `role`: one of the application style sheet's label looks, or none.
QLabel *text(const QString &name, const QString &t, const QString &role) {
    // The label has no parent yet; it gets one when the caller's layout is attached to a widget. A
    // label that is never put into a layout has to be deleted by the caller.
    auto *l = new QLabel(t);
    l->setObjectName(name);
    // Wrapping is the default here because most texts are full sentences in a form of variable
    // width. buildHeader turns it off again for the short status tag.
    l->setWordWrap(true);
    if (!role.isEmpty()) platform::setRole(l, role);
    return l;
}

// Returns the framed card and, through `content`, the empty layout below its heading where the
// caller adds its controls. The card owns that layout, so callers only borrow the pointer.
// Whatever `content` held before is overwritten, which is why callers can start it as nullptr.
QFrame *sectionCard(const QString &icon, const QString &title, const QString &subtitle, QVBoxLayout *&content) {
    auto *f = new QFrame;
    f->setObjectName(QStringLiteral("rulesSectionCard"));
    platform::setRole(f, QStringLiteral("outlinedBlock"));
    auto *col = new QVBoxLayout(f);
    col->setContentsMargins(14, 12, 14, 12);
    auto *head = new QHBoxLayout;
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("rulesIconBox"));
    // A 20 pixel icon centred in a 36 pixel box leaves 8 pixels on each side. The zero margins of
    // the box layout below are part of that, as default margins would take up the space.
    box->setFixedSize(36, 36);
    platform::setRole(box, QStringLiteral("accentIconBox"));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto *i = new platform::Icon(icon, 20);
    i->setColor(accent());
    boxLayout->addWidget(i, 0, Qt::AlignCenter);
    head->addWidget(box, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(QString(), title, QStringLiteral("sectionCardTitle")));
    // No label is created for an empty subtitle, so a card such as the chat one has no blank line
    // under its title.
    if (!subtitle.isEmpty()) titles->addWidget(text(QString(), subtitle, QStringLiteral("softHint")));
    head->addLayout(titles, 1);
    col->addLayout(head);
    content = new QVBoxLayout;
    content->setSpacing(8);
    // Attached while still empty. The frame is already the parent of this layout chain, so widgets
    // that the caller adds later become children of the card at once.
    col->addLayout(content);
    return f;
}

// A switch with its title and, where `line` is given, the line under it that explains the state.
platform::Switch *switchRow(QVBoxLayout *into, const QString &name, const QString &title, QLabel **line) {
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->addWidget(text(QString(), title, QStringLiteral("semibold")));
    // `line` is an output: the new label is stored through it, empty, and showState writes its
    // text later. Passing nullptr, as the chat card does, leaves the label out. Its object name
    // comes from the switch, so "rulesAutoAccept" gives "rulesAutoAcceptLine".
    if (line) {
        *line = text(name + QStringLiteral("Line"), QString(), QStringLiteral("softHint"));
        texts->addWidget(*line);
    }
    row->addLayout(texts, 1);
    auto *sw = new platform::Switch;
    sw->setObjectName(name);
    // A QAbstractButton that is not checkable ignores setChecked and never emits toggled, and
    // showState and connectForm rely on these two.
    sw->setCheckable(true);
    row->addWidget(sw, 0, Qt::AlignVCenter);
    into->addLayout(row);
    return sw;
}

}  // namespace

// The order of steps matters. The validator comes before the cards because numberField installs
// it, the cards come before connectForm because it connects their controls, and load() comes last
// so that a signal it emits finds its receiver connected.
ReservationRulesScreen::ReservationRulesScreen(core::AppContext &context, const base::BusinessPath &business,
                                               QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_state(new ReservationRulesState(context.firestore(), context.localizations(), business, this)) {
    setObjectName(QStringLiteral("ReservationRulesScreen"));
    // Accepts an optional sign and up to nine digits, so the largest number is 999999999, which
    // still fits a 32-bit int. An empty field and a lone "-" match as well, so the state can
    // receive text that is not a number. The validator restricts typing only; setText from
    // showState bypasses it.
    m_digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[+-]?[0-9]{0,9}")), this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new platform::AppBar(localized("Pravila rezervacija", "Reservation rules")));

    // Shares the area under the app bar with m_form. Both are in the same layout with the same
    // stretch, and showState makes just one of them visible.
    m_loadingView = new QWidget;
    m_loadingView->setObjectName(QStringLiteral("rulesLoading"));
    auto *loadingCol = new QVBoxLayout(m_loadingView);
    loadingCol->addStretch(1);
    loadingCol->addWidget(new platform::CircularProgress(28), 0, Qt::AlignHCenter);
    loadingCol->addWidget(text(QString(), localized("Učitavam pravila...", "Loading rules..."), QString()), 0,
                          Qt::AlignHCenter);
    loadingCol->addStretch(1);
    outer->addWidget(m_loadingView, 1);

    m_form = new QWidget;
    auto *formCol = new QVBoxLayout(m_form);
    formCol->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    // Lets the body follow the width of the viewport, so the wrapped labels break at the visible
    // edge instead of forcing a horizontal scroll.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(18, 14, 18, 14);
    col->setSpacing(12);
    scroll->setWidget(body);
    formCol->addWidget(scroll, 1);
    col->addLayout(buildHeader());
    col->addWidget(buildConfirmationCard());
    col->addWidget(buildChatCard());
    col->addWidget(buildWaitingListCard());
    col->addWidget(buildSpacingCard());
    col->addWidget(buildMultipleServicesCard());
    col->addWidget(buildMultipleSlotsCard());
    col->addWidget(buildCancellationCard());
    // Takes up the spare height in a tall window, so the cards keep their natural height at the
    // top instead of being spread out.
    col->addStretch(1);
    // Added to the form's own column and not to the scrolled body, so the save button stays in
    // view wherever the user has scrolled.
    formCol->addWidget(buildBottomBar());
    outer->addWidget(m_form, 1);
    connectForm();
    // Shows the state's starting values before loading begins, which also settles whether the
    // loading view or the form is visible first.
    showState();
    m_state->load();
}

// Looks the text up in the localizations at each call. Labels built in the constructor call it
// once and keep that text; the texts that depend on the state are looked up again on each
// showState. The literals hold letters such as "č" and "ž", hence the explicit UTF-8 conversion.
QString ReservationRulesScreen::localized(const char *bs, const char *en, const char *sr) const {
    using T = l10n::AppLocalizations::Texts;
    return m_context.localizations()->text(
        T{QString::fromUtf8(bs), QString::fromUtf8(en), QString::fromUtf8(sr), QString()});
}

// A whole-number field with its unit after it and a help line under it.
QLineEdit *ReservationRulesScreen::numberField(QVBoxLayout *into, const QString &name, const QString &label,
                                               const QString &hint, const QString &unit, const QString &help) {
    into->addWidget(text(QString(), label, QStringLiteral("semibold")));
    auto *row = new QHBoxLayout;
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    // One validator serves the three number fields. QLineEdit does not take ownership of it; it
    // belongs to the screen, which outlives the fields' use of it.
    edit->setValidator(m_digits);
    row->addWidget(edit, 1);
    row->addWidget(text(QString(), unit, QStringLiteral("softHint")));
    into->addLayout(row);
    into->addWidget(text(QString(), help, QStringLiteral("softHint")));
    return edit;
}

// The heading with the line that says whether the form is saved.
QHBoxLayout *ReservationRulesScreen::buildHeader() {
    // The layout is returned without a parent, and its labels are adopted when the constructor
    // adds it to the body's column.
    auto *header = new QHBoxLayout;
    auto *headerTexts = new QVBoxLayout;
    headerTexts->addWidget(text(QStringLiteral("rulesHeading"), localized("Pravila rezervacija", "Reservation rules"),
                                QStringLiteral("figureHeading")));
    headerTexts->addWidget(text(
        QString(),
        localized(
            "Odredi kako se rezervacije potvrđuju, koliko unaprijed se mogu praviti i da li klijent može otkazati termin.",
            "Decide how reservations are confirmed, how far in advance they can be made, and whether clients can cancel.",
            "Odredi kako se rezervacije potvrđuju, koliko unapred mogu da se prave i da li klijent može da otkaže termin."),
        QStringLiteral("softHint")));
    header->addLayout(headerTexts, 1);
    m_status = text(QStringLiteral("rulesStatus"), QString(), QString());
    // The tag is one short word beside a text column that takes all the stretch. Without wrapping
    // it keeps the width of its word and is not squeezed into several lines.
    m_status->setWordWrap(false);
    header->addWidget(m_status, 0, Qt::AlignTop);
    return header;
}

// Each card builder works like this one: sectionCard supplies the layout `c`, the controls go into
// it, and their pointers are kept in members. Values, enabled states and explaining lines are left
// to showState, so a builder sets none of them.
QWidget *ReservationRulesScreen::buildConfirmationCard() {
    QVBoxLayout *c = nullptr;
    QFrame *card =
        sectionCard(QStringLiteral("verified"), localized("Potvrda rezervacija", "Reservation confirmation"),
                    localized("Kontrola načina prihvatanja novih zahtjeva.", "Control how new requests are accepted.",
                              "Kontrola načina prihvatanja novih zahteva."),
                    c);
    m_autoAccept =
        switchRow(c, QStringLiteral("rulesAutoAccept"),
                  localized("Automatski prihvati rezervacije", "Automatically accept reservations"), &m_autoAcceptLine);
    return card;
}

QWidget *ReservationRulesScreen::buildChatCard() {
    QVBoxLayout *c = nullptr;
    QFrame *card = sectionCard(QStringLiteral("chat"), localized("Prepiska", "Chat"), QString(), c);
    // The one switch without an explaining line, so showState has only its checked state to
    // update.
    m_chat = switchRow(c, QStringLiteral("rulesChat"), localized("Omogući prepisku", "Enable chat"), nullptr);
    return card;
}

QWidget *ReservationRulesScreen::buildWaitingListCard() {
    QVBoxLayout *c = nullptr;
    QFrame *card =
        sectionCard(QStringLiteral("hourglass_empty"), localized("Lista čekanja", "Waiting list"),
                    localized("Omogući klijentima da se prijave na listu čekanja kada nema odgovarajućeg termina.",
                              "Allow clients to join a waiting list when no suitable reservation is available."),
                    c);
    m_waiting = switchRow(c, QStringLiteral("rulesWaitingList"),
                          localized("Omogući listu čekanja", "Enable waiting list"), &m_waitingLine);
    return card;
}

// How early and how far ahead a client books.
QWidget *ReservationRulesScreen::buildSpacingCard() {
    QVBoxLayout *c = nullptr;
    QFrame *card = sectionCard(QStringLiteral("timer"), localized("Slotovi i razmaci", "Slots and spacing"),
                               localized("Ograniči koliko rano i koliko daleko unaprijed klijent može rezervisati.",
                                         "Limit how early and how far ahead a client can book.",
                                         "Ograniči koliko rano i koliko daleko unapred klijent može da rezerviše."),
                               c);
    // The two fields count in different units, minutes here and days in the next one. The unit is
    // only a label beside the field; the state receives the bare text, for example "60", and has
    // to know the unit itself.
    m_minLead = numberField(c, QStringLiteral("rulesMinLead"),
                            localized("Minimalno unaprijed", "Minimum lead time", "Minimalno unapred"),
                            localized("npr. 60", "e.g. 60"), QStringLiteral("min"),
                            localized("Broj minuta prije termina kada rezervacija postaje dozvoljena.",
                                      "Number of minutes before the appointment when booking becomes allowed.",
                                      "Broj minuta pre termina kada rezervacija postaje dozvoljena."));
    m_maxDays = numberField(c, QStringLiteral("rulesMaxDays"),
                            localized("Maksimalno dana unaprijed", "Maximum days ahead", "Maksimalno dana unapred"),
                            localized("npr. 30", "e.g. 30"), localized("dana", "days"),
                            localized("Koliko dana unaprijed korisnik može odabrati termin.",
                                      "How many days in advance the user can choose an appointment.",
                                      "Koliko dana unapred korisnik može da odabere termin."));
    return card;
}

QWidget *ReservationRulesScreen::buildMultipleServicesCard() {
    QVBoxLayout *c = nullptr;
    QFrame *card =
        sectionCard(QStringLiteral("playlist_add_check"), localized("Više usluga", "Multiple services"),
                    localized("Definiši da li klijent može izabrati jednu ili više usluga prije rezervacije.",
                              "Define whether the client can select one or multiple services before booking.",
                              "Definiši da li klijent može da izabere jednu ili više usluga pre rezervacije."),
                    c);
    m_multiServices = switchRow(c, QStringLiteral("rulesMultipleServices"),
                                localized("Dozvoli više usluga", "Allow multiple services"), &m_multiServicesLine);
    return card;
}

// Several active appointments of one client, with the threshold the rule uses.
QWidget *ReservationRulesScreen::buildMultipleSlotsCard() {
    QVBoxLayout *c = nullptr;
    QFrame *card = sectionCard(QStringLiteral("event_repeat"), localized("Više termina", "Multiple appointments"),
                               localized("Definiši da li jedan klijent može imati više aktivnih termina.",
                                         "Define whether one client can have multiple active appointments."),
                               c);
    m_multiSlot = switchRow(c, QStringLiteral("rulesMultiSlot"),
                            localized("Dozvoli više termina", "Allow multiple appointments"), &m_multiSlotLine);
    c->addWidget(text(QString(), localized("Postotak praga", "Threshold percentage", "Procenat praga"),
                      QStringLiteral("semibold")));
    m_threshold = new QComboBox;
    m_threshold->setObjectName(QStringLiteral("rulesThreshold"));
    // This entry must stay at index 0, since showState selects index 0 when the state has no
    // threshold. Its invalid QVariant also tells the handler in connectForm that it stands for no
    // value.
    m_threshold->addItem(localized("Izaberi...", "Select..."), QVariant());
    // The number goes in as item data beside the visible text: a choice of 50 would read "50%" and
    // carry the int 50. showState finds the entry by that data, so the text can change without
    // affecting the selection.
    for (int v : ReservationRulesState::thresholdChoices())
        m_threshold->addItem(QString::number(v) + QStringLiteral("%"), v);
    c->addWidget(m_threshold);
    c->addWidget(text(QString(),
                      localized("Prag u procentima koji utiče na pravilo više termina.",
                                "Percentage threshold that affects the multiple appointments rule."),
                      QStringLiteral("softHint")));
    return card;
}

QWidget *ReservationRulesScreen::buildCancellationCard() {
    QVBoxLayout *c = nullptr;
    QFrame *card = sectionCard(QStringLiteral("event_busy"), localized("Otkazivanje", "Cancellation"),
                               localized("Postavi da li klijent može sam otkazati rezervaciju i do kada.",
                                         "Set whether the client can cancel a reservation and until when.",
                                         "Postavi da li klijent može sam da otkaže rezervaciju i do kada."),
                               c);
    m_cancel = switchRow(c, QStringLiteral("rulesAllowCancel"), localized("Klijent može otkazati", "Client can cancel"),
                         &m_cancelLine);
    // Counted in hours, unlike the minutes and days of the spacing card. showState enables the
    // field only while the cancel switch is on.
    m_deadline =
        numberField(c, QStringLiteral("rulesCancelDeadline"), localized("Rok za otkazivanje", "Cancellation deadline"),
                    localized("npr. 2", "e.g. 2"), QStringLiteral("h"),
                    localized("Koliko sati prije početka termina klijent još može otkazati.",
                              "How many hours before the appointment starts the client can still cancel.",
                              "Koliko sati pre početka termina klijent još može otkazati."));
    return card;
}

QWidget *ReservationRulesScreen::buildBottomBar() {
    auto *bottom = new QFrame;
    bottom->setObjectName(QStringLiteral("rulesBottomBar"));
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(18, 10, 18, 14);
    // Created without a caption because showState sets it, switching between the save and the
    // saving text.
    m_save = new QPushButton(platform::materialIcon(QStringLiteral("save")), QString());
    m_save->setObjectName(QStringLiteral("rulesSave"));
    bottomRow->addWidget(m_save);
    return bottom;
}

// Every edit of the form goes to the state, except while the form shows the state itself.
void ReservationRulesScreen::connectForm() {
    ReservationRulesState *s = m_state;
    // Takes the setter as a member pointer, so the six switches share one handler. The inner
    // lambda copies `set`, because it runs long after onToggle and its arguments are gone.
    const auto onToggle = [this](platform::Switch *sw, void (ReservationRulesState::*set)(bool)) {
        connect(sw, &QAbstractButton::toggled, this, [this, set](bool on) {
            // toggled also fires when showState calls setChecked with a new value. Without the
            // check, filling the form would call the setters as if the user had clicked.
            if (!m_showing) (m_state->*set)(on);
        });
    };
    onToggle(m_autoAccept, &ReservationRulesState::setAutoAccept);
    onToggle(m_chat, &ReservationRulesState::setChatEnabled);
    onToggle(m_waiting, &ReservationRulesState::setWaitingListEnabled);
    onToggle(m_multiServices, &ReservationRulesState::setAllowMultipleServices);
    onToggle(m_multiSlot, &ReservationRulesState::setMultiSlot);
    onToggle(m_cancel, &ReservationRulesState::setAllowCancel);
    const auto onText = [this](QLineEdit *edit, void (ReservationRulesState::*set)(const QString &)) {
        // textChanged reports setText calls as well as typing, so this handler needs the same
        // m_showing check as the switches.
        connect(edit, &QLineEdit::textChanged, this, [this, set](const QString &t) {
            if (!m_showing) (m_state->*set)(t);
        });
    };
    onText(m_minLead, &ReservationRulesState::setMinLeadText);
    onText(m_maxDays, &ReservationRulesState::setMaxDaysText);
    onText(m_deadline, &ReservationRulesState::setCancelDeadlineText);
    // activated is emitted only when the user picks an entry, not for the setCurrentIndex call in
    // showState. Picking the first entry yields an invalid variant, and the state's threshold is
    // then left as it was.
    connect(m_threshold, &QComboBox::activated, this, [this](int index) {
        const QVariant v = m_threshold->itemData(index);
        if (!m_showing && v.isValid()) m_state->setThreshold(v.toInt());
    });
    connect(m_save, &QPushButton::clicked, this, [s] { s->save(); });
    connect(s, &ReservationRulesState::stateChanged, this, &ReservationRulesScreen::showState);
    // The QPointer becomes null when the screen is destroyed, so a message that arrives during or
    // after teardown is dropped and no snackbar is placed over a dead widget.
    QPointer<ReservationRulesScreen> self(this);
    connect(s, &ReservationRulesState::message, this, [self](const QString &t) {
        if (self) platform::Snackbar::show(self, t);
    });
}

// Nothing is deleted by hand: widgets in the screen's layouts are its children, and Qt deletes
// children together with their parent.
ReservationRulesScreen::~ReservationRulesScreen() = default;

// Rewrites the whole form from the state, whatever has changed. It runs once from the constructor
// and then on each stateChanged, so it must give the same result when repeated.
void ReservationRulesScreen::showState() {
    const ReservationRulesState &s = *m_state;
    const auto l10n = m_context.localizations();
    using T = l10n::AppLocalizations::Texts;
    // Hides the member function of the same name. This one fetches the localizations once and uses
    // them for the many texts below.
    const auto localized = [&l10n](const char *bs, const char *en, const char *sr = "") {
        return l10n->text(T{QString::fromUtf8(bs), QString::fromUtf8(en), QString::fromUtf8(sr), QString()});
    };
    // Stays set until the last line of the method. The signals caused below are delivered
    // directly, inside the calls that cause them, so they are over before the flag is cleared. An
    // early return added in between would leave the flag set, and later edits would be ignored.
    m_showing = true;
    m_loadingView->setVisible(s.loading());
    // The fields below are filled even while the form is hidden, so it already has its values when
    // it appears.
    m_form->setVisible(!s.loading());
    m_autoAccept->setChecked(s.autoAccept());
    m_chat->setChecked(s.chatEnabled());
    m_waiting->setChecked(s.waitingListEnabled());
    m_multiServices->setChecked(s.allowMultipleServices());
    m_multiSlot->setChecked(s.multiSlot());
    m_cancel->setChecked(s.allowCancel());
    const auto setText = [](QLineEdit *e, const QString &t) {
        // setText moves the cursor to the end, so it is skipped when the text already matches. If
        // the user makes "650" out of "60" and the state returns "650", the cursor stays behind
        // the 5.
        if (e->text() != t) e->setText(t);
    };
    setText(m_minLead, s.minLeadText());
    setText(m_maxDays, s.maxDaysText());
    setText(m_deadline, s.cancelDeadlineText());
    // No threshold selects the first entry. A threshold that is not among the choices makes
    // findData return -1, which leaves the combo with nothing selected.
    m_threshold->setCurrentIndex(s.threshold() ? m_threshold->findData(*s.threshold()) : 0);

    // The explaining lines are derived from the state here and not in the switch handlers, so a
    // line and its switch are set from the same value in the same pass.
    m_autoAcceptLine->setText(s.autoAccept()
                                  ? localized("Nova rezervacija se odmah potvrđuje bez ručne provjere.",
                                              "A new reservation is confirmed immediately without manual review.",
                                              "Nova rezervacija se odmah potvrđuje bez ručne provere.")
                                  : localized("Kada je isključeno, rezervacije ostaju na ručnom odobravanju.",
                                              "When disabled, reservations remain pending manual approval."));
    m_waitingLine->setText(
        s.waitingListEnabled()
            ? localized("Klijenti se mogu prijaviti na listu čekanja za ovaj biznis.",
                        "Clients can join the waiting list for this business.",
                        "Klijenti mogu da se prijave na listu čekanja za ovaj biznis.")
            : localized("Lista čekanja je skrivena klijentima.", "The waiting list is hidden from clients."));
    m_multiServicesLine->setText(s.allowMultipleServices()
                                     ? localized("Klijenti mogu izabrati više usluga u jednoj rezervaciji.",
                                                 "Clients can select multiple services in one reservation.",
                                                 "Klijenti mogu da izaberu više usluga u jednoj rezervaciji.")
                                     : localized("Klijenti mogu izabrati samo jednu uslugu.",
                                                 "Clients can select only one service.",
                                                 "Klijenti mogu da izaberu samo jednu uslugu."));
    m_multiSlotLine->setText(s.multiSlot()
                                 ? localized("Klijent može imati više rezervacija, uz zadani prag.",
                                             "The client can have multiple reservations, with the defined threshold.",
                                             "Klijent može imati više rezervacija, uz zadati prag.")
                                 : localized("Klijent može imati samo jedan aktivan termin.",
                                             "The client can only have one active appointment."));
    m_cancelLine->setText(s.allowCancel() ? localized("Otkazivanje je dozvoljeno do definisanog roka.",
                                                      "Cancellation is allowed until the defined deadline.")
                                          : localized("Otkazivanje mogu raditi samo owner ili osoblje.",
                                                      "Only the owner or staff can cancel.",
                                                      "Otkazivanje mogu da rade samo owner ili osoblje."));

    const bool idle = !s.saving();
    // The casts are needed because a braced list in a range-for must have one element type, and
    // these are switches and line edits.
    for (QWidget *w :
         {static_cast<QWidget *>(m_autoAccept), static_cast<QWidget *>(m_chat), static_cast<QWidget *>(m_waiting),
          static_cast<QWidget *>(m_multiServices), static_cast<QWidget *>(m_multiSlot),
          static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_minLead), static_cast<QWidget *>(m_maxDays)})
        w->setEnabled(idle);
    // The threshold and the deadline each depend on a switch as well, so they stay out of the loop
    // above. With nothing being saved and several appointments off, the threshold is disabled
    // while its switch can still be used. Both keep their values while disabled.
    m_threshold->setEnabled(idle && s.multiSlot());
    m_deadline->setEnabled(idle && s.allowCancel());
    // The state alone decides whether saving is possible; `idle` is not consulted here.
    m_save->setEnabled(s.canSave());
    m_save->setText(s.saving() ? localized("Spremam...", "Saving...", "Čuvam...")
                               : localized("Sačuvaj pravila", "Save rules"));

    QString status;
    QString role;
    // Saving is tested before changes, so a form with edits that is being saved shows the saving
    // tag and not the changes tag. Only a form with neither shows the saved tag.
    if (s.saving()) {
        status = localized("Spremam", "Saving", "Čuvam");
        role = QStringLiteral("stateTagWarning");
    } else if (s.changed()) {
        status = localized("Izmjene", "Changes");
        role = QStringLiteral("stateTagAccent");
    } else {
        status = localized("Sačuvano", "Saved");
        role = QStringLiteral("stateTagSuccess");
    }
    m_status->setText(status);
    // The role changes together with the text, so the tag's look matches its word: warning while
    // saving, accent for changes, success when saved.
    platform::setRole(m_status, role);
    m_showing = false;
}

}  // namespace settings
