/*
 * Keeps an editable draft of one employee's weekly availability on top of a live business
 * document, and writes it back. The snapshot listener fills the entries and selects an employee,
 * whose normalized entry becomes the draft; day edits go through one helper that marks the draft
 * dirty, revalidates that day and signals a change. Saving the week compacts the draft and writes
 * it in a transaction, while special shifts of one date are written directly by field path and the
 * draft is then reloaded. The coroutines copy what they need before waiting and check that the
 * object still exists afterwards.
 */
#include "features/settings/termins/employee_availability_page_state.h"

#include "features/settings/employees/employees_repo.h"
#include "features/settings/termins/availability_day_rules.h"
#include "platform/docs/document_snapshot.h"
#include "platform/docs/firestore.h"
#include "platform/docs/model/docs_error.h"
#include "platform/docs/model/value.h"
#include "platform/docs/transaction.h"
#include "platform/tasks/task_failures.h"
#include "shared/base/business_docs.h"
#include "shared/base/value_readers.h"
#include "shared/booking/availability_rules.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace settings::detail {

namespace {

using Texts = l10n::AppLocalizations::Texts;

const QString kDays = QStringLiteral("days");
// Marks inside the draft which employee it was loaded for, so that applySnapshot can tell a draft
// of another employee. It is page bookkeeping, and save() takes it out before the payload is
// built.
const QString kEmpKey = QStringLiteral("_empKey");

// A missing value or one of another type reads as an empty map, so nested lookups can be chained
// without a check at each level.
QVariantMap mapOrEmpty(const QVariant &v) { return base::asMap(v).value_or(QVariantMap{}); }
QVariantList listOrEmpty(const QVariant &v) { return base::asList(v).value_or(QVariantList{}); }

// One step of the weekly save inside its transaction: the compacted days with the overrides as
// they are stored now, so that a special shift written elsewhere after the draft was loaded
// is kept.
QCoro::Task<> weeklySaveStep(docs::Transaction &transaction, docs::DocumentReference ref, QString employeeId,
                             QVariantMap payload) {
    // Reading inside the transaction ties the write to this state of the document: a concurrent
    // change makes Firestore run the step again on fresh data.
    const docs::DocumentSnapshot snap = co_await transaction.get(ref);
    const QStringList ids{employeeId};
    // The id is checked against the data just read, because an update by field path would create a
    // missing employee entry holding nothing but the availability.
    employees::requireStoredEmployees(snap.data(), ids);
    const QVariantMap entry = mapOrEmpty(mapOrEmpty(snap.data().value(QStringLiteral("emps"))).value(employeeId));
    const QVariantMap stored =
        mapOrEmpty(mapOrEmpty(entry.value(QStringLiteral("availability"))).value(QStringLiteral("dateOverrides")));
    QVariantMap overrides;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        // Stored overrides that are not maps are dropped here and so disappear with the write.
        if (const auto m = base::asMap(it.value())) overrides.insert(it.key(), *m);
    }
    // The draft's own overrides never reach the document. If the draft still holds a date that was
    // removed elsewhere, the stored map lacks it, and saving the week does not bring it back.
    if (overrides.isEmpty()) payload.remove(QStringLiteral("dateOverrides"));
    else payload.insert(QStringLiteral("dateOverrides"), overrides);
    QList<QPair<docs::FieldPath, QVariant>> fields;
    // The path is given in segments, so an employee id containing a dot stays one segment. The
    // update replaces the whole availability value and leaves the employee's other fields alone.
    fields.append({docs::FieldPath{QStringLiteral("emps"), employeeId, QStringLiteral("availability")}, payload});
    transaction.update(ref, fields);
}

}  // namespace

EmployeeAvailabilityPageState::EmployeeAvailabilityPageState(docs::Firestore &firestore,
                                                             std::shared_ptr<const l10n::AppLocalizations> l10n,
                                                             base::BusinessPath business, QString initialEmployeeKey,
                                                             QObject *parent)
    : QObject(parent),
      m_firestore(firestore),
      m_l10n(std::move(l10n)),
      m_business(std::move(business)),
      m_initialEmployeeKey(std::move(initialEmployeeKey)) {
    // Following starts at once. With an invalid address follow() returns without a signal, so the
    // creator has to read screen() for the first state.
    follow();
}

