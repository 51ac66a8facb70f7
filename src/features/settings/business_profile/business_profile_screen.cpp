/*
 * Shows the business profile as an editable form: a scrolling column of cards with a save button
 * below it. User input goes into BusinessProfileState, and showState() copies that object back
 * into the widgets whenever it reports a change. The m_showing flag separates the two directions,
 * so a value written by showState() isn't taken for input. The confirmation dialog, the time
 * picker and the map page run as coroutines that check the screen still exists after waiting. The
 * constructor builds the cards, connects the signals, shows the state once and starts the load
 * last.
 */
#include "features/settings/business_profile/business_profile_screen.h"

#include "core/app_context.h"
#include "features/settings/business_profile/business_profile_state.h"
#include "features/settings/business_profile/map_picker_page.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme_tokens.h"
#include "platform/ui/time_date_pickers.h"

#include <QtCore/QPointer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings {

using detail::BusinessProfileState;

namespace {

// Looked up at each call, so showState() colours the eye icon from the current theme; the icons of
// sectionCard() take the colour once, when the card is built.
QColor accent() { return platform::ThemeTokens::current().primary; }

// `role`: one of the application style sheet's label looks, or none.
QLabel *label(const QString &name, const QString &t, const QString &role) {
    auto *l = new QLabel(t);
    l->setObjectName(name);
    l->setWordWrap(true);
    if (!role.isEmpty()) platform::setRole(l, role);
    return l;
}

// Builds a card's frame and heading and hands back an empty layout through content, overwriting
// what the pointer held. That layout already sits in the card, so widgets added to it become the
// card's children and are deleted with it. The caller still has to place the returned frame.
QFrame *sectionCard(const QString &icon, const QString &title, const QString &caption, QVBoxLayout *&content) {
    auto *f = new QFrame;
    f->setObjectName(QStringLiteral("profileSectionCard"));
    platform::setRole(f, QStringLiteral("outlined"));
    auto *col = new QVBoxLayout(f);
    col->setContentsMargins(14, 12, 14, 14);
    auto *head = new QHBoxLayout;
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("profileIconBox"));
    box->setFixedSize(42, 42);
    platform::setRole(box, QStringLiteral("accentIconBoxSquare"));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto *i = new platform::Icon(icon, 22);
    i->setColor(accent());
    boxLayout->addWidget(i, 0, Qt::AlignCenter);
    head->addWidget(box, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(label(QString(), title, QStringLiteral("sectionCardTitle")));
    titles->addWidget(label(QString(), caption, QStringLiteral("softHint")));
    head->addLayout(titles, 1);
    col->addLayout(head);
    content = new QVBoxLayout;
    content->setSpacing(8);
    col->addLayout(content);
    return f;
}

// A labelled line field, with an icon in front where one is given.
QLineEdit *input(QVBoxLayout *into, const QString &name, const QString &labelText, const QString &hint,
                 const QString &icon) {
    into->addWidget(label(QString(), labelText, QStringLiteral("semibold")));
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    if (!icon.isEmpty()) edit->addAction(platform::materialIcon(icon), QLineEdit::LeadingPosition);
    into->addWidget(edit);
    return edit;
}

}  // namespace

