/*
 * Tells imported reservations by a marker word in either of two fields; "old-" before the marker
 * still matches as a source, but not as a batch id.
 */
#include "features/calendar/slots/manual/manual_call_rules.h"

#include "shared/base/value_readers.h"

namespace calendar {

bool isVarnoskaImportedReservation(const QVariantMap &data) {
    const QString source = base::textForm(data.value(QStringLiteral("importSource"))).trimmed().toLower();
    const QString batch = base::textForm(data.value(QStringLiteral("importBatchId"))).trimmed().toLower();
    return source.contains(QLatin1String("varnoska")) || batch.startsWith(QLatin1String("varnoska"));
}

}  // namespace calendar
