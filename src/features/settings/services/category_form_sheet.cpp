/*
 * Builds the category form and runs its two writes, saving and deleting, through callbacks
 * supplied by the opener. Both follow the same path: refuse to start while a write is running,
 * mark the sheet busy, await the callback, then close on success or show the failure and unlock
 * the sheet. Because the sheet can be destroyed during an await, each coroutine holds a QPointer
 * to it and checks that before touching a member again.
 */
#include "features/settings/services/category_form_sheet.h"

#include "features/settings/services/catalog_editor_views.h"
#include "features/settings/services/service_form_rules.h"
#include "features/settings/services/write_failure.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/app_error.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace settings {

using platform::plainLabel;

namespace {}  // namespace

// The presence of a name decides the mode, not its content: an empty but present name still gives
// an edit sheet. The name is read again further down to fill the field, so it must not be moved
// from in the initialiser list.
CategoryFormSheet::CategoryFormSheet(std::shared_ptr<const l10n::AppLocalizations> l10n, std::optional<QString> name,
                                     QString id, bool isActive, SaveCallback onSave, DeleteCallback onDelete,
                                     QWidget *parent)
    : QFrame(parent),
      m_l10n(std::move(l10n)),
      m_editMode(name.has_value()),
      m_id(std::move(id)),
      m_isActive(isActive),
      m_onSave(std::move(onSave)),
      m_onDelete(std::move(onDelete)) {
    setObjectName(QStringLiteral("categoryFormSheet"));
    const detail::SheetUi ui = detail::SheetUi::fromTheme();
    platform::setRole(this, QStringLiteral("formSheet"));
    setMinimumWidth(520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    // Shared by the callbacks below, which become no-ops once the sheet is gone.
    const QPointer<CategoryFormSheet> self(this);
    layout->addWidget(
        new detail::SheetHeader(ui, detail::SheetKind::Category,
                                m_editMode ? t(QStringLiteral("Uredi kategoriju"), QStringLiteral("Edit category"))
                                           : t(QStringLiteral("Dodaj kategoriju"), QStringLiteral("Add category")),
                                t(QString::fromUtf8("Kategorije služe za pregledniju organizaciju usluga."),
                                  QStringLiteral("Categories help organize services more clearly.")),
                                [self] {
                                    if (self) self->closeSheet();
                                }));

    QLabel *section = plainLabel(t(QStringLiteral("Osnovni podaci"), QStringLiteral("Basic information")));
    QFont bold = section->font();
    bold.setBold(true);
    section->setFont(bold);
    layout->addWidget(section);
    layout->addWidget(plainLabel(t(QStringLiteral("Naziv kategorije"), QStringLiteral("Category name"))));
    m_name = new QLineEdit(name.value_or(QString()));
    m_name->setObjectName(QStringLiteral("categoryNameField"));
    m_name->setPlaceholderText(t(QStringLiteral("npr. Kosa"), QStringLiteral("e.g. Hair")));
    // Enter takes the same route as the save button, so the name check and the guard against a
    // second write apply to both.
    connect(m_name, &QLineEdit::returnPressed, this, [self] {
        if (self) self->save();
    });
    layout->addWidget(new detail::FieldShell(ui, detail::SheetKind::Category, m_name));
    m_nameError = plainLabel(QString(), QStringLiteral("categoryNameError"));
    platform::setRole(m_nameError, QStringLiteral("error"));
    m_nameError->hide();
    layout->addWidget(m_nameError);

    // The toggle writes straight into m_isActive, and save() reads that field rather than the
    // switch. Code that changes the switch by another route must keep the field in step.
    auto *activeCard = new detail::ToggleCard(
        ui, m_isActive, t(QStringLiteral("Aktivna usluga"), QStringLiteral("Active service")),
        QString::fromUtf8("Ako je isključena, kategorija i njene usluge neće biti prikazane klijentima."),
        [self](bool on) {
            if (self) self->m_isActive = on;
        });
    m_active = activeCard->toggle();
    m_active->setObjectName(QStringLiteral("categoryActive"));
    layout->addWidget(activeCard);

    m_saveButton = new QPushButton(m_editMode ? t(QString::fromUtf8("Sačuvaj izmjene"), QStringLiteral("Save changes"))
                                              : t(QStringLiteral("Dodaj kategoriju"), QStringLiteral("Add category")));
    m_saveButton->setObjectName(QStringLiteral("categorySave"));
    m_saveButton->setMinimumHeight(52);
    platform::setButtonVariant(m_saveButton, QStringLiteral("filled"));
    connect(m_saveButton, &QPushButton::clicked, this, [self] {
        if (self) self->save();
    });
    layout->addWidget(m_saveButton);
    // In every other case m_deleteButton stays null, which is why setSaving() tests it before use.
    if (m_editMode && m_onDelete) {
        m_deleteButton = new QPushButton(QString::fromUtf8("Obriši kategoriju"));
        m_deleteButton->setObjectName(QStringLiteral("categoryDelete"));
        m_deleteButton->setMinimumHeight(52);
        platform::setButtonVariant(m_deleteButton, QStringLiteral("dangerOutlined"));
        connect(m_deleteButton, &QPushButton::clicked, this, [self] {
            // A click handler cannot await, so the task is handed over to run on its own, with a
            // label for it.
            if (self) platform::startDetached(self->deleteItem(), QStringLiteral("Delete item"));
        });
        layout->addWidget(m_deleteButton);
    }
}

// The sheet is handed to the overlay, and this task finishes when the overlay's own task does. It
// carries no result, since the outcome has already gone through the callbacks.
QCoro::Task<> CategoryFormSheet::open(QWidget *context, CategoryFormSheet *sheet) {
    platform::ModalOptions options = platform::ModalOptions::sheet();
    options.transparent = true;
    options.objectName = QStringLiteral("categoryFormOverlay");
    auto shown = platform::showSheet(context, sheet, options);
    co_await std::move(shown);
}

// Without a localisation object the first text is used, so the sheet also works with a null
// m_l10n.
QString CategoryFormSheet::t(const QString &bs, const QString &en) const { return m_l10n ? m_l10n->text(bs, en) : bs; }

// The flag is what blocks a second save or delete; the button states only make it visible. Enter
// in the name field bypasses the buttons, so the flag cannot be dropped in favour of disabling
// them.
void CategoryFormSheet::setSaving(bool saving) {
    m_saving = saving;
    platform::setButtonBusy(m_saveButton, saving);
    if (m_deleteButton) m_deleteButton->setEnabled(!saving);
}

void CategoryFormSheet::closeSheet() {
    // A sheet shown without an overlay has nothing around it to close, so it closes itself
    // instead.
    if (!platform::ModalOverlay::closeOverlayOf(this)) close();
}

QCoro::Task<> CategoryFormSheet::save() {
    if (m_saving) co_return;
    const std::optional<QString> problem = categoryNameError(m_name->text(), m_l10n.get());
    // Also runs when the name is valid, which clears and hides the message left by an earlier
    // attempt.
    m_nameError->setText(problem.value_or(QString()));
    m_nameError->setVisible(problem.has_value());
    if (problem) co_return;
    const QPointer<CategoryFormSheet> self(this);
    setSaving(true);
    // Name and flag are copied at this moment, so typing or toggling while the write runs does not
    // change what is stored. The name is trimmed here: " Kosa " is saved as "Kosa".
    const std::function<QCoro::Task<>()> write = [this, name = m_name->text().trimmed(), active = m_isActive] {
        return m_onSave(name, active);
    };
    // The outcome comes back as an optional text: no value means the write succeeded, a value is
    // the message to show.
    auto writing = detail::failureOf(write);
    const std::optional<QString> failure = co_await std::move(writing);
    if (!self) co_return;
    if (!failure) {
        closeSheet();
        co_return;
    }
    // The sheet stays open with the input intact, and clearing the busy state lets the owner try
    // again.
    platform::Snackbar::show(this, t(QString::fromUtf8("Greška: "), QStringLiteral("Error: ")) + *failure);
    setSaving(false);
}

// Asks for confirmation before anything is marked busy, so declining leaves the sheet as it was.
QCoro::Task<> CategoryFormSheet::deleteItem() {
    if (!m_onDelete || m_saving) co_return;
    const QPointer<CategoryFormSheet> self(this);
    // The question names the text now in the field, which may differ from the stored name if the
    // owner has edited it without saving.
    const QString text =
        QString::fromUtf8("Kategorija \"%1\" i sve usluge unutar nje će biti obrisane.").arg(m_name->text().trimmed());
    QPointer<QWidget> context(this);
    auto asking = platform::showConfirm(context, QStringLiteral("Obrisati kategoriju?"), text,
                                        QStringLiteral("Odustani"), QString::fromUtf8("Obriši"), true);
    const bool confirmed = co_await std::move(asking);
    // The pointer is tested first because the sheet may have gone while the question was open.
    if (!self || !confirmed) co_return;
    setSaving(true);
    // A copy of the callback lives in the coroutine, so it stays valid even if the sheet and its
    // member are destroyed during the write.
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

}  // namespace settings
