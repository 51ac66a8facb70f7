/*
 * Shows the equipment list of one business and edits it through a dialog. Rows are rebuilt from
 * the controller's current document whenever the controller or the colour preferences report a
 * change, so the handlers here start writes and leave redrawing to refresh(). An item's data lives
 * in the catalog while its colour lives in the local preferences, keyed by item id and business
 * path. Each edit therefore writes the catalog first and touches the colour only after that has
 * succeeded.
 */
#include "features/settings/services/equipment_screen.h"

#include "core/app_context.h"
#include "core/local/equipment_color_preferences.h"
#include "features/settings/services/catalog_form_dialog.h"
#include "features/settings/services/catalog_list_frame.h"
#include "features/settings/services/service_form_rules.h"
#include "features/settings/services/services_controller.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/reorderable_list.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/business_path.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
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

namespace {

// A round colour swatch, ringed when chosen.
class Swatch : public QAbstractButton {
public:
    // The colour is a 32-bit ARGB value. Its alpha byte counts when painting, so a value with zero
    // alpha draws an invisible disc.
    Swatch(quint32 color, int size, QWidget *parent = nullptr) : QAbstractButton(parent), m_color(color) {
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
    }
    void setRinged(bool ringed) {
        m_ringed = ringed;
        update();
    }
    bool ringed() const { return m_ringed; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The insets leave room for the ring. At size 34 the ring's path is 28 across and the disc
        // 24; with a pen 2.5 wide the ring's inner edge has radius 12.75 against the disc's 12, so
        // a thin gap separates them, and the outer edge stays inside the widget.
        const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(m_color));
        p.drawEllipse(r.adjusted(2, 2, -2, -2));
        if (m_ringed) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(platform::ThemeTokens::current().onSurface, 2.5));
            p.drawEllipse(r);
        }
    }

private:
    quint32 m_color;
    bool m_ringed = false;
};

}  // namespace

// Without an item the form starts with an empty name, capacity 1 and the active switch on. The
// colour comes separately because it is not part of the item.
EquipmentItemDialog::EquipmentItemDialog(const std::optional<ServiceEquipmentItem> &item, quint32 colorInt,
                                         QWidget *parent)
    : QFrame(parent), m_color(colorInt) {
    setObjectName(QStringLiteral("equipmentItemDialog"));
    setFixedWidth(520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plainLabel(QStringLiteral("Naziv pribora")));
    m_name = new QLineEdit(item ? item->name : QString());
    m_name->setObjectName(QStringLiteral("equipmentNameField"));
    m_name->setPlaceholderText(QStringLiteral("npr. Pedikura aparatura"));
    layout->addWidget(m_name);
    layout->addWidget(plainLabel(QStringLiteral("Kapacitet")));
    m_capacity = new QLineEdit(QString::number(item ? item->capacity : 1));
    m_capacity->setObjectName(QStringLiteral("equipmentCapacityField"));
    m_capacity->setPlaceholderText(QStringLiteral("3"));
    layout->addWidget(m_capacity);
    layout->addWidget(plainLabel(QStringLiteral("Boja u kalendaru")));
    auto *swatches = new QHBoxLayout;
    swatches->setSpacing(4);
    const QPointer<EquipmentItemDialog> self(this);
    // Swatches are appended in palette order, and paintRings() relies on that to match a swatch to
    // its colour by index.
    for (const quint32 color : core::EquipmentColorPreferences::palette()) {
        auto *swatch = new Swatch(color, 34);
        swatch->setObjectName(QStringLiteral("equipment-color-option-") + QString::number(color));
        connect(swatch, &QAbstractButton::clicked, this, [self, color] {
            if (!self) return;
            // The choice is kept in m_color alone; the rings are then redrawn from it, which also
            // removes the ring from the previous choice.
            self->m_color = color;
            self->paintRings();
        });
        swatches->addWidget(swatch);
        m_swatches.append(swatch);
    }
    swatches->addStretch(1);
    layout->addLayout(swatches);
    auto *activeRow = new QHBoxLayout;
    activeRow->addWidget(plainLabel(QStringLiteral("Aktivan")), 1);
    m_active = new platform::Switch;
    m_active->setObjectName(QStringLiteral("equipmentActive"));
    m_active->setChecked(item ? item->isActive : true);
    activeRow->addWidget(m_active);
    layout->addLayout(activeRow);
    // Needs the swatches to exist already, so it comes after the loop.
    paintRings();
}

