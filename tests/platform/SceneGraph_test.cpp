/*
 * Exercises the scene graph: order and lookup of children, transforms under reparenting, active
 * state, and when components start, update and are destroyed. UpdateComponents stands for one
 * frame's pass over the current Scene. Destroy acts at once, running OnDestroy and turning handles
 * dead, but memory stays until FlushDestroyed, which is why several tests still touch destroyed
 * objects before that call. Many test components write to a shared log, so the expected vectors
 * fix both which hooks ran and in what order.
 */
#include <gtest/gtest.h>

#include <functional>

#include <glm/geometric.hpp>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "support/FreshWorld.h"

using plat::Scene;
using plat::SceneObject;

namespace {
struct SceneFixture : ::testing::Test {
  std::vector<std::string> log;  // outlives the scene objects, which log as they go
  FreshWorld world;
};

// Compares by straight distance, strictly below eps. Angles can go in too, but they do not wrap: 0
// and 360 count as 360 apart.
bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) { return glm::length(a - b) < eps; }

// The hooks use log unchecked, so a test must set it before the first pass or destruction. Right
// after AddComponent is early enough, because Start waits for UpdateComponents.
struct Recorder : plat::Component {
  std::vector<std::string>* log = nullptr;
  std::string tag;
  void Start() override { log->push_back(tag + ".Start"); }
  void Update() override { log->push_back(tag + ".Update"); }
  void OnDestroy() override { log->push_back(tag + ".Destroy"); }
};

struct SelfDestroyer : plat::Component {
  int updates = 0;
  void Update() override {
    ++updates;
    SceneObject::Destroy(&sceneObject());
  }
};
}  // namespace

TEST_F(SceneFixture, ChildrenKeepOrderAndAreFoundBySlashPath) {
  SceneObject* root = SceneObject::Create("Root");
  SceneObject* a = SceneObject::Create("A", root);
  SceneObject* b = SceneObject::Create("B", root);
  SceneObject* a2 = SceneObject::Create("A", root);  // same name: the first wins
  SceneObject* leaf = SceneObject::Create("Leaf", b);
  EXPECT_EQ(root->Find("A"), a);
  EXPECT_EQ(root->Find("B/Leaf"), leaf);
  // An empty path names the object itself, and a path with a missing last part gives null, not the
  // deepest match.
  EXPECT_EQ(root->Find(""), root);
  EXPECT_EQ(root->Find("B/Nope"), nullptr);
  EXPECT_EQ(Scene::Current().Find("Root/B/Leaf"), leaf);
  EXPECT_EQ(a2->siblingIndex(), 2);
  // The order A, B, second A becomes second A, A, B; moving A last then gives second A, B, A.
  a2->SetSiblingIndex(0);
  EXPECT_EQ(root->child(0), a2);
  EXPECT_EQ(root->child(1), a);
  a->SetAsLastSibling();
  EXPECT_EQ(root->child(2), a);
}

TEST_F(SceneFixture, ActiveInHierarchyFollowsParents) {
  SceneObject* root = SceneObject::Create("Root");
  SceneObject* child = SceneObject::Create("Child", root);
  root->SetActive(false);
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  root->SetActive(true);
  EXPECT_TRUE(child->activeInHierarchy());
}

TEST_F(SceneFixture, EulerConventionTurnsForwardAsDocumented) {
  SceneObject* o = SceneObject::Create("O");
  o->transform().SetLocalEulerAngles({0, 90, 0});
  EXPECT_TRUE(Near(o->transform().forward(), {1, 0, 0}));  // +z toward +x
  o->transform().SetLocalEulerAngles({30, 0, 0});
  EXPECT_LT(o->transform().forward().y, 0.0f);  // positive x pitches down
  const glm::vec3 angles{20, 130, 45};
  o->transform().SetLocalEulerAngles(angles);
  EXPECT_TRUE(Near(o->transform().localEulerAngles(), angles, 1e-3f));
}

