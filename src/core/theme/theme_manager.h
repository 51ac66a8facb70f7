#pragma once

// The dark or light look of this computer ("owner_dark_mode"; dark when never chosen).

#include "platform/ui/change_notifier.h"

namespace core {

class ThemeManager : public platform::ChangeNotifier {
    Q_OBJECT
public:
    // Starts dark and reads the stored choice at once.
    explicit ThemeManager(QObject *parent = nullptr);

    bool isDark() const { return m_isDark; }

    // Keeps the choice and notifies. A failed write leaves the new value in memory, does not
    // notify, and reaches the caller.
    void setDark(bool value);
    void toggleTheme();

    static QString settingsKey();

private:
    void loadFromPrefs();

    bool m_isDark = true;
};

}  // namespace core
