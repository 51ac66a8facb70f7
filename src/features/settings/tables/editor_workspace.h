#pragma once

// The floor plan editor's working area: the canvas with the controls laid over it (the canvas
// control bar, the mode hint, the context tool bar of the selection and, on narrow layouts, the
// tool dock), and the desktop tool rail that the page puts beside it. Every control calls one
// controller operation or one of the page's actions; none keeps state of its own.

#include "features/settings/tables/editor_element.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFrame>

#include <functional>
#include <memory>

class QLabel;
class QHBoxLayout;
class QToolButton;
class QVariantAnimation;

namespace l10n {
class AppLocalizations;
}

namespace settings::tables {

class EditorPrompts;
class FloorplanCanvas;
class FloorplanEditorController;

// The six tools, in the order both tool bars show them.
struct EditorToolActions {
    std::function<void()> select;
    std::function<void()> tables;
    std::function<void()> wall;
    std::function<void()> doorWindow;
    std::function<void()> floor;
    std::function<void()> text;
};

// One tool of a tool bar: an icon above its label, highlighted while its mode is current.
class EditorToolButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { Rail, Dock };
    EditorToolButton(const QString &icon, const QString &label, Look look, QWidget *parent = nullptr);
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    Look m_look;
    bool m_current = false;
    double m_highlight = 0.0;
    QVariantAnimation *m_animation;
};

class ToolBarBase : public QFrame {
    Q_OBJECT
public:
    void setMode(EditorMode mode);

protected:
    ToolBarBase(const EditorToolActions &actions, EditorToolButton::Look look,
                std::shared_ptr<const l10n::AppLocalizations> l10n, QWidget *parent);
    QList<EditorToolButton *> m_buttons;
};

class DesktopToolRail : public ToolBarBase {
    Q_OBJECT
public:
    DesktopToolRail(const EditorToolActions &actions, std::shared_ptr<const l10n::AppLocalizations> l10n,
                    QWidget *parent = nullptr);
};

class MobileToolDock : public ToolBarBase {
    Q_OBJECT
public:
    MobileToolDock(const EditorToolActions &actions, std::shared_ptr<const l10n::AppLocalizations> l10n,
                   QWidget *parent = nullptr);
};

class ModeHint : public QFrame {
    Q_OBJECT
public:
    explicit ModeHint(QWidget *parent = nullptr);
    void setMode(EditorMode mode);
    static QString hintText(EditorMode mode);

private:
    QLabel *m_icon;
    QLabel *m_text;
};

class CanvasControlBar : public QFrame {
    Q_OBJECT
public:
    explicit CanvasControlBar(FloorplanEditorController &controller, QWidget *parent = nullptr);
    void refresh();

private:
    QPointer<FloorplanEditorController> m_controller;
    QToolButton *m_undo;
    QToolButton *m_redo;
    QToolButton *m_grid;
    QLabel *m_zoom;
};

class ContextToolbar : public QFrame {
    Q_OBJECT
public:
    ContextToolbar(FloorplanEditorController &controller, std::shared_ptr<const l10n::AppLocalizations> l10n,
                   std::function<void()> onEditText, QWidget *parent = nullptr);
    void refresh();

private:
    QPointer<FloorplanEditorController> m_controller;
    std::shared_ptr<const l10n::AppLocalizations> m_l10n;
    QLabel *m_label;
    QToolButton *m_rotateLeft;
    QToolButton *m_rotateRight;
    QToolButton *m_dimensions;
    QToolButton *m_resize;
    QToolButton *m_duplicate;
    QToolButton *m_editText;
    QToolButton *m_delete;
};

class EditorWorkspace : public QWidget {
    Q_OBJECT
public:
    EditorWorkspace(FloorplanEditorController &controller, bool desktop, EditorPrompts *prompts,
                    const EditorToolActions &actions, std::shared_ptr<const l10n::AppLocalizations> l10n,
                    QWidget *parent = nullptr);

    FloorplanCanvas *canvas() const { return m_canvas; }
    bool isDesktop() const { return m_desktop; }
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeLayers();
    QRect contextBarRect(const QSize &size) const;

    QPointer<FloorplanEditorController> m_controller;
    bool m_desktop;
    EditorPrompts *m_prompts;
    FloorplanCanvas *m_canvas;
    CanvasControlBar *m_controls;
    ModeHint *m_hint;
    ContextToolbar *m_context;
    MobileToolDock *m_dock = nullptr;
};

}  // namespace settings::tables
