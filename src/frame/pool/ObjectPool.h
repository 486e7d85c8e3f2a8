#pragma once
#include <concepts>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "frame/bus/Singleton.h"
#include "frame/util/EnumNames.h"
#include "platform/resources/Prefab.h"
#include "platform/scene/SceneObject.h"

// What may name a pooled asset: text, an integer, or a game enumeration.
template <class K>
concept PoolName = std::convertible_to<const K&, std::string_view> ||
                   (std::integral<K> && !std::same_as<K, bool>) || std::is_enum_v<K>;

// The key of a pool name: text as it is, integers in decimal, enumerations by their name.
template <PoolName K>
std::string PoolKeyText(const K& name) {
  if constexpr (std::convertible_to<const K&, std::string_view>) {
    return std::string(std::string_view(name));
  } else if constexpr (std::is_enum_v<K>) {
    if constexpr (HasEnumNames<K>::value)
      if (const char* text = EnumToString(name)) return text;
    return std::to_string(static_cast<long long>(name));
  } else {
    return std::to_string(name);
  }
}

// Scene objects handed out by asset name: an asset is copied the first time, and objects given
// back are reused, oldest first, for later requests of the same name.
class ObjectPool : public Singleton<ObjectPool> {
 public:
  // Free objects under their object name, used front first. Handles, because a pooled object
  // can still be destroyed with its parent. Vectors, not deques: lists that keep their capacity
  // let objects come and go every frame without a heap allocation.
  std::map<std::string, std::vector<plat::Handle<plat::SceneObject>>> poolDic;
  // The loaded asset of each key, loaded once.
  std::map<std::string, std::shared_ptr<const plat::Prefab>> GODic;
  // The pool root "Pool": parent of free objects and the default parent of new ones.
  plat::Handle<plat::SceneObject> poolTrans;

  // Creates the pool root at the top of the scene.
  void Init();
  plat::Transform* PoolTrans() const;
  plat::Transform* GetTrans() const { return PoolTrans(); }

  template <PoolName K>
  plat::SceneObject* Get(const K& name, plat::Transform* parentTrans, bool isResetPos) {
    return GetByKey("", PoolKeyText(name), parentTrans, isResetPos);
  }
  template <PoolName K>
  plat::SceneObject* Get(const K& name, bool isResetPos) {
    return GetByKey("", PoolKeyText(name), PoolTrans(), isResetPos);
  }
  template <PoolName K>
  plat::SceneObject* Get(const std::string& path, const K& name, plat::Transform* parentTrans, bool isResetPos) {
    return GetByKey(path, PoolKeyText(name), parentTrans, isResetPos);
  }
  template <PoolName K>
  plat::SceneObject* Get(const std::string& path, const K& name, bool isResetPos) {
    return GetByKey(path, PoolKeyText(name), PoolTrans(), isResetPos);
  }
  // The object named key + "(Clone)": a free one re-parented keeping its world placement, or a
  // new copy of the asset at its own local placement under `parentTrans` (the scene top when
  // null). Nothing when the asset cannot be loaded: the loader has logged it and nothing is
  // kept, so a later request tries again.
  template <PoolName K>
  plat::SceneObject* GetGO(const std::string& path, const K& name, plat::Transform* parentTrans, bool isResetPos) {
    return GetByKey(path, PoolKeyText(name), parentTrans, isResetPos);
  }

  // Gives `o` back under its current name and deactivates it; with isResetParent it moves under
  // the pool root keeping its world placement, else it stays where it is.
  plat::SceneObject* Recycle(plat::SceneObject* o, bool isResetParent = true);
  // Forgets free objects and loaded assets; the objects themselves stay in the scene.
  void Clear();

 private:
  plat::SceneObject* GetByKey(const std::string& path, const std::string& key, plat::Transform* parentTrans,
                              bool isResetPos);
};
