#pragma once

// The stored things of the client book besides the index: the client's record
// ("clients/<clientId>"), the per-client exemptions ("meta/whitelisted_clients"), the business
// document's "blockedUsers" keys and the client's health card ("health_cards/<clientId>").
// Everything is read leniently: a field of another type reads as absent and takes its default,
// so that the rest of the record is still shown.

#include "l10n/app_localizations.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <optional>

namespace clients {

// The owner's classification of a client. Only these four are stored.
class ClientTag {
public:
    static inline const QString kStandard = QStringLiteral("standard");
    static inline const QString kVip = QStringLiteral("vip");
    static inline const QString kRisk = QStringLiteral("risk");
    static inline const QString kBlocked = QStringLiteral("blocked");

    // The four in the order the tag choice lists them.
    static QStringList all();
    // Trimmed, lower-cased: "vip", "blocked", "risk"/"risky" -> "risk", anything else "standard".
    static QString normalize(const QVariant &stored);
    static bool isValid(const QString &tag) { return all().contains(tag); }
    // "Standardni"/"Standard", "VIP", "Rizičan"/"Risky", "Blokiran"/"Blocked".
    static QString label(const QString &tag, const l10n::AppLocalizations &l10n);
};

// Reservation counts by outcome.
struct ClientCounts {
    qint64 total = 0;
    qint64 done = 0;
    qint64 denied = 0;
    qint64 noShow = 0;
    qint64 cancelled = 0;  // cancel_client + cancel_owner + cancel_unknown
};

class ClientRecordDoc {
public:
    static ClientRecordDoc fromMap(const QVariantMap &data);

    // Absent: the record has no "name" (shown as noNameText()); an empty text stays empty.
    std::optional<QString> name;
    QString email;
    QString phone;  // "phone", else "clientPhone"; trimmed
    QString tag = ClientTag::kStandard;
    double loyaltyFraction = 0;  // "loyaltyPercentage": 0.15 is 15 %
    double loyaltyTotal = 0;     // in units of 100 KM
    double totalSpent = 0;
    double totalSpentServices = 0;
    double totalSpentSales = 0;
    ClientCounts counts;
    QList<QVariantMap> history;            // newest first (sortHistory)
    QMap<QString, QString> employeeNames;  // from the history; an older entry wins
    QMap<QString, QString> serviceNames;
    QVariantMap employeesCount;
    QVariantMap servicesCount;
    QString storedAccountId;  // the first of "clientUid", "uid", "userId"
    bool isManualClient = false;

    QString shownName(const l10n::AppLocalizations &l10n) const;
    // The loyalty as shown: the fraction times 100, limited to 0..100.
    double loyaltyPercent() const;
    double loyaltyBalanceKm() const { return loyaltyTotal * 100; }
    // The id of the client's user account: the stored one; none for a manual client; else the
    // client id itself when it is not an e-mail address; else none ("").
    QString accountId(const QString &clientId) const;

    static QString noNameText(const l10n::AppLocalizations &l10n);
    // A whole number: a number truncated, a text spelling an integer, anything else 0.
    static qint64 countValue(const QVariant &v);
    // Milliseconds of a history entry's "startAt": a time stamp, a date-time or an integer;
    // anything else 0.
    static qint64 startMillis(const QVariantMap &entry);
    // Newest first; two entries without a start time by "dateYmd", the later day first.
    static void sortHistory(QList<QVariantMap> &history);
    // "hair-cut--long" -> "Hair Cut Long".
    static QString prettySlug(const QString &id);
};

// The business document's key of a blocked client: the e-mail trimmed, lower-cased, every "."
// a ",". Empty for a blank e-mail.
QString blockedUserKey(const QString &email);

// Whether the business takes consultations by its own document (when the selected store does
// not say so already).
bool businessConsultationEnabled(const QVariantMap &businessData);

struct ClientExemptions {
    bool consultation = false;
    bool healthCard = false;
};

// "meta/whitelisted_clients": per raw client id, in any of its three stored forms.
class WhitelistedClientsDoc {
public:
    static ClientExemptions exemptionsOf(const QVariantMap &data, const QString &clientId);
    static inline const QString kConsultation = QStringLiteral("c");
    static inline const QString kHealthCard = QStringLiteral("hc");
};

struct HealthAnswer {
    QString question;
    QString answerText;
};

class ClientHealthCardDoc {
public:
    static ClientHealthCardDoc fromMap(const QVariantMap &data);
    QString status;
    QString title;  // "Zdravstveni karton" when absent
    QList<HealthAnswer> answers;
};

}  // namespace clients
