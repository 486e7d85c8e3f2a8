#pragma once
#include "platform/fx/LiveList.h"

namespace plat {
class ParticleEffect;
class Trail;
class WorldText;
}  // namespace plat

namespace plat::fx_detail {
// The attached effect components the phases visit (internal to the effects library).
LiveList<ParticleEffect>& LiveParticleEffects();
LiveList<Trail>& LiveTrails();
LiveList<WorldText>& LiveWorldTexts();
}  // namespace plat::fx_detail
