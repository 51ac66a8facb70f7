/*
 * Reads the calendar's display preferences once from the local settings store, corrects
 * out-of-range values, then swaps them in whole and notifies listeners.
 */
#include "features/settings/slots/calendar_view_settings_manager.h"

#include "platform/desktop/settings_store.h"

#include <QtCore/QTimer>

#include <algorithm>

namespace settings {

CalendarViewSettingsManager::CalendarViewSettingsManager(QObject *parent) : ChangeNotifier(parent) {
    // The zero timer fires once control is back in the event loop, so the creator can attach
    // listeners first; it is dropped if the manager dies before that.
    QTimer::singleShot(0, this, &CalendarViewSettingsManager::_load);
}

void CalendarViewSettingsManager::_load() {
    const platform::SettingsStore &store = platform::SettingsStore::instance();
    auto integer = [&store](const char *key, int fallback) {
        return int(store.getInt(QString::fromLatin1(key)).value_or(fallback));
    };
    CalendarViewSettings s;
    s.snapMinutes = integer("cal_snap_minutes", s.snapMinutes);
    s.visibleStartHour = integer("cal_visible_start_hour", s.visibleStartHour);
    s.visibleEndHour = integer("cal_visible_end_hour", s.visibleEndHour);
    // A stored 1000 becomes 400 and a stored 20 becomes 50.
    s.hourScalePercent = std::clamp(integer("cal_hour_scale_percent", s.hourScalePercent), 50, 400);
    s.scrollToNow = store.getBool(QStringLiteral("cal_scroll_to_now")).value_or(s.scrollToNow);
    s.showCurrentTimeLine = store.getBool(QStringLiteral("cal_show_current_time_line")).value_or(s.showCurrentTimeLine);
    s.maxVisibleEmployees = std::clamp(integer("cal_max_visible_employees", s.maxVisibleEmployees), 1, 15);
    // The end must follow the start: 9 to 9 becomes 9 to 10.
    if (s.visibleEndHour <= s.visibleStartHour) s.visibleEndHour = std::clamp(s.visibleStartHour + 1, 1, 24);
    m_settings = s;
    m_loaded = true;
    notifyListeners();
}

}  // namespace settings
