/*
 * Lists the inventory categories and lets the user add, edit, delete and reorder them.
 * InventoryScreen::refresh() turns the controller's inventory into rows, whose callbacks open the
 * editor or start a delete; the controller does the writing, and its changed signal leads back to
 * refresh(). InventoryItemDialog works on its own copy of one category and gives it back through
 * result(), so the controller hears of an edit only after the dialog has closed with a complete
 * form.
 */
#include "features/settings/services/inventory_screen.h"

#include "core/app_context.h"
#include "features/settings/services/catalog_editor_state.h"
#include "features/settings/services/catalog_form_dialog.h"
#include "features/settings/services/catalog_ids.h"
#include "features/settings/services/catalog_list_frame.h"
#include "features/settings/services/service_form_rules.h"
#include "features/settings/services/services_controller.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/reorderable_list.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings {

using platform::plainLabel;

InventoryItemDialog::InventoryItemDialog(const std::optional<ServiceResourceField> &field, QWidget *parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("inventoryItemDialog"));
    setFixedWidth(640);
    const InventoryItemDialogState s = InventoryItemDialogState::initial(field);
    // The type and the options are working copies: the widgets write into them and result() reads
    // them. The name has no such copy and is read from its field at the end.
    m_type = s.type;
    m_options = s.options;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(380);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->addWidget(plainLabel(QStringLiteral("Naziv kategorije")));
    m_label = new QLineEdit(s.label);
    m_label->setObjectName(QStringLiteral("inventoryLabelField"));
    m_label->setPlaceholderText(QStringLiteral("npr. Farba ili Postotak oksidanta"));
    layout->addWidget(m_label);
    layout->addWidget(plainLabel(QStringLiteral("Tip")));
    m_typeBox = new QComboBox;
    m_typeBox->setObjectName(QStringLiteral("inventoryType"));
    m_typeBox->addItem(QStringLiteral("Lista"), QStringLiteral("select"));
    m_typeBox->addItem(QStringLiteral("Tekst"), QStringLiteral("text"));
    m_typeBox->addItem(QStringLiteral("Podkategorija"), QStringLiteral("subcategory"));
    const int at = m_typeBox->findData(m_type);
    // findData gives -1 for a type that is not in the box. The box then shows entry 1, "Tekst",
    // but m_type keeps the stored value until the user picks an entry, so a save without a pick
    // returns the type unchanged.
    m_typeBox->setCurrentIndex(at < 0 ? 1 : at);
    const QPointer<InventoryItemDialog> self(this);
    // activated reports only a choice made by the user, so the setCurrentIndex above does not
    // overwrite m_type.
    connect(m_typeBox, &QComboBox::activated, this, [self](int index) {
        if (!self) return;
        self->m_type = self->m_typeBox->itemData(index).toString();
        self->rebuildOptions();
    });
    layout->addWidget(m_typeBox);
    m_optionsArea = new QVBoxLayout;
    layout->addLayout(m_optionsArea);
    layout->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    rebuildOptions();
}

