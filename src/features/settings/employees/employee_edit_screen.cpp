/*
 * Loads one employee, shows the profile in an editor and writes it back. load picks between an
 * error page and the editor, and remembers whether the entry existed, which later decides if a
 * write may create it. Names, colour and the two switches wait in the form until save, while a new
 * photo is uploaded and stored at once on its own path. refreshHero redraws the head of the form
 * from the current fields and has to be called after the colour, photo or upload state changes.
 * The long operations are coroutines that can outlast the screen, so each checks a guarded pointer
 * after waiting and before touching the screen again.
 */
#include "features/settings/employees/employee_edit_screen.h"

#include "core/app_context.h"
#include "core/local/app_locale_manager.h"
#include "core/media/image_utils.h"
#include "core/media/r2_media_service.h"
#include "core/utils/client_booking_access.h"
#include "core/utils/employees_cache_updates.h"
#include "core/utils/person_name_script.h"
#include "features/settings/employees/employee_profile_rules.h"
#include "features/settings/employees/employee_views.h"
#include "features/settings/employees/employees_repo.h"
#include "l10n/app_localizations.h"
#include "platform/docs/firestore.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/change_notifier.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_path.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings::employees {

using T = l10n::AppLocalizations::Texts;

namespace detail {

// Lays out the palette as round buttons, each closing the surrounding overlay with its own colour
// as the result, which open then returns.
ColorPickerDialog::ColorPickerDialog(qint64 current, bool, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("colorPicker"));
    auto *grid = new QGridLayout(this);
    grid->setSpacing(10);
    const auto &palette = employeeProfilePalette();
    for (int i = 0; i < int(palette.size()); ++i) {
        auto *swatch = new QToolButton;
        swatch->setObjectName(QStringLiteral("colorSwatch:%1").arg(i));
        swatch->setFixedSize(40, 40);
        swatch->setCursor(Qt::PointingHandCursor);
        // Compared as whole stored values, so a current colour that is not in the palette leaves
        // all swatches unmarked.
        const bool chosen = palette[i] == current;
        if (chosen) swatch->setIcon(platform::materialIcon(QStringLiteral("check"), Qt::white));
        // The three-argument arg fills %1 to %3 in one pass, and the second call fills the
        // remaining %4. Half of the 40 pixel height gives a radius of 20, which makes the square
        // button a circle.
        swatch->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border-radius: %4px; border: %2px solid %3; }")
                .arg(storedColourCss(palette[i]), chosen ? QStringLiteral("3") : QStringLiteral("1"),
                     chosen ? platform::ThemeTokens::current().onSurface.name()
                            : platform::ThemeTokens::css(platform::ThemeTokens::current().shadow, 0.15))
                .arg(swatch->height() / 2));
        const qint64 colour = palette[i];
        // The colour is captured by value because the loop variable is gone by the time of the
        // click.
        connect(swatch, &QToolButton::clicked, this,
                [this, colour] { platform::ModalOverlay::closeOverlayOf(this, colour); });
        // Five to a row: swatch 7 lands in row 1, column 2, counted from zero.
        grid->addWidget(swatch, i / 5, i % 5);
    }
}

// Gives the picked colour, or nothing when the dialog ends without one, so a caller can tell
// cancelling from a choice.
QCoro::Task<std::optional<qint64>> ColorPickerDialog::open(QWidget *context, qint64 current, bool english) {
    auto *frame =
        new platform::DialogFrame(english ? QStringLiteral("Employee color") : QStringLiteral("Boja zaposlenog"),
                                  new ColorPickerDialog(current, english));
    // Cancel carries an invalid QVariant, which the check after the wait turns into nullopt;
    // swatches answer with a number.
    frame->addAction(QStringLiteral("cancel"), english ? QStringLiteral("Cancel") : QString::fromUtf8("Otkaži"),
                     QVariant());
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.objectName = QStringLiteral("colorPickerOverlay");
    const QVariant v = co_await platform::showDialogFrame(context, frame, options);
    if (!v.isValid() || v.isNull()) co_return std::nullopt;
    co_return v.toLongLong();
}

}  // namespace detail

