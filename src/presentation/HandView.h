#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/TweenHandle.h"
#include "presentation/NeedleView.h"

// The animated hand that puts every needle into the lying customer. One sequence at a time:
// from a home point off screen to the pin point, a small lift, the push, and back home. It is
// busy for the whole sequence; the callback of a sequence runs when the needle goes in.
//
// Bus message sent: SetHandSeate [] on every SetIsAnimatioHand call.
class HandView {
 public:
  static constexpr float kHomeX = 0.8f;
  static constexpr float kHomeY = 1.0f;
  static constexpr float kHomeZ = 0.25f;

  HandView() = default;
  explicit HandView(plat::SceneObject* obj);

  plat::Handle<plat::SceneObject> ItemGo;
  std::vector<plat::Handle<plat::SceneObject>> objNeedleList;
  plat::Handle<plat::SceneObject> objNeedle;
  bool isAnimatioHand = false;
  plat::TweenHandle tweener;

  // Carries a needle of `level` to `point` and pushes it in; `speed` (1 or 2) times the double
  // speed factor is the time scale of every movement.
  void SetAnimationEndTrigger(plat::Transform* point, int level, std::function<void()> m_event, float speed);
  // Fetches the merged needle `obj` (the hand gives it back to the pool once it holds it) and
  // pushes it into the pin point of `view`.
  void SetAnimationMergeTrigger(plat::SceneObject* obj, int level, const NeedleView& view,
                                std::function<void()> m_event);
  void RefNeedle(int level);
  void SetIsAnimatioHand(bool isShow);
  // Ends a sequence at any step: hidden, not busy, and neither its callback nor its later steps run.
  void Clear();

 private:
  enum class Stage : unsigned char { Idle, PlaceGo, PlaceLift, PlacePush, MergeFetch, MergeTop, MergeLift, MergePush, Return };

  // The world home point of a sequence: x = -0.8 or +0.8, each with chance 1/2.
  static glm::vec3 DrawHomePoint();
  static float DoubleSpeedFactor();
  // Records `movement` as the current one at this sequence's time scale; when it completes the
  // sequence goes on from `stage`, unless it was cleared meanwhile.
  void Start(plat::TweenHandle movement, Stage stage);
  void OnMovementDone();
  void Lift(Stage stage);
  void Push(Stage stage);
  void NeedleIn();
  // Back home; ends at once when the hand leaves the viewport.
  void GoHome();
  void CheckLeftView();
  // The pin point's position plus its up axis times `up`, read now (or as last seen).
  glm::vec3 PointPosition(float up);

  std::uint32_t sequence_ = 0;  // bumped by every sequence start and by Clear
  Stage stage_ = Stage::Idle;
  plat::Handle<plat::SceneObject> point_;
  glm::vec3 lastPoint_{0.0f};     // where the point was last seen, should it go away
  glm::vec3 lastUp_{0.0f, 1.0f, 0.0f};
  glm::vec3 home_{0.0f};
  glm::vec3 mergeTop_{0.0f};
  float timeScale_ = 1.0f;  // placement speed; 1 for a merge
  int level_ = 0;
  std::function<void()> event_;
  plat::Handle<plat::SceneObject> mergeObj_;  // the merged needle until the hand takes it
  std::optional<NeedleView> mergeView_;
};