// Builds the reference to the employees document, accepting the city collection with or without
// its prefix. An address that is still not valid gives a default reference, which follow() detects
// with isValid().
docs::DocumentReference EmployeeAvailabilityPageState::docRefFor(docs::Firestore &firestore,
                                                                 const base::BusinessPath &business) {
    QString collection = business.cityCollection().trimmed();
    if (!base::BusinessPath::hasCityCollectionPrefix(collection))
        collection.prepend(base::BusinessPath::cityCollectionPrefix());
    const base::BusinessPath path = base::BusinessPath::fromCityCollection(collection, business.businessId());
    if (!path.isValid()) return {};
    return firestore.doc(base::BusinessDocs::employeesList(path));
}

// Starts listening to the document of the current business, dropping the old listener and its data
// first. The selection and the draft are not touched here; setInputs resets them before it calls
// this.
void EmployeeAvailabilityPageState::follow() {
    m_registration.remove();
    m_hasSnapshot = false;
    m_loadError.clear();
    m_data.clear();
    m_entries.clear();
    m_docRef = docRefFor(m_firestore, m_business);
    if (!m_docRef.isValid()) {
        // Counts as answered although nothing was loaded: screen() checks this flag first and
        // would otherwise stay at Loading instead of showing the error.
        m_hasSnapshot = true;
        m_loadError =
            m_l10n->text(QStringLiteral("Neispravna adresa biznisa."), QStringLiteral("Invalid business address."));
        return;
    }
    // The callbacks hold a guarded pointer, so one that arrives after this object is destroyed
    // does nothing.
    QPointer<EmployeeAvailabilityPageState> self(this);
    m_registration = m_docRef.addSnapshotListener(
        [self](const docs::DocumentSnapshot &snap) {
            if (!self) return;
            self->m_hasSnapshot = true;
            self->m_loadError.clear();
            // A document that does not exist is treated as one without employees, which leads to
            // NoEmployees and not to an error.
            self->m_data = snap.exists() ? snap.data() : QVariantMap{};
            // A special shift's write can be answered before its snapshot arrives: the draft then
            // comes from the first snapshot after it, unless an edit was begun meanwhile.
            if (self->m_draftFromNextSnapshot && !self->m_dirty) self->m_draft.clear();
            self->m_draftFromNextSnapshot = false;
            self->applySnapshot();
            emit self->changed();
        },
        [self](const docs::DocsError &e) {
            if (!self) return;
            self->m_hasSnapshot = true;
            // The last data and the draft stay in memory behind the error screen. The next good
            // snapshot clears the error and editing goes on with the same draft.
            self->m_loadError = e.message();
            emit self->changed();
        });
}

void EmployeeAvailabilityPageState::setInputs(const base::BusinessPath &business, const QString &initialEmployeeKey) {
    // Showing the page again with the same inputs keeps the selection, the draft and the running
    // listener.
    if (business == m_business && initialEmployeeKey == m_initialEmployeeKey) return;
    m_business = business;
    m_initialEmployeeKey = initialEmployeeKey;
    // The reset must come before follow(): otherwise the draft would survive into the new business
    // if an employee there had the same key.
    resetSelection(true);
    follow();
    emit changed();
}

// The order of the checks matters: an error hides an employee selected earlier, and a missing
// employee is reported only once a snapshot has come without an error.
EmployeeAvailabilityPageState::Screen EmployeeAvailabilityPageState::screen() const {
    if (!m_hasSnapshot) return Screen::Loading;
    if (!m_loadError.isEmpty()) return Screen::LoadError;
    if (!m_empKey) return Screen::NoEmployees;
    return Screen::Editing;
}

// Brings selection and draft in line with the latest data. A selected employee who is still listed
// stays selected; otherwise the initial one is taken if listed, then the first entry, then none.
// With entries a and b and initial key b, the first snapshot selects b.
void EmployeeAvailabilityPageState::applySnapshot() {
    m_entries = sortedEmployeeEntries(m_data.value(QStringLiteral("emps")));
    const auto has = [this](const QString &key) {
        return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const Entry &e) { return e.first == key; });
    };
    if (!m_empKey || !has(*m_empKey)) {
        if (!m_initialEmployeeKey.isEmpty() && has(m_initialEmployeeKey)) m_empKey = m_initialEmployeeKey;
        else if (!m_entries.isEmpty()) m_empKey = m_entries.first().first;
        else m_empKey.reset();
    }
    if (!m_empKey) return;
    // The draft is loaded only when it is empty or marked for another employee. Clearing m_draft
    // is therefore the way to force a reload, as chooseEmployee and writeSpecial do.
    if (m_draft.isEmpty() || m_draft.value(kEmpKey).toString() != *m_empKey) {
        // Later snapshots never replace the draft of the selected employee: edits made elsewhere
        // show once the draft is dropped.
        QVariantMap entry;
        for (const Entry &e : m_entries) {
            if (e.first == *m_empKey) entry = e.second;
        }
        m_draft = normalizeAvailability(base::asMap(entry.value(QStringLiteral("availability"))));
        // The mark is added after normalizing, and it also keeps the draft of an employee without
        // stored availability from counting as empty.
        m_draft.insert(kEmpKey, *m_empKey);
        syncSpecialFieldsFromDraft();
        m_dirty = false;
        revalidateAll();
    }
}

