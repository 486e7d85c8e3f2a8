/*
 * Drives particle effects, trails and world texts frame by frame and checks what they put in a
 * DrawList. The tests build objects in the one current scene, step time and simulation together
 * through the fixture's Frames, then read component state or the collected draws. Time, the
 * effects' random numbers and the scene are shared by the whole program, so the fixture resets the
 * first two before a test and clears the scene after it. The last tests cover parameters read from
 * JSON, effects under a UI root and hex colours.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/fx/EffectRandom.h"
#include "platform/fx/Effects.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/fx/Trail.h"
#include "platform/fx/WorldText.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/resources/Prefab.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/tween/Tweens.h"

using plat::DrawList;
using plat::ParticleEffect;
using plat::ParticleSettings;
using plat::SceneObject;

namespace {

// Gives each test a restarted clock, a fixed effect seed and, through TearDown, a scene without
// the objects of the test before. Objects belong to the scene, so the raw pointers the tests hold
// die when it is cleared.
class EffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::Time::ResetForTests();
    plat::EffectRandom::Seed(1);
  }
  void TearDown() override { plat::Scene::Current().Clear(); }

  // A one-off burst of `n` that waits for Play. Both ends of the lifetime range are set to `life`,
  // so chance has no part in when particles die and counts can be exact.
  static ParticleSettings Burst(int n, float life = 1.0f) {
    ParticleSettings s;
    s.playOnActive = false;
    s.burst = n;
    s.lifetime = glm::vec2(life);
    return s;
  }
  // `seconds` of frames through the frame phase, 16 per second (exact in binary).
  static void Frames(float seconds) {
    // Adding 0.5 rounds to the nearest whole frame instead of cutting down: 0.375 s gives 6.5, cut
    // to 6 frames; 0.0625 s gives one.
    for (int i = 0; i < static_cast<int>(seconds * 16 + 0.5f); ++i) {
      // Time moves first, so that the simulation step after it works with this frame's delta.
      plat::Time::BeginFrame(0.0625f);
      plat::SimulateEffects();
    }
  }
  // Collects into a new list and moves no time, so it can be called between frames as often as a
  // test likes.
  static DrawList Draws() {
    DrawList list;
    plat::CollectEffectDraws(plat::Scene::Current(), list);
    return list;
  }
};

TEST_F(EffectsTest, ABurstLivesItsLifetimeAndThenTheEffectEnds) {
  // Life (0.5 s) is longer than the cycle (0.25 s), which separates the end of emission from the
  // end of the effect.
  ParticleSettings shortCycle = Burst(20, 0.5f);
  shortCycle.duration = 0.25f;
  auto* fx = SceneObject::Create("fx")->AddComponent<ParticleEffect>(shortCycle);
  EXPECT_FALSE(fx->IsPlaying()) << "not playing on activation unless asked";
  fx->Play();
  EXPECT_TRUE(fx->IsPlaying());
  Frames(0.0625f);
  EXPECT_EQ(fx->particleCount(), 20);
  EXPECT_EQ(Draws().billboards.size(), 20u);
  // Six more frames make 0.4375 s: the cycle is over, but its particles are alive, so the effect
  // must still count as playing.
  Frames(0.375f);
  EXPECT_EQ(fx->particleCount(), 20);
  EXPECT_TRUE(fx->IsPlaying());
  // Two more frames reach 0.5625 s, past the half second the particles live from their birth in
  // the first frame.
  Frames(0.125f);
  EXPECT_EQ(fx->particleCount(), 0) << "half a second of life, and gone";
  EXPECT_FALSE(fx->IsPlaying()) << "a one-shot effect ends with its last particle";
  EXPECT_TRUE(Draws().billboards.empty());

  // The buffer caps a burst.
  ParticleSettings big = Burst(100);
  big.maxParticles = 16;
  auto* capped = SceneObject::Create("capped")->AddComponent<ParticleEffect>(big);
  capped->Play();
  Frames(0.0625f);
  EXPECT_EQ(capped->particleCount(), 16);
}

TEST_F(EffectsTest, RateEmitsOverTheCycleAndLoopsBurstEachCycle) {
  // Ten seconds of life outlast the test, so the count equals the number emitted.
  ParticleSettings s = Burst(0, 10.0f);
  s.rate = 8;
  s.duration = 1.0f;
  auto* fx = SceneObject::Create("fx")->AddComponent<ParticleEffect>(s);
  fx->Play();
  // Half a second at 8 per second gives 4. The next second would bring 12 in all, but emission
  // stops at the 1 s cycle, hence 8.
  Frames(0.5f);
  EXPECT_EQ(fx->particleCount(), 4);
  Frames(1.0f);
  EXPECT_EQ(fx->particleCount(), 8) << "emission ends with the cycle";
  EXPECT_FALSE(fx->IsEmitting());

  ParticleSettings l = Burst(3, 10.0f);
  l.loop = true;
  l.duration = 0.5f;
  auto* looped = SceneObject::Create("loop")->AddComponent<ParticleEffect>(l);
  looped->Play();
  Frames(1.25f);  // cycles start at 0, 0.5 and 1.0
  // Three cycles of 3 particles each, none old enough to die.
  EXPECT_EQ(looped->particleCount(), 9);
  EXPECT_TRUE(looped->IsPlaying());
}

TEST_F(EffectsTest, PlayStopAndClear) {
  ParticleSettings s = Burst(5, 10.0f);
  // One particle per frame of 1/16 s, on top of the burst of 5: 6 after the first frame, 7 after
  // the second.
  s.rate = 16;
  s.loop = true;
  auto* fx = SceneObject::Create("fx")->AddComponent<ParticleEffect>(s);
  fx->Play();
  Frames(0.0625f);
  EXPECT_EQ(fx->particleCount(), 6);
  fx->Play();  // already playing: no second burst
  Frames(0.0625f);
  EXPECT_EQ(fx->particleCount(), 7);
  fx->Stop();
  EXPECT_FALSE(fx->IsPlaying());
  // Eight frames, which would add eight particles if emission went on.
  Frames(0.5f);
  EXPECT_EQ(fx->particleCount(), 7) << "stopped: no more emission, the live ones stay";
  EXPECT_EQ(Draws().billboards.size(), 7u);
  fx->Clear();
  EXPECT_EQ(fx->particleCount(), 0);
  // Starting again after Stop must give the burst once more: 5 plus one frame's emission is 6,
  // where carrying on the old cycle would give 1.
  fx->Play();
  Frames(0.0625f);
  EXPECT_EQ(fx->particleCount(), 6) << "a stopped effect plays from a fresh cycle";
}

TEST_F(EffectsTest, PlayOnActivePlaysWhenTheObjectOrAParentBecomesActive) {
  ParticleSettings s = Burst(4);
  s.playOnActive = true;
  // The effect sits on the child while the parent is switched, so activation has to travel down
  // the tree.
  SceneObject* pooled = SceneObject::Create("MergeFx");
  SceneObject* child = SceneObject::Create("Burst", pooled);
  auto* fx = child->AddComponent<ParticleEffect>(s);
  EXPECT_TRUE(fx->IsPlaying()) << "attached to an active object: plays at once";
  Frames(0.0625f);
  EXPECT_EQ(fx->particleCount(), 4);

  pooled->SetActive(false);  // back to the pool
  EXPECT_FALSE(fx->IsPlaying());
  EXPECT_EQ(fx->particleCount(), 0) << "an inactive effect is stopped and cleared";
  Frames(0.5f);
  pooled->SetActive(true);  // out of the pool again: the child effect hears it
  EXPECT_TRUE(fx->IsPlaying());
  Frames(0.0625f);
  EXPECT_EQ(fx->particleCount(), 4);

  // An inactive child stays quiet when its parent comes back.
  child->SetActive(false);
  // The parent goes off and on while the child's own flag stays off; the child is then still
  // inactive in the scene, and its effect must not start.
  pooled->SetActive(false);
  pooled->SetActive(true);
  EXPECT_FALSE(fx->IsPlaying());
}

TEST_F(EffectsTest, PlayingAHiddenEffectDoesNothingThenOrWhenItIsShownLater) {
  // One way of hiding an effect. Hiding by the object, by its parent or by the component's own
  // switch must all make Play do nothing.
  struct Case {
    const char* what;
    bool playOnActive;
    bool hideParent;   // else the effect's own object
    bool disableOnly;  // the component disabled, the object active
  };
  const Case cases[] = {
      {"own object hidden", false, false, false},
      {"parent hidden", false, true, false},
      {"component disabled", false, false, true},
      {"plays on active, parent hidden", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleSettings s = Burst(4);
    s.playOnActive = c.playOnActive;
    SceneObject* parent = SceneObject::Create("Needle");
    SceneObject* obj = SceneObject::Create("UpIcomFx", parent);
    auto* fx = obj->AddComponent<ParticleEffect>(s);
    // Half of the one-second life, so the effect that plays on its own still has live particles at
    // the moment it is hidden.
    Frames(0.5f);
    SceneObject* hidden = c.hideParent ? parent : obj;
    if (c.disableOnly) fx->SetEnabled(false);
    else hidden->SetActive(false);

    // This call must be dropped, not kept for later: the rows without play-on-active expect no
    // particles once shown again.
    fx->Play();
    EXPECT_FALSE(fx->IsPlaying());
    Frames(5.0f);
    if (c.disableOnly) fx->SetEnabled(true);
    else hidden->SetActive(true);
    Frames(0.0625f);
    // Shown again, only its own play-on-active rule may start it, from a fresh cycle.
    EXPECT_EQ(fx->IsPlaying(), c.playOnActive);
    // Four and not eight: hiding cleared the old burst, and the ignored Play added none.
    EXPECT_EQ(fx->particleCount(), c.playOnActive ? 4 : 0);
    // Longer than the one-second life, so the four counted next come from the new Play alone.
    Frames(2.0f);
    fx->Play();  // visible: plays as ever
    Frames(0.0625f);
    EXPECT_EQ(fx->particleCount(), 4);
    // The loop makes its objects anew, and TearDown runs only after the last case.
    plat::Scene::Current().Clear();
  }
}

TEST_F(EffectsTest, ParticlesAgeThroughTheirColourAndSizeAndFollowTheEffect) {
  ParticleSettings s = Burst(1, 1.0f);
  // Standing still in the effect's frame, the particle shows only the effect's own movement in its
  // centre.
  s.speed = glm::vec2(0.0f);
  s.size = glm::vec2(0.2f);
  s.sizeOverLife = {1.0f, 0.0f};
  s.colorStart = {1, 0, 0, 1};
  s.colorEnd = {0, 0, 1, 0};
  s.blend = plat::Blend::Alpha;
  SceneObject* o = SceneObject::Create("fx");
  auto* fx = o->AddComponent<ParticleEffect>(s);
  fx->Play();
  Frames(0.0625f);  // born
  Frames(0.5f);     // half its life
  // Moved after the last frame, with no step in between: the particle must follow at collection
  // time, which shows that its position is kept relative to the object.
  o->transform().SetPosition({3, 0, 0});
  const DrawList list = Draws();
  ASSERT_EQ(list.billboards.size(), 1u);
  const auto& b = list.billboards[0];
  // Halfway through life the size factor is midway between 1 and 0, so 0.2 becomes 0.1. Red falls
  // from 1 to 0.5, blue rises from 0 to 0.5 and alpha falls to 0.5 in the same way.
  EXPECT_NEAR(b.size.x, 0.1f, 1e-4f);
  EXPECT_NEAR(b.color.r, 0.5f, 1e-4f);
  EXPECT_NEAR(b.color.b, 0.5f, 1e-4f);
  EXPECT_NEAR(b.color.a, 0.5f, 1e-4f);
  EXPECT_EQ(b.blend, plat::Blend::Alpha);
  EXPECT_NEAR(glm::distance(b.center, glm::vec3(3, 0, 0)), 0.0f, 1e-4f) << "in the effect's frame";
}

TEST_F(EffectsTest, GravityPullsDownInTheWorldWhateverTheTurn) {
  ParticleSettings s = Burst(1, 10.0f);
  s.speed = glm::vec2(0.0f);
  s.gravity = -2.0f;
  SceneObject* o = SceneObject::Create("fx");
  // Turned like this, the object's own down points along the world's z. Gravity applied in the
  // object's frame would move the particle in z and fail the last check.
  o->transform().SetEulerAngles({90, 0, 0});  // +z points down
  auto* fx = o->AddComponent<ParticleEffect>(s);
  fx->Play();
  // One frame for the birth and 16 for the fall. One second at -2 falls about 1 unit (half of 2
  // times 1 squared), so the bound of -0.5 leaves room for how the steps are summed.
  Frames(1.0625f);
  const auto list = Draws();
  ASSERT_EQ(list.billboards.size(), 1u);
  EXPECT_LT(list.billboards[0].center.y, -0.5f);
  EXPECT_NEAR(list.billboards[0].center.x, 0.0f, 1e-4f);
  EXPECT_NEAR(list.billboards[0].center.z, 0.0f, 1e-4f);
}

TEST_F(EffectsTest, ConeEmitsAlongTheObjectsForwardWithinItsAngle) {
  ParticleSettings s = Burst(64, 10.0f);
  s.shape = plat::EmitShape::Cone;
  s.angle = 20.0f;
  s.speed = glm::vec2(1.0f);
  SceneObject* o = SceneObject::Create("fx");
  o->transform().SetEulerAngles({-90, 0, 0});  // +z points up
  o->AddComponent<ParticleEffect>(s)->Play();
  // About a second of travel at speed 1 takes the particles well away from the origin, so each
  // direction can be normalised.
  Frames(1.0625f);
  for (const auto& b : Draws().billboards) {
    const glm::vec3 dir = glm::normalize(b.center);
    // `dir` has length 1, so its y is the cosine of its angle to straight up. A greater cosine
    // means a smaller angle, and the extra half degree covers rounding.
    EXPECT_GT(dir.y, std::cos(glm::radians(20.5f)));
  }
}

TEST_F(EffectsTest, RingEmitsEvenlyRoundACircleInTheObjectsPlaneAndSpreadsWithin) {
  ParticleSettings s = Burst(8, 10.0f);
  s.shape = plat::EmitShape::Ring;
  s.radius = 0.5f;
  s.speed = glm::vec2(1.0f);
  SceneObject* o = SceneObject::Create("fx");
  o->transform().SetEulerAngles({-90, 0, 0});  // the ring's plane is the world's xz
  o->AddComponent<ParticleEffect>(s)->Play();
  // Sixteen frames, the first for the birth. Fifteen moves of 0.0625 add 0.9375 to the radius of
  // 0.5, giving 1.4375, just over the 1.4 checked below.
  Frames(1.0f);
  const DrawList list = Draws();
  ASSERT_EQ(list.billboards.size(), 8u);
  std::vector<float> angles;
  for (const auto& b : list.billboards) {
    EXPECT_NEAR(b.center.y, 0.0f, 1e-4f);
    // One circle, wider than the one they left.
    EXPECT_NEAR(glm::length(b.center), glm::length(list.billboards[0].center), 1e-4f);
    EXPECT_GT(glm::length(b.center), 1.4f);
    angles.push_back(std::atan2(b.center.z, b.center.x));
  }
  // Draw order need not go round the circle, so the angles are sorted before neighbours are
  // compared. Eight particles lie 360 / 8 = 45 degrees apart, 0.785398 radians. Seven such gaps
  // make 315 degrees and leave the same 45 across the seam of atan2, which needs no check of its
  // own.
  std::sort(angles.begin(), angles.end());
  for (std::size_t i = 1; i < angles.size(); ++i) EXPECT_NEAR(angles[i] - angles[i - 1], 0.785398f, 1e-3f);
}

TEST_F(EffectsTest, EffectsNeverTouchTheGamesRandomNumbers) {
  // Plays the same 20 frames with or without a busy effect and returns the game's draws. Drawing
  // and simulating take turns, so a single number taken from the game's generator by an effect
  // would shift the draws that follow.
  auto gameDraws = [](bool withEffects) {
    plat::Scene::Current().Clear();
    plat::Random::Seed(42);
    plat::EffectRandom::Seed(7);
    std::vector<int> draws;
    ParticleSettings s = Burst(30);
    s.rate = 50;
    s.loop = true;
    if (withEffects) SceneObject::Create("fx")->AddComponent<ParticleEffect>(s)->Play();
    for (int i = 0; i < 20; ++i) {
      draws.push_back(plat::Random::Range(0, 1000));
      plat::Time::BeginFrame(0.05f);
      plat::SimulateEffects();
    }
    return draws;
  };
  EXPECT_EQ(gameDraws(true), gameDraws(false));

  // And the effects themselves repeat with their seed.
  auto positions = [] {
    // The earlier run's effects must go, or their particles would be collected too.
    plat::Scene::Current().Clear();
    plat::EffectRandom::Seed(7);
    SceneObject::Create("fx")->AddComponent<ParticleEffect>(Burst(8))->Play();
    plat::Time::BeginFrame(0.05f);
    plat::SimulateEffects();
    std::vector<float> out;
    // Packs a position into one number; the different weights make a swap of two coordinates show
    // as well.
    for (const auto& b : Draws().billboards) out.push_back(b.center.x + 10 * b.center.y + 100 * b.center.z);
    return out;
  };
  // The lambda runs twice, seeding afresh each time, so equal results mean the seed alone decides
  // the positions.
  EXPECT_EQ(positions(), positions());
}

TEST_F(EffectsTest, TrailsLayPointsAsTheyMoveFadeAndClear) {
  plat::TrailSettings s;
  s.time = 0.5f;
  s.width = 0.1f;
  s.minDistance = 0.04f;
  SceneObject* o = SceneObject::Create("coin");
  auto* trail = o->AddComponent<plat::Trail>(s);
  Frames(0.3125f);
  EXPECT_EQ(trail->pointCount(), 0) << "standing still lays nothing";
  // Each step of 0.045 is over the minimum distance of 0.04 and under half the width, 0.05, so it
  // lays exactly one point.
  for (int i = 1; i <= 4; ++i) {
    o->transform().SetPosition({0.045f * static_cast<float>(i), 0, 0});
    Frames(0.0625f);
  }
  EXPECT_EQ(trail->pointCount(), 4);
  o->transform().SetPosition({0.72f, 0, 0});  // a jump is filled in, dots at most half a width apart
  Frames(0.0625f);
  // The jump goes from 0.18 to 0.72, a distance of 0.54. At most 0.05 apart that needs 0.54 / 0.05
  // = 10.8, so 11 dots, the last at the object itself.
  EXPECT_EQ(trail->pointCount(), 4 + 11);
  const auto list = Draws();
  ASSERT_EQ(list.billboards.size(), 15u);
  EXPECT_NEAR(list.billboards.back().color.a, 1.0f, 1e-4f) << "the head is fresh";
  EXPECT_NEAR(list.billboards.back().center.x, 0.72f, 1e-4f);
  // The first point was laid four frames before the newest one: 0.25 s of its 0.5 s, so alpha is a
  // half.
  EXPECT_NEAR(list.billboards.front().color.a, 0.5f, 1e-4f) << "the tail, laid 0.25 s ago, half faded";
  // Eight frames are the full 0.5 s, so even the newest points have run out.
  Frames(0.5f);
  EXPECT_EQ(trail->pointCount(), 0) << "points last `time` seconds";
  o->transform().SetPosition({2, 0, 0});
  Frames(0.0625f);
  EXPECT_GT(trail->pointCount(), 0);
  trail->Clear();
  EXPECT_EQ(trail->pointCount(), 0);
  // An object back from the pool starts a new trail where it now is, not from where it was.
  o->SetActive(false);
  o->transform().SetPosition({9, 0, 0});
  o->SetActive(true);
  Frames(0.0625f);
  o->transform().SetPosition({9.2f, 0, 0});
  Frames(0.0625f);
  ASSERT_GT(trail->pointCount(), 0);
  // Filling the gap from the old place at x = 2 would lay dots below 9. A trail begun at 9 lays
  // them strictly between there and 9.2, or at 9.2.
  for (const auto& b : Draws().billboards) EXPECT_GT(b.center.x, 9.0f);
}

TEST_F(EffectsTest, WorldTextsAreDrawnFromTheirOwnStringAndFade) {
  SceneObject* fly = SceneObject::Create("FlyMoney");
  SceneObject* textObj = SceneObject::Create("Text", fly);
  auto* text = textObj->AddComponent<plat::WorldText>("", 0.3f, glm::vec4(1, 0.9f, 0.3f, 1));
  // The parent is moved and scaled, not the text object, so the checks below show that the text
  // uses its world transform.
  fly->transform().SetPosition({1, 2, 3});
  fly->transform().SetLocalScale(glm::vec3(2.0f));
  EXPECT_TRUE(Draws().worldTexts.empty()) << "no text, nothing to draw";
  text->SetText("+12.5K");
  text->SetColor({1, 1, 1, 1});
  DrawList list = Draws();
  ASSERT_EQ(list.worldTexts.size(), 1u);
  EXPECT_EQ(list.worldTexts[0].text, "+12.5K");
  // The draw entry points into the component's string. A list must therefore be used before the
  // text is changed or destroyed, and collected again afterwards.
  EXPECT_EQ(list.worldTexts[0].text.data(), text->text().data()) << "a view, not a copy";
  // The height of 0.3 times the parent's scale of 2.
  EXPECT_NEAR(list.worldTexts[0].height, 0.6f, 1e-5f);
  EXPECT_NEAR(list.worldTexts[0].position.z, 3.0f, 1e-5f);

  plat::Tweens::ResetForTests();
  plat::Tween::Fade(text, 0.0f, 0.5f);
  // Steps tweens and not effects, so Frames would not do. Four frames are 0.25 s of the 0.5 s
  // fade; the checks only ask for an alpha strictly between the ends, which leaves the easing
  // curve open.
  for (int i = 0; i < 4; ++i) {
    plat::Time::BeginFrame(0.0625f);
    plat::Tweens::Update();
  }
  list = Draws();
  ASSERT_EQ(list.worldTexts.size(), 1u);
  EXPECT_GT(list.worldTexts[0].color.a, 0.0f);
  EXPECT_LT(list.worldTexts[0].color.a, 1.0f);
  EXPECT_FLOAT_EQ(list.worldTexts[0].outline.a, list.worldTexts[0].color.a) << "the outline fades along";
  // The fade is only half done, so the tweens are reset before TearDown clears the scene that
  // holds its text.
  plat::Tweens::ResetForTests();
  fly->SetActive(false);
  EXPECT_TRUE(Draws().worldTexts.empty());
}

TEST_F(EffectsTest, AssetParametersAreReadAndCheckedByTheRegistry) {
  plat::ComponentRegistry reg;
  // A registry of the test's own, filled only with the effect components, so nothing registered
  // elsewhere can answer for them.
  plat::RegisterEffectComponents(reg);
  auto prefab = plat::Prefab::Parse(R"({"name": "MergeFx", "components": [
      {"type": "ParticleEffect", "playOnActive": true, "burst": 20, "lifetime": [0.4, 0.8], "speed": 2,
       "colorStart": "#FFE066FF", "colorEnd": "#FF800000", "gravity": -2.0, "shape": "cone", "blend": "alpha",
       "maxParticles": 32}],
      "children": [{"name": "Text", "components": [{"type": "WorldText", "text": "+1", "color": "#FFE14DFF"}]},
                   {"name": "Tail", "components": [{"type": "Trail", "time": 0.3, "width": 0.1}]}]})",
                                    "prefabs/SceneFx/MergeFx.json", reg);
  ASSERT_TRUE(prefab);
  SceneObject* o = plat::Instantiate(*prefab, nullptr);
  const auto* fx = o->GetComponent<ParticleEffect>();
  ASSERT_TRUE(fx);
  EXPECT_TRUE(fx->IsPlaying());
  EXPECT_EQ(fx->settings().burst, 20);
  EXPECT_EQ(fx->settings().maxParticles, 32);
  EXPECT_EQ(fx->settings().shape, plat::EmitShape::Cone);
  EXPECT_EQ(fx->settings().blend, plat::Blend::Alpha);
  // A pair in the JSON gives the two ends of a range, here 0.8 as the upper; `speed` below is a
  // single number and is accepted for a range as well.
  EXPECT_FLOAT_EQ(fx->settings().lifetime.y, 0.8f);
  EXPECT_FLOAT_EQ(fx->settings().speed.x, 2.0f);
  // Two hex digits make one channel: E0 is 224, and 224 / 255 is about 0.878.
  EXPECT_NEAR(fx->settings().colorStart.g, 0xE0 / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(fx->settings().colorEnd.a, 0.0f);
  EXPECT_EQ(o->Find("Text")->GetComponent<plat::WorldText>()->text(), "+1");
  EXPECT_TRUE(o->Find("Tail")->GetComponent<plat::Trail>());

  // Parameters that must be refused, with a part of the message expected. Besides wrong types
  // there are well-formed numbers out of range, such as a burst of -1 or a lifetime of 0, and a
  // name the component does not know.
  struct Bad {
    const char* type;
    const char* params;
    const char* fragment;
  } cases[] = {
      {"ParticleEffect", R"({"colorStart": "red"})", "\"colorStart\": expected a colour"},
      {"ParticleEffect", R"({"colorStart": "#12345"})", "\"colorStart\""},
      {"ParticleEffect", R"({"shape": "cube"})", "\"shape\": expected one of \"sphere\", \"cone\", \"point\""},
      {"ParticleEffect", R"({"burst": -1})", "\"burst\""},
      {"ParticleEffect", R"({"lifetime": [1, 2, 3]})", "\"lifetime\""},
      {"ParticleEffect", R"({"lifetime": 0})", "\"lifetime\""},
      {"ParticleEffect", R"({"sparkle": true})", "unknown parameter \"sparkle\""},
      {"Trail", R"({"time": "long"})", "\"time\""},
      {"WorldText", R"({"text": 5})", "\"text\""},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.params);
    std::string error;
    // The message names the parameter at fault, so the fragment also proves that the refusal came
    // for the intended reason.
    EXPECT_FALSE(reg.Build(c.type, nlohmann::json::parse(c.params), error));
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}

namespace {
// Stands in for the real UI root. It has nothing but this type name, so the effects code must
// recognise a UI root by the name alone; changing the string would send the effects below to the
// 3D pass.
struct FakeUiRoot final : plat::Component {
  std::string TypeName() const override { return "UiRoot"; }
};
}  // namespace

// The HUD's own effects sit in canvas space: drawn by the UI pass, never in the room.
TEST_F(EffectsTest, EffectsUnderAUiRootAreDrawnAsUiQuadsOnly) {
  SceneObject* root = SceneObject::Create("UIRoot");
  root->AddComponent<FakeUiRoot>();
  // The effect is two levels below the UI root, so looking at the direct parent only would miss
  // it.
  SceneObject* tap = SceneObject::Create("Click", SceneObject::Create("Root", root));
  tap->transform().SetPosition({1.0f, 2.0f, 0.0f});
  tap->AddComponent<ParticleEffect>(Burst(3))->Play();
  SceneObject::Create("room fx")->AddComponent<ParticleEffect>(Burst(2))->Play();
  Frames(0.0625f);

  // The scene holds five particles, 3 under the UI root and 2 in the room, so 2 means that the UI
  // ones were left out and not drawn twice.
  EXPECT_EQ(Draws().billboards.size(), 2u) << "only the room's effect goes to the 3D pass";
  DrawList ui;
  const auto toScreen = [](const glm::vec3& w, const void*) { return glm::vec2(w.x * 100.0f, w.y * 100.0f); };
  plat::CollectUiEffectDraws(ui, toScreen, nullptr, 100.0f, 2);
  ASSERT_EQ(ui.ui.size(), 3u);
  for (const plat::UiDraw& d : ui.ui) {
    EXPECT_EQ(d.layer, 2);
    // The middle of the quad, with 60 pixels either way for how far a particle may be from the
    // effect's centre.
    EXPECT_NEAR((d.min.x + d.max.x) * 0.5f, 100.0f, 60.0f) << "around the effect's screen point";
    EXPECT_GT(d.cornerRadius, 0.0f);
  }
}

TEST(HexColorTest, ReadsEightAndSixDigits) {
  glm::vec4 c;
  ASSERT_TRUE(plat::ParseHexColor("#FF800040", c));
  // FF is 255, so 1.0; 80 is 128; 40 is 64, each divided by 255.
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_NEAR(c.g, 128 / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(c.b, 0.0f);
  EXPECT_NEAR(c.a, 64 / 255.0f, 1e-6f);
  ASSERT_TRUE(plat::ParseHexColor("#00ff00", c));
  // `c` still held an alpha of 64 / 255 from the call before, so 1 here shows that six digits set
  // the alpha and do not leave it as it was.
  EXPECT_FLOAT_EQ(c.a, 1.0f);
  // No digits, a missing '#', four digits, a letter that is not hex and nine digits. Only lengths
  // of six and eight are taken.
  for (const char* bad : {"", "#", "FF8000", "#FF80", "#GG000000", "#FF8000000"}) EXPECT_FALSE(plat::ParseHexColor(bad, c)) << bad;
}

}  // namespace
