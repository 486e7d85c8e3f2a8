/*
 * Tests the path from the bytes of a glTF binary file to live scene objects: parsing, node
 * placement, shared meshes, materials, clips and events, attached prefabs, and refusal of broken
 * input. Most tests write a small model into a temporary asset root, build it through a prefab or
 * by adding a Model component, and then look up objects by their path. The fixture registers the
 * component types and clears the caches around a test, because those are shared by the whole
 * process. Expected positions and turns are in the engine's left-handed axes, mirrored in x from
 * the file.
 */
#include <gtest/gtest.h>

#include <functional>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/GlbWriter.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimationEventReceiver.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "platform/model/Model.h"
#include "platform/model/ModelAsset.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderStore.h"
#include "platform/resources/Prefab.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "support/TempAssetRoot.h"

using plat::LogLevel;
using plat::SceneObject;
using nlohmann::json;

namespace {

// Has no behaviour; it shows that a component written in a prefab ended up on the expected object.
class Marker : public plat::Component {};

// Counts the events the clips call by name.
class Hooks : public plat::AnimationEventReceiver {
 public:
  std::vector<std::string> calls;
  // Records the call first and then reports whether it was handled. Any name but
  // AnimatorIdleEndEvent counts as unhandled, which is what makes the animator warn about
  // "Nobody".
  bool OnAnimationEvent(std::string_view fn) override {
    calls.emplace_back(fn);
    return fn == "AnimatorIdleEndEvent";
  }
};

// ROOT (at y 1) with Body (a quad with normals), Head (the same quad without normals, turned),
// and a "Pin point" container with two pin points; an "Idle" loop moving Body and a "Wave" step
// clip turning Head, with events. Written as glTF has it: right-handed, -x the model's right.
std::string ToyModel() {
  // The Add calls return indices into the file's arrays, so children have to be added before the
  // parent that lists them, and meshes before the nodes that use them.
  GlbWriter w;
  const int quad = w.AddMesh("Quad", kQuad, kQuadIndices, kQuadNormals);
  const int flat = w.AddMesh("Flat", kQuad, kQuadIndices);
  const int body = w.AddNode({{"name", "Body"}, {"mesh", quad}});
  // glTF lists a rotation as x, y, z, w, so this is a turn of +90 degrees about y: 0.7071068 is
  // both the sine and the cosine of 45 degrees.
  const int head = w.AddNode({{"name", "Head"}, {"mesh", flat}, {"rotation", {0, 0.7071068, 0, 0.7071068}}});
  const int pin1 = w.AddNode({{"name", "Pin point 1"}, {"mesh", quad}, {"translation", {0.1, 0, 0}}});
  const int pin2 = w.AddNode({{"name", "Pin point 2"}, {"translation", {-0.1, 0, 0}}});
  const int pins = w.AddNode({{"name", "Pin point"}, {"children", {pin1, pin2}}});
  // The scale of 2 reaches the children: a pin point 0.1 away from ROOT's origin ends up 0.2 away
  // in the world.
  const int root = w.AddNode({{"name", "ROOT"}, {"translation", {0, 1, 0}}, {"scale", {2, 2, 2}},
                              {"children", {body, head, pins}}});
  w.doc["scenes"] = {{{"nodes", {root}}}};
  w.doc["scene"] = 0;
  // Two keys, at 0 and 1 second, with three numbers each. The event sits exactly on the last key,
  // so it also tests that the end of a clip counts as inside it.
  w.AddAnimation("Idle", {{body, "translation", {0, 1}, {0, 0, 0, 0.5f, 0.5f, 0.5f}}},
                 {{"loop", true}, {"events", {{{"time", 1.0}, {"function", "AnimatorIdleEndEvent"}}}}});
  // The second key (0, 1, 0, 0) is a half turn about y. With STEP the head jumps there at 0.5
  // seconds instead of turning gradually.
  w.AddAnimation("Wave", {{head, "rotation", {0, 0.5f}, {0, 0, 0, 1, 0, 1, 0, 0}, "STEP"}},
                 {{"events", {{{"time", 0.25}, {"function", "Nobody"}}}}});
  return w.Bytes();
}

// Gives a test the registered component types, empty caches and a temporary asset root with
// models/Toy.glb in it.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& reg = plat::ComponentRegistry::Main();
    plat::RegisterModelComponents(reg);
    plat::RegisterAnimatorComponents(reg);
    reg.Register<Marker>("Marker");
    reg.Register<Hooks>("Hooks");
    // Clearing here lets a test count parses from a known start and keeps a model cached under the
    // same path by an earlier test from being used.
    plat::ModelCache::Clear();
    plat::Time::ResetForTests();
    root.Write("models/Toy.glb", ToyModel());
  }
  void TearDown() override {
    // The scene goes first, while the models and controllers its objects were built from are still
    // cached; the type names are taken back last, so that SetUp can register them for the next
    // test.
    plat::Scene::Current().Clear();
    plat::ModelCache::Clear();
    plat::AnimatorController::ClearCache();
    for (const char* t : {"Model", "MeshRenderer", "Animator", "Marker", "Hooks"}) plat::ComponentRegistry::Main().Unregister(t);
  }

  // Writes the prefab file and loads it again by its path without the extension, so the test goes
  // through the same loading as a prefab on disk. A prefab that fails to load is reported here and
  // gives null, so callers check the result before using it.
  SceneObject* Spawn(const std::string& prefabPath, const std::string& prefabJson) {
    root.Write(prefabPath + ".json", prefabJson);
    auto prefab = plat::Resources::LoadPrefab(prefabPath);
    EXPECT_TRUE(prefab) << prefabPath;
    return prefab ? plat::Instantiate(*prefab, nullptr) : nullptr;
  }
  SceneObject* SpawnToy() {
    return Spawn("prefabs/Toy", R"({"name": "Toy", "components": [{"type": "Model", "file": "models/Toy"}]})");
  }

  TempAssetRoot root;
};

