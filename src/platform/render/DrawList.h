#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/RenderIds.h"

namespace plat {

// What one frame draws, filled by the scene and the UI and handed to a renderer. Vectors are
// cleared, not freed, between frames, and texts are views into the widgets' own strings (valid
// until the frame ends), so a steady frame allocates nothing.
enum class Blend : std::uint8_t { Alpha, Additive };

struct CameraView {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 position{0.0f};
  glm::vec3 forward{0.0f, 0.0f, 1.0f};
  bool valid = false;
};

struct MeshDraw {
  MeshId mesh;
  glm::mat4 world{1.0f};
  glm::vec4 tint{1.0f};  // multiplies the material's base colour; alpha below 1 blends
  bool castsShadow = true;
};

// A camera-facing quad: particles and trail segments.
struct BillboardDraw {
  glm::vec3 center{0.0f};
  glm::vec2 size{1.0f};
  float rotationDeg = 0.0f;
  glm::vec4 color{1.0f};
  TextureId texture;  // none: a soft round dot
  Blend blend = Blend::Additive;
};

enum class TextAlign : std::uint8_t { Left, Center, Right };

// Text placed in the world (the rising income texts), drawn facing the camera.
struct WorldTextDraw {
  std::string_view text;
  glm::vec3 position{0.0f};
  float height = 0.3f;  // world units of one line
  glm::vec4 color{1.0f};
  glm::vec4 outline{0.0f, 0.0f, 0.0f, 1.0f};
};

// One UI element in draw order. Rectangles are in drawable pixels, origin bottom-left.
struct UiDraw {
  enum class Kind : std::uint8_t { Quad, Text };
  enum class Fill : std::uint8_t { None, Horizontal, Vertical, Radial };
  Kind kind = Kind::Quad;
  std::uint8_t layer = 0;  // canvas layer, drawn in increasing order
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  float rotationDeg = 0.0f;  // counter-clockwise about the rectangle's centre
  glm::vec4 color{1.0f};
  // Quad
  TextureId texture;
  glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  // u0, v0, u1, v1 with v from the top of the image
  Fill fill = Fill::None;
  float fillAmount = 1.0f;
  float cornerRadius = 0.0f;  // pixels
  // Horizontal fills from the left, vertical from the bottom, radial clockwise from the top.
  glm::vec2 shadowOffset{0.0f};
  glm::vec4 shadowColor{0.0f};  // alpha 0: no shadow (quads and texts)
  float shadowBlur = -1.0f;     // pixels; below 0: soft in proportion to the offset
  // Text: laid out inside [min, max]
  std::string_view text;
  float fontPx = 0.0f;
  TextAlign align = TextAlign::Center;
  bool bold = true;
  glm::vec4 outline{0.0f};  // alpha 0: none
  float outlineWidth = 0.0f;  // pixels; 0: a tenth of the font size
  bool fit = false;           // a line wider than [min, max] is drawn smaller, not beyond it
};

struct DrawList {
  glm::ivec2 viewport{0};  // drawable pixels
  glm::vec4 clearColor{0.93f, 0.95f, 0.94f, 1.0f};
  CameraView camera;
  std::vector<MeshDraw> meshes;
  std::vector<BillboardDraw> billboards;
  std::vector<WorldTextDraw> worldTexts;
  std::vector<UiDraw> ui;

  void Clear() {
    camera = CameraView{};
    meshes.clear();
    billboards.clear();
    worldTexts.clear();
    ui.clear();
  }
};

}  // namespace plat