namespace {

// Returns the line edit for the caller to keep; ownership passes to the widget that holds the
// layout.
QLineEdit *labelledField(QVBoxLayout *into, const QString &label, const QString &hint, const QString &objectName) {
    auto *l = new QLabel(label);
    into->addWidget(l);
    auto *e = new QLineEdit;
    e->setObjectName(objectName);
    e->setPlaceholderText(hint);
    into->addWidget(e);
    return e;
}

// Puts the title and the wrapping subtitle on the left and a switch on the right. The switch is
// returned unset, and load gives it the employee's state.
platform::Switch *switchTile(QVBoxLayout *into, const QString &title, const QString &subtitle,
                             const QString &objectName) {
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *t = new QLabel(title);
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    auto *s = new QLabel(subtitle);
    s->setWordWrap(true);
    platform::setRole(s, QStringLiteral("subtitle"));
    texts->addWidget(t);
    texts->addWidget(s);
    // The stretch gives the spare width to the texts and keeps the switches of all tiles at the
    // right edge.
    row->addLayout(texts, 1);
    auto *sw = new platform::Switch;
    sw->setObjectName(objectName);
    row->addWidget(sw);
    into->addLayout(row);
    return sw;
}

// The chosen picture, prepared and stored where the employee's profile photo goes; the stored
// object's addresses.
QCoro::Task<core::PresignedUpload> uploadProfilePhoto(base::BusinessPath business, QString employeeId, QString file) {
    // The parameters above are taken by value because a coroutine's references could dangle once
    // it is suspended. Nothing of the screen is used here, so the upload can finish after the
    // screen has closed.
    const int quality = 70;
    const core::PreparedUploadImage image = co_await core::ImageUtils::prepareLogoUploadImage(file, quality);
    const core::R2MediaService media;
    // Asked for after the picture has been prepared, so a file that cannot be prepared fails
    // before an upload address is requested.
    const core::PresignedUpload presigned = co_await media.presignEmployeeProfilePut(business, employeeId);
    // An exception from this or an earlier step leaves through the task; pickAndUploadImage wraps
    // the task in outcomeOf and reads the failure there.
    co_await media.uploadImageToPresignedUrl(image.bytes, image.contentType, presigned.uploadUrl);
    co_return presigned;
}

}  // namespace