// Compares with a tolerance, since mirrored and decomposed transforms go through float arithmetic.
void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(ModelTest, NodesBecomeNamedObjectsWithPlacementAndMeshes) {
  plat::LogCapture log;
  SceneObject* toy = SpawnToy();
  ASSERT_TRUE(toy);
  // The message is evaluated only when the check fails, and then the log has a first line to show.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
  ASSERT_EQ(toy->childCount(), 1u) << "the model's root nodes hang under the prefab root";
  SceneObject* rootNode = toy->Find("ROOT");
  ASSERT_TRUE(rootNode);
  ExpectNear(rootNode->transform().localPosition(), {0, 1, 0});
  ExpectNear(rootNode->transform().localScale(), {2, 2, 2});
  // For Pin point 1 below, the file's x of 0.1 is scaled by ROOT's 2 and mirrored to -0.2, and
  // ROOT's own offset puts y at 1.
  ASSERT_TRUE(toy->Find("ROOT/Pin point/Pin point 2"));
  // In our axes: x mirrored, and the turn of +90 degrees about y (front towards the file's +x)
  // is one of -90 (front towards our -x, the same side).
  ExpectNear(toy->Find("ROOT/Pin point/Pin point 1")->transform().position(), {-0.2f, 1, 0});
  ExpectNear(toy->Find("ROOT/Head")->transform().localEulerAngles(), {0, 270, 0});

  const auto* body = toy->Find("ROOT/Body")->GetComponent<plat::MeshRenderer>();
  ASSERT_TRUE(body);
  const plat::MeshData* mesh = plat::RenderStore::Main().Mesh(body->mesh);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->TriangleCount(), 2u);
  // The quad's second corner is (1, 0, 0) in the file; the mirrored x shows that vertices are
  // converted as well as nodes. The upward normal has no x part and stays as it is.
  ExpectNear(mesh->primitives[0].vertices[1].position, {-1, 0, 0});
  ExpectNear(mesh->primitives[0].vertices[2].normal, {0, 1, 0});
  EXPECT_FALSE(toy->Find("ROOT")->GetComponent<plat::MeshRenderer>()) << "no mesh, no renderer";
  EXPECT_FALSE(toy->Find("ROOT/Pin point/Pin point 2")->GetComponent<plat::MeshRenderer>());

  // Without normals every triangle gets its own corners and its face normal, out of the face
  // (the quad faces up).
  const plat::MeshData* flat =
      plat::RenderStore::Main().Mesh(toy->Find("ROOT/Head")->GetComponent<plat::MeshRenderer>()->mesh);
  ASSERT_TRUE(flat);
  // Two triangles with three corners each, instead of the four shared corners in the file.
  ASSERT_EQ(flat->primitives[0].vertices.size(), 6u);
  for (const auto& v : flat->primitives[0].vertices) ExpectNear(v.normal, {0, 1, 0});
}

TEST_F(ModelTest, CopiesShareOneParseAndTheirMeshes) {
  SceneObject* a = SpawnToy();
  SceneObject* b = SpawnToy();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(plat::ModelCache::parseCount(), 1);
  // Returns the mesh handle of the node at a path, so equal handles mean one shared mesh in the
  // render store.
  const auto mesh = [](SceneObject* o, const char* p) { return o->Find(p)->GetComponent<plat::MeshRenderer>()->mesh; };
  EXPECT_EQ(mesh(a, "ROOT/Body"), mesh(b, "ROOT/Body"));
  EXPECT_EQ(mesh(a, "ROOT/Body"), mesh(a, "ROOT/Pin point/Pin point 1")) << "one mesh used by two nodes";
  EXPECT_NE(mesh(a, "ROOT/Body"), mesh(a, "ROOT/Head"));

  // A reset render store is filled again, with no second parse.
  plat::RenderStore::Main().Reset();
  // The handles taken before the reset are of no use now, so the mesh is looked up through a fresh
  // copy.
  SceneObject* c = SpawnToy();
  EXPECT_TRUE(plat::RenderStore::Main().Mesh(mesh(c, "ROOT/Body")));
  EXPECT_EQ(plat::ModelCache::parseCount(), 1);
}

