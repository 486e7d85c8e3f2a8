// Sections: Bytes (big-endian reads) - the character map (the one the rasteriser picks, and its
// lookups) - Outlines (simple and compound glyphs) - CheckTrueType (directory, headers, metrics,
// loca; kerning is FontKerning's) - ReadFontFile.
#include "platform/resources/FontFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/log/Log.h"
#include "platform/resources/FontKerning.h"
#include "platform/resources/Resources.h"

namespace plat {
namespace {

// Big-endian reads that have been bounds-checked by the caller.
class Bytes {
 public:
  // Holds a view, not a copy, so the buffer must outlive this object.
  explicit Bytes(std::span<const unsigned char> b) : b_(b) {}
  std::size_t size() const { return b_.size(); }
  // True when [at, at + n) lies inside the file.
  bool Has(std::uint64_t at, std::uint64_t n) const { return at <= b_.size() && n <= b_.size() - at; }
  std::uint8_t U8(std::size_t at) const { return b_[at]; }
  std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(b_[at] << 8 | b_[at + 1]); }
  // Each byte is widened to 32 unsigned bits before its shift; a byte of 0x80 or more shifted by
  // 24 as a plain int would not fit.
  std::uint32_t U32(std::size_t at) const {
    return std::uint32_t(b_[at]) << 24 | std::uint32_t(b_[at + 1]) << 16 | std::uint32_t(b_[at + 2]) << 8 |
           std::uint32_t(b_[at + 3]);
  }

 private:
  std::span<const unsigned char> b_;
};

// Where one table lies, counted from the start of the whole file, also for a font inside a
// collection.
struct Table {
  std::size_t offset = 0;
  std::size_t length = 0;
};

bool Fail(std::string& why, std::string what) {
  why = std::move(what);
  return false;
}

// The subtable the rasteriser picks: the last Unicode one (platform 0, or platform 3 with
// encoding 1 or 10).
bool PickCharacterMap(const Bytes& b, const Table& cmap, std::size_t& at, std::size_t& length, std::string& why) {
  // The directory check has already placed the table inside the file, so comparing with its own
  // length is enough here.
  if (cmap.length < 4) return Fail(why, "the cmap table is too short");
  const std::size_t count = b.U16(cmap.offset + 2);
  if (4 + 8 * count > cmap.length) return Fail(why, "the cmap encoding records run past the table");
  bool found = false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = cmap.offset + 4 + 8 * i;
    const std::uint16_t platform = b.U16(record), encoding = b.U16(record + 2);
    if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) {
      // Still relative to the cmap table; the tests below work in that form, and it becomes a file
      // offset just before the return.
      at = b.U32(record + 4);
      found = true;
    }
  }
  if (!found) return Fail(why, "no Unicode character map");
  // Eight bytes cover the format and either form of the length: two bytes at offset 2, or four at
  // offset 4 for formats 12 and 13.
  if (at + 8 > cmap.length) return Fail(why, "the character map lies outside the cmap table");
  const std::uint16_t format = b.U16(cmap.offset + at);
  const std::uint64_t declared =
      format == 12 || format == 13 ? b.U32(cmap.offset + at + 4) : b.U16(cmap.offset + at + 2);
  // The subtraction cannot wrap, because at + 8 <= cmap.length has just been shown.
  if (declared > cmap.length - at) return Fail(why, "the character map runs past the cmap table");
  length = static_cast<std::size_t>(declared);
  at += cmap.offset;
  return true;
}

