/*
 * Shows the owner a form for granting a person access to the business, with the list of people who
 * already have it below. Two loads start with the page, one for the features that may be granted
 * and one for the list, and each redraws its own part when it ends. Adding, editing and removing
 * run as coroutines that read the list again after a change. The page can be closed during a wait,
 * so each of them holds a guarded pointer and checks it before touching the page again.
 */
#include "features/home/access/add_access_page.h"

#include "core/app_context.h"
#include "core/auth/owner_doc.h"
#include "features/home/access/edit_access_sheet.h"
#include "features/home/access/feature_chips.h"
#include "features/home/access/owner_access_repository.h"
#include "features/home/home_simple_ui.h"
#include "features/home/widgets/centred_column.h"
#include "l10n/app_localizations.h"
#include "platform/auth/auth_client.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace home {

namespace {

using Texts = l10n::AppLocalizations::Texts;

QString css(const QColor &c) { return platform::ThemeTokens::css(c); }

// The colour is written into the style sheet when the label is made, so a label picks up another
// palette when it is built anew, not by itself. The same goes for textLabel().
QLabel *mutedLabel(const QString &text, int pixelSize = 12, const QString &name = {}) {
    QLabel *label = platform::plainLabel(text, name);
    label->setStyleSheet(
        QStringLiteral("font-size: %1px; color: %2;").arg(pixelSize).arg(css(HomeSimplePalette::of().mutedText)));
    return label;
}

QLabel *textLabel(const QString &text, const QString &name = {}) {
    QLabel *label = platform::plainLabel(text, name);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(css(HomeSimplePalette::of().text)));
    return label;
}

}  // namespace

AddAccessPage::AddAccessPage(core::AppContext &context, core::StoreContext store, QWidget *parent)
    : QWidget(parent), m_context(context), m_store(std::move(store)) {
    setObjectName(QStringLiteral("AddAccessPage"));
    // A plain widget does not paint its palette's window colour by itself; without this flag the
    // background set below would not show.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, HomeSimplePalette::of().background);
    setPalette(p);
    // Both loads start whatever the role (the refusal hides only what they would show).
    platform::startDetached(loadAssignableFeatures(), QStringLiteral("Loading the grantable features"));
    // A load may end before the widgets exist. The render functions then return at once on the
    // missing layout, and buildOwnerView() draws the loaded state when it calls them itself.
    platform::startDetached(refreshAccessList(), QStringLiteral("Loading the people with access"));
    // For another role the constructor stops after the refusal. The form and list layouts are
    // never made, so the results of the two loads are stored but not drawn.
    if (m_store.role != core::OwnerRole::owner()) {
        auto *column = new QVBoxLayout(this);
        const auto l10n = context.localizations();
        QLabel *refusal = textLabel(l10n->text(QStringLiteral("Nemaš pravo pristupa ovoj stranici."),
                                               QStringLiteral("You do not have permission to access this page.")),
                                    QStringLiteral("addAccessRefusal"));
        refusal->setAlignment(Qt::AlignCenter);
        column->addWidget(refusal, 1, Qt::AlignCenter);
        return;
    }
    buildOwnerView();
}

// Both reading the list and adding an entry take the path from here, so they work with the same
// normalized form.
QString AddAccessPage::businessPath() const {
    return OwnerAccessRepository::normalizeBusinessPath(m_store.businessPath);
}

// With nobody signed in this normalizes an empty text, so callers get a string in either case.
QString AddAccessPage::signedInEmail() const {
    const auto user = m_context.auth().currentUser();
    return OwnerAccessRepository::normalizeEmail(user ? user->email : QString());
}

