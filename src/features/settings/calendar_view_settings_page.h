#pragma once

// The editor of the desktop calendar's display preferences on this computer. Every control
// applies its change at once through the app's CalendarViewSettingsManager; no save button.

#include <QtWidgets/QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace core {
class AppContext;
}
namespace l10n {
class AppLocalizations;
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
    QString localized(const char *bs, const char *en, const char *sr = "") const;
    QWidget *buildHeader();
    void addGridSection(QVBoxLayout *col);
    void addDisplaySection(QVBoxLayout *col);
    void addBehaviourSection(QVBoxLayout *col);
    QWidget *buildHint();
    // Each control sends the current settings with its one field changed.
    void connectControls(CalendarViewSettingsManager *manager);
    void showSettings();

    CalendarViewSettingsManager *m_manager = nullptr;
    std::shared_ptr<const l10n::AppLocalizations> m_l10n;
    QPushButton *m_reset = nullptr;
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
