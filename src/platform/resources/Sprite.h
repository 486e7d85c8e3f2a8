#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A decoded image: 8-bit RGBA, rows from the top of the picture down.
struct Sprite {
  std::string name;  // the last part of its path
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

// Decodes PNG (or another format the image reader knows) bytes into `out`; false with `error`.
bool DecodeSprite(std::string_view bytes, Sprite& out, std::string& error);

}  // namespace plat
