#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace plat {

struct AnimationClip;

// What an animator takes its clips from: a component on the same object (the loaded model).
// Component types implement it next to their Component base.
class AnimationClipSource {
 public:
  virtual ~AnimationClipSource() = default;
  // The clip of that name, or nothing.
  virtual std::shared_ptr<const AnimationClip> FindClip(std::string_view name) const = 0;
  // False when the source itself failed to load (it has said so), so missing clips are no news.
  virtual bool clipsLoaded() const = 0;
  // Names the source in messages, e.g. "models/Idle_Man_A_A.glb".
  virtual std::string clipSourceName() const = 0;
};

}  // namespace plat
