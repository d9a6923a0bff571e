/*
 * Encodes RGBA pictures and a stereo sound track into an MP4 on a worker thread. open builds the
 * muxer, both encoders and the frame buffers, then starts run, which takes pictures from queue_,
 * converts them to YUV, encodes them and adds the sound that goes with each one. The mutex guards
 * queue_, stop_ and error_, while state and progress are atomics the caller can poll. The worker
 * uses the codec_ objects as long as it runs, so cancel joins the thread before freeing them.
 */
#include "platform/video_file.h"

#include <algorithm>
#include <system_error>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace tv {

// Owns the FFmpeg objects. They start null and the free calls accept null, so open can give up
// halfway and leave the clean-up to the destructor.
struct VideoWriter::Codec {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwsContext* scale = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  std::vector<float> samples;  // interleaved stereo
  int sampleRate = 48000;
  int fps = 60;
  int64_t soundAt = 0;  // samples handed to the encoder
  bool headerWritten = false;

  // The order matters: the trailer is written through format->pb, so it comes before the close,
  // and the close reads format, so that is freed afterwards. A trailer is valid only after a
  // header, hence headerWritten.
  ~Codec() {
    if (format && headerWritten) av_write_trailer(format);
    if (format && !(format->oformat->flags & AVFMT_NOFILE)) avio_closep(&format->pb);
    avformat_free_context(format);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    sws_freeContext(scale);
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
  }

  // Moves every packet the encoder has ready into the file. EAGAIN means it wants more input and
  // EOF that a flush is complete; both return an empty string, which means success here.
  std::string drain(AVCodecContext* ctx, AVStream* stream) {
    while (true) {
      const int r = avcodec_receive_packet(ctx, packet);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return {};
      if (r < 0) return "the encoder failed";
      // Writing the header may change the stream's time base, so the encoder's timestamps are
      // converted. The write then takes over the packet's data, which leaves the packet free for
      // the next round.
      av_packet_rescale_ts(packet, ctx->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet) < 0) return "the file could not be written";
    }
  }

  // The sound up to the end of picture `frame`, a whole encoder frame at a time.
  std::string soundUpTo(int64_t frame, bool last) {
    const int64_t total = static_cast<int64_t>(samples.size() / 2);
    // At 48000 Hz and 60 fps a picture lasts 800 samples. With an encoder frame of 1024, picture 0
    // (until 800) sends nothing and picture 1 (until 1600) sends the first 1024. The last picture
    // lifts the limit to the whole track, even if it outlasts the pictures.
    const int64_t until = last ? total : std::min(total, (frame + 1) * sampleRate / fps);
    const int n = audio->frame_size;
    while (soundAt < until && (last || soundAt + n <= until)) {
      // The encoder may still hold the previous buffer; this gives the frame a fresh one in that
      // case instead of overwriting sound not yet encoded.
      if (av_frame_make_writable(sound) < 0) return "no memory for the sound";
      auto* l = reinterpret_cast<float*>(sound->data[0]);
      auto* r = reinterpret_cast<float*>(sound->data[1]);
      for (int i = 0; i < n; ++i) {
        const int64_t at = soundAt + i;
        // Splits the interleaved pairs into the two planes of FLTP. Past the end of the track the
        // final frame is filled up with silence.
        l[i] = at < total ? samples[static_cast<std::size_t>(at * 2)] : 0.0f;
        r[i] = at < total ? samples[static_cast<std::size_t>(at * 2 + 1)] : 0.0f;
      }
      sound->pts = soundAt;
      soundAt += n;
      if (avcodec_send_frame(audio, sound) < 0) return "the sound encoder failed";
      if (std::string e = drain(audio, audioStream); !e.empty()) return e;
    }
    return {};
  }
};

VideoWriter::VideoWriter() = default;

VideoWriter::~VideoWriter() {
  if (worker_.joinable()) cancel();
}

std::string VideoWriter::error() const {
  const std::lock_guard lock(mutex_);
  return error_;
}