// The state object is a child of the screen, so the handlers can use it for as long as the screen
// exists. It gets the store's business path as it is at this moment.
BusinessProfileScreen::BusinessProfileScreen(core::AppContext &context, const core::StoreContext &store,
                                             QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_state(new BusinessProfileState(context.firestore(), context.localizations(), store.businessPath, this)) {
    setObjectName(QStringLiteral("BusinessProfileScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new platform::AppBar(localized("Biznis profil", "Business profile"));
    outer->addWidget(bar);
    // The back button and message callbacks hold a guarded pointer, which turns null when the
    // screen is destroyed, so a late call does nothing.
    QPointer<BusinessProfileScreen> self(this);
    m_back = bar->addBackButton(
        [self] {
            if (self) platform::Navigator::popPageOf(self);
        },
        localized("Nazad", "Back"));

    // This view and the form share the place under the bar, and showState() shows one or the other
    // by loading(). Both must be in the outer layout before it runs: a widget without a parent
    // would open as its own window when made visible.
    m_loadingView = new QWidget;
    m_loadingView->setObjectName(QStringLiteral("profileLoading"));
    auto *loadingCol = new QVBoxLayout(m_loadingView);
    loadingCol->addWidget(new platform::CircularProgress(28), 1, Qt::AlignCenter);
    outer->addWidget(m_loadingView, 1);

    m_form = new QWidget;
    auto *formCol = new QVBoxLayout(m_form);
    formCol->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(18, 14, 18, 14);
    col->setSpacing(12);
    // The body already has its layout here, as QScrollArea needs if cards added later are to be
    // sized and shown.
    scroll->setWidget(body);
    formCol->addWidget(scroll, 1);
    // Must come before the build calls, which store their line fields by Field number and would
    // otherwise index past the end. Slots that no card fills stay null and are skipped by the
    // loops over the fields; the description has its own editor, m_description.
    m_lines.resize(BusinessProfileState::FieldCount);
    col->addWidget(buildActiveCard());
    col->addWidget(buildLocationCard());
    col->addWidget(buildHoursCard());
    col->addWidget(buildDescriptionCard());
    col->addWidget(buildContactCard());
    col->addWidget(buildSocialCard());
    col->addStretch(1);

    for (int f = 0; f < BusinessProfileState::FieldCount; ++f) {
        QLineEdit *edit = m_lines[f];
        if (!edit) continue;
        const auto field = BusinessProfileState::Field(f);
        // The field is captured by value, so each handler keeps its own after the loop moves on.
        // Without the m_showing test, the setText() calls in showState() would be stored again as
        // if typed.
        connect(edit, &QLineEdit::textChanged, this, [this, field](const QString &t) {
            if (!m_showing) m_state->setText(field, t);
        });
    }
    // This signal carries no text, unlike the one of QLineEdit, so the whole content is read from
    // the editor at each change.
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing) m_state->setText(BusinessProfileState::Description, m_description->toPlainText());
    });

    formCol->addWidget(buildBottomBar());
    outer->addWidget(m_form, 1);

    BusinessProfileState *s = m_state;
    connect(m_save, &QPushButton::clicked, this, [s] { s->save(); });
    // toggled also fires when code changes the switch; the m_showing test keeps showState() from
    // opening the confirmation dialog. The task runs detached because a signal handler can't wait
    // for it.
    connect(m_active, &QAbstractButton::toggled, this, [this](bool on) {
        if (!m_showing) platform::startDetached(toggleActive(on), QStringLiteral("Switching the business on or off"));
    });
    connect(s, &BusinessProfileState::stateChanged, this, &BusinessProfileScreen::showState);
    connect(s, &BusinessProfileState::message, this, [self](const QString &t) {
        if (self) platform::Snackbar::show(self, t);
    });
    // Shown once by hand so the widgets match the state before any signal arrives. load() comes
    // after the connections, or a change it reported at once would be missed.
    showState();
    s->load();
}

// Takes UTF-8 literals, since the texts contain letters such as š, and passes them on in the order
// bs, en, sr, srLatn. The text is chosen at the call: labels built in the constructor keep what
// they got then, while showState() asks for its texts again each time.
QString BusinessProfileScreen::localized(const char *bs, const char *en, const char *sr, const char *srLatn) const {
    using T = l10n::AppLocalizations::Texts;
    return m_context.localizations()->text(
        T{QString::fromUtf8(bs), QString::fromUtf8(en), QString::fromUtf8(sr), QString::fromUtf8(srLatn)});
}

