/*
 * Turns a built glyph atlas into one checked block of bytes and back. Write lays out a fixed
 * header, the glyph records, the used pixel rows and a closing hash in that order; Read walks the
 * same order, so a change to one side needs the same change in the other and a new kFormatVersion.
 * KeyFor ties a file to its font and settings, and Read compares that key with the caller's.
 * Numbers are stored in the machine's own byte order.
 */
#include "platform/gles/GlyphAtlasCache.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace plat::atlas_cache {
namespace {

constexpr char kMagic[4] = {'N', 'C', 'G', 'A'};
// A record is the code point, nine floats (min, max, uv, advance) and the image flag: 4 + 36 + 1 =
// 41 bytes, with no padding because each field is written on its own.
constexpr std::size_t kGlyphBytes = 4 + 9 * 4 + 1;
constexpr std::size_t kMaxGlyphs = GlyphAtlas::kEndPreloaded - GlyphAtlas::kFirstPreloaded;
// Magic, version and key, then penX, penY, rowHeight, rows and the glyph count: 36 bytes.
constexpr std::size_t kHeaderBytes = 4 + 4 + 8 + 5 * 4;
constexpr std::size_t kAtlasBytes = static_cast<std::size_t>(GlyphAtlas::kSize) * GlyphAtlas::kSize;
// The largest file a real atlas can make; anything bigger is refused unread.
constexpr std::size_t kMaxFileBytes = kHeaderBytes + kMaxGlyphs * kGlyphBytes + kAtlasBytes + 8;

// 64-bit FNV-1a. The state carries on between calls, so hashing pieces in turn gives the same
// result as hashing them joined, which lets KeyFor mix settings and font bytes.
struct Fnv {
  std::uint64_t h = 0xcbf29ce484222325ull;
  void Add(const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  }
  template <class T>
  void AddValue(T v) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    Add(b, sizeof(T));
  }
};

class Writer {
 public:
  std::vector<unsigned char> bytes;
  template <class T>
  void Put(T v) {
    const auto at = bytes.size();
    bytes.resize(at + sizeof(T));
    std::memcpy(bytes.data() + at, &v, sizeof(T));
  }
};

class Reader {
 public:
  explicit Reader(std::span<const unsigned char> b) : b_(b) {}
  template <class T>
  bool Get(T& v) {
    // at_ never passes the end, so the subtraction cannot wrap; a short read leaves v and the
    // position alone.
    if (b_.size() - at_ < sizeof(T)) return false;
    std::memcpy(&v, b_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  bool Take(std::size_t n, std::span<const unsigned char>& out) {
    if (b_.size() - at_ < n) return false;
    out = b_.subspan(at_, n);
    at_ += n;
    return true;
  }
  std::size_t left() const { return b_.size() - at_; }

 private:
  std::span<const unsigned char> b_;
  std::size_t at_ = 0;
};

bool InUnit(float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; }
bool Sane(float v) { return std::isfinite(v) && std::fabs(v) < 64.0f; }  // em

}  // namespace

std::uint64_t KeyFor(std::span<const unsigned char> font) {
  Fnv f;
  f.AddValue(kFormatVersion);
  f.AddValue(GlyphAtlas::kSize);
  f.AddValue(GlyphAtlas::kBasePx);
  f.AddValue(GlyphAtlas::kPadding);
  f.AddValue(GlyphAtlas::kOnEdge);
  f.AddValue(GlyphAtlas::kDistScale);
  f.AddValue(GlyphAtlas::kFirstPreloaded);
  f.AddValue(GlyphAtlas::kEndPreloaded);
  f.AddValue(static_cast<std::uint64_t>(font.size()));
  f.Add(font.data(), font.size());
  return f.h;
}

bool Read(const std::string& file, std::uint64_t key, Contents& out, std::string& why) {
  why.clear();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "cannot read it";
    return false;
  }
  // One byte more than the limit, so an oversized file shows itself by filling the extra byte
  // without being read whole.
  std::vector<unsigned char> bytes(kMaxFileBytes + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > kMaxFileBytes) {
    why = "larger than an atlas can be";
    return false;
  }
  if (bytes.size() < kHeaderBytes + 8) {
    why = "too short";
    return false;
  }
  Fnv sum;
  sum.Add(bytes.data(), bytes.size() - 8);
  std::uint64_t stored = 0;
  std::memcpy(&stored, bytes.data() + bytes.size() - 8, 8);
  // The magic is tested before the hash so that a foreign file is reported as such, not as damage.
  if (std::memcmp(bytes.data(), kMagic, 4) != 0) {
    why = "not an atlas file";
    return false;
  }
  if (stored != sum.h) {
    why = "damaged";
    return false;
  }

