/*
 * Stores the run's shared objects and finds them again by type. The header's provide, get and find
 * templates pass a type_index and an untyped pointer to add and lookup; since both sides use the
 * same T, the cast back is valid. The session, theme, locale and colour accessors take the same
 * path and therefore throw until their object is provided.
 */
#include "core/app_context.h"

#include "core/auth/owner_session.h"
#include "core/local/app_locale_manager.h"
#include "core/local/equipment_color_preferences.h"
#include "core/theme/theme_manager.h"
#include "l10n/app_localizations.h"

#include <stdexcept>
#include <string>

#if defined(__GNUG__)
#include <cxxabi.h>
#include <cstdlib>
#endif

namespace core {

namespace {

// Makes the compiler's type name legible for the error texts; when demangling is not available or
// fails, the raw name is used.
std::string readableName(const char *typeName) {
#if defined(__GNUG__)
    int status = 0;
    char *demangled = abi::__cxa_demangle(typeName, nullptr, nullptr, &status);
    if (status == 0 && demangled) {
        std::string name(demangled);
        // The demangler allocates its result with malloc, so it is copied first and then released
        // with free.
        std::free(demangled);
        return name;
    }
#endif
    return typeName;
}

}  // namespace

AppContext::AppContext(docs::Firestore &firestore, platform::AuthClient &auth, platform::SettingsStore &settings,
                       BackendAddress backend)
    : m_firestore(firestore),
      m_auth(auth),
      m_settings(settings),
      m_backend(std::move(backend)),
      m_localizations(std::make_shared<l10n::AppLocalizationsBs>()) {}

AppContext::~AppContext() = default;

OwnerSession &AppContext::session() const { return get<OwnerSession>(); }
ThemeManager &AppContext::theme() const { return get<ThemeManager>(); }
AppLocaleManager &AppContext::locale() const { return get<AppLocaleManager>(); }
EquipmentColorPreferences &AppContext::equipmentColors() const { return get<EquipmentColorPreferences>(); }

platform::Router &AppContext::router() const {
    if (!m_router) throw std::logic_error("AppContext: the router is asked for before the root view made it");
    return *m_router;
}

// The router is only pointed at, not owned. Its owner passes null before deleting it, after which
// router() throws again.
void AppContext::setRouter(platform::Router *router) { m_router = router; }

std::shared_ptr<const l10n::AppLocalizations> AppContext::localizations() const { return m_localizations; }

void AppContext::setLocalizations(std::shared_ptr<const l10n::AppLocalizations> localizations) {
    // Null is ignored, so localizations() always has something to return. Callers still holding
    // the previous object keep it alive through their own shared pointer.
    if (localizations) m_localizations = std::move(localizations);
}

void AppContext::add(std::type_index type, void *object, const char *typeName) {
    if (!object) throw std::logic_error("AppContext: null object given for " + readableName(typeName));
    // emplace leaves an existing entry alone, so the first object stays registered when the second
    // is refused.
    if (!m_objects.emplace(type, object).second)
        throw std::logic_error("AppContext: " + readableName(typeName) + " is registered twice");
}

void *AppContext::lookup(std::type_index type, const char *typeName, bool required) const {
    // The match is on the exact type given to provide; an object registered as a derived class is
    // not found under its base.
    const auto it = m_objects.find(type);
    if (it != m_objects.end()) return it->second;
    if (!required) return nullptr;
    throw std::logic_error("AppContext: no " + readableName(typeName) +
                           " is registered (the bootstrap, or the test's context, provides it)");
}

}  // namespace core
