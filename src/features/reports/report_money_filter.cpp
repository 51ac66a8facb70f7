/*
 * Keeps one money filter selection per business in the local settings, as JSON text. load and save
 * build the entry's key with the same storageKey, and load falls back to legacyDefault whenever
 * the stored text gives no usable selection. isExplicit is not written: load sets it on a
 * selection that was really read, so a fallback remains recognisable by its false flag.
 */
#include "features/reports/report_money_filter.h"

#include "platform/desktop/settings_store.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

namespace reports {

ReportMoneyFilterSelection ReportMoneyFilterSelection::legacyDefault(bool includeOthers) {
    ReportMoneyFilterSelection s;
    s.filter.done = true;
    if (includeOthers) s.filter.cancelledReasons.insert(QStringLiteral("other"));
    return s;
}

QString ReportMoneyFilterPreferences::storageKey(const QString &businessPath) {
    return QStringLiteral("report_money_filter_v1::") + businessPath.trimmed();
}

ReportMoneyFilterSelection ReportMoneyFilterPreferences::load(const QString &businessPath, bool includeOthers) {
    const ReportMoneyFilterSelection fallback = ReportMoneyFilterSelection::legacyDefault(includeOthers);
    const std::optional<QString> stored = platform::SettingsStore::instance().getString(storageKey(businessPath));
    if (!stored || stored->trimmed().isEmpty()) return fallback;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8(), &error);
    // Valid JSON that is not an object, such as an array, also counts as malformed.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return fallback;
    ReportMoneyFilterSelection s;
    s.isExplicit = true;
    s.filter = reporting::MoneyFilter::fromStoredMap(doc.object().toVariantMap());
    // A stored filter that parses but selects nothing gives the default, so the caller does not
    // start from an empty choice.
    return s.hasSelection() ? s : fallback;
}

void ReportMoneyFilterPreferences::save(const QString &businessPath, const ReportMoneyFilterSelection &selection) {
    if (!selection.hasSelection()) return;
    platform::SettingsStore::instance().setString(storageKey(businessPath), selection.filter.toJsonText());
}

}  // namespace reports