// Every glyph the map can give exists, and every read of a lookup stays inside the map.
bool CheckCharacterMap(const Bytes& b, std::size_t at, std::size_t length, std::uint32_t glyphs, std::string& why) {
  // PickCharacterMap has shown eight bytes here, so the format can be read at once. The declared
  // length may still be as small as 0, which is why each format handled below tests its own
  // minimum.
  const std::uint16_t format = b.U16(at);
  auto badGlyph = [&](std::uint64_t g) {
    return Fail(why, "the character map names glyph " + std::to_string(g) + " of " + std::to_string(glyphs));
  };
  switch (format) {
    case 0: {
      // The rasteriser reads as far as the declared length.
      if (length < 6) return Fail(why, "a format 0 character map is too short");
      // One byte per character after a 6-byte header: a length of 262 gives 256 entries.
      for (std::size_t i = 6; i < length; ++i)
        if (b.U8(at + i) >= glyphs) return badGlyph(b.U8(at + i));
      return true;
    }
    case 6: {
      if (length < 10) return Fail(why, "a format 6 character map is too short");
      const std::size_t count = b.U16(at + 8);
      // The count is a field of its own and need not agree with the length: 20 entries need 10 +
      // 40 = 50 bytes.
      if (10 + 2 * count > length) return Fail(why, "a format 6 character map runs past its length");
      for (std::size_t i = 0; i < count; ++i)
        if (b.U16(at + 10 + 2 * i) >= glyphs) return badGlyph(b.U16(at + 10 + 2 * i));
      return true;
    }
    case 4: {
      if (length < 16) return Fail(why, "a format 4 character map is too short");
      // The field holds twice the segment count. Each segment then takes two bytes in each of four
      // arrays, so 3 segments need 16 + 24 = 40 bytes.
      const std::size_t segments = b.U16(at + 6) / 2;
      if (segments == 0 || 16 + 8 * segments > length)
        return Fail(why, "a format 4 character map's segments run past its length");
      // The lookup is a binary search steered by these three fields: they must be the ones the
      // segment count gives, or it wanders off the arrays.
      std::size_t power = 1, log = 0;
      while (power * 2 <= segments) power *= 2, ++log;
      // For 5 segments the loop stops at power 4 and log 2, so the fields must be 8, 2 and 2.
      if (b.U16(at + 8) != 2 * power || b.U16(at + 10) != log || b.U16(at + 12) != 2 * (segments - power))
        return Fail(why, "a format 4 character map's search fields do not fit its segment count");
      // The extra 2 skips the two bytes between the ends and the starts. With 3 segments the
      // arrays begin at 14, 22, 28 and 34 bytes into the map.
      const std::size_t ends = at + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                        ranges = deltas + 2 * segments;
      // Segments in order and apart, so all of them together cover each character once at most.
      long previousEnd = -1;
      for (std::size_t s = 0; s < segments; ++s) {
        const long end = b.U16(ends + 2 * s), start = b.U16(starts + 2 * s);
        if (end <= previousEnd) return Fail(why, "format 4 segments out of order");
        // Worked out before previousEnd moves on, but acted upon only for a segment that can
        // match. One with start > end still advances previousEnd.
        const bool overlaps = start <= previousEnd;
        previousEnd = end;
        if (start > end) continue;  // never matches
        if (overlaps) return Fail(why, "format 4 segments overlap");
        const std::uint32_t offset = b.U16(ranges + 2 * s);
        if (offset == 0) {
          // The delta is added modulo 65536. Characters 65 to 90 with delta 65500 give glyphs 29
          // to 54. Characters 10 to 50 with the same delta run from 65510 round to 14, so the
          // highest is 65535; as a font has at most 65535 glyphs, numbered from 0, a wrap is
          // always refused.
          const std::uint32_t delta = b.U16(deltas + 2 * s);
          const std::uint32_t first = (start + delta) & 0xFFFF, last = (end + delta) & 0xFFFF;
          // The glyphs run from first to last, or wrap round past 0xFFFF.
          const std::uint32_t highest = last >= first ? last : 0xFFFF;
          if (highest >= glyphs) return badGlyph(highest);
          continue;
        }
        // The offset counts from this segment's own slot in the ranges array, not from the start
        // of the map. Characters 65 to 67 need 2 * 2 + 2 = 6 bytes there.
        const std::uint64_t from = ranges + 2 * s + offset, to = from + 2 * (end - start) + 2;
        if (to > at + length) return Fail(why, "a format 4 glyph array lies outside the character map");
        for (std::uint64_t p = from; p < to; p += 2)
          if (b.U16(static_cast<std::size_t>(p)) >= glyphs) return badGlyph(b.U16(static_cast<std::size_t>(p)));
      }
      return true;
    }
    case 12:
    case 13: {
      if (length < 16) return Fail(why, "a format 12 character map is too short");
      // Held in 64 bits so that 12 times a 32-bit count cannot wrap and slip under the length.
      const std::uint64_t groups = b.U32(at + 12);
      if (16 + 12 * groups > length) return Fail(why, "a format 12 character map's groups run past its length");
      for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t p = at + 16 + 12 * g;
        const std::uint64_t first = b.U32(p), last = b.U32(p + 4), glyph = b.U32(p + 8);
        if (first > last) continue;
        // Format 12 counts up through the group, while format 13 gives all its characters one
        // glyph. Characters 100 to 109 with glyph 40 reach glyph 49 in the first and stay at 40 in
        // the second.
        const std::uint64_t highest = format == 12 ? glyph + (last - first) : glyph;
        if (highest >= glyphs) return badGlyph(highest);
      }
      return true;
    }
    default:
      return Fail(why, "a character map of format " + std::to_string(format) + ", which is not read");
  }
}

