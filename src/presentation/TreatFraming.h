#pragma once
#include <span>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

// Where the treatment camera stands so that the patient's pin points fill the part of the screen
// the HUD leaves free.
namespace treat_framing {

// A part of the screen in viewport units (0..1 from the bottom-left).
struct ViewArea {
  float left = 0.0f;
  float right = 1.0f;
  float bottom = 0.0f;
  float top = 1.0f;
};

// Canvas units the HUD's top bar (money, needle count, progress) takes from the top of the canvas
// and its purchase tray from the bottom during a treatment.
constexpr float kHudTopUnits = 260.0f;
constexpr float kHudBottomUnits = 240.0f;
// Room kept between the outermost pin points and the area's edges, in viewport units: the whole
// back or face around the points stays in view too.
constexpr float kSideMargin = 0.07f;
constexpr float kBarMargin = 0.03f;

// The area between the top bar and the purchase tray on a screen of this many pixels.
ViewArea TreatArea(glm::vec2 screenPx);

// The camera position, for a camera turned by `rotation` with a vertical field of view of
// `fovDegrees` on a screen of `aspect` (width over height), closest to the points at which every
// point projects inside `area`, centred in it. The points' centroid when there are none.
glm::vec3 FramePoints(std::span<const glm::vec3> points, const glm::quat& rotation, float fovDegrees, float aspect,
                      const ViewArea& area);

}  // namespace treat_framing