// Builds the option rows anew from m_options, since the numbers and object names depend on
// position: after the first of three is removed, "Stavka 2" has to become "Stavka 1".
void InventoryItemDialog::rebuildOptions() {
    if (m_optionsHost) {
        m_optionsArea->removeWidget(m_optionsHost);
        // Hidden at once because the deletion waits for the event loop, and the old rows would
        // otherwise still show beside the new ones.
        m_optionsHost->hide();
        m_optionsHost->deleteLater();
    }
    m_optionsHost = new QWidget;
    // Added before the type is checked, so the other types get an empty host and the next rebuild
    // finds the current one to replace.
    m_optionsArea->addWidget(m_optionsHost);
    // The options stay while another type is chosen, and come back with "Lista".
    if (m_type != QLatin1String("select")) return;
    auto *layout = new QVBoxLayout(m_optionsHost);
    layout->setContentsMargins(0, 8, 0, 0);
    const QPointer<InventoryItemDialog> self(this);
    for (int i = 0; i < m_options.size(); ++i) {
        // The handlers find their option by id, not by i, because an index stored in a handler
        // could point at another option, or past the end, once the list has changed.
        const QString id = m_options[i].id;
        layout->addWidget(plainLabel(QStringLiteral("Stavka ") + QString::number(i + 1)));
        auto *row = new QHBoxLayout;
        auto *edit = new QLineEdit(m_options[i].label);
        edit->setObjectName(QStringLiteral("inventoryOption_%1").arg(i));
        connect(edit, &QLineEdit::textEdited, this, [self, id](const QString &text) {
            if (!self) return;
            // Typed text goes into m_options at once. A rebuild throws the line edits away, and
            // the new ones are filled from there, so nothing typed is lost.
            for (ServiceResourceOption &o : self->m_options)
                if (o.id == id) o = o.copyWith(text);
        });
        row->addWidget(edit, 1);
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removeInventoryOption_%1").arg(i));
        remove->setIcon(platform::materialIcon(QStringLiteral("close")));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [self, id] {
            if (!self) return;
            // Put off until the click has been delivered, because the rebuild discards the very
            // button that sent it. With the dialog as context, the call is dropped if the dialog
            // is gone by then.
            QTimer::singleShot(0, self, [self, id] {
                if (!self) return;
                for (int k = 0; k < self->m_options.size(); ++k) {
                    if (self->m_options[k].id == id) {
                        self->m_options.removeAt(k);
                        break;
                    }
                }
                self->rebuildOptions();
            });
        });
        row->addWidget(remove);
        layout->addLayout(row);
    }
    auto *add = new QPushButton(platform::materialIcon(QStringLiteral("add")), QStringLiteral("Dodaj stavku"));
    add->setObjectName(QStringLiteral("addInventoryOption"));
    platform::setButtonVariant(add, QStringLiteral("outlined"));
    connect(add, &QPushButton::clicked, this, [self] {
        if (!self) return;
        // The new option needs its id right away, since its row's handlers look it up by that. Its
        // label may stay blank: result() leaves such options out.
        self->m_options.append({deviceMicrosId(QStringLiteral("opt_")), QString()});
        QTimer::singleShot(0, self, [self] {
            if (self) self->rebuildOptions();
        });
    });
    layout->addWidget(add);
}

std::optional<InventoryFormResult> InventoryItemDialog::result() const {
    const QString label = m_label->text().trimmed();
    QList<ServiceResourceOption> kept;
    // Labels are trimmed and blank ones dropped before the checks below: " Crvena ", "" and
    // "Plava" leave two options, while a list with only blank labels counts as having none and is
    // refused.
    for (const ServiceResourceOption &o : m_options) {
        const QString text = o.label.trimmed();
        if (!text.isEmpty()) kept.append(o.copyWith(text));
    }
    if (label.isEmpty()) return std::nullopt;
    if (m_type == QLatin1String("select") && kept.isEmpty()) return std::nullopt;
    // The options go along for the other types too, so those entered under "Lista" are still in
    // the result after a change to "Tekst".
    return InventoryFormResult{label, m_type, kept};
}

QCoro::Task<std::optional<InventoryFormResult>> showInventoryItemDialog(QWidget *context,
                                                                        std::optional<ServiceResourceField> field) {
    const QString title = field ? QStringLiteral("Uredi inventar stavku") : QStringLiteral("Dodaj inventar stavku");
    // Not a coroutine itself: it passes on the task of the form dialog. The width of 688 is 48
    // more than the dialog's fixed 640.
    return detail::showCatalogFormDialog(context, new InventoryItemDialog(field), title,
                                         QStringLiteral("inventoryItemOverlay"), 688);
}

InventoryScreen::InventoryScreen(core::AppContext &context, std::unique_ptr<ServicesController> controller,
                                 QWidget *parent)
    : QWidget(parent), m_context(context), m_controller(std::move(controller)) {
    setObjectName(QStringLiteral("inventoryScreen"));
    const detail::CatalogListFrame frame = detail::buildCatalogListFrame(
        this, QStringLiteral("Asortiman"),
        QString::fromUtf8("Još nema inventar stavki. Dodaj listu ili tekst kategoriju koju ćeš kasnije "
                          "koristiti kroz sablon usluge."),
        QStringLiteral("inventoryEmpty"), QStringLiteral("Dodaj stavku"), QStringLiteral("addInventoryButton"));
    // Has to be set before the refresh() at the end of the constructor, which shows its rows
    // through m_list.
    m_list = detail::CatalogList(frame, QStringLiteral("inventory"));
    const QPointer<InventoryScreen> self(this);
    connect(frame.addButton, &QPushButton::clicked, this, [self] {
        if (self) self->openEditor(std::nullopt);
    });
    // Queued, so the rows, whose own callbacks may have started the change, are not rebuilt while
    // the controller is still signalling it.
    connect(m_controller.get(), &ServicesController::changed, this, &InventoryScreen::refresh, Qt::QueuedConnection);
    refresh();
}

