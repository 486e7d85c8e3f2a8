#include "app/automation/Script.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "frame/util/EnumNames.h"
#include "simulation/BattleState.h"

namespace {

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

bool IsNumber(const std::string& s, bool allowNegative) {
  try {
    std::size_t used = 0;
    const double v = std::stod(s, &used);
    return used == s.size() && std::isfinite(v) && (allowNegative || v >= 0);
  } catch (...) {
    return false;
  }
}

struct Shape {
  const char* verb;
  int minArgs;
  int maxArgs;  // -1: the rest of the line is one argument
  const char* usage;
};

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
    if (!EnumFromString<BattleState>(c.args[0]))
      return "'" + c.args[0] + "' is not a treatment state (GoIdle, Idle, GoBed, Treat, GoDownBed, TreatEnd)";
    if (n == 2 && !IsNumber(c.args[1], false)) return "timeout '" + c.args[1] + "' is not a number of seconds";
    return {};
  }
  for (const std::string& a : c.args)
    if (!IsNumber(a, false)) return "'" + a + "' is not a non-negative number (" + shape->usage + ")";
  if (c.verb == "frames" && std::floor(std::stod(c.args[0])) != std::stod(c.args[0]))
    return "'" + c.args[0] + "' is not a whole number of frames";
  return {};
}

}  // namespace

std::optional<Script> ParseScript(std::string_view text, const std::string& name, std::string& error) {
  Script script;
  script.name = name;
  std::istringstream in{std::string(text)};
  int lineNo = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++lineNo;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    ScriptCommand c;
    c.line = lineNo;
    const auto space = line.find_first_of(" \t");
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
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the script";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (text.str().size() > (1u << 20)) {
    error = path + ": a script of more than 1 MiB is not a script";
    return std::nullopt;
  }
  return ParseScript(text.str(), path, error);
}
