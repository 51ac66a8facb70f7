/*
 * Turns each tables document into a freshly built list of rows. The constructor lays out the frame
 * and scroll area, draws the waiting state and then subscribes; both stream callbacks end in
 * showDoc(), which stores the document and calls rebuild(). While m_doc is unset, rebuild() shows
 * the progress circle, so that optional tells waiting apart from empty. A click on a row passes
 * its table to the editor controller and closes the sheet.
 */
#include "features/settings/tables/table_library_sheet.h"

#include "features/settings/tables/editor_sheet_frame.h"
#include "features/settings/tables/floorplan_editor_controller.h"
#include "features/settings/tables/objects_library_sheet.h"
#include "features/settings/tables/table_library_sections.h"
#include "features/settings/tables/tables_repository.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/text_labels.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace settings::tables {

TableLibrarySheet::TableLibrarySheet(docs::Firestore &firestore, base::BusinessPath business,
                                     FloorplanEditorController &controller, QWidget *parent)
    : QFrame(parent), m_controller(&controller), m_repository(std::make_unique<TablesRepository>(firestore)) {
    setObjectName(QStringLiteral("tableLibrarySheet"));
    setMinimumWidth(520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new EditorSheetFrame(QStringLiteral("Stolovi"), QStringLiteral("tableLibraryFrame"));
    layout->addWidget(frame);
    auto *content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    auto *scroll = m_scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("tableLibraryScroll"));
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    platform::setRole(scroll, QStringLiteral("clear"));
    // The sheet opens before the first document arrives: it takes its room from the start and
    // the list scrolls when it is taller.
    scroll->setMinimumHeight(400);
    frame->body()->addWidget(scroll, 1);
    // Runs before the subscription, while m_doc is still unset, so the sheet starts with the
    // progress circle.
    rebuild();

    // The callbacks hold a guarded pointer: one that arrives after the sheet is destroyed finds
    // null and does nothing.
    const QPointer<TableLibrarySheet> self(this);
    m_subscription = m_repository->watchTablesDoc(
        business,
        [self](const TablesDoc &doc) {
            if (self) self->showDoc(doc);
        },
        [self](const QString &) {
            // A failed stream shows what an empty location shows.
            if (self) self->showDoc(TablesDoc());
        });
}

// Defined here because the header only forward-declares TablesRepository, and unique_ptr needs the
// complete type to delete it. Members are destroyed in reverse order, so m_subscription goes
// before m_repository.
TableLibrarySheet::~TableLibrarySheet() = default;

void TableLibrarySheet::showDoc(const TablesDoc &doc) {
    m_doc = doc;
    rebuild();
}

void TableLibrarySheet::rebuild() {
    // takeAt() gives up the item but does not delete its widget, so both are deleted here.
    // Spacings and stretches have no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!m_doc) {
        auto *progress = new platform::CircularProgress(28);
        progress->setObjectName(QStringLiteral("tableLibraryLoading"));
        m_list->addWidget(progress, 0, Qt::AlignCenter);
        return;
    }
    const QList<TableLibrarySection> sections = tableLibrarySections(*m_doc);
    // A listed location yields a section even without tables, so counting sections is not enough:
    // a document with the location "Terasa" and no active table gives one section and must still
    // show the empty text.
    bool any = false;
    for (const auto &s : sections) any = any || !s.tables.isEmpty();
    if (!any) {
        m_list->addWidget(mutedLabel(QString::fromUtf8("Nema stolova. Dodaj stolove u Settings → Stolovi."),
                                     QStringLiteral("tableLibraryEmpty")));
        m_list->addStretch(1);
        return;
    }
    const QPointer<TableLibrarySheet> self(this);
    for (const TableLibrarySection &section : sections) {
        QLabel *header = sheetHeading(section.name, QStringLiteral("tableLibrarySection"));
        m_list->addWidget(header);
        for (const TableDef &t : section.tables) {
            const QString title = t.numberLabel.isEmpty() ? t.id : t.numberLabel;
            const QString subtitle =
                QStringLiteral("%1-%2 mjesta • %3").arg(t.minGuests).arg(t.maxGuests).arg(tableShapeName(t.shape));
            QPushButton *row = libraryEntry(QStringLiteral("table_restaurant"), title, subtitle,
                                            QStringLiteral("tableLibrary_%1").arg(t.id));
            // A copy, because t refers into the local section list, which is gone by the time a
            // click arrives.
            const TableDef table = t;
            connect(row, &QPushButton::clicked, this, [self, table] {
                if (!self) return;
                // If the editor controller is already gone, the click just closes the sheet.
                if (self->m_controller)
                    self->m_controller->preparePlaceTable(table.id, table.numberLabel, tableShapeName(table.shape),
                                                          table.minGuests, table.maxGuests);
                EditorSheetFrame::dismissSheetOf(self);
            });
            m_list->addWidget(row);
        }
        m_list->addSpacing(10);
    }
    m_list->addStretch(1);
}

}  // namespace settings::tables
