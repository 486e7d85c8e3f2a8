/*
 * Checks the general helpers: number parsing with its log output, component lookup along a path of
 * child names, and attaching a component only when it is absent. The parsing cases run from one
 * table, while the other tests build small object trees and tell components apart by tag or by
 * address.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/util/Util.h"
#include "platform/log/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "support/FreshWorld.h"

namespace {

class Marker : public plat::Component {
 public:
  int tag = 0;
};
class Other : public plat::Component {};

struct UtilHelpersFixture : FreshWorldTest {};

}  // namespace

TEST_F(UtilHelpersFixture, TryDoubleParse) {
  struct Case {
    const char* text;
    bool ok;
    double value;
    const char* error;
  };
  // An error line is the input unchanged followed by the reason, so three blanks give four before
  // "Error". Underflow counts as success with 0 (2e-400), while overflow is a failure (1e400).
  const std::vector<Case> cases = {
      {"2500.5", true, 2500.5, nullptr},
      {"1.5E+3", true, 1500, nullptr},
      {"  42\t", true, 42, nullptr},
      {"-7", true, -7, nullptr},
      {"+.5", true, 0.5, nullptr},
      {"1,234,567.25", true, 1234567.25, nullptr},
      {"1234.6", true, 1234.6, nullptr},
      {"2e-400", true, 0, nullptr},
      {"", false, 0, " Error:the text is empty"},
      {"   ", false, 0, "    Error:the text is empty"},
      {"abc", false, 0, "abc Error:the text is not a number"},
      {"1.2.3", false, 0, "1.2.3 Error:the text is not a number"},
      {",5", false, 0, ",5 Error:the text is not a number"},
      {"1e", false, 0, "1e Error:the text is not a number"},
      {"NaN", false, 0, "NaN Error:the text is not a number"},
      {"1e400", false, 0, "1e400 Error:the number is too large for a double"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    plat::LogCapture cap;
    // Starts at a value that no case expects, so a failed parse has to write 0 and not leave the
    // variable alone.
    double v = 99;
    EXPECT_EQ(Util::TryDoubleParse(c.text, v), c.ok);
    EXPECT_EQ(v, c.value);
    if (c.error) {
      ASSERT_EQ(cap.Lines().size(), 1u);
      EXPECT_EQ(cap.Lines()[0].level, plat::LogLevel::Error);
      EXPECT_EQ(cap.Lines()[0].text, c.error);
    } else {
      EXPECT_TRUE(cap.Lines().empty());
    }
  }
}

TEST_F(UtilHelpersFixture, GetChildControlFollowsDirectChildNames) {
  auto* root = plat::SceneObject::Create("Root");
  auto* a = plat::SceneObject::Create("A", root);
  // Two siblings share the name B, and only the first has a child C. Their tags 1 and 2 show which
  // one a path picked.
  auto* b1 = plat::SceneObject::Create("B", a);
  auto* b2 = plat::SceneObject::Create("B", a);
  auto* deep = plat::SceneObject::Create("C", b1);
  auto* onRoot = root->AddComponent<Marker>();
  b1->AddComponent<Marker>()->tag = 1;
  b2->AddComponent<Marker>()->tag = 2;
  deep->AddComponent<Marker>()->tag = 3;

  EXPECT_EQ(Util::GetChildControl<Marker>(root, ""), onRoot) << "the empty path is the object itself";
  ASSERT_NE(Util::GetChildControl<Marker>(root, "A/B"), nullptr);
  EXPECT_EQ(Util::GetChildControl<Marker>(root, "A/B")->tag, 1) << "first match at each level";
  EXPECT_EQ(Util::GetChildControl<Marker>(root, "A/B/C")->tag, 3);
  EXPECT_EQ(Util::GetChildControl<Marker>(root, "C"), nullptr) << "only direct children count";
  EXPECT_EQ(Util::GetChildControl<Marker>(root, "A/X"), nullptr);
  EXPECT_EQ(Util::GetChildControl<Marker>(root, "A"), nullptr) << "child without the component";
  EXPECT_EQ(Util::GetChildControl<Other>(root, "A/B"), nullptr);
  EXPECT_EQ(Util::GetChildControl<Marker>(nullptr, "A"), nullptr);
  // Asking for SceneObject gives the object at the end of the path, and asking for Transform gives
  // its own transform; neither was attached with AddComponent.
  EXPECT_EQ(Util::GetChildControl<plat::SceneObject>(root, "A/B/C"), deep);
  EXPECT_EQ(Util::GetChildControl<plat::Transform>(root, "A"), &a->transform());

  // With the first B gone, the same path moves on to the second one, whose tag is 2.
  plat::SceneObject::Destroy(b1);
  EXPECT_EQ(Util::GetChildControl<Marker>(root, "A/B")->tag, 2) << "a destroyed child is no match";
}

TEST_F(UtilHelpersFixture, AddMissingComponentAttachesOnlyWhenAbsent) {
  auto* obj = plat::SceneObject::Create("Obj");
  Marker* m = Util::AddMissingComponent<Marker>(obj);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Util::AddMissingComponent<Marker>(obj), m);
  // One entry proves that the second call attached no further Marker; the transform is not counted
  // in this list.
  EXPECT_EQ(obj->components().size(), 1u);

  // The component overload works on the component's object.
  Other* o = Util::AddMissingComponent<Other>(static_cast<plat::Component*>(m));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(&o->sceneObject(), obj);
  EXPECT_EQ(Util::AddMissingComponent<Other>(static_cast<plat::Component*>(m)), o);
  // A bare nullptr would fit both overloads, so the casts pick which one is tested.
  EXPECT_EQ(Util::AddMissingComponent<Other>(static_cast<plat::Component*>(nullptr)), nullptr);
  EXPECT_EQ(Util::AddMissingComponent<Other>(static_cast<plat::SceneObject*>(nullptr)), nullptr);
}
