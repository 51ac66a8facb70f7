#pragma once

// The desktop calendar's display preferences on this computer. The defaults hold until the
// stored values are read; the settings page and its writes arrive with the business settings.

#include "platform/ui/change_notifier.h"

namespace settings {

struct CalendarViewSettings {
    int snapMinutes = 15;
    int visibleStartHour = 7;
    int visibleEndHour = 21;
    int hourScalePercent = 100;
    bool scrollToNow = true;
    bool showCurrentTimeLine = true;
    int maxVisibleEmployees = 2;

    bool operator==(const CalendarViewSettings &) const = default;
};

class CalendarViewSettingsManager : public platform::ChangeNotifier {
    Q_OBJECT
public:
    // Starts with the defaults and reads the stored values soon after (not waited for),
    // notifying once they are in.
    explicit CalendarViewSettingsManager(QObject *parent = nullptr);

    const CalendarViewSettings &settings() const { return m_settings; }
    bool isLoaded() const { return m_loaded; }

private:
    void _load();

    CalendarViewSettings m_settings;
    bool m_loaded = false;
};

}  // namespace settings
