/*
 * Logs each event and, while a file is open, appends it there as a JSON line, so a failing file
 * costs only the file copy. Open, TrackCustomEvent and Close share one process-wide sink. Close
 * also runs in the Data stage of a world reset.
 */
#include "services/Analytics.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/WorldReset.h"
#include "platform/log/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {
struct Sink {
  std::ofstream file;
  std::string path;
};

Sink& TheSink() {
  static Sink s;
  return s;
}

const plat::ResetRegistration kReset{plat::ResetStage::Data, &Analytics::Close};

// UTC to the second, e.g. "2025-03-01T12:34:56Z": readable and sortable as text.
std::string NowIso8601() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return buf;
}
}  // namespace

void Analytics::Open(const std::string& path) {
  // Comes before the empty-path check, so an empty path also ends writing to an earlier file.
  Close();
  if (path.empty()) return;
#ifdef __EMSCRIPTEN__
  // A page keeps no files: there the events are the console's log lines alone.
  if (EM_ASM_INT({ return typeof window !== 'undefined'; })) return;
#endif
  Sink& s = TheSink();
  s.file.open(path, std::ios::out | std::ios::app);
  if (!s.file.is_open()) {
    plat::Log::Error("Analytics: cannot open \"" + path + "\": " + std::strerror(errno) +
                     "; events go to the log only");
    s.file.clear();
    return;
  }
  s.path = path;
}

void Analytics::Close() {
  Sink& s = TheSink();
  if (s.file.is_open()) s.file.close();
  // A failed close leaves error bits on the stream, which outlives each file and is reused by the
  // next Open.
  s.file.clear();
  s.path.clear();
}

void Analytics::TrackCustomEvent(const std::string& eventName, const std::vector<int>& values) {
  std::string id = eventName;
  // "level" with values 3 and 12 becomes "level:3:12"; without values the id is the bare name.
  for (int v : values) id += ":" + std::to_string(v);
  plat::Log::Info("Analytics event " + id);

  Sink& s = TheSink();
  if (!s.file.is_open()) return;
  const nlohmann::json line = {{"time", NowIso8601()}, {"name", eventName}, {"values", values}, {"id", id}};
  // Replacement keeps a badly encoded name from throwing out of the game loop.
  s.file << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  // Flushing also brings a write error to light in time for the check below.
  s.file.flush();
  if (!s.file) {
    plat::Log::Error("Analytics: cannot write \"" + s.path + "\"; events go to the log only");
    // Later events then stop at the is_open check, so a broken file is reported once, not per
    // event.
    Close();
  }
}

void Analytics::LogEvent(const std::string& eventName) { TrackCustomEvent(eventName, {}); }
