/*
 * Turns script text into a checked list of commands, or into one message about the first bad line.
 * LoadScript reads the file within a size limit and hands the text to ParseScript, which splits a
 * line into verb and arguments and has Check hold them against a table of shapes. ScriptRunner
 * builds on this check: it converts numbers and state names without testing them again, so a rule
 * loosened here would break there.
 */
#include "app/automation/Script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "frame/util/EnumNames.h"
#include "simulation/BattleState.h"

namespace {

constexpr std::size_t kMaxScriptBytes = std::size_t{1} << 20;

// Carriage returns are trimmed as blanks, so a script with Windows line ends parses the same.
std::string Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> out;
  std::istringstream in{std::string(s)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Plain decimal only ("12", "0.5", "1e3"): strtod alone would also take "0x10", "inf" and a
// leading blank, and a script that reads "wait 0x10" as 16 s hides its typo.
bool IsDecimal(const std::string& s) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
  };
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." does not. No sign is
  // accepted before the mantissa, which is what keeps negative numbers out.
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

// "1e999" is a well-formed decimal but overflows to infinity, and std::stod in ScriptRunner would
// throw on it.
bool IsNumber(const std::string& s) { return IsDecimal(s) && std::isfinite(std::strtod(s.c_str(), nullptr)); }

struct Shape {
  const char* verb;
  int minArgs;
  int maxArgs;  // -1: the rest of the line is one argument
  const char* usage;
};

// A verb added here also needs a branch in ScriptRunner::Start; without one it would pass the
// check and do nothing.
constexpr Shape kShapes[] = {
    {"wait", 1, 1, "wait SECONDS"},
    {"frames", 1, 1, "frames N"},
    {"tap", 1, -1, "tap PATH"},
    {"tap-if", 1, -1, "tap-if PATH"},
    {"tap-screen", 2, 2, "tap-screen X Y"},
    {"drag", 5, 5, "drag X1 Y1 X2 Y2 SECONDS"},
    {"pinch", 5, 5, "pinch X Y FROM_DISTANCE TO_DISTANCE SECONDS"},
    {"wait-state", 1, 2, "wait-state STATE [TIMEOUT]"},
    {"screenshot", 1, -1, "screenshot FILE"},
    {"dump", 1, -1, "dump FILE"},
    {"quit", 0, 0, "quit"},
};

// Empty when the command is well formed, else the reason.
std::string Check(const ScriptCommand& c) {
  const Shape* shape = nullptr;
  for (const Shape& s : kShapes)
    if (c.verb == s.verb) shape = &s;
  if (!shape) return "unknown command '" + c.verb + "'";
  const int n = static_cast<int>(c.args.size());
  if (n < shape->minArgs || (shape->maxArgs >= 0 && n > shape->maxArgs))
    return "expected '" + std::string(shape->usage) + "'";
  if (shape->maxArgs < 0) return {};
  if (c.verb == "wait-state") {
    // ScriptRunner dereferences the converted state without a test, so an unknown name has to stop
    // here.
    if (!EnumFromString<BattleState>(c.args[0]))
      return "'" + c.args[0] + "' is not a treatment state (GoIdle, Idle, GoBed, Treat, GoDownBed, TreatEnd)";
    if (n == 2 && !IsNumber(c.args[1])) return "timeout '" + c.args[1] + "' is not a number of seconds";
    return {};
  }
  for (const std::string& a : c.args)
    if (!IsNumber(a)) return "'" + a + "' is not a non-negative number (" + shape->usage + ")";
  if (c.verb == "frames") {
    // ScriptRunner casts this count to a 64-bit integer, so it must be whole and in range: "1e3"
    // is 1000 frames, "0.5" is refused.
    const double n = std::strtod(c.args[0].c_str(), nullptr);
    if (std::floor(n) != n) return "'" + c.args[0] + "' is not a whole number of frames";
    // 2^63 is the first double past the largest frame count.
    if (!(n < 9223372036854775808.0)) return "'" + c.args[0] + "' is more frames than a run can count";
  }
  return {};
}

}  // namespace

std::optional<Script> ParseScript(std::string_view text, const std::string& name, std::string& error) {
  Script script;
  script.name = name;
  std::istringstream in{std::string(text)};
  int lineNo = 0;
  for (std::string raw; std::getline(in, raw);) {
    // Counted before blank lines and comments are skipped, so the number in a message matches the
    // line in an editor.
    ++lineNo;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    ScriptCommand c;
    c.line = lineNo;
    const auto space = line.find_first_of(" \t");
    // For a verb alone, such as "quit", space is npos and substr takes the whole line.
    c.verb = line.substr(0, space);
    if (space != std::string::npos) c.rest = Trim(std::string_view(line).substr(space));
    c.args = Words(c.rest);
    if (const std::string why = Check(c); !why.empty()) {
      error = name + ":" + std::to_string(lineNo) + ": " + why;
      return std::nullopt;
    }
    script.commands.push_back(std::move(c));
  }
  return script;
}

std::optional<Script> LoadScript(const std::string& path, std::string& error) {
  // Opened without blocking and checked before reading: a FIFO or a device would block or never
  // end, and only the first 1 MiB and a byte are read, so /dev/zero or a huge file cost nothing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot read the script";
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    error = path + ": cannot read the script (" + (folder ? "it is a folder" : "not a regular file") + ")";
    return std::nullopt;
  }
  // The one byte past the limit tells a file of exactly 1 MiB, which is accepted, from a longer
  // one, which fills the buffer and is refused below.
  std::string text(kMaxScriptBytes + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      error = path + ": cannot read the script";
      return std::nullopt;
    }
    // read may return less than asked for, so the loop goes on until the end of the file or a full
    // buffer.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > kMaxScriptBytes) {
    error = path + ": a script of more than 1 MiB is not a script";
    return std::nullopt;
  }
  text.resize(got);
  // The path becomes the script's name, which ScriptRunner also uses to find the folder for
  // relative output files.
  return ParseScript(text, path, error);
}
