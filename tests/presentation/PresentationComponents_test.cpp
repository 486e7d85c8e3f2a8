// The components the customer assets name, built from their asset parameters.
#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/resources/Prefab.h"
#include "platform/scene/SceneObject.h"
#include "presentation/CustomerDataProxy.h"
#include "presentation/CustomerIdleAnimatorEventProxy.h"
#include "presentation/PresentationComponents.h"
#include "support/FreshWorld.h"

namespace {

class PresentationComponentsTest : public FreshWorldTest {
 protected:
  // Registration comes before any test body runs, because parsing a prefab needs its component
  // types to be known.
  PresentationComponentsTest() { RegisterPresentationComponents(plat::ComponentRegistry::Main()); }
  // Wraps one component's JSON in a prefab holding nothing else. The path given here is what the
  // tests later look for in the log, and a refused component makes the result null.
  static std::shared_ptr<const plat::Prefab> Parse(const std::string& component) {
    return plat::Prefab::Parse(R"({"name": "M", "components": [)" + component + "]}", "prefabs/Test/M.json");
  }
  plat::LogCapture log;
};

TEST_F(PresentationComponentsTest, DataProxyTakesTheSceneTypeAsNumberOrNameAndRefusesAnythingElse) {
  struct Case {
    const char* component;
    bool loads;
    ::SceneType type;
    // Null in the rows that load, and read only for the rows that do not.
    const char* error;
  };
  const Case cases[] = {
      {R"({"type": "CustomerDataProxy", "sceneType": 0})", true, ::SceneType::Back, nullptr},
      {R"({"type": "CustomerDataProxy", "sceneType": 1})", true, ::SceneType::Face, nullptr},
      {R"({"type": "CustomerDataProxy", "sceneType": "Face"})", true, ::SceneType::Face, nullptr},
      {R"({"type": "CustomerDataProxy", "sceneType": 2})", false, {}, "\"sceneType\": expected 0 (Back) or 1 (Face), got 2"},
      {R"({"type": "CustomerDataProxy", "sceneType": "Knee"})", false, {}, "got \"Knee\""},
      {R"({"type": "CustomerDataProxy"})", false, {}, "\"sceneType\" is required"},
      {R"({"type": "CustomerDataProxy", "sceneType": 0, "pins": 3})", false, {}, "unexpected parameter \"pins\""},
      {R"({"type": "HoleDizzineProxy", "speed": 3})", false, {}, "unexpected parameter \"speed\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    // Each row starts from an empty log, so an error left by an earlier row cannot satisfy this
    // row's check.
    log.Clear();
    auto prefab = Parse(c.component);
    EXPECT_EQ(prefab != nullptr, c.loads);
    if (!c.loads) {
      EXPECT_TRUE(log.Contains(plat::LogLevel::Error, "prefabs/Test/M.json"));
      EXPECT_TRUE(log.Contains(plat::LogLevel::Error, c.error));
      continue;
    }
    plat::SceneObject* obj = plat::Instantiate(*prefab, nullptr);
    ASSERT_NE(obj->GetComponent<CustomerDataProxy>(), nullptr);
    EXPECT_EQ(obj->GetComponent<CustomerDataProxy>()->sceneType, c.type);
  }
}

TEST_F(PresentationComponentsTest, EventProxyAnswersItsThreeHooksOnlyWhileAttached) {
  auto prefab = Parse(R"({"type": "CustomerIdleAnimatorEventProxy"})");
  ASSERT_NE(prefab, nullptr);
  auto* proxy = plat::Instantiate(*prefab, nullptr)->GetComponent<CustomerIdleAnimatorEventProxy>();
  ASSERT_NE(proxy, nullptr);
  std::string calls;
  // Each hook appends its own letter, so one string records both which hooks ran and in what
  // order.
  proxy->animatorIdleEndEvent = [&] { calls += "i"; };
  proxy->animatorSadEndEvent = [&] { calls += "s"; };
  // A hook that detaches everything still runs to its end.
  proxy->animatorHappyEndEvent = [&] {
    // Clear() drops the stored functions while this one is running. The append after it touches a
    // captured reference, so the proxy has to keep the running hook alive until it returns.
    proxy->Clear();
    calls += "h";
  };
  // The happy event goes last because its hook detaches the other two.
  for (const char* fn : {"AnimatorIdleEndEvent", "AnimatorSadEndEvent", "AnimatorHappyEndEvent"})
    EXPECT_TRUE(proxy->OnAnimationEvent(fn));
  // The return value says whether the event name is known, not whether a hook ran.
  EXPECT_FALSE(proxy->OnAnimationEvent("AnimatorWalkEndEvent"));
  EXPECT_TRUE(proxy->OnAnimationEvent("AnimatorIdleEndEvent"));  // known, but detached now
  // The second idle event added nothing; had its hook survived Clear(), the text would be "ishi".
  EXPECT_EQ(calls, "ish");
}

}  // namespace
