/*
 * Stacks rows in a vertical layout and lets the user drag one by its handle to a new place. m_rows
 * holds the order, and m_drag describes the one drag in progress by an index into it, so a drag
 * must end before rows are taken out. Mouse events of the handles arrive in eventFilter, which
 * leads from the press through startDrag and updateDrag to finishDrag. Targets are gaps, from 0
 * before the first row to the row count after the last. The layout stays unchanged during the
 * drag, while a ghost picture and an indicator line float above it.
 */
#include "platform/ui/reorderable_list.h"

#include "platform/ui/decorations.h"
#include "platform/ui/icon.h"
#include "platform/ui/theme_tokens.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace platform {

namespace {

constexpr int kAutoScrollMargin = 32;
constexpr int kAutoScrollStep = 12;

void setDragCursor(QWidget *handle) {
    // WA_SetCursor is set once a widget has a cursor of its own, so a cursor chosen by the caller
    // is kept when the row is added.
    if (handle && !handle->testAttribute(Qt::WA_SetCursor)) handle->setCursor(Qt::OpenHandCursor);
}

}  // namespace

// The ghost and the indicator are children of the list but stay out of its layout, so they can be
// moved freely over the rows. Both let mouse events through to what lies below.
ReorderableList::ReorderableList(QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_ghost(new QLabel(this)), m_indicator(new QFrame(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_ghost->setObjectName(QStringLiteral("reorderGhost"));
    m_ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ghost->hide();
    m_indicator->setObjectName(QStringLiteral("reorderDropIndicator"));
    m_indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_indicator->setFixedHeight(2);
    setRole(m_indicator, QStringLiteral("dropIndicator"));
    m_indicator->hide();
}

ReorderableList::~ReorderableList() = default;

void ReorderableList::addRow(const QString &id, QWidget *row, QWidget *handle) {
    if (!row) return;
    // Ids are unique: adding one that exists drops the old row, and the new one goes to the end,
    // not to the old place.
    removeRow(id);
    if (!handle) handle = row;
    if (row->objectName().isEmpty()) row->setObjectName(id);
    if (handle != row && handle->objectName().isEmpty()) handle->setObjectName(QStringLiteral("reorderHandle:") + id);
    row->setParent(this);
    // The list sees the handle's mouse events through this filter, so a handle can be any widget,
    // even the whole row.
    handle->installEventFilter(this);
    setDragCursor(handle);
    m_rows.append(Row{id, row, handle});
    m_layout->addWidget(row);
    row->show();
}

QWidget *ReorderableList::addItem(const QString &id, QWidget *content, const QString &handleLabel) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QWidget *handle = makeHandle(handleLabel, row);
    layout->addWidget(handle, 0, Qt::AlignVCenter);
    if (content) layout->addWidget(content, 1);
    addRow(id, row, handle);
    return row;
}

bool ReorderableList::removeRow(const QString &id) {
    const int index = indexOf(id);
    if (index < 0) return false;
    // Must come before takeAt, because the drag's index refers to the rows as they are now.
    if (m_drag.pressed || m_drag.active) finishDrag(false);
    const Row row = m_rows.takeAt(index);
    if (row.widget) {
        m_layout->removeWidget(row.widget);
        row.widget->hide();
        // Deleted later, as the call may come from an event handler of the row itself.
        row.widget->deleteLater();
    }
    return true;
}

void ReorderableList::clear() {
    if (m_drag.pressed || m_drag.active) finishDrag(false);
    // The list is emptied before the widgets are touched, so whatever the hiding sets off finds no
    // rows.
    const QList<Row> rows = std::exchange(m_rows, {});
    for (const Row &row : rows) {
        if (!row.widget) continue;
        m_layout->removeWidget(row.widget);
        row.widget->hide();
        row.widget->deleteLater();
    }
}

QStringList ReorderableList::ids() const {
    QStringList out;
    out.reserve(m_rows.size());
    for (const Row &row : m_rows) out.append(row.id);
    return out;
}

int ReorderableList::indexOf(const QString &id) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id) return i;
    return -1;
}

QWidget *ReorderableList::row(const QString &id) const {
    const int index = indexOf(id);
    return index < 0 ? nullptr : m_rows[index].widget.data();
}

QWidget *ReorderableList::handle(const QString &id) const {
    const int index = indexOf(id);
    return index < 0 ? nullptr : m_rows[index].handle.data();
}

void ReorderableList::setSpacing(int spacing) { m_layout->setSpacing(spacing); }
int ReorderableList::spacing() const { return m_layout->spacing(); }

