/*
 * Builds two sheets of clickable entries that arm a placement tool in the floor plan editor. Both
 * fill their material list through materialList(), which turns the kMaterials table into
 * libraryEntry() buttons, while the door and window entries are made in the ObjectsLibrarySheet
 * constructor. A click on an entry ends in pickAndClose(), which makes one call on the controller
 * and dismisses the sheet, so nothing is placed from here. The controller is held through a
 * QPointer and is not kept alive by the sheets. In ObjectsLibrarySheet, setTab() keeps the tab
 * buttons and the visible page in step.
 */
#include "features/settings/tables/objects_library_sheet.h"

#include "features/settings/tables/editor_sheet_frame.h"
#include "features/settings/tables/floorplan_editor_controller.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace settings::tables {

namespace {

// Carries one icon name per sheet because the two sheets may show the same material differently:
// Concrete uses "crop_square" in the objects library and "architecture" in the floor material
// sheet. Titles and subtitles are read as UTF-8, icon names as Latin-1, so icon names must stay
// plain ASCII.
struct MaterialEntry {
    FloorMaterial material;
    const char *title;
    const char *subtitle;
    const char *objectsIcon;
    const char *floorIcon;
};

// The row order is the display order, and a row added here appears in both sheets.
const MaterialEntry kMaterials[] = {
    {FloorMaterial::Grass, "Trava", "Outdoor podloga", "grass", "grass"},
    {FloorMaterial::Parquet, "Parket", "Unutrašnji drveni pod", "view_week", "view_week"},
    {FloorMaterial::Tiles, "Pločice", "Tiles hatch", "grid_on", "grid_on"},
    {FloorMaterial::Concrete, "Beton", "Concrete hatch", "crop_square", "architecture"},
    {FloorMaterial::Behaton, "Behaton", "Brick hatch", "view_module", "view_module"},
};

const QString kFloorsHint = QString::fromUtf8("Izaberi materijal pa klikni na platno gdje želiš da postaviš pod.");

// Calls the controller first, then closes the sheet, so the tool has changed when the page shows again.
void pickAndClose(QWidget *sheet, QPointer<FloorplanEditorController> controller,
                  const std::function<void(FloorplanEditorController &)> &pick) {
    // If the controller has been destroyed meanwhile, the pick is dropped but the sheet still
    // closes.
    if (controller) pick(*controller);
    EditorSheetFrame::dismissSheetOf(sheet);
}

// Makes one button per kMaterials row; objectsIcons chooses which of the row's two icons is drawn.
// The returned widget has no parent yet, so the caller must put it into a layout that will own it.
// The sheet argument is what a click closes, not the parent of the list.
QWidget *materialList(QWidget *sheet, QPointer<FloorplanEditorController> controller, bool objectsIcons) {
    auto *list = new QWidget;
    auto *col = new QVBoxLayout(list);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    for (const MaterialEntry &m : kMaterials) {
        QPushButton *b = libraryEntry(QString::fromLatin1(objectsIcons ? m.objectsIcon : m.floorIcon),
                                      QString::fromUtf8(m.title), QString::fromUtf8(m.subtitle),
                                      QStringLiteral("material_%1").arg(floorMaterialName(m.material)));
        // Captured by value, so each button keeps the material of its own row after the loop has
        // moved on.
        const FloorMaterial material = m.material;
        const QPointer<QWidget> owner(sheet);
        // Using the sheet as the context object drops the connection when the sheet is destroyed.
        QObject::connect(b, &QPushButton::clicked, sheet, [owner, controller, material] {
            if (owner)
                pickAndClose(owner, controller,
                             [material](FloorplanEditorController &c) { c.startAddFloorMaterial(material); });
        });
        col->addWidget(b);
    }
    return list;
}

}  // namespace

