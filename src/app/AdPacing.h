#pragma once
#include <memory>

#include "services/InterstitialPacing.h"

// The interstitial pacing with the game's own answers to "is something up that an ad must not
// cover" and "is this still the first treatment".
std::unique_ptr<InterstitialPacing> MakeGameAdPacing();
