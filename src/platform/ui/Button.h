#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/RectTransform.h"

namespace plat::ui {

// Calls its listeners when a press that started on it is released on it. Presses reach it
// through the graphics of its object and of its descendants (the topmost graphic under the
// pointer, then the nearest button at or above it).
//
// A listener is a target plus a method, equal when both are: adding one twice keeps one, and a
// binding made afresh removes the registered one. Plain functions get a token to remove them by.
// Listeners run in the order added. One may add or remove listeners (itself included) while the
// button calls them: a removed one no longer runs, an added one runs from the next click on.
class Button final : public Widget {
 public:
  struct ListenerToken {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
  };

  bool interactable = true;
  // Drawn scale while held down; 1 turns the press animation off.
  float pressScale = 0.94f;

  template <auto Method, class T>
  void AddListener(T* target) {
    AddBound(static_cast<void*>(target), &Invoke<T, Method>);
  }
  template <auto Method, class T>
  void RemoveListener(T* target) {
    RemoveBound(static_cast<void*>(target), &Invoke<T, Method>);
  }
  template <auto Method, class T>
  bool HasListener(T* target) const {
    return FindBound(static_cast<void*>(target), &Invoke<T, Method>) >= 0;
  }
  ListenerToken AddListener(std::function<void()> fn);
  void RemoveListener(ListenerToken token);
  void RemoveAllListeners();
  std::size_t listenerCount() const { return listeners_.size(); }

  // Calls every listener, as a completed tap does (interactable or not: the caller decides).
  void Click();
  // Hears every click of every button, before its listeners (the tap sound).
  static void SetClickObserver(std::function<void()> observer);
  // Interactable, enabled, active, and no fade group above turns interaction off.
  bool IsInteractableInHierarchy() const;

  // Held down by the pointer (the routing sets it).
  bool pressed() const { return pressed_; }
  void SetPressed(bool on) { pressed_ = on; }
  // 0 up .. 1 fully pressed: the press animation's progress.
  float pressAmount() const { return pressAmount_; }

  void Update() override;
  void OnDisable() override;
  std::string TypeName() const override { return "Button"; }

 private:
  using Thunk = void (*)(void* target);
  struct Listener {
    void* target = nullptr;
    Thunk thunk = nullptr;
    std::uint64_t token = 0;
    std::function<void()> fn;
  };
  template <class T, auto Method>
  static void Invoke(void* target) {
    (static_cast<T*>(target)->*Method)();
  }
  void AddBound(void* target, Thunk thunk);
  void RemoveBound(void* target, Thunk thunk);
  int FindBound(void* target, Thunk thunk) const;

  std::vector<Listener> listeners_;
  std::uint64_t nextToken_ = 1;
  bool pressed_ = false;
  float pressAmount_ = 0.0f;
};

}  // namespace plat::ui
