/*
 * Shows a small form for a zone's name and, on request, its default floor plan, and returns the
 * answer to a waiting coroutine. open() builds the widget and suspends in showSheet until the
 * overlay closes. submit() checks the name and closes the overlay with a QVariantMap, which open()
 * unpacks into a ZoneMetaResult; closing without such a map counts as cancelling. The keys "name"
 * and "defaultFloorplanId" are the contract between the two and must change together. In between,
 * the combo box keeps m_selected up to date.
 */
#include "features/settings/tables/zone_meta_sheet.h"

#include "features/settings/tables/tables_settings_rules.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/text_labels.h"

#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings::tables {

ZoneMetaSheet::ZoneMetaSheet(QString title, QString initialName, QList<FloorplanMini> floorplans,
                             std::optional<QString> initialDefaultFloorplanId, bool askDefaultFloorplan,
                             QWidget *parent)
    : QWidget(parent), m_initialDefault(std::move(initialDefaultFloorplanId)), m_ask(askDefaultFloorplan) {
    setObjectName(QStringLiteral("ZoneMetaSheet"));
    // When the plan is not asked for, the initial id is kept without looking it up, so it survives
    // even if the list does not contain it.
    if (!m_ask) {
        m_selected = m_initialDefault;
    } else {
        bool known = false;
        // The optional is tested before it is dereferenced, so a missing initial id simply never
        // matches.
        for (const FloorplanMini &f : floorplans) known = known || (m_initialDefault && f.id == *m_initialDefault);
        // An id that is not in the list falls back to the first plan: initial b with plans a and c
        // selects a. With no plans at all the selection stays empty.
        if (known) m_selected = m_initialDefault;
        else if (!floorplans.isEmpty()) m_selected = floorplans.first().id;
    }
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 16, 20, 20);
    v->setSpacing(10);
    auto *head = new QHBoxLayout;
    QLabel *heading = platform::boldLabel(title, QStringLiteral("zoneMetaTitle"));
    platform::setRole(heading, QStringLiteral("sheetTitle"));
    head->addWidget(heading, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("zoneMetaClose"));
    close->setIcon(platform::materialIcon(QStringLiteral("close")));
    close->setToolTip(QStringLiteral("Zatvori"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    head->addWidget(close);
    v->addLayout(head);

    v->addWidget(new QLabel(QStringLiteral("Naziv zone")));
    m_name = new QLineEdit(initialName);
    m_name->setObjectName(QStringLiteral("zoneMetaName"));
    m_name->setPlaceholderText(QString::fromUtf8("npr. Donji sprat, Gornji sprat, Bašta"));
    // Enter in the name field takes the same path as the save button, including the name check.
    connect(m_name, &QLineEdit::returnPressed, this, &ZoneMetaSheet::submit);
    v->addWidget(m_name);
    m_nameError = new QLabel;
    m_nameError->setObjectName(QStringLiteral("zoneMetaNameError"));
    platform::setRole(m_nameError, QStringLiteral("errorSmall"));
    m_nameError->hide();
    v->addWidget(m_nameError);

    if (m_ask) {
        v->addWidget(new QLabel(QStringLiteral("Podrazumijevani floorplan")));
        m_combo = new QComboBox;
        m_combo->setObjectName(QStringLiteral("zoneMetaFloorplan"));
        m_combo->setPlaceholderText(QStringLiteral("Izaberi floorplan"));
        for (const FloorplanMini &f : floorplans) m_combo->addItem(f.name, f.id);
        // The ids sit in the items' data, so the lookup goes by id and not by the shown name.
        // Index -1 selects nothing and brings up the placeholder.
        m_combo->setCurrentIndex(m_selected ? m_combo->findData(*m_selected) : -1);
        // The activated signal comes from the user's choice, not from setCurrentIndex, so filling
        // the box does not overwrite m_selected.
        connect(m_combo, &QComboBox::activated, this,
                [this](int index) { m_selected = m_combo->itemData(index).toString(); });
        v->addWidget(m_combo);
        QLabel *note = platform::plainLabel(
            QString::fromUtf8(
                "Ovo je floorplan koji važi “uvijek”, osim kada ga override pravilo zamijeni u određenom vremenu."),
            QStringLiteral("zoneMetaNote"));
        platform::setRole(note, QStringLiteral("hint"));
        v->addWidget(note);
    }
    auto *save = new QPushButton(platform::materialIcon(QStringLiteral("check")), QString::fromUtf8("Sačuvaj"));
    save->setObjectName(QStringLiteral("zoneMetaSave"));
    save->setMinimumHeight(44);
    connect(save, &QPushButton::clicked, this, &ZoneMetaSheet::submit);
    v->addWidget(save);
    setMinimumWidth(460);
    // Focus waits for the event loop, because the sheet is not on screen yet while the constructor
    // runs. Naming the field as the context drops the call if the field is destroyed first.
    QTimer::singleShot(0, m_name, [name = m_name] { name->setFocus(); });
}

void ZoneMetaSheet::submit() {
    const auto problem = zoneNameError(m_name->text());
    // Set on every attempt, so a message from an earlier attempt disappears once the name passes.
    m_nameError->setVisible(problem.has_value());
    if (problem) {
        m_nameError->setText(*problem);
        return;
    }
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) return;
    // Without the question the caller gets back the id it passed in, so editing only the name does
    // not lose the plan.
    const std::optional<QString> plan = m_ask ? m_selected : m_initialDefault;
    QVariantMap result{{QStringLiteral("name"), name}};
    // The key is left out when there is no plan, which lets open() tell no plan from a plan id.
    if (plan) result.insert(QStringLiteral("defaultFloorplanId"), *plan);
    platform::ModalOverlay::closeOverlayOf(this, result);
}

// The texts and the list are taken by value because a coroutine outlives the call that starts it;
// references to a caller's temporaries could dangle across the wait.
QCoro::Task<std::optional<ZoneMetaResult>> ZoneMetaSheet::open(QWidget *context, QString title, QString initialName,
                                                               QList<FloorplanMini> floorplans,
                                                               std::optional<QString> initialDefaultFloorplanId,
                                                               bool askDefaultFloorplan) {
    auto *sheet =
        new ZoneMetaSheet(title, initialName, std::move(floorplans), initialDefaultFloorplanId, askDefaultFloorplan);
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.objectName = QStringLiteral("zoneMetaOverlay");
    const QVariant value = co_await platform::showSheet(context, sheet, options);
    // The type test separates a submitted form from a dismissed one; anything but a map yields no
    // result.
    if (value.typeId() != QMetaType::QVariantMap) co_return std::nullopt;
    const QVariantMap m = value.toMap();
    ZoneMetaResult result;
    result.name = m.value(QStringLiteral("name")).toString();
    if (m.contains(QStringLiteral("defaultFloorplanId")))
        result.defaultFloorplanId = m.value(QStringLiteral("defaultFloorplanId")).toString();
    co_return result;
}

}  // namespace settings::tables