QWidget *ReorderableList::makeHandle(const QString &label, QWidget *parent) {
    auto *handle = new QWidget(parent);
    auto *layout = new QVBoxLayout(handle);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    if (!label.isEmpty()) {
        auto *text = new QLabel(label, handle);
        text->setObjectName(QStringLiteral("reorderHandleLabel"));
        text->setAlignment(Qt::AlignCenter);
        // Label and icon pass the mouse on, so presses reach the handle that carries the event
        // filter.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont font = text->font();
        font.setBold(true);
        text->setFont(font);
        layout->addWidget(text, 0, Qt::AlignHCenter);
    }
    auto *icon = new Icon(QStringLiteral("drag_indicator"), 20, handle);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    handle->setToolTip(QString());
    return handle;
}

// newIndex is a gap counted before the move, so it may equal the size, and moving down takes 1 off
// once the entry is out. With a, b, c, d, moving 0 to gap 3 inserts a at 2 and gives b, c, a, d.
// Indexes out of range return the list unchanged.
QStringList ReorderableList::movedIds(const QStringList &ids, int oldIndex, int newIndex) {
    if (oldIndex < 0 || oldIndex >= ids.size() || newIndex < 0 || newIndex > ids.size()) return ids;
    QStringList out = ids;
    const QString moved = out.takeAt(oldIndex);
    out.insert(oldIndex < newIndex ? newIndex - 1 : newIndex, moved);
    return out;
}

int ReorderableList::rowIndexOfHandle(QObject *watched) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].handle == watched) return i;
    return -1;
}

bool ReorderableList::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || m_drag.active) break;
        const int index = rowIndexOfHandle(watched);
        if (index < 0) break;
        // A press only arms the drag; no signal is sent until the pointer has moved far enough.
        m_drag = Drag{};
        m_drag.pressed = true;
        m_drag.index = index;
        m_drag.pressGlobal = mouse->globalPosition().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_drag.pressed) break;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (!m_drag.active) {
            // The button is up although no release was seen, so the press is forgotten instead of
            // starting a drag.
            if (!(mouse->buttons() & Qt::LeftButton)) {
                m_drag = Drag{};
                break;
            }
            // Small movements are swallowed, so an unsteady click does not become a drag.
            if ((global - m_drag.pressGlobal).manhattanLength() < QApplication::startDragDistance()) return true;
            startDrag();
        }
        updateDrag(global);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_drag.pressed) break;
        // The release may lie elsewhere than the last move, so the gap is worked out once more
        // before the drop.
        if (m_drag.active) updateDrag(mouse->globalPosition().toPoint());
        finishDrag(true);
        return true;
    }
    case QEvent::Hide:
        // The row is being hidden (or taken away) with its handle; the drag ends once that is
        // through, since changing the row's children now would disturb the hiding.
        if (m_drag.pressed && rowIndexOfHandle(watched) == m_drag.index)
            QMetaObject::invokeMethod(
                this, [this] { finishDrag(false); }, Qt::QueuedConnection);
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void ReorderableList::startDrag() {
    QWidget *row = m_rows[m_drag.index].widget;
    if (!row) return;
    m_drag.active = true;
    // Keeps the row under the pointer where it was grabbed: pressed at y 60 on a row at 48, the
    // offset is 12, and a pointer at 100 puts the ghost at 88.
    m_drag.grabOffsetY = mapFromGlobal(m_drag.pressGlobal).y() - row->y();
    // Grabbed before the fading is switched on below, so the ghost shows the row at its normal
    // strength.
    m_ghost->setPixmap(row->grab());
    m_ghost->resize(row->size());
    m_ghost->move(row->pos());
    m_ghost->raise();
    m_ghost->show();
    // The faded look stays the row's and is only switched off after the drag: deleting it then
    // could fall into the middle of the row being hidden or rebuilt.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(row->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(row);
        effect->setOpacity(0.3);
        row->setGraphicsEffect(effect);
    }
    effect->setEnabled(true);
    if (QWidget *handle = m_rows[m_drag.index].handle) handle->setCursor(Qt::ClosedHandCursor);
    // Sent last, when the drag is fully set up, since a slot may change the list or end the drag.
    emit dragStarted(m_rows[m_drag.index].id);
}

void ReorderableList::updateDrag(const QPoint &globalPos) {
    // The drag may not be running even right after startDrag: the row's widget can be null, or a
    // slot of dragStarted can have ended it.
    if (!m_drag.active) return;
    const QPoint local = mapFromGlobal(globalPos);
    // The ghost may stick out by half its height at either end. In a list 200 high, a ghost 40
    // high stays between -20 and 180.
    const int top = std::clamp(local.y() - m_drag.grabOffsetY, -m_ghost->height() / 2,
                               std::max(0, height() - m_ghost->height() / 2));
    m_ghost->move(0, top);
    m_drag.gap = gapAt(local.y());
    placeIndicator(m_drag.gap);
    autoScroll(globalPos);
}

