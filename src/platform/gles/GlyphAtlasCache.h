#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/gles/GlyphAtlas.h"

// The built glyph atlas kept in a file, so a start need not render every distance image again.
// Only ever an optimisation: a file that is missing, short, damaged or built from another font or
// other atlas settings is refused and the atlas is built afresh.
namespace plat::atlas_cache {

// Bump whenever the atlas is built differently, so older files are rebuilt.
inline constexpr std::uint32_t kFormatVersion = 1;

struct Contents {
  std::uint64_t key = 0;
  int penX = 1, penY = 1, rowHeight = 0;
  std::vector<std::pair<char32_t, GlyphInfo>> glyphs;  // the preloaded range only
  std::vector<unsigned char> pixels;                    // GlyphAtlas::kSize squared
};

// The font's bytes together with the atlas settings and the format version.
std::uint64_t KeyFor(std::span<const unsigned char> font);

// The atlas in `file` when it was built with `key`; false otherwise, with `why` empty when
// there is simply no file.
bool Read(const std::string& file, std::uint64_t key, Contents& out, std::string& why);

// Writes through a temporary file renamed into place, so a killed process leaves the old file or
// the new one, never part of one.
bool Write(const std::string& file, const Contents& contents, std::string& why);

}  // namespace plat::atlas_cache
