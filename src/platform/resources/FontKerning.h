#pragma once
#include <span>
#include <string>

namespace plat {

// Why the rasteriser's kerning lookup would read outside `table` (the bytes the directory gives
// the table, already inside the file), or empty when every read stays inside. `gpos` says which
// table it is: GPOS (version 1.0; its pair adjustment lookups, formats 1 and 2 with their
// coverage and class definitions) or kern (the first subtable, format 0 pairs).
std::string KerningFault(std::span<const unsigned char> table, bool gpos);

}  // namespace plat
