/*
 * Builds the modal editor for the field values of a reservation's services and hands the edited
 * list back to a coroutine caller. An edit travels upwards: a row's editor reports its new value,
 * the card writes it into its draft and passes on the whole entry, and the dialog replaces the
 * element at that card's index. Adding, removing or reordering a field also recreates the card's
 * rows, because the row handlers hold plain indexes. Saving closes the overlay with the collected
 * list, while other ways of closing yield no list. The caller's entries are copied, so nothing
 * outside changes until the result is used.
 */
#include "features/calendar/details/reservation_resources_editor.h"

#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace calendar {

using settings::ReservationInventoryEntry;
using settings::ReservationInventoryFieldValue;

namespace detail {

namespace {

QToolButton *iconButton(const QString &icon, const QString &objectName, QWidget *parent) {
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setIcon(platform::materialIcon(icon));
    b->setIconSize(QSize(20, 20));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Row widgets are replaced while one of their own buttons may still be handling its click:
// take them out of the card now, delete them once that has returned.
void discard(QWidget *w) {
    w->hide();
    // Losing its parent also takes the row out of the layout of the rows box, so new rows are not
    // laid out beside old ones that still wait for deletion.
    w->setParent(nullptr);
    w->deleteLater();
}

}  // namespace

// ---- FieldEditor ------------------------------------------------------------------------------

FieldEditor::FieldEditor(const FieldValue &value, std::function<void(const FieldValue &)> onChanged, QWidget *parent)
    : QWidget(parent), m_value(value), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("fieldEditor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto *label = new QLabel(value.label, this);
    label->setObjectName(QStringLiteral("fieldLabel"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setWordWrap(true);
    layout->addWidget(label);

    if (value.type == QStringLiteral("select")) {
        auto *combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("optionCombo"));
        combo->setPlaceholderText(QStringLiteral("Odaberi vrijednost"));
        combo->setToolTip(QStringLiteral("Odaberi vrijednost"));
        // Stays -1 when no option id is stored or the stored id is not among the options; with
        // duplicate ids the first match wins.
        int selected = -1;
        for (int i = 0; i < value.options.size(); ++i) {
            const auto &o = value.options.at(i);
            combo->addItem(o.label, o.id);
            if (selected < 0 && value.selectedOptionId && *value.selectedOptionId == o.id) selected = i;
        }
        // Set explicitly so that -1 shows the placeholder rather than presenting the first option
        // as if it had been chosen.
        combo->setCurrentIndex(selected);
        // `activated` fires for choices made by the user, not for setCurrentIndex(), so building
        // the editor reports no change.
        connect(combo, &QComboBox::activated, this, [this, combo](int index) {
            if (index < 0) return;
            const QString id = combo->itemData(index).toString();
            QString label;
            for (const auto &o : m_value.options) {
                if (o.id == id) {
                    label = o.label;
                    break;
                }
            }
            // Id and label change together, so the stored label cannot belong to a previously
            // chosen option.
            report(m_value.copyWith({.selectedOptionId = id, .selectedOptionLabel = label}));
        });
        layout->addWidget(combo);
        m_input = combo;
    } else {
        auto *input = new QLineEdit(value.textValue, this);
        input->setObjectName(QStringLiteral("valueInput"));
        const QString caption = value.type == QStringLiteral("subcategory") ? QStringLiteral("Vrijednost podkategorije")
                                                                            : QStringLiteral("Vrijednost");
        input->setPlaceholderText(caption);
        input->setToolTip(caption);
        // Exactly as typed: blanks the owner types are kept.
        connect(input, &QLineEdit::textEdited, this,
                [this](const QString &text) { report(m_value.copyWith({.textValue = text})); });
        layout->addWidget(input);
        m_input = input;
    }
}

// Uses the size hint because rebuildRows() asks before the row has been laid out, when the actual
// height is not yet meaningful. The card gives this height to the drag handle and the delete
// button.
int FieldEditor::inputHeight() const { return m_input ? m_input->sizeHint().height() : 32; }

// Stores the value before notifying, so the next edit starts from this one and not from the value
// the editor was built with. The card's callback does not rebuild rows for a value edit, which
// keeps the focus and the text cursor in place while typing.
void FieldEditor::report(const FieldValue &value) {
    m_value = value;
    if (m_onChanged) m_onChanged(value);
}

// ---- DragHandle -------------------------------------------------------------------------------

DragHandle::DragHandle(EntryCard *card, int row, QWidget *parent) : QLabel(parent), m_card(card), m_row(row) {
    setObjectName(QStringLiteral("dragHandle"));
    setPixmap(
        platform::materialIcon(QStringLiteral("drag_indicator"), platform::ThemeTokens::current().onSurfaceVariant)
            .pixmap(QSize(22, 22), devicePixelRatioF()));
    setFixedWidth(28);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::OpenHandCursor);
    setToolTip(QStringLiteral("Povuci za promjenu redoslijeda"));
}

void DragHandle::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !m_card) return QLabel::mousePressEvent(e);
    m_dragging = true;
    setCursor(Qt::ClosedHandCursor);
    // The row number is fixed when the handle is made; it stays right because the card creates new
    // handles whenever rows are added, removed or reordered.
    m_card->beginDrag(m_row);
    e->accept();
}

