/*
 * Follows prefab assets from JSON to live scene objects. Parse or FromJson checks the asset and
 * gives either a prefab or a logged error, and Instantiate turns the prefab into a tree of objects
 * with components. The fixture first registers small component types whose factories the assets
 * refer to by name. Error cases hold a log capture open around the parse and look for the file and
 * place in the message. The template tests also redirect the resource root to a temporary
 * directory, which is shared state they put back afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/resources/Prefab.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "support/FreshWorld.h"

namespace {

using plat::LogLevel;

// Records its parameter and what it saw of its object when it woke up.
class Spinner : public plat::Component {
 public:
  explicit Spinner(float s) : speed(s) {}
  // The child count shows when the component was attached: 3 for the room means that its children
  // already existed, 0 would mean that it woke too early.
  void Awake() override { childrenAtAwake = static_cast<int>(sceneObject().childCount()); }
  void OnEnable() override { ++enables; }
  float speed;
  // No child count can be -1, so this value left in place means that Awake did not run.
  int childrenAtAwake = -1;
  int enables = 0;
};

class Marker : public plat::Component {};

// Runs from SetUp, so the same names are registered again before each test that uses the fixture.
void RegisterTestTypes() {
  auto& reg = plat::ComponentRegistry::Main();
  // A factory refuses by filling the error text and returning null. The text needs no place or
  // type name, as the logged message carries those in front: "components[0]: Spinner: ...".
  reg.Register("Spinner", [](const nlohmann::json& p, std::string& error) -> std::unique_ptr<plat::Component> {
    const auto it = p.find("speed");
    if (it == p.end() || !it->is_number()) {
      error = "\"speed\" must be a number";
      return nullptr;
    }
    return std::make_unique<Spinner>(it->get<float>());
  });
  reg.Register<Marker>("Marker");
  // A factory that lets the JSON library throw, as a hurried one would.
  reg.Register("Picky", [](const nlohmann::json& p, std::string&) -> std::unique_ptr<plat::Component> {
    (void)p.at("n").get<int>();
    // Reached only when "n" is present and a number; otherwise at() or get() has thrown, and the
    // exception's text is expected in the log.
    return std::make_unique<Marker>();
  });
}

class PrefabTest : public FreshWorldTest {
 protected:
  void SetUp() override { RegisterTestTypes(); }
};

// The tests below depend on this shape: the order of the three children, the inactive second child
// with its own Spinner, and the grandchild that is looked up by path.
constexpr const char* kRoom = R"({
  "name": "Room_1",
  "position": [1, 2, 3],
  "rotation": [0, 90, 0],
  "scale": [2, 2, 2],
  "components": [{"type": "Spinner", "speed": 4.5}, {"type": "Marker"}],
  "children": [
    {"name": "CreactPoint", "position": [0, 0, -5]},
    {"name": "StandingPoint", "active": false, "components": [{"type": "Spinner", "speed": 1}]},
    {"name": "EndPoint", "children": [{"name": "Inner", "position": [1, 0, 0]}]}
  ]
})";

// Compares axis by axis with a tolerance of 0.0001, so that float rounding in positions and angles
// does not fail a test.
void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(PrefabTest, CopyKeepsNamesOrderPlacementAndComponents) {
  auto prefab = plat::Prefab::Parse(kRoom, "prefabs/Scene/Room_1.json");
  ASSERT_TRUE(prefab);
  EXPECT_EQ(prefab->name(), "Room_1");

  plat::SceneObject* parent = plat::SceneObject::Create("Parent");
  // The parent is moved off the origin so that local and world positions differ and cannot be
  // mixed up unnoticed.
  parent->transform().SetLocalPosition({10, 0, 0});
  plat::SceneObject* room = plat::Instantiate(*prefab, parent);
  ASSERT_TRUE(room);
  EXPECT_EQ(room->parent(), parent);
  EXPECT_EQ(room->name(), "Room_1");
  // The asset's placement is local to the new parent.
  ExpectNear(room->transform().localPosition(), {1, 2, 3});
  // The parent has only an offset, with no rotation or scale, so the world position is the plain
  // sum: 10 + 1 = 11 on x.
  ExpectNear(room->transform().position(), {11, 2, 3});
  ExpectNear(room->transform().localEulerAngles(), {0, 90, 0});
  ExpectNear(room->transform().localScale(), {2, 2, 2});

  ASSERT_EQ(room->childCount(), 3u);
  EXPECT_EQ(room->child(0)->name(), "CreactPoint");
  EXPECT_EQ(room->child(1)->name(), "StandingPoint");
  EXPECT_EQ(room->child(2)->name(), "EndPoint");
  ExpectNear(room->child(0)->transform().localPosition(), {0, 0, -5});
  EXPECT_FALSE(room->child(1)->activeSelf());
  EXPECT_TRUE(room->child(2)->activeSelf());
  ASSERT_TRUE(room->Find("EndPoint/Inner"));

  auto* spin = room->GetComponent<Spinner>();
  ASSERT_TRUE(spin);
  EXPECT_FLOAT_EQ(spin->speed, 4.5f);
  EXPECT_EQ(spin->childrenAtAwake, 3) << "components attach after the whole tree exists";
  EXPECT_EQ(spin->enables, 1);
  EXPECT_TRUE(room->GetComponent<Marker>());

  // An inactive node's component wakes but is not enabled.
  auto* inner = room->child(1)->GetComponent<Spinner>();
  ASSERT_TRUE(inner);
  EXPECT_FLOAT_EQ(inner->speed, 1.0f);
  EXPECT_EQ(inner->enables, 0);
}

TEST_F(PrefabTest, EachCopyGetsItsOwnObjectsAndComponents) {
  auto prefab = plat::Prefab::Parse(kRoom, "room.json");
  ASSERT_TRUE(prefab);
  plat::SceneObject* a = plat::Instantiate(*prefab, nullptr);
  plat::SceneObject* b = plat::Instantiate(*prefab, nullptr);
  ASSERT_NE(a, b);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_NE(a->GetComponent<Spinner>(), b->GetComponent<Spinner>());
  // Writes to one copy and reads the other: a component shared through the prefab would show 99 in
  // both.
  a->GetComponent<Spinner>()->speed = 99;
  EXPECT_FLOAT_EQ(b->GetComponent<Spinner>()->speed, 4.5f);
  // The second copy must keep its children when the first is destroyed, which would fail if the
  // two trees shared nodes.
  plat::SceneObject::Destroy(a);
  EXPECT_EQ(b->childCount(), 3u);
}

// Only the name is given, so the rest comes from defaults: active, at the origin, scale 1 rather
// than 0, with no children or components.
TEST_F(PrefabTest, MinimalNodeHasDefaults) {
  auto prefab = plat::Prefab::Parse(R"({"name": "Bare"})", "bare.json");
  ASSERT_TRUE(prefab);
  plat::SceneObject* o = plat::Instantiate(*prefab, nullptr);
  EXPECT_TRUE(o->activeSelf());
  ExpectNear(o->transform().localPosition(), {0, 0, 0});
  ExpectNear(o->transform().localScale(), {1, 1, 1});
  EXPECT_EQ(o->childCount(), 0u);
  EXPECT_TRUE(o->components().empty());
}

// Every malformed asset gives exactly one error naming the file and the place, and no asset.
struct BadCase {
  // Printed on failure and also turned into the test's name, so it has to stay unique after
  // punctuation and spaces become underscores.
  const char* what;
  const char* json;
  const char* fragment;
};

class PrefabErrorTest : public PrefabTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(PrefabErrorTest, OneErrorNamingFileAndPlace) {
  const BadCase& c = GetParam();
  // Has to exist before Parse runs, or the error would be logged without being captured.
  plat::LogCapture cap;
  auto prefab = plat::Prefab::Parse(c.json, "prefabs/Scene/Room_1.json");
  EXPECT_FALSE(prefab);
  // Stops the test here on a wrong count, so back() below is not called on an empty list.
  ASSERT_EQ(cap.Count(LogLevel::Error), 1) << c.what;
  const std::string& line = cap.Lines().back().text;
  // rfind with start position 0 can match only at the very beginning, which makes this a "starts
  // with" check.
  EXPECT_EQ(line.rfind("prefabs/Scene/Room_1.json: ", 0), 0u) << line;
  EXPECT_NE(line.find(c.fragment), std::string::npos) << c.what << ": " << line;
}

// Faults in the content are placed by path, with indexes from 0: children[2] is the third child.
// Faults in the text are placed by line and column, counted from 1. In the "syntax" case the third
// line is two spaces, ten characters of quoted key, a colon and a space, so the stray bracket
// stands in column 15. In "number overflow" the column is that of the number's first digit.
INSTANTIATE_TEST_SUITE_P(
    Table, PrefabErrorTest,
    ::testing::Values(
        BadCase{"syntax", "{\n  \"name\": \"R\",\n  \"children\": ]\n}", "line 3, column 15: syntax error"},
        BadCase{"empty file", "", "line 1, column 1"},
        BadCase{"unknown type",
                R"({"name": "R", "children": [{"name": "a"}, {"name": "b"},
                    {"name": "c", "components": [{"type": "Foo"}]}]})",
                "children[2].components[0]: unknown component type \"Foo\""},
        BadCase{"position not numbers", R"({"name": "R", "position": "0,0,0"})",
                "position: expected an array of 3 numbers"},
        BadCase{"child rotation of two", R"({"name": "R", "children": [{"name": "a", "rotation": [1, 2]}]})",
                "children[0].rotation: expected an array of 3 numbers"},
        BadCase{"scale with text", R"({"name": "R", "scale": [1, "2", 3]})", "scale: expected an array of 3 numbers"},
        BadCase{"name not text", R"({"name": 5})", "name: expected a string"},
        BadCase{"missing name", R"({"children": [{"position": [0, 0, 0]}]})", "children[0]: missing \"name\""},
        BadCase{"active not bool", R"({"name": "R", "active": 1})", "active: expected true or false"},
        BadCase{"misspelt key", R"({"name": "R", "postion": [0, 0, 0]})", "top level: unknown key \"postion\""},
        BadCase{"top not object", R"([1, 2])", "top level: expected an object"},
        BadCase{"children not array", R"({"name": "R", "children": {}})", "children: expected an array"},
        BadCase{"child not object", R"({"name": "R", "children": [3]})", "children[0]: expected an object"},
        BadCase{"component without type", R"({"name": "R", "components": [{"speed": 1}]})",
                "components[0]: missing \"type\""},
        BadCase{"factory refuses", R"({"name": "R", "components": [{"type": "Spinner", "speed": "fast"}]})",
                "components[0]: Spinner: \"speed\" must be a number"},
        BadCase{"plain component with params", R"({"name": "R", "components": [{"type": "Marker", "x": 1}]})",
                "components[0]: Marker: unexpected parameter \"x\""},
        BadCase{"number overflow", "{\"name\": \"R\",\n \"position\": [1e999, 0, 0]}",
                "line 2, column 15: number overflow parsing '1e999'"},
        BadCase{"overflow in a component", R"({"name": "R", "components": [{"type": "Marker", "x": -1e400}]})",
                "number overflow parsing '-1e400'"},
        BadCase{"number beyond float", R"({"name": "R", "scale": [1, 1e300, 1]})", "scale: a number out of range"},
        BadCase{"factory throws", R"({"name": "R", "components": [{"type": "Picky", "n": "x"}]})",
                "components[0]: Picky: [json.exception.type_error.302] type must be number, but is string"},
        BadCase{"deep arrays", "{\"name\": \"R\", \"components\": [{\"type\": \"Marker\", \"x\": "
                "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                "]}]}", "nested deeper than 256 levels"}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores here, so "number beyond float"
      // becomes number_beyond_float. The cast to unsigned char matters because isalnum is
      // undefined for negative values.
      std::string n = info.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(PrefabTest, FromJsonBuildsGeneratedTrees) {
  nlohmann::json tree = {{"name", "Needle_3"}, {"children", nlohmann::json::array()}};
  // Each child's name carries its index, so checking the last one also notices a changed order.
  for (int i = 0; i < 3; ++i) tree["children"].push_back({{"name", "Pin point " + std::to_string(i)}});
  auto prefab = plat::Prefab::FromJson(tree, "generated");
  ASSERT_TRUE(prefab);
  ASSERT_EQ(prefab->root().children.size(), 3u);
  EXPECT_EQ(prefab->root().children[2].name, "Pin point 2");
}

// A chain of `depth` nodes, each the only child of the one before.
std::string ChildChain(int depth) {
  // Depth 1 gives a node "n" holding the leaf, so the chain has depth + 1 nodes. Each step opens
  // both an object and an array. Loops build the text, so even a huge depth needs no recursion
  // here.
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
  text += R"({"name": "leaf"})";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text;
}

TEST_F(PrefabTest, DeepChildChainsAreRefusedWithoutExhaustingTheStack) {
  struct Case {
    int depth;
    const char* fragment;  // nullptr: loads
  };
  // Two limits are at work. 63 steps make 64 nodes, which still load. 64 steps make 65 nodes and
  // break the child limit, though their 129 nested brackets stay under 256. 100000 steps open
  // about 200000 brackets, so the general nesting limit is the one reported.
  const Case cases[] = {
      {plat::Prefab::kMaxDepth - 1, nullptr},
      {plat::Prefab::kMaxDepth, "children nested deeper than 64 levels"},
      {100000, "nested deeper than 256 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    // A new capture for each case keeps the errors of earlier cases out of the count.
    plat::LogCapture cap;
    auto prefab = plat::Prefab::Parse(ChildChain(c.depth), "deep.json");
    if (!c.fragment) {
      ASSERT_TRUE(prefab);
      plat::SceneObject* o = plat::Instantiate(*prefab, nullptr);
      std::string path;
      // Find starts below the root, so the root's own "n" is left out: a depth of 63 needs 62
      // times "n/" before the leaf.
      for (int i = 1; i < c.depth; ++i) path += "n/";
      EXPECT_NE(o->Find(path + "leaf"), nullptr);
      continue;
    }
    EXPECT_FALSE(prefab);
    ASSERT_EQ(cap.Count(LogLevel::Error), 1);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, std::string("deep.json: ")));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, c.fragment)) << cap.Lines().back().text;
  }
  // A tree built in code is held to the same depth.
  nlohmann::json tree = {{"name", "leaf"}};
  // Each pass wraps the tree so far in a new parent, giving 65 nodes with the leaf, one more than
  // is allowed.
  for (int i = 0; i < plat::Prefab::kMaxDepth; ++i) tree = {{"name", "n"}, {"children", {tree}}};
  plat::LogCapture cap;
  EXPECT_FALSE(plat::Prefab::FromJson(tree, "generated"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "generated: "));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "children nested deeper than 64 levels"));
}

// Families of assets: one template file, expanded with the values of each member.
class PrefabTemplateTest : public PrefabTest {
 protected:
  void SetUp() override {
    PrefabTest::SetUp();
    // A writable array rather than a pointer to a literal, because mkdtemp replaces the X's in
    // place with the unique suffix.
    char pattern[] = "/tmp/clinic_prefab_XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir_ = pattern;
    // Read before SetRoot replaces it, so that TearDown can restore it for later tests.
    oldRoot_ = plat::Resources::Root();
    plat::Resources::SetRoot(dir_);
    std::filesystem::create_directories(dir_ + "/prefabs/Family");
    // A string that is nothing but one placeholder, like "${speed}", takes the value with its JSON
    // type; a placeholder inside longer text is filled in as text. The temporary stream closes at
    // the end of the statement, so the file is complete before a test reads it.
    std::ofstream(dir_ + "/prefabs/Family/_Idle.json") << R"({
      "name": "Idle_${sex}_${hair}",
      "components": [{"type": "Spinner", "speed": "${speed}"}],
      "children": [{"name": "Hair${hair}", "active": "${showHair}"}, {"name": "Label {0}"}]
    })";
  }
  void TearDown() override {
    plat::Resources::SetRoot(oldRoot_);
    std::filesystem::remove_all(dir_);
    PrefabTest::TearDown();
  }
  std::string dir_, oldRoot_;
};

TEST_F(PrefabTemplateTest, ExpandsValuesKeepingTheirTypes) {
  auto prefab = plat::Prefab::Parse(
      R"({"template": "prefabs/Family/_Idle", "with": {"sex": "Man", "hair": "A", "speed": 2, "showHair": false}})",
      "prefabs/Family/Idle_Man_A.json");
  ASSERT_TRUE(prefab);
  EXPECT_EQ(prefab->name(), "Idle_Man_A");
  ASSERT_EQ(prefab->root().children.size(), 2u);
  EXPECT_EQ(prefab->root().children[0].name, "HairA");
  // Shows that false arrived as a boolean: as text it would have been refused with "active:
  // expected true or false".
  EXPECT_FALSE(prefab->root().children[0].active);
  EXPECT_EQ(prefab->root().children[1].name, "Label {0}") << "plain braces are not placeholders";
  plat::SceneObject* o = plat::Instantiate(*prefab, nullptr);
  // The Spinner factory accepts only a number, so getting a component at all means that 2 was not
  // turned into text.
  EXPECT_FLOAT_EQ(o->GetComponent<Spinner>()->speed, 2.0f);
}

TEST_F(PrefabTemplateTest, ErrorsNameTheMemberAndTheTemplate) {
  struct Case {
    const char* json;
    const char* fragment;
  };
  // A fault found in the template or its expanded content names the member file first and the
  // template in brackets. A template that cannot be found, or a stray key beside "template", is
  // the member's own fault. The first case leaves out showHair, the second supplies it but gives
  // speed as text.
  const Case cases[] = {
      {R"({"template": "prefabs/Family/_Idle", "with": {"sex": "Man", "hair": "A", "speed": 2}})",
       "prefabs/Family/Idle_X.json (template prefabs/Family/_Idle.json): children[0].active: no value for \"${showHair}\""},
      {R"({"template": "prefabs/Family/_Idle", "with": {"sex": "Man", "hair": "A", "speed": "x", "showHair": true}})",
       "(template prefabs/Family/_Idle.json): components[0]: Spinner: \"speed\" must be a number"},
      {R"({"template": "prefabs/Family/_Nope"})", "prefabs/Family/Idle_X.json: template: prefabs/Family/_Nope.json not found"},
      {R"({"template": "prefabs/Family/_Idle", "name": "X"})", "top level: unknown key \"name\" next to \"template\""},
      {R"({"template": "prefabs/Family/_Huge"})",
       "(template prefabs/Family/_Huge.json): line 1, column 28: number overflow parsing '1e999'"},
  };
  // Written before the loop because the last case loads it. The reported column 28 is where 1e999
  // starts in this text, so the position refers to the template and not to the member.
  std::ofstream(dir_ + "/prefabs/Family/_Huge.json") << R"({"name": "H", "position": [1e999, 0, 0]})";
  for (const Case& c : cases) {
    plat::LogCapture cap;
    EXPECT_FALSE(plat::Prefab::Parse(c.json, "prefabs/Family/Idle_X.json")) << c.json;
    ASSERT_EQ(cap.Count(LogLevel::Error), 1) << c.json;
    EXPECT_TRUE(cap.Contains(LogLevel::Error, c.fragment)) << cap.Lines().back().text;
  }
}

}  // namespace