TEST_F(SceneFixture, ReparentKeepsWorldOrLocalPlacement) {
  SceneObject* p1 = SceneObject::Create("P1");
  SceneObject* p2 = SceneObject::Create("P2");
  p1->transform().SetLocalPosition({1, 2, 3});
  p2->transform().SetLocalPosition({10, 0, 0});
  p2->transform().SetLocalEulerAngles({0, 90, 0});
  p2->transform().SetLocalScale(glm::vec3(2.0f));
  SceneObject* c = SceneObject::Create("C", p1);
  c->transform().SetLocalPosition({1, 0, 0});
  const glm::vec3 world = c->transform().position();
  EXPECT_TRUE(Near(world, {2, 2, 3}));

  // Keeping the world placement means a new local one: (2, 2, 3) less (10, 0, 0) is (-8, 2, 3),
  // which undoing the 90 degree turn makes (-3, 2, -8) and halving makes (-1.5, 1, -4). The local
  // scale has to become 0.5 for the overall one to stay 1.
  c->SetParent(p2, true);
  EXPECT_TRUE(Near(c->transform().position(), world));
  EXPECT_TRUE(Near(c->transform().lossyScale(), glm::vec3(1.0f)));

  // With false the local values stay and the world position follows the new parent, so local is
  // read after this move and compared after the next.
  c->SetParent(p1, false);
  const glm::vec3 local = c->transform().localPosition();
  c->SetParent(p2, false);
  EXPECT_TRUE(Near(c->transform().localPosition(), local));
  EXPECT_EQ(c->parent(), p2);
  c->SetParent(nullptr, true);
  EXPECT_EQ(c->parent(), nullptr);
  EXPECT_EQ(Scene::Current().Find("C"), c);
}

TEST_F(SceneFixture, HandlesSeeDestroyedObjectsAndComponentsAsGone) {
  SceneObject* root = SceneObject::Create("Root");
  SceneObject* child = SceneObject::Create("Child", root);
  auto* comp = child->AddComponent<Recorder>();
  comp->log = &log;
  comp->tag = "c";
  auto hRoot = root->handle();
  auto hChild = child->handle();
  auto hComp = comp->HandleAs(comp);
  EXPECT_TRUE(hChild.IsAlive());
  // Destroying the root takes its child and the child's component along in the same call, before
  // any flush.
  SceneObject::Destroy(root);
  EXPECT_FALSE(hRoot.IsAlive());
  EXPECT_FALSE(hChild.IsAlive());
  EXPECT_FALSE(hComp.IsAlive());
  EXPECT_EQ(hComp.get(), nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"c.Destroy"});
  EXPECT_EQ(Scene::Current().Find("Root"), nullptr);
  Scene::Current().FlushDestroyed();
  // After the flush the object may no longer be read, so the handle has to answer without it.
  EXPECT_FALSE(hChild.IsAlive());
}

TEST_F(SceneFixture, UpdatesRunInCreationOrderAndNewComponentsStartNextFrame) {
  // Has no Start of its own, so the log shows only its updates. It fills in the new component's
  // log and tag during the pass, which works because that component's Start waits for the next
  // one.
  struct Spawner : plat::Component {
    std::vector<std::string>* log;
    bool spawned = false;
    void Update() override {
      log->push_back("s.Update");
      if (spawned) return;
      spawned = true;
      auto* r = SceneObject::Create("Late")->AddComponent<Recorder>();
      r->log = log;
      r->tag = "late";
    }
  };
  auto* a = SceneObject::Create("A")->AddComponent<Recorder>();
  a->log = &log;
  a->tag = "a";
  SceneObject::Create("S")->AddComponent<Spawner>()->log = &log;
  Scene::Current().UpdateComponents();
  EXPECT_EQ(log, (std::vector<std::string>{"a.Start", "a.Update", "s.Update"}));
  log.clear();
  Scene::Current().UpdateComponents();
  // The late component joins at the end of the order, and its Start comes directly before its
  // first Update, not ahead of the others.
  EXPECT_EQ(log, (std::vector<std::string>{"a.Update", "s.Update", "late.Start", "late.Update"}));
}

TEST_F(SceneFixture, DestroyingDuringUpdateIsSafe) {
  auto* first = SceneObject::Create("First")->AddComponent<SelfDestroyer>();
  auto hFirst = first->HandleAs(first);
  auto* after = SceneObject::Create("After")->AddComponent<Recorder>();
  after->log = &log;
  after->tag = "after";
  Scene::Current().UpdateComponents();  // the first destroys itself mid-pass
  EXPECT_FALSE(hFirst.IsAlive());
  EXPECT_EQ(log, (std::vector<std::string>{"after.Start", "after.Update"}));
  Scene::Current().FlushDestroyed();
  Scene::Current().UpdateComponents();
  // first must not be used after the flush; the one live component is the Recorder.
  EXPECT_EQ(Scene::Current().liveComponentCount(), 1u);
}

