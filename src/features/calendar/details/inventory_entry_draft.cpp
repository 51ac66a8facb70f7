/*
 * Holds an editable copy of one inventory entry, whose list order is the truth while editing. The
 * constructor sorts the fields by stored position, the edits then change only the list, and
 * entry() writes fresh positions from it. Stored positions may therefore be stale between an edit
 * and entry().
 */
#include "features/calendar/details/inventory_entry_draft.h"

#include "features/settings/services/catalog_ids.h"

#include <algorithm>

namespace calendar {

InventoryEntryDraft::InventoryEntryDraft(const settings::ReservationInventoryEntry &entry)
    : m_serviceId(entry.serviceId), m_serviceName(entry.serviceName), m_fields(entry.fields) {
    // Stable, so fields with equal positions keep their stored order.
    std::stable_sort(m_fields.begin(), m_fields.end(), [](const FieldValue &a, const FieldValue &b) {
        // A field without a position sorts by the shared missing value.
        return a.position.value_or(settings::kMissingPosition) < b.position.value_or(settings::kMissingPosition);
    });
}

bool InventoryEntryDraft::reorder(int from, int to) {
    const int n = int(m_fields.size());
    if (from < 0 || from >= n || to < 0 || to > n) return false;
    // Taking the field out shifts later gaps down by one. In A, B, C, moving 0 to gap 3 inserts at
    // 2 and gives B, C, A; gaps 0 and 1 both leave A in place.
    if (from < to) --to;
    if (from == to) return false;
    FieldValue moved = m_fields.takeAt(from);
    m_fields.insert(to, std::move(moved));
    return true;
}

bool InventoryEntryDraft::removeAt(int index) {
    if (index < 0 || index >= m_fields.size()) return false;
    m_fields.removeAt(index);
    return true;
}

bool InventoryEntryDraft::replaceAt(int index, const FieldValue &value) {
    if (index < 0 || index >= m_fields.size()) return false;
    m_fields[index] = value;
    return true;
}

bool InventoryEntryDraft::addTextField(const QString &name, const QString &value) {
    const QString label = name.trimmed();
    if (label.isEmpty()) return false;
    FieldValue f;
    f.id = settings::deviceMicrosId(QStringLiteral("manual_"));
    f.label = label;
    f.type = QStringLiteral("text");
    f.position = int(m_fields.size());
    f.textValue = value.trimmed();
    m_fields.append(std::move(f));
    return true;
}

settings::ReservationInventoryEntry InventoryEntryDraft::entry() const {
    settings::ReservationInventoryEntry e{m_serviceId, m_serviceName, m_fields};
    // Renumbers the returned copy, so the draft itself stays unchanged.
    for (int i = 0; i < e.fields.size(); ++i) e.fields[i].position = i;
    return e;
}

QString InventoryEntryDraft::rowKey(int index) const {
    const QString fieldId = index >= 0 && index < m_fields.size() ? m_fields.at(index).id : QString();
    // Contains the index, so a field's key changes when it moves. An index out of range yields an
    // empty field id.
    return m_serviceId + QLatin1Char('_') + fieldId + QLatin1Char('_') + QString::number(index);
}

}  // namespace calendar