// Glyph outlines, read the way the rasteriser reads them: every byte of a simple glyph's
// points inside its glyph, no contour that would make it look past the last point, compound
// glyphs without loops, not too deep, with parts whose placed points still fit 16 bits.
class Outlines {
 public:
  // Expects places to hold one entry more than there are glyphs, rising and within glyf. state_
  // takes its size from places_, so places_ must stay declared before it: members are initialised
  // in that order. b is kept by reference and must outlive the object.
  Outlines(const Bytes& b, std::size_t glyf, std::vector<std::uint64_t> places, int unitsPerEm)
      : b_(b), glyf_(glyf), places_(std::move(places)), limit_(8 * unitsPerEm), state_(places_.size() - 1) {}

  // Starts from each glyph in turn. One already read as a part of an earlier compound returns at
  // once.
  bool Check(std::string& why) {
    for (std::size_t g = 0; g + 1 < places_.size(); ++g)
      if (!Visit(g, 0, why)) return false;
    return true;
  }

 private:
  // Bounds in font units; doubles, because compound glyphs scale them by fractions.
  struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  // Kept for each glyph, so a part shared by many compounds is read once and its box and vertex
  // count are reused.
  struct State {
    int seen = 0;  // 0 new, 1 being read, 2 read
    Box box;
    std::uint64_t vertices = 0;
  };
  static constexpr int kMaxParts = 16;            // levels of compound glyphs
  static constexpr std::uint64_t kMaxVertices = 8192;  // per glyph; the fonts we know stay under 600

  bool Fail(std::string& why, std::size_t g, const std::string& what) {
    why = "glyph " + std::to_string(g) + ": " + what;
    return false;
  }

  bool Visit(std::size_t g, int depth, std::string& why) {
    State& st = state_[g];
    if (st.seen == 2) return true;
    // A glyph stays at 1 while its parts are read, so meeting it again means the walk has come
    // round: glyph 5 with part 7, which has part 5.
    if (st.seen == 1) return Fail(why, g, "a compound glyph that contains itself");
    if (depth > kMaxParts) return Fail(why, g, "compound glyphs nested too deep");
    st.seen = 1;
    // Equal places mean a glyph without an outline. Otherwise CheckTrueType has shown at least ten
    // bytes, enough for the contour count and the box.
    const std::size_t s = glyf_ + static_cast<std::size_t>(places_[g]), e = glyf_ + static_cast<std::size_t>(places_[g + 1]);
    bool ok = true;
    if (e > s) {
      // The sign picks the kind: negative is a compound glyph. Zero contours read nothing further
      // and leave the vertex count at 0.
      const int contours = static_cast<std::int16_t>(b_.U16(s));
      // The box the rasteriser sizes its bitmap by.
      int box[4];
      for (int i = 0; i < 4; ++i) {
        box[i] = static_cast<std::int16_t>(b_.U16(s + 2 + 2 * static_cast<std::size_t>(i)));
        // With 1000 units per em, each side of the box may lie between -8000 and 8000.
        if (std::abs(box[i]) > limit_) return Fail(why, g, "a box of more than 8 em");
      }
      if (box[0] > box[2] || box[1] > box[3]) return Fail(why, g, "a box inside out");
      if (contours > 0) ok = Simple(g, s, e, static_cast<std::size_t>(contours), why);
      else if (contours < 0) ok = Compound(g, s, e, depth, why);
    }
    state_[g].seen = 2;
    return ok;
  }

