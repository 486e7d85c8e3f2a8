/*
 * Keeps preferences in a map that getters read and setters change, while a set of touched keys and
 * a clear flag record what a save still owes the back end. Opening resets everything, then loads
 * through the back end; saving passes it the map together with those records and forgets them only
 * once the write succeeds. Until a store is opened, values can be set and read but saving fails.
 */
#include "platform/prefs/PreferenceStore.h"

#include <cstring>

#include "platform/core/WorldReset.h"
#include "platform/log/Log.h"

namespace plat {

PreferenceStore::PreferenceStore() = default;
PreferenceStore::~PreferenceStore() = default;

PreferenceStore& PreferenceStore::Main() {
  static PreferenceStore store;
  return store;
}

namespace {
// A fresh world plays on an empty store in memory; a test that wants a file opens one.
const ResetRegistration kReset{ResetStage::Data, [] { PreferenceStore::Main().OpenInMemory(); }};
// path() returns a reference, so the empty answer needs a string that outlives the call.
const std::string kNoPath;
}  // namespace

void PreferenceStore::Reset() {
  backend_.reset();
  mode_ = Mode::Closed;
  clearAll_ = lastSaveFailed_ = failing_ = false;
  values_.clear();
  dirty_.clear();
}

void PreferenceStore::OpenInMemory() {
  Reset();
  mode_ = Mode::Memory;
}

bool PreferenceStore::Open(const std::string& path) { return Open(MakePlatformStore(path)); }

bool PreferenceStore::Open(std::unique_ptr<StoreBackend> backend) {
  // Lets go of the old back end before the new one loads; changes not yet saved are lost.
  Reset();
  backend_ = std::move(backend);
  mode_ = Mode::Backend;
  bool troubled = false;
  bool ok = backend_->Load(values_, troubled);
  // Trouble met while loading counts as already reported, so a first failed save after it logs a
  // warning, not a second error.
  failing_ = troubled;
  return ok;
}

const std::string& PreferenceStore::path() const { return backend_ ? backend_->where() : kNoPath; }

bool PreferenceStore::Save() {
  lastSaveFailed_ = !SaveNow();
  return !lastSaveFailed_;
}

bool PreferenceStore::SaveNow() {
  if (mode_ == Mode::Memory) {
    dirty_.clear();
    clearAll_ = false;
    return true;
  }
  if (mode_ == Mode::Closed) {
    Log::Error("Preference store: saved before it was opened; nothing written");
    return false;
  }
  // With nothing pending a write can still be due, for example when the save file was removed
  // while running; the back end's Current() tells.
  if (pendingCount() == 0 && backend_->Current()) return true;
  std::string problem;
  if (!backend_->Write(PrefChanges{values_, dirty_, clearAll_}, problem)) {
    SaveProblem(problem);
    return false;
  }
  // Reached only after a successful write, so a failed one leaves every change pending for the
  // next attempt.
  dirty_.clear();
  clearAll_ = false;
  if (failing_) Log::Info("Preference store: saved \"" + backend_->where() + "\" again");
  failing_ = false;
  return true;
}

// One error line for a run of failed saves (or for the trouble found when opening), so a save
// point every half minute does not bury the log; each further attempt is a warning.
void PreferenceStore::SaveProblem(const std::string& text) {
  Log::Write(failing_ ? LogLevel::Warning : LogLevel::Error, "Preference store: " + text);
  failing_ = true;
}

int PreferenceStore::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  // No conversion between kinds: a key holding the float 2.0 gives def here.
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : def;
}

float PreferenceStore::GetFloat(const std::string& key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : def;
}

bool PreferenceStore::HasKey(const std::string& key) const { return values_.find(key) != values_.end(); }

void PreferenceStore::Set(const std::string& key, PrefValue value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // Unchanged values cost no write; the bitwise test keeps NaN and -0 distinct.
    const float* a = std::get_if<float>(&it->second);
    const float* b = std::get_if<float>(&value);
    // Two floats compare by bits; with == a NaN would differ from itself and be marked changed on
    // every set. If just one side is a float the kinds differ, so replacing int 1 with float 1
    // counts as a change.
    bool same = a && b ? std::memcmp(a, b, sizeof(float)) == 0 : !a && !b && it->second == value;
    if (same) return;
    it->second = std::move(value);
  } else {
    values_.emplace(key, std::move(value));
  }
  dirty_.insert(key);
}

void PreferenceStore::SetInt(const std::string& key, int value) { Set(key, value); }
void PreferenceStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void PreferenceStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void PreferenceStore::DeleteKey(const std::string& key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  // A key in dirty_ but absent from values_ is how the back end learns to delete it.
  dirty_.insert(key);
}

void PreferenceStore::DeleteAll() {
  values_.clear();
  // The clear covers earlier changes to single keys. Keys set afterwards enter dirty_ again and
  // are written after the clear in the same save.
  dirty_.clear();
  clearAll_ = true;
}

}  // namespace plat
