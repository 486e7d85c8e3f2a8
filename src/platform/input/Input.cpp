/*
 * Queues pointer and touch events and turns them into a state that changes at frame boundaries.
 * The feeding calls go through Feed into the pending list; BeginFrame replays that list in order
 * through Apply, and the getters read the result until EndFrame clears what lasts one frame.
 * Everything lives in the one State that S returns. The first finger also drives the pointer,
 * through the same down and up steps as the mouse. The screen size is the exception: it is set at
 * once, without the queue.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include "platform/core/WorldReset.h"

namespace plat {
namespace {

constexpr std::size_t kMaxTouches = 10;
constexpr std::size_t kMaxPending = 4096;  // beyond this, moves are dropped (downs and ups never)

enum class Kind : unsigned char { PointerDown, PointerMove, PointerUp, TouchBegin, TouchMove, TouchEnd, TouchCancel };

struct Event {
  Kind kind;
  int id;
  glm::vec2 position;
};

struct State {
  bool held = false, down = false, up = false;
  glm::vec2 pointer{0.0f};
  std::vector<Touch> touches;
  int primaryTouch = -1;  // the finger that drives the pointer, or -1
  std::vector<Event> pending;
  bool frameOpen = false;
  int width = 450, height = 800;

  State() {
    touches.reserve(kMaxTouches);
    pending.reserve(256);
  }
};

// Built on the first call, so code that runs during static initialisation can use it as well.
State& S() {
  static State state;
  return state;
}

void Feed(Kind kind, int id, float x, float y) {
  State& s = S();
  const bool isMove = kind == Kind::PointerMove || kind == Kind::TouchMove;
  // A lost move is made good by the next one, but a lost up would leave the pointer held or a
  // touch alive, so those are queued past the limit.
  if (isMove && s.pending.size() >= kMaxPending) return;
  s.pending.push_back({kind, id, {x, y}});
}

bool Live(const Touch& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; }

// Ended touches stay in the list until EndFrame, so an id reused within one frame can appear
// twice. Skipping the dead entry makes later events reach the new touch.
Touch* FindLive(int id) {
  for (Touch& t : S().touches)
    if (t.fingerId == id && Live(t)) return &t;
  return nullptr;
}

void ApplyPointerDown(const glm::vec2& p) {
  State& s = S();
  s.pointer = p;
  // A second press while held moves the pointer but does not report another down.
  if (s.held) return;
  s.held = true;
  s.down = true;
}

void ApplyPointerUp(const glm::vec2& p) {
  State& s = S();
  s.pointer = p;
  // A press and release replayed in one frame leave down and up both true and held false, so a
  // quick tap is not lost.
  if (!s.held) return;
  s.held = false;
  s.up = true;
}

void MoveTouch(Touch& t, const glm::vec2& p) {
  // Movement adds up over the frame: x going from 10 to 14 to 19 gives a delta of 9.
  t.deltaPosition += p - t.position;
  t.position = p;
}

void Apply(const Event& e) {
  State& s = S();
  switch (e.kind) {
    case Kind::PointerDown: ApplyPointerDown(e.position); break;
    case Kind::PointerMove: s.pointer = e.position; break;
    case Kind::PointerUp: ApplyPointerUp(e.position); break;
    case Kind::TouchBegin: {
      if (Touch* t = FindLive(e.id)) {  // a begin we have already seen: treat it as a move
        MoveTouch(*t, e.position);
        if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
        break;
      }
      // Ended touches count towards the limit until EndFrame. A finger turned away here stays
      // ignored, as its later events find no live touch.
      if (s.touches.size() >= kMaxTouches) break;
      // Must be worked out before the push, or the new touch would count as a live one itself.
      const bool first = std::none_of(s.touches.begin(), s.touches.end(), Live);
      s.touches.push_back({e.id, TouchPhase::Began, e.position, glm::vec2(0.0f)});
      if (first && s.primaryTouch < 0) {
        s.primaryTouch = e.id;
        ApplyPointerDown(e.position);
      }
      break;
    }
    case Kind::TouchMove: {
      Touch* t = FindLive(e.id);
      if (!t) break;
      MoveTouch(*t, e.position);
      // A touch that begins and moves in one frame still reads as Began, with its latest position,
      // so the game does not miss the start.
      if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      if (e.id == s.primaryTouch) s.pointer = e.position;
      break;
    }
    case Kind::TouchEnd:
    case Kind::TouchCancel: {
      Touch* t = FindLive(e.id);
      if (!t) break;
      // A cancel is queued with position (0, 0), so the touch keeps its last known place instead.
      if (e.kind == Kind::TouchEnd) MoveTouch(*t, e.position);
      t->phase = e.kind == Kind::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
      if (e.id == s.primaryTouch) {
        // Fingers still down are not promoted. The pointer stays up until a touch begins with no
        // other live.
        s.primaryTouch = -1;
        ApplyPointerUp(t->position);
      }
      break;
    }
  }
}

}  // namespace

bool Input::GetPointerDown() { return S().down; }
// Down is included so that a tap already released within the frame still counts as held for that
// frame.
bool Input::GetPointer() { return S().held || S().down; }
bool Input::GetPointerUp() { return S().up; }
glm::vec2 Input::pointerPosition() { return S().pointer; }
int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
  const auto& t = S().touches;
  if (index < 0 || static_cast<std::size_t>(index) >= t.size()) return Touch{};
  return t[static_cast<std::size_t>(index)];
}

int Input::screenWidth() { return S().width; }
int Input::screenHeight() { return S().height; }

void Input::PointerDown(float x, float y) { Feed(Kind::PointerDown, 0, x, y); }
void Input::PointerMove(float x, float y) { Feed(Kind::PointerMove, 0, x, y); }
void Input::PointerUp(float x, float y) { Feed(Kind::PointerUp, 0, x, y); }
void Input::TouchBegin(int id, float x, float y) { Feed(Kind::TouchBegin, id, x, y); }
void Input::TouchMove(int id, float x, float y) { Feed(Kind::TouchMove, id, x, y); }
void Input::TouchEnd(int id, float x, float y) { Feed(Kind::TouchEnd, id, x, y); }
void Input::TouchCancel(int id) { Feed(Kind::TouchCancel, id, 0.0f, 0.0f); }

void Input::SetScreenSize(int width, int height) {
  // A size with a side of zero or less is ignored whole, and the previous one stays.
  if (width > 0 && height > 0) {
    S().width = width;
    S().height = height;
  }
}

void Input::BeginFrame() {
  State& s = S();
  // Closing the old frame has to come before the replay; afterwards it would wipe the new downs,
  // ups and ended touches.
  if (s.frameOpen) EndFrame();
  for (const Event& e : s.pending) Apply(e);
  s.pending.clear();
  s.frameOpen = true;
}

void Input::EndFrame() {
  State& s = S();
  s.down = s.up = false;
  // Removal comes first, because the loop below marks whatever is left as stationary and would
  // bring ended touches back to life. The held state and the primary finger carry over.
  s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(), [](const Touch& t) { return !Live(t); }),
                  s.touches.end());
  for (Touch& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = glm::vec2(0.0f);
  }
  s.frameOpen = false;
}

void Input::ResetForTests() {
  State& s = S();
  s.held = s.down = s.up = false;
  s.pointer = glm::vec2(0.0f);
  s.touches.clear();
  s.primaryTouch = -1;
  s.pending.clear();
  s.frameOpen = false;
  // The same size as State starts with; keep the two in step.
  s.width = 450;
  s.height = 800;
}

namespace {
const ResetRegistration kReset{ResetStage::Settings, [] { Input::ResetForTests(); }};
}  // namespace


}  // namespace plat