// Drops what belongs to the selected employee's editing. The special date and its fields stay, so
// the same date can be looked at for the next employee.
void EmployeeAvailabilityPageState::resetSelection(bool clearKey) {
    if (clearKey) m_empKey.reset();
    m_draft.clear();
    m_errors.clear();
    m_dirty = false;
    m_saving = false;
    m_expandedDays.clear();
}

void EmployeeAvailabilityPageState::chooseEmployee(const QString &key) {
    resetSelection(false);
    // applySnapshot then loads the draft for this key, or falls back to another employee if the
    // key is no longer listed.
    m_empKey = key;
    applySnapshot();
    emit changed();
}

void EmployeeAvailabilityPageState::toggleExpanded(const QString &dayKey) {
    // QSet::remove returns false when the key was not there, which is the case in which the day
    // has to be opened.
    if (!m_expandedDays.remove(dayKey)) m_expandedDays.insert(dayKey);
    emit changed();
}

QVariantMap EmployeeAvailabilityPageState::day(const QString &dayKey) const {
    return mapOrEmpty(mapOrEmpty(m_draft.value(kDays)).value(dayKey));
}

bool EmployeeAvailabilityPageState::hasErrors() const {
    // Valid days are present in m_errors with an empty list, so the lists have to be looked at; a
    // non-empty hash alone says nothing.
    return std::any_of(m_errors.cbegin(), m_errors.cend(), [](const QStringList &l) { return !l.isEmpty(); });
}

// The single path for day edits. Nested maps inside QVariant are copies, so the day is taken out,
// changed and put back at each level. The change is stored before revalidateDay, which reads the
// day from the draft again. Without a draft the edit is ignored.
void EmployeeAvailabilityPageState::editDay(const QString &dayKey, const std::function<void(QVariantMap &)> &change) {
    if (m_draft.isEmpty()) return;
    QVariantMap days = mapOrEmpty(m_draft.value(kDays));
    QVariantMap d = mapOrEmpty(days.value(dayKey));
    change(d);
    days.insert(dayKey, d);
    m_draft.insert(kDays, days);
    m_dirty = true;
    revalidateDay(dayKey);
    emit changed();
}

void EmployeeAvailabilityPageState::setDayEnabled(const QString &dayKey, bool enabled) {
    editDay(dayKey, [enabled](QVariantMap &d) {
        d.insert(QStringLiteral("enabled"), enabled);
        // Switching a day off discards its manual slots for good: switching it on again starts
        // with none, while shift, period and breaks are kept.
        if (!enabled) d.insert(QStringLiteral("slots"), QVariantList{});
    });
}

void EmployeeAvailabilityPageState::setDayManual(const QString &dayKey, bool manual) {
    editDay(dayKey, [manual](QVariantMap &d) {
        d.insert(QStringLiteral("manual"), manual);
        // Leaving manual mode discards the slots in the same way, so returning to it starts with
        // an empty list.
        if (!manual) d.insert(QStringLiteral("slots"), QVariantList{});
    });
}

void EmployeeAvailabilityPageState::setShiftTime(const QString &dayKey, bool end, const QString &hm) {
    editDay(dayKey, [end, hm](QVariantMap &d) {
        // A shift that is not a map becomes a map holding only the picked end.
        QVariantMap shift = mapOrEmpty(d.value(QStringLiteral("shift")));
        shift.insert(end ? QStringLiteral("end") : QStringLiteral("start"), hm);
        d.insert(QStringLiteral("shift"), shift);
    });
}

void EmployeeAvailabilityPageState::setPeriod(const QString &dayKey, int periodMin) {
    // Stored as a 64-bit integer, the width Firestore uses for integers.
    editDay(dayKey, [periodMin](QVariantMap &d) { d.insert(QStringLiteral("periodMin"), qint64(periodMin)); });
}

