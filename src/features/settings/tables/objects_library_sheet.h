#pragma once

// The two sheets from which the next thing to place is picked: ObjectsLibrarySheet (a door, a
// window, or a floor material, on two tabs) and FloorMaterialSheet (the five materials). A pick
// calls the controller, which switches the tool, and closes the sheet; the next tap on the canvas
// places it.

#include "features/settings/tables/editor_element.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

class QPushButton;
class QStackedWidget;

namespace settings::tables {

class FloorplanEditorController;

enum class ObjectsTab { DoorWindow, Floors };

class ObjectsLibrarySheet : public QFrame {
    Q_OBJECT
public:
    ObjectsLibrarySheet(FloorplanEditorController &controller, ObjectsTab initialTab = ObjectsTab::DoorWindow,
                        QWidget *parent = nullptr);
    ObjectsTab tab() const { return m_tab; }
    void setTab(ObjectsTab tab);

private:
    QPointer<FloorplanEditorController> m_controller;
    ObjectsTab m_tab;
    QPushButton *m_doorTab;
    QPushButton *m_floorsTab;
    QStackedWidget *m_pages;
};

class FloorMaterialSheet : public QFrame {
    Q_OBJECT
public:
    explicit FloorMaterialSheet(FloorplanEditorController &controller, QWidget *parent = nullptr);

private:
    QPointer<FloorplanEditorController> m_controller;
};

// An entry of the sheets: an icon tile, a bold title, a muted subtitle and a chevron.
QPushButton *libraryEntry(const QString &icon, const QString &title, const QString &subtitle, const QString &name);

}  // namespace settings::tables
