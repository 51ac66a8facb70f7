/*
 * Shows the form that adds a table or edits an existing one, and sends the result to the tables
 * controller. The active switch, shape and zone are kept in members that the controls' handlers
 * update, while the label, guest numbers and description are read from their fields only when
 * saving. The zone box is refilled from the controller on each change, and m_location decides what
 * it shows. Both coroutines can outlive the sheet, so they check a guarded pointer after each
 * wait. The sheet closes itself only after a successful write.
 */
#include "features/settings/tables/table_editor_sheet.h"

#include "features/settings/tables/ask_text_dialog.h"
#include "features/settings/tables/tables_settings_rules.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/snackbar.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace settings::tables {

namespace {

// Marks the last entry of the zone box, which asks for a new name. The box's handler returns
// before this value could be stored as a location.
const QString kAdd = QStringLiteral("__add__");

QLabel *fieldLabel(const QString &text) {
    auto *l = new QLabel(text);
    platform::setRole(l, QStringLiteral("smallSemibold"));
    return l;
}

}  // namespace

// With a table the form starts from its values; without one it starts from the defaults and the
// given location. m_table also decides later whether save updates or adds.
TableEditorSheet::TableEditorSheet(TablesController &controller, std::optional<TableDef> table,
                                   std::optional<QString> initialLocation, l10n::AppLocalizations::Language language,
                                   QWidget *parent)
    : QWidget(parent), m_controller(&controller), m_table(std::move(table)), m_language(language) {
    setObjectName(QStringLiteral("TableEditorSheet"));
    if (m_table) {
        m_location = m_table->location.trimmed();
        m_active = m_table->active;
        m_shape = m_table->shape;
    } else {
        m_location = initialLocation ? initialLocation->trimmed() : QString();
    }
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 8, 20, 20);
    v->setSpacing(12);
    v->addWidget(platform::makeSheetHandle(), 0, Qt::AlignHCenter);

    auto *head = new QHBoxLayout;
    auto *title = new QLabel(m_table ? t("Edit table", "Uredi sto") : t("Add table", "Dodaj sto"));
    title->setObjectName(QStringLiteral("tableEditorTitle"));
    platform::setRole(title, QStringLiteral("sheetTitle"));
    head->addWidget(title, 1);
    m_close = new QToolButton;
    m_close->setObjectName(QStringLiteral("tableEditorClose"));
    m_close->setIcon(platform::materialIcon(QStringLiteral("close")));
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, [this] { platform::ModalOverlay::closeOverlayOf(this); });
    head->addWidget(m_close);
    v->addLayout(head);

    auto *activeCard = new platform::Card(nullptr, true);
    auto *ah = new QHBoxLayout(activeCard);
    auto *activeTexts = new QVBoxLayout;
    auto *activeTitle = new QLabel(t("Active", "Aktivna"));
    platform::setRole(activeTitle, QStringLiteral("strong"));
    activeTexts->addWidget(activeTitle);
    m_activeSubtitle = new QLabel;
    m_activeSubtitle->setObjectName(QStringLiteral("tableEditorActiveSubtitle"));
    platform::setRole(m_activeSubtitle, QStringLiteral("hint"));
    activeTexts->addWidget(m_activeSubtitle);
    ah->addLayout(activeTexts, 1);
    m_activeSwitch = new platform::Switch;
    m_activeSwitch->setObjectName(QStringLiteral("tableEditorActive"));
    m_activeSwitch->setChecked(m_active);
    connect(m_activeSwitch, &platform::Switch::toggled, this, [this](bool on) {
        m_active = on;
        m_activeSubtitle->setText(
            on ? t("The table is available for maps and reservations.", "Sto je dostupan za mapu i rezervacije.")
               : t("The table is hidden and inactive.", "Sto je sakriven i neaktivan."));
    });
    ah->addWidget(m_activeSwitch);
    v->addWidget(activeCard);
    // The switch was set before its handler was connected, so the handler has not run yet and the
    // first subtitle is set here.
    m_activeSubtitle->setText(
        m_active ? t("The table is available for maps and reservations.", "Sto je dostupan za mapu i rezervacije.")
                 : t("The table is hidden and inactive.", "Sto je sakriven i neaktivan."));

    auto *fields = new platform::Card(nullptr, true);
    fields->setObjectName(QStringLiteral("tableEditorFields"));
    auto *fv = new QVBoxLayout(fields);
    fv->setSpacing(8);
    fv->addWidget(fieldLabel(t("Table label / number", "Oznaka / broj stola")));
    m_label = new QLineEdit(m_table ? m_table->numberLabel : QString());
    m_label->setObjectName(QStringLiteral("tableEditorLabel"));
    m_label->setPlaceholderText(t("e.g. 1, A1, VIP-2", "npr. 1, A1, VIP-2"));
    fv->addWidget(m_label);

    fv->addWidget(fieldLabel(t("Category (zone)", "Kategorija (zona)")));
    m_locations = new QComboBox;
    m_locations->setObjectName(QStringLiteral("tableEditorLocation"));
    // Uses activated, which fires only when the user picks an entry. Refilling the box in
    // rebuildLocations therefore does not come back here and overwrite m_location.
    connect(m_locations, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_locations->itemData(index);
        // The entry for no category carries an empty string, which is still a valid value, so it
        // passes and clears the location.
        if (!value.isValid()) return;
        if (value.toString() == kAdd) {
            platform::startDetached(addLocationFromPicker(), QStringLiteral("Adding a location"));
            return;
        }
        m_location = value.toString();
        // Refilling selects the new entry and removes a placeholder left from a location that was
        // not in the list.
        rebuildLocations();
    });
    fv->addWidget(m_locations);

    fv->addWidget(fieldLabel(t("Shape", "Oblik")));
    auto *shapes = new QHBoxLayout;
    m_square = new QPushButton(platform::materialIcon(QStringLiteral("crop_square")), t("Square", "Kvadrat"));
    m_square->setObjectName(QStringLiteral("tableEditorShapeSquare"));
    m_circle = new QPushButton(platform::materialIcon(QStringLiteral("radio_button_unchecked")), t("Circle", "Krug"));
    m_circle->setObjectName(QStringLiteral("tableEditorShapeCircle"));
    connect(m_square, &QPushButton::clicked, this, [this] {
        m_shape = TableShape::Square;
        refreshShape();
    });
    connect(m_circle, &QPushButton::clicked, this, [this] {
        m_shape = TableShape::Circle;
        refreshShape();
    });
    shapes->addWidget(m_square, 1);
    shapes->addWidget(m_circle, 1);
    fv->addLayout(shapes);

    auto *guests = new QHBoxLayout;
    auto *minBox = new QVBoxLayout;
    minBox->addWidget(fieldLabel(t("Min guests", "Min gostiju")));
    // A new table is offered for 2 to 4 guests.
    m_min = new QLineEdit(m_table ? QString::number(m_table->minGuests) : QStringLiteral("2"));
    m_min->setObjectName(QStringLiteral("tableEditorMin"));
    // The hint only steers on-screen keyboards and does not stop other characters; the text is
    // checked in save.
    m_min->setInputMethodHints(Qt::ImhDigitsOnly);
    minBox->addWidget(m_min);
    auto *maxBox = new QVBoxLayout;
    maxBox->addWidget(fieldLabel(t("Max guests", "Max gostiju")));
    m_max = new QLineEdit(m_table ? QString::number(m_table->maxGuests) : QStringLiteral("4"));
    m_max->setObjectName(QStringLiteral("tableEditorMax"));
    m_max->setInputMethodHints(Qt::ImhDigitsOnly);
    maxBox->addWidget(m_max);
    guests->addLayout(minBox, 1);
    guests->addLayout(maxBox, 1);
    fv->addLayout(guests);

    fv->addWidget(fieldLabel(t("Description", "Opis")));
    m_description = new QPlainTextEdit(m_table ? m_table->description : QString());
    m_description->setObjectName(QStringLiteral("tableEditorDescription"));
    m_description->setPlaceholderText(
        t("e.g. near the window, VIP corner, close to the bar...", "npr. pored prozora, VIP ugao, blizu šanka..."));
    // Tab leaves the field instead of inserting a tab character, so the form can be walked by
    // keyboard.
    m_description->setTabChangesFocus(true);
    // Room for three lines plus 20 pixels: a line spacing of 17 gives a height of 71.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 3 + 20);
    fv->addWidget(m_description);
    v->addWidget(fields);
    // Return walks from label to minimum, maximum and description. It does not save.
    connect(m_label, &QLineEdit::returnPressed, m_min, [this] { m_min->setFocus(); });
    connect(m_min, &QLineEdit::returnPressed, m_max, [this] { m_max->setFocus(); });
    connect(m_max, &QLineEdit::returnPressed, m_description, [this] { m_description->setFocus(); });

    m_save = new QPushButton(platform::materialIcon(QStringLiteral("save")), t("Save", "Sačuvaj"));
    m_save->setObjectName(QStringLiteral("tableEditorSave"));
    m_save->setMinimumHeight(44);
    connect(m_save, &QPushButton::clicked, this,
            [this] { platform::startDetached(save(), QStringLiteral("Saving a table")); });
    v->addWidget(m_save);

    // Zones added or removed while the sheet is open show up at once; the user's choice survives
    // because it is held in m_location and not in the box.
    connect(&controller, &TablesController::changed, this, &TableEditorSheet::rebuildLocations);
    rebuildLocations();
    refreshShape();
    setMinimumWidth(520);
}