// Whether clients find the business, with its switch.
QWidget *BusinessProfileScreen::buildActiveCard() {
    auto *hero = new QFrame;
    hero->setObjectName(QStringLiteral("profileHero"));
    platform::setRole(hero, QStringLiteral("outlined"));
    auto *heroRow = new QHBoxLayout(hero);
    auto *eye = new platform::Icon(QStringLiteral("visibility"), 24);
    // showState() finds the icon by this name, so the two strings must stay the same.
    eye->setObjectName(QStringLiteral("profileActiveIcon"));
    heroRow->addWidget(eye);
    auto *heroTexts = new QVBoxLayout;
    heroTexts->addWidget(label(QString(), localized("Aktivan biznis", "Active business"), QStringLiteral("strong")));
    m_activeLine = label(QStringLiteral("profileActiveLine"), QString(), QStringLiteral("softHint"));
    heroTexts->addWidget(m_activeLine);
    heroRow->addLayout(heroTexts, 1);
    m_active = new platform::Switch;
    m_active->setObjectName(QStringLiteral("profileActive"));
    m_active->setCheckable(true);
    heroRow->addWidget(m_active);
    return hero;
}

// The address and the map position.
QWidget *BusinessProfileScreen::buildLocationCard() {
    QVBoxLayout *c = nullptr;
    QFrame *card = sectionCard(QStringLiteral("location_on"), localized("Lokacija", "Location"),
                               localized("Adresa i položaj na mapi koji se prikazuju klijentima.",
                                         "Address and map position shown to clients."),
                               c);
    m_lines[BusinessProfileState::Address] =
        input(c, QStringLiteral("profileAddress"), localized("Adresa", "Address"),
              localized("Ulica, broj, grad...", "Street, number, city..."), QStringLiteral("place"));
    // Both columns are filled while they have no parent; their widgets join the card when coords
    // is added to its content layout. The sample coordinates are placeholders and never count as
    // the field's text.
    auto *coords = new QHBoxLayout;
    auto *latCol = new QVBoxLayout;
    auto *lngCol = new QVBoxLayout;
    m_lines[BusinessProfileState::Latitude] =
        input(latCol, QStringLiteral("profileLatitude"), localized("Geografska širina", "Latitude"),
              QStringLiteral("44.7722"), QString());
    m_lines[BusinessProfileState::Longitude] =
        input(lngCol, QStringLiteral("profileLongitude"), localized("Geografska dužina", "Longitude"),
              QStringLiteral("17.1910"), QString());
    coords->addLayout(latCol);
    coords->addLayout(lngCol);
    c->addLayout(coords);
    auto *pickOnMapButton =
        new QPushButton(platform::materialIcon(QStringLiteral("map")),
                        localized("Odaberi na mapi", "Pick on map", "Izaberi na mapi", "Izaberi na mapi"));
    pickOnMapButton->setObjectName(QStringLiteral("profilePickOnMap"));
    pickOnMapButton->setMinimumHeight(50);
    platform::setButtonVariant(pickOnMapButton, QStringLiteral("outlined"));
    connect(pickOnMapButton, &QPushButton::clicked, this,
            [this] { platform::startDetached(pickOnMap(), QStringLiteral("Pick on map")); });
    c->addWidget(pickOnMapButton);
    return card;
}