// Appends a break of 12:00 to 12:30 as a starting point, to be adjusted through setBreakTime. It
// is added even if the list already has the same one.
void EmployeeAvailabilityPageState::addBreak(const QString &dayKey) {
    editDay(dayKey, [](QVariantMap &d) {
        QVariantList breaks = listOrEmpty(d.value(QStringLiteral("breaks")));
        breaks.append(QVariantMap{{QStringLiteral("start"), QStringLiteral("12:00")},
                                  {QStringLiteral("end"), QStringLiteral("12:30")}});
        d.insert(QStringLiteral("breaks"), breaks);
    });
}

void EmployeeAvailabilityPageState::setBreakTime(const QString &dayKey, int index, bool end, const QString &hm) {
    editDay(dayKey, [index, end, hm](QVariantMap &d) {
        QVariantList breaks = listOrEmpty(d.value(QStringLiteral("breaks")));
        // The time may be picked while the list changes, so the index is checked against the
        // current breaks; one out of range leaves them as they are.
        if (index < 0 || index >= breaks.size()) return;
        // A break that is not a map is replaced by a map holding only the picked end.
        QVariantMap b = mapOrEmpty(breaks[index]);
        b.insert(end ? QStringLiteral("end") : QStringLiteral("start"), hm);
        breaks[index] = b;
        d.insert(QStringLiteral("breaks"), breaks);
    });
}

void EmployeeAvailabilityPageState::removeBreak(const QString &dayKey, int index) {
    editDay(dayKey, [index](QVariantMap &d) {
        QVariantList breaks = listOrEmpty(d.value(QStringLiteral("breaks")));
        if (index >= 0 && index < breaks.size()) breaks.removeAt(index);
        d.insert(QStringLiteral("breaks"), breaks);
    });
}

void EmployeeAvailabilityPageState::addManualSlot(const QString &dayKey, const QString &start, const QString &end) {
    editDay(dayKey, [start, end](QVariantMap &d) {
        QVariantList list = listOrEmpty(d.value(QStringLiteral("slots")));
        list.append(QVariantMap{{QStringLiteral("start"), start}, {QStringLiteral("end"), end}});
        // Sorting after the append means the new slot need not be last, so indexes obtained before
        // this call may point to other slots.
        d.insert(QStringLiteral("slots"), sortAndUniqueSlots(list));
    });
}

void EmployeeAvailabilityPageState::removeManualSlot(const QString &dayKey, int index) {
    editDay(dayKey, [index](QVariantMap &d) {
        QVariantList list = listOrEmpty(d.value(QStringLiteral("slots")));
        // The index counts in the list as stored in the draft. Removing one slot keeps the order
        // of the rest, so no new sort is needed.
        if (index >= 0 && index < list.size()) list.removeAt(index);
        d.insert(QStringLiteral("slots"), list);
    });
}

void EmployeeAvailabilityPageState::clearManualSlots(const QString &dayKey) {
    editDay(dayKey, [](QVariantMap &d) { d.insert(QStringLiteral("slots"), QVariantList{}); });
}

void EmployeeAvailabilityPageState::refreshDay(const QString &dayKey) {
    // An empty change still runs the whole edit path: the day is validated again, the draft counts
    // as edited and the change is signalled.
    editDay(dayKey, [](QVariantMap &) {});
}

void EmployeeAvailabilityPageState::revalidateAll() {
    // Built from nothing, so the result holds exactly the weekday keys and no leftovers from an
    // earlier draft.
    QHash<QString, QStringList> errors;
    for (const QString &key : booking::availabilityWeekdayKeys()) errors.insert(key, validateDay(day(key), *m_l10n));
    m_errors = errors;
}

void EmployeeAvailabilityPageState::revalidateDay(const QString &dayKey) {
    m_errors.insert(dayKey, validateDay(day(dayKey), *m_l10n));
}

