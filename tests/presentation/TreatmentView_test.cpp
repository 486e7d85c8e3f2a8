// What a player sees of the patient during a treatment, measured on the shipped assets: the
// camera frames every pin point between the HUD's bars, and the needles stand on the skin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "frame/pool/ObjectPool.h"
#include "platform/anim/Animator.h"
#include "platform/fx/Effects.h"
#include "platform/fx/WorldText.h"
#include "platform/log/Log.h"
#include "platform/model/Model.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderStore.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/resources/Resources.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiRoot.h"
#include "presentation/CameraViewMgr.h"
#include "presentation/CustomerDataProxy.h"
#include "presentation/CustomerViewMgr.h"
#include "presentation/HandView.h"
#include "presentation/PresentationComponents.h"
#include "simulation/CustomerInfo.h"
#include "support/FreshWorld.h"

namespace {

// Path from a model's root to its head node, used both to place the head and to read the mesh
// drawn on it.
constexpr const char* kHead = "ROOT/TP/TP Pelvis/TP Spine/TP Spine1/TP Spine2/TP Neck/TP Head";

// The environment variable overrides the folder fixed at build time; a variable set to nothing
// counts as unset.
std::string AssetRoot() {
  if (const char* dir = std::getenv("CLINIC_TEST_ASSETS"); dir && *dir) return dir;
  return CLINIC_ASSETS_DIR;
}

struct LyingModel {
  std::string name;
  ::SceneType type;
};

// Every lying model a treatment can show: the two face-down ones of the back clinic (their hair
// is a child per style) and the 28 looks of the face clinic.
std::vector<LyingModel> AllLyingModels() {
  // 2 back models plus 2 sexes * 2 clothings * 7 hairstyles make 30, the number the framing test
  // asserts.
  std::vector<LyingModel> out;
  for (SexState s : {SexState::Man, SexState::Women})
    out.push_back({CustomerViewMgr::SleepModelName(CustomerInfo(s, Hairstyle::A, Clothing::A), ::SceneType::Back),
                   ::SceneType::Back});
  for (SexState s : {SexState::Man, SexState::Women})
    for (Clothing c : {Clothing::A, Clothing::B})
      for (int h = 0; h < 7; ++h)
        out.push_back({CustomerViewMgr::SleepModelName(CustomerInfo(s, static_cast<Hairstyle>(h), c), ::SceneType::Face),
                       ::SceneType::Face});
  return out;
}

class TreatmentViewTest : public FreshWorldTest {
 protected:
  // The asset root and the component types are set before the pool is initialised, so any prefab
  // it loads can be found and built.
  void SetUp() override {
    plat::Resources::SetRoot(AssetRoot());
    plat::ComponentRegistry& registry = plat::ComponentRegistry::Main();
    plat::RegisterModelComponents(registry);
    plat::RegisterAnimatorComponents(registry);
    plat::RegisterEffectComponents(registry);
    plat::RegisterCameraComponent(registry);
    RegisterPresentationComponents(registry);
    ObjectPool::Instance().Init();
  }
  // A captured line of any level but Info fails the test, even when all its measurements pass.
  void TearDown() override {
    for (const auto& line : log.Lines())
      if (line.level != plat::LogLevel::Info) ADD_FAILURE() << "log: " << line.text;
  }

  // The model as the customer views take it from the pool, and its pin points in the world.
  static plat::SceneObject* Lying(const LyingModel& m, std::vector<glm::vec3>& pins) {
    // The caller hands the model back with Recycle once it has measured it. This function returns
    // a value, so it cannot use ASSERT and reports a missing model as null, which callers must
    // check.
    plat::SceneObject* model = ObjectPool::Instance().Get("CustomerSleep", m.name, false);
    EXPECT_NE(model, nullptr) << m.name;
    if (!model) return nullptr;
    auto* proxy = model->GetComponent<CustomerDataProxy>();
    EXPECT_NE(proxy, nullptr);
    // Callers reuse one vector for all models, so the previous model's points have to go first.
    pins.clear();
    if (proxy)
      for (const auto& h : proxy->GetNeedleObjList())
        if (const plat::SceneObject* p = h.get()) pins.push_back(p->transform().position());
    EXPECT_FALSE(pins.empty());
    return model;
  }

