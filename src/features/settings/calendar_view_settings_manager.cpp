/*
 * Holds the calendar's display settings in memory and mirrors them in the settings store. load
 * runs from the event loop after construction and takes the stored values as a whole or not at
 * all; update takes new settings, announces them and then writes the keys. Both apply the same
 * limits to zoom, employee columns and end hour, load in its own lines and update through
 * copyWith, so a limit changed in one has to be changed in the other.
 */
#include "features/settings/calendar_view_settings_manager.h"

#include "platform/desktop/settings_store.h"

#include <QtCore/QTimer>

#include <algorithm>

namespace settings {

const char *const CalendarViewSettingsManager::kSnapMinutesKey = "cal_snap_minutes";
const char *const CalendarViewSettingsManager::kVisibleStartHourKey = "cal_visible_start_hour";
const char *const CalendarViewSettingsManager::kVisibleEndHourKey = "cal_visible_end_hour";
const char *const CalendarViewSettingsManager::kHourScalePercentKey = "cal_hour_scale_percent";
const char *const CalendarViewSettingsManager::kScrollToNowKey = "cal_scroll_to_now";
const char *const CalendarViewSettingsManager::kShowCurrentTimeLineKey = "cal_show_current_time_line";
const char *const CalendarViewSettingsManager::kMaxVisibleEmployeesKey = "cal_max_visible_employees";

// A start of 20 gives 21 and 23 gives 24; the clamp keeps a stray stored start such as -5 from
// giving an end below 1.
int CalendarViewSettings::endHourAfter(int startHour) { return std::clamp(startHour + 1, 1, 24); }

CalendarViewSettings CalendarViewSettings::copyWith(const Changes &c) const {
    CalendarViewSettings s = *this;
    s.snapMinutes = c.snapMinutes.value_or(s.snapMinutes);
    s.visibleStartHour = c.visibleStartHour.value_or(s.visibleStartHour);
    s.visibleEndHour = c.visibleEndHour.value_or(s.visibleEndHour);
    s.hourScalePercent = c.hourScalePercent.value_or(s.hourScalePercent);
    s.scrollToNow = c.scrollToNow.value_or(s.scrollToNow);
    s.showCurrentTimeLine = c.showCurrentTimeLine.value_or(s.showCurrentTimeLine);
    s.maxVisibleEmployees = c.maxVisibleEmployees.value_or(s.maxVisibleEmployees);
    s.hourScalePercent = std::clamp(s.hourScalePercent, 50, 400);
    // Checked after the replacements, so the new start hour counts: with 7 to 21, changing just
    // the start to 22 gives 22 to 23.
    if (s.visibleEndHour <= s.visibleStartHour) s.visibleEndHour = endHourAfter(s.visibleStartHour);
    s.maxVisibleEmployees = std::clamp(s.maxVisibleEmployees, 1, 15);
    return s;
}

CalendarViewSettingsManager::CalendarViewSettingsManager(QObject *parent) : ChangeNotifier(parent) {
    // The zero timer leaves the constructor's caller time to connect before the first
    // notification, and with this as its context it is dropped if the manager is destroyed first.
    QTimer::singleShot(0, this, &CalendarViewSettingsManager::load);
}

void CalendarViewSettingsManager::load() {
    const platform::SettingsStore &store = platform::SettingsStore::instance();
    bool wrongKind = false;
    auto integer = [&store, &wrongKind](const char *name, int fallback) {
        const QString key = QString::fromLatin1(name);
        // A key that was never written is normal and keeps the fallback; it does not count as a
        // wrong kind.
        if (!store.contains(key)) return fallback;
        const auto v = store.getInt(key);
        if (!v) wrongKind = true;
        return v ? int(*v) : fallback;
    };
    auto boolean = [&store, &wrongKind](const char *name, bool fallback) {
        const QString key = QString::fromLatin1(name);
        if (!store.contains(key)) return fallback;
        const auto v = store.getBool(key);
        if (!v) wrongKind = true;
        return v.value_or(fallback);
    };
    CalendarViewSettings s = m_settings;
    s.snapMinutes = integer(kSnapMinutesKey, s.snapMinutes);
    s.visibleStartHour = integer(kVisibleStartHourKey, s.visibleStartHour);
    s.visibleEndHour = integer(kVisibleEndHourKey, s.visibleEndHour);
    s.hourScalePercent = std::clamp(integer(kHourScalePercentKey, s.hourScalePercent), 50, 400);
    s.scrollToNow = boolean(kScrollToNowKey, s.scrollToNow);
    s.showCurrentTimeLine = boolean(kShowCurrentTimeLineKey, s.showCurrentTimeLine);
    s.maxVisibleEmployees = std::clamp(integer(kMaxVisibleEmployeesKey, s.maxVisibleEmployees), 1, 15);
    // One unreadable value discards the whole local copy: m_settings is untouched and m_loaded
    // stays as it was.
    if (wrongKind) return;
    if (s.visibleEndHour <= s.visibleStartHour)
        s.visibleEndHour = CalendarViewSettings::endHourAfter(s.visibleStartHour);
    m_settings = s;
    m_loaded = true;
    notifyListeners();
}

void CalendarViewSettingsManager::update(const CalendarViewSettings &settings) {
    // Without changes copyWith just applies the limits, so a caller may pass values out of range.
    m_settings = settings.copyWith();
    notifyListeners();
    // A listener may have updated again meanwhile: each key takes the value current at its write,
    // so the store ends equal to the last update.
    platform::SettingsStore &store = platform::SettingsStore::instance();
    store.setInt(QString::fromLatin1(kSnapMinutesKey), m_settings.snapMinutes);
    store.setInt(QString::fromLatin1(kVisibleStartHourKey), m_settings.visibleStartHour);
    store.setInt(QString::fromLatin1(kVisibleEndHourKey), m_settings.visibleEndHour);
    store.setInt(QString::fromLatin1(kHourScalePercentKey), m_settings.hourScalePercent);
    store.setBool(QString::fromLatin1(kScrollToNowKey), m_settings.scrollToNow);
    store.setBool(QString::fromLatin1(kShowCurrentTimeLineKey), m_settings.showCurrentTimeLine);
    store.setInt(QString::fromLatin1(kMaxVisibleEmployeesKey), m_settings.maxVisibleEmployees);
}

// Goes through update, so listeners hear of it and the store holds the defaults explicitly.
void CalendarViewSettingsManager::reset() { update(CalendarViewSettings{}); }

}  // namespace settings