TEST_F(ModelTest, AnimationsBecomeClipsWithLoopAndEvents) {
  SceneObject* toy = SpawnToy();
  const auto* model = toy->GetComponent<plat::Model>();
  ASSERT_TRUE(model && model->clipsLoaded());
  const auto idle = model->FindClip("Idle");
  ASSERT_TRUE(idle);
  EXPECT_FLOAT_EQ(idle->length, 1.0f);
  EXPECT_TRUE(idle->loop);
  ASSERT_EQ(idle->tracks.size(), 1u);
  EXPECT_EQ(idle->tracks[0].path, "ROOT/Body");
  EXPECT_EQ(idle->tracks[0].property, plat::TrackProperty::Translation);
  // Half way between (0, 0, 0) and (0.5, 0.5, 0.5), with x mirrored: the keys are converted just
  // like the node placements.
  ExpectNear(idle->tracks[0].SampleVec3(0.5f), {-0.25f, 0.25f, 0.25f});
  ASSERT_EQ(idle->events.size(), 1u);
  EXPECT_FLOAT_EQ(idle->events[0].time, 1.0f);
  EXPECT_EQ(idle->events[0].function, "AnimatorIdleEndEvent");

  const auto wave = model->FindClip("Wave");
  ASSERT_TRUE(wave);
  EXPECT_FALSE(wave->loop) << "loop defaults to false";
  EXPECT_EQ(wave->tracks[0].interpolation, plat::Interpolation::Step);
  EXPECT_EQ(wave->tracks[0].path, "ROOT/Head");
  // Step holds the first key until the second.
  EXPECT_NEAR(wave->tracks[0].SampleRotation(0.49f).w, 1.0f, 1e-5f);
  // The absolute value is needed because a quaternion and its negative are the same turn, so the
  // sign of y says nothing here.
  EXPECT_NEAR(std::fabs(wave->tracks[0].SampleRotation(0.5f).y), 1.0f, 1e-5f);
  EXPECT_FALSE(model->FindClip("Walk"));
}

TEST_F(ModelTest, AnimatorOnTheModelPlaysItsClipsAndCallsTheHooks) {
  // Idle goes to Wave on the trigger and Wave returns by itself at exitTime 1.0, the end of the
  // clip. The controller names clips, which come from the Model on the same object.
  root.Write("anim/Toy.json", R"({"parameters": [{"name": "Wave", "type": "trigger"}], "entry": "Idle",
    "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Wave", "clip": "Wave"}],
    "transitions": [{"from": "Idle", "to": "Wave", "conditions": [{"param": "Wave", "mode": "trigger"}]},
                    {"from": "Wave", "to": "Idle", "exitTime": 1.0}]})");
  // The animator is listed first: it finds the model's clips all the same.
  SceneObject* toy = Spawn("prefabs/AnimToy", R"({"name": "Toy", "components": [
      {"type": "Animator", "controller": "anim/Toy"}, {"type": "Model", "file": "models/Toy"}, {"type": "Hooks"}]})");
  ASSERT_TRUE(toy);
  auto* animator = toy->GetComponent<plat::Animator>();
  auto* hooks = toy->GetComponent<Hooks>();
  plat::LogCapture log;
  // Thirty steps of 0.05 make 1.5 seconds. The one-second loop has come round once, so its end
  // event has been called once, and Body stands where it does at 0.5 seconds.
  for (int i = 0; i < 30; ++i) animator->Advance(0.05f);
  // Half way through the second loop.
  ExpectNear(toy->Find("ROOT/Body")->transform().localPosition(), {-0.25f, 0.25f, 0.25f});
  EXPECT_EQ(hooks->calls, std::vector<std::string>{"AnimatorIdleEndEvent"});
  animator->SetTrigger("Wave");
  // The trigger takes effect on the next Advance, not inside SetTrigger.
  animator->Advance(0.05f);
  EXPECT_TRUE(animator->IsInState("Wave"));
  // Another 0.6 seconds take Wave past its event at 0.25 and its end at 0.5. Idle has then run too
  // briefly to reach its own end event again, so the two calls checked below are the whole list.
  for (int i = 0; i < 12; ++i) animator->Advance(0.05f);
  EXPECT_TRUE(animator->IsInState("Idle"));
  EXPECT_EQ(hooks->calls.size(), 2u);
  EXPECT_EQ(hooks->calls[1], "Nobody");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "nobody handled \"Nobody\": one warning";
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Nobody\""));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(ModelTest, AttachPutsACopyUnderEveryMatchingNode) {
  root.Write("prefabs/Parts/PinPoint.json",
             R"({"name": "Needle", "children": [{"name": "Needle_L1"}, {"name": "Needle_L2", "active": false}]})");
  root.Write("prefabs/Parts/Fx.json", R"({"name": "UpIcomFx", "components": [{"type": "Marker"}]})");
  // Both entries match the same nodes, so a pin point receives a needle and an effect side by
  // side. The blank at the end of "Pin point " is part of the match.
  SceneObject* toy = Spawn("prefabs/PinnedToy", R"({"name": "Toy", "components": [{"type": "Model",
      "file": "models/Toy", "attach": [{"nameContains": "Pin point ", "prefab": "prefabs/Parts/PinPoint"},
                                       {"nameContains": "Pin point ", "prefab": "prefabs/Parts/Fx"}]}]})");
  ASSERT_TRUE(toy);
  for (const char* pin : {"ROOT/Pin point/Pin point 1", "ROOT/Pin point/Pin point 2"}) {
    SceneObject* p = toy->Find(pin);
    ASSERT_TRUE(p) << pin;
    ASSERT_TRUE(p->Find("Needle/Needle_L1")) << pin;
    // The lookup finds an inactive child too, and its authored inactive state survives the
    // copying.
    EXPECT_FALSE(p->Find("Needle/Needle_L2")->activeSelf());
    ASSERT_TRUE(p->Find("UpIcomFx"));
    EXPECT_TRUE(p->Find("UpIcomFx")->GetComponent<Marker>());
  }
  EXPECT_FALSE(toy->Find("ROOT/Pin point/Needle")) << "the container's name has no trailing blank";
  EXPECT_FALSE(toy->Find("ROOT/Body/Needle"));

  // A missing part is one error naming it; the model itself is still built.
  plat::LogCapture log;
  SceneObject* other = Spawn("prefabs/BadPins", R"({"name": "Toy", "components": [{"type": "Model",
      "file": "models/Toy", "attach": [{"nameContains": "Pin", "prefab": "prefabs/Parts/Gone"}]}]})");
  ASSERT_TRUE(other && other->Find("ROOT/Body"));
  // "Pin" matches three nodes, the container and both pin points, yet the missing prefab is
  // reported once and not once per node.
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("prefabs/Parts/Gone"));
}

