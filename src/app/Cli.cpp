#include "app/Cli.h"

#include <charconv>
#include <cmath>
#include <filesystem>

namespace {
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e;
}
}  // namespace

const char* CliUsage() {
  return "usage: clinic [options]\n"
         "  --headless            run without a window (null renderer)\n"
         "  --frames N            stop after N frames\n"
         "  --seconds S           stop after S seconds of game time\n"
         "  --fps N               fixed frame rate of headless runs (default 60)\n"
         "  --seed N              seed of the random generator (default: the clock)\n"
         "  --save PATH           preference store file\n"
         "  --assets DIR          asset folder\n"
         "  --ads ready|none|fail behaviour of the local ad layer (default ready)\n"
         "  --log-level LEVEL     info, warning, error or off (default info)\n"
         "  --help                this text\n";
}

std::optional<CliOptions> ParseCli(const std::vector<std::string>& args, std::string& error) {
  CliOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--fps") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, o.fps) || o.fps < 1 || o.fps > 1000) {
        error = "--fps: '" + v + "' is not a whole number from 1 to 1000";
        return std::nullopt;
      }
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      std::uint64_t s = 0;
      if (!ParseNumber(v, s)) {
        error = "--seed: '" + v + "' is not a non-negative whole number";
        return std::nullopt;
      }
      o.seed = s;
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      long n = 0;
      if (!ParseNumber(v, n) || n < 0) {
        error = "--frames: '" + v + "' is not a non-negative whole number";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--seconds") {
      if (!value(v)) return std::nullopt;
      double s = 0;
      if (!ParseNumber(v, s) || !std::isfinite(s) || s < 0) {
        error = "--seconds: '" + v + "' is not a non-negative number";
        return std::nullopt;
      }
      o.seconds = s;
    } else if (a == "--save") {
      if (!value(o.savePath)) return std::nullopt;
    } else if (a == "--assets") {
      if (!value(o.assetsDir)) return std::nullopt;
      std::error_code ec;
      if (!std::filesystem::is_directory(o.assetsDir, ec)) {
        error = "--assets: '" + o.assetsDir + "' is not a folder";
        return std::nullopt;
      }
    } else if (a == "--ads") {
      if (!value(v)) return std::nullopt;
      if (v == "ready") o.ads = AdsMode::Ready;
      else if (v == "none") o.ads = AdsMode::None;
      else if (v == "fail") o.ads = AdsMode::Fail;
      else {
        error = "--ads: '" + v + "' is not one of ready, none, fail";
        return std::nullopt;
      }
    } else if (a == "--log-level") {
      if (!value(v)) return std::nullopt;
      if (!plat::Log::ParseLevel(v, o.logLevel)) {
        error = "--log-level: '" + v + "' is not one of info, warning, error, off";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + a + "' (see --help)";
      return std::nullopt;
    }
  }
  return o;
}
