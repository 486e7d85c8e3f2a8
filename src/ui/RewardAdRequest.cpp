#include "ui/RewardAdRequest.h"

#include <string>
#include <utility>

#include "platform/log/Log.h"
#include "simulation/MyAdManager.h"
#include "ui/NimboMsgTipWindow.h"

RewardAdRequest::RewardAdRequest() : state_(std::make_shared<State>()) {}

bool RewardAdRequest::Show(AdType type, std::function<void()> grant) {
  const char* name = EnumToString(type);
  if (state_->pending) {
    plat::Log::Info(std::string("Ad ") + (name ? name : "?") + " is still playing; the tap waits for it");
    return false;
  }
  if (!MyAdManager::IsRewardADReady()) {
    if (NimboMsgTipWindow* tip = NimboMsgTipWindow::InstanceOrReport()) tip->ShowNoAdTip();
    return false;
  }
  state_->pending = true;
  const std::uint64_t serial = ++state_->serial;
  std::weak_ptr<State> weak = state_;
  // Frees the request when the last copy of the success callback goes uncalled: an ad closed
  // before its reward is dropped by the layer without a word, and must not lock the buttons.
  auto release = std::shared_ptr<void>(nullptr, [weak, serial](void*) {
    auto s = weak.lock();
    if (s && s->serial == serial) s->pending = false;
  });
  auto done = [weak, serial, release, grant = std::move(grant)] {
    auto s = weak.lock();
    if (!s || !s->pending || s->serial != serial) return;
    s->pending = false;
    if (grant) grant();
  };
  // Grants nothing; only lets the next tap ask again.
  auto failed = [weak, serial] {
    auto s = weak.lock();
    if (s && s->serial == serial) s->pending = false;
  };
  MyAdManager::ShowRewardAD(type, std::move(done), std::move(failed));
  return true;
}
