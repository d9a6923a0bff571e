#pragma once
// A video file written away from the frame: pictures are handed over one at a time and a worker
// thread encodes them (H.264 in MP4, with AAC sound) while the game goes on. The queue is short,
// so the caller hands over a picture only when there is room and never waits.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/render.h"

namespace tv {

struct VideoFormat {
  int width = 1280;
  int height = 720;
  int framesPerSecond = 60;
  int sampleRate = 48000;  // the sound: interleaved stereo floats
};

class VideoWriter {
 public:
  static constexpr std::size_t kQueued = 4;

  VideoWriter();
  ~VideoWriter();  // a writer still running is cancelled and its file removed
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Starts writing `frames` pictures and the sound into the file, which the caller has made
  // (empty) so that its name is taken. False with the reason in *error.
  bool open(const std::filesystem::path& file, const VideoFormat& format, int frames,
            std::vector<float> stereoSound, std::string* error);
  // There is room for the next picture.
  bool canTake() const;
  // The next picture, of the format's size.
  void push(Image picture);
  // Pictures encoded so far.
  int framesDone() const { return framesDone_.load(); }
  int framesTotal() const { return frames_; }
  // Every picture was encoded and the file closed.
  bool finished() const { return state_.load() == kFinished; }
  bool failed() const { return state_.load() == kFailed; }
  std::string error() const;
  // Stops now and removes the file.
  void cancel();

 private:
  struct Codec;
  void run();
  static constexpr int kRunning = 1, kFinished = 2, kFailed = 3;
  std::unique_ptr<Codec> codec_;
  std::filesystem::path file_;
  int frames_ = 0;
  std::thread worker_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Image> queue_;
  bool stop_ = false;
  std::string error_;
  std::atomic<int> framesDone_{0};
  std::atomic<int> state_{0};
};

}  // namespace tv