// A row per weekday: its opening and closing time and whether it is open.
QWidget *BusinessProfileScreen::buildHoursCard() {
    const auto l10n = m_context.localizations();
    QVBoxLayout *c = nullptr;
    QFrame *card = sectionCard(
        QStringLiteral("schedule"), localized("Radno vrijeme", "Working hours", "Radno vreme"),
        localized("Odaberi dane i sate kada je biznis otvoren.", "Choose the days and hours when the business is open.",
                  "Izaberi dane i sate kada je biznis otvoren.", "Izaberi dane i sate kada je biznis otvoren."),
        c);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(label(QString(), localized("Dan", "Day"), QStringLiteral("softHint")), 0, 0);
    grid->addWidget(label(QString(), localized("Od", "From"), QStringLiteral("softHint")), 0, 1);
    grid->addWidget(label(QString(), localized("Do", "To"), QStringLiteral("softHint")), 0, 2);
    grid->addWidget(label(QString(), localized("Uklj.", "On"), QStringLiteral("softHint")), 0, 3);
    // Row 0 holds the headings, so the weekdays start at row 1, in the order of dayKeys().
    int r = 1;
    for (const QString &day : BusinessProfileState::dayKeys()) {
        auto *name = label(QStringLiteral("hoursDay:") + day, BusinessProfileState::dayLabel(day, *l10n), QString());
        auto *start = new QPushButton;
        start->setObjectName(QStringLiteral("hoursStart:") + day);
        start->setMinimumHeight(42);
        platform::setButtonVariant(start, QStringLiteral("outlined"));
        auto *end = new QPushButton;
        end->setObjectName(QStringLiteral("hoursEnd:") + day);
        end->setMinimumHeight(42);
        platform::setButtonVariant(end, QStringLiteral("outlined"));
        auto *open = new platform::Switch;
        open->setObjectName(QStringLiteral("hoursOpen:") + day);
        open->setCheckable(true);
        grid->addWidget(name, r, 0);
        grid->addWidget(start, r, 1);
        grid->addWidget(end, r, 2);
        grid->addWidget(open, r, 3);
        // showState() fetches these widgets by day key and uses them without a null test, so each
        // day of dayKeys() must be in all four maps before it first runs.
        m_startPills.insert(day, start);
        m_endPills.insert(day, end);
        m_openSwitches.insert(day, open);
        m_dayRows.insert(day, name);
        // The day is copied into the handler, because the loop's reference ends with the
        // iteration. true stands for the opening time, false for the closing time. The button's
        // text is written by showState(), not here.
        connect(start, &QPushButton::clicked, this,
                [this, day] { platform::startDetached(pickTime(day, true), QStringLiteral("Pick time")); });
        connect(end, &QPushButton::clicked, this,
                [this, day] { platform::startDetached(pickTime(day, false), QStringLiteral("Pick time")); });
        // A day is switched without a confirmation, unlike the business itself.
        connect(open, &QAbstractButton::toggled, this, [this, day](bool on) {
            if (!m_showing) m_state->setDayOpen(day, on);
        });
        ++r;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    c->addLayout(grid);
    return card;
}

QWidget *BusinessProfileScreen::buildDescriptionCard() {
    QVBoxLayout *c = nullptr;
    QFrame *card = sectionCard(QStringLiteral("notes"), localized("Opis", "Description"),
                               localized("Kratak tekst o biznisu i onome što klijenti mogu očekivati.",
                                         "Short text about the business and what clients can expect."),
                               c);
    c->addWidget(label(QString(), localized("Opis", "Description"), QStringLiteral("semibold")));
    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("profileDescription"));
    m_description->setPlaceholderText(localized("Opiši klijentima po čemu je tvoj biznis poseban...",
                                                "Tell clients what makes your business special..."));
    // Room for four to seven lines plus 16 pixels: with a line spacing of 17 that is 84 to 135
    // pixels, and longer text scrolls inside the editor. The font is measured once, here.
    m_description->setMinimumHeight(m_description->fontMetrics().lineSpacing() * 4 + 16);
    m_description->setMaximumHeight(m_description->fontMetrics().lineSpacing() * 7 + 16);
    c->addWidget(m_description);
    return card;
}

