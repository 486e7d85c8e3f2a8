/*
 * Chooses at compile time which back end keeps the preferences and where it lives by default:
 * browser localStorage under Emscripten, an SQLite file elsewhere.
 */
#include <cstdlib>

#include "platform/prefs/PreferenceStore.h"

#ifdef __EMSCRIPTEN__
#include "platform/prefs/LocalStorageStore.h"
#else
#include "platform/prefs/SqliteStore.h"
#endif

namespace plat {

#ifdef __EMSCRIPTEN__

std::unique_ptr<StoreBackend> MakePlatformStore(const std::string& path) {
  return std::make_unique<LocalStorageStore>(path, BrowserStorage());
}

std::string PreferenceStore::DefaultPath() { return "needle-clinic/save"; }

#else

std::unique_ptr<StoreBackend> MakePlatformStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }

std::string PreferenceStore::DefaultPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative XDG paths are meant to be ignored.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/needle-clinic/save.db";
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset; otherwise the path would start at the file system root.
  if (home && home[0]) return std::string(home) + "/.local/share/needle-clinic/save.db";
  // Relative, so it depends on the working directory.
  return "needle-clinic/save.db";
}

#endif

}  // namespace plat
