#pragma once

#include "shared/reports/money_filter.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace reports {

// The owner's choice, per business and device, of which reservations count in the report money
// and which the reservation details cover. The format is the report function's "moneyFilter".
struct ReportMoneyFilterSelection {
    bool isExplicit = false;  // read from storage or returned by the dialog
    reporting::MoneyFilter filter;

    bool hasSelection() const { return filter.hasSelection(); }
    QVariantMap requestPayload() const { return filter.toMap(); }

    // Done only, plus cancelled with the reason "other" when the business counts others in pay.
    static ReportMoneyFilterSelection legacyDefault(bool includeOthers);
};

// The selection in the local settings, one entry per business; the stored text is never trusted.
class ReportMoneyFilterPreferences {
public:
    // The stored selection, or the legacy default for missing, malformed or empty ones.
    static ReportMoneyFilterSelection load(const QString &businessPath, bool includeOthers);
    // Writes only a selection that selects something; an empty one leaves the stored value.
    static void save(const QString &businessPath, const ReportMoneyFilterSelection &selection);

    static QString storageKey(const QString &businessPath);
};

}  // namespace reports
