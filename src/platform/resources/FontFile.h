#pragma once
#include <span>
#include <string>
#include <vector>

namespace plat {

// The font rasteriser trusts every offset a TrueType file holds and takes no length, so a font
// is checked here first. True when everything it reads to set a font up, map characters to
// glyphs, look up their metrics and boxes and draw their outlines lies inside the file: the
// table directory (each table within the file; cmap, glyf, head, hhea, hmtx, loca and maxp
// present), the fixed fields of head, hhea and maxp, the Unicode character map it picks (whose
// glyphs must exist), hmtx and loca for every glyph, and every outline (points inside their
// glyph, boxes within 8 em, compound glyphs without loops and placed within 16 bits). False with
// `why` otherwise. The first font of a collection is the one checked. A font whose kerning the
// rasteriser would read outside its table (GPOS when the font has one, else kern) is still
// sound, to be drawn without kerning: `kerning` then says why, and is empty otherwise.
bool CheckTrueType(std::span<const unsigned char> bytes, std::string& why, std::string& kerning);

// Reads a font file of at most AssetLimits::kFontBytes and checks it. False with `error`:
// "cannot read the font file '<file>'", "'<file>': N bytes, more than the 32 MiB allowed for a
// font", or "'<file>' is not a TrueType font (<why>)". `kerning` is false when its kerning must
// not be read, which one warning naming the file says.
bool ReadFontFile(const std::string& file, std::vector<unsigned char>& out, std::string& error, bool& kerning);

}  // namespace plat