// Validates the whole week, then writes the compacted draft in a transaction. On failure the draft
// and its dirty mark stay, so the owner can try again.
QCoro::Task<> EmployeeAvailabilityPageState::save() {
    if (!m_empKey) co_return;
    m_saving = true;
    revalidateAll();
    if (hasErrors()) {
        m_saving = false;
        emit changed();
        emit message(m_l10n->text(Texts{QStringLiteral("Ne mogu sačuvati: ispravi greške."),
                                        QStringLiteral("Cannot save: fix the errors."),
                                        QStringLiteral("Ne mogu da sačuvam: ispravi greške."),
                                        {}}));
        co_return;
    }
    emit changed();
    // Payload, employee and reference are fixed before the wait, so choosing another employee or
    // business meanwhile cannot redirect the write.
    QVariantMap copy = m_draft;
    copy.remove(kEmpKey);
    const QVariantMap payload = compactAvailabilityPayload(copy);
    const QString employeeId = *m_empKey;
    const docs::DocumentReference ref = m_docRef;
    QPointer<EmployeeAvailabilityPageState> self(this);
    // The lambda is not a coroutine itself; weeklySaveStep takes these values by copy into its own
    // frame. A repeated run thus starts from the unchanged payload, though the step edits its
    // copy.
    auto body = [ref, employeeId, payload](docs::Transaction &t) {
        return weeklySaveStep(t, ref, employeeId, payload);
    };
    auto saving = m_firestore.runTransaction(std::move(body));
    const std::optional<QString> failure = co_await platform::failureOf(std::move(saving));
    // The page may have been closed during the wait, so no member may be touched before this
    // check.
    if (!self) co_return;
    m_saving = false;
    if (!failure) {
        m_dirty = false;
        emit changed();
        emit message(m_l10n->text(QStringLiteral("Sačuvano"), QStringLiteral("Saved")));
    } else {
        emit changed();
        emit message(m_l10n->text(QStringLiteral("Greška pri snimanju: "), QStringLiteral("Error saving: ")) +
                     *failure);
    }
}

// Sets the special start, end and period for the chosen date from the draft, handing in the
// present values as well. Without a date the fields stay as they are.
void EmployeeAvailabilityPageState::syncSpecialFieldsFromDraft() {
    if (!m_specialDate) return;
    const SpecialFields now{m_special.start, m_special.end, m_special.periodMin};
    const SpecialFields next = syncSpecialFields(m_draft, *m_specialDate, now);
    m_special.start = next.start;
    m_special.end = next.end;
    m_special.periodMin = next.periodMin;
}

void EmployeeAvailabilityPageState::setSpecialDate(const QDate &date) {
    if (!date.isValid()) return;
    // The date must be set before the fields are synced, since the sync looks up this very date.
    m_specialDate = date;
    syncSpecialFieldsFromDraft();
    emit changed();
}

void EmployeeAvailabilityPageState::setSpecialStart(const QString &hm) {
    m_special.start = hm;
    emit changed();
}

void EmployeeAvailabilityPageState::setSpecialEnd(const QString &hm) {
    m_special.end = hm;
    emit changed();
}

void EmployeeAvailabilityPageState::setSpecialPeriodMin(int periodMin) {
    m_special.periodMin = periodMin;
    emit changed();
}

bool EmployeeAvailabilityPageState::canSaveSpecialShift() const {
    return !m_specialSaving && m_specialDate && m_empKey && m_special.periodMin > 0 &&
           toMinutes(m_special.start) < toMinutes(m_special.end);
}

// Looks in the draft and not in the latest snapshot, so the answer follows a special shift written
// just now only after the draft is reloaded.
bool EmployeeAvailabilityPageState::hasSpecialOverride() const {
    if (!m_specialDate) return false;
    return base::asMap(
               mapOrEmpty(m_draft.value(QStringLiteral("dateOverrides"))).value(overrideDateKey(*m_specialDate)))
        .has_value();
}

// Without forAll the selected employee is returned even if inactive. That branch reads m_empKey
// unchecked, so callers must make sure one is selected.
QStringList EmployeeAvailabilityPageState::specialTargets(bool forAll, bool activeOnly) const {
    if (!forAll) return {*m_empKey};
    QStringList out;
    for (const Entry &e : m_entries) {
        if (activeOnly && base::isFalse(e.second.value(QStringLiteral("isActive")))) continue;
        out.append(e.first);
    }
    return out;
}

