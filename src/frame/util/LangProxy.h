#pragma once
#include <functional>
#include <string>
#include <vector>

#include "frame/bus/Send.h"
#include "platform/scene/Component.h"

namespace plat::ui {
class Text;
}

// Binds a text label to a key of the language service, so the label follows a change of
// language (LangChange). Util::SetText and Util::SetTextFormat attach and fill it.
class LangProxy : public plat::Component {
 public:
  // The language service's text for a key. Until one is installed, a key shows as itself.
  using Lookup = std::function<const std::string&(const std::string& key)>;
  static void SetLookup(Lookup lookup);
  static const std::string& TextFor(const std::string& key);

  std::string key;
  std::vector<std::string> args;  // the arguments of a formatted text
  bool isFormat = false;
  bool isBind = false;

  // Sets the label on this object to the text of `key` (formatted with `args`).
  void Refresh();

  std::string TypeName() const override { return "LangProxy"; }
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnLangChange(const Payload& objs);
};