  // After the 10-byte header come the contour ends, the instruction length, the instructions, the
  // flags, all x steps and then all y steps. Nothing says where a part starts except the end of
  // the one before, so p must pass through them in this order.
  bool Simple(std::size_t g, std::size_t s, std::size_t e, std::size_t contours, std::string& why) {
    std::size_t p = s + 10 + 2 * contours;
    if (p + 2 > e) return Fail(why, g, "its contour ends run past the glyph");
    p += 2 + b_.U16(p);
    if (p > e) return Fail(why, g, "its instructions run past the glyph");
    // Each contour end is the index of its last point, so ends of 3 and 7 make 8 points. There is
    // at least 1 point and at most 65536.
    const std::size_t points = 1u + b_.U16(s + 10 + 2 * (contours - 1));
    std::vector<std::uint8_t> flags(points);
    for (std::size_t i = 0; i < points;) {
      if (p >= e) return Fail(why, g, "its flags run past the glyph");
      const std::uint8_t f = b_.U8(p++);
      std::size_t repeat = 0;
      // The next byte counts further copies of this flag: a repeat of 3 fills four entries. Copies
      // beyond the last point are dropped.
      if (f & 8) {
        if (p >= e) return Fail(why, g, "its flags run past the glyph");
        repeat = b_.U8(p++);
      }
      for (std::size_t k = 0; k <= repeat && i < points; ++k) flags[i++] = f;
    }
    // Starts inside out so that the first point sets all four sides.
    Box box{1e9, 1e9, -1e9, -1e9};
    std::int32_t x = 0, y = 0;
    std::vector<std::int16_t> xs(points);
    for (std::size_t i = 0; i < points; ++i) {
      const std::uint8_t f = flags[i];
      // With bit 2 the step is one byte and bit 16 is its sign: from x = 100, a byte of 30 without
      // bit 16 leads to 70. Without bit 2, a set bit 16 repeats the last x and takes no bytes, and
      // a clear one means a signed two-byte step.
      if (f & 2) {
        if (p + 1 > e) return Fail(why, g, "its points run past the glyph");
        x += (f & 16) ? b_.U8(p) : -b_.U8(p);
        p += 1;
      } else if (!(f & 16)) {
        if (p + 2 > e) return Fail(why, g, "its points run past the glyph");
        x += static_cast<std::int16_t>(b_.U16(p));
        p += 2;
      }
      // The running sum keeps 32 bits and just the stored value is cut to 16, so a sum of 32768
      // enters the box as -32768.
      xs[i] = static_cast<std::int16_t>(x);
    }
    for (std::size_t i = 0; i < points; ++i) {
      const std::uint8_t f = flags[i];
      // The same scheme as for x, with bits 4 and 32 in place of 2 and 16.
      if (f & 4) {
        if (p + 1 > e) return Fail(why, g, "its points run past the glyph");
        y += (f & 32) ? b_.U8(p) : -b_.U8(p);
        p += 1;
      } else if (!(f & 32)) {
        if (p + 2 > e) return Fail(why, g, "its points run past the glyph");
        y += static_cast<std::int16_t>(b_.U16(p));
        p += 2;
      }
      const double px = xs[i], py = static_cast<std::int16_t>(y);
      box = {std::min(box.x0, px), std::min(box.y0, py), std::max(box.x1, px), std::max(box.y1, py)};
    }
    // A contour that starts off the curve makes the rasteriser look at the point after it.
    std::size_t nextMove = 0, contour = 0;
    for (std::size_t i = 0; i < points; ++i) {
      if (i != nextMove) continue;
      if (contour >= contours) return Fail(why, g, "its contour ends are out of order");
      if (!(flags[i] & 1)) {
        if (i + 1 >= points) return Fail(why, g, "its last contour starts off the curve at its last point");
        if (flags[i + 1] & 1) ++i;
      }
      nextMove = 1u + b_.U16(s + 10 + 2 * contour);
      ++contour;
    }
    state_[g].box = box;
    // Two more are counted for each contour: 40 points in 2 contours make 44. Compound glyphs add
    // up these totals against the same limit.
    state_[g].vertices = points + 2 * contours;
    if (state_[g].vertices > kMaxVertices) return Fail(why, g, "too many points");
    return true;
  }