  plat::LogCapture log;
};

TEST_F(TreatmentViewTest, EveryLyingModelShowsAllItsPinPointsBetweenTheTopBarAndThePurchaseTray) {
  // The rig takes the treatment pose and the camera hangs under it, so a drag can be set as a
  // local offset on top of the pose.
  plat::SceneObject* rig = plat::SceneObject::Create("CameraRig");
  auto* camera = plat::SceneObject::Create("Main Camera", rig)->AddComponent<plat::Camera>();
  camera->SetFieldOfView(CameraViewMgr::kTreatFov);

  const auto models = AllLyingModels();
  ASSERT_EQ(models.size(), 30u);
  std::vector<glm::vec3> pins;
  for (const LyingModel& m : models) {
    SCOPED_TRACE(m.name);
    plat::SceneObject* model = Lying(m, pins);
    ASSERT_NE(model, nullptr);
    const plat::SceneObject* head = model->Find(kHead);
    ASSERT_NE(head, nullptr);
    for (glm::vec2 screen : {glm::vec2(450, 800), glm::vec2(1080, 1920), glm::vec2(1080, 2400)}) {
      // Projection depends on the aspect, so it is set before any point is measured for this
      // screen.
      plat::Camera::SetScreenAspect(screen.x / screen.y);
      // The HUD's top bar takes the top 260 units of its canvas, below a tall phone's notch
      // strip, and its purchase tray the bottom 240.
      const float canvasHeight = plat::ui::CanvasScaler::CanvasSizeFor(screen).y;
      // Viewport y runs from 0 at the bottom to 1 at the top. On a canvas 1920 units high with no
      // notch strip, pins must lie between 240/1920 = 0.125 and 1 - 260/1920, about 0.865, and the
      // height they have to span is half of that, about 0.37.
      const float trayTop = 240.0f / canvasHeight;
      const float barBottom = 1.0f - (260.0f + plat::ui::CanvasScaler::SafeTopFor(screen)) / canvasHeight;
      for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y << " pose " << k);
        const CameraViewMgr::Pose pose = CameraViewMgr::FramedTreatPose(m.type, k, pins, screen);
        rig->transform().SetPosition(pose.position);
        rig->transform().SetEulerAngles({pose.pitch, pose.yaw, 0.0f});
        // Starting inverted lets the first pin set both corners of the box.
        glm::vec2 lo(1.0f), hi(0.0f);
        // Becomes the mean distance of the pins, as each adds its share.
        float depth = 0.0f;
        for (const glm::vec3& p : pins) {
          const glm::vec3 v = camera->WorldToViewportPoint(p);
          // Checked first, because x and y mean nothing for a point behind the camera.
          ASSERT_GT(v.z, 0.1f) << "behind or at the camera";
          EXPECT_TRUE(v.x >= 0.0f && v.x <= 1.0f && v.y >= trayTop && v.y <= barBottom)
              << "pin at viewport " << v.x << ", " << v.y;
          lo = glm::min(lo, glm::vec2(v));
          hi = glm::max(hi, glm::vec2(v));
          depth += v.z / static_cast<float>(pins.size());
        }
        // Framed, not merely inside: the points span half the free height or 60 % of the width
        // (the rest shows the back or face around them).
        EXPECT_TRUE(hi.y - lo.y > 0.5f * (barBottom - trayTop) || hi.x - lo.x > 0.6f)
            << "pins span " << hi.x - lo.x << " x " << hi.y - lo.y;
        // The hand goes home off screen, on either side, however the player drags (to the rig's
        // bounds) and zooms.
        for (float fov : {CameraViewMgr::kMinFov, CameraViewMgr::kMaxFov})
          for (glm::vec2 drag : {glm::vec2(0), glm::vec2(-0.15f), glm::vec2(0.15f), glm::vec2(-0.15f, 0.15f), glm::vec2(0.15f, -0.15f)}) {
            // Two zooms, five drags and two sides make 20 checks for each pose.
            camera->SetFieldOfView(fov);
            camera->transform().SetLocalPosition({drag.x, drag.y, 0.0f});
            for (float side : {-1.0f, 1.0f}) {
              // The home position is taken as a world point and mirrored in x for the other side.
              // Lying behind the camera is enough to pass, whatever x and y come out as.
              const glm::vec3 v = camera->WorldToViewportPoint({side * HandView::kHomeX, HandView::kHomeY, HandView::kHomeZ});
              EXPECT_TRUE(v.z <= 0.0f || v.x < 0.0f || v.x > 1.0f || v.y < 0.0f || v.y > 1.0f)
                  << "hand home " << side << " at viewport " << v.x << ", " << v.y << ", fov " << fov;
            }
          }
        // Undo the zoom and drag before going on: the head is compared with a depth measured
        // without them, and the next pose's pins must be too.
        camera->SetFieldOfView(CameraViewMgr::kTreatFov);
        camera->transform().SetLocalPosition(glm::vec3(0.0f));
        // The head lies beyond the back's points, never between them and the camera.
        if (m.type == ::SceneType::Back) {
          EXPECT_GT(camera->WorldToViewportPoint(head->transform().position()).z, depth);
        }
      }
    }
    // Hands the model back before the next look is taken, so that it does not stay out beside it.
    ObjectPool::Instance().Recycle(model, false);
  }
}

