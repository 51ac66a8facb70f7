// The shared library "app" is made of the app_logic and app_views objects; this file only gives
// the library a translation unit of its own.
namespace app {
const char *libraryName() { return "app"; }
}  // namespace app
