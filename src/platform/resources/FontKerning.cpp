/*
 * Works out whether a kerning query would read past the end of a kern or GPOS table, and says
 * where. KerningFault wraps the bytes in a Table and passes them to Kern or Gpos; Gpos follows the
 * lookup list down to PairSubtable, which leans on Coverage and ClassDef. An empty text means no
 * fault, which includes layouts that are not read at all. Table's reads do no checking, so a Has
 * covering the bytes must come before each.
 */
#include "platform/resources/FontKerning.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace plat {
namespace {

// Every pair lookup walks all the subtables of every pair adjustment lookup; more than this and
// a lookup list that names one lookup over and over stalls each kerning query. Fonts we know use
// a handful.
constexpr std::uint64_t kMaxPairSubtables = 4096;

class Table {
 public:
  explicit Table(std::span<const unsigned char> t) : t_(t) {}
  // Subtracts instead of adding, so a large n cannot wrap the sum, and compares at first, so the
  // difference cannot wrap either. In 10 bytes, Has(8, 2) and Has(10, 0) hold but Has(8, 3) does
  // not.
  bool Has(std::uint64_t at, std::uint64_t n) const { return at <= t_.size() && n <= t_.size() - at; }
  std::uint32_t U16(std::uint64_t at) const {
    return std::uint32_t{t_[static_cast<std::size_t>(at)]} << 8 | t_[static_cast<std::size_t>(at) + 1];
  }

