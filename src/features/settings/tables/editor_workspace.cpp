/*
 * Builds the bars and hints that lie over the floor plan canvas and keeps them in step with one
 * controller. A click calls the controller or an action handed in; the controller's changed signal
 * then runs EditorWorkspace::refresh, which pushes mode, selection and zoom down to the bars and
 * lays them out again. Buttons therefore show the controller's state, not their own. Layout order
 * matters: the context bar is placed last among the top layers because it steers around the hint
 * and the selected handles. Click handlers hold the controller weakly and do nothing once it is
 * gone.
 */
#include "features/settings/tables/editor_workspace.h"

#include "features/settings/tables/floorplan_canvas.h"
#include "features/settings/tables/floorplan_editor_controller.h"
#include "l10n/app_localizations.h"
#include "platform/tasks/task_failures.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/icon_font.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <optional>

namespace settings::tables {

namespace {

using platform::ThemeTokens;

// The button is created without a parent; it gets its owner when it is added to a layout that
// belongs to a widget.
QToolButton *squareButton(const QString &icon, const QString &tooltip, const QString &name, QSize size) {
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(platform::materialIcon(icon));
    b->setIconSize(QSize(22, 22));
    b->setFixedSize(size);
    b->setToolTip(tooltip);
    b->setAutoRaise(true);
    return b;
}

// There is no default case, so a compiler can warn about a mode that has no icon; a value outside
// the cases gives an empty name.
QString modeIcon(EditorMode mode) {
    switch (mode) {
    case EditorMode::Select: return QStringLiteral("touch_app");
    case EditorMode::Tables: return QStringLiteral("table_restaurant");
    case EditorMode::Wall: return QStringLiteral("polyline");
    case EditorMode::DoorWindow: return QStringLiteral("door_front");
    case EditorMode::Floor: return QStringLiteral("layers");
    case EditorMode::Text: return QStringLiteral("text_fields");
    }
    return {};
}

}  // namespace

// ---------------------------------------------------------------- tool buttons and bars

EditorToolButton::EditorToolButton(const QString &icon, const QString &label, Look look, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_look(look), m_animation(new QVariantAnimation(this)) {
    // The label is kept as the button's own text, which paintEvent reads back when it draws.
    setText(label);
    if (look == Look::Rail) setToolTip(label);
    setCursor(Qt::PointingHandCursor);
    m_animation->setDuration(160);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_highlight = v.toDouble();
        update();
    });
}

// The early return matters because setMode calls this for every button at each refresh; without it
// an unrelated change would restart a running fade.
void EditorToolButton::setCurrent(bool current) {
    if (current == m_current) return;
    m_current = current;
    m_animation->stop();
    // Starts from the highlight reached so far: switching away at 0.4 fades from 0.4 to 0 instead
    // of jumping to 1 first.
    m_animation->setStartValue(m_highlight);
    m_animation->setEndValue(current ? 1.0 : 0.0);
    // A button that is not on screen takes the final value at once, so it does not fade in late
    // when it is first shown.
    if (isVisible()) {
        m_animation->start();
    } else {
        m_highlight = current ? 1.0 : 0.0;
        update();
    }
}

QSize EditorToolButton::sizeHint() const { return m_look == Look::Rail ? QSize(80, 64) : QSize(56, 60); }

