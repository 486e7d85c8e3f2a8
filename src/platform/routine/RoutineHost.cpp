#include "platform/routine/RoutineHost.h"

#include <algorithm>

#include "platform/core/Time.h"

namespace plat {
namespace {
// Every live host. During a pass of all hosts a host that goes away leaves a hole (null) rather
// than shifting the list, so the pass walks it by index without a copy.
struct HostList {
  std::vector<RoutineHost*> hosts;
  int passes = 0;  // passes of all hosts now running (a step may start another)
  bool holes = false;
};
// Never destroyed: hosts living in other process-wide objects may go away after it at exit.
HostList& Hosts() {
  static auto* list = new HostList();
  return *list;
}

void Finish(detail::RoutineState& st) {
  st.done = true;
  if (st.handle && !st.running) {
    st.handle.destroy();
    st.handle = {};
  }
}
}  // namespace

bool RoutineHandle::IsDone() const { return !state_ || state_->done; }

void Routine::promise_type::Awaiter::await_suspend(std::coroutine_handle<>) noexcept {
  st->wait = kind;
  st->waitFrame = Time::frameCount();
  st->resumeAt = Time::time() + seconds;
  st->waitFor = other;
}

RoutineHost::RoutineHost() { Hosts().hosts.push_back(this); }

RoutineHost::~RoutineHost() {
  HostList& list = Hosts();
  if (list.passes > 0) {
    std::replace(list.hosts.begin(), list.hosts.end(), this, static_cast<RoutineHost*>(nullptr));
    list.holes = true;
  } else {
    list.hosts.erase(std::remove(list.hosts.begin(), list.hosts.end(), this), list.hosts.end());
  }
  StopAll();
}

void RoutineHost::Step(const std::shared_ptr<detail::RoutineState>& st) {
  auto h = std::coroutine_handle<Routine::promise_type>::from_address(st->handle.address());
  st->wait = detail::WaitKind::None;
  st->waitFor = {};
  h.promise().pending = st.get();
  st->running = true;
  h.resume();
  st->running = false;
  if (st->done || h.done()) Finish(*st);
}

RoutineHandle RoutineHost::Start(Routine routine, std::string name) {
  auto st = std::make_shared<detail::RoutineState>();
  auto h = routine.Release();
  if (!h) {
    st->done = true;
    return RoutineHandle(st);
  }
  st->handle = h;
  st->name = std::move(name);
  h.promise().state = st;
  routines_.push_back(st);
  Step(st);
  return RoutineHandle(st);
}

void RoutineHost::Stop(const RoutineHandle& handle) {
  if (handle.state_ && !handle.state_->done) {
    auto it = std::find(routines_.begin(), routines_.end(), handle.state_);
    if (it != routines_.end()) Finish(*handle.state_);
  }
}

void RoutineHost::Stop(std::string_view name) {
  for (auto& st : routines_)
    if (!st->done && st->name == name) Finish(*st);
}

void RoutineHost::StopAll() {
  for (auto& st : routines_) Finish(*st);
  routines_.clear();
}

std::size_t RoutineHost::runningCount() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& s) { return !s->done; }));
}

std::size_t RoutineHost::RunningCountAll() {
  std::size_t n = 0;
  for (const RoutineHost* h : Hosts().hosts)
    if (h) n += h->runningCount();
  return n;
}

void RoutineHost::Resume() {
  const std::int64_t frame = Time::frameCount();
  // Routines started during this pass wait for the next one.
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n && i < routines_.size(); ++i) {
    auto st = routines_[i];
    if (st->done || frame <= st->waitFrame) continue;
    bool ready = false;
    switch (st->wait) {
      case detail::WaitKind::Frame: ready = true; break;
      case detail::WaitKind::Seconds: ready = Time::time() >= st->resumeAt - 1e-9; break;
      case detail::WaitKind::Routine: ready = st->waitFor.IsDone(); break;
      case detail::WaitKind::None: ready = true; break;
    }
    if (ready) Step(st);
  }
  // A routine waiting on one that ended later in this pass resumes in this frame too.
  for (bool progressed = true; progressed;) {
    progressed = false;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
      auto st = routines_[i];
      if (st->done || frame <= st->waitFrame || st->wait != detail::WaitKind::Routine || !st->waitFor.IsDone()) continue;
      Step(st);
      progressed = true;
    }
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const auto& s) { return s->done; }),
                  routines_.end());
}

void RoutineHost::ResumeAll() {
  // A routine step may destroy a host (it becomes a hole) or make one (appended, and resumed
  // from the next pass on). Runs every frame, so it must not allocate.
  HostList& list = Hosts();
  ++list.passes;
  for (std::size_t i = 0, n = list.hosts.size(); i < n; ++i)
    if (RoutineHost* h = list.hosts[i]) h->Resume();
  if (--list.passes == 0 && list.holes) {
    list.hosts.erase(std::remove(list.hosts.begin(), list.hosts.end(), nullptr), list.hosts.end());
    list.holes = false;
  }
}

}  // namespace plat