EmployeeEditScreen::EmployeeEditScreen(core::AppContext &context, base::BusinessPath business, QString employeeId,
                                       QWidget *parent)
    : QWidget(parent), m_context(context), m_business(std::move(business)), m_empId(std::move(employeeId)) {
    setObjectName(QStringLiteral("employeeEditScreen"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    // The first page added is the one a stacked widget shows, so the placeholder stands until load
    // switches to the error page or the editor.
    m_stack->addWidget(detail::loadingBlocks({120, 180, 180, 60}, QStringLiteral("employeeEditLoading")));
    m_loadError = new QLabel;
    m_loadError->setObjectName(QStringLiteral("employeeEditError"));
    m_loadError->setAlignment(Qt::AlignCenter);
    m_loadError->setWordWrap(true);
    m_stack->addWidget(m_loadError);
    v->addWidget(m_stack);
    // The theme can change before the editor exists; refreshHero then returns at once because
    // there is no name label.
    connect(&platform::ThemeTokens::changes(), &platform::ChangeNotifier::changed, this,
            &EmployeeEditScreen::refreshHero);
    // Comes last because load writes to the stack and the error label. The task is not waited for:
    // it goes on by itself after the constructor returns.
    load();
}

QString EmployeeEditScreen::tag() const {
    // The language tag set in the app wins, and the name of the active localization stands in when
    // none is set.
    return m_context.locale().localeTag().value_or(m_context.localizations()->localeName());
}

QCoro::Task<> EmployeeEditScreen::load() {
    // The read may finish after the page has been closed and deleted. The guarded pointer turns
    // null then, and no member may be touched.
    QPointer<EmployeeEditScreen> self(this);
    const EmployeesRepo repo(m_context.firestore());
    auto opening = repo.openEmployee(m_business, m_empId);
    const OpenedEmployee opened = co_await std::move(opening);
    if (!self) co_return;
    const std::optional<QString> &failure = opened.failure;
    const std::optional<Employee> &found = opened.employee;
    // A failed read and an absent employee are different cases: the first ends here with m_loaded
    // empty, which makes save refuse, and the second goes on with a blank profile.
    if (failure) {
        // The first read failed: say so rather than leave the placeholder standing.
        m_loadError->setText(m_context.localizations()->text(QString::fromUtf8("Greška: "), QStringLiteral("Error: ")) +
                             *failure);
        m_stack->setCurrentWidget(m_loadError);
        m_loading = false;
        emit loaded();
        co_return;
    }
    // Remembered for the later writes: an entry that was there must still be there, and one that
    // was not may be created.
    m_entryExisted = found.has_value();
    Employee e;
    if (found) {
        e = *found;
    } else {
        e.id = m_empId;
        // The colour is derived from the id, so the same missing employee gets the same starting
        // colour each time the screen opens.
        e.color = profileDefaultColorForId(m_empId);
    }
    m_loaded = e;
    m_photoUrl = e.photoUrl;
    m_color = e.color;
    // No control edits this; it is kept as text and handed back with the save.
    m_sortOrder = QString::number(e.sortOrder);
    // Has to come before the lines below, which fill the widgets it creates.
    buildEditor();
    m_first->setText(e.firstName);
    m_last->setText(e.lastName);
    m_display->setText(e.displayName);
    m_active->setChecked(e.isActive);
    // What counts is whether the set is present, not its size: an empty set still turns the switch
    // on.
    m_selectedClients->setChecked(e.allowedClientUidHashes.has_value());
    // The setText calls trigger a refresh only when they change a text. For a blank profile none
    // does, so this call draws the hero.
    refreshHero();
    m_loading = false;
    // Emitted after m_loading is cleared, so a receiver may call save straight away.
    emit loaded();
}

// Creates the form's widgets without their values and makes it the visible page. The layouts are
// nested from the button bar outside the scroll area down to the cards inside it.
void EmployeeEditScreen::buildEditor() {
    const auto l10n = m_context.localizations();
    m_editor = new QWidget;
    auto *outer = new QVBoxLayout(m_editor);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(14);
    // The top bar gets a plain callback with no connection context of this screen, so the callback
    // itself has to notice when the screen is gone.
    QPointer<EmployeeEditScreen> guard(this);
    v->addWidget(detail::pageTopBar(l10n->text(QStringLiteral("Uredi zaposlenog"), QStringLiteral("Edit employee")),
                                    l10n->text(QString::fromUtf8("Ažuriraj profil, boju i status zaposlenog."),
                                               QStringLiteral("Update the employee profile, color, and status.")),
                                    [guard] {
                                        if (guard) platform::Navigator::popPageOf(guard);
                                    }));

    // The hero card.
    QVBoxLayout *hero = nullptr;
    // The card comes back as the return value and the layout to fill comes back through the last
    // argument.
    QFrame *heroCard = detail::sectionCard(QString(), QString(), &hero);
    heroCard->setObjectName(QStringLiteral("profileHeroCard"));
    auto *heroRow = new QHBoxLayout;
    auto *avatarBox = new QWidget;
    // A fixed box without a layout, so that the camera button can overlap the avatar.
    avatarBox->setFixedSize(84, 84);
    m_avatar = new detail::EmployeeAvatar(76, avatarBox);
    m_avatar->setObjectName(QStringLiteral("profileAvatar"));
    m_camera = new QToolButton(avatarBox);
    m_camera->setObjectName(QStringLiteral("profilePhotoButton"));
    m_camera->setIcon(platform::materialIcon(QStringLiteral("photo_camera")));
    m_camera->setFixedSize(30, 30);
    platform::setRole(m_camera, QStringLiteral("cameraBadge"));
    // 54 plus the button's 30 is 84, the side of the box, so the badge sits exactly in the lower
    // right corner. Being created after the avatar, it is stacked above it.
    m_camera->move(54, 54);
    connect(m_camera, &QToolButton::clicked, this,
            [this] { platform::startDetached(pickAndUploadImage(), QStringLiteral("Pick and upload image")); });
    heroRow->addWidget(avatarBox);
    auto *heroTexts = new QVBoxLayout;
    m_heroName = new QLabel;
    m_heroName->setObjectName(QStringLiteral("profileHeroName"));
    m_heroName->setWordWrap(true);
    QFont hf = m_heroName->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.3);
    m_heroName->setFont(hf);
    heroTexts->addWidget(m_heroName);
    auto *heroSub = new QLabel(l10n->text(QStringLiteral("Profilna slika i osnovni identitet zaposlenog."),
                                          QStringLiteral("Profile photo and the employee's basic identity.")));
    heroSub->setWordWrap(true);
    heroTexts->addWidget(heroSub);
    auto *pills = new QHBoxLayout;
    m_idPill = new QLabel;
    m_idPill->setObjectName(QStringLiteral("profileIdPill"));
    auto *colorPill = new QLabel(l10n->text(QStringLiteral("Boja kalendara"), QStringLiteral("Calendar color")));
    // Kept as a member because refreshHero sets the look of both pills.
    m_colorPill = colorPill;
    for (QLabel *p : {m_idPill, colorPill}) pills->addWidget(p);
    pills->addStretch(1);
    heroTexts->addLayout(pills);
    heroRow->addLayout(heroTexts, 1);
    hero->addLayout(heroRow);
    v->addWidget(heroCard);

    // Basic information.
    QVBoxLayout *basic = nullptr;
    v->addWidget(detail::sectionCard(
        l10n->text(QStringLiteral("Osnovni podaci"), QStringLiteral("Basic information")),
        l10n->text(QStringLiteral("Unesi ime, prezime i naziv koji se prikazuje u aplikaciji."),
                   QStringLiteral("Enter the first name, last name, and the display name shown in the app.")),
        &basic));
    m_first = labelledField(basic, l10n->text(QStringLiteral("Ime"), QStringLiteral("First name")), {},
                            QStringLiteral("profileFirstName"));
    m_last = labelledField(basic, l10n->text(QStringLiteral("Prezime"), QStringLiteral("Last name")), {},
                           QStringLiteral("profileLastName"));
    m_display = labelledField(basic, QStringLiteral("Display name"),
                              l10n->text(QString::fromUtf8("Kako će biti prikazan korisnicima"),
                                         QStringLiteral("How it will be shown to users")),
                              QStringLiteral("profileDisplayName"));
    // Each keystroke redraws the name, the initial and the pill. refreshHero also uses the colour
    // dot created further down, which works because the fields stay unchanged until the whole form
    // is built.
    for (QLineEdit *e : {m_first, m_last, m_display})
        connect(e, &QLineEdit::textChanged, this, &EmployeeEditScreen::refreshHero);

    // Calendar appearance.
    QVBoxLayout *look = nullptr;
    v->addWidget(detail::sectionCard(
        l10n->text(QStringLiteral("Prikaz u kalendaru"), QStringLiteral("Calendar appearance")),
        l10n->text(QString::fromUtf8("Boja i status utiču na pregled radnika u dashboardu."),
                   QStringLiteral("Color and status affect how the employee appears in the dashboard.")),
        &look));
    auto *colorTile = new QPushButton;
    colorTile->setObjectName(QStringLiteral("profileColorTile"));
    colorTile->setProperty("zdVariant", QStringLiteral("text"));
    colorTile->setCursor(Qt::PointingHandCursor);
    auto *ct = new QHBoxLayout(colorTile);
    ct->addWidget(new platform::Icon(QStringLiteral("palette"), 22));
    auto *ctTexts = new QVBoxLayout;
    ctTexts->setSpacing(0);
    ctTexts->addWidget(new QLabel(l10n->text(QStringLiteral("Boja zaposlenog"), QStringLiteral("Employee color"))));
    ctTexts->addWidget(new QLabel(l10n->text(QStringLiteral("Koristi se za rezervacije i kalendar."),
                                             QStringLiteral("Used for reservations and the calendar."))));
    ct->addLayout(ctTexts, 1);
    m_colorDot = new QWidget;
    m_colorDot->setObjectName(QStringLiteral("profileColorDot"));
    m_colorDot->setFixedSize(22, 22);
    ct->addWidget(m_colorDot);
    // A push button takes its size hint from its own text and icon and ignores a layout placed
    // inside it; without a minimum height the two lines of text would be squeezed.
    colorTile->setMinimumHeight(56);
    connect(colorTile, &QPushButton::clicked, this,
            [this] { platform::startDetached(pickColor(), QStringLiteral("Picking a colour")); });
    look->addWidget(colorTile);
    m_active = switchTile(look, l10n->text(QStringLiteral("Aktivan"), QStringLiteral("Active")),
                          l10n->text(T{QStringLiteral("Prikazuje se kao dostupan zaposlenik."),
                                       QStringLiteral("Shown as an available employee."),
                                       QStringLiteral("Prikazuje se kao dostupan zaposleni."),
                                       QStringLiteral("Prikazuje se kao dostupan zaposleni.")}),
                          QStringLiteral("profileActive"));
    m_selectedClients = switchTile(
        look, l10n->text(QStringLiteral("Samo odabrani klijenti"), QStringLiteral("Selected clients only")),
        l10n->text(
            T{QString::fromUtf8(
                  "Kada je uključeno, zaposlenika mogu rezervisati samo klijenti kojima je to posebno omogućeno."),
              QStringLiteral("When enabled, only specifically allowed clients can book this employee."),
              QString::fromUtf8(
                  "Kada je uključeno, zaposlenog mogu rezervisati samo klijenti kojima je to posebno omogućeno."),
              QString::fromUtf8(
                  "Kada je uključeno, zaposlenog mogu rezervisati samo klijenti kojima je to posebno omogućeno.")}),
        QStringLiteral("profileSelectedClients"));
    v->addStretch(1);
    scroll->setWidget(content);
    // The scroll area takes the spare height, and the button bar below stays visible however long
    // the form is.
    outer->addWidget(scroll, 1);

    // The button bar.
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 8, 20, 16);
    m_back = new QPushButton(l10n->text(QStringLiteral("Nazad"), QStringLiteral("Back")));
    m_back->setObjectName(QStringLiteral("profileBack"));
    m_back->setProperty("zdVariant", QStringLiteral("outlined"));
    connect(m_back, &QPushButton::clicked, this, [this] { platform::Navigator::popPageOf(this); });
    m_save = new QPushButton(
        platform::materialIcon(QStringLiteral("save"), platform::ThemeTokens::current().buttonForeground),
        l10n->text(QString::fromUtf8("Sačuvaj"), QStringLiteral("Save")));
    m_save->setObjectName(QStringLiteral("profileSave"));
    // The returned task is dropped on purpose of the click; save handles its own failures and
    // guards against a second run.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(m_back, 1);
    // Stretch 2 against 1 gives the save button about twice the width of the back button.
    buttons->addWidget(m_save, 2);
    outer->addLayout(buttons);
    m_stack->addWidget(m_editor);
    // Switching the page at the end means the placeholder is replaced by a complete form.
    m_stack->setCurrentWidget(m_editor);
}

