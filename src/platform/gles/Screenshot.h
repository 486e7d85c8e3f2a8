#pragma once
#include <string>
#include <vector>

namespace plat {

class Renderer;

// Writes RGBA rows (from the top) as an opaque PNG; false with `error`.
bool WritePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba,
              std::string& error);

// The renderer's last frame as a PNG file; false with `error` (nothing drawn, or not writable).
bool SaveScreenshot(Renderer& renderer, const std::string& path, std::string& error);

}  // namespace plat
