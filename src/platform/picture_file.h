#pragma once
// Pictures saved for the player: a PNG written under a name of its own in a folder, never over a
// file that is already there.
#include <filesystem>
#include <string>

namespace tv {

struct Image;

// Encodes the image as PNG into dir/stem.png, or the first of stem-2.png, stem-3.png ... that
// does not exist yet; the file is created exclusively, so a file that appears meanwhile is never
// replaced. Makes the folder when it is missing. Returns the file written, or empty with the
// reason in *error.
std::filesystem::path writeNewPng(const Image& image, const std::filesystem::path& dir,
                                  const std::string& stem, std::string* error);

// PNG bytes of the image; empty for an empty image.
std::string encodePng(const Image& image);

}  // namespace tv