// The fields set no validator or input mask, so the state receives the text as typed, at each
// change.
QWidget *BusinessProfileScreen::buildContactCard() {
    QVBoxLayout *c = nullptr;
    QFrame *card = sectionCard(QStringLiteral("call"), localized("Kontakt", "Contact"),
                               localized("Telefon i email preko kojih te klijenti mogu kontaktirati.",
                                         "Phone and email clients can use to reach you."),
                               c);
    m_lines[BusinessProfileState::Phone] = input(c, QStringLiteral("profilePhone"), localized("Telefon", "Phone"),
                                                 QStringLiteral("+387 00 000 000"), QStringLiteral("phone"));
    m_lines[BusinessProfileState::Email] =
        input(c, QStringLiteral("profileEmail"), QStringLiteral("Email"),
              localized("kontakt@primjer.example", "contact@sample.example"), QStringLiteral("email"));
    return card;
}

// The slot in m_lines is what ties a field to its value: the constructor's handlers and
// showState() both work from that index. A link added here with its own Field therefore needs no
// connection of its own.
QWidget *BusinessProfileScreen::buildSocialCard() {
    QVBoxLayout *c = nullptr;
    QFrame *card = sectionCard(QStringLiteral("public"), localized("Društvene mreže", "Social links"),
                               localized("Opcionalni linkovi ka društvenim mrežama i web stranici.",
                                         "Optional links to social networks and website.",
                                         "Opcioni linkovi ka društvenim mrežama i veb-sajtu.",
                                         "Opcioni linkovi ka društvenim mrežama i web sajtu."),
                               c);
    m_lines[BusinessProfileState::Instagram] = input(
        c, QStringLiteral("profileInstagram"), QStringLiteral("Instagram"),
        localized("instagram.example/vas_biznis", "instagram.example/your_business"), QStringLiteral("photo_camera"));
    m_lines[BusinessProfileState::Facebook] =
        input(c, QStringLiteral("profileFacebook"), QStringLiteral("Facebook"),
              localized("facebook.example/vas_biznis", "facebook.example/your_business"), QStringLiteral("facebook"));
    m_lines[BusinessProfileState::Website] =
        input(c, QStringLiteral("profileWebsite"), localized("Web stranica", "Website", "Veb-sajt", "Web sajt"),
              localized("vas-biznis.example", "your-business.example"), QStringLiteral("language"));
    m_lines[BusinessProfileState::TikTok] =
        input(c, QStringLiteral("profileTikTok"), QStringLiteral("TikTok"),
              localized("tiktok.example/@vas_biznis", "tiktok.example/@your_business"), QStringLiteral("music_note"));
    return card;
}

QWidget *BusinessProfileScreen::buildBottomBar() {
    auto *bottom = new QFrame;
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(18, 10, 18, 14);
    // Made without a text, since showState() writes it, switching between the save and saving
    // wording, and decides whether the button can be pressed.
    m_save = new QPushButton(platform::materialIcon(QStringLiteral("save")), QString());
    m_save->setObjectName(QStringLiteral("profileSave"));
    m_save->setMinimumHeight(52);
    bottomRow->addWidget(m_save);
    return bottom;
}

BusinessProfileScreen::~BusinessProfileScreen() = default;

// Opens the map page and puts the chosen point into the state with setText(), the same way as
// typed coordinates. Saving remains a separate step.
QCoro::Task<> BusinessProfileScreen::pickOnMap() {
    platform::Navigator *nav = platform::Navigator::of(this);
    // Tested before the page is created, so no page is left without an owner when there is no
    // navigator to push it.
    if (!nav) co_return;
    // Starts from the texts the state holds now, so coordinates typed but not yet saved count too.
    const detail::MapPoint initial = detail::MapPoint::fromFields(m_state->text(BusinessProfileState::Latitude),
                                                                  m_state->text(BusinessProfileState::Longitude));
    const QString title = m_context.localizations()->text(
        l10n::AppLocalizations::Texts{QStringLiteral("Odaberi lokaciju"), QStringLiteral("Pick location"),
                                      QStringLiteral("Izaberi lokaciju"), QStringLiteral("Izaberi lokaciju")});
    auto *page = new detail::MapPickerPage(m_context, initial, title);
    QPointer<BusinessProfileScreen> self(this);
    const QVariant result = co_await nav->push(page);
    // A result of another type, such as an empty QVariant, means no point was chosen and leaves
    // both fields alone. self is tested because the members used below are gone once the screen
    // is.
    if (!self || result.metaType() != QMetaType::fromType<detail::MapPoint>()) co_return;
    const detail::MapPoint picked = result.value<detail::MapPoint>();
    m_state->setText(BusinessProfileState::Latitude, detail::MapPoint::fieldText(picked.latitude));
    m_state->setText(BusinessProfileState::Longitude, detail::MapPoint::fieldText(picked.longitude));
    showState();
}