  Reader r(std::span<const unsigned char>(bytes).first(bytes.size() - 8));
  std::span<const unsigned char> skip;
  std::uint32_t version = 0, count = 0;
  std::uint64_t fileKey = 0;
  std::int32_t penX = 0, penY = 0, rowHeight = 0, rows = 0;
  r.Take(4, skip);
  if (!r.Get(version) || version != kFormatVersion || !r.Get(fileKey) || fileKey != key) {
    why = "built from another font or atlas";
    return false;
  }
  constexpr int kSize = GlyphAtlas::kSize;
  const bool header = r.Get(penX) && r.Get(penY) && r.Get(rowHeight) && r.Get(rows) && r.Get(count);
  // The bounds on rows and count come first in the chain, so the size sum after them cannot go
  // negative or overflow. The length must match exactly: 95 glyphs and 200 rows leave 95 * 41 +
  // 200 * 1024 = 208695 bytes.
  if (!header || penX < 1 || penX > kSize || penY < 1 || penY > kSize || rowHeight < 0 || rowHeight > kSize ||
      rows < 0 || rows > kSize || count > kMaxGlyphs ||
      r.left() != count * kGlyphBytes + static_cast<std::size_t>(rows) * kSize) {
    why = "damaged";
    return false;
  }
  Contents c;
  c.key = key;
  c.penX = penX;
  c.penY = penY;
  c.rowHeight = rowHeight;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t cp = 0;
    GlyphInfo g;
    std::uint8_t image = 0;
    r.Get(cp);
    // The length was checked above, so these reads cannot run short.
    for (float* v : {&g.min.x, &g.min.y, &g.max.x, &g.max.y, &g.uv.x, &g.uv.y, &g.uv.z, &g.uv.w, &g.advance}) r.Get(*v);
    r.Get(image);
    const bool dup = std::any_of(c.glyphs.begin(), c.glyphs.end(), [&](const auto& e) { return e.first == cp; });
    if (cp < GlyphAtlas::kFirstPreloaded || cp >= GlyphAtlas::kEndPreloaded || dup || image > 1 ||
        !Sane(g.min.x) || !Sane(g.min.y) || !Sane(g.max.x) || !Sane(g.max.y) || !Sane(g.advance) ||
        !InUnit(g.uv.x) || !InUnit(g.uv.y) || !InUnit(g.uv.z) || !InUnit(g.uv.w)) {
      why = "damaged";
      return false;
    }
    g.hasImage = image == 1;
    c.glyphs.emplace_back(static_cast<char32_t>(cp), g);
  }
  std::span<const unsigned char> px;
  r.Take(static_cast<std::size_t>(rows) * kSize, px);
  // Write drops the blank rows at the end, so start from a full zeroed atlas and copy the stored
  // rows over its beginning.
  c.pixels.assign(kAtlasBytes, 0);
  std::copy(px.begin(), px.end(), c.pixels.begin());
  // out is touched only here, so a refused file leaves the caller's contents as they were.
  out = std::move(c);
  return true;
}

bool Write(const std::string& file, const Contents& c, std::string& why) {
  constexpr int kSize = GlyphAtlas::kSize;
  // Read would refuse more than kMaxGlyphs records, and the row scan below relies on a full-size
  // pixel vector.
  if (c.pixels.size() != kAtlasBytes || c.glyphs.size() > kMaxGlyphs) {
    why = "the atlas is not the size of one";
    return false;
  }
  // Rows below the last written one are blank; they are not stored.
  int rows = kSize;
  // Walks back from the last row until one holds a non-zero value; an entirely blank atlas ends at
  // 0 rows and stores no pixels.
  while (rows > 0 && std::all_of(c.pixels.begin() + static_cast<std::ptrdiff_t>(rows - 1) * kSize,
                                 c.pixels.begin() + static_cast<std::ptrdiff_t>(rows) * kSize,
                                 [](unsigned char v) { return v == 0; }))
    --rows;
  Writer w;
  w.bytes.reserve(kHeaderBytes + c.glyphs.size() * kGlyphBytes + static_cast<std::size_t>(rows) * kSize + 8);
  for (char m : kMagic) w.Put(m);
  w.Put(kFormatVersion);
  w.Put(c.key);
  w.Put<std::int32_t>(c.penX);
  w.Put<std::int32_t>(c.penY);
  w.Put<std::int32_t>(c.rowHeight);
  w.Put<std::int32_t>(rows);
  w.Put(static_cast<std::uint32_t>(c.glyphs.size()));
  for (const auto& [cp, g] : c.glyphs) {
    w.Put(static_cast<std::uint32_t>(cp));
    for (float v : {g.min.x, g.min.y, g.max.x, g.max.y, g.uv.x, g.uv.y, g.uv.z, g.uv.w, g.advance}) w.Put(v);
    w.Put<std::uint8_t>(g.hasImage ? 1 : 0);
  }
  w.bytes.insert(w.bytes.end(), c.pixels.begin(), c.pixels.begin() + static_cast<std::ptrdiff_t>(rows) * kSize);
  Fnv sum;
  sum.Add(w.bytes.data(), w.bytes.size());
  w.Put(sum.h);

  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path(file);
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  // One temporary name per process, so two starts at once do not write into the same file.
  const std::string tmp = file + ".tmp" + std::to_string(static_cast<long>(::getpid()));
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(w.bytes.data()), static_cast<std::streamsize>(w.bytes.size()));
    // Closing flushes the buffer, so a full disk shows in the stream state tested next, before the
    // rename can replace the old file.
    out.close();
    if (!out) {
      fs::remove(tmp, ec);
      why = "cannot write '" + tmp + "'";
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    // The message is taken first because remove reuses ec.
    why = "cannot move it into place: " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace plat::atlas_cache
