#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/routine/Routine.h"

namespace plat {

// Runs routines: Start runs the first step inside the call; later steps resume on the first
// frame on which their wait is over (never in the frame the wait began), between frame ticks.
class RoutineHost {
 public:
  RoutineHost();
  ~RoutineHost();
  RoutineHost(const RoutineHost&) = delete;
  RoutineHost& operator=(const RoutineHost&) = delete;

  RoutineHandle Start(Routine routine, std::string name = {});
  void Stop(const RoutineHandle& handle);
  void Stop(std::string_view name);
  void StopAll();
  std::size_t runningCount() const;
  // Routines not yet done on every live host.
  static std::size_t RunningCountAll();

  // One resume pass of this host.
  void Resume();
  // One resume pass of every host; the frame loop calls this once per frame.
  static void ResumeAll();

 private:
  void Step(const std::shared_ptr<detail::RoutineState>& st);
  std::vector<std::shared_ptr<detail::RoutineState>> routines_;
};

}  // namespace plat
