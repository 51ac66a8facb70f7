/*
 * Builds a small form whose fields depend on the kind of element being resized, and hands the
 * typed numbers to the editor controller when the apply button or Return is pressed. The kind is
 * fixed at construction and decides both which fields exist and which of the three apply functions
 * runs, so those two choices must stay in step. Values enter the fields through format() and come
 * back through parse(), and an unusable entry travels on as an empty optional. The controller is
 * held through a guarded pointer, so applying after it is gone does nothing.
 */
#include "features/settings/tables/element_size_sheet.h"

#include "features/settings/tables/editor_sheet_frame.h"
#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/modal_overlay.h"
#include "platform/ui/text_labels.h"
#include "platform/ui/theme_tokens.h"
#include "shared/base/value_readers.h"

#include <QtGui/QDoubleValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace settings::tables {

ResizeInspectorSheet::ResizeInspectorSheet(FloorplanEditorController &controller, EditorResizeUiState state,
                                           QWidget *parent)
    : QFrame(parent), m_controller(&controller), m_state(std::move(state)) {
    setObjectName(QStringLiteral("resizeInspectorSheet"));
    setMinimumWidth(460);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new EditorSheetFrame(m_state.title, QStringLiteral("resizeInspectorFrame"));
    layout->addWidget(frame);
    QVBoxLayout *body = frame->body();
    const QPointer<ResizeInspectorSheet> self(this);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(12);
    // Only the fields of the given kind are created and the other pointers stay null. For a wall,
    // m_len and m_thick are set while m_w and m_h remain null, so applyWall() may read only the
    // first two.
    switch (m_state.kind) {
    case EditorResizeKind::Rect:
        m_w = numberField(QString::fromUtf8("Širina (W)"), m_state.width, QStringLiteral("resizeWidth"));
        m_h = numberField(QStringLiteral("Visina (H)"), m_state.height, QStringLiteral("resizeHeight"));
        break;
    case EditorResizeKind::Wall:
        m_len = numberField(QString::fromUtf8("Dužina"), m_state.length, QStringLiteral("resizeLength"));
        m_thick = numberField(QStringLiteral("Debljina"), m_state.thickness, QStringLiteral("resizeThickness"));
        break;
    case EditorResizeKind::Opening:
        m_w = numberField(QString::fromUtf8("Širina"), m_state.width, QStringLiteral("resizeWidth"));
        break;
    }
    // The list fixes the order on screen, and null entries are the fields this kind lacks. An
    // opening has only m_w, so it ends up with a single column.
    for (QLineEdit *f : {m_w, m_h, m_len, m_thick}) {
        if (!f) continue;
        auto *col = new QVBoxLayout;
        col->setSpacing(4);
        // The caption comes from the property that numberField() stored on the line edit, because
        // that function returns nothing but the edit itself.
        col->addWidget(platform::plainLabel(f->property("fieldLabel").toString()));
        auto *row = new QHBoxLayout;
        row->addWidget(f, 1);
        row->addWidget(platform::plainLabel(QStringLiteral("px")));
        col->addLayout(row);
        fields->addLayout(col, 1);
    }
    body->addLayout(fields);

    // Keeping the proportion needs two sides, so only this kind gets the lock button; for the
    // others m_lockIcon stays null and m_lockProportion stays false.
    if (m_state.kind == EditorResizeKind::Rect) {
        auto *lock = new QPushButton;
        lock->setObjectName(QStringLiteral("resizeLock"));
        lock->setFlat(true);
        platform::setButtonVariant(lock, QStringLiteral("text"));
        lock->setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(lock);
        row->setContentsMargins(4, 4, 4, 4);
        m_lockIcon = new QLabel;
        // The icon and the text lie on top of the button, so both let mouse events through to it.
        m_lockIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_lockIcon);
        QLabel *text = platform::plainLabel(QString::fromUtf8("Zaključaj proporciju"));
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text, 1);
        // Toggling changes only the flag and the icon. The sizes in the fields stay as they are
        // until the next apply, which passes the flag along.
        connect(lock, &QPushButton::clicked, this, [self] {
            if (!self) return;
            self->m_lockProportion = !self->m_lockProportion;
            self->refreshLock();
        });
        body->addWidget(lock);
        refreshLock();
    }

    auto *applyButton = new QPushButton(platform::materialIcon(QStringLiteral("check")), QStringLiteral("Primijeni"));
    applyButton->setObjectName(QStringLiteral("resizeApply"));
    applyButton->setMinimumHeight(44);
    connect(applyButton, &QPushButton::clicked, this, [self] {
        if (self) self->apply();
    });
    body->addWidget(applyButton);
}

