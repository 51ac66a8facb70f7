/*
 * Builds the sheet on which a service is added or edited, and runs its save and delete writes.
 * `m_state` holds the switches, the lists and the busy flag, while the four text widgets own their
 * text until `readTexts()` copies it over. Each switch change goes through `turn()`, which applies
 * `withToggle` and then `refresh()`, the step that brings cards, editor buttons and busy look in
 * line with state and gates. The list editors, the confirmation and the writes are coroutines that
 * can outlast the sheet, so each checks a `QPointer` after its wait before touching members again.
 */
#include "features/settings/services/service_form_sheet.h"

#include "core/app_context.h"
#include "core/auth/owner_session.h"
#include "features/settings/services/catalog_editor_views.h"
#include "features/settings/services/service_editor_dialogs.h"
#include "features/settings/services/write_failure.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/app_error.h"

#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace settings {

using platform::plainLabel;

namespace {

// The pixel size comes from the theme in force when the label is made. Nothing here sets it again,
// so a title keeps that size for the life of the sheet.
QLabel *sectionTitle(const QString &text) {
    QLabel *l = plainLabel(text);
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(platform::ThemeTokens::current().cardTitlePixelSize);
    l->setFont(f);
    return l;
}

// The explicit `hide()` matters: Qt shows ordinary children along with their parent, but a widget
// hidden by hand stays hidden until `showError()` reveals it. Without it an empty error row would
// take up space from the start.
QLabel *hiddenErrorLabel(const QString &objectName) {
    QLabel *l = plainLabel(QString(), objectName);
    platform::setRole(l, QStringLiteral("error"));
    l->hide();
    return l;
}

// The questionnaire switch's subtitle follows the locale itself (Cyrillic Serbian has its own).
QString questionnaireSubtitle() {
    // A default-constructed `QLocale` is the application's default locale, whereas `t()` goes by
    // the `AppLocalizations` object, so this subtitle has a different source from its card's
    // title. Serbian in Latin script and all remaining languages fall through to the last text.
    const QLocale locale;
    if (locale.language() == QLocale::English)
        return QStringLiteral("If enabled, the client must answer questions before booking.");
    if (locale.language() == QLocale::Serbian && locale.script() == QLocale::CyrillicScript)
        return QString::fromUtf8("Ако је укључен, клијент мора одговорити на питања прије резервације.");
    return QString::fromUtf8("Ako je uključen, klijent mora odgovoriti na pitanja prije rezervacije.");
}

// With the word "Segmenti" and 3 entries this gives "Segmenti (3)". The callers in `refresh()` use
// it just for lists that have entries, so a "(0)" never appears on a button.
QString counted(const QString &word, qsizetype count) {
    return word + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

}  // namespace

// `m_state` is built from the member `m_initial` because the parameter `initial` has already been
// moved from by then. This relies on `m_initial` being declared before `m_state` in the class,
// since members are initialised in declaration order. `categoryId` is not stored separately; it
// goes into the initial state alone.
ServiceFormSheet::ServiceFormSheet(core::AppContext &context, QList<ServiceResourceField> inventoryItems,
                                   QList<ServiceEquipmentItem> equipmentItems, bool segmentedServicesEnabled,
                                   std::optional<ServiceFormPayload> initial, std::optional<QString> categoryId,
                                   SubmitCallback onSubmit, DeleteCallback onDelete, QWidget *parent)
    : QFrame(parent),
      m_context(context),
      m_inventoryItems(std::move(inventoryItems)),
      m_equipmentItems(std::move(equipmentItems)),
      m_segmentedServicesEnabled(segmentedServicesEnabled),
      m_initial(std::move(initial)),
      m_onSubmit(std::move(onSubmit)),
      m_onDelete(std::move(onDelete)),
      m_state(ServiceFormState::initial(m_initial, categoryId)) {
    setObjectName(QStringLiteral("serviceFormSheet"));
    const detail::SheetUi ui = detail::SheetUi::fromTheme();
    platform::setRole(this, QStringLiteral("formSheet"));
    setMinimumWidth(560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    addHeader(layout, ui);
    addNameSection(layout, ui);
    addDurationAndPriceSection(layout, ui);
    addDescriptionAndOptionsSection(layout, ui);
    addActions(layout);
    // The gates follow the session: a store switched or a feature granted shows or hides them.
    connect(&m_context.session(), &core::OwnerSession::changed, this, &ServiceFormSheet::refresh);
    // Has to come after all the add functions: `refresh()` uses each toggle's card and the four
    // editor buttons without a null check. It also gives the switches their first real values, as
    // `addToggle()` creates every card turned off.
    refresh();
}

void ServiceFormSheet::addHeader(QVBoxLayout *layout, const detail::SheetUi &ui) {
    const QPointer<ServiceFormSheet> self(this);
    const bool edit = isEditMode();
    // The header's close action does not look at the busy flag, so the sheet can be closed while a
    // write is still running. That is one reason why `save()` and `deleteItem()` check that the
    // sheet still exists after waiting.
    layout->addWidget(new detail::SheetHeader(ui, detail::SheetKind::Service,
                                              edit ? t(QStringLiteral("Uredi uslugu"), QStringLiteral("Edit service"))
                                                   : t(QStringLiteral("Dodaj uslugu"), QStringLiteral("Add service")),
                                              t(QStringLiteral("Naziv, cijena, trajanje i kategorija."),
                                                QStringLiteral("Name, price, duration, and category."),
                                                QStringLiteral("Naziv, cena, trajanje i kategorija.")),
                                              [self] {
                                                  if (self) self->closeSheet();
                                              }));
}

void ServiceFormSheet::addNameSection(QVBoxLayout *layout, const detail::SheetUi &ui) {
    layout->addWidget(sectionTitle(t(QStringLiteral("Detalji usluge"), QStringLiteral("Service details"))));
    layout->addWidget(plainLabel(t(QStringLiteral("Naziv usluge"), QStringLiteral("Service name"))));
    // The state's text is put into the field here once. `refresh()` never writes to the text
    // widgets, so text flows only from widget to state afterwards and a redraw cannot undo what
    // the user is typing.
    m_name = new QLineEdit(m_state.name);
    m_name->setObjectName(QStringLiteral("serviceNameField"));
    m_name->setPlaceholderText(t(QString::fromUtf8("npr. Muško šišanje"), QStringLiteral("e.g. Men's haircut")));
    layout->addWidget(new detail::FieldShell(ui, detail::SheetKind::Service, m_name));
    m_nameError = hiddenErrorLabel(QStringLiteral("serviceNameError"));
    layout->addWidget(m_nameError);
}

void ServiceFormSheet::addDurationAndPriceSection(QVBoxLayout *layout, const detail::SheetUi &ui) {
    layout->addWidget(sectionTitle(t(QStringLiteral("Trajanje i cijena"), QStringLiteral("Duration and price"),
                                     QStringLiteral("Trajanje i cena"))));
    auto *stats = new QHBoxLayout;
    stats->setSpacing(12);
    // Lays out one number column: label, framed field with its unit, then the error row. It
    // captures locals by reference, which is fine because it is called only within this function.
    // Both columns are added with stretch 1 and so share the width evenly.
    auto statColumn = [&](const QString &label, const QString &icon, QLineEdit *field, const QString &suffix,
                          QLabel *error) {
        auto *column = new QVBoxLayout;
        column->addWidget(plainLabel(label));
        auto *inner = new QWidget;
        auto *innerRow = new QHBoxLayout(inner);
        innerRow->setContentsMargins(0, 0, 0, 0);
        // Stretch 1 gives the field all the spare width, and the unit label keeps its natural size
        // at the right.
        innerRow->addWidget(field, 1);
        innerRow->addWidget(plainLabel(suffix));
        column->addWidget(new detail::StatFieldShell(ui, icon, inner));
        column->addWidget(error);
        stats->addLayout(column, 1);
    };
    m_duration = new QLineEdit(m_state.duration);
    m_duration->setObjectName(QStringLiteral("serviceDurationField"));
    m_duration->setPlaceholderText(QStringLiteral("30"));
    m_durationError = hiddenErrorLabel(QStringLiteral("serviceDurationError"));
    m_price = new QLineEdit(m_state.price);
    m_price->setObjectName(QStringLiteral("servicePriceField"));
    m_price->setPlaceholderText(QStringLiteral("15"));
    m_priceError = hiddenErrorLabel(QStringLiteral("servicePriceError"));
    statColumn(t(QStringLiteral("Trajanje"), QStringLiteral("Duration")), QStringLiteral("schedule"), m_duration,
               QStringLiteral("min"), m_durationError);
    statColumn(t(QStringLiteral("Cijena"), QStringLiteral("Price"), QStringLiteral("Cena")), QStringLiteral("payments"),
               m_price, QStringLiteral("BAM"), m_priceError);
    // The columns were filled while `stats` had no parent widget. Adding it to the sheet's layout
    // is what makes the sheet the parent of the fields and labels, and so their owner.
    layout->addLayout(stats);
    addToggle(layout, ServiceToggle::ShowDuration, QStringLiteral("showDuration"),
              QString::fromUtf8("Prikaži trajanje"),
              QStringLiteral("Kada je isključeno, trajanje se ne prikazuje u client aplikaciji."));
    addToggle(layout, ServiceToggle::ShowPrice, QStringLiteral("showPrice"), QString::fromUtf8("Prikaži cijenu"),
              QStringLiteral("Kada je isključeno, cijena se ne prikazuje u client aplikaciji."));
}

// The description, then each option with the editor it opens where it has one.
void ServiceFormSheet::addDescriptionAndOptionsSection(QVBoxLayout *layout, const detail::SheetUi &ui) {
    const QPointer<ServiceFormSheet> self(this);
    layout->addWidget(
        sectionTitle(t(QStringLiteral("Opis i vidljivost"), QStringLiteral("Description and visibility"))));
    layout->addWidget(plainLabel(t(QStringLiteral("Opis"), QStringLiteral("Description"))));
    m_description = new QPlainTextEdit(m_state.description);
    m_description->setObjectName(QStringLiteral("serviceDescriptionField"));
    m_description->setPlaceholderText(
        t(QStringLiteral("Kratak opis usluge..."), QStringLiteral("Short service description...")));
    // Room for four lines of text plus 16 pixels. With a line spacing of 18 pixels, for example,
    // the field is 18 * 4 + 16 = 88 pixels high.
    m_description->setFixedHeight(QFontMetrics(m_description->font()).lineSpacing() * 4 + 16);
    layout->addWidget(new detail::FieldShell(ui, detail::SheetKind::Service, m_description));

    addToggle(layout, ServiceToggle::Questionnaire, QStringLiteral("questionnaire"),
              t(QStringLiteral("Upitnik"), QStringLiteral("Questionnaire")), questionnaireSubtitle());
    // The button is created without text. Its caption, with the number of entries, and its
    // visibility are both set in `refresh()`, as for the other three editor buttons below.
    m_questionnaireButton = editorButton(QStringLiteral("quiz"), QStringLiteral("questionnaireButton"));
    // The editor is a coroutine, so the click starts it detached and returns at once. The same
    // pattern serves the segments, template and equipment buttons.
    connect(m_questionnaireButton, &QPushButton::clicked, this, [self] {
        if (self) platform::startDetached(self->editQuestionnaire(), QStringLiteral("Edit questionnaire"));
    });
    layout->addWidget(m_questionnaireButton);
    addToggle(
        layout, ServiceToggle::Segmented, QStringLiteral("segmented"), QStringLiteral("Segmentirana usluga"),
        QString::fromUtf8("Omogući da ova usluga ima aktivne i pasivne segmente koji će se kasnije planirati kroz "
                          "napredniji slots engine."));
    m_segmentsButton = editorButton(QStringLiteral("timeline"), QStringLiteral("segmentsButton"));
    connect(m_segmentsButton, &QPushButton::clicked, this, [self] {
        if (self) platform::startDetached(self->editSegments(), QStringLiteral("Edit segments"));
    });
    layout->addWidget(m_segmentsButton);
    addToggle(layout, ServiceToggle::Details, QStringLiteral("details"), QStringLiteral("Detalji usluge"),
              QString::fromUtf8("Omogući unos dodatnih detalja i standardni sablon za ovu uslugu."));
    m_templateButton = editorButton(QStringLiteral("inventory_2"), QStringLiteral("templateButton"));
    connect(m_templateButton, &QPushButton::clicked, this, [self] {
        if (self) platform::startDetached(self->editResources(), QStringLiteral("Edit resources"));
    });
    layout->addWidget(m_templateButton);
    addToggle(
        layout, ServiceToggle::Equipment, QStringLiteral("equipment"), QStringLiteral("Pribor"),
        QStringLiteral("Veži uslugu za postojeći pribor ili aparaturu koja ograničava broj istovremenih termina."));
    m_equipmentButton = editorButton(QStringLiteral("precision_manufacturing"), QStringLiteral("equipmentButton"));
    connect(m_equipmentButton, &QPushButton::clicked, this, [self] {
        if (self) platform::startDetached(self->editEquipment(), QStringLiteral("Edit equipment"));
    });
    layout->addWidget(m_equipmentButton);
    addToggle(layout, ServiceToggle::Consultation, QStringLiteral("consultation"),
              QStringLiteral("Konsultacije obavezne"),
              QStringLiteral("Klijent koji nije whitelistovan ne moze direktno zakazati ovu uslugu online."));
    addToggle(layout, ServiceToggle::OnDemand, QStringLiteral("onDemand"), QStringLiteral("Upit"),
              QString::fromUtf8("Klijent šalje upit bez izbora termina, a dogovor nastavljate kroz chat."));
    addToggle(
        layout, ServiceToggle::HealthCard, QStringLiteral("healthCard"), QStringLiteral("Zdravstveni karton"),
        QString::fromUtf8("Ako je uključeno, klijent mora ispuniti zdravstveni karton prije slanja rezervacije."));
    addToggle(layout, ServiceToggle::DualEmployee, QStringLiteral("dualEmployee"), QStringLiteral("Dualna"),
              QStringLiteral("Za ovu uslugu termin se nudi samo kada su dva odgovarajuća radnika slobodna."));
    addToggle(layout, ServiceToggle::ManualOnly, QStringLiteral("manualOnly"), QString::fromUtf8("Ručna"),
              QString::fromUtf8("Usluga je dostupna za ručno zakazivanje, ali se ne prikazuje klijentima."));
    addToggle(layout, ServiceToggle::Active, QStringLiteral("active"),
              t(QStringLiteral("Aktivna usluga"), QStringLiteral("Active service")),
              t(QString::fromUtf8("Ako je isključena, usluga se neće prikazivati klijentima."),
                QStringLiteral("If turned off, the service will not be shown to clients.")));
}

// Save, and delete where the sheet edits a stored service that may be deleted.
void ServiceFormSheet::addActions(QVBoxLayout *layout) {
    const QPointer<ServiceFormSheet> self(this);
    const bool edit = isEditMode();
    m_saveButton = new QPushButton(edit ? t(QString::fromUtf8("Sačuvaj izmjene"), QStringLiteral("Save changes"))
                                        : t(QStringLiteral("Dodaj uslugu"), QStringLiteral("Add service")));
    m_saveButton->setObjectName(QStringLiteral("serviceSave"));
    m_saveButton->setMinimumHeight(52);
    platform::setButtonVariant(m_saveButton, QStringLiteral("filled"));
    connect(m_saveButton, &QPushButton::clicked, this, [self] {
        if (self) self->save();
    });
    layout->addWidget(m_saveButton);
    // Without a delete callback, or when adding, no button is made and `m_deleteButton` is not
    // assigned here. That is why `refresh()` tests the pointer before using it.
    if (edit && m_onDelete) {
        m_deleteButton =
            new QPushButton(platform::materialIcon(QStringLiteral("delete")), QString::fromUtf8("Obriši uslugu"));
        m_deleteButton->setObjectName(QStringLiteral("serviceDelete"));
        m_deleteButton->setMinimumHeight(52);
        platform::setButtonVariant(m_deleteButton, QStringLiteral("dangerOutlined"));
        connect(m_deleteButton, &QPushButton::clicked, this, [self] {
            if (self) platform::startDetached(self->deleteItem(), QStringLiteral("Delete item"));
        });
        layout->addWidget(m_deleteButton);
    }
}

// The returned task ends when the overlay's own task ends, so an opener can await it to learn that
// the sheet is gone. It carries no result: what was saved or deleted reaches the opener through
// the callbacks given to the constructor.
QCoro::Task<> ServiceFormSheet::open(QWidget *context, ServiceFormSheet *sheet) {
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.transparent = true;
    options.objectName = QStringLiteral("serviceFormOverlay");
    auto shown = platform::showSheet(context, sheet, options);
    co_await std::move(shown);
}

// Picks one wording through `detail::cardText`. The separate `sr` text is passed where the price
// is named, for instance "Cena" beside "Cijena". Captions are fetched when the widgets are built,
// and `refresh()` fetches just the questionnaire button's caption again.
QString ServiceFormSheet::t(const QString &bs, const QString &en, const QString &sr) const {
    return detail::cardText(m_context.localizations().get(), bs, en, sr);
}

// Computed anew from the session on each call, so `refresh()` and `save()` see the gates of that
// moment. `m_segmentedServicesEnabled` is the exception, being fixed when the sheet is
// constructed.
ServiceFormGates ServiceFormSheet::gates() const {
    return ServiceFormGates::from(m_context.session(), m_segmentedServicesEnabled);
}

// Registers the card under its `toggle`, which is how `refresh()` finds it. A new `ServiceToggle`
// therefore needs a call here as well as a `show()` line in `refresh()`; a `show()` line without a
// card would dereference null. `key` serves the object names alone: "showPrice" gives
// "card_showPrice" and "toggle_showPrice".
void ServiceFormSheet::addToggle(QLayout *into, ServiceToggle toggle, const QString &key, const QString &title,
                                 const QString &subtitle) {
    const QPointer<ServiceFormSheet> self(this);
    auto *card = new detail::ToggleCard(detail::SheetUi::fromTheme(), false, title, subtitle, [self, toggle](bool on) {
        if (self) self->turn(toggle, on);
    });
    card->setObjectName(QStringLiteral("card_") + key);
    card->toggle()->setObjectName(QStringLiteral("toggle_") + key);
    into->addWidget(card);
    m_cards.insert(toggle, card);
}

QPushButton *ServiceFormSheet::editorButton(const QString &icon, const QString &objectName) {
    auto *b = new QPushButton(platform::materialIcon(icon), QString());
    b->setObjectName(objectName);
    b->setMinimumHeight(44);
    platform::setButtonVariant(b, QStringLiteral("outlined"));
    return b;
}

// Must run before `m_state` is read for its texts, because typing alone does not update it. The
// texts are taken raw; trimming is left to the validators and to `servicePayloadFrom`.
void ServiceFormSheet::readTexts() {
    m_state.name = m_name->text();
    m_state.duration = m_duration->text();
    m_state.price = m_price->text();
    m_state.description = m_description->toPlainText();
}

// Returns a copy with the current field texts merged in. Being const, it cannot call
// `readTexts()`, so `m_state` itself keeps its older texts. A text field added to the sheet has to
// be added in both places.
ServiceFormState ServiceFormSheet::state() const {
    ServiceFormState s = m_state;
    s.name = m_name->text();
    s.duration = m_duration->text();
    s.price = m_price->text();
    s.description = m_description->toPlainText();
    return s;
}

// One switch can turn others off, so the whole state is replaced and all cards are redrawn, not
// just the one that was clicked. Reading the texts first means that the new state carries what has
// been typed so far.
void ServiceFormSheet::turn(ServiceToggle toggle, bool on) {
    readTexts();
    m_state = withToggle(m_state, toggle, on);
    refresh();
}

// Works from `m_state` and the gates alone and changes neither, so it can be called at any time
// after construction, also when the session changes. A closed gate merely hides a card: with
// `g.segmented` false and `s.segmented` true, card and button disappear but the value stays in the
// state, and it shows again as on if the gate reopens.
void ServiceFormSheet::refresh() {
    const ServiceFormGates g = gates();
    const ServiceFormState &s = m_state;
    auto show = [&](ServiceToggle toggle, bool visible, bool value) {
        detail::ToggleCard *card = m_cards.value(toggle);
        card->setVisible(visible);
        // Without the blocker, `setChecked` would report the change as if the user had made it,
        // and the card's callback would call `turn()`, which applies the exclusions again and
        // re-enters `refresh()`.
        const QSignalBlocker blocker(card->toggle());
        card->toggle()->setChecked(value);
        card->toggle()->update();
    };
    show(ServiceToggle::ShowDuration, true, s.showDuration);
    show(ServiceToggle::ShowPrice, true, s.showPrice);
    show(ServiceToggle::Questionnaire, true, s.questionnaire);
    show(ServiceToggle::Segmented, g.segmented, s.segmented);
    show(ServiceToggle::Details, g.details, s.details);
    show(ServiceToggle::Equipment, g.equipment, s.equipment);
    show(ServiceToggle::Consultation, g.consultations, s.consultationRequired);
    show(ServiceToggle::OnDemand, g.onDemand, s.onDemand);
    show(ServiceToggle::HealthCard, g.healthCard, s.healthCardRequired);
    show(ServiceToggle::DualEmployee, g.dualEmployee, s.dualEmployee);
    show(ServiceToggle::ManualOnly, g.manualServices, s.manualOnly);
    show(ServiceToggle::Active, true, s.active);

    const QString questionnaire = t(QStringLiteral("Upitnik"), QStringLiteral("Questionnaire"));
    m_questionnaireButton->setText(s.questions.isEmpty() ? questionnaire : counted(questionnaire, s.questions.size()));
    // The questionnaire has no gate, so its switch alone decides. The other three buttons need
    // both an open gate and a switch that is on.
    m_questionnaireButton->setVisible(s.questionnaire);
    m_segmentsButton->setText(s.segments.isEmpty() ? QStringLiteral("Dodaj segmente")
                                                   : counted(QStringLiteral("Segmenti"), s.segments.size()));
    m_segmentsButton->setVisible(g.segmented && s.segmented);
    m_templateButton->setText(s.resourceFields.isEmpty() ? QStringLiteral("Dodaj sablon")
                                                         : counted(QStringLiteral("Sablon"), s.resourceFields.size()));
    m_templateButton->setVisible(g.details && s.details);
    m_equipmentButton->setText(s.equipmentIds.isEmpty() ? QStringLiteral("Odaberi pribor")
                                                        : counted(QStringLiteral("Pribor"), s.equipmentIds.size()));
    m_equipmentButton->setVisible(g.equipment && s.equipment);
    // While a write runs, the list editors and delete are disabled and the save button shows its
    // busy look. Switches and text fields are left enabled.
    for (QPushButton *b : {m_questionnaireButton, m_segmentsButton, m_templateButton, m_equipmentButton})
        b->setEnabled(!s.busy);
    if (m_deleteButton) m_deleteButton->setEnabled(!s.busy);
    platform::setButtonBusy(m_saveButton, s.busy);
}

// Busy is part of the state rather than set on the buttons directly, so a `refresh()` triggered
// during a write, say by a session change, does not enable them again.
void ServiceFormSheet::setSaving(bool saving) {
    m_state.busy = saving;
    refresh();
}

void ServiceFormSheet::closeSheet() {
    // `closeOverlayOf` returning false means that no overlay was closed for this sheet; it is then
    // closed as an ordinary widget.
    if (!platform::ModalOverlay::closeOverlayOf(this)) close();
}

// A missing message clears and hides the label, so an error from an earlier attempt disappears at
// the next validation once the field is corrected.
void ServiceFormSheet::showError(QLabel *label, const std::optional<QString> &message) {
    label->setText(message.value_or(QString()));
    label->setVisible(message.has_value());
}

// Checks the live widgets, not `m_state`, so it needs no `readTexts()` before it. All three
// results are worked out before the return, so the user sees every faulty field at once instead of
// one per attempt. Duration and price may be left empty; a duration of 1500 is refused, being over
// 1440.
bool ServiceFormSheet::validate() {
    const l10n::AppLocalizations *l10n = m_context.localizations().get();
    const std::optional<QString> name = serviceNameError(m_name->text(), l10n);
    const std::optional<QString> duration = serviceDurationError(m_duration->text(), l10n);
    const std::optional<QString> price = servicePriceError(m_price->text(), l10n);
    showError(m_nameError, name);
    showError(m_durationError, duration);
    showError(m_priceError, price);
    return !name && !duration && !price;
}

QCoro::Task<> ServiceFormSheet::save() {
    // The flag is set before the write is awaited, so a second click during the write ends here
    // and does not submit twice.
    if (m_state.busy) co_return;
    if (!validate()) co_return;
    readTexts();
    // An enabled questionnaire needs at least one question. With the switch off an empty list is
    // no obstacle. This has no error label of its own, so it is reported in a snackbar.
    if (m_state.questionnaire && m_state.questions.isEmpty()) {
        platform::Snackbar::show(this,
                                 t(QStringLiteral("Dodaj barem jedno pitanje i jedan odgovor za upitnik."),
                                   QStringLiteral("Add at least one question and one answer for the questionnaire.")));
        co_return;
    }
    // The payload is fixed before the write starts: anything the user changes while it runs alters
    // `m_state` but not what is being saved. The gates are read at this moment too, so a feature
    // closed while the sheet was open is treated as closed.
    const ServiceFormPayload payload = servicePayloadFrom(m_state, gates(), m_initial);
    const QPointer<ServiceFormSheet> self(this);
    setSaving(true);
    // Wraps the submit call as a function without arguments, the form `failureOf` takes. The
    // lambda holds its own copy of the payload, and `write` is a named local, so both live in the
    // coroutine frame throughout the wait.
    const std::function<QCoro::Task<>()> write = [this, payload] { return m_onSubmit(payload); };
    auto writing = detail::failureOf(write);
    const std::optional<QString> failure = co_await std::move(writing);
    if (!self) co_return;
    // No message means success. The busy flag is deliberately left set on this path, as the sheet
    // is closing and should not accept another save on its way out.
    if (!failure) {
        closeSheet();
        co_return;
    }
    platform::Snackbar::show(this, t(QString::fromUtf8("Greška: "), QStringLiteral("Error: ")) + *failure);
    // After a failure the sheet stays open with everything the user entered, and clearing the flag
    // lets them try again.
    setSaving(false);
}

QCoro::Task<> ServiceFormSheet::deleteItem() {
    if (!m_onDelete || m_state.busy) co_return;
    const QPointer<ServiceFormSheet> self(this);
    // The name shown is the one now in the field, trimmed, which may differ from the stored name
    // if the user has edited it without saving.
    const QString text =
        QStringLiteral("Usluga \"") + m_name->text().trimmed() + QString::fromUtf8("\" će biti obrisana.");
    QPointer<QWidget> context(this);
    auto asking = platform::showConfirm(context, QStringLiteral("Obrisati uslugu?"), text, QStringLiteral("Odustani"),
                                        QString::fromUtf8("Obriši"), true);
    const bool confirmed = co_await std::move(asking);
    // The first of two checks, one after each wait. Busy is set only after the confirmation, so
    // declining leaves the sheet just as it was.
    if (!self || !confirmed) co_return;
    setSaving(true);
    // This copies the callback into the coroutine frame, so the callable being awaited does not
    // depend on the sheet's member if the sheet is destroyed during the delete.
    const std::function<QCoro::Task<>()> write = m_onDelete;
    auto writing = detail::failureOf(write);
    const std::optional<QString> failure = co_await std::move(writing);
    if (!self) co_return;
    if (!failure) {
        closeSheet();
        co_return;
    }
    platform::Snackbar::show(this, t(QString::fromUtf8("Greška: "), QStringLiteral("Error: ")) + *failure);
    setSaving(false);
}

QCoro::Task<> ServiceFormSheet::editQuestionnaire() {
    const QPointer<ServiceFormSheet> self(this);
    QuestionnaireEditorOptions options;
    // The segments are offered to the questionnaire editor only while the segmented switch is on.
    // Otherwise `availableSegments` keeps its default, whatever list the state still holds.
    if (m_state.segmented) options.availableSegments = m_state.segments;
    QPointer<QWidget> context(this);
    auto editing = showServiceQuestionnaireEditor(context, m_state.questions, options, m_context.localizations());
    const std::optional<QList<ServiceQuestion>> edited = co_await std::move(editing);
    // No value means that the editor gave no result, and the state is left alone. An empty list is
    // a real result: it replaces the questions and the button returns to its plain caption. The
    // other three editors follow the same rule.
    if (!self || !edited) co_return;
    readTexts();
    m_state.questions = *edited;
    refresh();
}

QCoro::Task<> ServiceFormSheet::editSegments() {
    const QPointer<ServiceFormSheet> self(this);
    QPointer<QWidget> context(this);
    // The editor is given the current list and hands back a complete new one, so the result
    // replaces the old segments instead of being merged with them.
    auto editing = showServiceSegmentsEditor(context, m_state.segments);
    const std::optional<QList<ServiceSegment>> edited = co_await std::move(editing);
    if (!self || !edited) co_return;
    readTexts();
    m_state.segments = *edited;
    refresh();
}

QCoro::Task<> ServiceFormSheet::editResources() {
    const QPointer<ServiceFormSheet> self(this);
    QPointer<QWidget> context(this);
    // `m_inventoryItems` is the set of library fields the opener supplied at construction, and it
    // is not reloaded here. Only the chosen fields come back into the state.
    auto editing = showServiceTemplateBuilder(context, m_state.resourceFields, m_inventoryItems);
    const std::optional<QList<ServiceResourceField>> edited = co_await std::move(editing);
    if (!self || !edited) co_return;
    readTexts();
    m_state.resourceFields = *edited;
    refresh();
}

QCoro::Task<> ServiceFormSheet::editEquipment() {
    const QPointer<ServiceFormSheet> self(this);
    QPointer<QWidget> context(this);
    auto editing = showEquipmentPicker(context, m_equipmentItems, m_state.equipmentIds);
    const std::optional<QStringList> edited = co_await std::move(editing);
    if (!self || !edited) co_return;
    readTexts();
    // The state keeps ids, not the items themselves, so the count on the button is the number of
    // ids, whether or not each one is still found in `m_equipmentItems`.
    m_state.equipmentIds = *edited;
    refresh();
}

}  // namespace settings
