/*
 * Draws the health card page from two separate sources: a listener on the settings document, which
 * sets m_enabled, and the ServicesController, which supplies the questionnaire. Both lead to
 * refresh(), which redraws the page from what is held at that moment, so a user action writes to
 * the store and leaves m_enabled to the listener. The coroutines behind the buttons share one
 * shape: give up when m_busy is set, ask in a dialog where one is needed, lock the controls,
 * write, and check that the screen still exists before touching it. Switching on goes through the
 * owner's terms first; switching off writes directly.
 */
#include "features/settings/services/health_card_settings_screen.h"

#include "core/app_context.h"
#include "features/settings/services/catalog_editor_state.h"
#include "features/settings/services/health_card_template.h"
#include "features/settings/services/service_editor_dialogs.h"
#include "features/settings/services/services_controller.h"
#include "l10n/app_localizations.h"
#include "platform/auth/auth_client.h"
#include "platform/docs/model/docs_error.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/app_error.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace settings {

using platform::boldLabel;
using platform::plainLabel;

namespace {

QLabel *secondary(const QString &text, const QString &objectName = {}) {
    QLabel *l = plainLabel(text, objectName);
    platform::setRole(l, QStringLiteral("subtitle"));
    return l;
}

// A rounded, outlined frame on the card colour or the low container (`low`); the role styles
// only the frame, not the labels inside.
void frame(QFrame *f, const QString &objectName, bool low) {
    f->setObjectName(objectName);
    platform::setRole(f, low ? QStringLiteral("outlinedLowPanel") : QStringLiteral("outlinedCardPanel"));
}

// What a refused or failed write says: the refusal in the owner's words, anything else as its
// own message.
QString failureText(const std::exception &e) {
    // The exception arrives by reference, so the cast sees its real type. A DocsError with another
    // code also falls through to the general text below.
    if (const auto *docs = dynamic_cast<const docs::DocsError *>(&e)) {
        if (docs->code() == QLatin1String("permission-denied"))
            return QString::fromUtf8("Nemate ovlaštenje za ovu promjenu zdravstvenog kartona.");
    }
    return base::AppError::textOf(e);
}

}  // namespace

// ---- the terms ----

