#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace docs {
class Firestore;
}
namespace l10n {
class AppLocalizations;
}
namespace platform {
class AuthClient;
class Router;
class SettingsStore;
}  // namespace platform

namespace core {

class AppLocaleManager;
class EquipmentColorPreferences;
class OwnerSession;
class ThemeManager;

// The backend the desk talks to, as the start-up resolved it.
struct BackendAddress {
    QUrl baseUrl;       // the backend's origin
    QString projectId;  // the document store's project
};

// What pages, route builders and services are handed to reach the rest of the application: the
// backend's clients, the settings, the session, the router and the app-wide state objects. One
// per run, made and filled by the bootstrap (src/app), which owns everything it points at and
// destroys it in the reverse order of making. Nothing is searched for and nothing is made on a
// first lookup: a page that needs the session takes it from the context it was given.
//
// The app-wide objects of core/ have their own accessors. Those of features/ (the reservation
// listener, the employees cache, the reports controller, ...) cannot be members of a core type,
// since core/ does not name features. They sit in a small typed registry instead, one object
// per type, registered by the bootstrap:
//
//     auto &listener = ctx.get<calendar::SlotGlobalListener>();  // std::logic_error when missing
//
// The core accessors read the same registry, so a test context registers its objects the same
// way. Widgets-free: the router is only named here.
class AppContext {
public:
    AppContext(docs::Firestore &firestore, platform::AuthClient &auth, platform::SettingsStore &settings,
               BackendAddress backend);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    docs::Firestore &firestore() const { return m_firestore; }
    platform::AuthClient &auth() const { return m_auth; }
    platform::SettingsStore &settings() const { return m_settings; }
    const BackendAddress &backend() const { return m_backend; }

    OwnerSession &session() const;
    ThemeManager &theme() const;
    AppLocaleManager &locale() const;
    EquipmentColorPreferences &equipmentColors() const;

    // The navigation, made by the root view once the state objects exist (route builders and
    // pages only run after that). router() throws std::logic_error before.
    bool hasRouter() const { return m_router != nullptr; }
    platform::Router &router() const;
    void setRouter(platform::Router *router);

    // The localisation of the interface language; Bosnian until the root view resolves the
    // language, then replaced (before any page is made anew) at every change of it.
    std::shared_ptr<const l10n::AppLocalizations> localizations() const;
    void setLocalizations(std::shared_ptr<const l10n::AppLocalizations> localizations);

    // Registers the one object of type T. It stays its maker's; registering a type twice is a
    // wiring fault (std::logic_error).
    template <class T>
    void provide(T &object) {
        add(std::type_index(typeid(T)), &object, typeid(T).name());
    }
    // The registered T; std::logic_error naming the type when none was registered.
    template <class T>
    T &get() const {
        return *static_cast<T *>(lookup(std::type_index(typeid(T)), typeid(T).name(), true));
    }
    // The registered T, or null.
    template <class T>
    T *find() const {
        return static_cast<T *>(lookup(std::type_index(typeid(T)), typeid(T).name(), false));
    }

private:
    void add(std::type_index type, void *object, const char *typeName);
    void *lookup(std::type_index type, const char *typeName, bool required) const;

    docs::Firestore &m_firestore;
    platform::AuthClient &m_auth;
    platform::SettingsStore &m_settings;
    BackendAddress m_backend;
    platform::Router *m_router = nullptr;
    std::shared_ptr<const l10n::AppLocalizations> m_localizations;
    std::unordered_map<std::type_index, void *> m_objects;
};

}  // namespace core