// A current colour that is not in the palette leaves every swatch unringed, yet result() still
// returns it, so editing other fields does not replace it.
void EquipmentItemDialog::paintRings() {
    const QList<quint32> &palette = core::EquipmentColorPreferences::palette();
    for (int i = 0; i < m_swatches.size(); ++i)
        static_cast<Swatch *>(m_swatches[i])->setRinged(palette.value(i) == m_color);
}

std::optional<EquipmentFormResult> EquipmentItemDialog::result() const {
    const QString name = m_name->text().trimmed();
    bool ok = false;
    // Text that is not a whole number ends up as 0 and is refused with the other values below 1: "
    // 3 " gives 3, while "2.5", "0" and "-1" give no result.
    int capacity = m_capacity->text().trimmed().toInt(&ok);
    if (!ok) capacity = 0;
    if (name.isEmpty() || capacity <= 0) return std::nullopt;
    return EquipmentFormResult{name, capacity, m_active->isChecked(), m_color};
}

QCoro::Task<std::optional<EquipmentFormResult>> showEquipmentItemDialog(QWidget *context,
                                                                        std::optional<ServiceEquipmentItem> item,
                                                                        quint32 colorInt) {
    // The presence of an item affects the title as well as the starting values.
    const QString title = item ? QStringLiteral("Uredi pribor") : QStringLiteral("Dodaj pribor");
    return detail::showCatalogFormDialog(context, new EquipmentItemDialog(item, colorInt), title,
                                         QStringLiteral("equipmentItemOverlay"), 568);
}

EquipmentScreen::EquipmentScreen(core::AppContext &context, std::unique_ptr<ServicesController> controller,
                                 QWidget *parent)
    : QWidget(parent), m_context(context), m_controller(std::move(controller)) {
    setObjectName(QStringLiteral("equipmentScreen"));
    const detail::CatalogListFrame frame = detail::buildCatalogListFrame(
        this, QStringLiteral("Pribor"),
        QString::fromUtf8("Još nema definisanog pribora. Dodaj aparature ili sredstva za rad koja "
                          "ograničavaju broj istovremenih termina."),
        QStringLiteral("equipmentEmpty"), QStringLiteral("Dodaj pribor"), QStringLiteral("addEquipmentButton"));
    m_list = detail::CatalogList(frame, QStringLiteral("equipment"));
    frame.scroll->setObjectName(QStringLiteral("equipmentScroll"));
    const QPointer<EquipmentScreen> self(this);
    connect(frame.addButton, &QPushButton::clicked, this, [self] {
        if (self) self->openEditor(std::nullopt, std::nullopt);
    });
    // Queued, so the rows are rebuilt from the event loop and not while the code that emitted the
    // signal is still running, which may have been started by one of those rows. The colour signal
    // below is queued likewise.
    connect(m_controller.get(), &ServicesController::changed, this, &EquipmentScreen::refresh, Qt::QueuedConnection);
    connect(&m_context.equipmentColors(), &core::EquipmentColorPreferences::changed, this, &EquipmentScreen::refresh,
            Qt::QueuedConnection);
    // Shows what the controller already holds, without waiting for its next change.
    refresh();
}

// The controller is told to stop while the screen's members are still intact; it is destroyed
// after this body.
EquipmentScreen::~EquipmentScreen() {
    if (m_controller) m_controller->dispose();
}

QString EquipmentScreen::businessPath() const {
    // The catalog's business: "business_" and the slug, whether or not the collection had it.
    return base::BusinessPath::fromParts(m_controller->citySlug(), m_controller->businessId()).path();
}