// Lets the user choose one end of a day's hours. dayKey is a copy kept in the coroutine frame, so
// it stays valid while the picker is open, whatever happens to the caller's string.
QCoro::Task<> BusinessProfileScreen::pickTime(QString dayKey, bool isStart) {
    const detail::WorkingDay day = m_state->hours().value(dayKey);
    if (!day.open) co_return;
    // With no time set, the picker opens at 09:00 for the start or 17:00 for the end, although the
    // button shows --:--. These are suggestions: if nothing is picked, the time stays unset.
    const QTime initial = isStart ? day.start.value_or(QTime(9, 0)) : day.end.value_or(QTime(17, 0));
    const auto l10n = m_context.localizations();
    platform::PickerTexts texts;
    texts.title = BusinessProfileState::dayLabel(dayKey, *l10n);
    texts.cancel = l10n->text(QStringLiteral("Otkaži"), QStringLiteral("Cancel"));
    texts.ok = QStringLiteral("OK");
    QPointer<BusinessProfileScreen> self(this);
    const std::optional<QTime> picked = co_await platform::pickTime(this, initial, texts);
    if (!self || !picked) co_return;
    // Rounded before it is stored, so the button can show another minute than the one picked.
    m_state->setDayTime(dayKey, isStart, BusinessProfileState::roundToQuarter(*picked));
}

// Asks for confirmation, then lets the state switch the business on or off, apart from the save
// button. Say the business is off and the user flips the switch: value is true and the dialog
// offers to activate. On cancel, showState() sets the switch back to off; that fires
// toggled(false), but m_showing is set, so no second dialog opens.
QCoro::Task<> BusinessProfileScreen::toggleActive(bool value) {
    // One change at a time: a flip made while another is being written is undone on the screen and
    // dropped.
    if (m_state->togglingActive()) {
        showState();
        co_return;
    }
    const auto l10n = m_context.localizations();
    const QString title =
        value ? l10n->text(QStringLiteral("Aktivirati biznis?"), QStringLiteral("Activate business?"))
              : l10n->text(QStringLiteral("Deaktivirati biznis?"), QStringLiteral("Deactivate business?"));
    const QString text =
        value ? l10n->text(QString::fromUtf8("Biznis će ponovo postati vidljiv klijentima."),
                           QStringLiteral("The business will become visible to clients again."))
              : l10n->text(QString::fromUtf8("Biznis će biti skriven klijentima dok ga ponovo ne aktiviraš."),
                           QStringLiteral("The business will be hidden from clients until you activate it again."));
    const QString cancel = l10n->text(QString::fromUtf8("Otkaži"), QStringLiteral("Cancel"));
    const QString confirm = value ? l10n->text(QStringLiteral("Aktiviraj"), QStringLiteral("Activate"))
                                  : l10n->text(QStringLiteral("Potvrdi"), QStringLiteral("Confirm"));
    QPointer<BusinessProfileScreen> self(this);
    const bool confirmed = co_await platform::showConfirm(this, title, text, cancel, confirm);
    // The screen can be destroyed while the dialog is open, so this test comes before showState()
    // as well.
    if (!self) co_return;
    // Until the write ends, the switch shows what is stored.
    showState();
    if (!confirmed) co_return;
    // Nothing after this wait touches the screen, so self needs no further test.
    co_await m_state->toggleActive(value);
}