void DragHandle::mouseMoveEvent(QMouseEvent *e) {
    if (!m_dragging || !m_card) return QLabel::mouseMoveEvent(e);
    // Qt keeps sending moves to the pressed widget even when the pointer has left it. The position
    // is passed as global because the card measures it against its rows box, not against this
    // handle.
    m_card->dragMoved(e->globalPosition().toPoint());
    e->accept();
}

void DragHandle::mouseReleaseEvent(QMouseEvent *e) {
    // Releasing another button during a drag does not end it; only the left button that started it
    // does.
    if (!m_dragging || e->button() != Qt::LeftButton) return QLabel::mouseReleaseEvent(e);
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    e->accept();
    // The card rebuilds its rows, this handle included: nothing of `this` is used after it.
    if (QPointer<EntryCard> card = m_card) card->finishDrag(e->globalPosition().toPoint());
}

// ---- EntryCard --------------------------------------------------------------------------------

EntryCard::EntryCard(const ReservationInventoryEntry &entry,
                     std::function<void(const ReservationInventoryEntry &)> onChanged, QWidget *parent)
    : QFrame(parent), m_fields(entry), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("entryCard"));
    setProperty("zdRole", QStringLiteral("outlinedCard"));
    // The row being dragged is lifted a little; the line shows where it will land.
    const int dropIndicatorHeight = 3;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(entry.serviceName, this);
    title->setObjectName(QStringLiteral("entryTitle"));
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    titleFont.setPixelSize(platform::ThemeTokens::current().subtitlePixelSize);
    title->setFont(titleFont);
    title->setWordWrap(true);
    header->addWidget(title, 1);
    auto *addButton = new QPushButton(QStringLiteral("Dodaj tekst polje"), this);
    addButton->setObjectName(QStringLiteral("addTextFieldButton"));
    addButton->setProperty("zdVariant", QStringLiteral("text"));
    addButton->setIcon(platform::materialIcon(QStringLiteral("add"), platform::ThemeTokens::current().primary));
    addButton->setCursor(Qt::PointingHandCursor);
    connect(addButton, &QPushButton::clicked, this, &EntryCard::toggleInlineForm);
    header->addWidget(addButton, 0, Qt::AlignTop);
    layout->addLayout(header);

    m_form = new QWidget(this);
    m_form->setObjectName(QStringLiteral("inlineForm"));
    auto *formLayout = new QHBoxLayout(m_form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    m_customNameCtrl = new QLineEdit(m_form);
    m_customNameCtrl->setObjectName(QStringLiteral("customNameInput"));
    m_customNameCtrl->setPlaceholderText(QStringLiteral("Naziv polja"));
    m_customValueCtrl = new QLineEdit(m_form);
    m_customValueCtrl->setObjectName(QStringLiteral("customValueInput"));
    m_customValueCtrl->setPlaceholderText(QStringLiteral("Vrijednost"));
    auto *cancel = new QPushButton(QStringLiteral("Odustani"), m_form);
    cancel->setObjectName(QStringLiteral("customCancelButton"));
    cancel->setProperty("zdVariant", QStringLiteral("text"));
    auto *add = new QPushButton(QStringLiteral("Dodaj"), m_form);
    add->setObjectName(QStringLiteral("customAddButton"));
    add->setProperty("zdVariant", QStringLiteral("tonal"));
    formLayout->addWidget(m_customNameCtrl, 1);
    formLayout->addWidget(m_customValueCtrl, 1);
    formLayout->addWidget(cancel);
    formLayout->addWidget(add);
    connect(cancel, &QPushButton::clicked, this, &EntryCard::cancelInlineForm);
    connect(add, &QPushButton::clicked, this, &EntryCard::addInlineTextField);
    connect(m_customNameCtrl, &QLineEdit::returnPressed, this, &EntryCard::addInlineTextField);
    connect(m_customValueCtrl, &QLineEdit::returnPressed, this, &EntryCard::addInlineTextField);
    // Matches the initial m_addingField of false; toggleInlineForm() relies on the two agreeing.
    m_form->setVisible(false);
    layout->addWidget(m_form);

    m_rowsBox = new QWidget(this);
    m_rowsBox->setObjectName(QStringLiteral("fieldRows"));
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(6);
    layout->addWidget(m_rowsBox);

    // A child of the rows box that is deliberately not added to its layout: it floats over the
    // rows and takes no space, and dragMoved() positions it by hand.
    m_dropIndicator = new QFrame(m_rowsBox);
    m_dropIndicator->setObjectName(QStringLiteral("dropIndicator"));
    m_dropIndicator->setFixedHeight(dropIndicatorHeight);
    platform::setRole(m_dropIndicator, QStringLiteral("resourceDropIndicator"));
    m_dropIndicator->hide();

    // Comes last because it needs the rows box and its layout. It does not emit, so creating a
    // card reports no change to the dialog.
    rebuildRows();
}

