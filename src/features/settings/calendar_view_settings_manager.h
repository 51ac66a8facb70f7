#pragma once

// The desktop calendar's display preferences on this computer: the same for every user and
// business, kept in the local settings store and untouched by signing out. The defaults hold
// until the stored values are read.

#include "platform/ui/change_notifier.h"

#include <optional>

namespace settings {

struct CalendarViewSettings {
    int snapMinutes = 15;
    int visibleStartHour = 7;
    int visibleEndHour = 21;
    int hourScalePercent = 100;
    bool scrollToNow = true;
    bool showCurrentTimeLine = true;
    int maxVisibleEmployees = 2;

    // The fields a copy replaces (unset ones are kept).
    struct Changes {
        std::optional<int> snapMinutes{};
        std::optional<int> visibleStartHour{};
        std::optional<int> visibleEndHour{};
        std::optional<int> hourScalePercent{};
        std::optional<bool> scrollToNow{};
        std::optional<bool> showCurrentTimeLine{};
        std::optional<int> maxVisibleEmployees{};
    };

    // A copy with `changes` applied and then kept in range: zoom 50..400, employee columns
    // 1..15, and an end hour not after the start hour moved to one hour after it (1..24).
    // The snap step and the start hour are taken as given.
    CalendarViewSettings copyWith(const Changes &changes) const;
    CalendarViewSettings copyWith() const { return copyWith(Changes()); }

    // The end hour that follows `startHour` when the stored or chosen one does not.
    static int endHourAfter(int startHour);

    bool operator==(const CalendarViewSettings &) const = default;
};

class CalendarViewSettingsManager : public platform::ChangeNotifier {
    Q_OBJECT
public:
    // The local settings keys, in the order they are written.
    static const char *const kSnapMinutesKey;
    static const char *const kVisibleStartHourKey;
    static const char *const kVisibleEndHourKey;
    static const char *const kHourScalePercentKey;
    static const char *const kScrollToNowKey;
    static const char *const kShowCurrentTimeLineKey;
    static const char *const kMaxVisibleEmployeesKey;

    // Starts with the defaults and reads the stored values soon after (not waited for),
    // notifying once they are in. A stored key of another kind leaves the defaults in force
    // and notifies nothing.
    explicit CalendarViewSettingsManager(QObject *parent = nullptr);

    const CalendarViewSettings &settings() const { return m_settings; }
    bool isLoaded() const { return m_loaded; }

    // Takes the normalised `settings` at once, notifies, then stores all seven values.
    void update(const CalendarViewSettings &settings);
    // Back to the defaults, every key written again.
    void reset();

    void load();

private:
    CalendarViewSettings m_settings;
    bool m_loaded = false;
};

}  // namespace settings
