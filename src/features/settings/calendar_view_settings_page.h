#pragma once

// The editor of the desktop calendar's display preferences on this computer. Every control
// applies its change at once through the app's CalendarViewSettingsManager; no save button.

#include <QtWidgets/QWidget>

class QComboBox;
class QLabel;
class QSlider;

namespace core {
class AppContext;
}
namespace platform {
class Switch;
}

namespace settings {

class CalendarViewSettingsManager;

class CalendarViewSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit CalendarViewSettingsPage(core::AppContext &context, QWidget *parent = nullptr);

private:
    void showSettings();

    CalendarViewSettingsManager *m_manager = nullptr;
    QComboBox *m_snap = nullptr;
    QComboBox *m_start = nullptr;
    QComboBox *m_end = nullptr;
    QSlider *m_zoom = nullptr;
    QLabel *m_zoomBadge = nullptr;
    QComboBox *m_employees = nullptr;
    platform::Switch *m_scrollToNow = nullptr;
    platform::Switch *m_timeLine = nullptr;
    bool m_showing = false;
};

}  // namespace settings
