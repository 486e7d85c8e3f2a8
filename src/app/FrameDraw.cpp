/*
 * Builds one frame's draw list and passes it to the renderer. The scene is collected first, then
 * the registered collectors append to the same list, stage by stage.
 */
#include "app/FrameDraw.h"

#include <vector>

#include "frame/bus/Singleton.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneDraws.h"
#include "platform/scene/Scene.h"

namespace {
struct Entry {
  DrawStage stage;
  DrawCollector collect;
};
// A function-local static is built on first use, so registration does not depend on the
// initialisation order of other files.
std::vector<Entry>& Collectors() {
  static std::vector<Entry> list;
  return list;
}
}  // namespace

void FrameDraw::AddCollector(DrawStage stage, DrawCollector collector) {
  singleton_detail::RegisterResetter(&FrameDraw::ClearCollectors);
  Collectors().push_back({stage, std::move(collector)});
}

void FrameDraw::ClearCollectors() { Collectors().clear(); }
std::size_t FrameDraw::collectorCount() { return Collectors().size(); }

void FrameDraw::Fill(plat::DrawList& list, int width, int height) {
  list.Clear();
  list.viewport = {width, height};
  plat::CollectSceneDraws(plat::Scene::Current(), list);
  // Stage outranks registration order: adding Ui A, Effects B, Ui C runs B, A, C. A collector must
  // not add or clear collectors, as that would invalidate this iteration.
  for (DrawStage stage : {DrawStage::Effects, DrawStage::Ui})
    for (const Entry& e : Collectors())
      if (e.stage == stage) e.collect(list);
}

void FrameDraw::Draw(plat::Renderer& renderer, plat::DrawList& list, int width, int height) {
  Fill(list, width, height);
  renderer.BeginFrame(width, height);
  renderer.Submit(list);
  renderer.EndFrame();
}
