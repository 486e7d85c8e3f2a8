#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/prefs/PrefValue.h"

namespace plat {

using PrefMap = std::map<std::string, PrefValue, std::less<>>;
using PrefKeys = std::set<std::string, std::less<>>;

// What a save hands its back end: every value now, and what changed since the last good save.
struct PrefChanges {
  const PrefMap& values;
  const PrefKeys& changed;  // changed or deleted keys
  bool clearAll;            // a DeleteAll came first
  std::size_t pending() const { return changed.size() + (clearAll ? 1 : 0); }
};

// Where the preference store keeps its values between runs: a file on the desktop, the page's
// localStorage in a browser. A back end logs its own trouble when loading; the store logs saves.
class StoreBackend {
 public:
  virtual ~StoreBackend() = default;
  // Loads what is kept into values (empty on entry). False when something was wrong; troubled is
  // set when that was logged as an error that later saves will run into again.
  virtual bool Load(PrefMap& values, bool& troubled) = 0;
  // Writes the changes, all or nothing; on failure problem says why in a whole sentence.
  virtual bool Write(const PrefChanges& changes, std::string& problem) = 0;
  // True when the kept copy is the one the last load or save left, so that no change costs no write.
  virtual bool Current() const = 0;
  // The file path or storage key, for messages.
  virtual const std::string& where() const = 0;
};

}  // namespace plat