QCoro::Task<> EmployeeAvailabilityPageState::saveSpecialShift(bool forAll) {
    if (!m_specialDate || !m_empKey || !canSaveSpecialShift()) co_return;
    const QStringList targets = specialTargets(forAll, true);
    // Possible when every employee is marked inactive: nothing is written then.
    if (targets.isEmpty()) co_return;
    const QVariantMap override = specialShiftOverride(m_special.start, m_special.end, m_special.periodMin);
    const QString key = overrideDateKey(*m_specialDate);
    QList<QPair<docs::FieldPath, QVariant>> fields;
    for (const QString &id : targets) {
        // The path ends at the date, so other dates and the weekly days of each employee are left
        // alone. Each target adds two fields and the document one: three employees give 3 * 2 + 1
        // = 7.
        fields.append({docs::FieldPath{QStringLiteral("emps"), id, QStringLiteral("availability"),
                                       QStringLiteral("dateOverrides"), key},
                       override});
        fields.append({docs::FieldPath{QStringLiteral("emps"), id, QStringLiteral("updatedAt")},
                       docs::FieldValue::serverTimestamp()});
    }
    fields.append({docs::FieldPath{QStringLiteral("updatedAt")}, docs::FieldValue::serverTimestamp()});
    const QString done =
        forAll ? m_l10n->text(Texts{QStringLiteral("Posebna smjena je sačuvana za sve aktivne radnike."),
                                    QStringLiteral("The special shift was saved for all active employees."),
                                    QStringLiteral("Posebna smena je sačuvana za sve aktivne zaposlene."),
                                    QStringLiteral("Posebna smjena je sačuvana za sve aktivne zaposlene.")})
               : m_l10n->text(Texts{QStringLiteral("Posebna smjena je sačuvana za odabranog radnika."),
                                    QStringLiteral("The special shift was saved for the selected employee."),
                                    QStringLiteral("Posebna smena je sačuvana za odabranog zaposlenog."),
                                    QStringLiteral("Posebna smjena je sačuvana za odabranog zaposlenog.")});
    co_await writeSpecial(std::move(fields), targets, done);
}

QCoro::Task<> EmployeeAvailabilityPageState::removeSpecialShift(bool forAll) {
    // canSaveSpecialShift is not asked here, because a removal does not depend on the times or
    // period in the fields.
    if (!m_specialDate || !m_empKey || m_specialSaving) co_return;
    // Inactive employees are included, so a shift saved while someone was active is also removed
    // after they were made inactive.
    const QStringList targets = specialTargets(forAll, false);
    const QString key = overrideDateKey(*m_specialDate);
    QList<QPair<docs::FieldPath, QVariant>> fields;
    for (const QString &id : targets) {
        fields.append({docs::FieldPath{QStringLiteral("emps"), id, QStringLiteral("availability"),
                                       QStringLiteral("dateOverrides"), key},
                       docs::FieldValue::deleteField()});
        fields.append({docs::FieldPath{QStringLiteral("emps"), id, QStringLiteral("updatedAt")},
                       docs::FieldValue::serverTimestamp()});
    }
    fields.append({docs::FieldPath{QStringLiteral("updatedAt")}, docs::FieldValue::serverTimestamp()});
    const QString done = m_l10n->text(Texts{QStringLiteral("Posebna smjena je uklonjena."),
                                            QStringLiteral("The special shift was removed."),
                                            QStringLiteral("Posebna smena je uklonjena."),
                                            {}});
    co_await writeSpecial(std::move(fields), targets, done);
}

// Shared write of saving and removing special shifts. The arguments are taken by value because the
// coroutine needs them after its caller's expressions are gone.
QCoro::Task<> EmployeeAvailabilityPageState::writeSpecial(QList<QPair<docs::FieldPath, QVariant>> fields,
                                                          QStringList employeeIds, QString successText) {
    // Set before the first wait and signalled at once: while it is true, both saving and removing
    // a special shift return early.
    m_specialSaving = true;
    emit changed();
    QPointer<EmployeeAvailabilityPageState> self(this);
    const docs::DocumentReference ref = m_docRef;
    QCoro::Task<std::optional<QString>> update =
        platform::failureOf(employees::updateStoredEmployees(m_firestore, ref, employeeIds, fields));
    // Success is carried on as an empty text, which the check below relies on.
    const QString failure = (co_await std::move(update)).value_or(QString());
    if (!self) co_return;
    m_specialSaving = false;
    if (failure.isEmpty()) {
        // The draft is loaded again from the latest snapshot, and again from the next one in case
        // this one does not hold the write yet.
        m_draft.clear();
        applySnapshot();
        m_draftFromNextSnapshot = true;
        emit changed();
        emit message(successText);
    } else {
        emit changed();
        emit message(m_l10n->text(QStringLiteral("Greška pri snimanju: "), QStringLiteral("Error saving: ")) + failure);
    }
}

// Offers the usual periods plus the current one, so a stored value outside the list can still be
// shown as selected. A current value of 25 gives 5, 10, 15, 20, 25, 30, 45, 60; with 30 the list
// stays as it is.
QList<int> EmployeeAvailabilityPageState::periodChoices(int current) {
    QList<int> out{5, 10, 15, 20, 30, 45, 60};
    if (!out.contains(current)) out.append(current);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace settings::detail
