#pragma once

// The sheet of the tables tool: the location's active table definitions, live from the tables
// document while the sheet is open and grouped by location. Picking one hands it to the editor
// controller to be placed by the next tap.

#include "features/settings/tables/table_def.h"
#include "platform/docs/listener_registration.h"
#include "shared/base/business_path.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace docs {
class Firestore;
}

namespace settings::tables {

class FloorplanEditorController;
class TablesRepository;

class TableLibrarySheet : public QFrame {
    Q_OBJECT
public:
    TableLibrarySheet(docs::Firestore &firestore, base::BusinessPath business, FloorplanEditorController &controller,
                      QWidget *parent = nullptr);
    ~TableLibrarySheet() override;

    bool hasDocument() const { return m_doc.has_value(); }

private:
    void showDoc(const TablesDoc &doc);
    void rebuild();

    QPointer<FloorplanEditorController> m_controller;
    std::unique_ptr<TablesRepository> m_repository;
    docs::ListenerRegistration m_subscription;
    std::optional<TablesDoc> m_doc;
    QVBoxLayout *m_list;
    QScrollArea *m_scroll;
};

}  // namespace settings::tables