TEST_F(SceneFixture, InactiveObjectsAreNotUpdatedOrFound) {
  SceneObject* o = SceneObject::Create("O");
  auto* r = o->AddComponent<Recorder>();
  r->log = &log;
  r->tag = "r";
  o->SetActive(false);
  Scene::Current().UpdateComponents();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Scene::Current().FindComponent<Recorder>(), nullptr);
  o->SetActive(true);
  EXPECT_EQ(Scene::Current().FindComponent<Recorder>(), r);
}

TEST_F(SceneFixture, ReparentingIntoOrOutOfADestroyedObjectDoesNothing) {
  SceneObject* doomed = SceneObject::Create("Doomed");
  SceneObject* live = SceneObject::Create("Live");
  auto* r = live->AddComponent<Recorder>();
  r->log = &log;
  r->tag = "r";
  SceneObject::Destroy(doomed);
  live->SetParent(doomed, true);  // a stale pointer to a parent destroyed earlier this frame
  // The call is refused as a whole, so the flush of doomed does not take live along, as the log
  // shows.
  EXPECT_EQ(live->parent(), nullptr);
  Scene::Current().FlushDestroyed();
  Scene::Current().UpdateComponents();
  EXPECT_EQ(log, (std::vector<std::string>{"r.Start", "r.Update"}));

  SceneObject* gone = SceneObject::Create("Gone");
  SceneObject::Destroy(gone);
  gone->SetParent(live, true);  // still in the graveyard until the frame ends
  EXPECT_EQ(live->childCount(), 0u);
  Scene::Current().FlushDestroyed();
}

namespace {
// Destroys its own object, or its parent, from OnDestroy, the way a view tearing itself down does.
struct DestroyFromOnDestroy : plat::Component {
  std::vector<std::string>* log = nullptr;
  std::string tag;
  bool parent = false;
  // Calls Destroy again while the destruction that led here is still under way. The parent link
  // must still be readable at this point, and the nested call must not run this hook a second
  // time.
  void OnDestroy() override {
    log->push_back(tag + ".Destroy");
    SceneObject* target = parent ? sceneObject().parent() : &sceneObject();
    SceneObject::Destroy(target);
  }
};
}  // namespace