// Counts the rows whose middle lies above y. With rows 40 high at 0, 48 and 96 the middles are 19,
// 67 and 115, so y = 70 gives gap 2. The dragged row counts too, as it keeps its place in the
// layout.
int ReorderableList::gapAt(int y) const {
    int gap = 0;
    for (const Row &row : m_rows) {
        if (!row.widget) continue;
        if (row.widget->geometry().center().y() < y) ++gap;
    }
    return gap;
}

void ReorderableList::placeIndicator(int gap) {
    if (m_rows.isEmpty() || gap < 0) {
        m_indicator->hide();
        return;
    }
    const int half = std::max(1, spacing() / 2);
    int y = 0;
    if (gap == 0) {
        y = m_rows.first().widget ? m_rows.first().widget->y() - half : 0;
    } else if (gap >= m_rows.size()) {
        y = m_rows.last().widget ? m_rows.last().widget->geometry().bottom() + half : height();
    } else if (m_rows[gap - 1].widget && m_rows[gap].widget) {
        // Halfway between the neighbours: a row ending at 39 and the next starting at 48 give 43,
        // and the line covers 42 and 43.
        y = (m_rows[gap - 1].widget->geometry().bottom() + m_rows[gap].widget->y()) / 2;
    }
    // Before the first and after the last row the line would fall outside the list, so it is
    // pulled back to the edge.
    y = std::clamp(y - 1, 0, std::max(0, height() - 2));
    m_indicator->setGeometry(0, y, width(), 2);
    m_indicator->raise();
    m_indicator->show();
}

void ReorderableList::autoScroll(const QPoint &globalPos) {
    QScrollArea *area = nullptr;
    // Stops at the nearest scroll area around the list; without one there is nothing to scroll.
    for (QWidget *w = parentWidget(); w && !area; w = w->parentWidget()) area = qobject_cast<QScrollArea *>(w);
    if (!area) return;
    const QPoint inViewport = area->viewport()->mapFromGlobal(globalPos);
    QScrollBar *bar = area->verticalScrollBar();
    // Each call moves one step, and the scroll bar itself stops at its ends.
    if (inViewport.y() < kAutoScrollMargin) bar->setValue(bar->value() - kAutoScrollStep);
    else if (inViewport.y() > area->viewport()->height() - kAutoScrollMargin)
        bar->setValue(bar->value() + kAutoScrollStep);
}

void ReorderableList::finishDrag(bool drop) {
    // The state is reset first, so slots called below, and a finish still queued from a Hide
    // event, find no drag running. A press that never became a drag ends here without a signal.
    const Drag drag = std::exchange(m_drag, Drag{});
    if (!drag.active) return;
    m_ghost->hide();
    m_ghost->clear();
    m_indicator->hide();
    if (drag.index < 0 || drag.index >= m_rows.size()) return;
    // A copy, since the row moves within m_rows below and a slot may remove it before its id is
    // sent.
    const Row dragged = m_rows[drag.index];
    if (dragged.widget && dragged.widget->graphicsEffect()) dragged.widget->graphicsEffect()->setEnabled(false);
    if (dragged.handle) dragged.handle->setCursor(Qt::OpenHandCursor);
    // The gaps on either side of the dragged row leave it where it is: for row 2 these are 2 and
    // 3.
    const bool moves = drop && drag.gap >= 0 && drag.gap != drag.index && drag.gap != drag.index + 1;
    QStringList order;
    if (moves) {
        order = movedIds(ids(), drag.index, drag.gap);
        if (m_movesOnDrop) {
            // move() wants the final index, not the gap, so a move down takes 1 off, as in
            // movedIds. With m_movesOnDrop off, the rows stay put and only the signals report the
            // wish.
            m_rows.move(drag.index, drag.index < drag.gap ? drag.gap - 1 : drag.gap);
            relayout();
        }
    }
    // The owner may rebuild the list in any of these slots: nothing of it is touched afterwards.
    const QPointer<ReorderableList> self(this);
    if (moves) {
        // Passes the gap, not the final index; a receiver must make the same correction for moves
        // down, or take the finished order from orderChanged.
        emit rowMoved(drag.index, drag.gap);
        if (!self) return;
        emit orderChanged(order);
        if (!self) return;
    }
    emit dragFinished(dragged.id);
}

// Takes all rows out before adding them again, because addWidget appends and so the layout ends up
// in the order of m_rows.
void ReorderableList::relayout() {
    for (const Row &row : std::as_const(m_rows))
        if (row.widget) m_layout->removeWidget(row.widget);
    for (const Row &row : std::as_const(m_rows))
        if (row.widget) m_layout->addWidget(row.widget);
}

}  // namespace platform