// English gets the first text. Serbian gets its own only where one is passed and otherwise shares
// the Bosnian one, as do all other languages.
QString TableEditorSheet::t(const char *en, const char *bs, const char *sr) const {
    if (m_language == l10n::AppLocalizations::Language::En) return QString::fromUtf8(en);
    if (sr && m_language == l10n::AppLocalizations::Language::Sr) return QString::fromUtf8(sr);
    return QString::fromUtf8(bs);
}

// Empties and refills the box, then finds the entry for m_location again. Entry 0 is no category,
// the controller's names follow from 1, and the entry for adding comes last.
void TableEditorSheet::rebuildLocations() {
    if (!m_controller) return;
    m_locations->clear();
    m_locations->addItem(t("Without category", "Bez kategorije"), QString());
    const QStringList names = m_controller->locations();
    for (const QString &n : names) m_locations->addItem(n, n);
    m_locations->addItem(platform::materialIcon(QStringLiteral("add")),
                         t("Add a new category...", "Dodaj novu kategoriju..."), kAdd);
    const QString wanted = m_location.trimmed();
    int index = 0;
    if (!wanted.isEmpty()) {
        index = -1;
        // The shift by one skips the first entry. With "Sala" and "Terasa" in the list, a location
        // "terasa" gives index 2, since case is ignored.
        for (int i = 0; i < names.size() && index < 0; ++i)
            if (sameLocation(names[i], wanted)) index = i + 1;
    }
    // A stored location the list does not hold is kept and shown as it is, with no entry.
    m_locations->setPlaceholderText(index < 0 ? wanted : QString());
    // Set last, because adding to an empty box can select its first entry by itself. An index of
    // -1 leaves nothing chosen, so the placeholder shows.
    m_locations->setCurrentIndex(index);
}

