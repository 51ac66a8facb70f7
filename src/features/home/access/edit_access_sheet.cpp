/*
 * Builds a form from one person's stored access entry and writes the edited values back through
 * OwnerAccessRepository. The role and the feature ticks are kept in m_role and m_features as the
 * user changes them, while the names, the phone and the active switch are read from their widgets
 * when save() runs. setAssignableFeatures() rebuilds the permission boxes and can be called again
 * once the grantable features arrive; an empty map keeps saving blocked. A successful save closes
 * the overlay with true, and a failed one leaves the sheet open with its input.
 */
#include "features/home/access/edit_access_sheet.h"

#include "core/app_context.h"
#include "features/home/access/owner_access_repository.h"
#include "features/home/home_simple_ui.h"
#include "l10n/app_localizations.h"
#include "platform/auth/auth_client.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"

#include <QtCore/QPointer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace home {

// m_role is initialised from m_user, not from the moved-from parameter, which relies on m_user
// being declared before m_role in the header.
EditAccessSheet::EditAccessSheet(core::AppContext &context, AccessUserVm user, FeatureMap assignableFeatures,
                                 QString flow, QString displayName, QWidget *parent)
    : QWidget(parent),
      m_context(context),
      m_user(std::move(user)),
      m_assignable(std::move(assignableFeatures)),
      m_flow(std::move(flow)),
      m_displayName(std::move(displayName)),
      m_role(m_user.role) {
    setObjectName(QStringLiteral("EditAccessSheet"));
    const auto l10n = context.localizations();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QLabel *title = platform::boldLabel(l10n->text(QStringLiteral("Uredi pristup"), QStringLiteral("Edit access")),
                                        QStringLiteral("editAccessTitle"));
    platform::setRole(title, QStringLiteral("paneTitle"));
    column->addWidget(title);
    QLabel *email = platform::plainLabel(m_user.email, QStringLiteral("editAccessEmail"));
    platform::setRole(email, QStringLiteral("sheetMuted"));
    column->addWidget(email);

    auto field = [&](const QString &value, const QString &label, const QString &name) {
        auto *edit = new QLineEdit(value);
        edit->setObjectName(name);
        homeInputDecoration(label).applyTo(edit);
        // A person who works for other businesses too keeps the own name and phone.
        edit->setReadOnly(m_user.hasOtherBusinesses);
        column->addWidget(homeInputDecoration(label).withLabel(edit));
        return edit;
    };
    m_first = field(m_user.firstName, l10n->text(QStringLiteral("Ime"), QStringLiteral("First name")),
                    QStringLiteral("editAccessFirstName"));
    m_last = field(m_user.lastName, l10n->text(QStringLiteral("Prezime"), QStringLiteral("Last name")),
                   QStringLiteral("editAccessLastName"));
    m_phone = field(m_user.phone, l10n->text(QStringLiteral("Broj telefona"), QStringLiteral("Phone number")),
                    QStringLiteral("editAccessPhone"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    if (m_user.hasOtherBusinesses) {
        QLabel *note = platform::plainLabel(
            l10n->text(
                QStringLiteral("Ova osoba ima pristup i drugim lokacijama: ime i telefon se ovdje ne mijenjaju."),
                QStringLiteral("This person also has access to other locations: name and phone are not changed here.")),
            QStringLiteral("editAccessOtherBusinesses"));
        platform::setRole(note, QStringLiteral("sheetMutedSmall"));
        column->addWidget(note);
    }

    m_roleBox = new QComboBox;
    m_roleBox->setObjectName(QStringLiteral("editAccessRole"));
    for (const QString &role : OwnerRoleLabel::choices()) m_roleBox->addItem(OwnerRoleLabel::label(role, *l10n), role);
    m_roleBox->setCurrentIndex(m_roleBox->findData(m_role));  // -1 for a role outside the four
    // activated fires only for a choice made by the user, so a role outside the list stays in
    // m_role and is saved unchanged until another one is picked.
    connect(m_roleBox, &QComboBox::activated, this,
            [this](int index) { m_role = m_roleBox->itemData(index).toString(); });
    column->addWidget(
        homeInputDecoration(l10n->text(QStringLiteral("Uloga"), QStringLiteral("Role"))).withLabel(m_roleBox));

    auto *activeRow = new QHBoxLayout;
    QLabel *activeLabel =
        platform::plainLabel(l10n->text(QStringLiteral("Aktivan pristup"), QStringLiteral("Active access")));
    activeRow->addWidget(activeLabel, 1);
    m_active = new platform::Switch;
    m_active->setObjectName(QStringLiteral("editAccessActive"));
    m_active->setChecked(m_user.active);
    activeRow->addWidget(m_active);
    column->addLayout(activeRow);

    m_permissions = new QWidget;
    m_permissions->setObjectName(QStringLiteral("editAccessPermissions"));
    auto *permissions = new QVBoxLayout(m_permissions);
    permissions->setContentsMargins(0, 0, 0, 0);
    permissions->setSpacing(10);
    column->addWidget(m_permissions);

    m_save = new QPushButton(l10n->text(QStringLiteral("Sačuvaj izmjene"), QStringLiteral("Save changes")));
    m_save->setObjectName(QStringLiteral("editAccessSave"));
    m_save->setMinimumHeight(42);
    connect(m_save, &QPushButton::clicked, this,
            [this] { platform::startDetached(save(), QStringLiteral("Saving an access entry")); });
    column->addWidget(m_save);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new HomeSheetFrame(body));
    // Has to come last: it fills the layout of m_permissions and sets the state of m_save, and
    // neither pointer has a value before the lines above.
    setAssignableFeatures(m_assignable);
}

// Rebuilds m_features from the grants in m_user, limited to features whose assignable value is
// true. With assignable {calendar: true, finance: false, reports: true} and grants {calendar:
// true, finance: true}, the result is {calendar: true, reports: false}: finance gets neither a box
// nor an entry in the saved request. Each call starts again from m_user, so ticks made before it
// are not carried over.
void EditAccessSheet::setAssignableFeatures(FeatureMap assignableFeatures) {
    m_assignable = std::move(assignableFeatures);
    m_features.clear();
    for (auto it = m_assignable.cbegin(); it != m_assignable.cend(); ++it)
        if (it.value()) m_features.insert(it.key(), m_user.grantedFeatures.value(it.key(), false));
    // Only direct children are listed, because each one deletes its own children; a recursive
    // search would delete those twice. Deleting a widget also takes it out of the layout.
    qDeleteAll(m_permissions->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    m_checks.clear();
    m_permissions->setVisible(!m_assignable.isEmpty());
    auto *column = static_cast<QVBoxLayout *>(m_permissions->layout());
    if (!m_assignable.isEmpty()) {
        const auto l10n = m_context.localizations();
        column->addWidget(platform::boldLabel(l10n->text(QStringLiteral("Dozvole"), QStringLiteral("Permissions"))));
        for (auto it = m_features.cbegin(); it != m_features.cend(); ++it) {
            auto *check = new QCheckBox(GrantedFeatureKey::label(it.key(), *l10n));
            check->setObjectName(QStringLiteral("editAccessFeature:") + it.key());
            check->setChecked(it.value());
            // The key is copied into the lambda because the iterator does not outlive this loop.
            const QString key = it.key();
            connect(check, &QCheckBox::toggled, this, [this, key](bool on) { m_features[key] = on; });
            column->addWidget(check);
            m_checks.insert(key, check);
        }
    }
    // Passes the current state on unchanged: a map that arrives during a save leaves the button
    // busy, and otherwise the button is enabled or disabled to match the new map.
    setSaving(m_saving);
}

void EditAccessSheet::setSaving(bool saving) {
    m_saving = saving;
    platform::setButtonBusy(m_save, saving);
    // Until the grantable features are known a save would store none of the person's grants.
    if (!saving) m_save->setEnabled(!m_assignable.isEmpty());
}

QCoro::Task<> EditAccessSheet::save() {
    // Nothing suspends between this test and setSaving(true), so a second click during a save ends
    // here.
    if (m_saving || m_assignable.isEmpty()) co_return;
    // The sheet can be destroyed while the request is running, so this guarded pointer is tested
    // after co_await before any member is touched.
    QPointer<EditAccessSheet> self(this);
    setSaving(true);
    EditAccessRequest request;
    request.user = m_user;
    request.firstName = m_first->text().trimmed();
    request.lastName = m_last->text().trimmed();
    request.phone = m_phone->text().trimmed();
    request.role = m_role;
    request.active = m_active->isChecked();
    request.grantedFeatures = m_features;
    request.flow = m_flow;
    request.displayName = m_displayName;
    const auto user = m_context.auth().currentUser();
    request.callerEmail = OwnerAccessRepository::normalizeEmail(user ? user->email : QString());
    const auto l10n = m_context.localizations();
    // repo and request live in the coroutine frame and stay valid while the edit is awaited.
    const OwnerAccessRepository repo(m_context.firestore());
    auto editing = repo.editAccess(request);
    // Empty on success, otherwise the text shown after the error prefix.
    const std::optional<QString> failure =
        co_await platform::failureOf(std::move(editing), platform::FailureText::Message);
    if (!self) co_return;
    setSaving(false);
    // The success message goes on the window because the sheet closes right after it, whereas an
    // error is shown on the sheet, which stays open.
    QWidget *window = platform::ModalOverlay::rootWindowOf(this);
    if (failure) {
        platform::Snackbar::show(this, l10n->text(QStringLiteral("Greška: "), QStringLiteral("Error: ")) + *failure);
        co_return;
    }
    platform::Snackbar::show(window,
                             l10n->text(QStringLiteral("Pristup je ažuriran."), QStringLiteral("Access updated.")));
    platform::ModalOverlay::closeOverlayOf(this, true);
}

}  // namespace home