// Throws away the rows and creates them again from the draft. The handle, the editor callback and
// the delete button each capture their row index, so this must run after every change of count or
// order. With three rows, removing row 0 turns the old row 1 into row 0; a callback still holding
// 1 would then write into the wrong field.
void EntryCard::rebuildRows() {
    for (QWidget *row : std::as_const(m_rows)) discard(row);
    m_rows.clear();
    const auto &fields = m_fields.fields();
    for (int i = 0; i < fields.size(); ++i) {
        auto *row = new QFrame(m_rowsBox);
        row->setObjectName(m_fields.rowKey(i));
        row->setProperty("fieldRow", true);
        platform::setRole(row, QStringLiteral("resourceFieldRow"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        auto *handle = new DragHandle(this, i, row);
        auto *editor = new FieldEditor(
            fields.at(i),
            [this, i](const ReservationInventoryFieldValue &v) {
                // A value edit keeps both order and count, so the existing rows stay valid and are
                // not rebuilt; doing so would destroy the input being typed in.
                if (m_fields.replaceAt(i, v)) emitEntry();
            },
            row);
        // Handle and delete button sit level with the input, not with the label above it.
        handle->setFixedHeight(editor->inputHeight());
        h->addWidget(handle, 0, Qt::AlignBottom);
        h->addWidget(editor, 1);
        auto *remove = iconButton(QStringLiteral("delete_outline"), QStringLiteral("deleteFieldButton"), row);
        remove->setIcon(
            platform::materialIcon(QStringLiteral("delete_outline"), platform::ThemeTokens::current().error));
        remove->setToolTip(QStringLiteral("Obriši"));
        remove->setFixedHeight(editor->inputHeight());
        connect(remove, &QToolButton::clicked, this, [this, i] { removeField(i); });
        h->addWidget(remove, 0, Qt::AlignBottom);
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
    // A hidden widget takes no room in a layout, so a card without fields has no empty gap below
    // its header.
    m_rowsBox->setVisible(!fields.isEmpty());
}

// Passes the complete entry rather than the changed field, which lets the dialog simply overwrite
// its element. Called once the draft already holds the change.
void EntryCard::emitEntry() {
    if (m_onChanged) m_onChanged(m_fields.entry());
}

// Closing the form this way keeps the typed text, which is there again when the form reopens; only
// cancelInlineForm() clears it.
void EntryCard::toggleInlineForm() {
    m_addingField = !m_addingField;
    m_form->setVisible(m_addingField);
    if (m_addingField) m_customNameCtrl->setFocus();
}

// Also serves as the reset after a successful add, so the next field starts with empty inputs.
void EntryCard::cancelInlineForm() {
    m_customNameCtrl->clear();
    m_customValueCtrl->clear();
    m_addingField = false;
    m_form->setVisible(false);
}

// The draft is asked first because cancelInlineForm() clears the inputs it reads from. If the
// draft refuses the field, the form stays open with the text intact and nothing is emitted.
void EntryCard::addInlineTextField() {
    if (!m_fields.addTextField(m_customNameCtrl->text(), m_customValueCtrl->text())) return;
    cancelInlineForm();
    rebuildRows();
    emitEntry();
}

// Runs inside the click handler of a button that rebuildRows() discards, which is why rows are
// deleted later and not at once.
void EntryCard::removeField(int row) {
    if (!m_fields.removeAt(row)) return;
    rebuildRows();
    emitEntry();
}

// An index out of range starts no drag: m_dragFrom keeps its -1, and dragMoved() and finishDrag()
// then leave the order alone.
void EntryCard::beginDrag(int row) {
    if (row < 0 || row >= m_rows.size()) return;
    m_dragFrom = row;
    m_rows.at(row)->setProperty("dragging", true);
    // Setting a dynamic property does not make Qt re-evaluate style rules that depend on it;
    // unpolishing and polishing the row does.
    m_rows.at(row)->style()->unpolish(m_rows.at(row));
    m_rows.at(row)->style()->polish(m_rows.at(row));
}

// Counts the rows whose vertical centre lies at or above the pointer; as rows run from top to
// bottom, that count is the gap index. With centres at 20, 60 and 100, y = 10 gives 0, y = 70
// gives 2 and y = 150 gives 3. Mapping into the rows box first makes the result independent of how
// far the column is scrolled.
int EntryCard::gapAt(const QPoint &globalPos) const {
    const int y = m_rowsBox->mapFromGlobal(globalPos).y();
    int gap = 0;
    for (QWidget *row : m_rows) {
        if (y >= row->geometry().center().y()) ++gap;
    }
    return gap;
}

// Moves only the indicator line; the rows keep their places until finishDrag(), so their geometry
// stays a stable base for gapAt() during the whole drag.
void EntryCard::dragMoved(const QPoint &globalPos) {
    if (m_dragFrom < 0) return;
    const int gap = gapAt(globalPos);
    int y = 0;
    if (m_rows.isEmpty()) return;
    // Between two rows the line is centred in the space that separates them. If one row ends at 40
    // and the next starts at 47, (40 + 47) / 2 - 1 gives 42, and the 3 pixel line covers 42 to 44.
    if (gap <= 0) y = m_rows.first()->geometry().top() - 2;
    else if (gap >= m_rows.size()) y = m_rows.last()->geometry().bottom() + 1;
    else y = (m_rows.at(gap - 1)->geometry().bottom() + m_rows.at(gap)->geometry().top()) / 2 - 1;
    // The first row starts at the top of the box, so the offset of -2 would cut the line off; it
    // is raised to 0. The height repeats dropIndicatorHeight from the constructor and has to
    // change with it.
    m_dropIndicator->setGeometry(0, std::max(0, y), m_rowsBox->width(), 3);
    m_dropIndicator->show();
    // Rows made by a later rebuildRows() are stacked above the indicator, which would hide behind
    // them without this.
    m_dropIndicator->raise();
}

void EntryCard::finishDrag(const QPoint &globalPos) {
    const int from = m_dragFrom;
    // Cleared before anything else, so the drag is over on every path out of this method.
    m_dragFrom = -1;
    m_dropIndicator->hide();
    if (from < 0) return;
    if (from < m_rows.size()) {
        // Needed for the case where the order does not change: the rows are then not rebuilt, and
        // this one would keep its dragged look.
        m_rows.at(from)->setProperty("dragging", false);
        m_rows.at(from)->style()->unpolish(m_rows.at(from));
        m_rows.at(from)->style()->polish(m_rows.at(from));
    }
    // The gap is counted with the dragged row still in its old place, so it ranges from 0 to the
    // number of rows and is not the final index. It has to be measured before rebuildRows(), as
    // new rows have no geometry yet.
    if (!m_fields.reorder(from, gapAt(globalPos))) return;
    rebuildRows();
    emitEntry();
}

// ---- ReservationResourcesEditorDialog ---------------------------------------------------------

namespace {

// The column of cards scrolls inside the dialog while title and actions stay in view; it asks
// for the whole column's height, so the dialog is as tall as its content where the window allows.
class ColumnScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // QScrollArea limits its own hint to a size derived from the font, which would keep the dialog
    // small however many cards there are; this one reports the full content. A column of 860 by
    // 1400 with a bar hint of 10 asks for 870 by 1402.
    QSize sizeHint() const override {
        const QSize inner = widget() ? widget()->sizeHint() : QSize();
        return {inner.width() + verticalScrollBar()->sizeHint().width(), inner.height() + 2};
    }
    // The low minimum height lets the area shrink and scroll in a small window, although its
    // preferred height is that of the whole column.
    QSize minimumSizeHint() const override { return {QScrollArea::minimumSizeHint().width(), 120}; }
};

// Used both for the scroll area's minimum width and for the overlay width in
// showReservationResourcesEditor(), which have to agree: horizontal scrolling is off, so a column
// that does not fit would be cut.
int scrollBarWidth() { return 10; }  // the kit's thin scroll bar

}  // namespace

ReservationResourcesEditorDialog::ReservationResourcesEditorDialog(const QList<ReservationInventoryEntry> &entries,
                                                                   QWidget *parent)
    : platform::DialogFrame(QStringLiteral("Inventory"), nullptr, parent) {
    setObjectName(QStringLiteral("reservationResourcesEditorDialog"));
    // One element per card in the same order, and the list never changes length afterwards, so the
    // index captured by a card stays valid.
    for (const auto &e : entries) m_entries.append(ReservationInventoryEntry{e.serviceId, e.serviceName, e.fields});

    auto *scroll = new ColumnScroll;
    scroll->setObjectName(QStringLiteral("entriesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    // The dialog's own surface shows between the cards.
    platform::setRole(scroll, QStringLiteral("clear"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("entriesColumn"));
    // The fixed width keeps the cards from changing size when the vertical scroll bar appears or
    // disappears.
    content->setFixedWidth(kContentWidth);
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (int i = 0; i < m_entries.size(); ++i) {
        auto *card = new EntryCard(
            m_entries.at(i),
            [this, i](const ReservationInventoryEntry &changed) {
                if (i < m_entries.size()) m_entries[i] = changed;
            },
            content);
        card->setProperty("entryIndex", i);
        column->addWidget(card);
    }
    // The column is stretched to the height of the viewport; this takes the spare height, so the
    // cards stay compact at the top.
    column->addStretch(1);
    scroll->setWidget(content);
    scroll->setMinimumWidth(kContentWidth + scrollBarWidth());
    setContent(scroll);

    // The invalid QVariant is what showReservationResourcesEditor() later recognises as "no
    // result".
    addAction(QStringLiteral("cancel"), QStringLiteral("Odustani"), QVariant());
    addButton(
        QStringLiteral("save"), QStringLiteral("Sačuvaj"),
        [this] { platform::ModalOverlay::closeOverlayOf(this, QVariant::fromValue(m_entries)); }, Look::Filled);
}

}  // namespace detail

QCoro::Task<std::optional<QList<ReservationInventoryEntry>>> showReservationResourcesEditor(
    QWidget *context, QList<ReservationInventoryEntry> entries) {
    // The dialog copies the entries, so it does not depend on the coroutine's own list while it is
    // open.
    auto *body = new detail::ReservationResourcesEditorDialog(entries);
    platform::ModalOptions options = platform::ModalOptions::dialog();
    options.objectName = QStringLiteral("reservationResourcesEditor");
    // Comes to 860 + 10 + 48 = 918.
    options.width = detail::ReservationResourcesEditorDialog::kContentWidth + detail::scrollBarWidth() + 2 * 24;
    const QVariant closedWith = co_await platform::showDialogFrame(context, body, options);
    // The type decides, not the content: a saved empty list is still returned as a list, while a
    // close without one gives nullopt.
    if (closedWith.metaType() == QMetaType::fromType<QList<ReservationInventoryEntry>>())
        co_return closedWith.value<QList<ReservationInventoryEntry>>();
    co_return std::nullopt;
}

}  // namespace calendar