void EditorToolButton::paintEvent(QPaintEvent *) {
    const ThemeTokens &t = ThemeTokens::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(4, 3, -4, -3);
    const bool rail = m_look == Look::Rail;
    // Only the rail has a background, and only that fades. The text colour and weight below follow
    // m_current and switch at once, in both looks.
    if (rail && m_highlight > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(ThemeTokens::withAlpha(t.primaryContainer, m_highlight));
        p.drawRoundedRect(r, platform::ThemeTokens::current().panelRadius,
                          platform::ThemeTokens::current().panelRadius);
    }
    QColor fg;
    if (rail) fg = m_current ? t.onPrimaryContainer : t.onSurface;
    else fg = m_current ? t.primary : ThemeTokens::withAlpha(t.onSurface, 0.72);
    const int iconPx = rail ? 24 : 22;
    // With the rail's 80 x 64 size the inner box runs from 4 to 76 across and 3 to 61 down, so the
    // 24 pixel icon starts at 28, 9 and ends at 33. The label gets the space from 35 to 61.
    const QRectF iconBox(r.center().x() - iconPx / 2.0, r.top() + 6, iconPx, iconPx);
    platform::IconFont::paint(p, iconBox, m_icon, iconPx, fg);
    QFont f = font();
    f.setPixelSize(rail ? platform::ThemeTokens::current().smallPixelSize
                        : platform::ThemeTokens::current().tinyPixelSize);
    f.setWeight(m_current ? QFont::Bold : QFont::Medium);
    const QRectF textBox(r.left(), iconBox.bottom() + 2, r.width(), r.bottom() - iconBox.bottom() - 2);
    // One line; a dock label shrinks to fit its entry.
    QFontMetricsF fm(f);
    // Takes one pixel off at a time, stopping at 7; a label still too wide then is elided below.
    // The metrics are rebuilt each round because they keep the font they were made from. Rail
    // labels skip the loop and are only elided.
    while (!rail && fm.horizontalAdvance(text()) > textBox.width() && f.pixelSize() > 7) {
        f.setPixelSize(f.pixelSize() - 1);
        fm = QFontMetricsF(f);
    }
    p.setFont(f);
    p.setPen(fg);
    p.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
               fm.elidedText(text(), Qt::ElideRight, textBox.width()));
}

ToolBarBase::ToolBarBase(const EditorToolActions &actions, EditorToolButton::Look look,
                         std::shared_ptr<const l10n::AppLocalizations> l10n, QWidget *parent)
    : QFrame(parent) {
    const bool rail = look == EditorToolButton::Look::Rail;
    // Falls back to the first text when no localizations were given. The result is stored in the
    // button, so the language is settled when the bar is built.
    auto tr = [&](const QString &bs, const QString &en) { return l10n ? l10n->text(bs, en) : bs; };
    // The order of the rows is part of the contract: setMode compares a button's index with the
    // number of the mode, so a row moved or inserted here needs the same change in EditorMode.
    const struct {
        const char *key;
        const char *railIcon;
        const char *dockIcon;
        QString railLabel;
        QString dockLabel;
        std::function<void()> action;
    } tools[] = {
        {"Select", "near_me", "near_me", QStringLiteral("Odaberi"), QStringLiteral("Select"), actions.select},
        {"Tables", "table_restaurant", "table_restaurant", QStringLiteral("Sto"),
         tr(QStringLiteral("Stolovi"), QStringLiteral("Tables")), actions.tables},
        {"Wall", "polyline", "show_chart", QStringLiteral("Zid"), tr(QStringLiteral("Zid"), QStringLiteral("Wall")),
         actions.wall},
        {"Door", "door_front", "door_front", QStringLiteral("Otvor"),
         tr(QStringLiteral("Vrata"), QStringLiteral("Door")), actions.doorWindow},
        {"Floor", "layers", "layers", QStringLiteral("Pod"), tr(QStringLiteral("Pod"), QStringLiteral("Floor")),
         actions.floor},
        {"Text", "text_fields", "text_fields", QStringLiteral("Tekst"),
         tr(QStringLiteral("Tekst"), QStringLiteral("Text")), actions.text},
    };
    // Giving the layout this widget as parent installs it, so the buttons added below become
    // children of the bar and are deleted with it.
    QBoxLayout *layout = rail ? static_cast<QBoxLayout *>(new QVBoxLayout(this)) : new QHBoxLayout(this);
    layout->setContentsMargins(rail ? 6 : 4, rail ? 12 : 2, rail ? 6 : 4, rail ? 12 : 2);
    layout->setSpacing(rail ? 6 : 0);
    for (const auto &tool : tools) {
        auto *b = new EditorToolButton(QString::fromLatin1(rail ? tool.railIcon : tool.dockIcon),
                                       rail ? tool.railLabel : tool.dockLabel, look);
        b->setObjectName(
            QStringLiteral("%1Tool%2")
                .arg(rail ? QStringLiteral("rail") : QStringLiteral("dock"), QString::fromLatin1(tool.key)));
        // Copied out because the table is a local array that ends with the constructor, while the
        // click handler lives on. The handler tests the copy, since calling an empty std::function
        // throws.
        const std::function<void()> action = tool.action;
        connect(b, &QAbstractButton::clicked, this, [action] {
            if (action) action();
        });
        // In the dock all entries share the width through equal stretch; in the rail they keep
        // their height and the stretch added after the loop pushes them to the top.
        layout->addWidget(b, rail ? 0 : 1);
        m_buttons << b;
    }
    if (rail) layout->addStretch(1);
}

