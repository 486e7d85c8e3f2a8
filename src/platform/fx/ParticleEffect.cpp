/*
 * Spawns, ages and draws the particles of one effect. Play only arms the emission; the next
 * Simulate fires the burst, and steps add particles at the set rate until Stop is called or a
 * non-looping cycle ends. Particles are held in the object's frame, and AppendDraws carries them
 * into the world. Awake must come first, since it gives the effect its random stream and its place
 * in the live list.
 */
#include "platform/fx/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/fx/EffectLists.h"
#include "platform/scene/SceneObject.h"

namespace plat {
namespace {
constexpr int kMaxLoopCyclesPerStep = 16;  // a tiny duration never spins a long frame
}

ParticleEffect::ParticleEffect(const ParticleSettings& settings) : settings_(settings) {
  // Settings built in code don't pass the JSON bounds, so these limits are applied here. A
  // duration above zero is what lets the cycle loop in Simulate advance.
  settings_.maxParticles = std::clamp(settings_.maxParticles, 1, 4096);
  settings_.duration = std::max(settings_.duration, 0.001f);
}

ParticleEffect::~ParticleEffect() { fx_detail::LiveParticleEffects().Remove(this); }

void ParticleEffect::Awake() {
  random_ = EffectRandom(EffectRandom::NextStreamSeed());
  fx_detail::LiveParticleEffects().Add(this);
}

void ParticleEffect::OnEnable() {
  if (!settings_.playOnActive) return;
  emitting_ = false;  // start afresh even if it was running
  Play();
}

void ParticleEffect::OnDisable() {
  Stop();
  Clear();
}

void ParticleEffect::OnDestroy() { fx_detail::LiveParticleEffects().Remove(this); }

void ParticleEffect::Play() {
  // A hidden effect would keep the request and fire when its object is next shown, long after
  // the moment it marked.
  if (emitting_ || !IsActiveAndEnabled()) return;
  // The buffer comes with the first play: most pin points' effects never play at all.
  particles_.reserve(static_cast<std::size_t>(settings_.maxParticles));
  playing_ = emitting_ = burstDue_ = true;
  cycleTime_ = 0.0f;
  emitDebt_ = 0.0f;
}

void ParticleEffect::Stop() {
  emitting_ = burstDue_ = false;
  playing_ = false;
}

void ParticleEffect::Clear() { particles_.clear(); }

void ParticleEffect::Emit(int count) {
  const int room = settings_.maxParticles - static_cast<int>(particles_.size());
  count = std::min(count, room);
  const float tanAngle = std::tan(glm::radians(std::clamp(settings_.angle, 0.0f, 89.0f)));
  for (int i = 0; i < count; ++i) {
    Particle p{};
    // A lifetime above zero keeps age / life defined in AppendDraws.
    p.life = std::max(random_.Range(settings_.lifetime.x, settings_.lifetime.y), 1e-3f);
    p.size = random_.Range(settings_.size.x, settings_.size.y);
    const float speed = random_.Range(settings_.speed.x, settings_.speed.y);
    glm::vec3 dir(0.0f, 0.0f, 1.0f);
    switch (settings_.shape) {
      case EmitShape::Sphere:
        dir = random_.UnitVector();
        p.position = dir * settings_.radius * random_.Value01();
        break;
      case EmitShape::Cone: {
        // The square root spreads points evenly over the disc's area. The same d tilts the
        // direction, from straight along +z at the centre to the full angle at the rim.
        const float r = std::sqrt(random_.Value01());
        const float phi = random_.Range(0.0f, 6.28318530718f);
        const glm::vec2 d(r * std::cos(phi), r * std::sin(phi));
        p.position = glm::vec3(d * settings_.radius, 0.0f);
        dir = glm::normalize(glm::vec3(d * tanAngle, 1.0f));
        break;
      }
      case EmitShape::Point:
        dir = random_.UnitVector();
        p.position = glm::vec3(0.0f);
        break;
      case EmitShape::Ring: {
        // Even spacing keeps the ring whole however few particles make it.
        const float phi = 6.28318530718f * static_cast<float>(i) / static_cast<float>(count);
        dir = glm::vec3(std::cos(phi), std::sin(phi), 0.0f);
        p.position = dir * settings_.radius;
        break;
      }
    }
    p.velocity = dir * speed;
    particles_.push_back(p);
  }
}

void ParticleEffect::Simulate(float dt) {
  // Written this way round so that NaN becomes 0 as well.
  if (!(dt > 0.0f)) dt = 0.0f;
  if (!particles_.empty()) {
    // World gravity is turned into the object's frame, where velocities are kept.
    const glm::vec3 gravity = glm::inverse(transform().rotation()) * glm::vec3(0.0f, settings_.gravity, 0.0f);
    // Backwards, so the last particle can fill a dead one's place.
    for (std::size_t i = particles_.size(); i-- > 0;) {
      Particle& p = particles_[i];
      p.age += dt;
      if (p.age >= p.life) {
        // The particle moved in was already stepped, since the loop runs from the back, so it
        // isn't aged twice.
        p = particles_.back();
        particles_.pop_back();
        continue;
      }
      p.velocity += gravity * dt;
      p.position += p.velocity * dt;
    }
  }
  if (emitting_) {
    if (burstDue_) {
      burstDue_ = false;
      Emit(settings_.burst);
    }
    // A one-shot cycle pays only for the time left in it: with duration 1, 0.95 elapsed and dt
    // 0.1, a rate of 40 adds 2 particles, not 4.
    const float inCycle = settings_.loop ? dt : std::min(dt, std::max(0.0f, settings_.duration - cycleTime_));
    emitDebt_ += settings_.rate * inCycle;
    if (emitDebt_ >= 1.0f) {
      // Whole particles are emitted and the fraction is kept: 2.5 owed emits 2 and leaves 0.5. The
      // cap comes before the cast, as a float beyond int's range has no defined conversion.
      const float whole = std::floor(emitDebt_);
      emitDebt_ -= whole;
      Emit(static_cast<int>(std::min(whole, 1e6f)));
    }
    cycleTime_ += dt;
    // A long step may wrap several times: with duration 0.5, a cycleTime_ of 1.25 fires two bursts
    // and leaves 0.25. After 16 wraps the remaining time is dropped.
    for (int cycles = 0; emitting_ && cycleTime_ >= settings_.duration; ++cycles) {
      if (!settings_.loop) {
        emitting_ = false;
      } else if (cycles >= kMaxLoopCyclesPerStep) {
        cycleTime_ = 0.0f;
      } else {
        cycleTime_ -= settings_.duration;
        Emit(settings_.burst);
      }
    }
  }
  // A finished one-shot stays playing until its last particle dies.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleEffect::AppendDraws(DrawList& list) const {
  if (particles_.empty()) return;
  const Transform& t = transform();
  const glm::vec3 origin = t.position();
  const glm::quat rotation = t.rotation();
  for (const Particle& p : particles_) {
    const float f = std::clamp(p.age / p.life, 0.0f, 1.0f);
    BillboardDraw d;
    d.center = origin + rotation * p.position;
    const float size = p.size * (settings_.sizeOverLife.x + (settings_.sizeOverLife.y - settings_.sizeOverLife.x) * f);
    d.size = glm::vec2(size);
    d.color = settings_.colorStart + (settings_.colorEnd - settings_.colorStart) * f;
    d.blend = settings_.blend;
    list.billboards.push_back(d);
  }
}

}  // namespace plat
