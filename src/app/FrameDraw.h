#pragma once
#include <functional>

#include "platform/render/DrawList.h"

namespace plat {
class Renderer;
}

// The stages in which a frame's draw list is filled, in this order. The scene's camera and mesh
// renderers are collected first by FrameDraw itself; the wiring adds the rest:
//   Effects: particles and trails (billboards), the rising income texts (world texts);
//   Ui:      the canvas layers (UI quads and texts).
enum class DrawStage { Effects, Ui };

using DrawCollector = std::function<void(plat::DrawList&)>;

class FrameDraw {
 public:
  // Collectors of one stage run in the order they were added. Tests reset them with the
  // singletons.
  static void AddCollector(DrawStage stage, DrawCollector collector);
  static void ClearCollectors();
  static std::size_t collectorCount();

  // Empties the list and fills it for one frame of the given drawable size.
  static void Fill(plat::DrawList& list, int width, int height);
  // Fill, then the renderer's BeginFrame, Submit and EndFrame.
  static void Draw(plat::Renderer& renderer, plat::DrawList& list, int width, int height);
};
