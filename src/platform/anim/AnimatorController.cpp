/*
 * Turns the JSON text of an animator controller into a checked, immutable AnimatorController and
 * keeps each successful result in a process-wide cache. Load asks the cache first, then reads the
 * bytes and hands them to Parse, which builds the JSON tree and lets ControllerReader fill a new
 * object. Names become vector indices during reading, so parameters and states have to be complete
 * before the transitions that refer to them. The first problem found ends the read, and its place
 * and reason travel back as one string, which Load logs.
 */
#include "platform/anim/AnimatorController.h"

#include <cmath>
#include <cstdint>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/core/WorldReset.h"

namespace plat {

using nlohmann::json;

namespace {
constexpr std::size_t kMaxEntries = 256;  // parameters, states, transitions, conditions each

// A function-local static is built on first use, so the map is ready whatever order the program's
// static objects start in. Its shared pointers keep a controller alive even while no animator
// holds it.
std::map<std::string, std::shared_ptr<const AnimatorController>>& Cache() {
  static std::map<std::string, std::shared_ptr<const AnimatorController>> cache;
  return cache;
}

// At("states", 2) gives "states[2]"; passing a longer place nests it, as in
// "transitions[0].conditions[1]".
std::string At(const std::string& place, std::size_t i) { return place + "[" + std::to_string(i) + "]"; }
}  // namespace

// Writes straight into the private fields of the controller, which names this class as a friend;
// it therefore sits in plat and not in the unnamed namespace. After a failed Read the controller
// is left half filled, and Parse throws it away.
class ControllerReader {
 public:
  explicit ControllerReader(AnimatorController& out) : c_(out) {}
  const std::string& error() const { return error_; }

  // Sections are read in dependency order, not in the order the file lists them: the entry needs
  // the states, and transitions need both states and parameters.
  bool Read(const json& j) {
    if (!j.is_object()) return Fail("top level", "expected an object");
    for (const auto& [key, value] : j.items())
      if (key != "parameters" && key != "entry" && key != "states" && key != "transitions")
        return Fail("top level", "unknown key \"" + key + "\"");
    if (j.contains("parameters") && !ReadParameters(j["parameters"])) return false;
    if (!j.contains("states")) return Fail("top level", "missing \"states\"");
    if (!ReadStates(j["states"])) return false;
    // Without "entry" the index stays 0, the first state listed; ReadStates has already refused an
    // empty list, so that index is valid.
    if (j.contains("entry")) {
      const json& e = j["entry"];
      if (!e.is_string()) return Fail("entry", "expected a state name");
      c_.entry_ = c_.FindState(e.get<std::string>());
      if (c_.entry_ < 0) return Fail("entry", "no state \"" + e.get<std::string>() + "\"");
    }
    if (j.contains("transitions") && !ReadTransitions(j["transitions"])) return false;
    return true;
  }

 private:
  // Returns false so that a caller can record the error and leave in one statement. Each caller
  // passes the false on at once, which keeps the first error from being overwritten.
  bool Fail(const std::string& place, const std::string& what) {
    error_ = place + ": " + what;
    return false;
  }

  // Refusing unknown keys turns a misspelt optional key, such as "exittime", into an error instead
  // of a silently used default.
  bool CheckKeys(const json& j, const std::string& place, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) return Fail(place, "expected an object");
    for (const auto& [key, value] : j.items()) {
      bool ok = false;
      for (const char* a : allowed) ok = ok || key == a;
      if (!ok) return Fail(place, "unknown key \"" + key + "\"");
    }
    return true;
  }

  // `out` is written only on success. A missing key is reported at the object, "states[2]", and a
  // bad value at the field, "states[2].clip".
  bool Name(const json& j, const char* key, const std::string& place, std::string& out) {
    const auto it = j.find(key);
    if (it == j.end()) return Fail(place, std::string("missing \"") + key + "\"");
    if (!it->is_string() || it->get<std::string>().empty())
      return Fail(place + "." + key, "expected a non-empty string");
    out = it->get<std::string>();
    return true;
  }

  // The size is checked before the caller touches an element, so an oversized list is refused
  // without being walked.
  bool Array(const json& j, const std::string& place) {
    if (!j.is_array()) return Fail(place, "expected an array");
    if (j.size() > kMaxEntries) return Fail(place, "more than " + std::to_string(kMaxEntries) + " entries");
    return true;
  }

