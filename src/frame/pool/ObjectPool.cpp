/*
 * Hands out scene objects by asset name and takes them back for reuse. A request tries the free
 * list of its name first, then copies the cached prefab, which the first miss loads. Giving an
 * object back files it under its current object name, so both directions must agree on that name.
 */
#include "frame/pool/ObjectPool.h"

#include "frame/assets/LocalAssetMgr.h"

namespace {
plat::SceneObject* OwnerOf(plat::Transform* t) { return t ? &t->sceneObject() : nullptr; }
}  // namespace

void ObjectPool::Init() { poolTrans = plat::SceneObject::Create("Pool")->handle(); }

plat::Transform* ObjectPool::PoolTrans() const {
  plat::SceneObject* root = poolTrans.get();
  return root ? &root->transform() : nullptr;
}

plat::SceneObject* ObjectPool::GetByKey(const std::string& path, const std::string& key,
                                        plat::Transform* parentTrans, bool isResetPos) {
  // Key "Coin" looks in the free list "Coin(Clone)".
  const std::string cloneName = key + "(Clone)";
  plat::SceneObject* parent = OwnerOf(parentTrans);
  plat::SceneObject* obj = nullptr;

  if (auto it = poolDic.find(cloneName); it != poolDic.end()) {
    auto& list = it->second;
    while (!list.empty() && !obj) {
      obj = list.front().get();  // null when it was destroyed while free
      list.erase(list.begin());
    }
    if (obj) obj->SetParent(parent, true);
  }

  if (!obj) {
    // The cache goes by key alone: once a key is loaded, the path of later requests is not looked
    // at.
    auto asset = GODic.find(key);
    if (asset == GODic.end()) {
      auto loaded = LocalAssetMgr::Load_Prefab(path.empty() ? key : path + "/" + key);
      if (!loaded) return nullptr;
      asset = GODic.emplace(key, std::move(loaded)).first;
    }
    obj = plat::Instantiate(*asset->second, parent);
    if (!obj) return nullptr;
  }

  // Recycle picks the list by object name; under another name the object would not be found again
  // for this key.
  obj->SetName(cloneName);
  if (isResetPos) {
    obj->transform().SetLocalPosition(glm::vec3(0.0f));
    obj->transform().SetLocalEulerAngles(glm::vec3(0.0f));
  }
  obj->SetActive(true);
  return obj;
}

plat::SceneObject* ObjectPool::Recycle(plat::SceneObject* o, bool isResetParent) {
  if (!o || !o->IsAlive()) return o;
  poolDic[o->name()].push_back(o->handle());
  if (isResetParent) o->SetParent(poolTrans.get(), true);
  o->SetActive(false);
  return o;
}

void ObjectPool::Clear() {
  poolDic.clear();
  GODic.clear();
}