TEST_F(TreatmentViewTest, AnIncomeTextReadsOnAPhoneScreenAtEveryTreatmentPose) {
  // The income tick shows its text at 0.00025 (lower levels), 0.00033 or 0.0005 (the top level).
  constexpr float kSmallest = 0.00025f, kMiddle = 0.00033f;
  // The smallest of the three screens in the framing test, where a text gets the fewest pixels.
  const glm::vec2 screen(450, 800);
  plat::Camera::SetScreenAspect(screen.x / screen.y);
  plat::SceneObject* rig = plat::SceneObject::Create("CameraRig");
  auto* camera = plat::SceneObject::Create("Main Camera", rig)->AddComponent<plat::Camera>();
  camera->SetFieldOfView(CameraViewMgr::kTreatFov);
  plat::SceneObject* fly = ObjectPool::Instance().Get("SceneFx", "FlyMoney", false);
  ASSERT_NE(fly, nullptr);
  const plat::SceneObject* textObj = fly->Find("Text");
  ASSERT_NE(textObj, nullptr);
  const auto* text = textObj->GetComponent<plat::WorldText>();
  ASSERT_NE(text, nullptr);

  // The minima start far above and the maximum below any real size, so the first text measured
  // replaces them.
  float smallest = 1e9f, middleLow = 1e9f, middleHigh = 0.0f;
  std::vector<glm::vec3> pins;
  for (const LyingModel& m : AllLyingModels()) {
    SCOPED_TRACE(m.name);
    plat::SceneObject* model = Lying(m, pins);
    ASSERT_NE(model, nullptr);
    for (int k = 1; k <= 5; ++k) {
      const CameraViewMgr::Pose pose = CameraViewMgr::FramedTreatPose(m.type, k, pins, screen);
      rig->transform().SetPosition(pose.position);
      rig->transform().SetEulerAngles({pose.pitch, pose.yaw, 0.0f});
      // Heights are measured along the camera's own up, as for a text that faces the screen.
      const glm::vec3 up = camera->transform().up();
      for (const glm::vec3& at : pins) {
        for (float scale : {kSmallest, kMiddle}) {
          // The scale has to be set before the next line reads the text object's world scale,
          // which includes it.
          fly->transform().SetLocalScale(glm::vec3(scale));
          const float h = text->height() * textObj->transform().lossyScale().y;
          // The text's top and bottom are projected around the pin and their distance is turned
          // into pixels: 0.02 of the viewport is 0.02 * 800 = 16 px.
          const float px = (camera->WorldToViewportPoint(at + up * (h / 2)).y -
                            camera->WorldToViewportPoint(at - up * (h / 2)).y) * screen.y;
          // Comparing floats exactly works here because the loop copies the constant unchanged.
          if (scale == kSmallest) smallest = std::min(smallest, px);
          else middleLow = std::min(middleLow, px), middleHigh = std::max(middleHigh, px);
        }
      }
    }
    ObjectPool::Instance().Recycle(model, false);
  }
  EXPECT_GE(smallest, 10.0f);
  // A middle-sized one reads as a casual game's number does: about 18 to 24 px.
  EXPECT_GE(middleLow, 12.0f);
  // The upper limit matters as well: a text that grows past it no longer looks like a small income
  // tick. The limits are wider than the usual size to allow for near and far pins.
  EXPECT_LE(middleHigh, 34.0f);
  // Stores the measured sizes in the test report, so a drift within the limits can still be seen.
  RecordProperty("px", std::to_string(smallest) + " smallest; middle " + std::to_string(middleLow) + " to " +
                           std::to_string(middleHigh));
}

