#pragma once

// What the reservation rules screen edits: the business document's booking rules ("rr"), its
// chat and waiting-list switches ("ft"), read once on opening, the change mark, and the save.
// The screen shows it and forwards the owner's edits; nothing here knows a widget.

#include "l10n/app_localizations.h"
#include "platform/docs/document_reference.h"
#include "shared/base/business_path.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace docs {
class Firestore;
}

namespace settings::detail {

class ReservationRulesState : public QObject {
    Q_OBJECT
public:
    // The thresholds offered: 0 to 100 in steps of 10.
    static const QList<int> &thresholdChoices();

    // `collection` ("business_<city>") and `businessId` are used as given.
    ReservationRulesState(docs::Firestore &firestore, std::shared_ptr<const l10n::AppLocalizations> l10n,
                          base::BusinessPath business, QObject *parent = nullptr);

    const docs::DocumentReference &docRef() const { return m_bizRef; }

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool changed() const { return m_changed; }
    bool loadFailed() const { return m_loadFailed; }
    // A form whose load failed holds the starting values, not the stored rules: saving it would
    // overwrite them, so it waits until the screen is opened again.
    bool canSave() const { return m_changed && !m_saving && !m_loadFailed; }

    bool autoAccept() const { return m_autoAccept; }
    bool chatEnabled() const { return m_chat; }
    bool waitingListEnabled() const { return m_waitingList; }
    bool allowMultipleServices() const { return m_allowMultipleServices; }
    bool multiSlot() const { return m_multiSlot; }
    std::optional<int> threshold() const { return m_threshold; }
    bool allowCancel() const { return m_allowCancel; }
    const QString &minLeadText() const { return m_minLead; }
    const QString &maxDaysText() const { return m_maxDays; }
    const QString &cancelDeadlineText() const { return m_cancelDeadline; }

    void setAutoAccept(bool on);
    void setChatEnabled(bool on);
    void setWaitingListEnabled(bool on);
    void setAllowMultipleServices(bool on);
    // Turning it on with no threshold chosen chooses 50; turning it off keeps the choice.
    void setMultiSlot(bool on);
    void setThreshold(int percent);
    // Leaves the deadline's text as it is.
    void setAllowCancel(bool on);
    void setMinLeadText(const QString &text);
    void setMaxDaysText(const QString &text);
    void setCancelDeadlineText(const QString &text);

    // Marks the screen changed, unless loading or already changed.
    void onChanged();

    // The trimmed text as a whole number (a sign allowed); none when empty or not one.
    static std::optional<qint64> tryParseInt(const QString &text);
    // The "rr" map of the current values. A lead time or days-ahead field without a whole number
    // deletes its stored limit, so a cleared field does not keep the old one in force.
    QVariantMap buildReservationRulesPayload() const;

    QCoro::Task<> load();
    QCoro::Task<> save();

signals:
    void stateChanged();
    // A snack bar text.
    void message(const QString &text);

private:
    void edit(const std::function<void()> &change);

    docs::Firestore &m_firestore;
    std::shared_ptr<const l10n::AppLocalizations> m_l10n;
    docs::DocumentReference m_bizRef;

    bool m_autoAccept = false;
    bool m_chat = false;
    bool m_waitingList = false;
    QString m_minLead;
    QString m_maxDays;
    bool m_allowMultipleServices = true;
    bool m_multiSlot = false;
    std::optional<int> m_threshold;
    bool m_allowCancel = false;
    QString m_cancelDeadline;
    bool m_loading = true;
    bool m_loadFailed = false;
    bool m_saving = false;
    bool m_changed = false;
};

}  // namespace settings::detail
