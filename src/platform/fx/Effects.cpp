/*
 * Drives the effects through a frame and builds them from JSON. Components sit in three shared
 * live lists from Awake until they are destroyed; SimulateEffects steps the particles and trails,
 * and the two collect functions then turn them into draws. UnderUiRoot splits particles and trails
 * between those two, so that one pass alone draws a given effect. The registered factories read
 * parameters through Params into settings that already hold the defaults, and yield a component
 * only when every read succeeds.
 */
#include "platform/fx/Effects.h"

#include <algorithm>

#include <cmath>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "platform/core/Time.h"
#include "platform/fx/EffectLists.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/fx/Trail.h"
#include "platform/fx/WorldText.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

namespace plat {

namespace fx_detail {
// A function-local static is built on first use, so the list is ready even for a caller that runs
// during static initialisation.
LiveList<ParticleEffect>& LiveParticleEffects() {
  static LiveList<ParticleEffect> list;
  return list;
}
LiveList<Trail>& LiveTrails() {
  static LiveList<Trail> list;
  return list;
}
LiveList<WorldText>& LiveWorldTexts() {
  static LiveList<WorldText> list;
  return list;
}
}  // namespace fx_detail

void SimulateEffects() {
  const float dt = Time::deltaTime();
  // Idle effects first, cheaply: the pin points of every pooled model carry one.
  fx_detail::LiveParticleEffects().ForEach([dt](ParticleEffect& e) {
    // IsBusy goes first because it reads only the effect's own fields. A stopped effect still
    // counts as busy while particles live, so they finish their flight.
    if (e.IsBusy() && e.IsActiveAndEnabled()) e.Simulate(dt);
  });
  fx_detail::LiveTrails().ForEach([dt](Trail& t) {
    if (t.IsActiveAndEnabled()) t.Simulate(dt);
  });
}

namespace {
// The UI root is found by its type name, so effects need not know the widget library.
bool UnderUiRoot(const Component& c) {
  // Starts at the component's own object and climbs to the top, skipping destroyed components. The
  // cost grows with depth, hence its place last in the callers' conditions.
  for (const SceneObject* o = &c.sceneObject(); o; o = o->parent())
    for (const auto& comp : o->components())
      if (comp->IsAlive() && comp->TypeName() == "UiRoot") return true;
  return false;
}

DrawList& UiScratch() {
  static DrawList scratch;  // reused: a steady frame allocates nothing
  return scratch;
}
}  // namespace

void CollectEffectDraws(const Scene& /*scene: every effect lives in the one scene*/, DrawList& list) {
  fx_detail::LiveParticleEffects().ForEach([&list](ParticleEffect& e) {
    if (e.particleCount() > 0 && e.IsActiveAndEnabled() && !UnderUiRoot(e)) e.AppendDraws(list);
  });
  fx_detail::LiveTrails().ForEach([&list](Trail& t) {
    if (t.IsActiveAndEnabled() && !UnderUiRoot(t)) t.AppendDraws(list);
  });
  // World texts aren't split by UI root: CollectUiEffectDraws doesn't visit them, so a test here
  // would leave those under a UI root undrawn.
  fx_detail::LiveWorldTexts().ForEach([&list](WorldText& w) {
    if (w.IsActiveAndEnabled()) w.AppendDraws(list);
  });
}

void CollectUiEffectDraws(DrawList& list, WorldToScreen toScreen, const void* context, float pixelsPerWorldUnit,
                          std::uint8_t layer) {
  DrawList& scratch = UiScratch();
  scratch.billboards.clear();
  fx_detail::LiveParticleEffects().ForEach([&scratch](ParticleEffect& e) {
    if (e.particleCount() > 0 && e.IsActiveAndEnabled() && UnderUiRoot(e)) e.AppendDraws(scratch);
  });
  fx_detail::LiveTrails().ForEach([&scratch](Trail& t) {
    if (t.IsActiveAndEnabled() && UnderUiRoot(t)) t.AppendDraws(scratch);
  });
  for (const BillboardDraw& b : scratch.billboards) {
    const glm::vec2 at = toScreen(b.center, context);
    // Half the size in pixels: a 0.2 unit dot at 100 pixels per unit gets 10, so its quad is 20
    // pixels wide and the corner radius of 10 rounds it to a circle.
    const glm::vec2 half = b.size * (0.5f * pixelsPerWorldUnit);
    UiDraw d;
    d.layer = layer;
    d.min = at - half;
    d.max = at + half;
    d.color = b.color;
    d.cornerRadius = std::min(half.x, half.y);  // a soft round dot
    list.ui.push_back(d);
  }
}

// Writes out only after every digit has parsed, so a caller's default survives a bad string.
// "#FF8000" gives 1, 128/255 (about 0.502), 0 and, with no fourth pair, alpha 1.
bool ParseHexColor(std::string_view text, glm::vec4& out) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  float v[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    const int hi = hex(text[1 + i * 2]), lo = hex(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return false;
    v[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

namespace {

using nlohmann::json;

// Reads the optional parameters of one effect entry; the first problem ends the read.
class Params {
 public:
  // Keeps references to both arguments, which must outlive the reader. A read returns true and
  // leaves its target alone when the key is absent, which is how defaults stay in place.
  Params(const json& p, std::string& error) : p_(p), error_(error) {}

  // Has to be the first call: on a value that isn't an object, find returns end, and the other
  // reads would take every parameter as absent.
  bool Only(std::initializer_list<const char*> keys) {
    if (!p_.is_object()) return Fail("", "expected an object of parameters");
    for (const auto& [key, value] : p_.items()) {
      bool known = false;
      for (const char* k : keys) known = known || key == k;
      if (!known) return Fail("", "unknown parameter \"" + key + "\"");
    }
    return true;
  }

  bool Bool(const char* key, bool& out) {
    const auto it = p_.find(key);
    if (it == p_.end()) return true;
    if (!it->is_boolean()) return Fail(key, "expected true or false");
    out = it->get<bool>();
    return true;
  }

  bool Number(const char* key, float& out, float lo, float hi) {
    const auto it = p_.find(key);
    if (it == p_.end()) return true;
    // The finite test is needed beside the bounds, because NaN compares false with both and would
    // slip through.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo || it->get<double>() > hi)
      return Fail(key, "expected a number from " + Text(lo) + " to " + Text(hi));
    out = it->get<float>();
    return true;
  }

  bool Int(const char* key, int& out, int lo, int hi) {
    const auto it = p_.find(key);
    if (it == p_.end()) return true;
    // A value written as 64.0 is refused, being a float to the JSON library. Comparing as long
    // long before the cast keeps a number too big for int from wrapping into range.
    if (!it->is_number_integer() || it->get<long long>() < lo || it->get<long long>() > hi)
      return Fail(key, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    out = static_cast<int>(it->get<long long>());
    return true;
  }

  // A number, or [min, max].
  bool Range(const char* key, glm::vec2& out, float lo, float hi) {
    const auto it = p_.find(key);
    if (it == p_.end()) return true;
    auto ok = [&](const json& v) {
      return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= lo && v.get<double>() <= hi;
    };
    if (ok(*it)) {
      out = glm::vec2(it->get<float>());
      return true;
    }
    // The order of the pair isn't checked: sizeOverLife needs [1, 0] to shrink a particle, and
    // EffectRandom::Range works with the larger end first too.
    if (it->is_array() && it->size() == 2 && ok((*it)[0]) && ok((*it)[1])) {
      out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
      return true;
    }
    return Fail(key, "expected a number or [first, second], each from " + Text(lo) + " to " + Text(hi));
  }

  bool Color(const char* key, glm::vec4& out) {
    const auto it = p_.find(key);
    if (it == p_.end()) return true;
    if (!it->is_string() || !ParseHexColor(it->get<std::string>(), out))
      return Fail(key, "expected a colour \"#RRGGBBAA\"");
    return true;
  }

  bool String(const char* key, std::string& out) {
    const auto it = p_.find(key);
    if (it == p_.end()) return true;
    if (!it->is_string()) return Fail(key, "expected a string");
    out = it->get<std::string>();
    return true;
  }

  // Yields the index of the matching name, so the caller's list must keep the order of the values
  // it is mapped to. A value that isn't a string matches nothing and ends in the error.
  bool Choice(const char* key, int& out, std::initializer_list<const char*> names) {
    const auto it = p_.find(key);
    if (it == p_.end()) return true;
    std::string list;
    int i = 0;
    for (const char* n : names) {
      if (it->is_string() && it->get<std::string>() == n) {
        out = i;
        return true;
      }
      list += (i ? ", \"" : "\"") + std::string(n) + "\"";
      ++i;
    }
    return Fail(key, "expected one of " + list);
  }

 private:
  static std::string Text(float v) {
    std::string s = std::to_string(v);
    // to_string writes six decimals: 3600.000000 loses its zeros back to the point and then the
    // point, giving 3600, while 0.001000 becomes 0.001.
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  bool Fail(const std::string& key, const std::string& what) {
    error_ = key.empty() ? what : "\"" + key + "\": " + what;
    return false;
  }
  const json& p_;
  std::string& error_;
};

constexpr float kBig = 1e6f;

}  // namespace

void RegisterEffectComponents(ComponentRegistry& registry) {
  registry.Register("ParticleEffect", [](const json& p, std::string& error) -> std::unique_ptr<Component> {
    Params r(p, error);
    ParticleSettings s;
    // Starts from the settings' own default, so an absent shape survives the cast back.
    int shape = static_cast<int>(s.shape);
    int blend = 0;
    // The && chain stops at the first failed read, so error describes that one. The list given to
    // Only must name every key read below, or that key would be refused as unknown.
    const bool ok = r.Only({"playOnActive", "loop", "duration", "burst", "rate", "lifetime", "speed", "size",
                            "sizeOverLife", "colorStart", "colorEnd", "gravity", "shape", "radius", "angle", "blend",
                            "maxParticles"}) &&
                    r.Bool("playOnActive", s.playOnActive) && r.Bool("loop", s.loop) &&
                    r.Number("duration", s.duration, 0.001f, 3600.0f) && r.Int("maxParticles", s.maxParticles, 1, 4096) &&
                    r.Int("burst", s.burst, 0, 4096) && r.Number("rate", s.rate, 0.0f, 10000.0f) &&
                    r.Range("lifetime", s.lifetime, 0.001f, 3600.0f) && r.Range("speed", s.speed, -kBig, kBig) &&
                    r.Range("size", s.size, 0.0f, kBig) && r.Range("sizeOverLife", s.sizeOverLife, 0.0f, kBig) &&
                    r.Color("colorStart", s.colorStart) && r.Color("colorEnd", s.colorEnd) &&
                    r.Number("gravity", s.gravity, -kBig, kBig) &&
                    r.Choice("shape", shape, {"sphere", "cone", "point", "ring"}) && r.Number("radius", s.radius, 0.0f, kBig) &&
                    r.Number("angle", s.angle, 0.0f, 89.0f) && r.Choice("blend", blend, {"additive", "alpha"});
    if (!ok) return nullptr;
    // Relies on the name list above following EmitShape: sphere 0, cone 1, point 2, ring 3.
    s.shape = static_cast<EmitShape>(shape);
    s.blend = blend == 0 ? Blend::Additive : Blend::Alpha;
    return std::make_unique<ParticleEffect>(s);
  });
  registry.Register("Trail", [](const json& p, std::string& error) -> std::unique_ptr<Component> {
    Params r(p, error);
    TrailSettings s;
    const bool ok = r.Only({"time", "width", "colorStart", "colorEnd", "minDistance"}) &&
                    r.Number("time", s.time, 0.001f, 3600.0f) && r.Number("width", s.width, 0.0f, kBig) &&
                    r.Color("colorStart", s.colorStart) && r.Color("colorEnd", s.colorEnd) &&
                    r.Number("minDistance", s.minDistance, 0.0f, kBig);
    if (!ok) return nullptr;
    return std::make_unique<Trail>(s);
  });
  registry.Register("WorldText", [](const json& p, std::string& error) -> std::unique_ptr<Component> {
    Params r(p, error);
    std::string text;
    // The starting values here are what an entry without these keys gets.
    float height = 0.3f;
    glm::vec4 color(1.0f), outline(0.0f, 0.0f, 0.0f, 1.0f);
    const bool ok = r.Only({"text", "height", "color", "outline"}) && r.String("text", text) &&
                    r.Number("height", height, 0.0f, kBig) && r.Color("color", color) && r.Color("outline", outline);
    if (!ok) return nullptr;
    return std::make_unique<WorldText>(std::move(text), height, color, outline);
  });
}

}  // namespace plat
