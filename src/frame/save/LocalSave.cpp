/*
 * Passes typed reads and writes on to the main preference store, adding a bool coding on top of
 * its ints. Setting a value and saving the store are separate steps here.
 */
#include "frame/save/LocalSave.h"

#include "platform/prefs/PreferenceStore.h"

namespace {
plat::PreferenceStore& Store() { return plat::PreferenceStore::Main(); }
}  // namespace

int LocalSave::GetInt(const std::string& key, int defaultValue) { return Store().GetInt(key, defaultValue); }
float LocalSave::GetFloat(const std::string& key, float defaultValue) { return Store().GetFloat(key, defaultValue); }
std::string LocalSave::GetString(const std::string& key, const std::string& defaultValue) {
  return Store().GetString(key, defaultValue);
}
// The default goes through the same 1 or 0 coding, so it survives the comparison; a stored 2 reads
// as false whatever the default.
bool LocalSave::GetBool(const std::string& key, bool defaultValue) { return GetInt(key, defaultValue ? 1 : 0) == 1; }
bool LocalSave::HasKey(const std::string& key) { return Store().HasKey(key); }

void LocalSave::SetInt(const std::string& key, int value) { Store().SetInt(key, value); }
void LocalSave::SetFloat(const std::string& key, float value) { Store().SetFloat(key, value); }
void LocalSave::SetString(const std::string& key, const std::string& value) { Store().SetString(key, value); }
void LocalSave::SetBool(const std::string& key, bool value) { SetInt(key, value ? 1 : 0); }

// None of the setters above calls Save; this is the only place in the class that does.
void LocalSave::SaveAll() { Store().Save(); }
void LocalSave::DeleteAll() { Store().DeleteAll(); }