// Works from what is typed now and not from the loaded employee, so the preview follows unsaved
// edits.
QString EmployeeEditScreen::heroName() const {
    const QString name = profileDisplayName(m_first->text(), m_last->text(), m_display->text());
    return name;
}

QString EmployeeEditScreen::initial() const {
    const QString name = heroName();
    // The first character in upper case, so ana gives A; an empty name gives E, so the avatar has
    // a letter in each case.
    return name.isEmpty() ? QStringLiteral("E") : name.left(1).toUpper();
}

// Draws the hero card and the colour dot from the fields, m_color, m_photoUrl and m_uploading. It
// changes none of these, so it can be called as often as needed.
void EmployeeEditScreen::refreshHero() {
    // The name label stands for the whole editor: while it is null, the other widgets used below
    // do not exist either.
    if (!m_heroName) return;
    const auto l10n = m_context.localizations();
    const QString name = heroName();
    m_heroName->setText(name.isEmpty() ? l10n->text(QStringLiteral("Novi zaposleni"), QStringLiteral("New employee"))
                                       : core::formatPersonNameForLocaleTag(name, tag()));
    // The words after the prefix depend on the typed name alone, so the pill changes while the
    // user types.
    m_idPill->setText(QStringLiteral("ID: ") +
                      (name.isEmpty()
                           ? l10n->text(QStringLiteral("novi zapis"), QStringLiteral("new record"))
                           : l10n->text(QStringLiteral("aktivan profil"), QStringLiteral("active profile"))));
    m_avatar->setEmployee(m_color, initial(), m_photoUrl);
    // Half of the dot's 22 pixels gives a radius of 11, a full circle.
    m_colorDot->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                                  .arg(detail::storedColourCss(m_color))
                                  .arg(m_colorDot->height() / 2));
    // Mirrors the m_uploading check at the start of pickAndUploadImage, so a second upload cannot
    // be started from the button while one is running.
    m_camera->setEnabled(!m_uploading);
    const auto &tokens = platform::ThemeTokens::current();
    // While a photo uploads the button waits instead of offering the camera.
    m_camera->setIcon(platform::materialIcon(
        m_uploading ? QStringLiteral("hourglass_top") : QStringLiteral("photo_camera"), tokens.onSurface));
    for (QLabel *p : {m_idPill, m_colorPill}) platform::setRole(p, QStringLiteral("tonalPill"));
}