// The two buttons are not checkable; m_shape holds the choice, and both are restyled from it so
// that exactly one looks chosen.
void TableEditorSheet::refreshShape() {
    for (auto [button, shape] : {std::pair{m_square, TableShape::Square}, std::pair{m_circle, TableShape::Circle}}) {
        button->setProperty("zdRole", QStringLiteral("tableShape"));
        button->setProperty("zdSelected", m_shape == shape);
        platform::setButtonVariant(button, m_shape == shape ? QString() : QStringLiteral("outlined"));
    }
}

// Locks the inputs during a write, so the form still matches what was sent. The save button is not
// in the list; setButtonBusy handles it, and m_saving makes save itself ignore a second call.
void TableEditorSheet::setSaving(bool saving) {
    m_saving = saving;
    for (QWidget *w : QList<QWidget *>{m_close, m_activeSwitch, m_label, m_locations, m_square, m_circle, m_min, m_max,
                                       m_description})
        w->setEnabled(!saving);
    m_save->setText(saving ? t("Sending...", "Slanje...") : t("Save", "Sačuvaj"));
    platform::setButtonBusy(m_save, saving);
}

// Asks for a name, has the controller add it and then chooses it. If the dialog is cancelled, the
// location stays as it was.
QCoro::Task<> TableEditorSheet::addLocationFromPicker() {
    QPointer<TableEditorSheet> self(this);
    rebuildLocations();  // "__add__" never shows as the choice
    const QString title = t("New category", "Nova kategorija"), hint = t("e.g. Indoor", "npr. Indoor");
    const QString none;
    const auto text = co_await askText(this, title, hint, none, m_language == l10n::AppLocalizations::Language::En);
    if (!self || !text || !m_controller) co_return;
    // If this throws, the coroutine ends here and m_location keeps the old zone, so the form does
    // not point to one that was not added.
    co_await m_controller->addLocation(*text);
    if (!self) co_return;
    m_location = text->trimmed();
    // Needed although the controller's change signal may have refilled the box already: m_location
    // had its old value then.
    rebuildLocations();
}