// Copies the state into the widgets. It can run as often as needed, but not before all cards are
// built, since it uses their widgets without checking most of them. An early return added after
// m_showing is set would have to clear it, or the form would ignore all further input.
void BusinessProfileScreen::showState() {
    const BusinessProfileState &s = *m_state;
    const auto l10n = m_context.localizations();
    const platform::ThemeTokens &t = platform::ThemeTokens::current();
    // Set before the first widget changes and cleared after the last, because setChecked(),
    // setText() and setPlainText() emit their change signals inside the call.
    m_showing = true;
    // The first page of a pane has nowhere to go back to.
    const platform::Navigator *nav = platform::Navigator::of(this);
    m_back->setVisible(nav && nav->canPop());
    m_loadingView->setVisible(s.loading());
    m_form->setVisible(!s.loading());
    m_active->setChecked(s.active());
    // Locked during a load and after a failed one, when the stored value isn't known, and while a
    // switch is being written.
    m_active->setEnabled(!s.togglingActive() && !s.loading() && !s.loadFailed());
    m_activeLine->setText(
        s.active() ? l10n->text(QStringLiteral("Vidljiv klijentima"), QStringLiteral("Visible to clients"))
                   : l10n->text(QStringLiteral("Skriven klijentima"), QStringLiteral("Hidden from clients")));
    if (auto *eye = findChild<platform::Icon *>(QStringLiteral("profileActiveIcon"))) {
        eye->setName(s.active() ? QStringLiteral("visibility") : QStringLiteral("visibility_off"));
        eye->setColor(s.active() ? accent() : t.onSurfaceVariant);
    }
    // Written only when different: setText() moves the cursor to the end and clears the undo
    // history, which would disturb someone typing in the middle of a field. Text just typed is
    // normally in the state already, so its field is left alone.
    for (int f = 0; f < BusinessProfileState::FieldCount; ++f)
        if (m_lines[f] && m_lines[f]->text() != s.text(BusinessProfileState::Field(f)))
            m_lines[f]->setText(s.text(BusinessProfileState::Field(f)));
    if (m_description->toPlainText() != s.text(BusinessProfileState::Description))
        m_description->setPlainText(s.text(BusinessProfileState::Description));
    for (const QString &day : BusinessProfileState::dayKeys()) {
        const detail::WorkingDay d = s.hours().value(day);
        const auto timeText = [](const std::optional<QTime> &time) {
            return time ? BusinessProfileState::fmt(*time) : QStringLiteral("--:--");
        };
        m_startPills.value(day)->setText(timeText(d.start));
        m_endPills.value(day)->setText(timeText(d.end));
        // A closed day still shows its times, but they can't be changed until the day is switched
        // on.
        m_startPills.value(day)->setEnabled(d.open);
        m_endPills.value(day)->setEnabled(d.open);
        m_openSwitches.value(day)->setChecked(d.open);
        // A closed day's name is quieter.
        platform::setRole(m_dayRows.value(day), d.open ? QString() : QStringLiteral("softHint"));
    }
    // After a failed load the form would overwrite what is stored with its defaults: saving
    // waits until the entry is opened again.
    m_save->setEnabled(!s.saving() && !s.loading() && !s.loadFailed());
    m_save->setText(
        s.saving() ? l10n->text(l10n::AppLocalizations::Texts{
                         QStringLiteral("Spremam..."), QStringLiteral("Saving..."), QString::fromUtf8("Čuvam..."), {}})
                   : l10n->text(l10n::AppLocalizations::Texts{QString::fromUtf8("Sačuvaj izmjene"),
                                                              QStringLiteral("Save changes"),
                                                              QString::fromUtf8("Sačuvaj izmene"),
                                                              {}}));
    m_showing = false;
}

}  // namespace settings
