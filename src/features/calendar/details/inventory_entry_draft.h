#pragma once

#include "features/settings/services/reservation_inventory_entry.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace calendar {

// The working copy of one reservation inventory entry while the owner edits it: the fields in
// the order shown (by position, fields without one last), changed one operation at a time.
class InventoryEntryDraft {
public:
    using FieldValue = settings::ReservationInventoryFieldValue;

    explicit InventoryEntryDraft(const settings::ReservationInventoryEntry &entry);

    const QString &serviceId() const { return m_serviceId; }
    const QString &serviceName() const { return m_serviceName; }
    const QList<FieldValue> &fields() const { return m_fields; }

    // Moves the field at `from` into the gap `to` (0 .. size, counted before the field is
    // taken out, so `size` means "after the last row"). Returns false when nothing moved.
    bool reorder(int from, int to);
    bool removeAt(int index);
    bool replaceAt(int index, const FieldValue &value);
    // Appends a free text field of the owner's own. False (nothing added) for a blank name.
    bool addTextField(const QString &name, const QString &value);

    // The entry as edited: the fields in the shown order, positions renumbered from 0.
    settings::ReservationInventoryEntry entry() const;

    // What identifies the row of the field at `index`.
    QString rowKey(int index) const;

private:
    QString m_serviceId;
    QString m_serviceName;
    QList<FieldValue> m_fields;
};

}  // namespace calendar
