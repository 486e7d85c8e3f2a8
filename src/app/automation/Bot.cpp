#include "app/automation/Bot.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/automation/GameDump.h"
#include "app/automation/ScriptRunner.h"
#include "frame/boot/GameStateMgr.h"
#include "frame/tables/RefUnits.h"
#include "platform/log/Log.h"

using nlohmann::json;

namespace {

constexpr double kGreedyPause = 0.5;  // seconds between two looks at the screen
constexpr double kIdlePause = 1.0;
constexpr double kRandomPauseMin = 0.3;
constexpr double kRandomPauseMax = 3.0;

constexpr const char* kStart = "Win_MainWindow/Root/MainBottom/Start";
constexpr const char* kMap = "Win_MainWindow/Root/MainTop/btnMap/Yes";
constexpr const char* kFlyAd = "Win_MainWindow/FlyReward/Button";
constexpr const char* kNeedleOffer = "Win_MainWindow/Root/upper left/Needle/Image";
constexpr const char* kAdPanel = "Win_AdPanel";
constexpr const char* kMapClose = "Win_MapWindow/imgBG/btnClose";

std::string MapEntry(int k) { return "Win_MapWindow/imgBG/Map/Parts_" + std::to_string(k); }

bool Has(const json& list, std::string_view name) {
  if (!list.is_array()) return false;
  for (const json& e : list)
    if (e.is_string() && e.get_ref<const std::string&>() == name) return true;
  return false;
}

// A member of a dump, or null when it has none (a const json's [] must not miss).
const json& At(const json& obj, const char* key) {
  static const json kNone;
  if (!obj.is_object()) return kNone;
  const auto it = obj.find(key);
  return it != obj.end() ? *it : kNone;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string Text(const json& obj, const char* key) {
  if (!obj.is_object()) return {};
  const auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

struct Seen {
  const json& all;
  const json& buttons;
  const json& visible;
  const json& hud;
  std::string state;
  std::string top;  // the topmost open window, if it is not the HUD
  double money = 0;
  int scene = 0;

  explicit Seen(const json& s)
      : all(s), buttons(At(s, "buttons")), visible(At(At(s, "hud"), "visible")), hud(At(s, "hud")), state(Text(s, "state")) {
    if (At(s, "money").is_number()) money = At(s, "money").get<double>();
    if (At(s, "scene").is_number_integer()) scene = At(s, "scene").get<int>();
    const json& open = At(s, "openWindows");
    if (open.is_array() && !open.empty() && open.back().is_string() && open.back() != "MainWindow")
      top = open.back().get<std::string>();
  }
  bool Pressable(std::string_view path) const { return Has(buttons, path); }
  bool Shown(std::string_view group) const { return Has(visible, group); }
  bool AdOnScreen() const {
    for (const json& b : buttons)
      if (b.is_string() && StartsWith(b.get_ref<const std::string&>(), kAdPanel)) return true;
    return false;
  }
  std::string Label(const std::string& path) const {
    return Text(At(all, "labels"), path.c_str());
  }
  // The first pressable button of `window` whose last name holds one of `words`, in their order.
  std::string ButtonOf(const std::string& window, std::initializer_list<std::string_view> words) const {
    const std::string prefix = "Win_" + window + "/";
    for (std::string_view w : words)
      for (const json& b : buttons) {
        if (!b.is_string()) continue;
        const std::string& path = b.get_ref<const std::string&>();
        if (StartsWith(path, prefix) && path.substr(path.rfind('/') + 1).find(w) != std::string::npos) return path;
      }
    return {};
  }
  // Whatever closes the top window for free: its close button, a "no", an "OK", a plain
  // collect, else its first button.
  std::string Closer() const {
    if (top.empty()) return {};
    std::string path = ButtonOf(top, {"Close", "btnNo", "OK", "Ok", "Collect"});
    if (path.empty()) path = ButtonOf(top, {""});
    return path;
  }
};

}  // namespace

std::optional<double> ParseMoneyText(std::string_view text) {
  if (text == "Free") return 0.0;
  std::size_t digits = 0;
  while (digits < text.size() && ((text[digits] >= '0' && text[digits] <= '9') || text[digits] == '.')) ++digits;
  if (digits == 0) return std::nullopt;
  double value = 0;
  try {
    std::size_t used = 0;
    value = std::stod(std::string(text.substr(0, digits)), &used);
    if (used != digits) return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
  const std::string_view unit = text.substr(digits);
  if (unit.empty()) return value;
  // Unit u is a factor 1000^u and is row u - 1 of the units table.
  for (const auto& [id, row] : RefUnits::cacheMap)
    if (row.Part == unit) return value * std::pow(1000.0, id + 1);
  return std::nullopt;
}

std::optional<Bot::Kind> Bot::ParseKind(std::string_view text) {
  if (text == "greedy") return Kind::Greedy;
  if (text == "random") return Kind::Random;
  if (text == "idle") return Kind::Idle;
  return std::nullopt;
}

const char* Bot::KindName(Kind kind) {
  switch (kind) {
    case Kind::Greedy: return "greedy";
    case Kind::Random: return "random";
    case Kind::Idle: return "idle";
  }
  return "?";
}

// Its own generator: the game's shared one stays the game's, whatever the bot does.
Bot::Bot(Kind kind, std::uint64_t seed) : kind_(kind), random_(seed ^ 0x9e3779b97f4a7c15ull) {}

Bot::~Bot() = default;

double Bot::Pause() {
  switch (kind_) {
    case Kind::Greedy: return kGreedyPause;
    case Kind::Idle: return kIdlePause;
    case Kind::Random: return std::uniform_real_distribution<double>(kRandomPauseMin, kRandomPauseMax)(random_);
  }
  return kIdlePause;
}

void Bot::BeforeFrame() {
  if (!tap_ && clock_ + 1e-9 >= nextAt_) {
    nextAt_ = clock_ + Pause();
    // The loading screen shows nothing to press, and a look before the boot would see no game.
    if (GameStateMgr::Instance().curState != GameState::Main) return;
    const json seen = json::parse(DumpGameState(), nullptr, false);
    if (seen.is_discarded()) return;
    const std::string path = Choose(seen);
    if (path.empty()) return;
    Script one;
    one.name = "bot";
    one.commands.push_back(ScriptCommand{0, "tap-if", {path}, path});
    tap_ = std::make_unique<ScriptRunner>(std::move(one));
  }
  if (!tap_) return;
  const ScriptRunner::Status status = tap_->BeforeFrame();
  if (status == ScriptRunner::Status::Running) return;
  if (status == ScriptRunner::Status::Failed) {
    lastError_ = tap_->error();
    plat::Log::Error("bot: " + lastError_);
  }
  tap_.reset();
}

void Bot::AfterFrame(float step) {
  clock_ += step;
  if (tap_) tap_->AfterFrame(step);
}

std::string Bot::Choose(const json& seen) {
  switch (kind_) {
    case Kind::Greedy: return ChooseGreedy(seen);
    case Kind::Random: return ChooseRandom(seen);
    case Kind::Idle: return ChooseIdle(seen);
  }
  return {};
}

std::string Bot::ChooseRandom(const json& seen) {
  const json& buttons = At(seen, "buttons");
  if (!buttons.is_array() || buttons.empty()) return {};
  const std::size_t i = std::uniform_int_distribution<std::size_t>(0, buttons.size() - 1)(random_);
  return buttons[i].is_string() ? buttons[i].get<std::string>() : std::string();
}

std::string Bot::ChooseIdle(const json& seen) {
  const Seen s(seen);
  if (s.AdOnScreen()) return {};  // an interstitial goes by itself
  if (!s.top.empty()) return s.Closer();
  if (s.state == "Idle" && s.Pressable(kStart)) return kStart;
  return {};
}

std::string Bot::ChooseOnMap(const json& seen) {
  const Seen s(seen);
  // The lowest clinic still locked is the next one; its price is on its unlock button.
  int locked = 0;
  for (int k = 1; k <= 64 && !locked; ++k)
    if (!s.Label(MapEntry(k) + "/btnUnlock/txtCost").empty()) locked = k;
  allUnlocked_ = locked == 0;
  if (locked) {
    nextClinicPrice_ = ParseMoneyText(s.Label(MapEntry(locked) + "/btnUnlock/txtCost"));
    const std::string unlock = MapEntry(locked) + "/btnUnlock";
    if (nextClinicPrice_ && s.money >= *nextClinicPrice_ && s.Pressable(unlock)) return unlock;
  }
  // The newest clinic open to us that we are not in yet.
  for (int k = 64; k > s.scene; --k)
    if (const std::string go = MapEntry(k) + "/btnOptional/imgSelect"; s.Pressable(go)) return go;
  return s.Pressable(kMapClose) ? kMapClose : s.Closer();
}

std::string Bot::ChooseGreedy(const json& seen) {
  const Seen s(seen);
  if (s.AdOnScreen()) return {};  // watched to the end
  if (s.state != "Idle") lookedAtMap_ = false;
  if (s.top == "MapWindow") {
    lookedAtMap_ = true;
    return ChooseOnMap(seen);
  }
  if (!s.top.empty()) {
    // Every ad offer is taken; the rest is closed.
    if (s.top == "FlyRewardWindow" || s.top == "AcupunctureWindow" || s.top == "WelcomeBackWindow") {
      std::string take = s.ButtonOf(s.top, {"btnSpeed", "btnCoin", "btnDouble"});
      return take.empty() ? s.Closer() : take;
    }
    return s.Closer();
  }
  if (s.Pressable(kFlyAd)) return kFlyAd;
  if (s.state == "Idle") {
    const bool wantMap = !allUnlocked_ && !lookedAtMap_ && (!nextClinicPrice_ || s.money >= *nextClinicPrice_);
    if (wantMap && s.Pressable(kMap)) return kMap;
    return s.Pressable(kStart) ? kStart : std::string();
  }
  if (s.Shown("lessNeedle") && s.Pressable(kNeedleOffer)) return kNeedleOffer;

  // The cheapest purchase the money pays for; a merge first on a tie (it also frees slots).
  struct Offer {
    const char* group;
    const char* label;
    const char* path;
    bool strictlyBelow;  // the income face says yes only below the money
  };
  static constexpr Offer kOffers[] = {
      {"merge", "merge", "Win_MainWindow/Root/MainBottom/plane/Merge/imgBG", false},
      {"add", "add", "Win_MainWindow/Root/MainBottom/plane/Add/imgBG", false},
      {"upgrade", "upgrade", "Win_MainWindow/Root/MainBottom/plane/Income/imgBG", true},
  };
  const char* best = nullptr;
  double bestPrice = std::numeric_limits<double>::infinity();
  for (const Offer& o : kOffers) {
    if (!s.Shown(o.group) || !s.Pressable(o.path)) continue;
    const std::optional<double> price = ParseMoneyText(Text(s.hud, o.label));
    if (!price) continue;  // "Max": no slot left
    const bool affordable = *price == 0 || (o.strictlyBelow ? *price < s.money : *price <= s.money);
    if (affordable && *price < bestPrice) best = o.path, bestPrice = *price;
  }
  if (best) return best;
  // Nothing affordable: a purchase for an ad, where one is offered.
  for (const char* ad : {"Win_MainWindow/Root/MainBottom/plane/Merge/imgAd", "Win_MainWindow/Root/MainBottom/plane/Add/imgAd",
                         "Win_MainWindow/Root/MainBottom/plane/Income/imgAd"})
    if (s.Pressable(ad)) return ad;
  return {};
}
