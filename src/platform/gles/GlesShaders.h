#pragma once
#include <string>

namespace plat::shaders {

// GLSL ES 3.00 sources, shared by every front end and the browser.
// The mesh program's bodies, without their #version line: LitSource makes a variant of them.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
std::string LitSource(const char* body, bool textured, bool shadowed);
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kBillboardVertex;
extern const char* const kBillboardFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kEdgeVertex;
extern const char* const kEdgeFragment;

}  // namespace plat::shaders