// Exactly the button whose index equals the mode's number is marked: number 2 marks the third row,
// the wall tool, and clears the rest. A number beyond the last button leaves none marked.
void ToolBarBase::setMode(EditorMode mode) {
    for (int i = 0; i < m_buttons.size(); ++i) m_buttons[i]->setCurrent(i == int(mode));
}

DesktopToolRail::DesktopToolRail(const EditorToolActions &actions, std::shared_ptr<const l10n::AppLocalizations> l10n,
                                 QWidget *parent)
    : ToolBarBase(actions, EditorToolButton::Look::Rail, std::move(l10n), parent) {
    setObjectName(QStringLiteral("desktopToolRail"));
    // The 80 pixel button width plus the layout's margins of 6 on both sides.
    setFixedWidth(92);
    platform::setRole(this, QStringLiteral("editorToolRail"));
}

MobileToolDock::MobileToolDock(const EditorToolActions &actions, std::shared_ptr<const l10n::AppLocalizations> l10n,
                               QWidget *parent)
    : ToolBarBase(actions, EditorToolButton::Look::Dock, std::move(l10n), parent) {
    setObjectName(QStringLiteral("mobileToolDock"));
    // The same 76 is used in placeLayers, both for the strip left free under the canvas and for
    // the dock's rectangle; change them together.
    setFixedHeight(76);
    platform::setRole(this, QStringLiteral("editorToolDock"));
}

// ---------------------------------------------------------------- mode hint

ModeHint::ModeHint(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("editorModeHint"));
    // The hint lies over the canvas, so without this a tap on it would be swallowed instead of
    // reaching the floor plan below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 14, 6);
    row->setSpacing(8);
    m_icon = new QLabel;
    m_icon->setFixedSize(18, 18);
    row->addWidget(m_icon);
    m_text = platform::plainLabel(QString(), QStringLiteral("editorModeHintText"));
    m_text->setWordWrap(false);
    row->addWidget(m_text, 1);
    platform::setRole(this, QStringLiteral("editorModeHint"));
}

QString ModeHint::hintText(EditorMode mode) {
    switch (mode) {
    case EditorMode::Select: return QString::fromUtf8("Dodirni element za odabir • povuci prazno platno za pomjeranje");
    case EditorMode::Tables: return QString::fromUtf8("Dodirni platno da postaviš odabrani sto");
    case EditorMode::Wall: return QString::fromUtf8("Dodirni početak i kraj zida");
    case EditorMode::DoorWindow: return QString::fromUtf8("Dodirni zid da postaviš vrata ili prozor");
    case EditorMode::Floor: return QString::fromUtf8("Dodirni platno da postaviš podnu površinu");
    case EditorMode::Text: return QString::fromUtf8("Dodirni platno i upiši naziv prostora");
    }
    return {};
}

// A new text changes the size hint but not the hint's geometry; the workspace lays its layers out
// again after calling this.
void ModeHint::setMode(EditorMode mode) {
    m_icon->setPixmap(platform::materialIcon(modeIcon(mode), ThemeTokens::current().onInverseSurface).pixmap(18, 18));
    m_text->setText(hintText(mode));
}

// ---------------------------------------------------------------- canvas control bar

