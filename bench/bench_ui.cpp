/*
 * Measures two per-frame costs of the UI on a synthetic screen: collecting its draw list and
 * routing a tap to a button. Both benchmarks first build the same object tree in the current
 * scene, which is global, so the builder clears it beforehand and each benchmark clears it again
 * at the end. The draw benchmark also reports heap allocations per frame, and the tap benchmark
 * checks that its clicks arrived.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>

#include "platform/render/DrawList.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasLayer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiRoot.h"

#include "../tests/support/HeapCounter.h"

using namespace plat;
using namespace plat::ui;

namespace {
// Both anchors are set to the same point, so the box does not stretch with its parent: size is its
// full extent and pos is the local position. Callers that want stretching call SetStretch
// afterwards, as the main window does.
SceneObject* Box(SceneObject* parent, const std::string& name, glm::vec2 size, glm::vec2 pos, glm::vec2 anchor) {
  SceneObject* o = SceneObject::Create(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = anchor;
  rt->sizeDelta = size;
  o->transform().SetLocalPosition({pos.x, pos.y, 0});
  return o;
}

// A HUD-sized screen: a top bar with counters, three purchase buttons with faces, shadows, prices
// and badges, a progress bar, nine needle pictures, and two closed windows of 40 objects each
// (inactive, so walked past), and 15 flying coins. About 150 objects, 43 of them drawn.
SceneObject* BuildHud() {
  Scene::Current().Clear();
  // A fixed screen size keeps the layout, and so the measured work, the same on every run.
  UiRoot::SetScreenSize({1080, 1920});
  SceneObject* root = SceneObject::Create("UIRoot");
  root->AddComponent<UiRoot>();
  SceneObject* layers[4];
  for (int i = 0; i < 4; ++i) {
    layers[i] = SceneObject::Create("Layer" + std::to_string(i), root);
    layers[i]->AddComponent<RectTransform>()->SetStretch();
    // The layers get sort orders 0, 100, 200 and 300; the HUD sits in the first and the coins in
    // the last.
    layers[i]->AddComponent<CanvasLayer>()->sortOrder = i * 100;
  }
  SceneObject* hud = Box(layers[0], "Win_MainWindow", {0, 0}, {0, 0}, {0.5f, 0.5f});
  hud->GetComponent<RectTransform>()->SetStretch();
  SceneObject* top = Box(hud, "MainTop", {700, 120}, {0, -80}, {0.5f, 1.0f});
  top->AddComponent<Image>()->cornerRadius = 24;
  for (int i = 0; i < 3; ++i) {
    // The counters stand at x = -220, 0 and 220, so boxes 200 wide leave gaps of 20.
    SceneObject* counter = Box(top, "Counter" + std::to_string(i), {200, 80}, {-220.0f + 220 * i, 0}, {0.5f, 0.5f});
    counter->AddComponent<Image>()->cornerRadius = 40;
    Box(counter, "Icon", {60, 60}, {-60, 0}, {0.5f, 0.5f})->AddComponent<Image>();
    Box(counter, "Label", {120, 60}, {30, 0}, {0.5f, 0.5f})->AddComponent<Text>()->SetText("123.4K");
  }
  SceneObject* bottom = Box(hud, "MainBottom", {750, 260}, {0, 160}, {0.5f, 0.0f});
  for (int i = 0; i < 3; ++i) {
    SceneObject* group = Box(bottom, "Group" + std::to_string(i), {220, 220}, {-240.0f + 240 * i, 0}, {0.5f, 0.5f});
    SceneObject* bg = Box(group, "imgBG", {220, 120}, {0, -40}, {0.5f, 0.5f});
    // Fully transparent: this object carries the button, while the face below it supplies the
    // visible picture.
    bg->AddComponent<Image>()->color.a = 0;
    bg->AddComponent<Button>();
    SceneObject* face = Box(bg, "imgBtn", {220, 120}, {0, 0}, {0.5f, 0.5f});
    face->AddComponent<Image>()->cornerRadius = 30;
    face->AddComponent<Shadow>();
    auto* price = Box(bg, "txtPrice", {200, 60}, {0, -20}, {0.5f, 0.5f})->AddComponent<Text>();
    price->SetText("1.23M");
    price->outline = {0, 0, 0, 1};
    Box(bg, "Coin", {40, 40}, {-80, -20}, {0.5f, 0.5f})->AddComponent<Image>();
    Box(group, "Title", {200, 50}, {0, 70}, {0.5f, 0.5f})->AddComponent<Text>()->SetText("Add");
    SceneObject* ad = Box(group, "imgAd", {60, 60}, {90, 90}, {0.5f, 0.5f});
    ad->AddComponent<Image>();
    ad->AddComponent<Button>();
  }
  SceneObject* progress = Box(hud, "Progress", {600, 40}, {0, -220}, {0.5f, 1.0f});
  progress->AddComponent<Image>();
  auto* fill = Box(progress, "fill", {600, 40}, {0, 0}, {0.5f, 0.5f})->AddComponent<Image>();
  fill->fillMethod = FillMethod::Horizontal;
  // The fill covers 240 of the bar's 600 units.
  fill->SetFillAmount(0.4f);
  SceneObject* needles = Box(hud, "Needle", {120, 120}, {100, -330}, {0.0f, 1.0f});
  for (int i = 0; i < 9; ++i) {
    SceneObject* pic = Box(needles, "Needle_" + std::to_string(i + 1), {100, 100}, {0, 0}, {0.5f, 0.5f});
    pic->AddComponent<Image>();
    // Leaves just Needle_4 active.
    pic->SetActive(i == 3);
  }
  for (int w = 0; w < 2; ++w) {
    SceneObject* win = Box(layers[1], "Win_Closed" + std::to_string(w), {0, 0}, {0, 0}, {0.5f, 0.5f});
    for (int i = 0; i < 40; ++i) Box(win, "Part", {50, 50}, {0, 0}, {0.5f, 0.5f})->AddComponent<Image>();
    // Switching off the window is enough; its 40 parts need no change of their own.
    win->SetActive(false);
  }
  for (int i = 0; i < 15; ++i) {
    auto* t = Box(layers[3], "Coin" + std::to_string(i), {48, 48}, {i * 10.0f, 0}, {0.5f, 0.5f})->AddComponent<Image>();
    t->cornerRadius = 24;
  }
  // Pictures and texts that show: 10 in the top bar, 15 in the three groups, 2 in the progress
  // bar, 1 needle and 15 coins, which makes 43. The transparent button backgrounds are not in that
  // sum.
  return root;
}
}  // namespace

// One frame's UI draw list for the HUD: layout, fade groups and every draw entry.
static void BM_UiCollectHud(benchmark::State& state) {
  BuildHud();
  DrawList list;
  // Two collections run before the allocation count is read, so that one-time work and the growth
  // of the list do not show up as a cost of each frame.
  CollectUiDraws(list);
  list.ui.clear();
  CollectUiDraws(list);
  const long long before = heap_counter::allocations.load();
  for (auto _ : state) {
    list.ui.clear();
    CollectUiDraws(list);
    benchmark::DoNotOptimize(list.ui.data());
  }
  state.counters["draws"] = static_cast<double>(list.ui.size());
  // kAvgIterations divides the total by the iterations: 2,000 allocations over 1,000 frames would
  // show as 2.
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(heap_counter::allocations.load() - before), benchmark::Counter::kAvgIterations);
  Scene::Current().Clear();
}
BENCHMARK(BM_UiCollectHud)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// One tap on a purchase button: press and release, each routed to the topmost target.
static void BM_UiTap(benchmark::State& state) {
  SceneObject* root = BuildHud();
  UiRect px;
  // The path has to match the names given in BuildHud; Group1 is the middle purchase button. The
  // rectangle is worked out once, outside the timed loop.
  root->GetComponent<UiRoot>()->ScreenRect(*root->Find("Layer0/Win_MainWindow/MainBottom/Group1/imgBG"), px);
  const glm::vec2 at = px.center();
  int clicks = 0;
  root->Find("Layer0/Win_MainWindow/MainBottom/Group1/imgBG")->GetComponent<Button>()->AddListener([&] { ++clicks; });
  for (auto _ : state) {
    UiInput::BeginFrame();
    UiInput::Press(at);
    UiInput::Release(at);
  }
  // Shows 1 if the number of clicks equals the number of taps, otherwise 0. As only aggregates are
  // reported, a mean below 1 tells that at least one repetition lost or gained clicks.
  state.counters["clicks"] = clicks == static_cast<int>(state.iterations()) ? 1 : 0;
  UiInput::ResetForTests();
  Scene::Current().Clear();
}
BENCHMARK(BM_UiTap)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
