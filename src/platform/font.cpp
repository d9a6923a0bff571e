#include "platform/font.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

// The one translation unit that compiles stb_truetype; the text renderer and the sprite painter
// include its header only.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace tv {

std::vector<unsigned char> readUiFont() {
  std::vector<std::string> paths;
  if (const char* env = std::getenv("TRELVADO_FONT"); env && *env) paths.emplace_back(env);
  paths.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  paths.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  for (const std::string& p : paths) {
    std::ifstream in(p, std::ios::binary);
    if (!in) continue;
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (!data.empty()) return data;
  }
  return {};
}

}  // namespace tv