void AddAccessPage::buildOwnerView() {
    const auto l10n = m_context.localizations();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new platform::AppBar(l10n->text(QStringLiteral("Dodaj pristup"), QStringLiteral("Add access")));
    bar->setObjectName(QStringLiteral("addAccessAppBar"));
    QPointer<AddAccessPage> self(this);
    bar->addBackButton(
        [self] {
            // The bar keeps this callback itself, without a connection tied to the page, so the
            // guard has to tell whether the page is still there.
            if (self) platform::Navigator::popPageOf(self);
        },
        l10n->text(QStringLiteral("Nazad"), QStringLiteral("Back")));
    outer->addWidget(bar);

    const CentredColumn body = CentredColumn::make(1120, 12);
    body.scroll->setObjectName(QStringLiteral("addAccessScroll"));
    QVBoxLayout *column = body.column;
    outer->addWidget(body.scroll, 1);

    auto *header = new HomeSectionHeader(l10n->text(QStringLiteral("Lokacija: "), QStringLiteral("Location: ")) +
                                         m_store.effectiveDisplayName());
    header->setObjectName(QStringLiteral("addAccessHeader"));
    column->addWidget(new HomeSurface(header));
    column->addWidget(new HomeSurface(buildForm()));

    QLabel *peopleTitle =
        platform::boldLabel(l10n->text(QStringLiteral("Osobe sa pristupom"), QStringLiteral("People with access")),
                            QStringLiteral("addAccessPeopleTitle"));
    peopleTitle->setStyleSheet(platform::ThemeTokens::current()
                                   .fill(QStringLiteral("font-size: {subtitlePixelSize}px; color: %1;"))
                                   .arg(css(HomeSimplePalette::of().text)));
    column->addWidget(peopleTitle);
    m_listHost = new QWidget;
    m_listHost->setObjectName(QStringLiteral("addAccessList"));
    m_listLayout = new QVBoxLayout(m_listHost);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);
    column->addWidget(new HomeSurface(m_listHost));
    column->addStretch(1);
    // Draws the state reached so far: the progress ring while the load is running, or its result
    // if it has already ended.
    renderList();
}

