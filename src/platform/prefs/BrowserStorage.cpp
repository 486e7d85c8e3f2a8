// The page's localStorage through emscripten; node has none, so there each key is a file.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>

#include "platform/prefs/LocalStorageStore.h"

// Each returns 1 done, 0 missing (get only), -1 failed; text gets the value or the error (malloc'd).
EM_JS(int, clinic_storage_get, (const char* key, char** text), {
  var put = function(s) {
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    HEAPU32[text >> 2] = p;
  };
  try {
    var k = UTF8ToString(key);
    var v = null;
    if (typeof localStorage !== 'undefined') {
      v = localStorage.getItem(k);
    } else if (typeof process === 'object' && typeof require === 'function') {
      var fs = require('fs');
      if (fs.existsSync(k)) v = fs.readFileSync(k, 'utf8');
    } else {
      put('this page has no localStorage');
      return -1;
    }
    if (v === null) return 0;
    put(v);
    return 1;
  } catch (e) {
    put(String(e));
    return -1;
  }
});

EM_JS(int, clinic_storage_set, (const char* key, const char* value, char** text), {
  try {
    var k = UTF8ToString(key);
    var v = UTF8ToString(value);
    if (typeof localStorage !== 'undefined') {
      localStorage.setItem(k, v);
    } else {
      // Written beside and renamed over, so that a killed process leaves the old or the new text.
      var fs = require('fs');
      var path = require('path');
      if (path.dirname(k)) fs.mkdirSync(path.dirname(k), {recursive: true});
      fs.writeFileSync(k + '.tmp', v);
      fs.renameSync(k + '.tmp', k);
    }
    return 1;
  } catch (e) {
    var s = String(e);
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    HEAPU32[text >> 2] = p;
    return -1;
  }
});

EM_JS(int, clinic_storage_has, (const char* key), {
  try {
    var k = UTF8ToString(key);
    if (typeof localStorage !== 'undefined') return localStorage.getItem(k) !== null ? 1 : 0;
    return require('fs').existsSync(k) ? 1 : 0;
  } catch (e) {
    return 1;  // unknown counts as taken, so that nothing is written over
  }
});

namespace plat {
namespace {

std::string Take(char* text) {
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

class PageStorage final : public KeyValueStore {
 public:
  Got Get(const std::string& key, std::string& value, std::string& why) override {
    char* text = nullptr;
    int rc = clinic_storage_get(key.c_str(), &text);
    if (rc == 1) return value = Take(text), Got::Value;
    if (rc == 0) return Got::Missing;
    why = Take(text);
    return Got::Failed;
  }
  bool Set(const std::string& key, const std::string& value, std::string& why) override {
    char* text = nullptr;
    if (clinic_storage_set(key.c_str(), value.c_str(), &text) == 1) return true;
    why = Take(text);
    return false;
  }
  bool Has(const std::string& key) override { return clinic_storage_has(key.c_str()) != 0; }
};

}  // namespace

std::shared_ptr<KeyValueStore> BrowserStorage() { return std::make_shared<PageStorage>(); }

}  // namespace plat
#endif
