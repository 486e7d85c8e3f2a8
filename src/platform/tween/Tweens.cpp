#include "platform/tween/Tweens.h"

#include "platform/core/Time.h"
#include "platform/core/WorldReset.h"
#include "platform/tween/TweenPool.h"
#include "platform/tween/TweenRunner.h"

namespace plat {
namespace {
using detail::TweenPool;
using detail::TweenRecord;
using detail::TweenRunner;

constexpr Ease kFactoryEase = Ease::OutQuad;
Ease gDefaultEase = kFactoryEase;
bool gUpdating = false;
const ResetRegistration kReset{ResetStage::Motion, &Tweens::ResetForTests};

// Visits, in creation order, the active tweens that existed when the call began; callbacks
// may add more meanwhile (they wait for the next walk) or end any of them.
template <class Fn>
void ForEachExisting(Fn&& fn) {
  TweenPool& pool = TweenPool::Get();
  const std::size_t n = pool.orderSize();
  for (std::size_t k = 0; k < n; ++k)
    if (TweenRecord* r = pool.InOrder(k)) fn(*r);
}
}  // namespace

void Tweens::Update() {
  if (gUpdating) return;  // a callback calling Update would advance tweens twice this frame
  gUpdating = true;
  const float scaled = Time::deltaTime();
  const float unscaled = Time::unscaledDeltaTime();
  {
    TweenPool::Scope scope;
    ForEachExisting([&](TweenRecord& r) {
      if (!r.alive()) {
        TweenPool::Get().Retire(r);  // paused ones too, or they would hold their captures forever
      } else if (!r.paused) {
        TweenRunner::Advance(r, (r.realTime ? unscaled : scaled) * r.timeScale);
      }
    });
  }
  TweenPool::Get().Compact();
  gUpdating = false;
}

int Tweens::KillKey(const void* key, bool complete) {
  if (!key) return 0;
  int count = 0;
  TweenPool::Scope scope;
  ForEachExisting([&](TweenRecord& r) {
    if (r.key != key) return;
    ++count;
    TweenRunner::Finish(r, complete);
  });
  return count;
}

bool Tweens::IsTweeningKey(const void* key, bool onlyPlaying) {
  if (!key) return false;
  TweenPool& pool = TweenPool::Get();
  for (std::size_t k = 0; k < pool.orderSize(); ++k) {
    const TweenRecord* r = pool.InOrder(k);
    if (r && r->key == key && r->alive() && !(onlyPlaying && r->paused)) return true;
  }
  return false;
}

int Tweens::KillAll(bool complete) {
  int count = 0;
  TweenPool::Scope scope;
  ForEachExisting([&](TweenRecord& r) {
    ++count;
    TweenRunner::Finish(r, complete);
  });
  return count;
}

void Tweens::SetDefaultEase(Ease ease) { gDefaultEase = ease; }
Ease Tweens::DefaultEase() { return gDefaultEase; }

std::size_t Tweens::activeCount() { return TweenPool::Get().activeCount(); }

void Tweens::ResetForTests() {
  KillAll(false);
  gDefaultEase = kFactoryEase;
}

}  // namespace plat