CanvasControlBar::CanvasControlBar(FloorplanEditorController &controller, QWidget *parent)
    : QFrame(parent), m_controller(&controller) {
    setObjectName(QStringLiteral("canvasControlBar"));
    platform::setRole(this, QStringLiteral("editorControlBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(2);
    const QSize size(40, 40);
    m_undo = squareButton(QStringLiteral("undo"), QString::fromUtf8("Poništi"), QStringLiteral("canvasUndo"), size);
    m_redo = squareButton(QStringLiteral("redo"), QStringLiteral("Ponovi"), QStringLiteral("canvasRedo"), size);
    auto *divider = new QFrame;
    divider->setFixedSize(1, 24);
    platform::setRole(divider, QStringLiteral("editorBarDivider"));
    // The tooltip stays empty here because refresh sets it, along with the icon, from the grid's
    // state.
    m_grid = squareButton(QStringLiteral("grid_on"), QString(), QStringLiteral("canvasGrid"), size);
    m_grid->setCheckable(true);
    auto *zoomOut =
        squareButton(QStringLiteral("zoom_out"), QStringLiteral("Umanji"), QStringLiteral("canvasZoomOut"), size);
    m_zoom = platform::plainLabel(QString(), QStringLiteral("canvasZoomValue"));
    m_zoom->setMinimumWidth(46);
    m_zoom->setAlignment(Qt::AlignCenter);
    m_zoom->setWordWrap(false);
    auto *zoomIn =
        squareButton(QStringLiteral("zoom_in"), QString::fromUtf8("Uvećaj"), QStringLiteral("canvasZoomIn"), size);
    auto *fit = squareButton(QStringLiteral("fit_screen"), QString::fromUtf8("Prikaži cijeli tlocrt"),
                             QStringLiteral("canvasFit"), size);
    for (QWidget *w : std::initializer_list<QWidget *>{m_undo, m_redo, divider, m_grid, zoomOut, m_zoom, zoomIn, fit})
        row->addWidget(w);
    // Each handler copies this weak pointer. It turns null when the controller is destroyed, so a
    // later click does nothing; the connections themselves end with the bar.
    const QPointer<FloorplanEditorController> c = m_controller;
    connect(m_undo, &QToolButton::clicked, this, [c] {
        if (c) c->undo();
    });
    connect(m_redo, &QToolButton::clicked, this, [c] {
        if (c) c->redo();
    });
    connect(m_grid, &QToolButton::clicked, this, [c] {
        if (c) c->toggleGrid();
    });
    connect(zoomOut, &QToolButton::clicked, this, [c] {
        if (c) c->zoomOut();
    });
    connect(zoomIn, &QToolButton::clicked, this, [c] {
        if (c) c->zoomIn();
    });
    connect(fit, &QToolButton::clicked, this, [c] {
        if (c) c->fitCanvas();
    });
    // Fills in the enabled states, grid icon and zoom text now, as the bar would otherwise stay
    // blank until the next change.
    refresh();
}

void CanvasControlBar::refresh() {
    if (!m_controller) return;
    m_undo->setEnabled(m_controller->canUndo());
    m_redo->setEnabled(m_controller->canRedo());
    const bool on = m_controller->grid().enabled;
    // A click has already flipped the checkable button by itself, so the state is set again from
    // the controller. setChecked does not emit clicked, which keeps this from toggling the grid
    // once more.
    m_grid->setChecked(on);
    m_grid->setIcon(platform::materialIcon(on ? QStringLiteral("grid_on") : QStringLiteral("grid_off")));
    m_grid->setToolTip(on ? QString::fromUtf8("Isključi mrežu") : QString::fromUtf8("Uključi mrežu"));
    // Only %1 is a placeholder; the second percent sign stays as text, so 47 is shown as 47%.
    m_zoom->setText(QStringLiteral("%1%").arg(m_controller->zoomPercent()));
}

// ---------------------------------------------------------------- context tool bar

ContextToolbar::ContextToolbar(FloorplanEditorController &controller,
                               std::shared_ptr<const l10n::AppLocalizations> l10n, std::function<void()> onEditText,
                               QWidget *parent)
    : QFrame(parent), m_controller(&controller), m_l10n(std::move(l10n)) {
    setObjectName(QStringLiteral("contextToolbar"));
    const ThemeTokens &t = ThemeTokens::current();
    platform::setRole(this, QStringLiteral("editorContextToolbar"));
    // placeLayers caps the bar's width at the same 620.
    setMaximumWidth(620);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *check = new QLabel;
    check->setPixmap(platform::materialIcon(QStringLiteral("check_circle"), t.primary).pixmap(20, 20));
    head->addWidget(check);
    m_label = platform::boldLabel(QString(), QStringLiteral("contextToolbarLabel"));
    m_label->setWordWrap(false);
    head->addWidget(m_label, 1);
    head->addWidget(platform::plainLabel(QStringLiteral("Povuci za pomjeranje")));
    col->addLayout(head);

    auto tr = [&](const QString &bs, const QString &en) { return m_l10n ? m_l10n->text(bs, en) : bs; };
    const QSize size(48, 42);
    m_rotateLeft = squareButton(QStringLiteral("rotate_left"),
                                tr(QString::fromUtf8("Rotiraj -15°"), QString::fromUtf8("Rotate -15°")),
                                QStringLiteral("contextRotateLeft"), size);
    m_rotateRight = squareButton(QStringLiteral("rotate_right"),
                                 tr(QString::fromUtf8("Rotiraj +15°"), QString::fromUtf8("Rotate +15°")),
                                 QStringLiteral("contextRotateRight"), size);
    m_dimensions =
        squareButton(QStringLiteral("straighten"),
                     tr(QStringLiteral("Dimenzije (numeric resize)"), QStringLiteral("Dimensions (numeric resize)")),
                     QStringLiteral("contextDimensions"), size);
    m_resize = squareButton(QStringLiteral("open_in_full"), QString(), QStringLiteral("contextResize"), size);
    m_duplicate = squareButton(QStringLiteral("content_copy"), QStringLiteral("Dupliciraj"),
                               QStringLiteral("contextDuplicate"), size);
    m_editText =
        squareButton(QStringLiteral("edit"), QStringLiteral("Uredi tekst"), QStringLiteral("contextEditText"), size);
    m_delete = squareButton(QStringLiteral("delete"), tr(QString::fromUtf8("Obriši"), QStringLiteral("Delete")),
                            QStringLiteral("contextDelete"), size);
    // Replaces the plain icon set by squareButton with one in the theme's error colour.
    m_delete->setIcon(platform::materialIcon(QStringLiteral("delete"), t.error));
    for (QToolButton *b : {m_rotateLeft, m_rotateRight, m_dimensions, m_resize, m_duplicate, m_editText, m_delete})
        b->setAutoRaise(false);

    // The seven buttons need 7 * 48 + 6 * 8 = 384 pixels in a row. On a narrower bar the strip
    // keeps that width and scrolls sideways instead of squeezing the buttons.
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (QToolButton *b : {m_rotateLeft, m_rotateRight, m_dimensions, m_resize, m_duplicate, m_editText, m_delete})
        row->addWidget(b);
    row->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("contextToolbarScroll"));
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(size.height() + 4);
    platform::setRole(scroll, QStringLiteral("clear"));
    col->addWidget(scroll);

    const QPointer<FloorplanEditorController> c = m_controller;
    connect(m_rotateLeft, &QToolButton::clicked, this, [c] {
        if (c) c->rotateSelected(-15);
    });
    connect(m_rotateRight, &QToolButton::clicked, this, [c] {
        if (c) c->rotateSelected(15);
    });
    connect(m_dimensions, &QToolButton::clicked, this, [c] {
        if (c) c->openResizeSheetForSelected();
    });
    connect(m_resize, &QToolButton::clicked, this, [c] {
        if (c) c->toggleResizeMode();
    });
    connect(m_duplicate, &QToolButton::clicked, this, [c] {
        if (c) c->duplicateSelected();
    });
    // Goes through a callback and not the controller pointer, because editing a text needs the
    // prompts, which only the workspace has at hand.
    connect(m_editText, &QToolButton::clicked, this, [onEditText] {
        if (onEditText) onEditText();
    });
    connect(m_delete, &QToolButton::clicked, this, [c] {
        if (c) c->deleteSelected();
    });
    refresh();
}

// Everything here is read from the controller, so it can be called at any time and as often as
// needed; with the controller gone the bar keeps its last state.
void ContextToolbar::refresh() {
    if (!m_controller) return;
    const bool resize = m_controller->resizeMode();
    m_label->setText(m_controller->selectedElementLabel());
    // While resizing, these actions are locked and the resize button, now showing a check mark, is
    // the way out of the mode.
    for (QToolButton *b : {m_rotateLeft, m_rotateRight, m_dimensions, m_duplicate, m_delete}) b->setEnabled(!resize);
    m_resize->setEnabled(m_controller->hasSelection());
    m_resize->setIcon(platform::materialIcon(resize ? QStringLiteral("check") : QStringLiteral("open_in_full")));
    // Without localizations both flags are false, and the tooltips below take their last
    // alternative.
    const bool english = m_l10n && m_l10n->language() == l10n::AppLocalizations::Language::En;
    const bool serbian = m_l10n && m_l10n->language() == l10n::AppLocalizations::Language::Sr;
    if (resize) m_resize->setToolTip(english ? QStringLiteral("Finish resize") : QStringLiteral("Završi resize"));
    else
        m_resize->setToolTip(english   ? QStringLiteral("Resize (handles)")
                             : serbian ? QString::fromUtf8("Resize (ručke)")
                                       : QString::fromUtf8("Resize (ručice)"));
    // The cast gives null for a null pointer as well as for an element of another class, so the
    // text button is hidden without a selection, for walls and tables, and for objects that are
    // not texts.
    const auto *o = dynamic_cast<const SimpleObjectElement *>(m_controller->selectedElement());
    m_editText->setVisible(o && o->kind == SimpleObjectKind::Text);
}

// ---------------------------------------------------------------- workspace

EditorWorkspace::EditorWorkspace(FloorplanEditorController &controller, bool desktop, EditorPrompts *prompts,
                                 const EditorToolActions &actions, std::shared_ptr<const l10n::AppLocalizations> l10n,
                                 QWidget *parent)
    : QWidget(parent), m_controller(&controller), m_desktop(desktop), m_prompts(prompts) {
    setObjectName(QStringLiteral("editorWorkspace"));
    // The callbacks below guard the controller this way, but they capture prompts as a plain
    // pointer, so the prompts must stay valid for as long as taps and text edits can arrive.
    const QPointer<FloorplanEditorController> c = m_controller;
    // Created first among the children, which puts it at the bottom of the stack; the bars made
    // after it lie on top.
    m_canvas = new FloorplanCanvas(
        controller,
        [c, prompts](QPointF world) {
            if (c)
                platform::startDetached(c->onTapWorldWithContext(prompts, world),
                                        QStringLiteral("A tap on the floor plan"));
        },
        this);
    m_controls = new CanvasControlBar(controller, this);
    m_hint = new ModeHint(this);
    m_context = new ContextToolbar(
        controller, l10n,
        [c, prompts] {
            if (c)
                platform::startDetached(c->editSelectedText(prompts),
                                        QStringLiteral("Editing a text on the floor plan"));
        },
        this);
    // On the desktop m_dock stays unset, and for that reason refresh and placeLayers test it
    // before use.
    if (!desktop) m_dock = new MobileToolDock(actions, l10n, this);
    connect(&controller, &FloorplanEditorController::changed, this, &EditorWorkspace::refresh);
    refresh();
}

void EditorWorkspace::refresh() {
    if (!m_controller) return;
    m_controls->refresh();
    m_hint->setMode(m_controller->mode());
    // Visibility is settled before the contents, because the bar is only refreshed while it is on
    // screen. isVisible is also false while the workspace itself is hidden, even when the bar has
    // been asked to show.
    m_context->setVisible(m_controller->hasSelection());
    if (m_context->isVisible()) m_context->refresh();
    if (m_dock) m_dock->setMode(m_controller->mode());
    // Comes last, since the texts set above can change the size hints it measures and a moved
    // selection can change where the context bar fits.
    placeLayers();
}

void EditorWorkspace::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeLayers();
}