// Returns a button without a parent whose face is a layout of child widgets rather than the
// button's own text and icon. The name becomes its object name, by which it can be found, so it
// should differ between the entries of one sheet.
QPushButton *libraryEntry(const QString &icon, const QString &title, const QString &subtitle, const QString &name) {
    const auto &t = platform::ThemeTokens::current();
    auto *b = new QPushButton;
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    // QPushButton takes its size hint from its own text and icon, both empty here, and not from
    // the layout inside it. Without a minimum the row would collapse: the 44 px tile plus the 8 px
    // margins above and below need 60 px, which fits in 64.
    b->setMinimumHeight(64);
    platform::setRole(b, QStringLiteral("editorLibraryEntry"));
    auto *row = new QHBoxLayout(b);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    auto *tile = new QFrame;
    tile->setFixedSize(44, 44);
    platform::setRole(tile, QStringLiteral("containerTile"));
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    auto *i = new platform::Icon(icon, 24);
    i->setColor(t.primary);
    tileLayout->addWidget(i, 0, Qt::AlignCenter);
    row->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *titleLabel = platform::boldLabel(title);
    texts->addWidget(titleLabel);
    texts->addWidget(mutedLabel(subtitle));
    row->addLayout(texts, 1);
    auto *chevron = new platform::Icon(QStringLiteral("chevron_right"), 22);
    row->addWidget(chevron);
    // Lets clicks and hovering on the tile, labels and chevron reach the button itself. It has to
    // run after the rows are filled, because the children only belong to the button once their
    // layouts are attached; the search is recursive, so the icon inside the tile is covered too.
    for (QWidget *w : b->findChildren<QWidget *>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return b;
}

ObjectsLibrarySheet::ObjectsLibrarySheet(FloorplanEditorController &controller, ObjectsTab initialTab, QWidget *parent)
    : QFrame(parent), m_controller(&controller), m_tab(initialTab) {
    setObjectName(QStringLiteral("objectsLibrarySheet"));
    setMinimumWidth(520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new EditorSheetFrame(QStringLiteral("Objekti"), QStringLiteral("objectsLibraryFrame"));
    layout->addWidget(frame);
    QVBoxLayout *body = frame->body();

    auto *segments = new QHBoxLayout;
    // A button group is exclusive by default, so one of the two tabs stays checked and clicking
    // the checked tab does not uncheck it.
    auto *group = new QButtonGroup(this);
    m_doorTab = new QPushButton(platform::materialIcon(QStringLiteral("door_front")), QStringLiteral("Vrata / Prozor"));
    m_doorTab->setObjectName(QStringLiteral("objectsTabDoorWindow"));
    m_floorsTab = new QPushButton(platform::materialIcon(QStringLiteral("layers")), QStringLiteral("Podovi"));
    m_floorsTab->setObjectName(QStringLiteral("objectsTabFloors"));
    for (QPushButton *b : {m_doorTab, m_floorsTab}) {
        b->setCheckable(true);
        group->addButton(b);
        segments->addWidget(b, 1);
    }
    body->addLayout(segments);

    // The pages are told apart by index alone: doors and windows are added first as 0, floors
    // second as 1. setTab() relies on that order.
    m_pages = new QStackedWidget;
    auto *doors = new QWidget;
    auto *dc = new QVBoxLayout(doors);
    dc->setContentsMargins(0, 0, 0, 0);
    dc->setSpacing(8);
    dc->addWidget(sheetHeading(QStringLiteral("Dodavanje vrata/prozora")));
    dc->addWidget(mutedLabel(
        QString::fromUtf8("Vrata i prozori se “lijepe” na zid. Nakon izbora, klikni na zid gdje želiš vrata/prozor.")));
    QPushButton *door = libraryEntry(QStringLiteral("door_front"), QStringLiteral("Dodaj vrata"),
                                     QString::fromUtf8("Klikni na zid → vrata se pozicioniraju na snap."),
                                     QStringLiteral("objectsAddDoor"));
    QPushButton *window =
        libraryEntry(QStringLiteral("window"), QStringLiteral("Dodaj prozor"),
                     QString::fromUtf8("Klikni na zid → prozor se pozicionira i centriran je na snap."),
                     QStringLiteral("objectsAddWindow"));
    // The click handlers capture guarded pointers by value, so they stay valid after the
    // constructor's locals are gone and can tell whether the sheet or the controller still exists.
    const QPointer<ObjectsLibrarySheet> self(this);
    const QPointer<FloorplanEditorController> c = m_controller;
    connect(door, &QPushButton::clicked, this, [self, c] {
        if (self) pickAndClose(self, c, [](FloorplanEditorController &e) { e.startAddDoor(); });
    });
    connect(window, &QPushButton::clicked, this, [self, c] {
        if (self) pickAndClose(self, c, [](FloorplanEditorController &e) { e.startAddWindow(); });
    });
    dc->addWidget(door);
    dc->addWidget(window);
    dc->addStretch(1);
    m_pages->addWidget(doors);

    auto *floors = new QWidget;
    auto *fc = new QVBoxLayout(floors);
    fc->setContentsMargins(0, 0, 0, 0);
    fc->setSpacing(8);
    fc->addWidget(sheetHeading(QStringLiteral("Podovi / materijali")));
    fc->addWidget(mutedLabel(kFloorsHint));
    fc->addWidget(materialList(this, c, true));
    fc->addStretch(1);
    m_pages->addWidget(floors);
    body->addWidget(m_pages, 1);

    connect(m_doorTab, &QPushButton::clicked, this, [self] {
        if (self) self->setTab(ObjectsTab::DoorWindow);
    });
    connect(m_floorsTab, &QPushButton::clicked, this, [self] {
        if (self) self->setTab(ObjectsTab::Floors);
    });
    m_tab = initialTab == ObjectsTab::DoorWindow ? ObjectsTab::Floors : ObjectsTab::DoorWindow;
    // Has to come after both tab buttons and both pages exist, since setTab() touches all of them.
    // It gives the sheet its first consistent look.
    setTab(initialTab);
}

// Applies a tab to everything that shows it: checked state, button style and page. The chosen tab
// gets the empty variant, the other one "outlined"; Floors, for instance, checks m_floorsTab,
// outlines m_doorTab and shows page 1. The controller is not involved, so switching tabs leaves
// the current tool as it is.
void ObjectsLibrarySheet::setTab(ObjectsTab tab) {
    m_tab = tab;
    m_doorTab->setChecked(tab == ObjectsTab::DoorWindow);
    m_floorsTab->setChecked(tab == ObjectsTab::Floors);
    platform::setButtonVariant(m_doorTab, tab == ObjectsTab::DoorWindow ? QString() : QStringLiteral("outlined"));
    platform::setButtonVariant(m_floorsTab, tab == ObjectsTab::Floors ? QString() : QStringLiteral("outlined"));
    m_pages->setCurrentIndex(tab == ObjectsTab::DoorWindow ? 0 : 1);
}

// The single-page counterpart of the floors tab: the same entries and the same click handling, but
// passing false to materialList() picks the floorIcon column.
FloorMaterialSheet::FloorMaterialSheet(FloorplanEditorController &controller, QWidget *parent)
    : QFrame(parent), m_controller(&controller) {
    setObjectName(QStringLiteral("floorMaterialSheet"));
    setMinimumWidth(520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new EditorSheetFrame(QStringLiteral("Podovi / materijali"), QStringLiteral("floorMaterialFrame"));
    layout->addWidget(frame);
    frame->body()->addWidget(mutedLabel(kFloorsHint));
    frame->body()->addWidget(materialList(this, m_controller, false));
}

}  // namespace settings::tables
