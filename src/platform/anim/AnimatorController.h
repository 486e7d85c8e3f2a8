#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources/Resources.h"

namespace plat {

enum class AnimatorParamType : unsigned char { Bool, Int, Trigger };

// The state machine of an animator, read once from "anim/<Name>.json" and shared by every
// animator that names it:
//   {"parameters": [{"name": "IsMove", "type": "bool" | "int" | "trigger", "default": false}],
//    "entry": "Idle",
//    "states": [{"name": "Idle", "clip": "Idle", "speed": 1.0}],
//    "transitions": [{"from": "*" | "Idle", "to": "Walk", "exitTime": 1.0,
//                     "conditions": [{"param": "IsMove", "mode": "true"}]}]}
// Condition modes: "true" and "false" for bools; "equals", "notEquals", "greater", "less" with an
// int "value" for ints; "trigger" for triggers.
class AnimatorController {
 public:
  enum class Mode : unsigned char { True, False, Equals, NotEquals, Greater, Less, Trigger };
  struct Parameter {
    std::string name;
    AnimatorParamType type = AnimatorParamType::Bool;
    int defaultValue = 0;  // bools as 0 / 1; triggers start unset
  };
  struct Condition {
    int param = 0;  // index into parameters
    Mode mode = Mode::True;
    int value = 0;
  };
  struct State {
    std::string name;
    std::string clip;
    float speed = 1.0f;
  };
  struct Transition {
    int from = kAnyState;  // state index, or kAnyState
    int to = 0;
    bool hasExitTime = false;
    float exitTime = 0.0f;  // normalized: 1 is the end of the clip
    std::vector<Condition> conditions;
  };
  static constexpr int kAnyState = -1;

  // "anim/StandingCustomer" reads <root>/anim/StandingCustomer.json, once per file. Nothing, with
  // one error line naming the file, when it is missing or not a valid controller. Failures are
  // not kept, so a fixed file loads on the next request.
  static std::shared_ptr<const AnimatorController> Load(const std::string& path, LoadStatus* status = nullptr);
  // Nothing with `error` set ("<place>: <what>") when the text is not a valid controller.
  static std::shared_ptr<const AnimatorController> Parse(std::string_view json, const std::string& source,
                                                         std::string& error);
  static void ClearCache();

  const std::string& source() const { return source_; }
  const std::vector<Parameter>& parameters() const { return parameters_; }
  const std::vector<State>& states() const { return states_; }
  const std::vector<Transition>& transitions() const { return transitions_; }
  int entry() const { return entry_; }
  int FindParameter(std::string_view name) const;
  int FindState(std::string_view name) const;

 private:
  friend class ControllerReader;
  std::string source_;
  std::vector<Parameter> parameters_;
  std::vector<State> states_;
  std::vector<Transition> transitions_;
  int entry_ = 0;
};

}  // namespace plat
