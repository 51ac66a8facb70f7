#pragma once

// The state of the employee availability page: the employees list document followed live, the
// selected employee, the working copy (draft) of that employee's weekly availability with its
// per-day messages, the weekly save, and the special shift of one date written straight to the
// document. The page shows it and forwards the owner's edits; nothing here knows a widget.

#include "l10n/app_localizations.h"
#include "platform/docs/document_reference.h"
#include "platform/docs/listener_registration.h"
#include "platform/docs/model/field_path.h"
#include "shared/base/business_path.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>

namespace docs {
class Firestore;
}

namespace settings::detail {

class EmployeeAvailabilityPageState : public QObject {
    Q_OBJECT
public:
    enum class Screen { Loading, LoadError, NoEmployees, Editing };
    using Entry = std::pair<QString, QVariantMap>;

    EmployeeAvailabilityPageState(docs::Firestore &firestore, std::shared_ptr<const l10n::AppLocalizations> l10n,
                                  base::BusinessPath business, QString initialEmployeeKey = {},
                                  QObject *parent = nullptr);

    // The employees list document of the inputs: the collection trimmed and given the
    // "business_" prefix when it lacks it; invalid when the inputs name no business.
    static docs::DocumentReference docRefFor(docs::Firestore &firestore, const base::BusinessPath &business);
    const docs::DocumentReference &docRef() const { return m_docRef; }

    // The page shown again with other inputs: the selection, draft and messages start over.
    void setInputs(const base::BusinessPath &business, const QString &initialEmployeeKey);

    Screen screen() const;
    const QString &loadErrorText() const { return m_loadError; }
    const QList<Entry> &entries() const { return m_entries; }
    const std::optional<QString> &empKey() const { return m_empKey; }
    const QVariantMap &draft() const { return m_draft; }
    QVariantMap day(const QString &dayKey) const;
    const QHash<QString, QStringList> &errors() const { return m_errors; }
    bool dirty() const { return m_dirty; }
    bool saving() const { return m_saving; }
    bool hasErrors() const;
    // The save button: dirty, no day with messages, no save running.
    bool canSave() const { return m_dirty && !hasErrors() && !m_saving; }
    const QSet<QString> &expandedDays() const { return m_expandedDays; }

    // The employee picker: any key reported, the selected one too, drops the draft.
    void chooseEmployee(const QString &key);
    void toggleExpanded(const QString &dayKey);

    // Day edits (each marks the draft dirty and checks that day again).
    void setDayEnabled(const QString &dayKey, bool enabled);
    void setDayManual(const QString &dayKey, bool manual);
    void setShiftTime(const QString &dayKey, bool end, const QString &hm);
    void setPeriod(const QString &dayKey, int periodMin);
    void addBreak(const QString &dayKey);
    void setBreakTime(const QString &dayKey, int index, bool end, const QString &hm);
    void removeBreak(const QString &dayKey, int index);
    void addManualSlot(const QString &dayKey, const QString &start, const QString &end);
    void removeManualSlot(const QString &dayKey, int index);
    void clearManualSlots(const QString &dayKey);
    void refreshDay(const QString &dayKey);

    void revalidateAll();
    void revalidateDay(const QString &dayKey);
    QCoro::Task<> save();

    // The special shift of one date.
    const std::optional<QDate> &specialDate() const { return m_specialDate; }
    const QString &specialStart() const { return m_special.start; }
    const QString &specialEnd() const { return m_special.end; }
    int specialPeriodMin() const { return m_special.periodMin; }
    bool specialSaving() const { return m_specialSaving; }
    void setSpecialDate(const QDate &date);
    void setSpecialStart(const QString &hm);
    void setSpecialEnd(const QString &hm);
    void setSpecialPeriodMin(int periodMin);
    bool canSaveSpecialShift() const;
    // The selected employee has an override on the chosen date, as loaded.
    bool hasSpecialOverride() const;
    QCoro::Task<> saveSpecialShift(bool forAll);
    QCoro::Task<> removeSpecialShift(bool forAll);

    // The choices of a period picker: 5, 10, 15, 20, 30, 45, 60 and `current`, ascending, once each.
    static QList<int> periodChoices(int current);

signals:
    void changed();
    // A snack bar text.
    void message(const QString &text);

private:
    void follow();
    void applySnapshot();
    void resetSelection(bool clearKey);
    void editDay(const QString &dayKey, const std::function<void(QVariantMap &)> &change);
    void syncSpecialFieldsFromDraft();
    QStringList specialTargets(bool forAll, bool activeOnly) const;
    // The fields written when every one of `employeeIds` is still in the list.
    QCoro::Task<> writeSpecial(QList<QPair<docs::FieldPath, QVariant>> fields, QStringList employeeIds,
                               QString successText);

    docs::Firestore &m_firestore;
    std::shared_ptr<const l10n::AppLocalizations> m_l10n;
    base::BusinessPath m_business;
    QString m_initialEmployeeKey;
    docs::DocumentReference m_docRef;
    docs::ListenerRegistration m_registration;

    bool m_hasSnapshot = false;
    QString m_loadError;
    QVariantMap m_data;
    QList<Entry> m_entries;

    std::optional<QString> m_empKey;
    QSet<QString> m_expandedDays;
    QVariantMap m_draft;
    bool m_dirty = false;
    bool m_saving = false;
    std::optional<QDate> m_specialDate;
    struct {
        QString start = QStringLiteral("08:00");
        QString end = QStringLiteral("14:00");
        int periodMin = 30;
    } m_special;
    bool m_specialSaving = false;
    bool m_draftFromNextSnapshot = false;
    QHash<QString, QStringList> m_errors;
};

}  // namespace settings::detail