QWidget *AddAccessPage::buildForm() {
    const auto l10n = m_context.localizations();
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("addAccessForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Builds one input with its label and a hidden error line below it. The error label is filed
    // under the edit itself, which is how validate() finds it again, and is named after it:
    // "addAccessEmail" gets "addAccessEmailError". The caller receives the edit to read from and
    // the box to place in the layout.
    auto field = [&](const QString &label, const QString &hint, const QString &name) {
        auto *edit = new QLineEdit;
        edit->setObjectName(name);
        const HomeInputDecoration decoration = homeInputDecoration(label, hint);
        decoration.applyTo(edit);
        auto *box = new QWidget;
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        v->addWidget(decoration.withLabel(edit));
        QLabel *error = platform::plainLabel(QString(), name + QStringLiteral("Error"));
        platform::setRole(error, QStringLiteral("errorSmall"));
        error->hide();
        v->addWidget(error);
        m_errors.insert(edit, error);
        return std::make_pair(edit, box);
    };
    auto [email, emailBox] =
        field(QStringLiteral("Email"),
              l10n->text(QStringLiteral("npr. ime@primjer.ba"), QStringLiteral("e.g. name@example.com")),
              QStringLiteral("addAccessEmail"));
    m_email = email;
    // The hint steers an input method such as an on-screen keyboard. It does not check the text,
    // so validate() still has to.
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(emailBox);
    auto *names = new QHBoxLayout;
    names->setSpacing(10);
    auto [first, firstBox] = field(l10n->text(QStringLiteral("Ime"), QStringLiteral("First name")), QString(),
                                   QStringLiteral("addAccessFirstName"));
    auto [last, lastBox] = field(l10n->text(QStringLiteral("Prezime"), QStringLiteral("Last name")), QString(),
                                 QStringLiteral("addAccessLastName"));
    m_first = first;
    m_last = last;
    names->addWidget(firstBox, 1);
    names->addWidget(lastBox, 1);
    column->addLayout(names);
    auto [phone, phoneBox] = field(l10n->text(QStringLiteral("Broj telefona"), QStringLiteral("Phone number")),
                                   QStringLiteral("+387..."), QStringLiteral("addAccessPhone"));
    m_phone = phone;
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(phoneBox);

    m_roleBox = new QComboBox;
    m_roleBox->setObjectName(QStringLiteral("addAccessRole"));
    // The stored role travels as the item's data next to the translated label, so m_role does not
    // depend on the language shown.
    for (const QString &role : OwnerRoleLabel::choices()) m_roleBox->addItem(OwnerRoleLabel::label(role, *l10n), role);
    m_roleBox->setCurrentIndex(m_roleBox->findData(m_role));
    // activated comes from the user's choice and not from setCurrentIndex(). Code that changes the
    // role, as resetForm() does, must therefore set m_role and the box together.
    connect(m_roleBox, &QComboBox::activated, this,
            [this](int index) { m_role = m_roleBox->itemData(index).toString(); });
    column->addWidget(
        homeInputDecoration(l10n->text(QStringLiteral("Uloga"), QStringLiteral("Role"))).withLabel(m_roleBox));

    auto *activeRow = new QHBoxLayout;
    auto *activeText = new QVBoxLayout;
    activeText->addWidget(textLabel(l10n->text(QStringLiteral("Aktivan nalog"), QStringLiteral("Active account"))));
    m_activeSubtitle = mutedLabel(QString(), 12, QStringLiteral("addAccessActiveSubtitle"));
    activeText->addWidget(m_activeSubtitle);
    activeRow->addLayout(activeText, 1);
    m_activeMark = new platform::Icon(QString(), 20);
    m_activeMark->setObjectName(QStringLiteral("addAccessActiveMark"));
    activeRow->addWidget(m_activeMark);
    m_active = new platform::Switch;
    m_active->setObjectName(QStringLiteral("addAccessActive"));
    // Set before toggled is connected, so this change does not reach showActive; the direct call
    // further down fills in the subtitle and the mark for the first time.
    m_active->setChecked(true);
    activeRow->addWidget(m_active);
    column->addLayout(activeRow);
    const auto showActive = [this] {
        const auto l = m_context.localizations();
        const bool on = m_active->isChecked();
        m_activeSubtitle->setText(on ? l->text(QStringLiteral("Aktivno"), QStringLiteral("Active"))
                                     : l->text(QStringLiteral("Neaktivno"), QStringLiteral("Inactive")));
        m_activeMark->setName(on ? QStringLiteral("verified_user") : QStringLiteral("block"));
        const HomeSimplePalette palette = HomeSimplePalette::of();
        m_activeMark->setColor(on ? palette.primary : palette.error);
    };
    connect(m_active, &QAbstractButton::toggled, this, showActive);
    showActive();

    m_featuresBox = new QWidget;
    m_featuresBox->setObjectName(QStringLiteral("addAccessFeatures"));
    m_featuresLayout = new QVBoxLayout(m_featuresBox);
    m_featuresLayout->setContentsMargins(0, 0, 0, 0);
    m_featuresLayout->setSpacing(2);
    column->addWidget(m_featuresBox);
    // Until the features have loaded there is nothing to offer and the box stays hidden.
    // loadAssignableFeatures() calls this again when they arrive.
    renderFeatures();

    m_save = new QPushButton(l10n->text(QStringLiteral("Sačuvaj"), QStringLiteral("Save")));
    m_save->setObjectName(QStringLiteral("addAccessSave"));
    m_save->setMinimumHeight(42);
    connect(m_save, &QPushButton::clicked, this,
            [this] { platform::startDetached(submit(), QStringLiteral("Adding an access entry")); });
    column->addWidget(m_save);
    return form;
}

// Rebuilds the check boxes from m_assignable and m_selected. The ticks live in m_selected and not
// in the boxes, so they survive a rebuild.
void AddAccessPage::renderFeatures() {
    if (!m_featuresLayout) return;
    // takeAt() gives up the layout item but leaves its widget a child of the box. Both must be
    // deleted, or the old check boxes would stay visible under the new ones.
    while (QLayoutItem *item = m_featuresLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_featuresBox->setVisible(!m_assignable.isEmpty());
    if (m_assignable.isEmpty()) return;
    const auto l10n = m_context.localizations();
    m_featuresLayout->addWidget(
        platform::boldLabel(l10n->text(QStringLiteral("Dozvole"), QStringLiteral("Permissions"))));
    for (auto it = m_assignable.cbegin(); it != m_assignable.cend(); ++it) {
        // A feature can be in the map with false; it is then left out of the form.
        if (!it.value()) continue;
        auto *check = new QCheckBox(GrantedFeatureKey::label(it.key(), *l10n));
        check->setObjectName(QStringLiteral("addAccessFeature:") + it.key());
        check->setChecked(m_selected.value(it.key(), false));
        // The handler runs long after this loop, when the iterator is gone and the map may have
        // been replaced, so it needs its own copy of the key.
        const QString key = it.key();
        connect(check, &QCheckBox::toggled, this, [this, key](bool on) { m_selected[key] = on; });
        m_featuresLayout->addWidget(check);
    }
}

// Clears the list and draws one of four states: progress, error, the empty notice or the table. It
// is called for the first drawing and again after each load.
void AddAccessPage::renderList() {
    if (!m_listLayout) return;
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        // A nested layout does not delete the widgets placed in it, so they are taken out first.
        // The layout is itself the item, so deleting the item below removes it too.
        if (item->layout()) {
            while (QLayoutItem *inner = item->layout()->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item->widget();
        delete item;
    }
    const auto l10n = m_context.localizations();
    // Without rows the load has either failed or not ended yet, and the error text tells the two
    // apart. An empty list is a different case: it loaded and holds nobody.
    if (!m_rows) {
        if (!m_listError.isEmpty()) {
            QLabel *error = platform::plainLabel(l10n->text(QStringLiteral("Greška pri učitavanju pristupa: "),
                                                            QStringLiteral("Error loading access: ")) +
                                                     m_listError,
                                                 QStringLiteral("addAccessListError"));
            platform::setRole(error, QStringLiteral("error"));
            m_listLayout->addWidget(error);
        } else {
            auto *progress = new platform::CircularProgress(24);
            progress->setObjectName(QStringLiteral("addAccessListProgress"));
            m_listLayout->addWidget(progress, 0, Qt::AlignCenter);
        }
        return;
    }
    if (m_rows->isEmpty()) {
        m_listLayout->addWidget(mutedLabel(l10n->text(QStringLiteral("Trenutno niko nema pristup ovoj lokaciji."),
                                                      QStringLiteral("Currently nobody has access to this location.")),
                                           13, QStringLiteral("addAccessListEmpty")));
        return;
    }
    auto *grid = new QWidget;
    auto *table = new QGridLayout(grid);
    table->setContentsMargins(0, 0, 0, 0);
    table->setHorizontalSpacing(12);
    table->setVerticalSpacing(10);
    // The four text columns share the spare width as 3:2:2:2, so 900 px would split into 300 and
    // three times 200 if the contents fit. The fifth column does not stretch and keeps at least
    // 112 px for the buttons.
    for (int c = 0; c < 4; ++c) table->setColumnStretch(c, c == 0 ? 3 : 2);
    table->setColumnMinimumWidth(4, 112);
    const QStringList heads{QStringLiteral("Korisnik"), QStringLiteral("Uloga"), QStringLiteral("Status"),
                            QStringLiteral("Pristupi")};
    // Row 0 holds the headings, so people start at row 1. The column of buttons has no heading.
    for (int c = 0; c < heads.size(); ++c) table->addWidget(mutedLabel(heads[c], 12), 0, c);
    int r = 1;
    QPointer<AddAccessPage> self(this);
    for (const AccessUserVm &row : *m_rows) {
        auto *user = new QWidget;
        auto *userColumn = new QVBoxLayout(user);
        userColumn->setContentsMargins(0, 0, 0, 0);
        userColumn->setSpacing(1);
        QLabel *name = platform::boldLabel(row.displayName(), QStringLiteral("accessName:") + row.email);
        name->setStyleSheet(QStringLiteral("color: %1;").arg(css(HomeSimplePalette::of().text)));
        userColumn->addWidget(name);
        userColumn->addWidget(mutedLabel(row.email, 11));
        if (!row.phone.isEmpty()) userColumn->addWidget(mutedLabel(row.phone, 11));
        table->addWidget(user, r, 0);
        table->addWidget(textLabel(OwnerRoleLabel::label(row.role, *l10n), QStringLiteral("accessRole:") + row.email),
                         r, 1);
        table->addWidget(textLabel(row.active ? l10n->text(QStringLiteral("Aktivno"), QStringLiteral("Active"))
                                              : l10n->text(QStringLiteral("Neaktivno"), QStringLiteral("Inactive")),
                                   QStringLiteral("accessStatus:") + row.email),
                         r, 2);
        table->addWidget(new FeatureChips(row.grantedFeatures, *l10n), r, 3);

        auto *actions = new QHBoxLayout;
        actions->setSpacing(2);
        auto *edit = new QToolButton;
        edit->setObjectName(QStringLiteral("accessEdit:") + row.email);
        edit->setIcon(platform::materialIcon(QStringLiteral("edit")));
        edit->setToolTip(l10n->text(QStringLiteral("Uredi"), QStringLiteral("Edit")));
        // The row is captured by value, because a refresh replaces m_rows while a handler or the
        // sheet it opened may still need the person's data.
        connect(edit, &QToolButton::clicked, this, [self, row] {
            if (self) platform::startDetached(self->openEditSheet(row), QStringLiteral("Editing an access entry"));
        });
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("accessDelete:") + row.email);
        remove->setIcon(platform::materialIcon(QStringLiteral("delete"), HomeSimplePalette::of().error));
        remove->setToolTip(l10n->text(QStringLiteral("Ukloni"), QStringLiteral("Remove")));
        // Passes the path stored in the entry and not the page's normalized one, so the repository
        // is asked about the entry as it was written.
        connect(remove, &QToolButton::clicked, this, [self, row] {
            if (self)
                platform::startDetached(self->confirmDelete(row.businessPath, row.email, row.displayName()),
                                        QStringLiteral("Removing an access entry"));
        });
        auto *toggle = new platform::Switch;
        toggle->setObjectName(QStringLiteral("accessSwitch:") + row.email);
        toggle->setChecked(row.active);
        // The switch shows the stored state; turning it opens the sheet, which changes it.
        connect(toggle, &QAbstractButton::clicked, this, [self, toggle, row] {
            // By the time clicked arrives the switch has already flipped itself, so it is put back
            // first. setChecked() does not emit clicked, so this cannot start the handler again.
            toggle->setChecked(row.active);
            if (self) platform::startDetached(self->openEditSheet(row), QStringLiteral("Editing an access entry"));
        });
        actions->addWidget(edit);
        actions->addWidget(remove);
        actions->addWidget(toggle);
        table->addLayout(actions, r, 4);
        ++r;
    }
    m_listLayout->addWidget(grid);
}

// Checks the e-mail and both names and shows or hides the message under each. The phone number may
// stay empty and is not checked, and the role always comes from the fixed choices.
bool AddAccessPage::validate() {
    const auto l10n = m_context.localizations();
    // An empty message means the field is fine: the label is hidden, which also clears a message
    // from an earlier attempt, and the result is true.
    auto show = [this](QLineEdit *edit, const QString &message) {
        QLabel *error = m_errors.value(edit);
        error->setText(message);
        error->setVisible(!message.isEmpty());
        return message.isEmpty();
    };
    const QString email = m_email->text().trimmed();
    QString emailProblem;
    // The empty case has its own message. Otherwise the normalized address is tested, since that
    // is the form submit() sends.
    if (email.isEmpty()) emailProblem = l10n->text(QStringLiteral("Unesi email"), QStringLiteral("Enter an email"));
    else if (!OwnerAccessRepository::isValidEmail(OwnerAccessRepository::normalizeEmail(email)))
        emailProblem = l10n->text(QStringLiteral("Neispravan email"), QStringLiteral("Invalid email"));
    bool ok = show(m_email, emailProblem);
    // show() stands to the left of && on purpose. With ok first, a bad e-mail would skip the call,
    // and the messages under the names would not be brought up to date.
    ok = show(m_first, m_first->text().trimmed().isEmpty()
                           ? l10n->text(QStringLiteral("Unesi ime"), QStringLiteral("Enter a first name"))
                           : QString()) &&
         ok;
    ok = show(m_last, m_last->text().trimmed().isEmpty()
                          ? l10n->text(QStringLiteral("Unesi prezime"), QStringLiteral("Enter a last name"))
                          : QString()) &&
         ok;
    return ok;
}

// Called after a successful save, when validate() has already hidden the error lines, so they need
// no clearing here.
void AddAccessPage::resetForm() {
    m_email->clear();
    m_first->clear();
    m_last->clear();
    m_phone->clear();
    m_role = core::OwnerRole::employee();
    m_roleBox->setCurrentIndex(m_roleBox->findData(m_role));
    m_active->setChecked(true);
    // Each offered feature is ticked again for the next person, since the offered ones are those
    // with true in m_assignable.
    m_selected = m_assignable;
    renderFeatures();
}

QCoro::Task<> AddAccessPage::loadAssignableFeatures() {
    QPointer<AddAccessPage> self(this);
    m_loadingFeatures = true;
    // The repository and the address are locals of the coroutine, so they stay alive while the
    // load is suspended.
    const OwnerAccessRepository repo(m_context.firestore());
    const QString email = signedInEmail();
    const AssignableFeatures features = co_await repo.loadAssignableFeatures(email);
    // The page may have been closed during the wait. The guard is a local of the coroutine and can
    // still be read then, while the members cannot.
    if (!self) co_return;
    m_loadingFeatures = false;
    // Nothing the user ticked is lost by replacing both maps, because the boxes are not shown
    // before this first load has ended.
    m_assignable = features.assignable;
    m_selected = features.selected;
    renderFeatures();
    // A sheet opened before they were known has waited for them to save.
    if (m_editSheet) m_editSheet->setAssignableFeatures(m_assignable);
}

QCoro::Task<> AddAccessPage::refreshAccessList() {
    QPointer<AddAccessPage> self(this);
    // The list is not redrawn here, so the old rows stay visible and usable until the new ones
    // have arrived.
    m_loadingList = true;
    const OwnerAccessRepository repo(m_context.firestore());
    const QString path = businessPath();
    auto loading = repo.loadAccessUsers(path);
    // outcomeOf catches a failure and returns it beside the value, so a failed load ends as a
    // message in the list and not as an exception.
    const platform::Outcome<QList<AccessUserVm>> loaded = co_await platform::outcomeOf(std::move(loading));
    if (!self) co_return;
    m_loadingList = false;
    // Rows and error are replaced together, so the error of an earlier load does not outlast a
    // good one.
    m_rows = loaded.value;
    m_listError = loaded.failure.value_or(QString());
    renderList();
}

QCoro::Task<> AddAccessPage::submit() {
    // m_saving is tested first and set before the first wait, so a second click during a save
    // returns here without validating again or sending a second request.
    if (m_saving || !validate()) co_return;
    QPointer<AddAccessPage> self(this);
    m_saving = true;
    platform::setButtonBusy(m_save, true);
    // The form is copied into the request before the wait, so typing during the save does not
    // change what is sent.
    AddAccessRequest request;
    request.email = OwnerAccessRepository::normalizeEmail(m_email->text());
    request.firstName = m_first->text().trimmed();
    request.lastName = m_last->text().trimmed();
    request.phone = m_phone->text().trimmed();
    request.role = m_role;
    request.active = m_active->isChecked();
    request.grantedFeatures = OwnerAccessRepository::sanitizeGrantedFeatures(m_assignable, m_selected);
    request.businessPath = businessPath();
    request.businessDisplayName = m_store.effectiveDisplayName();
    request.businessFlow = m_store.flow;
    request.callerEmail = signedInEmail();
    const auto l10n = m_context.localizations();
    const OwnerAccessRepository repo(m_context.firestore());
    auto adding = repo.addAccess(request);
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(adding), platform::FailureText::Message);
    if (!self) co_return;
    // Flag and button are released before the result is looked at. After a failure the form is
    // still filled in and can be sent again as it is.
    m_saving = false;
    platform::setButtonBusy(m_save, false);
    if (failure) {
        platform::Snackbar::show(this, l10n->text(QStringLiteral("Greška: "), QStringLiteral("Error: ")) + *failure);
        co_return;
    }
    resetForm();
    // Four texts in place of the usual pair, because the wording differs: the first says "dodan",
    // the last two "dodat".
    const Texts added{QStringLiteral("Pristup je uspješno dodan."), QStringLiteral("Access added successfully."),
                      QStringLiteral("Pristup je uspješno dodat."), QStringLiteral("Pristup je uspješno dodat.")};
    platform::Snackbar::show(this, l10n->text(added));
    co_await refreshAccessList();
}

// The person is taken by value, so the data lives in the coroutine for as long as the sheet is
// open, whatever happens to the list behind it.
QCoro::Task<> AddAccessPage::openEditSheet(AccessUserVm user) {
    QPointer<AddAccessPage> self(this);
    auto *sheet = new EditAccessSheet(m_context, user, m_assignable, m_store.flow, m_store.effectiveDisplayName());
    // Kept so that a feature load ending later can reach the open sheet, which was given
    // m_assignable as it stood at this moment.
    m_editSheet = sheet;
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.transparent = true;  // the sheet draws the kit's frame
    const QVariant result = co_await platform::showSheet(this, sheet, options);
    // Just a result of true leads to a reload. A sheet closed with no result gives an invalid
    // value, which does not equal true, and the list stays as it is.
    if (!self || result != QVariant(true)) co_return;
    co_await refreshAccessList();
}

// Asks first, removes the entry once confirmed and then reloads the list. The three texts are
// copies, because the row they came from may be rebuilt while the question is open.
QCoro::Task<> AddAccessPage::confirmDelete(QString path, QString email, QString label) {
    QPointer<AddAccessPage> self(this);
    const auto l10n = m_context.localizations();
    const QString title = l10n->text(QStringLiteral("Ukloni pristup"), QStringLiteral("Remove access"));
    const QString question = l10n->text(QStringLiteral("Da li želiš ukloniti pristup za "),
                                        QStringLiteral("Do you want to remove access for ")) +
                             label + QLatin1Char('?');
    const QString cancel = l10n->text(QStringLiteral("Otkaži"), QStringLiteral("Cancel"));
    const QString confirm = l10n->text(QStringLiteral("Ukloni"), QStringLiteral("Remove"));
    const bool yes = co_await platform::showConfirm(this, title, question, cancel, confirm, true);
    // The guard comes first: if the page went away with the dialog, the answer no longer counts
    // and nothing is removed.
    if (!self || !yes) co_return;
    const OwnerAccessRepository repo(m_context.firestore());
    // Read after the answer, so it names whoever is signed in when the removal is sent.
    const QString caller = signedInEmail();
    auto removing = repo.removeAccess(path, email, caller);
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(removing), platform::FailureText::Message);
    if (!self) co_return;
    // A failed removal shows the message and skips the reload, so the row stays in the list and
    // the removal can be tried again.
    if (failure) {
        platform::Snackbar::show(this, l10n->text(QStringLiteral("Greška: "), QStringLiteral("Error: ")) + *failure);
        co_return;
    }
    platform::Snackbar::show(this,
                             l10n->text(QStringLiteral("Pristup je uklonjen."), QStringLiteral("Access removed.")));
    co_await refreshAccessList();
}

}  // namespace home