TEST_F(ModelTest, AuthoredChildrenWithModelNamesAreMergedAtEveryDepth) {
  SceneObject* toy = Spawn("prefabs/Merged", R"({"name": "Toy",
      "components": [{"type": "Model", "file": "models/Toy"}],
      "children": [{"name": "ROOT", "components": [{"type": "Marker"}],
                    "children": [{"name": "Head", "components": [{"type": "Marker"}]}]},
                   {"name": "Extra"}]})");
  ASSERT_TRUE(toy);
  // Without merging, the model would add a second ROOT beside the authored one and the count would
  // be three.
  ASSERT_EQ(toy->childCount(), 2u) << "ROOT merged into the authored node, Extra kept";
  SceneObject* rootNode = toy->Find("ROOT");
  EXPECT_TRUE(rootNode->GetComponent<Marker>());
  ExpectNear(rootNode->transform().localPosition(), {0, 1, 0});  // the model's placement
  // Body, Head and "Pin point". An authored Head that was not merged would make it four.
  ASSERT_EQ(rootNode->childCount(), 3u) << "Head merged too, no second Head";
  SceneObject* head = toy->Find("ROOT/Head");
  // The merged object keeps the authored component and gains the model's renderer.
  EXPECT_TRUE(head->GetComponent<Marker>());
  EXPECT_TRUE(head->GetComponent<plat::MeshRenderer>());
  EXPECT_TRUE(toy->Find("ROOT/Body"));
}

TEST_F(ModelTest, MaterialsCarryColourEmissionSidesAndTheirTexture) {
  // A 1 x 1 PNG, embedded the way exporters do: in the binary chunk behind a buffer view.
  const std::string png = [] {
    const unsigned char bytes[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
        0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xFC, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x05, 0x02, 0x00,
        0x5F, 0xC8, 0xF1, 0xD2, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // The size is passed along because the data contains zero bytes, at which a plain C string
    // would end.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }();
  // Makes a one-quad model whose material uses the given image bytes, so that the good picture and
  // the altered one differ in nothing else.
  auto build = [&](const std::string& image) {
    GlbWriter w;
    w.doc["materials"] = {{{"pbrMetallicRoughness", {{"baseColorFactor", {1, 0.5, 0.25, 1}}, {"baseColorTexture", {{"index", 0}}}}},
                           {"emissiveFactor", {0.1, 0.2, 0.3}},
                           {"doubleSided", true}}};
    const int mesh = w.AddMesh("Quad", kQuad, kQuadIndices, kQuadNormals, 0);
    // This has to be the last accessor added: the image entry below refers to the last buffer
    // view, which is the one made here.
    w.AddAccessor(image.data(), image.size(), 5121, "SCALAR", image.size());  // only its view is used
    w.doc["images"] = {{{"bufferView", w.doc["bufferViews"].size() - 1}, {"mimeType", "image/png"}}};
    w.doc["textures"] = {{{"source", 0}}};
    const int n = w.AddNode({{"name", "N"}, {"mesh", mesh}});
    w.doc["scenes"] = {{{"nodes", {n}}}};
    return w.Bytes();
  };
  root.Write("models/Painted.glb", build(png));
  SceneObject* o = SceneObject::Create("o");
  // The component builds the node objects while it is being added, so N can be looked up right
  // away.
  o->AddComponent<plat::Model>("models/Painted");
  ASSERT_TRUE(o->Find("N"));
  const plat::MeshData* mesh = plat::RenderStore::Main().Mesh(o->Find("N")->GetComponent<plat::MeshRenderer>()->mesh);
  ASSERT_TRUE(mesh);
  const plat::Material& m = mesh->primitives[0].material;
  EXPECT_FLOAT_EQ(m.baseColor.g, 0.5f);
  EXPECT_FLOAT_EQ(m.emissive.z, 0.3f);
  EXPECT_TRUE(m.doubleSided);
  const plat::Sprite* texture = plat::RenderStore::Main().Texture(m.texture);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width, 1);
  // One pixel with four channels.
  EXPECT_EQ(texture->rgba.size(), 4u);

  // A picture claiming to be enormous is refused before it is decoded.
  std::string huge = png;
  // A PNG stores its width from byte 16 on, highest byte first, so this one change makes it more
  // than two billion pixels. The data behind it stays tiny, which is why the claimed size has to
  // be checked before memory is set aside.
  huge[16] = 0x7F;
  root.Write("models/Huge.glb", build(huge));
  plat::LogCapture log;
  SceneObject::Create("p")->AddComponent<plat::Model>("models/Huge");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "too large")) << (log.Lines().empty() ? "" : log.Lines()[0].text);
}