void EditorWorkspace::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Shows wherever the canvas does not reach, such as the strip behind the phone's dock. With
    // the controller gone the colour for a plan that is not outdoor is used.
    p.fillRect(rect(), FloorplanCanvas::groundColour(m_controller && m_controller->isOutdoor()));
}

namespace {

// Where the selection can be grabbed on the canvas: every handle of the selected elements with
// its grab radius (and a little air), in the canvas's (the workspace's) pixels.
std::optional<QRectF> selectionGrabArea(const FloorplanEditorController &c) {
    const EditorCamera &camera = c.camera();
    // The grab radius is in world units, so it is scaled to pixels before the air is added: a
    // radius of 10 at scale 2 reaches 28 pixels from the handle.
    const double reach = c.handleHitR() * camera.scale + 8;
    std::optional<QRectF> area;
    const auto add = [&](const QPointF &world) {
        const QPointF at = camera.worldToScreen(world);
        const QRectF r(at.x() - reach, at.y() - reach, 2 * reach, 2 * reach);
        // The result is one box around all handles, so the gap between two selected elements that
        // lie far apart counts as occupied too. It stays empty until the first handle is added.
        area = area ? area->united(r) : r;
    };
    for (const auto &e : c.elements()) {
        if (!c.selectedIds().contains(e->id)) continue;
        // The static casts below rely on type() naming the element's real class; a new type has to
        // be put with the branch whose class it derives from.
        switch (e->type()) {
        case ElementType::Table:
        case ElementType::Object:
        case ElementType::Floor: {
            const auto &r = static_cast<const RectElement &>(*e);
            for (const QPointF &handle : rectHandlePositions(r.position, r.size, r.rotation)) add(handle);
            break;
        }
        case ElementType::Wall: {
            const auto &w = static_cast<const WallElement &>(*e);
            add(w.a);
            add(w.b);
            // The middle counts as a handle besides the two ends: a wall from 0, 0 to 200, 0 also
            // adds 100, 0.
            add((w.a + w.b) / 2.0);
            break;
        }
        case ElementType::Door:
        case ElementType::Window: add(e->position); break;
        }
    }
    return area;
}

}  // namespace

