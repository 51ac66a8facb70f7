#pragma once

// The full page on which one floor plan is edited. It makes the editor controller for the plan
// (loading and saving through the floor plans controller it is given, the one of the floor plans
// list that opened it), loads it once it is shown, and shows the loading state, the error or the
// editor: the top bar (name, saved state, the floor plan picker, save, options), the tool bars
// and the canvas workspace, the keyboard shortcuts, the leave guard (back requests and the pane's
// LeaveCheck) and the sheets.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class QStackedLayout;

namespace core {
class AppContext;
}

namespace settings::tables {

class FloorplansController;
class FloorplanEditorController;

namespace detail {
class FloorplanEditorView;
}

class FloorplanEditorPage : public QWidget {
    Q_OBJECT
public:
    FloorplanEditorPage(core::AppContext &ctx, FloorplansController &controller, QString floorplanId,
                        QWidget *parent = nullptr);
    ~FloorplanEditorPage() override;

    FloorplanEditorController &editor() const { return *m_editor; }
    const QString &floorplanId() const { return m_floorplanId; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    core::AppContext &m_ctx;
    QPointer<FloorplansController> m_floorplans;
    QString m_floorplanId;
    FloorplanEditorController *m_editor;
    QStackedLayout *m_stack;
    QWidget *m_loadingView;
    QWidget *m_errorView = nullptr;
    detail::FloorplanEditorView *m_view = nullptr;
    bool m_loadStarted = false;
};

}  // namespace settings::tables
