#pragma once

#include "features/calendar/details/inventory_entry_draft.h"
#include "features/settings/services/reservation_inventory_entry.h"
#include "platform/ui/dialogs.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace calendar {

// Lets the owner fill in and arrange the details values of a reservation: one card per booked
// service with a details template. Edits copies: the result is the whole edited list after
// "Sačuvaj", none after "Odustani" or when the dialog is dismissed. Reads and writes no
// document; the caller stores what comes back.
QCoro::Task<std::optional<QList<settings::ReservationInventoryEntry>>> showReservationResourcesEditor(
    QWidget *context, QList<settings::ReservationInventoryEntry> entries);

namespace detail {

class EntryCard;

// The editor of one field value: a drop-down for a "select" field, a text input otherwise.
class FieldEditor : public QWidget {
    Q_OBJECT
public:
    using FieldValue = settings::ReservationInventoryFieldValue;
    FieldEditor(const FieldValue &value, std::function<void(const FieldValue &)> onChanged, QWidget *parent = nullptr);

    int inputHeight() const;

private:
    void report(const FieldValue &value);

    FieldValue m_value;  // the value as last reported, the base of the next change
    QWidget *m_input = nullptr;
    std::function<void(const FieldValue &)> m_onChanged;
};

// The grip of a row: pressing it and moving the mouse drags the row to another place.
class DragHandle : public QLabel {
    Q_OBJECT
public:
    DragHandle(EntryCard *card, int row, QWidget *parent);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QPointer<EntryCard> m_card;
    int m_row;
    bool m_dragging = false;
};

// One card per entry: its title, the inline form for a field of the owner's own, and one
// row per field (drag handle, editor, delete).
class EntryCard : public QFrame {
    Q_OBJECT
public:
    EntryCard(const settings::ReservationInventoryEntry &entry,
              std::function<void(const settings::ReservationInventoryEntry &)> onChanged, QWidget *parent = nullptr);

    const InventoryEntryDraft &draft() const { return m_fields; }

    // Dragging a row by its handle (positions are global).
    void beginDrag(int row);
    void dragMoved(const QPoint &globalPos);
    void finishDrag(const QPoint &globalPos);
    // The gap between rows nearest to `globalPos`: 0 before the first row, size after the last.
    int gapAt(const QPoint &globalPos) const;

private:
    void rebuildRows();
    void emitEntry();
    void toggleInlineForm();
    void cancelInlineForm();
    void addInlineTextField();
    void removeField(int row);

    InventoryEntryDraft m_fields;
    std::function<void(const settings::ReservationInventoryEntry &)> m_onChanged;
    QWidget *m_rowsBox = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<QWidget *> m_rows;
    QWidget *m_form = nullptr;
    QLineEdit *m_customNameCtrl = nullptr;
    QLineEdit *m_customValueCtrl = nullptr;
    bool m_addingField = false;
    QFrame *m_dropIndicator = nullptr;
    int m_dragFrom = -1;
};

// The dialog's body: the title "Inventory", a scrolling column of cards and the actions.
// "Sačuvaj" closes its dialog with the edited list (a QVariant holding it), "Odustani" without
// a value.
class ReservationResourcesEditorDialog : public platform::DialogFrame {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 860;

    explicit ReservationResourcesEditorDialog(const QList<settings::ReservationInventoryEntry> &entries,
                                              QWidget *parent = nullptr);

    // The entries as edited so far (a card's entry is replaced when the card reports a change).
    const QList<settings::ReservationInventoryEntry> &entries() const { return m_entries; }

private:
    QList<settings::ReservationInventoryEntry> m_entries;
};

}  // namespace detail
}  // namespace calendar

Q_DECLARE_METATYPE(QList<settings::ReservationInventoryEntry>)
