#include "platform/gles/Screenshot.h"

#include <stb/stb_image_write.h>

#include <fstream>

#include "platform/render/Renderer.h"

namespace plat {

bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba,
              std::string& error) {
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (width <= 0 || height <= 0 || rgba.size() < size) {
    error = "no image to write to '" + path + "'";
    return false;
  }
  // Blending leaves the alpha of the target below one in places; a screenshot is what one sees.
  std::vector<unsigned char> opaque(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(size));
  for (std::size_t i = 3; i < size; i += 4) opaque[i] = 255;
  // Encoded in memory and written by us: the library's own file writer ignores a failed write or
  // close, so a full disk would pass for a saved screenshot.
  std::string png;
  auto append = [](void* out, void* data, int n) { static_cast<std::string*>(out)->append(static_cast<char*>(data), n); };
  if (!stbi_write_png_to_func(append, &png, width, height, 4, opaque.data(), width * 4)) {
    error = "cannot encode the screenshot '" + path + "'";
    return false;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(png.data(), static_cast<std::streamsize>(png.size()));
  file.close();
  if (!file) {
    error = "cannot write the screenshot '" + path + "'";
    return false;
  }
  return true;
}

bool SaveScreenshot(Renderer& renderer, const std::string& path, std::string& error) {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  if (!renderer.ReadPixels(w, h, rgba)) {
    error = "nothing has been drawn for the screenshot '" + path + "'";
    return false;
  }
  return WritePng(path, w, h, rgba, error);
}

}  // namespace plat
