// The shared library "app" is made of the app_views objects and links the shared app_logic;
// this file only gives the library a translation unit of its own.
namespace app {
const char *libraryName() { return "app"; }
}  // namespace app