// The context bar's place: at the bottom unless it would cover the selection's handles, then
// under the top bars, else just above or below the selection, wherever it stays clear.
QRect EditorWorkspace::contextBarRect(const QSize &size) const {
    const int w = width();
    const int h = height();
    const int x = (w - size.width()) / 2;
    // On the phone this clears the 76 pixel dock by 12. In a workspace 700 high, a bar of height
    // 100 then starts at 700 - 88 - 100 = 512.
    const int bottom = m_desktop ? 18 : 88;
    const QRect atBottom(x, h - bottom - size.height(), size.width(), size.height());
    const std::optional<QRectF> grab = m_controller ? selectionGrabArea(*m_controller) : std::nullopt;
    // Without a selected handle, or without a controller, there is nothing to avoid.
    if (!grab) return atBottom;
    const auto clear = [&](const QRect &r) { return !QRectF(r).intersects(*grab); };
    if (clear(atBottom)) return atBottom;
    // Reads the hint's current geometry, so the hint must be placed before this is called. QRect's
    // bottom is top + height - 1: a hint at 68 with height 30 ends at 97, and the bar may start at
    // 109.
    const int topMin = m_hint->geometry().bottom() + 12;
    const int bottomMax = h - bottom;
    // Tried in this order, with 8 pixels kept from the selection. For a bar 100 high and a grab
    // area from 300.4 to 410.2, the place above starts at 300 - 8 - 100 = 192 and the one below at
    // 411 + 8 = 419; rounding goes away from the handles.
    const QList<QRect> others{
        QRect(x, topMin, size.width(), size.height()),
        QRect(x, int(std::floor(grab->top())) - 8 - size.height(), size.width(), size.height()),
        QRect(x, int(std::ceil(grab->bottom())) + 8, size.width(), size.height()),
    };
    for (const QRect &r : others)
        if (r.top() >= topMin && r.bottom() <= bottomMax && clear(r)) return r;
    // When the selection fills the view no place is clear, and covering some handles at the bottom
    // is accepted over leaving the screen.
    return atBottom;
}

