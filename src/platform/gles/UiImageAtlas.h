#pragma once
#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/render/RenderIds.h"

namespace plat {

// Where the small UI images live on shared texture pages, so that a HUD of many icons is one
// draw. Images are placed on first use and keep their place; a page is opened when the ones before
// are full, up to `kMaxPages`. Nothing here touches GL. Each image starts on a multiple of `kPad`
// and each of its `kLevels` mip levels is ringed by copies of that level's edge texels, so
// filtering at every level sees what a texture of its own clamped to its edge shows.
class UiImageAtlas {
 public:
  // A page holds the HUD of a treatment; the map and the dialogs may open a second.
  static constexpr int kPageWidth = 1024;
  static constexpr int kPageHeight = 512;
  static constexpr int kMaxPages = 4;
  static constexpr int kLevels = 4;
  static constexpr int kPad = 1 << (kLevels - 1);  // pixels of level 0; one texel of the last level
  static constexpr int kMaxSide = 256;             // bigger images keep their own texture

  struct Place {
    int page = 0;
    int x = 0, y = 0;  // pixels of the image's top-left corner on its page, rows from the top
    int w = 0, h = 0;
    glm::vec4 uv{0.0f};  // the image's rectangle in page uv: u0, v0, u1, v1, v from the top
  };

  // The place of `id`, or null: not placed, or refused (too big, or every page is full).
  const Place* Find(TextureId id) const;
  // Places an image of w x h pixels; null when it is refused. Asking again for an id already
  // placed or refused gives the same answer.
  const Place* Add(TextureId id, int w, int h);
  // Whether `id` has been asked for at all (placed or refused).
  bool Known(TextureId id) const;
  // Forgets the ids `gone` says are gone; their space is not reused.
  template <class Gone>
  void Forget(Gone gone) {
    for (auto it = places_.begin(); it != places_.end();)
      it = gone(it->second.id) ? places_.erase(it) : std::next(it);
  }
  void Clear();
  int pageCount() const { return static_cast<int>(pages_.size()); }

  // An image `w` x `h` at `rgba` (rows from the top) ringed by `pad` copies of its edge texels:
  // (w + 2 pad) x (h + 2 pad), written to `out`.
  static void Pad(const unsigned char* rgba, int w, int h, int pad, std::vector<unsigned char>& out);

 private:
  struct Entry {
    TextureId id;
    bool placed = false;
    Place place;
  };
  struct Shelf {
    int y = 0, height = 0, used = 0;
  };
  struct Page {
    std::vector<Shelf> shelves;
    int top = 0;  // the first row no shelf holds
  };
  static std::uint64_t Key(TextureId id) { return (static_cast<std::uint64_t>(id.index) << 32) | id.generation; }
  static bool Fit(Page& page, int w, int h, int& x, int& y);

  std::unordered_map<std::uint64_t, Entry> places_;
  std::vector<Page> pages_;
};

}  // namespace plat