  // Reads one part after another; there is no count, and bit 32 of each says whether another
  // follows. Each part is visited before it is placed, because its box and vertex count are needed
  // here.
  bool Compound(std::size_t g, std::size_t s, std::size_t e, int depth, std::string& why) {
    std::size_t p = s + 10;
    Box box{1e9, 1e9, -1e9, -1e9};
    std::uint64_t vertices = 0;
    for (bool more = true; more;) {
      if (p + 4 > e) return Fail(why, g, "its parts run past the glyph");
      const std::uint16_t f = b_.U16(p), part = b_.U16(p + 2);
      p += 4;
      // Parts placed by matching points are not read (the rasteriser would stop on them).
      if (!(f & 2)) return Fail(why, g, "a part placed by points");
      double m[6] = {1, 0, 0, 1, 0, 0};
      // The offsets take 2 or 4 bytes and the scale 0, 2, 4 or 8, so flags 1 and 64 together need
      // 4 + 4 = 8. When several scale bits are set, 8 goes before 64 and 64 before 128; the reads
      // below must keep that order or they would leave the range tested here.
      const std::size_t need = ((f & 1) ? 4 : 2) + ((f & 8) ? 2 : (f & 64) ? 4 : (f & 128) ? 8 : 0);
      if (p + need > e) return Fail(why, g, "its parts run past the glyph");
      if (f & 1) {
        m[4] = static_cast<std::int16_t>(b_.U16(p));
        m[5] = static_cast<std::int16_t>(b_.U16(p + 2));
        p += 4;
      } else {
        m[4] = static_cast<std::int8_t>(b_.U8(p));
        m[5] = static_cast<std::int8_t>(b_.U8(p + 1));
        p += 2;
      }
      // A signed number with 14 fraction bits: 0x4000 is 1, 0xE000 is -0.5, and the range is -2 to
      // just under 2.
      auto f2dot14 = [&](std::size_t at) { return static_cast<std::int16_t>(b_.U16(at)) / 16384.0; };
      if (f & 8) {
        m[0] = m[3] = f2dot14(p);
        m[1] = m[2] = 0;
      } else if (f & 64) {
        m[0] = f2dot14(p);
        m[3] = f2dot14(p + 2);
        m[1] = m[2] = 0;
      } else if (f & 128) {
        m[0] = f2dot14(p), m[1] = f2dot14(p + 2), m[2] = f2dot14(p + 4), m[3] = f2dot14(p + 6);
      }
      // The offsets have been stepped over above, so this adds the bytes of the scale alone.
      p += need - ((f & 1) ? 4 : 2);
      // Set before the skips below, so that a part without a glyph or without points still tells
      // whether another follows.
      more = f & 32;
      if (std::size_t{part} + 1 >= places_.size()) continue;  // no such glyph: the rasteriser draws nothing for it
      if (!Visit(part, depth + 1, why)) return false;
      const State& child = state_[part];
      // An empty compound still has the inside-out starting box, and its corners of 1e9 would fail
      // the 16-bit test.
      if (child.vertices == 0) continue;
      // Where the part's points land, as the rasteriser places them (then stores 16 bits).
      const double sx = std::sqrt(m[0] * m[0] + m[1] * m[1]), sy = std::sqrt(m[2] * m[2] + m[3] * m[3]);
      // The placement is affine, so the extremes of the whole box fall on its four corners.
      for (const double cx : {child.box.x0, child.box.x1})
        for (const double cy : {child.box.y0, child.box.y1}) {
          // The offset is scaled along with the point: at scale 0.5 with offset 100, x = 200
          // becomes 0.5 * (100 + 100) = 100.
          const double px = sx * (m[0] * cx + m[2] * cy + m[4]), py = sy * (m[1] * cx + m[3] * cy + m[5]);
          if (std::fabs(px) > 32767 || std::fabs(py) > 32767) return Fail(why, g, "a part placed outside 16 bits");
          box = {std::min(box.x0, px), std::min(box.y0, py), std::max(box.x1, px), std::max(box.y1, py)};
        }
      vertices += child.vertices;
      if (vertices > kMaxVertices) return Fail(why, g, "too many points");
    }
    state_[g].box = box;
    state_[g].vertices = vertices;
    return true;
  }