TEST_F(ModelTest, NodeMatricesAreDecomposed) {
  GlbWriter w;
  // Scale 2, turned 90 degrees about y, moved to (1, 2, 3); column-major.
  const int n = w.AddNode({{"name", "M"}, {"matrix", {0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 1, 2, 3, 1}}});
  w.doc["scenes"] = {{{"nodes", {n}}}};
  root.Write("models/Matrix.glb", w.Bytes());
  SceneObject* o = SceneObject::Create("o");
  o->AddComponent<plat::Model>("models/Matrix");
  SceneObject* m = o->Find("M");
  ASSERT_TRUE(m);
  // The translation is the matrix's last column with x mirrored. The lengths of the first three
  // columns give the scale of 2, and the turn of +90 degrees becomes -90, read back as 270.
  ExpectNear(m->transform().localPosition(), {-1, 2, 3});
  ExpectNear(m->transform().localScale(), {2, 2, 2});
  ExpectNear(m->transform().localEulerAngles(), {0, 270, 0});
}

// The file's right-handed numbers, mirrored in x: our left-handed numbers for the same place.
glm::vec3 Mirror(const glm::vec3& v) { return {-v.x, v.y, v.z}; }

TEST_F(ModelTest, RightHandedFilesArriveInOurAxes) {
  // A triangle facing the file's +z (the model's front), counter-clockwise seen from there as
  // glTF wants it, once with normals and once without; it hangs under a node at (1, 2, 3) turned
  // by a general rotation, with a clip of one translation and one rotation key.
  const std::vector<float> corners = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::vector<std::uint16_t> order = {0, 1, 2};
  GlbWriter w;
  const int lit = w.AddMesh("Lit", corners, order, {0, 0, 1, 0, 0, 1, 0, 0, 1});
  const int flat = w.AddMesh("Flat", corners, order);
  // A turn with parts about x, y and z: a sign mistake in one component could go unnoticed with a
  // turn about a single axis.
  const glm::quat fileTurn = glm::normalize(glm::quat(0.8f, 0.3f, 0.4f, 0.2f));  // w, x, y, z
  const glm::quat fileKey = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, -3)));
  const int a = w.AddNode({{"name", "Lit"}, {"mesh", lit}, {"translation", {0, 0, 1}}});
  const int b = w.AddNode({{"name", "Flat"}, {"mesh", flat}});
  // The components are written out one by one because glTF wants x, y, z, w, while glm's
  // constructor above takes w first.
  const int turned = w.AddNode({{"name", "Turned"}, {"translation", {1, 2, 3}},
                                {"rotation", {fileTurn.x, fileTurn.y, fileTurn.z, fileTurn.w}}, {"children", {a, b}}});
  w.doc["scenes"] = {{{"nodes", {turned}}}};
  w.AddAnimation("Move", {{turned, "translation", {0}, {1, 0, 2}},
                          {turned, "rotation", {0}, {fileKey.x, fileKey.y, fileKey.z, fileKey.w}}});
  root.Write("models/Hand.glb", w.Bytes());
  SceneObject* o = SceneObject::Create("o");
  const auto* model = o->AddComponent<plat::Model>("models/Hand");
  SceneObject* node = o->Find("Turned");
  ASSERT_TRUE(node && model->asset());

  // Placement: the child's world place is the mirror of where glTF puts it.
  ExpectNear(node->transform().localPosition(), {-1, 2, 3});
  // In the file's axes, the parent's turn applied to the child's offset plus the parent's
  // translation gives the world place; that is mirrored once at the end. The engine must arrive at
  // the same point from parts it mirrored separately.
  ExpectNear(o->Find("Turned/Lit")->transform().position(), Mirror(glm::vec3(1, 2, 3) + fileTurn * glm::vec3(0, 0, 1)));
  // A turn is the mirrored turn: what the file's rotation does to a direction, ours does to its mirror.
  const glm::quat ours = node->transform().localRotation();
  // Three axis directions are enough, since a rotation is linear and so fixed by what it does to
  // them. Comparing directions also avoids the two signs a quaternion may have.
  for (const glm::vec3 d : {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)})
    ExpectNear(ours * Mirror(d), Mirror(fileTurn * d));
  const auto clip = model->FindClip("Move");
  ASSERT_TRUE(clip);
  ExpectNear(clip->tracks[0].SampleVec3(0), {-1, 0, 2});
  // Animation keys take a path of their own through the importer, so they get the same check as
  // the node's rotation.
  const glm::quat key = clip->tracks[1].SampleRotation(0);
  for (const glm::vec3 d : {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)})
    ExpectNear(key * Mirror(d), Mirror(fileKey * d));

  // Geometry: corners mirrored, normals out of the front (our +z too), and seen from the front by
  // our camera the corners still run counter-clockwise, the side the renderer draws.
  plat::Camera::SetScreenAspect(1.0f);
  // The eye stands at z = 5 and is turned half way round, so the front of the triangle, facing +z,
  // looks at it.
  SceneObject* eye = SceneObject::Create("eye");
  eye->transform().SetPosition({0, 0, 5});
  eye->transform().SetEulerAngles({0, 180, 0});  // looking down -z, at the front
  const auto* camera = eye->AddComponent<plat::Camera>();
  for (const char* name : {"Turned/Lit", "Turned/Flat"}) {
    SCOPED_TRACE(name);
    const plat::MeshData* mesh = plat::RenderStore::Main().Mesh(o->Find(name)->GetComponent<plat::MeshRenderer>()->mesh);
    ASSERT_TRUE(mesh);
    const plat::Primitive& p = mesh->primitives[0];
    ASSERT_EQ(p.indices.size(), 3u);
    glm::vec2 screen[3];
    for (int i = 0; i < 3; ++i) {
      // Corners are read through the index list, since the order of the indices decides which side
      // is drawn. The checks below expect the file's order unchanged, with the positions alone
      // mirrored.
      const plat::Vertex& v = p.vertices[p.indices[static_cast<std::size_t>(i)]];
      ExpectNear(v.position, Mirror({corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]}));
      ExpectNear(v.normal, {0, 0, 1});
      // Uses the vertex position as stored in the mesh, without the turn of the node above it, so
      // the triangle stays in front of the camera.
      screen[i] = glm::vec2(camera->WorldToViewportPoint(v.position));
    }
    // The cross product of two edges is positive when the corners run counter-clockwise. Here the
    // mirrored corner (-1, 0, 0) appears to the right of the first and (0, 1, 0) above it, so the
    // product is positive.
    const glm::vec2 u = screen[1] - screen[0], t = screen[2] - screen[0];
    EXPECT_GT(u.x * t.y - u.y * t.x, 0.0f) << "counter-clockwise on screen";
  }
}