void EmployeeEditScreen::snack(const QString &text) { detail::snack(this, text); }

// Sets the flag that save tests on entry and matches the two bottom buttons to it. Each call with
// true needs one with false on the paths where the screen stays open.
void EmployeeEditScreen::setSaving(bool saving) {
    m_saving = saving;
    if (!m_save) return;
    const auto l10n = m_context.localizations();
    m_back->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_save->setText(saving ? l10n->text(T{QStringLiteral("Spremam..."), QStringLiteral("Saving..."),
                                          QString::fromUtf8("Čuvam..."), QString()})
                           : l10n->text(QString::fromUtf8("Sačuvaj"), QStringLiteral("Save")));
}

QCoro::Task<> EmployeeEditScreen::pickColor() {
    QPointer<EmployeeEditScreen> self(this);
    const auto chosen = co_await detail::ColorPickerDialog::open(this, m_color, m_context.localizations()->isEnglish());
    // Both a closed screen and a cancelled dialog end here, leaving the colour as it was.
    if (!self || !chosen) co_return;
    // Held in memory until save, unlike a new photo, so leaving with the back button drops it.
    m_color = *chosen;
    refreshHero();
}

// Runs in order: pick a file, upload it, store its address in the employee's entry, then delete
// the former picture. A failure to upload or store is shown to the user and ends the upload state.
QCoro::Task<> EmployeeEditScreen::pickAndUploadImage() {
    if (m_uploading) co_return;
    QPointer<EmployeeEditScreen> self(this);
    const auto l10n = m_context.localizations();
    const std::optional<int> noSizeHint;
    const std::optional<QString> path = co_await core::ImageUtils::pickSingleFromGallery(this, noSizeHint);
    // Cancelling the picker ends here without a message and without uploadFinished, as no upload
    // has begun.
    if (!self || !path) co_return;
    m_uploading = true;
    refreshHero();
    // Copies in the coroutine's own frame, so they stay valid even if the screen is deleted during
    // a wait.
    const base::BusinessPath business = m_business;
    const QString id = m_empId;
    auto uploading = uploadProfilePhoto(business, id, *path);
    // outcomeOf hands back either a value or a failure text, so the code below can clear the
    // upload state on both paths.
    const platform::Outcome<core::PresignedUpload> uploaded = co_await platform::outcomeOf(std::move(uploading));
    std::optional<QString> failure = uploaded.failure;
    if (uploaded.value) {
        // With the screen closed during the upload, the entry keeps its former photo address.
        if (!self) co_return;
        const core::PresignedUpload presigned = *uploaded.value;
        // Has to be read before the next line replaces m_photoUrl, since the old address is needed
        // for the deletion.
        const QString previous = m_photoUrl.trimmed();
        // Shown before it is stored, and kept if storing fails; a later save then includes this
        // address in its input.
        m_photoUrl = presigned.publicUrl;
        refreshHero();
        const EmployeesRepo repo(m_context.firestore());
        // A patch with this one field, so the form's unsaved names, colour and switches are not
        // written along with the photo.
        const QVariantMap fields{{QStringLiteral("photoUrl"), presigned.publicUrl}};
        // An entry the screen opened with and someone deleted meanwhile is refused, not remade.
        const auto ifMissing = m_entryExisted ? EmployeesRepo::IfMissing::Refuse : EmployeesRepo::IfMissing::Create;
        auto storing = repo.patchEmployee(business, id, fields, ifMissing);
        failure = co_await platform::failureOf(std::move(storing));
        if (!failure) {
            // The old picture goes only after the new address is stored, so the entry does not
            // point at a deleted object. If both addresses are equal, deleting would remove the
            // picture just uploaded. This step uses nothing of the screen and also runs after it
            // has closed.
            if (!previous.isEmpty() && previous != presigned.publicUrl) {
                const core::R2MediaService media;
                try {
                    co_await media.deleteByPublicUrl(previous);
                } catch (const std::exception &) {
                    // the old object stays behind; the new photo is stored
                }
            }
            // Checked once more because the write and the deletion both waited.
            if (self)
                snack(l10n->text(QString::fromUtf8("Slika je sačuvana."), QStringLiteral("Photo has been saved.")));
        }
    }
    if (!self) co_return;
    // Failures of the upload and of the write share this message; a failed deletion does not reach
    // it.
    if (failure) snack(l10n->text(QStringLiteral("Upload greška: "), QStringLiteral("Upload error: ")) + *failure);
    // Reached after success and failure alike, so the camera button comes back in both cases.
    m_uploading = false;
    refreshHero();
    emit uploadFinished();
}

