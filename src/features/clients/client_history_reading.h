#pragma once

// How one entry of a client's reservation history reads: what the history page's card and the
// details page's tile share (services, inventory answers, the sale on the reservation) and the
// texts each of them writes its own way (dates, times, status labels, amounts).

#include "l10n/app_localizations.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include <optional>

namespace clients {

struct InventoryValue {
    QString label;
    QString value;
    QString type;  // lower-cased
};

struct InventoryGroup {
    QString serviceName;           // "Usluga" when none was stored
    QList<InventoryValue> values;  // never empty
};

struct SaleLine {
    QString name;
    qint64 quantity = 0;  // at least 1
    double amount = 0;    // the line's amount in KM
};

struct SaleSummary {
    double total = 0;          // "tp" when readable, else the sum of the kept lines
    qint64 totalQuantity = 0;  // "tq" when readable, else the sum of the kept quantities
    QList<SaleLine> lines;     // never empty; by name (code units, case-sensitive)
};

struct StatusColors {
    QColor background;
    QColor border;
    QColor text;
};

class ClientHistoryReading {
public:
    // The services of an entry: "serviceNames", else the names in "services", else "serviceIds";
    // trimmed, blank ones and repeats left out.
    static QStringList services(const QVariantMap &entry);
    static QList<InventoryGroup> inventory(const QVariantMap &entry);
    static std::optional<SaleSummary> saleSummary(const QVariantMap &entry);

    // Money with two decimals and " BAM": a number as it is, a text read with a decimal point
    // (no comma), anything else 0.
    static QString moneyText(const QVariant &value);
    // The services amount: an integer as it is, a whole real number without a fraction, else
    // two decimals; any other value its text; absent "0". No currency.
    static QString serviceAmountText(const QVariant &value);
    // "totalPrice", else "servicesTotal".
    static QVariant servicesAmount(const QVariantMap &entry);
    // "totalSpentCombined", else "totalPrice".
    static QVariant combinedAmount(const QVariantMap &entry);

    // The history page's card.
    // "2025-03-07" -> "07.03.25" (parts as stored, a year cut to its last two characters); a
    // time stamp as the local "dd.MM.yy"; another text unchanged; "" when absent.
    static QString pageDate(const QVariant &dateYmd);
    // The label of a status; a blank one "Nepoznato"/"Unknown", an unknown one as stored.
    static QString pageStatusLabel(const QString &status, const l10n::AppLocalizations &l10n);
    static StatusColors statusColors(const QString &status);
    // "HH:mm" of a time stamp (local time); "" for anything else.
    static QString timeOf(const QVariant &value);
    // "start — end", one of them, or "".
    static QString timeRange(const QVariantMap &entry);

    // The details page's tile.
    // "dateYmd" as stored, then " • " and the start time ("startAt" as local "HH:mm", else
    // "startHm") when there is one.
    static QString tileTitle(const QVariantMap &entry);
    // As the page's labels, but a blank or unknown status as stored (no "Nepoznato").
    static QString tileStatusLabel(const QString &status, const l10n::AppLocalizations &l10n);
    // The status label, then " • " and the employee's name when there is one.
    static QString tileStatusLine(const QVariantMap &entry, const l10n::AppLocalizations &l10n);

private:
    static std::optional<QString> knownStatusLabel(const QString &status, const l10n::AppLocalizations &l10n);
};

}  // namespace clients