void EditorWorkspace::placeLayers() {
    const int w = width();
    const int h = height();
    const int bottomStrip = m_desktop ? 0 : 76;
    // The lower bound keeps the height from going negative in a workspace shorter than the dock's
    // strip.
    const QRect canvasRect(0, 0, w, std::max(0, h - bottomStrip));
    if (m_canvas->geometry() != canvasRect) m_canvas->setGeometry(canvasRect);
    // Keeps 12 pixels free at both sides: at a width of 400 a widget that wants 500 gets 376 and
    // starts at 12. On the desktop widgets sit at the right, so one of 300 in a width of 1000
    // starts at 688; on the phone they are centred.
    auto place = [&](QWidget *widget, int top) {
        const QSize hint = widget->sizeHint();
        const int width = std::min(hint.width(), std::max(0, w - 24));
        const int x = m_desktop ? w - 12 - width : (w - width) / 2;
        widget->setGeometry(std::max(12, x), top, width, hint.height());
    };
    place(m_controls, 12);
    // Below the control bar, whose 40 pixel buttons and margins of 4 take it from 12 to about 60.
    // It has to precede the context bar, which measures from the hint's lower edge.
    place(m_hint, 68);
    if (m_context->isVisible()) {
        const QSize hint = m_context->sizeHint();
        // The width is fixed first because contextBarRect centres the bar and tests for overlap
        // with the final size.
        const int width = std::min({hint.width(), 620, std::max(0, w - 24)});
        m_context->setGeometry(contextBarRect(QSize(width, hint.height())));
        m_context->raise();
    }
    if (m_dock) {
        m_dock->setGeometry(0, h - 76, w, 76);
        m_dock->raise();
    }
    // Each raise puts its widget on top of all others, so the order of the calls is the stacking
    // order: context bar, dock, controls and, uppermost, the hint.
    m_controls->raise();
    m_hint->raise();
}

}  // namespace settings::tables
