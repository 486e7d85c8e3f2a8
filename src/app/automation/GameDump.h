#pragma once
#include <string>

// The visible game state as one JSON object: scene, state, money, tutorial step, slot levels,
// open windows, the HUD's labels and shown groups, double speed, treatment progress and the
// buttons a tap can reach. Member names stay stable: tests and bug reports read them.
std::string DumpGameState();
