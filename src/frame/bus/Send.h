#pragma once
#include <any>
#include <unordered_map>
#include <vector>

#include "frame/bus/SendType.h"
#include "frame/bus/Singleton.h"

// Payload of a message: each value boxed as its exact type; the sender fixes the layout.
using Payload = std::vector<std::any>;

namespace detail {
// The class that declares a member: `&Derived::On` of a method declared in Base names Base.
template <class M>
struct MemberClass;
template <class R, class C>
struct MemberClass<R C::*> {
  using type = C;
};
}  // namespace detail

// A handler: one target object plus one method. Two handlers made separately from the same
// object and method are equal, so removal finds the registered one. The target is kept as the
// class that declares the method, whatever class `this` had where the handler was made, so a
// handler made in a base-class method equals one made in a derived-class method.
class BroadcastCallBack {
 public:
  using Thunk = void (*)(void* target, const Payload& objs);

  BroadcastCallBack() = default;
  BroadcastCallBack(void* target, Thunk thunk) : target_(target), thunk_(thunk) {}

  template <auto Method>
  static BroadcastCallBack Bind(typename detail::MemberClass<decltype(Method)>::type* target) {
    return BroadcastCallBack(static_cast<void*>(target), &Invoke<Method>);
  }

  void operator()(const Payload& objs) const { thunk_(target_, objs); }
  bool operator==(const BroadcastCallBack& o) const { return target_ == o.target_ && thunk_ == o.thunk_; }
  explicit operator bool() const { return thunk_ != nullptr; }

 private:
  template <auto Method>
  static void Invoke(void* target, const Payload& objs) {
    using C = typename detail::MemberClass<decltype(Method)>::type;
    (static_cast<C*>(target)->*Method)(objs);
  }
  void* target_ = nullptr;
  Thunk thunk_ = nullptr;
};

// Broadcast bus keyed by T. Dispatch walks the live list by index, so handlers registered during
// a dispatch run later in it, and removals shift the entries behind.
template <class T, class K>
class BaseSend : public Singleton<K> {
 public:
  void BaseRegisterMsg(T type, const BroadcastCallBack& cb) {
    auto& list = broadcastTable[type];
    for (const auto& e : list)
      if (e == cb) return;
    list.push_back(cb);
  }
  void BaseUnregisterMsg(T type, const BroadcastCallBack& cb) {
    auto it = broadcastTable.find(type);
    if (it == broadcastTable.end()) return;
    auto& list = it->second;
    for (auto e = list.begin(); e != list.end(); ++e)
      if (*e == cb) {
        list.erase(e);
        return;
      }
  }
  void BaseSendMsg(T type, const Payload& objs) {
    auto it = broadcastTable.find(type);
    if (it == broadcastTable.end()) return;
    // Node-based map: the list stays put even when handlers register other ids.
    std::vector<BroadcastCallBack>& list = it->second;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const BroadcastCallBack cb = list[i];  // a copy: the list may grow under the call
      cb(objs);
    }
  }
  std::size_t HandlerCount(T type) const {
    auto it = broadcastTable.find(type);
    return it == broadcastTable.end() ? 0 : it->second.size();
  }
  bool HasList(T type) const { return broadcastTable.count(type) != 0; }

  std::unordered_map<T, std::vector<BroadcastCallBack>> broadcastTable;
};

// The game's bus.
class Send : public BaseSend<SendType, Send> {
 public:
  static void RegisterMsg(SendType type, const BroadcastCallBack& cb) { Instance().BaseRegisterMsg(type, cb); }
  static void UnregisterMsg(SendType type, const BroadcastCallBack& cb) { Instance().BaseUnregisterMsg(type, cb); }
  static void SendMsg(SendType type, const Payload& objs = {}) { Instance().BaseSendMsg(type, objs); }
};

// Reads payload element i as exactly type V (the sender's layout); throws std::bad_any_cast if not.
template <class V>
V PayloadAt(const Payload& objs, std::size_t i) {
  return std::any_cast<V>(objs.at(i));
}
