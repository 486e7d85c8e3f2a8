/*
 * Tests the preference store that keeps a whole save as one text entry in the browser's
 * localStorage, and the text format behind it. A fake storage held in memory stands in for the
 * page, with a quota and a closed switch to bring about failures. The harness hands that fake to
 * the shared store contract, and further tests check what is particular to this store: one write
 * per save, and damaged entries copied aside or left alone. The PrefText tests call the encoder
 * and decoder directly, with no storage involved.
 */
#include "platform/prefs/LocalStorageStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "StoreContract.h"
#include "platform/prefs/PrefText.h"

using plat::KeyValueStore;
using plat::LogCapture;
using plat::LogLevel;
using plat::PreferenceStore;

namespace {

// localStorage as the store sees it: strings by key, a quota over all of them, and a switch for
// a page whose storage is closed (private mode, a blocked origin).
class FakeStorage final : public KeyValueStore {
 public:
  std::map<std::string, std::string> items;
  std::size_t quota = 64u << 20;
  bool closed = false;
  int sets = 0;

  Got Get(const std::string& key, std::string& value, std::string& why) override {
    if (closed) return why = "SecurityError: access denied", Got::Failed;
    auto it = items.find(key);
    if (it == items.end()) return Got::Missing;
    value = it->second;
    return Got::Value;
  }
  bool Set(const std::string& key, const std::string& value, std::string& why) override {
    if (closed) return why = "SecurityError: access denied", false;
    // The quota is checked against the state after the write: the new value plus the values under
    // other keys. The old value of this key is left out because it is about to be replaced, and
    // key lengths do not count. A refused write leaves the map as it was.
    std::size_t used = value.size();
    for (const auto& [k, v] : items)
      if (k != key) used += v.size();
    if (used > quota) return why = "QuotaExceededError", false;
    items[key] = value;
    ++sets;
    return true;
  }
  bool Has(const std::string& key) override { return items.count(key) > 0; }
};

constexpr const char* kKey = "needle-clinic/save";

struct LocalStorageHarness {
  // Shared between the harness and the stores it makes, so a second store finds what the first one
  // left, and a test can look into the map while a store is open.
  std::shared_ptr<FakeStorage> storage = std::make_shared<FakeStorage>();
  std::unique_ptr<plat::StoreBackend> Make() { return std::make_unique<plat::LocalStorageStore>(kKey, storage); }
  // The header and the count in the end line are right; the damage is in "12oops", which is not an
  // integer.
  void Damage() { storage->items[kKey] = "needle-clinic prefs 1\ni money 12oops\nend 1\n"; }
  std::vector<std::string> KeptAside() {
    std::vector<std::string> out;
    // rfind with position 0 matches at the start only, so this is a prefix test: it takes
    // "needle-clinic/save.corrupt-" plus whatever suffix follows, and passes over the live entry
    // itself.
    for (const auto& [k, v] : storage->items)
      if (k.rfind(std::string(kKey) + ".corrupt-", 0) == 0) out.push_back(v);
    return out;
  }
  // Failure comes from a quota of 64 KiB instead of 64 MiB, so a write is refused only when the
  // stored values together exceed 64 KiB; a small save still goes through.
  void FailWrites(bool on) { storage->quota = on ? 64 * 1024 : 64u << 20; }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(LocalStorage, StoreContract, ::testing::Types<LocalStorageHarness>);

namespace {

TEST(LocalStorageStore, OneSaveIsOneSetOfTheWholeMap) {
  LocalStorageHarness h;
  PreferenceStore s;
  ASSERT_TRUE(s.Open(h.Make()));
  s.SetInt("a", 1);
  s.SetFloat("b", 0.5f);
  s.SetString("c", "two words");
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(h.storage->sets, 1);
  // The float is written as the hex of its bits, 0.5f being 3f000000, the blank in the text
  // becomes %20, and the end line gives the number of value lines.
  EXPECT_EQ(h.storage->items.at(kKey),
            "needle-clinic prefs 1\ni a 1\nf b 3f000000\ns c two%20words\nend 3\n");
  EXPECT_TRUE(s.Save());
  EXPECT_EQ(h.storage->sets, 1) << "nothing changed, nothing written";
}

// The kept-aside copy holds the damaged text as it was; when even that copy cannot be made, or the
// storage cannot be read, the entry is never written over in this run.
TEST(LocalStorageStore, AnEntryThatCannotBeKeptAsideOrReadIsNeverWrittenOver) {
  struct Case {
    const char* name;
    bool closed;        // storage closed to the page
    std::size_t quota;  // too small for the copy aside
  };
  // The damaged text is 43 bytes long, so the entry and a copy of it need 86 and do not fit into
  // 60.
  const Case cases[] = {{"storage closed", true, 64u << 20}, {"no room for a copy", false, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalStorageHarness h;
    h.Damage();
    const std::string damaged = h.storage->items.at(kKey);
    h.storage->closed = c.closed;
    h.storage->quota = c.quota;
    LogCapture cap;
    PreferenceStore s;
    EXPECT_FALSE(s.Open(h.Make()));
    EXPECT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, kKey));
    s.SetInt("money", 5);
    // The storage works again before Save, so a refusal can only come from the store remembering
    // that its opening failed.
    h.storage->closed = false;
    h.storage->quota = 64u << 20;
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(h.storage->items.at(kKey), damaged);
    EXPECT_EQ(s.GetInt("money", 0), 5) << "the run plays on from memory";
  }
}

TEST(LocalStorageStore, ADamagedEntryIsCopiedAsideByteForByte) {
  LocalStorageHarness h;
  h.Damage();
  const std::string damaged = h.storage->items.at(kKey);
  PreferenceStore first;
  EXPECT_FALSE(first.Open(h.Make()));
  PreferenceStore second;  // damaged again before the next start: a second copy, the first kept
  h.Damage();
  EXPECT_FALSE(second.Open(h.Make()));
  std::vector<std::string> aside = h.KeptAside();
  ASSERT_EQ(aside.size(), 2u);
  EXPECT_EQ(aside[0], damaged);
  EXPECT_EQ(aside[1], damaged);
}

// Only a text the encoder could have written is read; anything else is a damaged entry, named
// by its line.
TEST(PrefText, RefusesEveryTextTheEncoderCannotHaveWritten) {
  const std::string ok = "needle-clinic prefs 1\n";
  struct Case {
    const char* name;
    std::string text;
    const char* why;
  };
  // Each text breaks one rule, and the fragment must appear in the reason given. Several would
  // still have an obvious meaning, such as "+1", upper-case hex or %41 for a plain letter; they
  // are refused because each value has one spelling, the encoder's own.
  const Case cases[] = {
      {"empty", "", "empty"},
      {"not ours", "{\"money\": 5}\n", "line 1: not a saved game"},
      {"newer format", "needle-clinic prefs 2\nend 0\n", "format 2"},
      {"no end line", ok + "i a 1\n", "line 3: the text is cut off"},
      {"cut mid line", ok + "i a 1\nend 1", "line 3: the text is cut off"},
      {"count differs", ok + "i a 1\nend 2\n", "line 3: the end line"},
      {"after the end", ok + "end 0\ni a 1\n", "line 3: text after the end line"},
      {"int with sign", ok + "i a +1\nend 1\n", "line 2: key \"a\": not a 32-bit integer"},
      {"int too big", ok + "i a 2147483648\nend 1\n", "not a 32-bit integer"},
      {"int with space", ok + "i a  1\nend 1\n", "line 2: not a value line"},
      {"float short", ok + "f a 3f00000\nend 1\n", "not a float"},
      {"float upper hex", ok + "f a 3F000000\nend 1\n", "not a float"},
      {"float sign", ok + "f a -f000000\nend 1\n", "not a float"},
      {"bad escape", ok + "s a %4\nend 1\n", "a damaged text"},
      {"lowercase escape", ok + "s a %0a\nend 1\n", "a damaged text"},
      {"needless escape", ok + "s a %41\nend 1\n", "a damaged text"},
      {"raw tab", ok + "s a x\ty\nend 1\n", "a damaged text"},
      {"unknown kind", ok + "b a 1\nend 1\n", "unknown kind 'b'"},
      {"twice", ok + "i a 1\ni a 2\nend 2\n", "key \"a\" twice"},
      {"damaged key", ok + "i %zz 1\nend 1\n", "a damaged key"},
      {"cr line end", ok + "i a 1\r\nend 1\n", "not a 32-bit integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(plat::DecodePrefText(c.text, why).has_value());
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
  std::string why;
  auto empty = plat::DecodePrefText(ok + "end 0\n", why);
  ASSERT_TRUE(empty.has_value()) << why;
  EXPECT_TRUE(empty->empty());
}

TEST(PrefText, EveryByteOfKeysAndTextsRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // The string holds all 256 byte values, among them zero, newline, blank and the percent sign,
  // and serves as both a key and a text.
  plat::PrefMap values{{all, plat::PrefValue(all)}, {"x", plat::PrefValue(-7)}};
  const std::string text = plat::EncodePrefText(values);
  // The encoded text is held to newlines and printable ASCII, so raw control or high bytes must
  // have been escaped.
  for (unsigned char c : text) EXPECT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << int(c);
  std::string why;
  auto back = plat::DecodePrefText(text, why);
  ASSERT_TRUE(back.has_value()) << why;
  EXPECT_EQ(*back, values);
}

}  // namespace