OwnerTermsDialog::OwnerTermsDialog(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ownerTermsDialog"));
    setFixedWidth(520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const QStringList paragraphs{
        QString::fromUtf8(
            "Zdravstveni karton sadrži osjetljive podatke. Salon ih koristi samo radi sigurnosti konkretnog "
            "tretmana, ne za marketing niti za procjenu klijenta."),
        QString::fromUtf8(
            "Pristup imaju samo ovlaštene osobe salona. Salon mora ograničiti pristup, čuvati podatke sigurno "
            "i prijaviti zahtjev klijenta za brisanje."),
        QString::fromUtf8(
            "Rok čuvanja je 12 mjeseci od prve predaje kartona i ne produžava se novim rezervacijama. Ovo "
            "prihvatanje se bilježi sa datumom, računom i verzijom pravila.")};
    for (int i = 0; i < paragraphs.size(); ++i)
        layout->addWidget(plainLabel(paragraphs[i], QStringLiteral("ownerTermsText%1").arg(i + 1)));
    const OwnerTermsDialogState initial;
    m_accept = new QCheckBox(QStringLiteral("Prihvatam ove obaveze u ime salona."));
    m_accept->setObjectName(QStringLiteral("ownerTermsAccept"));
    m_accept->setChecked(initial.accepted);
    // Connected after setChecked, so the starting state is not announced; showOwnerTermsDialog
    // reads accepted() once to learn it.
    connect(m_accept, &QCheckBox::toggled, this, &OwnerTermsDialog::acceptedChanged);
    layout->addWidget(m_accept, 0, Qt::AlignLeft);
}

bool OwnerTermsDialog::accepted() const { return m_accept->isChecked(); }

QCoro::Task<bool> showOwnerTermsDialog(QWidget *context) {
    auto *dialog = new OwnerTermsDialog;
    auto *frame = new platform::DialogFrame(QStringLiteral("Obaveze salona"), dialog);
    frame->addAction(QStringLiteral("cancel"), QStringLiteral("Odustani"), false);
    QPushButton *accept = frame->addAction(QStringLiteral("accept"), QString::fromUtf8("Prihvati i uključi"), true,
                                           platform::DialogFrame::Look::Filled);
    // The signal reports only later changes, so the button gets its first state by hand; from then
    // on the connection keeps it equal to the tick box.
    accept->setEnabled(dialog->accepted());
    QObject::connect(dialog, &OwnerTermsDialog::acceptedChanged, accept, &QPushButton::setEnabled);
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.objectName = QStringLiteral("ownerTermsOverlay");
    // 48 more than the dialog's fixed width of 520; changing one of the two alone changes the room
    // around the content.
    options.width = 568;
    options.dismissible = false;
    auto shown = platform::showDialogFrame(context, frame, options);
    const QVariant closed = co_await std::move(shown);
    // Only a stored bool true counts as acceptance. The type is checked first because toBool()
    // converts: a text result such as "cancel" would read as true, while an invalid result has no
    // bool type and gives false.
    co_return closed.typeId() == QMetaType::Bool &&closed.toBool();
}

// ---- the screen's parts ----

namespace detail {

ComplianceNotice::ComplianceNotice(QWidget *parent) : QFrame(parent) {
    frame(this, QStringLiteral("healthCardComplianceNotice"), true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    auto *icon = new platform::Icon(QStringLiteral("privacy_tip"), 22);
    icon->setColor(platform::ThemeTokens::current().primary);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(
        plainLabel(
            QString::fromUtf8("Kartone klijenti popunjavaju uz izričitu saglasnost. Sadržaj nije dio rezervacije "
                              "i dostupan je samo klijentu i ovlaštenom salonu."),
            QStringLiteral("healthCardNoticeText")),
        1);
}

QuestionPreviewCard::QuestionPreviewCard(int index, const ServiceQuestion &question, const QString &languageTag,
                                         QWidget *parent)
    : QFrame(parent) {
    // The object name uses the zero-based index and the title counts from one: index 0 gives
    // "healthCardQuestion_0" and a title that starts with "1. ".
    frame(this, QStringLiteral("healthCardQuestion_") + QString::number(index), false);
    // The object name tells only the position, which shifts when questions are added or removed;
    // this property ties the card to its question.
    setProperty("questionId", question.id);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(4);
    // A translation that is blank after trimming gives way to question.text, so the card does not
    // end up with a number alone when only the stored text is filled in.
    const QString text = textForLanguage(question.textLocalized, languageTag, question.text);
    layout->addWidget(
        boldLabel(QString::number(index + 1) + QStringLiteral(". ") + text, QStringLiteral("healthCardQuestionTitle")));
    // The text check comes first, so allowMultiple has no influence on the label of a text
    // question.
    const QString kind = question.isTextQuestion() ? QStringLiteral("Tekstualni unos")
                         : question.allowMultiple  ? QString::fromUtf8("Više odgovora")
                                                   : QStringLiteral("Jedan odgovor");
    layout->addWidget(secondary(kind, QStringLiteral("healthCardQuestionKind")));
    const QString description = textForLanguage(question.descriptionLocalized, languageTag, question.description);
    if (!description.trimmed().isEmpty())
        layout->addWidget(plainLabel(description, QStringLiteral("healthCardQuestionDescription")));
}

EmptyState::EmptyState(QWidget *parent) : QFrame(parent) {
    frame(this, QStringLiteral("healthCardEmpty"), false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 20, 18, 20);
    layout->setSpacing(8);
    auto *icon = new platform::Icon(QStringLiteral("health_and_safety"), 40);
    icon->setColor(platform::ThemeTokens::current().primary);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *title =
        boldLabel(QString::fromUtf8("Zdravstveni karton još nije podešen"), QStringLiteral("healthCardEmptyTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QLabel *text = secondary(
        QString::fromUtf8("Dodaj pitanja i odgovore koje klijent treba popuniti prije rezervacije usluga koje "
                          "koriste ovaj karton."),
        QStringLiteral("healthCardEmptyText"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
}

}  // namespace detail

// ---- the screen ----

HealthCardSettingsScreen::HealthCardSettingsScreen(core::AppContext &context,
                                                   std::unique_ptr<ServicesController> controller, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_controller(std::move(controller)),
      m_settings(m_controller->repository().firestore()) {
    // The initialiser list reads m_controller to build m_settings. Members are initialised in the
    // order the class declares them, so m_controller has to stay declared before m_settings.
    setObjectName(QStringLiteral("healthCardSettingsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new platform::AppBar(QStringLiteral("Zdravstveni karton")));
    m_stack = new QStackedWidget;
    layout->addWidget(m_stack, 1);

    m_loadingPage = new QWidget;
    auto *loading = new QVBoxLayout(m_loadingPage);
    auto *progress = new platform::CircularProgress(32);
    progress->setObjectName(QStringLiteral("healthCardLoading"));
    loading->addWidget(progress, 0, Qt::AlignCenter);
    m_stack->addWidget(m_loadingPage);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("healthCardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_contentPage = scroll;
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(12);

    // 1. The switch.
    auto *switchRow = new QHBoxLayout;
    auto *switchTexts = new QVBoxLayout;
    switchTexts->setSpacing(2);
    switchTexts->addWidget(
        boldLabel(QString::fromUtf8("Uključi zdravstveni karton"), QStringLiteral("healthCardSwitchTitle")));
    // Empty for now: refresh() writes the wording, which depends on m_enabled.
    m_switchSubtitle = secondary(QString(), QStringLiteral("healthCardSwitchSubtitle"));
    switchTexts->addWidget(m_switchSubtitle);
    switchRow->addLayout(switchTexts, 1);
    m_switch = new platform::Switch;
    m_switch->setObjectName(QStringLiteral("healthCardEnabledSwitch"));
    switchRow->addWidget(m_switch, 0, Qt::AlignVCenter);
    column->addLayout(switchRow);
    // The callbacks below hold this guarded pointer, which turns null when the screen is
    // destroyed, so a late call returns without touching members.
    const QPointer<HealthCardSettingsScreen> self(this);
    // Only the owner's own clicks: the switch also moves when the stored settings change.
    // The switch shows what is stored until a write has changed it.
    connect(m_switch, &platform::Switch::clicked, this, [self](bool on) {
        if (!self) return;
        // The click has already flipped the switch, so it is put back before the write begins.
        // With m_enabled false, a click to on shows off again here, setEnabled(true) asks and
        // writes, and the switch moves to on only when the settings listener reports true.
        self->m_switch->setChecked(self->m_enabled);
        platform::startDetached(self->setEnabled(on), QStringLiteral("Switching health cards"));
    });

    // 2. A divider.
    column->addWidget(platform::makeDivider());

    // 3. Off: the notice alone.
    m_offPart = new detail::ComplianceNotice;
    column->addWidget(m_offPart);

    // 4. On: the questionnaire.
    m_onPart = new QWidget;
    // Shares the column with m_offPart; refresh() makes exactly one of the two visible.
    m_onPart->setObjectName(QStringLiteral("healthCardOnPart"));
    auto *on = new QVBoxLayout(m_onPart);
    on->setContentsMargins(0, 0, 0, 0);
    on->setSpacing(12);
    auto *box = new QFrame;
    frame(box, QStringLiteral("healthCardEditorBox"), true);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(14, 12, 14, 12);
    boxLayout->setSpacing(10);
    boxLayout->addWidget(
        plainLabel(QString::fromUtf8("Jedan zajednički upitnik koji koriste sve usluge sa uključenim zdravstvenim "
                                     "kartonom."),
                   QStringLiteral("healthCardEditorText")));
    // Created without a label, because refresh() chooses between adding and editing by whether
    // there are questions.
    m_editButton = new QPushButton(platform::materialIcon(QStringLiteral("edit")), QString());
    m_editButton->setObjectName(QStringLiteral("healthCardEditButton"));
    m_editButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_editButton, &QPushButton::clicked, this, [self] {
        if (self) self->openEditor();
    });
    boxLayout->addWidget(m_editButton);
    on->addWidget(box);
    // Holds the place of the questions between the editor box and the delete button.
    // rebuildQuestions() swaps the one widget inside it, so the rest of the column keeps its
    // order.
    m_questionsArea = new QVBoxLayout;
    on->addLayout(m_questionsArea);
    m_deleteButton = new QPushButton(platform::materialIcon(QStringLiteral("delete")),
                                     QString::fromUtf8("Obriši zdravstveni karton"));
    m_deleteButton->setObjectName(QStringLiteral("healthCardDeleteButton"));
    platform::setButtonVariant(m_deleteButton, QStringLiteral("outlined"));
    connect(m_deleteButton, &QPushButton::clicked, this, [self] {
        if (self) platform::startDetached(self->clearTemplate(), QStringLiteral("Clear template"));
    });
    on->addWidget(m_deleteButton, 0, Qt::AlignLeft);
    const auto l10n = m_context.localizations();
    on->addWidget(boldLabel(l10n->text(QStringLiteral("Usluge i cjenovnik"), QStringLiteral("Services and pricing")),
                            QStringLiteral("healthCardServicesCaption")));
    on->addWidget(secondary(QString::fromUtf8("U uslugama samo označi koje usluge koriste ovaj zajednički karton."),
                            QStringLiteral("healthCardServicesNote")));
    column->addWidget(m_onPart);
    column->addStretch(1);
    scroll->setWidget(body);
    m_stack->addWidget(m_contentPage);

    // Queued, so refresh() runs from the event loop once the controller has finished the change it
    // is announcing, not in the middle of it. As this screen is the receiver, a call still waiting
    // when the screen is destroyed is dropped.
    connect(m_controller.get(), &ServicesController::changed, this, &HealthCardSettingsScreen::refresh,
            Qt::QueuedConnection);
    // Started only after the widgets exist, because both callbacks go straight to refresh(), which
    // uses them. The registration is kept in a member so that the stream lasts as long as the
    // screen.
    m_settingsRegistration = m_settings.watchSettings(
        m_controller->business(),
        [self](const HealthCardSettingsDoc &doc) {
            if (!self) return;
            self->m_enabled = doc.enabled;
            self->refresh();
        },
        [self](const QString &) {
            if (!self) return;
            self->m_enabled = false;
            self->refresh();
        });
    // Gives the page its first state without waiting for a signal: the loading page, or the off
    // state when the catalog is already loaded, since m_enabled starts as false.
    refresh();
}

HealthCardSettingsScreen::~HealthCardSettingsScreen() {
    // Runs while the members still exist: the stream is ended first, as its callbacks use the
    // controller through refresh(), and only then is the controller disposed of. The unique_ptr
    // frees it after this body.
    m_settingsRegistration.remove();
    if (m_controller) m_controller->dispose();
}

QList<ServiceQuestion> HealthCardSettingsScreen::questions() const {
    // No template and a template without questions look the same to the callers: both give an
    // empty list.
    const auto &tpl = m_controller->healthCardTemplate();
    return tpl ? tpl->questions : QList<ServiceQuestion>();
}

void HealthCardSettingsScreen::refresh() {
    // While the catalog loads nothing else is updated. A settings snapshot that arrives meanwhile
    // has already set m_enabled, and the next refresh after loading shows it.
    if (m_controller->loading()) {
        m_stack->setCurrentWidget(m_loadingPage);
        return;
    }
    m_stack->setCurrentWidget(m_contentPage);
    m_switch->setChecked(m_enabled);
    m_switchSubtitle->setText(m_enabled ? QStringLiteral("Aktivan je samo za usluge koje ga koriste.")
                                        : QString::fromUtf8("Prije uključivanja prihvatate obaveze salona."));
    m_offPart->setVisible(!m_enabled);
    m_onPart->setVisible(m_enabled);
    const bool hasQuestions = !questions().isEmpty();
    m_editButton->setText(hasQuestions ? QStringLiteral("Uredi pitanja") : QStringLiteral("Dodaj pitanja"));
    rebuildQuestions();
    // Applied last and with the current value: a snapshot that arrives during a write must not
    // unlock the controls, and the delete button has to follow the questions just read.
    setBusy(m_busy);
}

void HealthCardSettingsScreen::rebuildQuestions() {
    const QList<ServiceQuestion> shown = questions();
    const QString tag = m_context.localizations()->locale().bcp47Name();
    // Unchanged questions keep their cards, so a change of the switch alone does not rebuild them.
    // The test of m_questionsHost lets the first call through: with an empty questionnaire both
    // lists are already equal, yet the empty state still has to be built.
    if (m_questionsHost && shown == m_shownQuestions) return;
    m_shownQuestions = shown;
    if (m_questionsHost) {
        m_questionsArea->removeWidget(m_questionsHost);
        // deleteLater() waits for the event loop, so the old cards are hidden now; otherwise they
        // could stay visible outside the layout, next to the new ones.
        m_questionsHost->hide();
        m_questionsHost->deleteLater();
    }
    m_questionsHost = new QWidget;
    m_questionsHost->setObjectName(QStringLiteral("healthCardQuestions"));
    auto *layout = new QVBoxLayout(m_questionsHost);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    if (shown.isEmpty()) layout->addWidget(new detail::EmptyState);
    for (int i = 0; i < shown.size(); ++i) layout->addWidget(new detail::QuestionPreviewCard(i, shown[i], tag));
    m_questionsArea->addWidget(m_questionsHost);
}

void HealthCardSettingsScreen::setBusy(bool busy) {
    // This flag is what the coroutines test on entry, and the controls below only mirror it.
    // Deleting also needs something to delete: with busy false and no questions, the switch and
    // the edit button are enabled and the delete button is not.
    m_busy = busy;
    m_switch->setEnabled(!busy);
    m_editButton->setEnabled(!busy);
    m_deleteButton->setEnabled(!busy && !questions().isEmpty());
}

// Writes the wanted state but never sets m_enabled. Until the settings listener delivers the
// change, refresh() goes on showing the old state, and after a failed write the switch simply
// stays where it was.
QCoro::Task<> HealthCardSettingsScreen::setEnabled(bool value) {
    const QPointer<HealthCardSettingsScreen> self(this);
    // The lock belongs to the write already running, so this call only redraws and leaves m_busy
    // as it is.
    if (m_busy) {
        refresh();
        co_return;
    }
    // Copies that live in the coroutine's own frame. The screen, and with it m_controller and
    // m_settings, can be destroyed during a co_await, while the repository running the write must
    // last until the write ends.
    const base::BusinessPath business = m_controller->business();
    const HealthCardSettingsRepository settings = m_settings;
    if (value) {
        QPointer<QWidget> context(this);
        auto asking = showOwnerTermsDialog(context);
        const bool accepted = co_await std::move(asking);
        // The screen can go away while the dialog is open, so this comes before any use of a
        // member, even when the terms were accepted.
        if (!self) co_return;
        if (!accepted) {
            refresh();  // the switch follows the stored settings: still off
            co_return;
        }
    }
    HealthCardAcceptor acceptor;
    // Read after the dialog has closed, so a change of account while it was open is taken into
    // account. Only switching on uses it.
    if (const auto user = m_context.auth().currentUser()) acceptor = {user->uid, user->email};
    setBusy(true);
    // Carries the message out of the handler, so that unlocking and redrawing happen after success
    // and failure alike, and nothing is shown before the check that the screen still exists.
    std::optional<QString> failure;
    try {
        if (value) {
            co_await settings.acceptTermsAndEnable(business, acceptor);
        } else {
            co_await settings.disable(business);
        }
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    if (!self) co_return;
    setBusy(false);
    refresh();
    if (failure) platform::Snackbar::show(this, QString::fromUtf8("Greška: ") + *failure);
}

QCoro::Task<> HealthCardSettingsScreen::openEditor() {
    const QPointer<HealthCardSettingsScreen> self(this);
    if (m_busy) co_return;
    QuestionnaireEditorOptions options;
    options.allowPriceAndDurationAdjustments = false;
    options.allowTextQuestions = true;
    QPointer<QWidget> context(this);
    auto editing = showServiceQuestionnaireEditor(context, questions(), options, m_context.localizations());
    const std::optional<QList<ServiceQuestion>> edited = co_await std::move(editing);
    // No result ends here without a write. An empty list is a result: it is saved like any other
    // and leads to the message that the card was deleted.
    if (!self || !edited) co_return;
    setBusy(true);
    std::optional<QString> failure;
    try {
        // The edited list belongs to this coroutine's frame, so it stays valid for as long as the
        // save is suspended.
        co_await m_controller->saveHealthCardTemplate(*edited);
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    if (!self) co_return;
    // Also sets the delete button again from the questions the controller holds by now.
    setBusy(false);
    if (failure) {
        platform::Snackbar::show(this, QString::fromUtf8("Greška: ") + *failure);
        co_return;
    }
    // Only the message is handled here; the cards are rebuilt by refresh() when the controller
    // signals its change.
    platform::Snackbar::show(this, edited->isEmpty() ? QStringLiteral("Zdravstveni karton je obrisan.")
                                                     : QString::fromUtf8("Zdravstveni karton je sačuvan."));
}

// Deletes by saving an empty question list, the same write openEditor makes when its last question
// is removed. The settings document is not touched, so health cards stay switched on and the page
// shows the empty state. Success brings no message.
QCoro::Task<> HealthCardSettingsScreen::clearTemplate() {
    const QPointer<HealthCardSettingsScreen> self(this);
    if (m_busy) co_return;
    QPointer<QWidget> context(this);
    auto asking =
        platform::showConfirm(context, QStringLiteral("Obrisati zdravstveni karton?"),
                              QString::fromUtf8("Sve usluge će i dalje moći imati uključenu opciju, ali bez pitanja "
                                                "dok ponovo ne dodaš karton."),
                              QStringLiteral("Odustani"), QString::fromUtf8("Obriši"), true);
    const bool confirmed = co_await std::move(asking);
    // The existence check stands first for the same reason as in the other coroutines: setBusy
    // below uses the screen's members.
    if (!self || !confirmed) co_return;
    setBusy(true);
    std::optional<QString> failure;
    try {
        const QList<ServiceQuestion> none;
        co_await m_controller->saveHealthCardTemplate(none);
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    if (!self) co_return;
    setBusy(false);
    if (failure) platform::Snackbar::show(this, QString::fromUtf8("Greška: ") + *failure);
}

}  // namespace settings
