#pragma once

// The numeric resize inspector: exact width and height of a table, object or floor area, length
// and thickness of a wall, width of a door or window. It parses what is typed and hands it to the
// editor controller, which clamps, snaps and records the change; the sheet stays open.

#include "features/settings/tables/floorplan_editor_controller.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

class QLabel;
class QLineEdit;

namespace settings::tables {

class ResizeInspectorSheet : public QFrame {
    Q_OBJECT
public:
    ResizeInspectorSheet(FloorplanEditorController &controller, EditorResizeUiState state, QWidget *parent = nullptr);

    // Opens the sheet for `state` over `context`; completes when it is closed.
    static QCoro::Task<> show(QWidget *context, FloorplanEditorController &controller, EditorResizeUiState state);

    // "12,5" and " 12.5 " are 12.5; empty, not a number or not finite: none.
    static std::optional<double> parse(const QString &text);
    // A value as the fields start with it: rounded, no decimals.
    static QString format(std::optional<double> value);

    bool lockProportion() const { return m_lockProportion; }

private:
    QLineEdit *numberField(const QString &label, std::optional<double> value, const QString &name);
    void applyRect();
    void applyWall();
    void applyOpening();
    void apply();
    void refreshLock();

    QPointer<FloorplanEditorController> m_controller;
    EditorResizeUiState m_state;
    QLineEdit *m_w = nullptr;
    QLineEdit *m_h = nullptr;
    QLineEdit *m_len = nullptr;
    QLineEdit *m_thick = nullptr;
    bool m_lockProportion = false;
    QLabel *m_lockIcon = nullptr;
};

}  // namespace settings::tables