// --- broken files -----------------------------------------------------------------------------

struct BadModel {
  const char* label;
  std::string bytes;
  const char* fragment;  // in the one error line
};

// Starts from a valid file with one quad and lets the caller spoil a single thing. Node 0 is N,
// mesh 0 the quad, and accessors 0, 1 and 2 are its positions, normals and indices. The edit runs
// before the bytes are put together, so chunk lengths still fit the changed content.
std::string WithDoc(const std::function<void(GlbWriter&)>& edit) {
  GlbWriter w;
  const int mesh = w.AddMesh("Quad", kQuad, kQuadIndices, kQuadNormals);
  const int n = w.AddNode({{"name", "N"}, {"mesh", mesh}});
  w.doc["scenes"] = {{{"nodes", {n}}}};
  edit(w);
  return w.Bytes();
}

std::vector<BadModel> BadModels() {
  // The unedited file, cut short in one of the cases below.
  const std::string good = WithDoc([](GlbWriter&) {});
  std::vector<BadModel> cases = {
      {"not a glb", "hello, I am a text file", "glTF"},
      {"cut short", good.substr(0, good.size() - 10), "cut short"},
      {"broken json", [] {
         std::string b = WithDoc([](GlbWriter&) {});
         // The JSON text begins at byte 20, after the 12 bytes of the file header and the 8 of the
         // chunk's length and type.
         b[20] = 'x';  // the JSON chunk's opening brace
         return b;
       }(), "models/Bad.glb"},
      {"index past the vertices", WithDoc([](GlbWriter& w) {
         w.doc["accessors"][2]["count"] = 6;
         // Six 16-bit indices fill exactly the 12 bytes already there, so the view and accessor
         // stay valid and the index 9, with four vertices to choose from, is the one mistake.
         std::vector<std::uint16_t> idx = {0, 1, 9, 0, 1, 2};
         std::memcpy(&w.bin[w.doc["bufferViews"][2]["byteOffset"].get<std::size_t>()], idx.data(), 12);
       }), "index 9"},
      {"accessor past its view", WithDoc([](GlbWriter& w) { w.doc["accessors"][0]["count"] = 400; }), "past the end"},
      {"node cycle", WithDoc([](GlbWriter& w) {
         // N is node 0, so A becomes 1 and B becomes 2, and each lists the other as its child. The
         // scene starts at A, which B claims as well.
         w.AddNode({{"name", "A"}, {"children", {2}}});
         w.AddNode({{"name", "B"}, {"children", {1}}});
         w.doc["scenes"][0]["nodes"] = {1};
       }), "two parents"},
      {"missing child", WithDoc([](GlbWriter& w) { w.doc["nodes"][0]["children"] = {7}; }), "node 7"},
      {"lines", WithDoc([](GlbWriter& w) { w.doc["meshes"][0]["primitives"][0]["mode"] = 1; }), "only triangles"},
      {"no position", WithDoc([](GlbWriter& w) { w.doc["meshes"][0]["primitives"][0]["attributes"].erase("POSITION"); }),
       "POSITION"},
      {"outside buffer", WithDoc([](GlbWriter& w) {
         // A "buffers" entry set here is kept, as Bytes adds its own only when there is none.
         w.doc["buffers"] = {{{"byteLength", 4}, {"uri", "../../secret.bin"}}};
       }), "secret.bin"},
      {"cubic spline", WithDoc([](GlbWriter& w) {
         // A cubic spline key has an in-tangent, a value and an out-tangent, so two keys of three
         // numbers need 18. The data has the right size, and the interpolation itself is what gets
         // refused.
         w.AddAnimation("Idle", {{0, "translation", {0, 1}, {0, 0, 0, 1, 1, 1, 2, 2, 2, 0, 0, 0, 1, 1, 1, 2, 2, 2},
                                  "CUBICSPLINE"}});
       }), "CUBICSPLINE"},
      {"event after the end", WithDoc([](GlbWriter& w) {
         // The last key is at 1 second, which makes the clip one second long; the event at 3.0
         // lies beyond it.
         w.AddAnimation("Idle", {{0, "translation", {0, 1}, {0, 0, 0, 1, 1, 1}}},
                        {{"events", {{{"time", 3.0}, {"function", "F"}}}}});
       }), "outside the clip"},
      {"event without a name", WithDoc([](GlbWriter& w) {
         w.AddAnimation("Idle", {{0, "translation", {0, 1}, {0, 0, 0, 1, 1, 1}}}, {{"events", {{{"time", 0.5}}}}});
       }), "events[0]"},
      {"keys backwards", WithDoc([](GlbWriter& w) {
         w.AddAnimation("Idle", {{0, "translation", {1, 0}, {0, 0, 0, 1, 1, 1}}});
       }), "backwards"},
      {"JSON nested 15,000 levels", [] {
         GlbWriter w;
         w.AddNode({{"name", "N"}, {"extras", "DEEP"}});
         // The placeholder is replaced together with its quotes, so the nested arrays stand where
         // the string was. The chunk lengths are worked out after the replacement and are
         // therefore correct, which leaves the depth as the reason for refusal.
         return w.Bytes("\"DEEP\"", std::string(15000, '[') + std::string(15000, ']'));
       }(), "nested deeper than 256 levels"},
      {"glTF 3", WithDoc([](GlbWriter& w) { w.doc["asset"]["version"] = "3.0"; }), "glTF version \"3.0\""},
      {"glTF 1", WithDoc([](GlbWriter& w) { w.doc["asset"]["version"] = "1.0"; }), "only 2.x"},
      {"outside image", WithDoc([](GlbWriter& w) {
         // The image is linked through texture, material and primitive, so it is in use; a later
         // case shows that an outside image is refused even when nothing refers to it.
         w.doc["images"] = {{{"uri", "../../etc/passwd"}}};
         w.doc["textures"] = {{{"source", 0}}};
         w.doc["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
         w.doc["meshes"][0]["primitives"][0]["material"] = 0;
       }), "image 0 refers to the outside file \"../../etc/passwd\""},
      {"image view past its buffer", WithDoc([](GlbWriter& w) {
         // The new view lies in the existing buffer but claims 100000 bytes from offset 16, far
         // more than the quad's data.
         w.doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 16}, {"byteLength", 100000}});
         w.doc["images"] = {{{"bufferView", w.doc["bufferViews"].size() - 1}, {"mimeType", "image/png"}}};
       }), "image 0: its buffer view runs past the end of its buffer"},
      {"unused outside image", WithDoc([](GlbWriter& w) { w.doc["images"] = {{{"uri", "/etc/passwd"}}}; }),
       "/etc/passwd"},
      {"too deep", WithDoc([](GlbWriter& w) {
         // The leaf is wrapped a hundred times, each new node taking the previous one as its
         // child, and the outermost becomes the scene's root. That is 101 levels against a limit
         // of 64.
         int child = w.AddNode({{"name", "leaf"}});
         for (int i = 0; i < 100; ++i) child = w.AddNode({{"name", "n" + std::to_string(i)}, {"children", {child}}});
         w.doc["scenes"][0]["nodes"] = {child};
       }), "deeper than 64"},
  };
  return cases;
}