  const Bytes& b_;
  std::size_t glyf_;
  std::vector<std::uint64_t> places_;
  int limit_;
  std::vector<State> state_;
};

}  // namespace

// The order of the steps matters: the directory bounds the tables, the fixed fields give the glyph
// count, that count sizes hmtx and loca, and the character map and outlines rely on all of these.
bool CheckTrueType(std::span<const unsigned char> bytes, std::string& why, std::string& kerning) {
  kerning.clear();
  const Bytes b(bytes);
  std::size_t font = 0;
  if (b.Has(0, 4) && b.U32(0) == 0x74746366u) {  // "ttcf": a collection
    if (!b.Has(0, 16)) return Fail(why, "the collection header is cut short");
    if (b.U32(4) != 0x00010000u && b.U32(4) != 0x00020000u) return Fail(why, "an unknown collection version");
    if (b.U32(8) == 0 || b.U32(8) > 0x7FFFFFFFu) return Fail(why, "a collection without fonts");
    font = b.U32(12);
  }
  if (!b.Has(font, 12)) return Fail(why, "too short for a font header");
  const std::uint32_t version = b.U32(font);
  if (version != 0x00010000u && version != 0x74727565u) return Fail(why, "no TrueType outline header");
  const std::size_t count = b.U16(font + 4);
  if (!b.Has(font + 12, 16 * std::uint64_t{count})) return Fail(why, "the table directory is cut short");

  std::map<std::string, Table> tables;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = font + 12 + 16 * i;
    const std::string tag(reinterpret_cast<const char*>(bytes.data() + record), 4);
    const std::uint32_t offset = b.U32(record + 8), length = b.U32(record + 12);
    // Tested for each listed table, used or not, so later steps need compare only with a table's
    // own length.
    if (!b.Has(offset, length)) return Fail(why, "table '" + tag + "' runs past the end of the file (cut short?)");
    tables.emplace(tag, Table{offset, length});  // the first of a tag is the one looked up
  }
  // The rasteriser takes a table at offset 0 for a missing one; none may lie in the header.
  const std::size_t headerEnd = font + 12 + 16 * count;
  for (const char* tag : {"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp"}) {
    const auto it = tables.find(tag);
    if (it == tables.end()) return Fail(why, std::string("no '") + tag + "' table");
    if (it->second.offset < headerEnd) return Fail(why, std::string("table '") + tag + "' lies in the font header");
  }
  const Table head = tables["head"], hhea = tables["hhea"], maxp = tables["maxp"], hmtx = tables["hmtx"],
              loca = tables["loca"], glyf = tables["glyf"];
  if (head.length < 54) return Fail(why, "the head table is too short");
  const std::uint16_t unitsPerEm = b.U16(head.offset + 18);
  if (unitsPerEm < 16 || unitsPerEm > 16384) return Fail(why, "units per em of " + std::to_string(unitsPerEm));
  if (hhea.length < 36) return Fail(why, "the hhea table is too short");
  if (maxp.length < 6) return Fail(why, "the maxp table is too short");

  const std::uint32_t glyphs = b.U16(maxp.offset + 4);
  if (glyphs == 0) return Fail(why, "no glyphs");
  const std::uint32_t metrics = b.U16(hhea.offset + 34);
  if (metrics == 0 || metrics > glyphs) return Fail(why, "the hhea metric count does not fit the glyphs");
  // The first glyphs have four bytes each and the rest two: 100 glyphs with 60 metrics need 240 +
  // 80 = 320 bytes. The test above keeps glyphs - metrics from wrapping.
  if (4 * std::uint64_t{metrics} + 2 * std::uint64_t{glyphs - metrics} > hmtx.length)
    return Fail(why, "the hmtx table is too short for the glyphs");

  const std::uint16_t locaFormat = b.U16(head.offset + 50);
  if (locaFormat > 1) return Fail(why, "an unknown loca format");
  const std::size_t entry = locaFormat == 0 ? 2 : 4;
  if (entry * (std::uint64_t{glyphs} + 1) > loca.length) return Fail(why, "the loca table is too short for the glyphs");
  std::uint64_t previous = 0;
  // Glyph g runs from places[g] to places[g + 1], hence one entry more than glyphs; two equal
  // places make an empty glyph.
  std::vector<std::uint64_t> places(glyphs + 1);
  for (std::size_t g = 0; g <= glyphs; ++g) {
    const std::size_t p = loca.offset + entry * g;
    // Two-byte entries hold half the offset, so 150 stands for byte 300.
    const std::uint64_t place = entry == 2 ? std::uint64_t{b.U16(p)} * 2 : b.U32(p);
    places[g] = place;
    if (place < previous || place > glyf.length) return Fail(why, "glyph " + std::to_string(g) + " lies outside glyf");
    // A glyph with an outline starts with its 10-byte header.
    if (g > 0 && place > previous && place - previous < 10)
      return Fail(why, "glyph " + std::to_string(g - 1) + " is too short");
    previous = place;
  }

  std::size_t map = 0, mapLength = 0;
  if (!PickCharacterMap(b, tables["cmap"], map, mapLength, why)) return false;
  if (!CheckCharacterMap(b, map, mapLength, glyphs, why)) return false;
  // places is moved away here and must not be used afterwards.
  if (!Outlines(b, glyf.offset, std::move(places), unitsPerEm).Check(why)) return false;
  // Kerning reads GPOS when the directory names one at a non-zero offset, else kern the same way.
  for (const char* tag : {"GPOS", "kern"}) {
    const auto it = tables.find(tag);
    if (it == tables.end() || it->second.offset == 0) continue;
    kerning = KerningFault(bytes.subspan(it->second.offset, it->second.length), tag[0] == 'G');
    // The first table found settles it: a fault in GPOS does not lead to a look at kern.
    break;
  }
  return true;
}