InventoryScreen::~InventoryScreen() {
    if (m_controller) m_controller->dispose();
}

void InventoryScreen::refresh() {
    const QList<ServiceResourceField> fields = inCatalogOrder(m_controller->inventoryDoc().items.values());
    const QPointer<InventoryScreen> self(this);
    // Refers to the local list, so it may be used only while refresh() runs. The edit and delete
    // callbacks in each row live longer and therefore hold their own copies of the field and the
    // id.
    const auto rowAt = [&fields, self](qsizetype index) {
        const ServiceResourceField &field = fields[index];
        const bool select = field.isSelect();
        auto *kind = new platform::Pill(select ? QStringLiteral("Lista") : QStringLiteral("Tekst"));
        kind->setObjectName(QStringLiteral("inventoryKind:") + field.id);
        QList<QWidget *> chips{kind};
        if (select) {
            auto *count = new platform::Pill(QString::number(field.options.size()) + QStringLiteral(" stavki"));
            count->setObjectName(QStringLiteral("inventoryCount:") + field.id);
            chips.append(count);
        }
        const QString id = field.id;
        return detail::CatalogRow{field.id,
                                  field.label,
                                  QStringLiteral("inventoryLabel:") + field.id,
                                  nullptr,
                                  chips,
                                  [self, field] {
                                      if (self) self->openEditor(field);
                                  },
                                  [self, id] {
                                      if (self)
                                          platform::startDetached(self->deleteItem(id), QStringLiteral("Delete item"));
                                  }};
    };
    // There may be no list to connect to. The connection is queued so that drop() runs after the
    // list has finished its own move, as the write it starts can lead to new rows.
    if (auto *list = m_list.show(fields.size(), rowAt))
        connect(list, &platform::ReorderableList::rowMoved, this, &InventoryScreen::drop, Qt::QueuedConnection);
}

void InventoryScreen::drop(int oldIndex, int newIndex) {
    // The list reports positions, while the controller is given ids; m_list translates, as it
    // knows the rows on show.
    auto reorder = m_controller->reorderInventory(m_list.movedIds(oldIndex, newIndex));
    detail::writeQuietly(std::move(reorder));
}

// Takes the field by value, because its id is needed again after the dialog closes, when the row
// that passed it in may already have been replaced.
QCoro::Task<> InventoryScreen::openEditor(std::optional<ServiceResourceField> initial) {
    const QPointer<InventoryScreen> self(this);
    QPointer<QWidget> context(this);
    auto asking = showInventoryItemDialog(context, initial);
    const std::optional<InventoryFormResult> result = co_await std::move(asking);
    // The screen may have been destroyed while the dialog was open, so this stands before the
    // first use of m_controller.
    if (!self || !result) co_return;
    try {
        if (initial) {
            co_await m_controller->updateInventoryItem(initial->id, result->label, result->options, result->type);
        } else {
            // The new id is not needed here, since the row appears through refresh() when the
            // controller signals its change.
            const QString id = co_await m_controller->addInventoryItem(result->label, result->options, result->type);
            Q_UNUSED(id);
        }
    } catch (const std::exception &) {
        // The dialog refuses what the controller would; a failed write leaves the last snapshot shown.
    }
}

QCoro::Task<> InventoryScreen::deleteItem(QString itemId) {
    // The controller is called at once and this function does not suspend, so it no longer uses
    // the screen after returning the task.
    auto removal = m_controller->deleteInventoryItem(std::move(itemId));
    return detail::writeQuietly(std::move(removal));
}

}  // namespace settings