TEST_F(ModelTest, BrokenOrMissingFilesGiveOneErrorAndAnEmptyObject) {
  for (const BadModel& c : BadModels()) {
    SCOPED_TRACE(c.label);
    // The cases share one path, so without this the cached result of the previous case would be
    // used instead of the new bytes.
    plat::ModelCache::Clear();
    root.Write("models/Bad.glb", c.bytes);
    plat::LogCapture log;
    SceneObject* o = SceneObject::Create("holder");
    auto* model = o->AddComponent<plat::Model>("models/Bad");
    EXPECT_FALSE(model->asset());
    EXPECT_FALSE(model->clipsLoaded());
    EXPECT_EQ(o->childCount(), 0u);
    // Stops the test on a wrong count; past this point there is a first log line for the messages
    // below to quote.
    ASSERT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "models/Bad.glb")) << log.Lines()[0].text;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.fragment)) << log.Lines()[0].text;
    // The pool builds the model again: no second error for the same file.
    o->AddComponent<plat::Model>("models/Bad");
    // The count covers both builds, so a failed file has to be remembered as failed and not just
    // left out of the cache.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    SceneObject::Destroy(o);
  }
  plat::LogCapture log;
  SceneObject* o = SceneObject::Create("holder");
  o->AddComponent<plat::Model>("models/Nowhere");
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  // The parameter has no extension; the message names the full file that was looked for.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "models/Nowhere.glb: model file not found"));
}