// Checks the input, locks the form, writes and then either closes the sheet or unlocks it with an
// error. Invalid input stops before the lock, so the user can correct it at once.
QCoro::Task<> TableEditorSheet::save() {
    QPointer<TableEditorSheet> self(this);
    if (m_saving || !m_controller) co_return;
    const auto problem = table_editor::validate(m_label->text(), m_min->text(), m_max->text(), m_language);
    if (problem) {
        platform::Snackbar::show(this, *problem);
        co_return;
    }
    setSaving(true);
    const qint64 min = table_editor::parseInt(m_min->text(), 0);
    const qint64 max = table_editor::parseInt(m_max->text(), min);
    // An edited table keeps its id and its place in the order.
    TableDef def = m_table.value_or(TableDef());
    def.active = m_active;
    def.numberLabel = m_label->text().trimmed();
    def.location = m_location.trimmed();
    def.shape = m_shape;
    def.minGuests = min;
    def.maxGuests = max;
    def.description = m_description->toPlainText().trimmed();
    // An update gets the table as it was opened along with the new one; an addition gets values
    // without an id. The braced values go by position, with the maximum before the minimum:
    // swapping the two would still compile.
    QCoro::Task<> write = m_table ? m_controller->updateTable(*m_table, def)
                                  : m_controller->addTable({def.active, def.description, def.location, def.maxGuests,
                                                            def.minGuests, def.numberLabel, def.shape});
    // A failed write comes back as text instead of an exception, so the unlocking below runs in
    // both cases.
    const std::optional<QString> failure = co_await platform::failureOf(std::move(write));
    if (!self) co_return;  // closed meanwhile: nothing to show
    // Unlocks before the error is shown; the fields keep their contents and the user can try
    // again.
    setSaving(false);
    if (failure) {
        platform::Snackbar::show(this, t("Error: ", "Greška: ") + *failure);
        co_return;
    }
    platform::ModalOverlay::closeOverlayOf(this);
}

// Shows the sheet and finishes when showSheet does. No result is returned: what was saved reaches
// the callers through the controller.
QCoro::Task<> TableEditorSheet::open(QWidget *context, TablesController &controller, std::optional<TableDef> table,
                                     std::optional<QString> initialLocation,
                                     l10n::AppLocalizations::Language language) {
    auto *sheet = new TableEditorSheet(controller, std::move(table), std::move(initialLocation), language);
    platform::ModalOptions options = platform::ModalOptions::fullHeightSheet();
    options.objectName = QStringLiteral("tableEditorOverlay");
    co_await platform::showSheet(context, sheet, options);
}

}  // namespace settings::tables
