// The busiest treatment frame, built by hand at 750 x 1334: a furnished room, a lying customer,
// the hand, 20 needles of mixed levels, 15 flying coins, income texts, a merge burst, the tap
// effect and the HUD. Measures the renderer offscreen (each frame finished) and its CPU planning
// alone; the draw calls and triangles of the frame are reported as counters.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/gles/GlesRenderer.h"
#include "platform/gles/GlyphAtlas.h"
#include "platform/gles/OffscreenContext.h"
#include "platform/gles/Screenshot.h"
#include "platform/gles/ScenePlan.h"
#include "platform/gles/UiPlan.h"
#include "platform/log/Log.h"
#include "platform/render/RenderStore.h"

namespace {
constexpr int kW = 750, kH = 1334;

// A low-poly ellipsoid: the rounded parts of furniture and people.
std::shared_ptr<plat::MeshData> Blob(glm::vec3 size, glm::vec4 color, int segments, int rings) {
  auto mesh = std::make_shared<plat::MeshData>();
  plat::Primitive p;
  p.material.baseColor = color;
  for (int r = 0; r <= rings; ++r)
    for (int s = 0; s <= segments; ++s) {
      const float theta = 3.14159265f * static_cast<float>(r) / static_cast<float>(rings);
      const float phi = 6.2831853f * static_cast<float>(s) / static_cast<float>(segments);
      const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
      plat::Vertex v;
      v.position = n * size * 0.5f;
      v.normal = n;
      p.vertices.push_back(v);
    }
  const auto row = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r)
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      const std::uint32_t a = r * row + s, b = a + row;
      p.indices.insert(p.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  mesh->primitives.push_back(std::move(p));
  mesh->ComputeBounds();
  return mesh;
}

glm::mat4 At(glm::vec3 p, float turnDeg = 0.0f) {
  return glm::rotate(glm::translate(glm::mat4(1.0f), p), glm::radians(turnDeg), glm::vec3(0, 1, 0));
}

struct BusyFrame {
  plat::RenderStore store;
  plat::DrawList list;
  std::vector<std::string> texts;
  std::vector<std::pair<std::size_t, glm::mat4>> movers;  // the customer and the hand, as placed

  // The customer breathes and the hand works: they move every frame, the room does not.
  void Move(int frame) {
    const float t = static_cast<float>(frame);
    for (const auto& [draw, world] : movers)
      list.meshes[draw].world = glm::translate(world, glm::vec3(0.0f, 0.01f * std::sin(t * 0.3f), 0.02f * std::cos(t * 0.2f)));
  }