bool ReadFontFile(const std::string& file, std::vector<unsigned char>& out, std::string& error, bool& kerning) {
  kerning = false;
  std::error_code ec;
  const bool regular = std::filesystem::is_regular_file(file, ec);
  // If the size cannot be had, ec is set and the test below reports it together with a stream that
  // did not open.
  const std::uintmax_t size = regular ? std::filesystem::file_size(file, ec) : 0;
  std::ifstream in(file, std::ios::binary);
  if (!regular || ec || !in) {
    error = "cannot read the font file '" + file + "'";
    return false;
  }
  const std::size_t cap = Resources::MaxBytes(".ttf");
  // Comes before the resize, so an oversized file costs no memory.
  if (size > cap) {
    error = "'" + file + "': " + std::to_string(size) + " bytes, more than the " + std::to_string(cap >> 20) +
            " MiB allowed for " + Resources::KindName(".ttf");
    return false;
  }
  out.resize(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
  // Cuts the buffer to what was really read, so a file that shrank in the meantime is checked at
  // its true length and not with zeros at its end.
  out.resize(static_cast<std::size_t>(in.gcount()));
  std::string why, kerningWhy;
  if (!CheckTrueType(out, why, kerningWhy)) {
    error = "'" + file + "' is not a TrueType font (" + why + ")";
    return false;
  }
  // Every earlier return leaves kerning false.
  kerning = kerningWhy.empty();
  if (!kerning) Log::Warning("'" + file + "': drawn without kerning (" + kerningWhy + ")");
  return true;
}

}  // namespace plat
