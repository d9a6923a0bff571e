/*
 * Encodes an image to PNG in memory, then claims an unused file name and writes the bytes there.
 * Encoding comes first, so an empty image leaves neither folder nor file behind. A taken name
 * moves the search to the next number; another failure ends it with an empty path and the reason
 * in *error.
 */
#include "platform/picture_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/render.h"

namespace tv {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxNumber = 9999;  // names past this many pictures of one moment are not tried

void appendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<size_t>(size));
}

// A write may take only part of the bytes: if 4 of 10 go out, the next starts at offset 4 with 6
// left.
bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  // Syncing makes a late disk error count as a failed write.
  return ::fsync(fd) == 0;
}

}  // namespace

std::string encodePng(const Image& image) {
  std::string out;
  if (image.empty()) return out;
  // The last argument is the bytes per row: 100 pixels of 4 channels make 400.
  stbi_write_png_to_func(appendBytes, &out, image.width, image.height, 4, image.rgba.data(),
                         image.width * 4);
  return out;
}

fs::path writeNewPng(const Image& image, const fs::path& dir, const std::string& stem,
                     std::string* error) {
  const std::string bytes = encodePng(image);
  if (bytes.empty()) {
    *error = "there is no picture to save";
    return {};
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    *error = "cannot make the folder " + dir.string() + ": " + ec.message();
    return {};
  }
  for (int n = 1; n <= kMaxNumber; ++n) {
    fs::path file = dir / (n == 1 ? stem + ".png" : stem + "-" + std::to_string(n) + ".png");
    // O_EXCL: the name is ours only if this call made the file.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      *error = "cannot write " + file.string() + ": " + std::strerror(errno);
      return {};
    }
    const bool ok = writeAll(fd, bytes);
    // Kept now, since close and remove may change errno before the message is built.
    const int savedErrno = errno;
    ::close(fd);
    if (!ok) {
      fs::remove(file, ec);  // a half-written picture is no picture
      *error = "cannot write " + file.string() + ": " + std::strerror(savedErrno);
      return {};
    }
    return file;
  }
  *error = "every name for the picture in " + dir.string() + " is taken";
  return {};
}

}  // namespace tv
