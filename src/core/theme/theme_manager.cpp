#include "core/theme/theme_manager.h"

#include "platform/desktop/settings_store.h"

namespace core {

QString ThemeManager::settingsKey() { return QStringLiteral("owner_dark_mode"); }

ThemeManager::ThemeManager(QObject *parent) : ChangeNotifier(parent) { loadFromPrefs(); }

void ThemeManager::loadFromPrefs() {
    // The settings store answers at once, so the stored look is there before the first screen
    // is built (no dark flash on a light desk).
    m_isDark = platform::SettingsStore::instance().getBool(settingsKey()).value_or(true);
    notifyListeners();
}

void ThemeManager::setDark(bool value) {
    m_isDark = value;
    platform::SettingsStore::instance().setBool(settingsKey(), value);
    notifyListeners();
}

void ThemeManager::toggleTheme() { setDark(!m_isDark); }

}  // namespace core