  bool ReadParameters(const json& j) {
    if (!Array(j, "parameters")) return false;
    for (std::size_t i = 0; i < j.size(); ++i) {
      const std::string here = At("parameters", i);
      const json& p = j[i];
      if (!CheckKeys(p, here, {"name", "type", "default"})) return false;
      AnimatorController::Parameter param;
      std::string type;
      if (!Name(p, "name", here, param.name) || !Name(p, "type", here, type)) return false;
      // Lookups return the first match, so a second parameter of the same name could never be
      // reached.
      if (c_.FindParameter(param.name) >= 0) return Fail(here, "a second parameter \"" + param.name + "\"");
      // Null here means the key is absent. An explicit JSON null counts as present and fails the
      // type checks below.
      const json* def = p.contains("default") ? &p["default"] : nullptr;
      if (type == "bool") {
        param.type = AnimatorParamType::Bool;
        if (def && !def->is_boolean()) return Fail(here + ".default", "expected true or false");
        param.defaultValue = def && def->get<bool>() ? 1 : 0;
      } else if (type == "int") {
        param.type = AnimatorParamType::Int;
        if (def && !def->is_number_integer()) return Fail(here + ".default", "expected an integer");
        if (def) {
          // Read wide first, so that 3000000000 is seen as it is and refused, not wrapped to a
          // negative int.
          const auto v = def->get<long long>();
          if (v < INT32_MIN || v > INT32_MAX) return Fail(here + ".default", "out of range");
          param.defaultValue = static_cast<int>(v);
        }
      } else if (type == "trigger") {
        param.type = AnimatorParamType::Trigger;
        if (def) return Fail(here + ".default", "a trigger has no default");
      } else {
        return Fail(here + ".type", "expected \"bool\", \"int\" or \"trigger\", not \"" + type + "\"");
      }
      c_.parameters_.push_back(std::move(param));
    }
    return true;
  }

  bool ReadStates(const json& j) {
    if (!Array(j, "states")) return false;
    if (j.empty()) return Fail("states", "no states");
    for (std::size_t i = 0; i < j.size(); ++i) {
      const std::string here = At("states", i);
      const json& s = j[i];
      if (!CheckKeys(s, here, {"name", "clip", "speed"})) return false;
      AnimatorController::State state;
      if (!Name(s, "name", here, state.name) || !Name(s, "clip", here, state.clip)) return false;
      if (c_.FindState(state.name) >= 0) return Fail(here, "a second state \"" + state.name + "\"");
      if (s.contains("speed")) {
        const json& v = s["speed"];
        // The type test has to come first, because get<double>() throws on a string or an object.
        // Both ends are allowed, so a speed of 0 is valid.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 || v.get<double>() > 100)
          return Fail(here + ".speed", "expected a number from 0 to 100");
        state.speed = v.get<float>();
      }
      c_.states_.push_back(std::move(state));
    }
    return true;
  }

  bool ReadTransitions(const json& j) {
    if (!Array(j, "transitions")) return false;
    for (std::size_t i = 0; i < j.size(); ++i) {
      const std::string here = At("transitions", i);
      const json& t = j[i];
      if (!CheckKeys(t, here, {"from", "to", "exitTime", "conditions"})) return false;
      AnimatorController::Transition tr;
      std::string from, to;
      if (!Name(t, "from", here, from) || !Name(t, "to", here, to)) return false;
      // "*" leaves `from` at kAnyState, which is -1, the same value FindState gives for an unknown
      // name. The check below keeps a misspelt state from turning into a transition from any
      // state.
      if (from != "*") {
        tr.from = c_.FindState(from);
        if (tr.from < 0) return Fail(here + ".from", "no state \"" + from + "\"");
      }
      tr.to = c_.FindState(to);
      if (tr.to < 0) return Fail(here + ".to", "no state \"" + to + "\"");
      if (t.contains("exitTime")) {
        const json& v = t["exitTime"];
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 || v.get<double>() > 1e6)
          return Fail(here + ".exitTime", "expected a number of 0 or more");
        // Kept as a separate flag because 0 is itself a valid exit time. Exit time and conditions
        // are both optional, so a transition with neither is accepted.
        tr.hasExitTime = true;
        tr.exitTime = v.get<float>();
      }
      if (t.contains("conditions") && !ReadConditions(t["conditions"], here + ".conditions", tr.conditions))
        return false;
      c_.transitions_.push_back(std::move(tr));
    }
    return true;
  }

  bool ReadConditions(const json& j, const std::string& place, std::vector<AnimatorController::Condition>& out) {
    using Mode = AnimatorController::Mode;
    if (!Array(j, place)) return false;
    for (std::size_t i = 0; i < j.size(); ++i) {
      const std::string here = At(place, i);
      const json& c = j[i];
      if (!CheckKeys(c, here, {"param", "mode", "value"})) return false;
      std::string param, mode;
      if (!Name(c, "param", here, param) || !Name(c, "mode", here, mode)) return false;
      AnimatorController::Condition cond;
      cond.param = c_.FindParameter(param);
      if (cond.param < 0) return Fail(here + ".param", "no parameter \"" + param + "\"");
      // The type is needed to check the mode; the index is known to be non-negative by now, so the
      // cast is sound.
      const AnimatorParamType type = c_.parameters_[static_cast<std::size_t>(cond.param)].type;
      struct Known {
        const char* name;
        Mode mode;
        AnimatorParamType type;
      };
      // Ties each mode to the one parameter type it can test. A new mode needs a row here, or
      // files that use it are refused.
      static const Known kModes[] = {
          {"true", Mode::True, AnimatorParamType::Bool},         {"false", Mode::False, AnimatorParamType::Bool},
          {"trigger", Mode::Trigger, AnimatorParamType::Trigger}, {"equals", Mode::Equals, AnimatorParamType::Int},
          {"notEquals", Mode::NotEquals, AnimatorParamType::Int}, {"greater", Mode::Greater, AnimatorParamType::Int},
          {"less", Mode::Less, AnimatorParamType::Int}};
      const Known* known = nullptr;
      for (const Known& k : kModes)
        if (mode == k.name) known = &k;
      if (!known) return Fail(here + ".mode", "unknown mode \"" + mode + "\"");
      cond.mode = known->mode;
      const AnimatorParamType wants = known->type;
      const bool needsValue = wants == AnimatorParamType::Int;
      // For example, "greater" on a bool parameter stops here, so a stored condition's mode fits
      // its parameter's type.
      if (type != wants) return Fail(here + ".mode", "\"" + mode + "\" does not fit the parameter \"" + param + "\"");
      if (needsValue) {
        const auto v = c.find("value");
        if (v == c.end() || !v->is_number_integer()) return Fail(here + ".value", "expected an integer");
        const auto n = v->get<long long>();
        if (n < INT32_MIN || n > INT32_MAX) return Fail(here + ".value", "out of range");
        cond.value = static_cast<int>(n);
      } else if (c.contains("value")) {
        return Fail(here + ".value", "\"" + mode + "\" takes no value");
      }
      out.push_back(cond);
    }
    return true;
  }

  // Not owned: the controller must outlive the reader, as it does in Parse.
  AnimatorController& c_;
  std::string error_;
};