void EquipmentScreen::refresh() {
    const QList<ServiceEquipmentItem> items = inCatalogOrder(m_controller->listDoc().equipment.values());
    // The same path is used when a colour is stored or removed, so all three must derive it from
    // businessPath() for the lookup to match.
    const QString path = businessPath();
    const QPointer<EquipmentScreen> self(this);
    // Items and path are captured by reference, so this function may be called only while
    // refresh() is running. The row callbacks it creates live longer and therefore copy the item,
    // its id and its colour.
    const auto rowAt = [this, &items, &path, self](qsizetype index) {
        const ServiceEquipmentItem &item = items[index];
        const quint32 color = m_context.equipmentColors().colorIntFor(item.id, path);
        auto *swatch = new Swatch(color, 28);
        swatch->setObjectName(QStringLiteral("equipmentColor:") + item.id);
        swatch->setProperty("colorInt", color);
        // The swatch is only an indicator here, so clicks pass through it to the widget beneath.
        swatch->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *capacity = new platform::Pill(QStringLiteral("Kapacitet ") + QString::number(item.capacity));
        capacity->setObjectName(QStringLiteral("equipmentCapacity:") + item.id);
        auto *state = new platform::Pill(item.isActive ? QStringLiteral("Aktivan") : QStringLiteral("Neaktivan"));
        state->setObjectName(QStringLiteral("equipmentState:") + item.id);
        const QString id = item.id;
        return detail::CatalogRow{item.id,
                                  item.name,
                                  QStringLiteral("equipmentName:") + item.id,
                                  swatch,
                                  {capacity, state},
                                  [self, item, color] {
                                      // The colour on show is passed along so that the dialog
                                      // opens with it and not with the default.
                                      if (self) self->openEditor(item, color);
                                  },
                                  [self, id] {
                                      if (self)
                                          platform::startDetached(self->deleteItem(id), QStringLiteral("Delete item"));
                                  }};
    };
    // The result may be null, in which case there is nothing to connect. The move is delivered
    // queued, so drop() runs after the list has finished its own handling.
    if (auto *list = m_list.show(items.size(), rowAt))
        connect(list, &platform::ReorderableList::rowMoved, this, &EquipmentScreen::drop, Qt::QueuedConnection);
}

// The two row indexes are turned into ids before the controller is called, since the catalog
// identifies its items by id and not by row.
void EquipmentScreen::drop(int oldIndex, int newIndex) {
    auto reorder = m_controller->reorderEquipment(m_list.movedIds(oldIndex, newIndex));
    detail::writeQuietly(std::move(reorder));
}

// One route for adding and editing: a missing item means add. The parameters are taken by value,
// so they survive the suspensions below.
QCoro::Task<> EquipmentScreen::openEditor(std::optional<ServiceEquipmentItem> initial,
                                          std::optional<quint32> initialColorInt) {
    const QPointer<EquipmentScreen> self(this);
    // A given colour wins; otherwise the default is derived from the item's id, or from an empty
    // id for an item that has none yet.
    const quint32 color = initialColorInt.value_or(core::defaultEquipmentColorInt(initial ? initial->id : QString()));
    QPointer<QWidget> context(this);
    auto asking = showEquipmentItemDialog(context, initial, color);
    const std::optional<EquipmentFormResult> result = co_await std::move(asking);
    // Covers both a screen that has gone and a dialog closed without a result.
    if (!self || !result) co_return;
    const QString path = businessPath();
    try {
        QString id;
        if (initial) {
            id = initial->id;
            co_await m_controller->updateEquipmentItem(id, result->name, result->capacity, result->isActive);
        } else {
            // A new item has no id until the controller returns one, so its colour cannot be
            // stored any earlier.
            id = co_await m_controller->addEquipmentItem(result->name, result->capacity, result->isActive);
        }
        if (!self) co_return;
        // Reached only when the catalog write did not throw, so a failed add leaves no colour
        // behind for an item that does not exist.
        m_context.equipmentColors().setColor(id, result->colorInt, path);
    } catch (const std::exception &) {
        // The dialog refuses what the controller would; a failed write leaves the last snapshot shown.
    }
}

// The id is taken by value because it is needed again after the await, when the row that supplied
// it may be gone.
QCoro::Task<> EquipmentScreen::deleteItem(QString equipmentId) {
    const QPointer<EquipmentScreen> self(this);
    const QString path = businessPath();
    try {
        co_await m_controller->deleteEquipmentItem(equipmentId);
        if (!self) co_return;
        // Runs after a successful delete; if the delete throws, the item keeps its colour.
        m_context.equipmentColors().removeColor(equipmentId, path);
    } catch (const std::exception &) {
    }
}

}  // namespace settings
