/*
 * Turns encoded image bytes held in memory into an RGBA pixel buffer; on either failure it sets
 * the error text and leaves `out` untouched.
 */
#include "platform/resources/Sprite.h"

#include <climits>

#include <stb/stb_image.h>

namespace plat {

bool DecodeSprite(std::string_view bytes, Sprite& out, std::string& error) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    error = "image file too large";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) {
    const char* why = stbi_failure_reason();
    error = std::string("cannot decode image: ") + (why ? why : "unknown reason");
    return false;
  }
  out.width = w;
  out.height = h;
  // The requested 4 channels set the size, whatever `channels` reports: 2 by 3 pixels give 24
  // bytes.
  out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace plat