TEST_F(SceneFixture, OnDestroyThatDestroysItsOwnObjectOrItsParentRunsOnce) {
  using Log = std::vector<std::string>;
  struct Case {
    const char* what;
    bool destroyParentInHook;
    bool destroyChildFirst;
    Log expected;
  };
  // Only the second row leaves the root and the sibling alive, so sibling.Destroy is absent there.
  // In the last row the destruction starts at the child, climbs to the root through the hook and
  // still reaches the sibling.
  const Case cases[] = {
      {"own object, destroyed from above", false, false, {"child.Destroy", "sibling.Destroy"}},
      {"own object, destroyed itself", false, true, {"child.Destroy"}},
      {"parent, destroyed from above", true, false, {"child.Destroy", "sibling.Destroy"}},
      {"parent, child destroyed first", true, true, {"child.Destroy", "sibling.Destroy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // What survived the last round may log when Clear removes it, so each round starts with an
    // empty log.
    log.clear();
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* child = SceneObject::Create("Child", root);
    auto* hook = child->AddComponent<DestroyFromOnDestroy>();
    hook->log = &log;
    hook->tag = "child";
    hook->parent = c.destroyParentInHook;
    auto* sibling = SceneObject::Create("Sibling", root)->AddComponent<Recorder>();
    sibling->log = &log;
    sibling->tag = "sibling";
    auto hRoot = root->handle();
    auto hChild = child->handle();
    SceneObject::Destroy(c.destroyChildFirst ? child : root);
    EXPECT_EQ(log, c.expected);
    EXPECT_FALSE(hChild.IsAlive());
    // True only for the row where the child is destroyed by itself and its hook targets its own
    // object.
    EXPECT_EQ(hRoot.IsAlive(), c.destroyChildFirst && !c.destroyParentInHook);
    if (hRoot.IsAlive()) {
      EXPECT_EQ(root->childCount(), 1u);
    }
    Scene::Current().FlushDestroyed();
    Scene::Current().Clear();
  }
  EXPECT_EQ(Scene::Current().liveComponentCount(), 0u);
}

TEST_F(SceneFixture, WhatIsMadeUnderADyingOrDestroyedObjectGoesWithIt) {
  // An OnDestroy that builds (a farewell effect under its own object) and a late attach to a
  // stale pointer: neither may leave a live component behind in freed memory.
  struct Builder : plat::Component {
    std::vector<std::string>* log = nullptr;
    void OnDestroy() override {
      // Made while its parent is being destroyed. Its log is set after AddComponent and still in
      // time, because its OnDestroy runs later than these lines.
      auto* r = SceneObject::Create("Farewell", &sceneObject())->AddComponent<Recorder>();
      r->log = log;
      r->tag = "farewell";
      // Adds a component to the very object whose components are being destroyed, so that work has
      // to cope with their number growing.
      auto* own = sceneObject().AddComponent<Recorder>();
      own->log = log;
      own->tag = "late";
    }
  };
  SceneObject* o = SceneObject::Create("O");
  o->AddComponent<Builder>()->log = &log;
  SceneObject::Destroy(o);
  EXPECT_EQ(log, (std::vector<std::string>{"farewell.Destroy", "late.Destroy"}));
  SceneObject* orphan = SceneObject::Create("Orphan", o);  // o is dead but not yet freed
  // Its log stays null, so this also relies on no hook running for a component that is born dead.
  auto* r = orphan->AddComponent<Recorder>();
  EXPECT_FALSE(orphan->IsAlive());
  EXPECT_FALSE(r->IsAlive());
  EXPECT_EQ(Scene::Current().liveComponentCount(), 0u);
  Scene::Current().FlushDestroyed();
  Scene::Current().UpdateComponents();
}

namespace {
// What the kept flag must equal: the object and every ancestor active themselves.
bool WalkedActive(const SceneObject* o) {
  // Reads only activeSelf and the parent links, so the result does not depend on the flag it is
  // compared with.
  for (; o; o = o->parent())
    if (!o->activeSelf()) return false;
  return true;
}

// The flag is read inside OnEnable to show that the object's state is updated before the hook is
// called; each call overwrites the last reading.
struct EnableCounter : plat::Component {
  int enables = 0, disables = 0;
  bool activeSeenInOnEnable = false;
  void OnEnable() override {
    ++enables;
    activeSeenInOnEnable = sceneObject().activeInHierarchy();
  }
  void OnDisable() override { ++disables; }
};
}  // namespace

// A tree of three levels under two roots, rearranged step by step: after each step every object's
// kept flag equals the walk up its parents, and the hooks saw the new state.
TEST_F(SceneFixture, TheKeptActiveFlagFollowsEverySetActiveAndSetParent) {
  SceneObject* r1 = SceneObject::Create("R1");
  SceneObject* r2 = SceneObject::Create("R2");
  SceneObject* a = SceneObject::Create("A", r1);
  SceneObject* b = SceneObject::Create("B", a);
  SceneObject* c = SceneObject::Create("C", b);
  auto* counter = c->AddComponent<EnableCounter>();
  std::vector<SceneObject*> all{r1, r2, a, b, c};
  struct Step {
    const char* what;
    std::function<void()> run;
  };
  // Each step starts from the state the one before it left, so the order matters. For example, b
  // goes off while a is off, so switching a on must leave b and c inactive until b is on as well.
  const std::vector<Step> steps{
      {"a off", [&] { a->SetActive(false); }},
      {"b off under an inactive a", [&] { b->SetActive(false); }},
      {"a on, b still off", [&] { a->SetActive(true); }},
      {"b on", [&] { b->SetActive(true); }},
      {"r2 off", [&] { r2->SetActive(false); }},
      {"a moved under the inactive r2", [&] { a->SetParent(r2); }},
      {"a new child of b, under the inactive r2", [&] { all.push_back(SceneObject::Create("D", b)); }},
      {"b moved to the root", [&] { b->SetParent(nullptr); }},
      {"b back under a, under the inactive r2", [&] { b->SetParent(a, false); }},
      {"r2 on", [&] { r2->SetActive(true); }},
      {"c off then moved to r1", [&] { c->SetActive(false); c->SetParent(r1); }},
      {"c on under r1", [&] { c->SetActive(true); }},
  };
  for (const Step& s : steps) {
    s.run();
    for (SceneObject* o : all) EXPECT_EQ(o->activeInHierarchy(), WalkedActive(o)) << s.what << ": " << o->name();
  }
  // c went off and on again with each change of its parents' state; each OnEnable saw it active.
  EXPECT_EQ(counter->enables, counter->disables + 1);
  // c goes off four times: with a, with a's move under r2, with b's return under a, and by itself.
  // Each is followed by an enable, and the extra one is from being added.
  EXPECT_GT(counter->disables, 2);
  EXPECT_TRUE(counter->activeSeenInOnEnable);
  // Nothing is flushed yet, so b can still be read although it went with a.
  SceneObject::Destroy(a);
  EXPECT_FALSE(b->activeInHierarchy()) << "destroyed with its parent";
}

namespace {
struct StartOnly : plat::Component {
  std::vector<std::string>* log = nullptr;
  void Start() override { log->push_back("S.Start"); }
};
}  // namespace

// Components without an update of their own leave the frame pass, yet still start when they first
// become active, and the others keep their creation order.
TEST_F(SceneFixture, ComponentsWithoutAnUpdateStillStartAndTheOthersKeepTheirOrder) {
  SceneObject* hidden = SceneObject::Create("Hidden");
  hidden->SetActive(false);
  SceneObject* obj = SceneObject::Create("O");
  auto* first = obj->AddComponent<Recorder>();
  first->log = &log;
  first->tag = "1";
  auto* late = hidden->AddComponent<StartOnly>();
  late->log = &log;
  obj->AddComponent<StartOnly>()->log = &log;
  auto* second = obj->AddComponent<Recorder>();
  second->log = &log;
  second->tag = "2";
  for (int i = 0; i < 3; ++i) Scene::Current().UpdateComponents();
  hidden->SetActive(true);
  Scene::Current().UpdateComponents();
  // One full pass, then 1 and 2 alone twice, then the pass after showing: S.Start falls between
  // 1.Update and 2.Update, because late was created between those two.
  EXPECT_EQ(log, (std::vector<std::string>{"1.Start", "1.Update", "S.Start", "2.Start", "2.Update", "1.Update",
                                           "2.Update", "1.Update", "2.Update", "1.Update", "S.Start", "2.Update"}));
}

namespace {
struct Plain : plat::Component {};
}  // namespace

// Hidden objects (pooled models, closed windows) hold most components. Those whose class has
// neither a start nor an update of its own leave the frame pass once the scene has seen that of
// their class; a hidden component with a hook of its own stays, and runs it when shown.
TEST_F(SceneFixture, HiddenComponentsWithNothingToRunLeaveThePassAndTheOthersRunWhenShown) {
  SceneObject* hidden = SceneObject::Create("Hidden");
  hidden->SetActive(false);
  SceneObject* shown = SceneObject::Create("Shown");
  for (int i = 0; i < 40; ++i) hidden->AddComponent<Plain>();
  hidden->AddComponent<StartOnly>()->log = &log;
  auto* recorder = hidden->AddComponent<Recorder>();
  recorder->log = &log;
  recorder->tag = "R";
  auto* disabled = SceneObject::Create("Disabled", shown)->AddComponent<Recorder>();
  disabled->log = &log;
  disabled->tag = "D";
  disabled->SetEnabled(false);
  Scene::Current().UpdateComponents();
  // The 43 are 40 Plain, one StartOnly and two Recorders.
  EXPECT_EQ(Scene::Current().framePassSize(), 43u) << "nothing known of Plain yet";

  shown->AddComponent<Plain>();
  // This one starts in the passes below and then has nothing more to run, so it is not among the
  // three counted. Its entry is why the log is cleared before the hidden components are shown.
  shown->AddComponent<StartOnly>()->log = &log;
  for (int i = 0; i < 2; ++i) Scene::Current().UpdateComponents();
  // Left: the hidden StartOnly (not started), the hidden and the disabled Recorder.
  EXPECT_EQ(Scene::Current().framePassSize(), 3u);
  for (int i = 0; i < 5; ++i) hidden->AddComponent<Plain>();  // made hidden once Plain is known
  Scene::Current().UpdateComponents();
  EXPECT_EQ(Scene::Current().framePassSize(), 3u);

  log.clear();
  hidden->SetActive(true);
  disabled->SetEnabled(true);
  Scene::Current().UpdateComponents();
  EXPECT_EQ(log, (std::vector<std::string>{"S.Start", "R.Start", "R.Update", "D.Start", "D.Update"}));
  hidden->SetActive(false);
  // A pass while hidden must cost the Recorder neither its place nor its started state: afterwards
  // R.Update still comes ahead of D.Update, with no second Start.
  Scene::Current().UpdateComponents();
  hidden->SetActive(true);
  log.clear();
  Scene::Current().UpdateComponents();
  EXPECT_EQ(log, (std::vector<std::string>{"R.Update", "D.Update"})) << "an update of its own keeps its place";
}