bool VideoWriter::open(const std::filesystem::path& file, const VideoFormat& f, int frames,
                       std::vector<float> stereoSound, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    codec_.reset();
    return false;
  };
  if (worker_.joinable() || frames <= 0) return fail("a video is being written");
  av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are not the game's log
  codec_ = std::make_unique<Codec>();
  Codec& c = *codec_;
  file_ = file;
  frames_ = frames;
  c.fps = f.framesPerSecond;
  c.sampleRate = f.sampleRate;
  c.samples = std::move(stereoSound);
  if (avformat_alloc_output_context2(&c.format, nullptr, "mp4", file.c_str()) < 0 || !c.format)
    return fail("no MP4 writer in this FFmpeg");

  const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
  if (!h264) h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!h264) return fail("no H.264 encoder in this FFmpeg");
  c.videoStream = avformat_new_stream(c.format, nullptr);
  c.video = avcodec_alloc_context3(h264);
  if (!c.videoStream || !c.video) return fail("no memory for the video");
  c.video->width = f.width;
  c.video->height = f.height;
  c.video->time_base = AVRational{1, f.framesPerSecond};
  c.video->framerate = AVRational{f.framesPerSecond, 1};
  c.video->pix_fmt = AV_PIX_FMT_YUV420P;
  c.video->gop_size = f.framesPerSecond;
  c.video->max_b_frames = 2;
  // The results are not checked, so an encoder that lacks these options keeps its own defaults.
  av_opt_set(c.video->priv_data, "preset", "veryfast", 0);
  av_opt_set(c.video->priv_data, "crf", "20", 0);
  // MP4 keeps the codec's setup data in the file header rather than in the packets. The flag must
  // be set before avcodec_open2, and the parameters are copied to the stream after it, once that
  // data exists.
  if (c.format->oformat->flags & AVFMT_GLOBALHEADER) c.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(c.video, h264, nullptr) < 0) return fail("the H.264 encoder did not open");
  avcodec_parameters_from_context(c.videoStream->codecpar, c.video);
  c.videoStream->time_base = c.video->time_base;
  c.videoStream->avg_frame_rate = c.video->framerate;

  const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!aac) return fail("no AAC encoder in this FFmpeg");
  c.audioStream = avformat_new_stream(c.format, nullptr);
  c.audio = avcodec_alloc_context3(aac);
  if (!c.audioStream || !c.audio) return fail("no memory for the sound");
  c.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
  c.audio->sample_rate = f.sampleRate;
  c.audio->bit_rate = 160000;
  av_channel_layout_default(&c.audio->ch_layout, 2);
  c.audio->time_base = AVRational{1, f.sampleRate};
  if (c.format->oformat->flags & AVFMT_GLOBALHEADER) c.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(c.audio, aac, nullptr) < 0) return fail("the AAC encoder did not open");
  avcodec_parameters_from_context(c.audioStream->codecpar, c.audio);
  c.audioStream->time_base = c.audio->time_base;

  c.picture = av_frame_alloc();
  c.sound = av_frame_alloc();
  c.packet = av_packet_alloc();
  if (!c.picture || !c.sound || !c.packet) return fail("no memory for the frames");
  c.picture->format = AV_PIX_FMT_YUV420P;
  c.picture->width = f.width;
  c.picture->height = f.height;
  c.sound->format = AV_SAMPLE_FMT_FLTP;
  // frame_size is known only after the AAC encoder has been opened.
  c.sound->nb_samples = c.audio->frame_size;
  c.sound->sample_rate = f.sampleRate;
  av_channel_layout_copy(&c.sound->ch_layout, &c.audio->ch_layout);
  if (av_frame_get_buffer(c.picture, 0) < 0 || av_frame_get_buffer(c.sound, 0) < 0)
    return fail("no memory for the frames");
  c.scale = sws_getContext(f.width, f.height, AV_PIX_FMT_RGBA, f.width, f.height,
                           AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!c.scale) return fail("no picture converter");
  if (avio_open(&c.format->pb, file.c_str(), AVIO_FLAG_WRITE) < 0)
    return fail("the file could not be opened");
  if (avformat_write_header(c.format, nullptr) < 0) return fail("the file could not be written");
  c.headerWritten = true;

  // Everything the worker reads is set before the thread starts, so no lock is needed here.
  stop_ = false;
  error_.clear();
  framesDone_ = 0;
  state_ = kRunning;
  worker_ = std::thread([this] { run(); });
  return true;
}

bool VideoWriter::canTake() const {
  const std::lock_guard lock(mutex_);
  return state_.load() == kRunning && queue_.size() < kQueued;
}

// Does not check for room itself, so canTake must come first. With a single caller the answer
// stays good, because the worker only takes pictures out.
void VideoWriter::push(Image picture) {
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(picture));
  }
  wake_.notify_one();
}

void VideoWriter::cancel() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock, so the worker cannot test stop_, miss the notification and then sleep
    // for good.
    stop_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
  codec_.reset();
  std::error_code ec;
  // A finished file is kept; a failed or interrupted one is deleted, after codec_ has closed it.
  if (state_.load() != kFinished && !file_.empty()) std::filesystem::remove(file_, ec);
  if (state_.load() == kRunning) state_ = kFailed;
}

void VideoWriter::run() {
  Codec& c = *codec_;
  std::string failure;
  for (int frame = 0; frame < frames_ && failure.empty(); ++frame) {
    Image picture;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      // Leaves state_ at kRunning; cancel turns it into kFailed after the join.
      if (stop_) return;
      picture = std::move(queue_.front());
      queue_.pop_front();
    }
    // The converter was built for one size and would read past the end of a smaller picture.
    if (picture.width != c.video->width || picture.height != c.video->height) {
      failure = "a picture of the wrong size";
      break;
    }
    if (av_frame_make_writable(c.picture) < 0) {
      failure = "no memory for the picture";
      break;
    }
    const uint8_t* src[1] = {picture.rgba.data()};
    const int stride[1] = {picture.width * 4};
    sws_scale(c.scale, src, stride, 0, picture.height, c.picture->data, c.picture->linesize);
    c.picture->pts = frame;
    if (avcodec_send_frame(c.video, c.picture) < 0) failure = "the video encoder failed";
    if (failure.empty()) failure = c.drain(c.video, c.videoStream);
    // Sound follows picture by picture so that the muxer can interleave the streams without
    // holding back much of either.
    if (failure.empty()) failure = c.soundUpTo(frame, frame + 1 == frames_);
    framesDone_ = frame + 1;
  }
  // A null frame starts the flush: with B-frames the encoder still holds pictures whose packets
  // have not come out yet.
  if (failure.empty()) {
    avcodec_send_frame(c.video, nullptr);
    failure = c.drain(c.video, c.videoStream);
  }
  if (failure.empty()) {
    avcodec_send_frame(c.audio, nullptr);
    failure = c.drain(c.audio, c.audioStream);
  }
  if (failure.empty() && av_write_trailer(c.format) < 0) failure = "the file could not be closed";
  // Keeps the destructor from writing a trailer a second time, or after a failure.
  c.headerWritten = false;
  if (!failure.empty()) {
    const std::lock_guard lock(mutex_);
    error_ = failure;
    state_ = kFailed;
    return;
  }
  // Closed before the state changes, so whoever sees finished() finds a complete file. The pointer
  // becomes null, which makes the destructor's close harmless.
  avio_closep(&c.format->pb);
  state_ = kFinished;
}

}  // namespace tv
