#pragma once

namespace plat {

// Tests and benchmarks start from a fresh world: every piece of process-wide state (scene,
// tweens, singletons, hooks, tables, stores, the clock...) registers here how it goes back to its
// first-use condition, and fixtures call ResetWorldForTests() instead of listing what to clear.
// Production code never calls it.
//
// Stages run in this order; within a stage, in registration order.
enum class ResetStage {
  Objects,     // the scene: destroy hooks may still reach everything below
  Motion,      // what ran on those objects: tweens and the like
  Singletons,  // the game's managers and the bus
  Installed,   // hooks, late frame phases, component registrations, the ad layer
  Data,        // tables, resource caches, stores
  Settings,    // the clock, the random generator, log and process settings
};

using ResetFn = void (*)();

// A second registration of the same function is ignored.
void RegisterReset(ResetStage stage, ResetFn reset);
void ResetWorldForTests();

// Registers at static initialisation, beside the state it resets:
//   const plat::ResetRegistration kReset{plat::ResetStage::Data, [] { cache.clear(); }};
struct ResetRegistration {
  ResetRegistration(ResetStage stage, ResetFn reset) { RegisterReset(stage, reset); }
};

}  // namespace plat
