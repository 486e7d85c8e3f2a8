/*
 * Keeps a text label in step with the current language. One installed lookup serves all labels;
 * Refresh asks it for the text of the key and formats that with the stored arguments if needed.
 * Awake subscribes to language changes and OnDestroy unsubscribes.
 */
#include "frame/util/LangProxy.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"

namespace {
LangProxy::Lookup& Installed() {
  static LangProxy::Lookup lookup;
  return lookup;
}

}  // namespace

void LangProxy::SetLookup(Lookup lookup) { Installed() = std::move(lookup); }

const std::string& LangProxy::TextFor(const std::string& key) {
  const Lookup& lookup = Installed();
  // With no lookup the result refers to the caller's own key, so it must not outlive that string.
  return lookup ? lookup(key) : key;
}

void LangProxy::Refresh() {
  auto* label = sceneObject().GetComponent<plat::ui::Text>();
  if (!label) return;
  const std::string& text = TextFor(key);
  if (!isFormat) {
    label->SetText(text);
    return;
  }
  fmt::dynamic_format_arg_store<fmt::format_context> store;
  // Arguments are strings, so a numeric format such as "{:.2f}" throws and the raw text is shown.
  for (const std::string& a : args) store.push_back(a);
  try {
    label->SetText(fmt::vformat(text, store));
  } catch (const fmt::format_error& e) {
    // A translation with broken braces shows as it stands rather than not at all.
    plat::Log::Error("text of key \"" + key + "\" cannot be formatted: " + e.what());
    label->SetText(text);
  }
}

void LangProxy::Awake() { Send::RegisterMsg(SendType::LangChange, BroadcastCallBack::Bind<&LangProxy::OnLangChange>(this)); }

void LangProxy::OnDestroy() {
  if (Send::HasInstance())
    Send::UnregisterMsg(SendType::LangChange, BroadcastCallBack::Bind<&LangProxy::OnLangChange>(this));
}

void LangProxy::OnLangChange(const Payload&) {
  // Checked on each message, so isBind can be switched after Awake.
  if (isBind) Refresh();
}