// The local bounds of the mesh drawn on `obj`'s own node.
bool MeshBounds(const plat::SceneObject* obj, glm::vec3& lo, glm::vec3& hi) {
  // A null object, a node without a renderer and an unknown mesh all end in false, with lo and hi
  // left as they were. Children are not searched and no transform is applied.
  const auto* r = obj ? obj->GetComponent<plat::MeshRenderer>() : nullptr;
  const plat::MeshData* mesh = r ? plat::RenderStore::Main().Mesh(r->mesh) : nullptr;
  if (!mesh) return false;
  // Inverted start values, so the first vertex sets both corners.
  lo = glm::vec3(1e9f);
  hi = glm::vec3(-1e9f);
  for (const auto& prim : mesh->primitives)
    for (const auto& v : prim.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
  return true;
}

TEST_F(TreatmentViewTest, TheCapComesOffWhenTheCustomerLiesDownInTheFaceClinic) {
  // A cap's brim reaches past every hairstyle's head; lying for a face treatment it is gone.
  struct Case {
    const char* folder;
    const char* prefix;
    bool wearsCap;
  };
  // The standing row is the control: it shows that this measurement does detect a cap, without
  // which finding none on the lying models would prove little.
  const Case cases[] = {{"CustomerIdle", "Idle_", true}, {"CustomerSleep", "Sleep_", false}};
  for (const Case& c : cases)
    for (const char* sex : {"Man", "Women"})
      for (const char* clothing : {"A", "B"}) {
        SCOPED_TRACE(testing::Message() << c.prefix << sex << "_" << clothing);
        // The box of hairstyles A to F grows over the loop, while style G, the cap, is kept apart.
        glm::vec3 othersLo(1e9f), othersHi(-1e9f), capLo(0.0f), capHi(0.0f);
        for (const char* hair : {"A", "B", "C", "D", "E", "F", "G"}) {
          plat::SceneObject* model =
              ObjectPool::Instance().Get(c.folder, std::string(c.prefix) + sex + "_" + clothing + "_" + hair, false);
          ASSERT_NE(model, nullptr) << hair;
          glm::vec3 lo, hi;
          ASSERT_TRUE(MeshBounds(model->Find(kHead), lo, hi)) << hair;
          // Made a std::string because comparing two char pointers would compare addresses, not
          // text.
          if (std::string(hair) == "G") {
            capLo = lo;
            capHi = hi;
          } else {
            othersLo = glm::min(othersLo, lo);
            othersHi = glm::max(othersHi, hi);
          }
          // Only bounds copied out of the mesh are kept, so the model can go back before the next
          // one is taken.
          ObjectPool::Instance().Recycle(model, false);
        }
        constexpr float kSlack = 0.005f;
        // Every axis must fit on both sides, with a little slack. If the others reach 0.120, a cap
        // reaching 0.124 still fits and one reaching 0.126 does not; one such overshoot makes it a
        // cap that shows.
        const bool within = glm::all(glm::greaterThanEqual(capLo, othersLo - kSlack)) &&
                            glm::all(glm::lessThanEqual(capHi, othersHi + kSlack));
        EXPECT_EQ(!within, c.wearsCap);
      }
}

TEST_F(TreatmentViewTest, ALevelOneNeedleHeadIsAtLeastSixPixelsAcrossOnAPhoneScreen) {
  const glm::vec2 screen(450, 800);
  plat::Camera::SetScreenAspect(screen.x / screen.y);
  plat::SceneObject* rig = plat::SceneObject::Create("CameraRig");
  auto* camera = plat::SceneObject::Create("Main Camera", rig)->AddComponent<plat::Camera>();
  camera->SetFieldOfView(CameraViewMgr::kTreatFov);
  float smallest = 1e9f;
  std::vector<glm::vec3> pins;
  for (const LyingModel& m : AllLyingModels()) {
    SCOPED_TRACE(m.name);
    plat::SceneObject* model = Lying(m, pins);
    ASSERT_NE(model, nullptr);
    // A reference to the list inside the model's proxy, so it is used only until the model is
    // recycled below.
    const auto& points = model->GetComponent<CustomerDataProxy>()->GetNeedleObjList();
    for (int k = 1; k <= 5; ++k) {
      const CameraViewMgr::Pose pose = CameraViewMgr::FramedTreatPose(m.type, k, pins, screen);
      rig->transform().SetPosition(pose.position);
      rig->transform().SetEulerAngles({pose.pitch, pose.yaw, 0.0f});
      for (const auto& h : points) {
        const plat::SceneObject* needle = h.get()->Find("Needle/Needle_L1");
        ASSERT_NE(needle, nullptr);
        // The head is the widest part of the needle: measure it across, at the pin.
        glm::vec3 lo, hi;
        // Follows first children down to a node that has a renderer. If the chain ends without
        // one, mesh is null and MeshBounds returns false, which stops the test before mesh is
        // used.
        const plat::SceneObject* mesh = needle;
        while (mesh && !mesh->GetComponent<plat::MeshRenderer>()) mesh = mesh->childCount() ? mesh->child(0) : nullptr;
        ASSERT_TRUE(MeshBounds(mesh, lo, hi));
        // The mesh's own extent in x times its world scale gives the width in world units.
        const float width = (hi.x - lo.x) * mesh->transform().lossyScale().x;
        const glm::vec3 at = h.get()->transform().position();
        const glm::vec3 side = camera->transform().right() * (width / 2);
        // That width is laid across the screen, centred on the pin, and measured in pixels. On
        // this screen the 6 px limit is 6/450, about 0.013 of the width.
        smallest = std::min(smallest, (camera->WorldToViewportPoint(at + side).x - camera->WorldToViewportPoint(at - side).x) * screen.x);
      }
    }
    ObjectPool::Instance().Recycle(model, false);
  }
  EXPECT_GE(smallest, 6.0f);
  RecordProperty("px", std::to_string(smallest));
}

// Closest point of triangle abc to p (the regions of the triangle's Voronoi diagram, in turn).
glm::vec3 ClosestOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  // The dot products of the edges ab and ac with the vectors from each corner to p tell which
  // region p falls in. Corners are tried before the edges that meet there, and the interior is
  // what remains.
  const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const glm::vec3 bp = p - b;
  const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  // vc is c's share of the barycentric weights before scaling. When it is not positive, p lies
  // beyond edge ab, and the signs of d1 and d3 confirm that it falls between the ends.
  const float vc = d1 * d4 - d3 * d2;
  // d1 - d3 equals the squared length of ab, so the quotient is the fraction along the edge. With
  // a = (0,0,0), b = (4,0,0), c = (0,4,0) and p = (1,-2,0), d1 = 4 and d3 = -12, giving 4/16 and
  // the point (1,0,0).
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const glm::vec3 cp = p - c;
  const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  // The same test for edge ac, using b's weight.
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  // And for edge bc, using a's weight; the fraction here runs from b towards c.
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // Over the face, the weights divided by their sum give p's projection. For the same triangle and
  // p = (1,1,5), va = 128 and vb = vc = 64, so the result is ab/4 + ac/4 = (1,1,0).
  const float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

struct Triangle {
  // Corners in world space, each already moved by its node's transform.
  glm::vec3 a, b, c;
};

// The world triangles of every mesh of the model's body, the needles under its pin points left out.
void BodyTriangles(const plat::SceneObject& obj, std::vector<Triangle>& out) {
  // Returning here skips the whole subtree, not just this node. A needle's own triangles lie close
  // to its pin and could otherwise pass for skin.
  if (obj.name() == "Pin point") return;
  if (const auto* r = obj.GetComponent<plat::MeshRenderer>())
    if (const plat::MeshData* mesh = plat::RenderStore::Main().Mesh(r->mesh))
      for (const auto& prim : mesh->primitives)
        for (std::size_t i = 0; i + 2 < prim.indices.size(); i += 3) {
          // Each vertex goes through the transform of the node that draws it, so parts on
          // different nodes share one space with the pins.
          auto at = [&](std::size_t k) { return obj.transform().TransformPoint(prim.vertices[prim.indices[i + k]].position); };
          out.push_back({at(0), at(1), at(2)});
        }
  for (std::size_t i = 0; i < obj.childCount(); ++i) BodyTriangles(*obj.child(i), out);
}

TEST_F(TreatmentViewTest, EveryPinPointLiesOnTheSkinWithTheSkinsNormal) {
  // 2 mm of the model's units at the scale it is shown.
  constexpr float kMaxGap = 0.002f;
  constexpr float kMaxTurnDegrees = 12.0f;
  std::vector<glm::vec3> pins;
  for (const LyingModel& m : AllLyingModels()) {
    SCOPED_TRACE(m.name);
    plat::SceneObject* model = Lying(m, pins);
    ASSERT_NE(model, nullptr);
    // The x scale stands for all three axes. The allowed gap shrinks and grows with it: at scale
    // 0.5 it is 0.001 world units.
    const float scale = model->transform().lossyScale().x;
    std::vector<Triangle> body;
    BodyTriangles(*model, body);
    // With no triangles every pin would fail with a meaningless gap, so this stops first with the
    // real cause.
    ASSERT_FALSE(body.empty());
    float worstGap = 0.0f, worstTurn = 0.0f;
    for (const auto& h : model->GetComponent<CustomerDataProxy>()->GetNeedleObjList()) {
      const plat::SceneObject* pin = h.get();
      const glm::vec3 p = pin->transform().position();
      // The needle goes in along the pin's +y: the outward normal (either winding) of a facet it
      // sits on, where facets meet at a crease.
      float best = 1e9f, turn = 180.0f;
      // The gap is the nearest distance over all triangles, but only those within the limit may
      // set the turn. A pin off the skin therefore keeps 180 degrees and fails both checks.
      for (const Triangle& t : body) {
        const float d = glm::distance(p, ClosestOnTriangle(p, t.a, t.b, t.c));
        best = std::min(best, d);
        if (d > kMaxGap * scale) continue;
        const glm::vec3 normal = glm::normalize(glm::cross(t.b - t.a, t.c - t.a));
        // The absolute value makes the facet's winding irrelevant, and the clamp keeps a dot
        // product rounded just above 1 from turning acos into NaN. A dot of 0.98 is about 11.5
        // degrees and passes; 0.97 is about 14.1 and does not.
        turn = std::min(turn, glm::degrees(std::acos(std::clamp(std::abs(glm::dot(normal, pin->transform().up())), 0.0f, 1.0f))));
      }
      EXPECT_LE(best, kMaxGap * scale) << pin->name();
      EXPECT_LE(turn, kMaxTurnDegrees) << pin->name();
      worstGap = std::max(worstGap, best);
      worstTurn = std::max(worstTurn, turn);
    }
    // Filed under the model's name, so the report shows the worst pin of each look even when all
    // pass.
    RecordProperty(m.name, std::to_string(worstGap) + " m, " + std::to_string(worstTurn) + " deg");
    ObjectPool::Instance().Recycle(model, false);
  }
}

}  // namespace
