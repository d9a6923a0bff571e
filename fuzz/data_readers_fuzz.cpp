// libFuzzer target: any bytes, read as each of the game's data files through the real readers.
// A reader may reject its input only with a std::runtime_error; any other exception, a crash or
// a sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "content/BallTuning.h"
#include "content/BodyTuning.h"
#include "content/DataFile.h"
#include "content/OlderBodies.h"
#include "content/SceneData.h"
#include "content/ShopData.h"

namespace {

template <class Reader>
void feed(const std::string& text, const char* fileName, Reader read) {
  try {
    tv::datafile::readText(text, fileName, [&](const tv::datafile::Entry& root) { read(root); });
  } catch (const std::runtime_error& e) {
    // The one allowed outcome for a bad file, and it must say which file.
    if (std::string(e.what()).find(fileName) == std::string::npos) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  feed(text, "scene.json", [](const tv::datafile::Entry& r) { tv::readSceneData(r); });
  feed(text, "bodies.json", [](const tv::datafile::Entry& r) { tv::readBodyTuning(r); });
  feed(text, "ball.json", [](const tv::datafile::Entry& r) { tv::readBallTuning(r); });
  feed(text, "shop.json", [](const tv::datafile::Entry& r) { tv::readShopData(r); });
  feed(text, "older_bodies.json",
       [](const tv::datafile::Entry& r) { tv::readOlderBodiesTuning(r); });
  return 0;
}