  BusyFrame() {
    list.viewport = {kW, kH};
    const glm::vec3 eye(0.0f, 4.2f, -3.2f);
    list.camera.view = glm::lookAtLH(eye, glm::vec3(0, 0.6f, 0.6f), glm::vec3(0, 1, 0));
    list.camera.projection = glm::perspectiveLH_NO(glm::radians(45.0f), float(kW) / kH, 0.1f, 60.0f);
    list.camera.position = eye;
    list.camera.valid = true;
    // The room: floor, three walls and 22 pieces of furniture, each its own mesh.
    auto add = [&](std::shared_ptr<plat::MeshData> m, glm::mat4 world, bool casts) {
      list.meshes.push_back({store.AddMesh(std::move(m)), world, glm::vec4(1), casts});
    };
    add(Blob({10, 0.1f, 10}, {0.8f, 0.65f, 0.5f, 1}, 4, 2), At({0, 0, 0}), false);
    add(Blob({10, 6, 0.2f}, {0.7f, 0.85f, 0.8f, 1}, 4, 2), At({0, 3, 4}), false);
    add(Blob({0.2f, 6, 10}, {0.7f, 0.85f, 0.8f, 1}, 4, 2), At({-4, 3, 0}), false);
    add(Blob({0.2f, 6, 10}, {0.7f, 0.85f, 0.8f, 1}, 4, 2), At({4, 3, 0}), false);
    for (int i = 0; i < 22; ++i) {
      const float a = static_cast<float>(i) * 0.29f;
      add(Blob({0.6f + 0.05f * i, 0.5f + 0.07f * (i % 5), 0.5f}, {0.5f + 0.02f * i, 0.6f, 0.7f - 0.02f * i, 1}, 12, 8),
          At({-3.2f + 0.3f * i, 0.4f, 3.0f - std::sin(a)}), true);
    }
    // The bed and the lying customer: 12 rigid parts.
    add(Blob({1.2f, 0.5f, 2.4f}, {0.95f, 0.95f, 0.97f, 1}, 16, 8), At({0, 0.4f, 0.6f}), true);
    const std::size_t firstMover = list.meshes.size();
    for (int i = 0; i < 12; ++i)
      add(Blob({0.35f, 0.25f, 0.4f}, {0.95f, 0.8f, 0.7f, 1}, 16, 12), At({-0.3f + 0.05f * i, 0.8f, 0.1f + 0.1f * i}), true);
    // The hand: 5 parts.
    for (int i = 0; i < 5; ++i)
      add(Blob({0.1f, 0.1f, 0.3f}, {0.95f, 0.8f, 0.7f, 1}, 12, 8), At({0.5f + 0.1f * i, 1.3f, 0.4f}), true);
    for (std::size_t i = firstMover; i < list.meshes.size(); ++i) movers.push_back({i, list.meshes[i].world});
    // 20 needles of levels 1 to 9: shaft and head per level, repeated.
    std::vector<plat::MeshId> shafts, heads;
    for (int level = 1; level <= 9; ++level) {
      shafts.push_back(store.AddMesh(Blob({0.02f, 0.2f + 0.02f * level, 0.02f}, {0.7f, 0.7f, 0.75f, 1}, 6, 2)));
      heads.push_back(store.AddMesh(Blob(glm::vec3(0.04f + 0.005f * level), {0.9f, 0.7f - 0.05f * level, 0.2f, 1}, 8, 6)));
    }
    for (int i = 0; i < 20; ++i) {
      const int level = (i * 7) % 9;
      const glm::mat4 w = At({-0.25f + 0.025f * i, 0.95f, 0.2f + 0.05f * (i % 6)});
      list.meshes.push_back({shafts[level], w, glm::vec4(1), true});
      list.meshes.push_back({heads[level], glm::translate(w, {0, 0.12f, 0}), glm::vec4(1), true});
    }
    // 15 coins in flight.
    const plat::MeshId coin = store.AddMesh(Blob({0.2f, 0.04f, 0.2f}, {1.0f, 0.8f, 0.2f, 1}, 16, 4));
    for (int i = 0; i < 15; ++i) list.meshes.push_back({coin, At({-1.0f + 0.14f * i, 1.5f + 0.05f * i, 0.0f}, 20.0f * i), glm::vec4(1), false});
    // The merge burst and the tap effect: 60 additive sparks, 20 soft puffs.
    for (int i = 0; i < 80; ++i) {
      plat::BillboardDraw b;
      const float a = 0.4f * static_cast<float>(i);
      b.center = {0.3f * std::cos(a), 1.2f + 0.01f * i, 0.5f + 0.3f * std::sin(a)};
      b.size = glm::vec2(0.08f + 0.002f * i);
      b.color = {1.0f, 0.9f, 0.5f, 0.8f};
      b.blend = i < 60 ? plat::Blend::Additive : plat::Blend::Alpha;
      list.billboards.push_back(b);
    }
    // Income texts rising over the needles.
    for (int i = 0; i < 8; ++i) {
      texts.push_back("+" + std::to_string(125 * (i + 1)));
    }
    for (int i = 0; i < 8; ++i) {
      plat::WorldTextDraw t;
      t.text = texts[i];
      t.position = {-0.4f + 0.1f * i, 1.3f + 0.05f * i, 0.3f};
      t.height = 0.12f;
      t.color = {1, 0.95f, 0.4f, 1};
      list.worldTexts.push_back(t);
    }
    // The HUD: top bar, money, three purchase buttons with prices and icons, boost and progress.
    auto sprite = std::make_shared<plat::Sprite>();
    sprite->width = sprite->height = 64;
    sprite->rgba.assign(64 * 64 * 4, 200);
    const plat::TextureId icons = store.AddTexture(sprite);
    auto quad = [&](glm::vec2 min, glm::vec2 max, glm::vec4 color, float radius, plat::TextureId image = {}) {
      plat::UiDraw d;
      d.min = min;
      d.max = max;
      d.color = color;
      d.cornerRadius = radius;
      d.texture = image;
      d.shadowOffset = {0, -6};
      d.shadowColor = {0, 0, 0, 0.3f};
      list.ui.push_back(d);
    };
    auto label = [&](std::string_view text, glm::vec2 min, glm::vec2 max, float px) {
      plat::UiDraw d;
      d.kind = plat::UiDraw::Kind::Text;
      d.text = text;
      d.min = min;
      d.max = max;
      d.fontPx = px;
      d.outline = {0.1f, 0.1f, 0.2f, 1};
      list.ui.push_back(d);
    };
    quad({0, 1234}, {750, 1334}, {1, 1, 1, 0.85f}, 0);
    quad({20, 1250}, {90, 1320}, {1, 1, 1, 1}, 35, icons);
    label("1.25M", {100, 1250}, {400, 1320}, 56);
    label("Needles 20/20", {420, 1250}, {740, 1320}, 32);
    for (int b = 0; b < 3; ++b) {
      const float x = 20.0f + 245.0f * b;
      quad({x, 40}, {x + 220, 200}, {0.2f, 0.55f, 0.95f, 1}, 28);
      quad({x + 20, 120}, {x + 80, 180}, {1, 1, 1, 1}, 0, icons);
      label(b == 0 ? "Add" : b == 1 ? "Merge" : "Income", {x, 120}, {x + 220, 190}, 38);
      label("12.5K", {x + 60, 50}, {x + 220, 110}, 40);
    }
    quad({20, 230}, {730, 260}, {0.9f, 0.9f, 0.9f, 1}, 15);
    quad({20, 230}, {500, 260}, {0.3f, 0.8f, 0.4f, 1}, 15);
    list.ui.back().fill = plat::UiDraw::Fill::Horizontal;
    list.ui.back().fillAmount = 0.6f;
    quad({600, 1100}, {730, 1200}, {1, 0.6f, 0.2f, 1}, 50);
    label("x3", {600, 1100}, {730, 1200}, 48);
    for (plat::UiDraw& d : list.ui) d.layer = d.kind == plat::UiDraw::Kind::Text ? 1 : 0;
  }
};

void BusyTreatmentFrame(benchmark::State& state, bool moving) {
  plat::Log::SetConsole(false);
  plat::OffscreenContext context;
  std::string error;
  if (!context.Open(error)) {
    state.SkipWithError(("no EGL: " + error).c_str());
    return;
  }
  {
    BusyFrame frame;
    plat::GlesRenderer::Options o;
    o.presentToWindow = false;
    o.finishFrames = true;
    o.store = &frame.store;
    o.samples = static_cast<int>(state.range(0));
    o.shadowMapSize = static_cast<int>(state.range(1));
    plat::GlesRenderer renderer(o);
    if (!renderer.Init(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    // CPU time of every thread (the software rasteriser draws on many), steadier than wall time
    // on a shared machine.
    auto cpuSeconds = [] {
      rusage u{};
      getrusage(RUSAGE_SELF, &u);
      return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
             static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    };
    const double cpuStart = cpuSeconds();
    int n = 0;
    for (auto _ : state) {
      if (moving) frame.Move(n++);
      renderer.BeginFrame(kW, kH);
      renderer.Submit(frame.list);
      renderer.EndFrame();
    }
    state.counters["all_threads_cpu_ms"] =
        (cpuSeconds() - cpuStart) * 1000.0 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const plat::RenderStats s = renderer.LastFrameStats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["mesh_draws"] = static_cast<double>(frame.list.meshes.size());
    state.counters["gl_errors"] = renderer.glErrorCount();
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    state.counters["peak_rss_mb"] = static_cast<double>(use.ru_maxrss) / 1024.0;
    if (const char* shot = std::getenv("CLINIC_BENCH_SHOT")) plat::SaveScreenshot(renderer, shot, error);
  }
}
void BM_BusyTreatmentFrame_Offscreen(benchmark::State& state) { BusyTreatmentFrame(state, false); }
void BM_BusyTreatmentFrame_Moving(benchmark::State& state) { BusyTreatmentFrame(state, true); }

// As the game draws (4 samples, a 1024 shadow map), and without each of the two; all standing,
// and with the customer and the hand moving (the shadow map's kept layer holds the rest).
BENCHMARK(BM_BusyTreatmentFrame_Offscreen)
    ->ArgNames({"samples", "shadow"})
    ->Args({4, 1024})
    ->Args({0, 1024})
    ->Args({4, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyTreatmentFrame_Moving)
    ->ArgNames({"samples", "shadow"})
    ->Args({4, 1024})
    ->Args({0, 1024})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

// The batching alone: what a frame costs the CPU before GL sees it; all standing (the merged
// stream is kept whole), and with the customer and the hand moving (their pieces are merged
// again, the others copied).
void BusyTreatmentPlanning(benchmark::State& state, bool moving) {
  BusyFrame frame;
  std::vector<std::unique_ptr<plat::PackedMesh>> packed;
  std::vector<plat::PlanMesh> meshes;
  for (const plat::MeshDraw& d : frame.list.meshes) {
    packed.push_back(std::make_unique<plat::PackedMesh>());
    plat::PackMesh(*frame.store.Mesh(d.mesh), *packed.back());
    meshes.push_back({packed.back().get(), static_cast<int>(d.mesh.index) - 1});
  }
  plat::ScenePlanner planner;
  plat::ScenePlan plan;
  plat::BillboardPlan billboards;
  plat::GlyphAtlas atlas;
  std::string error;
  atlas.Load(plat::GlyphAtlas::DefaultFontFile(), error);
  plat::UiPlanner ui;
  plat::UiPlan uiPlan;
  int n = 0;
  std::chrono::steady_clock::duration scene{};
  for (auto _ : state) {
    if (moving) frame.Move(n++);
    const auto start = std::chrono::steady_clock::now();
    planner.Plan(frame.list, meshes, 200, plan);
    scene += std::chrono::steady_clock::now() - start;
    plat::PlanBillboards(frame.list, billboards);
    ui.Plan(frame.list, atlas, glm::vec2(kW, kH), uiPlan);
    benchmark::DoNotOptimize(plan.vertices.data());
    benchmark::DoNotOptimize(uiPlan.vertices.data());
  }
  state.counters["scene_plan_us"] = std::chrono::duration<double, std::micro>(scene).count() /
                                    static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["merged_vertices"] = static_cast<double>(plan.vertices.size());
  state.counters["ui_vertices"] = static_cast<double>(uiPlan.vertices.size());
}
void BM_BusyTreatmentFrame_Planning(benchmark::State& state) { BusyTreatmentPlanning(state, false); }
void BM_BusyTreatmentFrame_PlanningMoving(benchmark::State& state) { BusyTreatmentPlanning(state, true); }
BENCHMARK(BM_BusyTreatmentFrame_Planning)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyTreatmentFrame_PlanningMoving)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
