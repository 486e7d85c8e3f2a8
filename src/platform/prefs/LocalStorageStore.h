#pragma once
#include <memory>
#include <string>

#include "platform/prefs/StoreBackend.h"

namespace plat {

// What the store needs of a browser's localStorage: strings by key, each set atomic.
class KeyValueStore {
 public:
  enum class Got { Value, Missing, Failed };
  virtual ~KeyValueStore() = default;
  // Failed: storage is closed to this page (why says how).
  virtual Got Get(const std::string& key, std::string& value, std::string& why) = 0;
  // False when the value was not kept (a full quota, storage closed), with why.
  virtual bool Set(const std::string& key, const std::string& value, std::string& why) = 0;
  virtual bool Has(const std::string& key) = 0;
};

// The page's own localStorage (a file per key under node, which has none).
std::shared_ptr<KeyValueStore> BrowserStorage();

// The browser's store back end: the whole map as one versioned text (PrefText.h) under one key,
// written by one Set. localStorage writes each key atomically and at once, so a closed tab loses
// at most what changed since the last save and never tears one. An entry that cannot be read is
// copied to "<key>.corrupt-YYYYMMDD-HHMM" and the store starts from defaults; if even that copy
// cannot be made, the entry is never written over in this run.
class LocalStorageStore final : public StoreBackend {
 public:
  LocalStorageStore(std::string key, std::shared_ptr<KeyValueStore> storage);

  bool Load(PrefMap& values, bool& troubled) override;
  bool Write(const PrefChanges& changes, std::string& problem) override;
  bool Current() const override { return !unread_; }
  const std::string& where() const override { return key_; }

 private:
  std::string key_;
  std::shared_ptr<KeyValueStore> storage_;
  bool unread_ = false;  // an entry we could not read or keep aside is there: never written over
};

}  // namespace plat
