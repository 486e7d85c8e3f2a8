/*
 * Turns the argument list into a CliOptions in one pass, then checks the rules that span several
 * flags. Values are parsed and range-checked as their flag is read, and the first problem stops
 * the parse with one message. Flags may come in any order, because conflicts and the frame count
 * of --seconds are judged only after the loop. The same file holds the small helpers that derive
 * the ad countdown and the frame count from the finished options.
 */
#include "app/Cli.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <type_traits>

#include "platform/core/CharConv.h"

#include "app/automation/Bot.h"
#include "frame/boot/GameVersion.h"

namespace {
// TooLarge is kept apart from NotANumber so that a well-formed number outside the type's range can
// get its own message or a second look, as --frames and --seconds do.
enum class Parsed { Ok, NotANumber, TooLarge };

// Accepts the text only when the whole of it is one number: no leading space or plus sign, and
// nothing after the digits. An unsigned T also refuses a minus sign.
template <class T>
Parsed ParseNumber(const std::string& s, T& out) {
  if (s.empty()) return Parsed::NotANumber;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  std::from_chars_result r;
  if constexpr (std::is_same_v<T, double>) r = plat::FromChars(b, e, out);
  else r = std::from_chars(b, e, out);
  auto [p, ec] = r;
  // Tested before the range error, so "99999999999999999999x" is NotANumber rather than TooLarge.
  // On overflow the parser still stops after the last digit, which is why p equals e for a clean
  // but oversized number.
  if (p != e) return Parsed::NotANumber;
  if (ec == std::errc::result_out_of_range) return Parsed::TooLarge;
  return ec == std::errc() ? Parsed::Ok : Parsed::NotANumber;
}

// "WIDTHxHEIGHT", each side a whole number of pixels.
bool ParseSize(const std::string& s, int& w, int& h) {
  // Splits at the first x: "450x800" gives 450 and 800. "450x" fails on the empty second half, and
  // "450x800x2" fails because "800x2" leaves text unread. The width may already be written when
  // the height fails, so callers must use neither side on false.
  const auto x = s.find('x');
  if (x == std::string::npos) return false;
  return ParseNumber(s.substr(0, x), w) == Parsed::Ok && ParseNumber(s.substr(x + 1), h) == Parsed::Ok;
}

// Ignores case, so "a.PNG" passes. Five characters is the shortest accepted name, as ".png" alone
// has nothing before the extension. The cast to unsigned char matters because tolower is undefined
// for negative values, which bytes outside ASCII can be.
bool EndsWithPng(const std::string& s) {
  if (s.size() < 5) return false;
  std::string end = s.substr(s.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".png";
}

// Flags that cannot go together, checked once every flag is read.
bool CheckDrawingFlags(const CliOptions& o, std::string& error) {
  if (o.headless && o.offscreen) {
    error = "--headless and --offscreen exclude each other";
    return false;
  }
  if (o.headless && !o.screenshotPath.empty()) {
    error = "--screenshot needs drawing: use it with --offscreen or the window, not --headless";
    return false;
  }
  return true;
}

// A log path without a bot is refused instead of ignored, so a run never ends with the requested
// log silently absent.
bool CheckBotFlags(const CliOptions& o, std::string& error) {
  if (!o.bot.empty() && !o.scriptPath.empty()) {
    error = "--bot and --script exclude each other: one player at a time";
    return false;
  }
  if (o.bot.empty() && !o.botLogPath.empty()) {
    error = "--bot-log needs --bot";
    return false;
  }
  return true;
}
}  // namespace

// An explicit --ad-seconds wins in every mode, including an explicit 0 in a window; the optional
// is what tells that 0 from a flag not given.
double AdSecondsFor(const CliOptions& o) {
  if (o.adSeconds) return *o.adSeconds;
  return o.headless || o.offscreen ? 0.0 : 5.0;
}

// Adding 0.5 and truncating rounds to nearest: 0.02 seconds at 60 fps is 1.2 frames, 1.7 after the
// addition, so 1. The bound is tested on the double before the cast, because casting a value that
// does not fit an int64 is undefined. A product that overflows to infinity fails the same test.
std::optional<std::int64_t> FramesForSeconds(double seconds, int fps) {
  if (!std::isfinite(seconds) || seconds < 0 || fps < 1) return std::nullopt;
  const double frames = seconds * fps + 0.5;  // rounded to the nearest frame
  // 2^63 is the first double past the largest int64.
  if (!(frames < 9223372036854775808.0)) return std::nullopt;
  return static_cast<std::int64_t>(frames);
}

std::string VersionLine() { return std::string("Needle Clinic ") + kGameVersion; }

const char* CliUsage() {
  return "usage: clinic [options]\n"
         "  --headless            run without a window (null renderer)\n"
         "  --script FILE         play an automation script (wait, frames, tap, tap-if, tap-screen, drag,\n"
         "                        pinch, wait-state, screenshot, dump, quit); exit 1 when a line fails\n"
         "  --bot greedy|random|idle  let a bot play through the HUD (greedy buys, random taps anything,\n"
         "                        idle only starts treatments)\n"
         "  --bot-log FILE        the bot's state as one JSON line per game minute (--stats: to stdout)\n"
         "  --mute                no sound for this run (M toggles the kept setting in a window)\n"
         "  --frames N            stop after N frames\n"
         "  --seconds S           stop after S seconds of game time\n"
         "  --fps N               frame rate of headless, offscreen and --fixed-step runs (default 60)\n"
         "  --fixed-step          the window steps game time by 1/fps a frame, not by the clock (tests)\n"
         "  --seed N              seed of the random generator (default: the clock)\n"
         "  --save PATH           preference store file\n"
         "  --assets DIR          asset folder\n"
         "  --ads ready|none|fail behaviour of the local ad layer (default ready)\n"
         "  --ad-seconds S        countdown of a rewarded ad (default 5 in a window, 0 headless or offscreen)\n"
         "  --away-seconds N      start as if back after N seconds away (the only way headless or\n"
         "                        offscreen runs see the \"Welcome back\" card)\n"
         "  --log-level LEVEL     info, warning, error or off (default info)\n"
         "  --offscreen           draw without a display (EGL), as fast as the CPU allows\n"
         "  --screenshot FILE.png save the last frame (window or --offscreen)\n"
         "  --size WxH            window or offscreen size in pixels (default 450x800)\n"
         "  --stats               print frame times, draw calls and memory at exit\n"
         "  --max-fps N           cap the window's frame rate\n"
         "  --fullscreen          start the window in full screen (F11 toggles)\n"
         "  --version             print the version\n"
         "  --help                this text\n";
}

// The options exist only on success, so a value stored just before its range check fails is never
// seen by the caller. A repeated flag overwrites the earlier value. --help and --version do not
// end the parse: a wrong flag after them is still an error.
std::optional<CliOptions> ParseCli(const std::vector<std::string>& args, std::string& error) {
  CliOptions o;
  std::string secondsText;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves the loop index past it, so the loop does not read the
    // value as a flag. The argument is taken as it stands, even with a leading dash, which lets
    // "--seed -5" reach the number check and its own message. Call it at most once per flag.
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
    else if (a == "--mute") o.mute = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--fixed-step") o.fixedStep = true;
    else if (a == "--fps") {
      if (!value(v)) return std::nullopt;
      if (ParseNumber(v, o.fps) != Parsed::Ok || o.fps < 1 || o.fps > 1000) {
        error = "--fps: '" + v + "' is not a whole number from 1 to 1000";
        return std::nullopt;
      }
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      std::uint64_t s = 0;
      if (ParseNumber(v, s) != Parsed::Ok) {
        error = "--seed: '" + v + "' is not a non-negative whole number";
        return std::nullopt;
      }
      o.seed = s;
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      std::int64_t n = 0;
      const Parsed p = ParseNumber(v, n);
      // A huge negative number is TooLarge as well, so the sign is checked here and it falls
      // through to the message about non-negative numbers. Reading v[0] is fine because
      // ParseNumber never reports TooLarge for empty text.
      if (p == Parsed::TooLarge && v[0] != '-') {
        error = "--frames: '" + v + "' is more frames than a run can count";
        return std::nullopt;
      }
      if (p != Parsed::Ok || n < 0) {
        error = "--frames: '" + v + "' is not a non-negative whole number";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--seconds") {
      if (!value(v)) return std::nullopt;
      double s = 0;
      const Parsed p = ParseNumber(v, s);
      // An out-of-range parse leaves s at 0, which would pass "1e999" off as zero seconds. With
      // strtod it becomes infinity, which passes the next test and is refused after the loop as
      // too many frames; "-1e999" is caught here as negative. A value too close to zero to
      // represent is accepted.
      if (p == Parsed::TooLarge) s = std::strtod(v.c_str(), nullptr);  // +-infinity, or next to zero
      if (p == Parsed::NotANumber || std::isnan(s) || s < 0) {
        error = "--seconds: '" + v + "' is not a non-negative number";
        return std::nullopt;
      }
      o.seconds = s;
      // Kept as typed, since the check after the loop runs when v is gone and should quote the
      // player's own text.
      secondsText = v;
    } else if (a == "--save") {
      if (!value(o.savePath)) return std::nullopt;
      // Empty would silently fall back to the player's real save file.
      if (o.savePath.empty()) {
        error = "--save: the path is empty";
        return std::nullopt;
      }
    } else if (a == "--assets") {
      if (!value(o.assetsDir)) return std::nullopt;
      std::error_code ec;
      // The error_code overload returns false instead of throwing, so a missing or unreadable path
      // gets the same message as a plain file.
      if (!std::filesystem::is_directory(o.assetsDir, ec)) {
        error = "--assets: '" + o.assetsDir + "' is not a folder";
        return std::nullopt;
      }
    } else if (a == "--ads") {
      if (!value(v)) return std::nullopt;
      const auto mode = LocalAdLayer::ParseMode(v);
      if (!mode) {
        error = "--ads: '" + v + "' is not one of ready, none, fail";
        return std::nullopt;
      }
      o.ads = *mode;
    } else if (a == "--ad-seconds") {
      if (!value(v)) return std::nullopt;
      double s = 0;
      // Written as a negated range so that NaN is refused too: every comparison with NaN is false.
      // The --away-seconds check below relies on the same form.
      if (ParseNumber(v, s) != Parsed::Ok || !(s >= 0 && s <= 600)) {
        error = "--ad-seconds: '" + v + "' is not a number of seconds from 0 to 600";
        return std::nullopt;
      }
      o.adSeconds = s;
    } else if (a == "--away-seconds") {
      if (!value(v)) return std::nullopt;
      double s = 0;
      if (ParseNumber(v, s) != Parsed::Ok || !(s >= 0 && s <= 1e9)) {
        error = "--away-seconds: '" + v + "' is not a number of seconds from 0 to 1000000000";
        return std::nullopt;
      }
      o.awaySeconds = s;
    } else if (a == "--script") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "--script: the path is empty";
        return std::nullopt;
      }
      o.scriptPath = v;
    } else if (a == "--bot") {
      if (!value(o.bot)) return std::nullopt;
      // ParseKind only validates here; the options keep the name as text, and an empty name still
      // means no bot.
      if (!Bot::ParseKind(o.bot)) {
        error = "--bot: '" + o.bot + "' is not one of greedy, random, idle";
        return std::nullopt;
      }
    } else if (a == "--bot-log") {
      if (!value(o.botLogPath)) return std::nullopt;
      if (o.botLogPath.empty()) {
        error = "--bot-log: the path is empty";
        return std::nullopt;
      }
    } else if (a == "--log-level") {
      if (!value(v)) return std::nullopt;
      if (!plat::Log::ParseLevel(v, o.logLevel)) {
        error = "--log-level: '" + v + "' is not one of info, warning, error, off";
        return std::nullopt;
      }
    } else if (a == "--offscreen") {
      o.offscreen = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      int w = 0, h = 0;
      // Width and height are copied to the options only after both sides pass, so the defaults are
      // replaced together.
      if (!ParseSize(v, w, h) || w < 16 || h < 16 || w > 8192 || h > 8192) {
        error = "--size: '" + v + "' is not WIDTHxHEIGHT with sides from 16 to 8192 pixels";
        return std::nullopt;
      }
      o.width = w;
      o.height = h;
    } else if (a == "--max-fps") {
      if (!value(v)) return std::nullopt;
      // Zero is refused although it is the default: it stands for the display's rate, which is had
      // by leaving the flag out.
      if (ParseNumber(v, o.maxFps) != Parsed::Ok || o.maxFps < 1 || o.maxFps > 1000) {
        error = "--max-fps: '" + v + "' is not a whole number from 1 to 1000";
        return std::nullopt;
      }
    } else if (a == "--screenshot") {
      if (!value(o.screenshotPath)) return std::nullopt;
      const std::filesystem::path dir = std::filesystem::path(o.screenshotPath).parent_path();
      std::error_code ec;
      if (!EndsWithPng(o.screenshotPath)) {
        error = "--screenshot: '" + o.screenshotPath + "' is not a .png file name";
        return std::nullopt;
      }
      // A bare file name has an empty parent path and means the current folder, so there is
      // nothing to look up. Checking now reports a wrong folder before the run instead of at its
      // end.
      if (!dir.empty() && !std::filesystem::is_directory(dir, ec)) {
        error = "--screenshot: the folder '" + dir.string() + "' does not exist";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + a + "' (see --help)";
      return std::nullopt;
    }
  }
  // Checked once every flag is read: --fps may come after --seconds.
  if (o.seconds && !FramesForSeconds(*o.seconds, o.fps)) {
    error = "--seconds: '" + secondsText + "' at " + std::to_string(o.fps) + " fps is more frames than a run can count";
    return std::nullopt;
  }
  if (!CheckDrawingFlags(o, error) || !CheckBotFlags(o, error)) return std::nullopt;
  return o;
}