TEST_F(ModelTest, DamagedBytesNeverCrashTheReader) {
  // Every byte of the file in turn set to values a damaged file might hold; the reader either
  // builds a model or says what is wrong, and never reads outside what it was given.
  const std::string good = ToyModel();
  int refused = 0;
  // Every position is tried with three values, and the text and binary parts of the file are
  // treated alike. A change may leave a usable model, as in a name or a coordinate, so success is
  // allowed here.
  for (std::size_t at = 0; at < good.size(); ++at)
    for (unsigned char v : {0x00, 0x7F, 0xFF}) {
      std::string bytes = good;
      // A byte that already has this value would leave the file undamaged, so there is nothing to
      // test.
      if (static_cast<unsigned char>(bytes[at]) == v) continue;
      bytes[at] = static_cast<char>(v);
      std::string error;
      const auto asset = plat::ParseGlb(bytes, error);
      // The parser's promise to its callers: either a model and an empty error, or no model and a
      // reason. Both together, or neither, would be wrong.
      EXPECT_EQ(asset == nullptr, !error.empty()) << "byte " << at;
      refused += asset == nullptr;
    }
  // Guards the loop itself: if no change were refused, the check above would have covered the
  // successful side alone.
  EXPECT_GT(refused, 0);
  // Cut files, from an empty one upwards in steps of 7 bytes. Unlike a changed byte, a missing end
  // must be refused at every length tried.
  for (std::size_t len = 0; len < good.size(); len += 7) {
    std::string error;
    EXPECT_FALSE(plat::ParseGlb(good.substr(0, len), error));
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(ModelTest, BadModelParametersFailTheAssetWithTheirPlace) {
  // The fragments name the parameter and, inside the array, its index, so an author can find the
  // bad entry. models/Toy exists in the asset root, so the cases that use it fail on their other
  // parameter.
  struct Case {
    const char* params;
    const char* fragment;
  } cases[] = {
      {R"({})", "\"file\""},
      {R"({"file": 3})", "\"file\""},
      {R"({"file": "models/Toy", "colour": 1})", "unknown parameter \"colour\""},
      {R"({"file": "models/Toy", "attach": {}})", "\"attach\" must be an array"},
      {R"({"file": "models/Toy", "attach": [{"nameContains": "Pin"}]})", "attach[0].prefab"},
      {R"({"file": "../outside/Toy"})", "file: the path \"../outside/Toy\" leaves the asset folder"},
      {R"({"file": "/tmp/Toy"})", "file: the path \"/tmp/Toy\" is absolute"},
      {R"({"file": "models/Toy", "attach": [{"nameContains": "Pin", "prefab": "prefabs/../../x"}]})",
       "attach[0].prefab: the path \"prefabs/../../x\" leaves"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    std::string error;
    // Build returns null and puts its reason into the string, which is fresh for each case so that
    // an earlier message cannot satisfy the search below.
    EXPECT_FALSE(plat::ComponentRegistry::Main().Build("Model", json::parse(c.params), error));
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}

}  // namespace