 private:
  std::span<const unsigned char> t_;
};

std::string Kern(const Table& t) {
  if (!t.Has(0, 4)) return "the kern table is too short";
  if (t.U16(2) == 0) return "";
  if (!t.Has(0, 12)) return "the kern table's first subtable is cut short";
  if (t.U16(8) != 1) return "";  // not horizontal format 0: not read
  const std::uint32_t pairs = t.U16(10);
  // Pairs take 6 bytes each from offset 18, so 100 pairs need 618 bytes.
  if (!t.Has(18, 6 * std::uint64_t{pairs})) return "the kern table's " + std::to_string(pairs) + " pairs run past it";
  return "";
}

// The highest index the coverage table at `at` can give, or -1 when it gives none.
bool Coverage(const Table& t, std::uint64_t at, std::int64_t& highest, std::string& why) {
  highest = -1;
  if (!t.Has(at, 4)) return why = "its coverage lies outside the table", false;
  const std::uint32_t format = t.U16(at), count = t.U16(at + 2);
  if (format == 1) {
    if (!t.Has(at + 4, 2 * std::uint64_t{count})) return why = "its coverage runs past the table", false;
    highest = std::int64_t{count} - 1;
  } else if (format == 2) {
    if (!t.Has(at + 4, 6 * std::uint64_t{count})) return why = "its coverage runs past the table", false;
    // A range gives its start index plus the distance from its first glyph: glyphs 20 to 29 with
    // start index 5 reach 14. Ranges that run backwards match nothing and are passed over.
    for (std::uint64_t r = at + 4; r < at + 4 + 6 * std::uint64_t{count}; r += 6)
      if (t.U16(r) <= t.U16(r + 2)) highest = std::max<std::int64_t>(highest, t.U16(r + 4) + t.U16(r + 2) - t.U16(r));
  }
  return true;
}

bool ClassDef(const Table& t, std::uint64_t at, std::string& why) {
  if (!t.Has(at, 2)) return why = "its class definition lies outside the table", false;
  const std::uint32_t format = t.U16(at);
  // Format 1 has a count at offset 4 and two bytes per glyph; format 2 has a count at offset 2 and
  // six bytes per range. Other formats pass, as nothing more of them is read.
  const bool ok = format == 1   ? t.Has(at, 6) && t.Has(at + 6, 2 * std::uint64_t{t.U16(at + 4)})
                  : format == 2 ? t.Has(at, 4) && t.Has(at + 4, 6 * std::uint64_t{t.U16(at + 2)})
                                : true;
  if (!ok) why = "its class definition runs past the table";
  return ok;
}

// One pair adjustment subtable: what the lookup reads of it for any pair of glyphs.
bool PairSubtable(const Table& t, std::uint64_t at, std::string& why) {
  if (!t.Has(at, 4)) return why = "it lies outside the table", false;
  const std::uint32_t format = t.U16(at);
  std::int64_t highest = -1;
  if (!Coverage(t, at + t.U16(at + 2), highest, why)) return false;
  // Coverage that gives no index ends the lookup before the rest of the subtable is touched, so
  // the rest goes unchecked.
  if (highest < 0 || (format != 1 && format != 2)) return true;
  if (!t.Has(at, 8)) return why = "it is cut short", false;
  if (t.U16(at + 4) != 4 || t.U16(at + 6) != 0) return true;  // value formats that are not read
  if (format == 1) {
    if (!t.Has(at, 10)) return why = "it is cut short", false;
    const std::uint32_t sets = t.U16(at + 8);
    // Indexes count from 0, so with 3 sets the highest allowed is 2.
    if (highest >= sets)
      return why = "its coverage names pair set " + std::to_string(highest) + " of " + std::to_string(sets), false;
    if (!t.Has(at + 10, 2 * std::uint64_t{sets})) return why = "its pair sets run past the table", false;
    for (std::uint32_t s = 0; s < sets; ++s) {
      const std::uint64_t set = at + t.U16(at + 10 + 2 * std::uint64_t{s});
      // A set is a two-byte count followed by four bytes per pair. The first test must come before
      // the count is read.
      if (!t.Has(set, 2) || !t.Has(set + 2, 4 * std::uint64_t{t.U16(set)}))
        return why = "pair set " + std::to_string(s) + " runs past the table", false;
    }
    return true;
  }
  if (!t.Has(at, 16)) return why = "it is cut short", false;
  if (!ClassDef(t, at + t.U16(at + 8), why) || !ClassDef(t, at + t.U16(at + 10), why)) return false;
  // One two-byte value for each pair of classes: 10 by 20 classes need 400 bytes. The product is
  // formed in 64 bits, since two 16-bit counts doubled can pass 32.
  if (!t.Has(at + 16, 2 * std::uint64_t{t.U16(at + 12)} * t.U16(at + 14)))
    return why = "its class matrix runs past the table", false;
  return true;
}

std::string Gpos(const Table& t) {
  if (!t.Has(0, 4)) return "the GPOS table is too short";
  if (t.U16(0) != 1 || t.U16(2) != 0) return "";  // another version: not read
  if (!t.Has(0, 10)) return "the GPOS table is too short";
  const std::uint64_t list = t.U16(8);
  if (!t.Has(list, 2)) return "the GPOS lookup list lies outside the table";
  const std::uint32_t lookups = t.U16(list);
  if (!t.Has(list + 2, 2 * std::uint64_t{lookups})) return "the GPOS lookup list runs past the table";
  std::uint64_t pairSubtables = 0;
  std::set<std::uint64_t> checked;  // subtables several lookups share are read the same way
  for (std::uint32_t i = 0; i < lookups; ++i) {
    const std::string lookup = "GPOS lookup " + std::to_string(i);
    const std::uint64_t at = list + t.U16(list + 2 + 2 * std::uint64_t{i});
    if (!t.Has(at, 6)) return lookup + " lies outside the table";
    if (t.U16(at) != 2) continue;
    const std::uint32_t subtables = t.U16(at + 4);
    if (!t.Has(at + 6, 2 * std::uint64_t{subtables})) return lookup + ": its subtables run past the table";
    // Added up before repeats are skipped, because a query walks a shared subtable again for each
    // lookup that names it.
    pairSubtables += subtables;
    if (pairSubtables > kMaxPairSubtables)
      return "the GPOS pair lookups have more than " + std::to_string(kMaxPairSubtables) + " subtables";
    for (std::uint32_t s = 0; s < subtables; ++s) {
      // Offsets of subtables count from their lookup, so two lookups can reach the same place with
      // different offsets; the sum is what is compared.
      const std::uint64_t sub = at + t.U16(at + 6 + 2 * std::uint64_t{s});
      std::string why;
      if (!checked.insert(sub).second) continue;
      if (!PairSubtable(t, sub, why)) return lookup + ", subtable " + std::to_string(s) + ": " + why;
    }
  }
  return "";
}

}  // namespace

std::string KerningFault(std::span<const unsigned char> table, bool gpos) {
  return gpos ? Gpos(Table(table)) : Kern(Table(table));
}

}  // namespace plat
