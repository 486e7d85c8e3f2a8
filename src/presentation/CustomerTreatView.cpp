/*
 * Runs the lying customer of a treatment. SetData copies the pin points from the model's
 * CustomerDataProxy, hides them and picks an idle variant; GetNeedlePoint then moves handles one
 * by one from the free list to the handed-out list, and HitAnimator triggers the reaction. Without
 * a model the lists stay empty and the animator calls do nothing.
 */
#include "presentation/CustomerTreatView.h"

#include "frame/pool/ObjectPool.h"
#include "frame/util/ToolMgr.h"
#include "platform/log/Log.h"
#include "platform/tween/Tweens.h"
#include "simulation/BattleMgr.h"

CustomerTreatView::CustomerTreatView(plat::SceneObject* obj) {
  if (!obj) return;
  ItemGo = obj->handle();
  if (CustomerDataProxy* proxy = obj->GetComponent<CustomerDataProxy>()) dataProxy = proxy->HandleAs(proxy);
  else plat::Log::Error("CustomerTreatView: model " + obj->name() + " has no CustomerDataProxy; it offers no pin points");
  if (plat::Animator* a = obj->GetComponent<plat::Animator>()) animator = a->HandleAs(a);
  else plat::Log::Error("CustomerTreatView: model " + obj->name() + " has no Animator");
}

void CustomerTreatView::SetData(const CustomerInfo& info) {
  customerInfo = info;
  sceneType = BattleMgr::Instance().GetCurrentBattleInfo().sceneType;
  NeedleObjList.clear();
  deleNeedleObjList.clear();
  // A copy, so handing out points leaves the proxy's list whole for the next treatment that gets
  // this pooled model.
  if (CustomerDataProxy* proxy = dataProxy.get()) NeedleObjList = proxy->GetNeedleObjList();
  for (const auto& point : NeedleObjList)
    if (plat::SceneObject* p = point.get()) p->SetActive(false);
  IdleAniamtor();
}

void CustomerTreatView::IdleAniamtor() {
  const int random = ToolMgr::Instance().RangeWithMax(0, 9);
  plat::Animator* a = animator.get();
  if (!a) return;
  a->SetInteger("Random", random);
  a->SetInteger("SceneType", static_cast<int>(sceneType));
}

plat::SceneObject* CustomerTreatView::GetNeedlePoint() {
  // Points destroyed with their model are dropped, never handed out.
  std::erase_if(NeedleObjList, [](const plat::Handle<plat::SceneObject>& h) { return !h.IsAlive(); });
  if (NeedleObjList.empty()) return nullptr;
  const int count = static_cast<int>(NeedleObjList.size());
  // The upper bound must be exclusive here: with 4 points the valid indices are 0 to 3.
  const int i = ToolMgr::Instance().Range(0, count);
  plat::Handle<plat::SceneObject> point = NeedleObjList[static_cast<std::size_t>(i)];
  NeedleObjList.erase(NeedleObjList.begin() + i);
  deleNeedleObjList.push_back(point);
  // The point is not switched back on after SetData hid it; that is left to the caller.
  return point.get();
}

void CustomerTreatView::HitAnimator() {
  const bool face = sceneType == ::SceneType::Face;
  const int random = face ? ToolMgr::Instance().RangeWithMax(0, 9) : 0;
  plat::Animator* a = animator.get();
  if (!a) return;
  // Face gets a new variant from 0 to 9 with each hit; otherwise Random keeps the value
  // IdleAniamtor gave it.
  if (face) a->SetInteger("Random", random);
  a->SetTrigger("Tite");
  a->SetInteger("SceneType", static_cast<int>(sceneType));
}

void CustomerTreatView::Clear() {
  if (plat::SceneObject* obj = ItemGo.get()) {
    plat::Tweens::Kill(obj);
    ObjectPool::Instance().Recycle(obj, false);
  }
  ItemGo.Reset();
  customerInfo.reset();
  NeedleObjList.clear();
  deleNeedleObjList.clear();
}
