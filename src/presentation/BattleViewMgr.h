#pragma once
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "frame/bus/Send.h"
#include "frame/bus/Singleton.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"

class BattleInfo;

// Shows the room of the current clinic scene and publishes its three anchors, the entry
// ("CreactPoint"), the waiting spot ("StandingPoint") and the exit ("EndPoint").
//
// The anchors are handles into the pooled room: stale once the room goes back to the pool,
// replaced at the next load. A room or anchor that is missing has been logged when the room was
// loaded; the placements below then stand in with the room's origin (the world's origin without
// a room), so a walk towards it still ends.
class BattleViewMgr : public Singleton<BattleViewMgr> {
 public:
  plat::Handle<plat::SceneObject> objScene;
  plat::Handle<plat::SceneObject> traCustomerIdlePoint;
  plat::Handle<plat::SceneObject> traCustomerCreactPoint;
  plat::Handle<plat::SceneObject> traCustomerEndPoint;
  BattleInfo* currentBattleInfo = nullptr;

  void Init();
  void InitSceneView();
  void InitMsg();
  void ClearMsg();
  void Clear();
  void Updata() {}
  void OnChangeScnen(const Payload& objs);

  // World placements of the anchors, with the fallback above.
  glm::vec3 CreactPointPosition() const;
  glm::vec3 IdlePointPosition() const;
  glm::quat IdlePointRotation() const;
  glm::vec3 EndPointPosition() const;
  glm::quat EndPointRotation() const;

 private:
  plat::Handle<plat::SceneObject> FindAnchor(const std::string& asset, const char* name) const;
  glm::vec3 PositionOf(const plat::Handle<plat::SceneObject>& anchor) const;
  glm::quat RotationOf(const plat::Handle<plat::SceneObject>& anchor) const;
};
