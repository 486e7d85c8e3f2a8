#pragma once
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/fx/EffectRandom.h"
#include "platform/render/DrawList.h"
#include "platform/scene/Component.h"

namespace plat {

enum class EmitShape : unsigned char {
  Sphere,  // from inside a ball of `radius`, outwards
  Cone,    // from a disc of `radius` facing the object's +z, spreading by up to `angle` degrees
  Point,   // from the object's origin, in every direction
  Ring,    // evenly round a circle of `radius` in the object's xy plane, outwards within it
};

struct ParticleSettings {
  bool playOnActive = true;   // plays whenever its object becomes active
  bool loop = false;
  float duration = 1.0f;      // seconds of one emission cycle
  int burst = 0;              // particles at the start of each cycle
  float rate = 0.0f;          // particles per second during the cycle
  glm::vec2 lifetime{1.0f};   // min, max seconds
  glm::vec2 speed{1.0f};      // min, max units per second
  glm::vec2 size{0.1f};       // min, max world units
  glm::vec2 sizeOverLife{1.0f};  // size factor at birth, at death
  glm::vec4 colorStart{1.0f};
  glm::vec4 colorEnd{1.0f, 1.0f, 1.0f, 0.0f};
  float gravity = 0.0f;       // world units per second squared along world +y (negative falls)
  EmitShape shape = EmitShape::Sphere;
  float radius = 0.0f;
  float angle = 25.0f;
  Blend blend = Blend::Additive;
  int maxParticles = 64;      // the buffer, allocated once
};

// A CPU particle system. Particles live in the object's frame (position and rotation, not its
// scale), so an effect follows what it is attached to; gravity always pulls along world y.
//
// Play starts an emission cycle unless one is running or the effect is hidden (its object
// inactive or the component disabled: then it does nothing); Stop ends emission and lets the live
// particles finish; Clear removes the live particles. IsPlaying is true from Play until Stop, or
// until a non-looping effect has emitted its cycle and its last particle has died. Going inactive
// stops and clears it.
class ParticleEffect final : public Component {
 public:
  explicit ParticleEffect(const ParticleSettings& settings = {});
  ~ParticleEffect() override;

  void Play();
  void Stop();
  void Clear();
  bool IsPlaying() const { return playing_; }
  bool IsEmitting() const { return emitting_; }
  // Playing, or particles still alive. (IsAlive stays the component's own: not destroyed.)
  bool IsBusy() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const ParticleSettings& settings() const { return settings_; }

  // One simulation step (the effects phase calls it for active effects).
  void Simulate(float dt);
  void AppendDraws(DrawList& list) const;

  std::string TypeName() const override { return "ParticleEffect"; }
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Particle {
    glm::vec3 position;  // in the object's frame
    glm::vec3 velocity;
    float age;
    float life;
    float size;
  };
  void Emit(int count);

  ParticleSettings settings_;
  std::vector<Particle> particles_;
  EffectRandom random_;
  float cycleTime_ = 0.0f;
  float emitDebt_ = 0.0f;  // fractional particles owed by the rate
  bool playing_ = false;
  bool emitting_ = false;
  bool burstDue_ = false;
};

}  // namespace plat
