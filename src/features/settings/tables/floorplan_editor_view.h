#pragma once

// The editor state of the floor plan editor page: top bar, tool bars, workspace, shortcuts, the
// leave guard and the sheets. It answers the controller's questions (EditorPrompts).

#include "features/settings/tables/editor_workspace.h"
#include "features/settings/tables/floorplan_editor_controller.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <memory>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace core {
class AppContext;
}
namespace l10n {
class AppLocalizations;
}

namespace settings::tables {

class FloorplansController;

namespace detail {

class FloorplanEditorView : public QWidget, public EditorPrompts {
    Q_OBJECT
public:
    FloorplanEditorView(core::AppContext &ctx, FloorplanEditorController &controller, QWidget *page,
                        QWidget *parent = nullptr);
    ~FloorplanEditorView() override;

    EditorWorkspace *workspace() const { return m_workspace; }
    bool leaveAllowed() const { return m_leaveAllowed; }

    // Leaves the page once the user agrees (nothing to save, "Izađi", or a successful save).
    QCoro::Task<> requestLeave(QVariant result = {});
    // True when the page may be left: no unsaved changes, or the user's answer.
    QCoro::Task<bool> confirmLeaveIfDirty();
    QCoro::Task<> save();
    void openFloorMenu();
    void openObjectsSheet();
    void openTablesSheet();
    void openMoreMenu();
    void openFloorplanPicker();

    // EditorPrompts
    QCoro::Task<std::optional<QString>> askForText(QString initial, QString title) override;
    QCoro::Task<bool> confirmDeleteFloorplan() override;
    QCoro::Task<std::optional<QString>> askFloorplanName(QString currentName) override;
    void closeEditor() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString tr2(const QString &bs, const QString &en) const;
    void refresh();
    void rebuildBody();
    void onResizeRequest();
    QCoro::Task<> showResizeInspector();
    QCoro::Task<> openMoreMenuTask();
    QCoro::Task<> openPickerTask();
    QCoro::Task<> switchTo(QString floorplanId);
    QCoro::Task<> runSheet(QWidget *sheet, bool fullHeight, QString name);

    core::AppContext &m_ctx;
    std::shared_ptr<const l10n::AppLocalizations> m_l10n;
    QPointer<FloorplanEditorController> m_controller;
    QPointer<QWidget> m_page;
    bool m_leaveAllowed = false;
    bool m_inspectorOpen = false;

    QLabel *m_name;
    QLabel *m_statusDot;
    QLabel *m_statusText;
    QPushButton *m_saveButton;
    QToolButton *m_saveIconButton;
    QHBoxLayout *m_bodyLayout;
    QWidget *m_body;
    DesktopToolRail *m_rail = nullptr;
    EditorWorkspace *m_workspace = nullptr;
    bool m_desktopBody = true;
    EditorToolActions m_actions;
};

}  // namespace detail

}  // namespace settings::tables
