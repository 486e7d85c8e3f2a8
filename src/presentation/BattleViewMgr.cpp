/*
 * Takes the current battle's room from the object pool and finds three anchors in it, at Init and
 * again on each ChangeScnen message. Placement queries resolve the stored handles when called,
 * falling back from anchor to room to world origin. Clear only drops the message registration; the
 * room and its handles stay as they are.
 */
#include "presentation/BattleViewMgr.h"

#include "frame/pool/ObjectPool.h"
#include "frame/util/Util.h"
#include "platform/log/Log.h"
#include "simulation/BattleMgr.h"

namespace {
constexpr const char* kRoomFolder = "Scene";
}  // namespace

void BattleViewMgr::Init() {
  InitSceneView();
  InitMsg();
}

void BattleViewMgr::InitSceneView() {
  if (plat::SceneObject* old = objScene.get()) ObjectPool::Instance().Recycle(old, false);
  // All handles are emptied before the load, so the early return on a failed load leaves none of
  // them on the previous room.
  objScene.Reset();
  traCustomerIdlePoint.Reset();
  traCustomerCreactPoint.Reset();
  traCustomerEndPoint.Reset();

  currentBattleInfo = &BattleMgr::Instance().GetCurrentBattleInfo();
  const std::string asset = std::string(kRoomFolder) + "/" + currentBattleInfo->name;
  plat::SceneObject* room = ObjectPool::Instance().Get(kRoomFolder, currentBattleInfo->name, false);
  if (!room) {
    plat::Log::Error("BattleViewMgr: room " + asset + " could not be loaded; customers walk about the world origin");
    return;
  }
  objScene = room->handle();
  traCustomerIdlePoint = FindAnchor(asset, "StandingPoint");
  traCustomerCreactPoint = FindAnchor(asset, "CreactPoint");
  traCustomerEndPoint = FindAnchor(asset, "EndPoint");
}

// Searches under objScene, so that handle has to be set first. A miss returns an empty handle,
// which the placement queries accept.
plat::Handle<plat::SceneObject> BattleViewMgr::FindAnchor(const std::string& asset, const char* name) const {
  plat::SceneObject* anchor = Util::GetChildControl<plat::SceneObject>(objScene.get(), name);
  if (!anchor) {
    plat::Log::Error("BattleViewMgr: room " + asset + " has no anchor \"" + name + "\"; the room's origin stands in");
    return {};
  }
  return anchor->handle();
}

void BattleViewMgr::InitMsg() {
  Send::RegisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&BattleViewMgr::OnChangeScnen>(this));
}

void BattleViewMgr::ClearMsg() {
  Send::UnregisterMsg(SendType::ChangeScnen, BroadcastCallBack::Bind<&BattleViewMgr::OnChangeScnen>(this));
}

void BattleViewMgr::Clear() { ClearMsg(); }

void BattleViewMgr::OnChangeScnen(const Payload&) { InitSceneView(); }

// With a room at (2, 0, 0) and no exit anchor, EndPointPosition gives (2, 0, 0).
glm::vec3 BattleViewMgr::PositionOf(const plat::Handle<plat::SceneObject>& anchor) const {
  if (plat::SceneObject* a = anchor.get()) return a->transform().position();
  if (plat::SceneObject* room = objScene.get()) return room->transform().position();
  return glm::vec3(0.0f);
}

glm::quat BattleViewMgr::RotationOf(const plat::Handle<plat::SceneObject>& anchor) const {
  if (plat::SceneObject* a = anchor.get()) return a->transform().rotation();
  if (plat::SceneObject* room = objScene.get()) return room->transform().rotation();
  // The quaternion constructor takes w first, so this is the identity rotation.
  return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

glm::vec3 BattleViewMgr::CreactPointPosition() const { return PositionOf(traCustomerCreactPoint); }
glm::vec3 BattleViewMgr::IdlePointPosition() const { return PositionOf(traCustomerIdlePoint); }
glm::quat BattleViewMgr::IdlePointRotation() const { return RotationOf(traCustomerIdlePoint); }
glm::vec3 BattleViewMgr::EndPointPosition() const { return PositionOf(traCustomerEndPoint); }
glm::quat BattleViewMgr::EndPointRotation() const { return RotationOf(traCustomerEndPoint); }
