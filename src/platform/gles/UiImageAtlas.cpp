/*
 * Packs small images onto a few shared pages by bookkeeping alone and works out each image's uv
 * rectangle there. Add tries the open pages in turn through Fit, opens another when none has room,
 * and records the outcome under the id for Find and Known to read. Pad separately builds an
 * image's pixels with a border of repeated edge texels.
 */
#include "platform/gles/UiImageAtlas.h"

#include <algorithm>

namespace plat {

namespace {
int RoundUp(int v, int step) { return (v + step - 1) / step * step; }
}  // namespace

const UiImageAtlas::Place* UiImageAtlas::Find(TextureId id) const {
  const auto it = places_.find(Key(id));
  return it != places_.end() && it->second.placed ? &it->second.place : nullptr;
}

bool UiImageAtlas::Known(TextureId id) const { return places_.count(Key(id)) != 0; }

// Shelves of rows: an image goes on the first shelf near its own height with room left, else on a
// new shelf, else on any shelf tall enough.
bool UiImageAtlas::Fit(Page& page, int w, int h, int& x, int& y) {
  // Both sizes are multiples of kPad, which keeps shelves and images aligned to it. A 24 x 24
  // image takes 40 x 40: a shelf 48 high is near enough, as 8 <= 12, but one 56 high is not, as 16
  // > 14.
  const int cw = RoundUp(w + 2 * kPad, kPad), ch = RoundUp(h + 2 * kPad, kPad);
  auto take = [&](Shelf& s) {
    x = s.used + kPad;
    y = s.y + kPad;
    s.used += cw;
    return true;
  };
  for (Shelf& s : page.shelves)
    if (s.height >= ch && s.height - ch <= s.height / 4 && s.used + cw <= kPageWidth) return take(s);
  if (page.top + ch <= kPageHeight && cw <= kPageWidth) {
    page.shelves.push_back({page.top, ch, 0});
    page.top += ch;
    return take(page.shelves.back());
  }
  for (Shelf& s : page.shelves)
    if (s.height >= ch && s.used + cw <= kPageWidth) return take(s);
  return false;
}

const UiImageAtlas::Place* UiImageAtlas::Add(TextureId id, int w, int h) {
  if (!id) return nullptr;
  // The entry is made before the checks, so a refusal is remembered too. The returned pointer
  // survives later additions, as map nodes do not move, until Forget or Clear drops the entry.
  auto [it, fresh] = places_.try_emplace(Key(id));
  Entry& e = it->second;
  if (!fresh) return e.placed ? &e.place : nullptr;
  e.id = id;
  // Sides of whole texels at every level, so each level of the image is a box of the one above.
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w % kPad || h % kPad) return nullptr;
  int x = 0, y = 0, page = 0;
  while (page < static_cast<int>(pages_.size()) && !Fit(pages_[page], w, h, x, y)) ++page;
  if (page == static_cast<int>(pages_.size())) {
    if (page == kMaxPages) return nullptr;
    pages_.emplace_back();
    if (!Fit(pages_.back(), w, h, x, y)) return nullptr;
  }
  e.placed = true;
  e.place.page = page;
  e.place.x = x;
  e.place.y = y;
  e.place.w = w;
  e.place.h = h;
  const glm::vec4 size(kPageWidth, kPageHeight, kPageWidth, kPageHeight);
  e.place.uv = glm::vec4(x, y, x + w, y + h) / size;
  return &e.place;
}

void UiImageAtlas::Clear() {
  places_.clear();
  pages_.clear();
}

void UiImageAtlas::Pad(const unsigned char* rgba, int w, int h, int pad, std::vector<unsigned char>& out) {
  const int pw = w + 2 * pad, ph = h + 2 * pad;
  out.resize(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph) * 4);
  for (int y = 0; y < ph; ++y) {
    // With h 4 and pad 2, rows 0 to 7 read 0, 0, 0, 1, 2, 3, 3, 3. Both sides must be at least 1
    // for the clamp range to be valid.
    const int sy = std::clamp(y - pad, 0, h - 1);
    for (int x = 0; x < pw; ++x) {
      const int sx = std::clamp(x - pad, 0, w - 1);
      const unsigned char* from = rgba + (static_cast<std::size_t>(sy) * w + sx) * 4;
      std::copy_n(from, 4, out.data() + (static_cast<std::size_t>(y) * pw + x) * 4);
    }
  }
}

}  // namespace plat