QLineEdit *ResizeInspectorSheet::numberField(const QString &label, std::optional<double> value, const QString &name) {
    auto *f = new QLineEdit(format(value));
    f->setObjectName(name);
    f->setProperty("fieldLabel", label);
    // This is a hint for on-screen keyboards and does not restrict what can be typed, so parse()
    // has to cope with arbitrary text.
    f->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    const QPointer<ResizeInspectorSheet> self(this);
    // Return in one field applies the whole sheet, just like the button, so the other field's
    // current text is sent too.
    connect(f, &QLineEdit::returnPressed, this, [self] {
        if (self) self->apply();
    });
    return f;
}

void ResizeInspectorSheet::refreshLock() {
    if (!m_lockIcon) return;
    m_lockIcon->setPixmap(
        platform::materialIcon(m_lockProportion ? QStringLiteral("lock") : QStringLiteral("lock_open")).pixmap(20, 20));
}

std::optional<double> ResizeInspectorSheet::parse(const QString &text) {
    // A comma is always taken as a decimal mark, not as a thousands separator: "1,200" reaches the
    // parser as "1.200".
    const QString t = text.trimmed().replace(u',', u'.');
    if (t.isEmpty()) return std::nullopt;
    const std::optional<double> v = base::parseDecimalText(t);
    // A value that is no finite number would reach the stored plan as NaN or infinity.
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

QString ResizeInspectorSheet::format(std::optional<double> value) {
    // A missing or non-finite value gives an empty field, which parse() turns back into no value
    // if it is left alone.
    if (!value || !std::isfinite(*value)) return QString();
    // Halves round away from zero, so 119.5 is shown as 120 and 119.4 as 119. Applying an
    // untouched field sends the number shown.
    return QString::number(std::round(*value), 'f', 0);
}

void ResizeInspectorSheet::apply() {
    switch (m_state.kind) {
    case EditorResizeKind::Rect: applyRect(); break;
    case EditorResizeKind::Wall: applyWall(); break;
    case EditorResizeKind::Opening: applyOpening(); break;
    }
}

// Reads m_w and m_h without a null check, which holds because apply() comes here only for the kind
// whose constructor branch created both.
void ResizeInspectorSheet::applyRect() {
    if (m_controller)
        m_controller->applyRectSizeFromUi(m_state.id, parse(m_w->text()), parse(m_h->text()), m_lockProportion);
}
void ResizeInspectorSheet::applyWall() {
    if (m_controller) m_controller->applyWallFromUi(parse(m_len->text()), parse(m_thick->text()), m_state.id);
}
void ResizeInspectorSheet::applyOpening() {
    if (m_controller) m_controller->applyOpeningWidthFromUi(m_state.id, parse(m_w->text()));
}

// The awaiting caller gets no result, since each apply has already passed its values to the
// controller by the time the sheet closes.
QCoro::Task<> ResizeInspectorSheet::show(QWidget *context, FloorplanEditorController &controller,
                                         EditorResizeUiState state) {
    auto *sheet = new ResizeInspectorSheet(controller, std::move(state));
    platform::ModalOptions options = platform::ModalOptions::sheet();
    options.transparent = true;
    options.objectName = QStringLiteral("resizeInspectorOverlay");
    auto shown = platform::showSheet(context, sheet, options);
    co_await std::move(shown);
}

}  // namespace settings::tables