// Linear scan in file order, giving the index that conditions store, or -1. It also runs while the
// list is still being filled, which is how duplicates are found.
int AnimatorController::FindParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Callers must test for -1 before storing the result as a transition's source, where it would mean
// any state.
int AnimatorController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view text, const std::string& source,
                                                                    std::string& error) {
  error.clear();
  json tree;
  try {
    // The last two arguments make bad syntax throw and let the file contain comments.
    tree = json::parse(text.begin(), text.end(), nullptr, true, true);
  } catch (const json::exception& e) {
    const std::string what = e.what();
    const auto at = what.find("parse error at ");
    error = at == std::string::npos ? what : what.substr(at + 15);
    return nullptr;
  }
  // Created non-const so the reader can fill it; callers receive it only as a pointer to const,
  // which makes sharing it between animators sound.
  auto controller = std::make_shared<AnimatorController>();
  controller->source_ = source;
  ControllerReader reader(*controller);
  bool ok = false;
  try {
    ok = reader.Read(tree);
  } catch (const std::exception& e) {  // a value out of the range of its type
    error = e.what();
    return nullptr;
  }
  if (!ok) {
    error = reader.error();
    return nullptr;
  }
  return controller;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& path, LoadStatus* status) {
  const std::string full = Resources::FullPath(path, ".json");
  // A hit returns the same object to every caller and neither reads nor logs anything.
  if (auto it = Cache().find(full); it != Cache().end()) {
    if (status) *status = LoadStatus::Loaded;
    return it->second;
  }
  const std::string source = path + ".json";
  LoadStatus read = LoadStatus::Missing;
  std::string why;
  const auto text = Resources::ReadBytes(path, ".json", &read, &why);
  if (!text) {
    Log::Error(source + ": " + (read == LoadStatus::Missing ? std::string("animator controller not found") : why));
    // Passes on the status from the read, so the caller can tell an absent file from one that
    // failed otherwise; bad content is reported as Malformed further down.
    if (status) *status = read;
    return nullptr;
  }
  std::string error;
  auto controller = Parse(*text, source, error);
  if (!controller) {
    Log::Error(source + ": " + error);
    if (status) *status = LoadStatus::Malformed;
    return nullptr;
  }
  // Reached only after a successful parse, so a failed path is read again on the next call.
  Cache()[full] = controller;
  if (status) *status = LoadStatus::Loaded;
  return controller;
}

// Drops only the cache's own references: an animator still holding a controller keeps it, while
// the next Load of that path builds a new object.
void AnimatorController::ClearCache() { Cache().clear(); }

namespace {
// Ties the cache to the data stage of a world reset, so controllers loaded afterwards come from
// the files again.
const ResetRegistration kReset{ResetStage::Data, [] { AnimatorController::ClearCache(); }};
}  // namespace


}  // namespace plat