// Writes the form to the employee's entry, passes the client filter on to the cache and closes the
// page. A failed write leaves the page open with the input intact.
QCoro::Task<> EmployeeEditScreen::save() {
    // Refuses a second save while one is running, and a save without a loaded profile: after a
    // failed load m_loading is false but m_loaded is still empty.
    if (m_saving || m_loading || !m_loaded) co_return;
    QPointer<EmployeeEditScreen> self(this);
    const auto l10n = m_context.localizations();
    // One of the three texts is enough to pass. Checked before setSaving, so the early return has
    // no buttons to enable again.
    if (m_first->text().trimmed().isEmpty() && m_last->text().trimmed().isEmpty() &&
        m_display->text().trimmed().isEmpty()) {
        snack(l10n->text(QStringLiteral("Ime i prezime su obavezni."),
                         QStringLiteral("First and last name are required.")));
        co_return;
    }
    setSaving(true);
    // The form is copied in full before the first wait, so typing during the write cannot mix into
    // what is stored.
    ProfileSaveInput in;
    in.firstName = m_first->text();
    in.lastName = m_last->text();
    in.displayName = m_display->text();
    in.photoUrl = m_photoUrl;
    in.sortOrderText = m_sortOrder;
    in.color = m_color;
    in.active = m_active->isChecked();
    in.selectedClientsOnly = m_selectedClients->isChecked();
    in.entryExisted = m_entryExisted;
    // Taken from the loaded employee and not from the switch, so the two can differ: turning the
    // switch on for an employee without a filter gives false here and true for
    // selectedClientsOnly.
    in.loadedHadFilter = m_loaded->allowedClientUidHashes.has_value();
    const QList<EmployeesRepo::EntryField> fields = profileSaveFields(in);
    const base::BusinessPath business = m_business;
    const QString id = m_empId;
    core::AppContext *ctx = &m_context;
    const EmployeesRepo repo(ctx->firestore());
    // Follows the rule used for the photo: an entry found at loading and deleted since makes the
    // write fail, while one that was missing is created.
    const auto ifMissing = in.entryExisted ? EmployeesRepo::IfMissing::Refuse : EmployeesRepo::IfMissing::Create;
    auto writing = repo.patchEmployeeFields(business, id, fields, ifMissing);
    const std::optional<QString> failure = co_await platform::failureOf(std::move(writing));
    if (!self) co_return;  // written or not, the cache, the closing and the message belong to a shown screen
    if (failure) {
        snack(l10n->text(QString::fromUtf8("Greška: "), QStringLiteral("Error: ")) + *failure);
        // Enables the buttons again so that the user can retry with the same input.
        setSaving(false);
        co_return;
    }
    // The cache gets the hashes the document holds now, granted elsewhere ones included.
    std::optional<QSet<QString>> hashes;
    if (in.selectedClientsOnly) {
        // The fallback is an empty set rather than no set: with the switch on and nothing loaded,
        // the employee is still restricted, just with nobody listed yet.
        hashes = m_loaded->allowedClientUidHashes.value_or(QSet<QString>());
        try {
            // Read back after the write, because the hashes loaded with the screen may be out of
            // date by now.
            const QVariantMap data = co_await repo.loadDoc(business);
            const QVariantMap entry = data.value(QStringLiteral("emps")).toMap().value(id).toMap();
            // An entry without readable hashes leaves the loaded ones in place.
            if (const auto stored = core::parseAllowedClientUidHashes(entry)) hashes = stored;
        } catch (const std::exception &) {
            // the loaded hashes then
        }
        // The read was another wait, so the guard is tested again before the screen is used.
        if (!self) co_return;
    }
    // The cache is optional in the context; without one the save still counts as done.
    if (auto *cache = ctx->find<core::EmployeesCacheUpdates>()) cache->updateClientBookingFilter(hashes, business, id);
    setSaving(false);
    emit saved();
    // Comes last because it takes the page away: receivers of saved still find the screen in
    // place, and no member is used afterwards.
    platform::Navigator::popPageOf(this);
}

}  // namespace settings::employees
