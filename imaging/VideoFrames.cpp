#include "imaging/VideoFrames.h"

#include <algorithm>
#include <cstdint>
#include <list>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

std::string AvErrorText(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

struct TFormatCloser {
  void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct TCodecCloser {
  void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct TPacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct TFrameFree {
  void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct TSwsFree {
  void operator()(SwsContext* p) const { sws_freeContext(p); }
};

// How far ahead decoding on is cheaper than seeking back to a key frame.
constexpr int kReadAhead = 48;

}  // namespace

struct TVideoFrames::TImpl {
  std::unique_ptr<AVFormatContext, TFormatCloser> Fmt;
  std::unique_ptr<AVCodecContext, TCodecCloser> Codec;
  std::unique_ptr<AVPacket, TPacketFree> Packet{av_packet_alloc()};
  std::unique_ptr<AVFrame, TFrameFree> Picture{av_frame_alloc()};
  std::unique_ptr<SwsContext, TSwsFree> Sws;
  int Stream = -1;

  // Display order: the time stamp of each frame and the index (into Keys) of the key frame
  // it is decoded from.
  std::vector<std::int64_t> Times;
  std::vector<int> KeyOf;
  // Key frames by time stamp, with the decode time stamp to seek to.
  struct TKey {
    std::int64_t Time;
    std::int64_t Seek;
  };
  std::vector<TKey> Keys;

  // The decoder's position: the last frame it gave (display order), or the one before the
  // key frame after a seek; meaningless unless Positioned.
  int Last = -1;
  bool Positioned = false;
  int Expect = 0;  // the frame a picture without a time stamp is taken to be
  bool Flushed = false;
  bool Ended = false;
  int SeekCount = 0;

  std::list<std::pair<int, QImage>> Cache;  // most recently used first
  std::size_t Capacity = 2;

  int FrameOfTime(std::int64_t t) const {
    const auto it = std::lower_bound(Times.begin(), Times.end(), t);
    if (it == Times.end() || *it != t) return -1;
    return int(it - Times.begin());
  }

  void BuildIndex(const std::string& path);
  void SeekToKey(int key);
  // The next picture out of the decoder with its frame number; false at the end.
  bool NextPicture(int& frame);
  QImage ToImage(const AVFrame& f);
  QImage Decode(int n, const std::string& path);
};

void TVideoFrames::TImpl::BuildIndex(const std::string& path) {
  struct TEntry {
    std::int64_t Time, Dts;
    bool Key;
  };
  std::vector<TEntry> entries;
  AVPacket* p = Packet.get();
  int ret = 0;
  while ((ret = av_read_frame(Fmt.get(), p)) >= 0) {
    if (p->stream_index == Stream && p->size > 0 &&
        !(p->flags & (AV_PKT_FLAG_DISCARD | AV_PKT_FLAG_CORRUPT))) {
      const std::int64_t t = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
      if (t != AV_NOPTS_VALUE) {
        const std::int64_t d = p->dts != AV_NOPTS_VALUE ? p->dts : t;
        entries.push_back({t, d, (p->flags & AV_PKT_FLAG_KEY) != 0});
      }
    }
    av_packet_unref(p);
  }
  if (ret != AVERROR_EOF && entries.empty())
    throw EVideoError("Cannot read the video file:\n" + path + "\n" + AvErrorText(ret));
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TEntry& a, const TEntry& b) { return a.Time < b.Time; });
  // Frames before the first key frame cannot be decoded on their own.
  const auto firstKey =
      std::find_if(entries.begin(), entries.end(), [](const TEntry& e) { return e.Key; });
  if (firstKey == entries.end())
    throw EVideoError("The video file holds no frame that can be shown:\n" + path);
  for (auto it = firstKey; it != entries.end(); ++it) {
    if (!Times.empty() && Times.back() == it->Time) continue;
    if (it->Key) Keys.push_back({it->Time, it->Dts});
    Times.push_back(it->Time);
    KeyOf.push_back(int(Keys.size()) - 1);
  }
  // A key frame's decode stamp is never later than its display stamp; seeking to the
  // smallest later decode stamp would land past it.
  for (std::size_t k = Keys.size(); k-- > 1;)
    Keys[k - 1].Seek = std::min(Keys[k - 1].Seek, Keys[k].Seek);
}

void TVideoFrames::TImpl::SeekToKey(int key) {
  ++SeekCount;
  const int r = av_seek_frame(Fmt.get(), Stream, Keys[std::size_t(key)].Seek, AVSEEK_FLAG_BACKWARD);
  if (r < 0) av_seek_frame(Fmt.get(), Stream, Keys[0].Seek, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
  avcodec_flush_buffers(Codec.get());
  Expect = FrameOfTime(Keys[std::size_t(key)].Time);
  Last = Expect - 1;
  Positioned = true;
  Flushed = Ended = false;
}

bool TVideoFrames::TImpl::NextPicture(int& frame) {
  for (;;) {
    if (Ended) return false;
    const int r = avcodec_receive_frame(Codec.get(), Picture.get());
    if (r == 0) {
      const std::int64_t t = Picture->best_effort_timestamp;
      frame = t != AV_NOPTS_VALUE ? FrameOfTime(t) : Expect;
      if (frame >= 0) Expect = frame + 1;
      return true;
    }
    if (r == AVERROR_EOF) {
      Ended = true;
      return false;
    }
    if (r != AVERROR(EAGAIN)) return false;
    if (Flushed) {
      Ended = true;
      return false;
    }
    const int rr = av_read_frame(Fmt.get(), Packet.get());
    if (rr < 0) {
      avcodec_send_packet(Codec.get(), nullptr);
      Flushed = true;
      continue;
    }
    if (Packet->stream_index == Stream) avcodec_send_packet(Codec.get(), Packet.get());
    av_packet_unref(Packet.get());
  }
}

QImage TVideoFrames::TImpl::ToImage(const AVFrame& f) {
  Sws.reset(sws_getCachedContext(Sws.release(), f.width, f.height, AVPixelFormat(f.format), f.width,
                                 f.height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr,
                                 nullptr));
  if (!Sws) return {};
  QImage img(f.width, f.height, QImage::Format_RGB888);
  if (img.isNull()) return {};
  std::uint8_t* dst[4] = {img.bits(), nullptr, nullptr, nullptr};
  int dstStride[4] = {int(img.bytesPerLine()), 0, 0, 0};
  sws_scale(Sws.get(), f.data, f.linesize, 0, f.height, dst, dstStride);
  return img;
}

QImage TVideoFrames::TImpl::Decode(int n, const std::string& path) {
  const int key = KeyOf[std::size_t(n)];
  const bool onward = Positioned && !Ended && n > Last &&
                      (n - Last <= kReadAhead || KeyOf[std::size_t(std::max(Last, 0))] == key);
  // Two tries from the frame's own key frame, then from the one before, then the start:
  // a badly stamped stream may need an earlier start to reach it.
  std::vector<int> starts;
  if (onward) starts.push_back(-1);
  starts.push_back(key);
  if (key > 0) starts.push_back(key - 1);
  if (key > 1) starts.push_back(0);
  for (const int start : starts) {
    if (start >= 0) SeekToKey(start);
    int frame = -1;
    while (NextPicture(frame)) {
      if (frame < 0) continue;
      Last = frame;
      if (frame == n) {
        QImage img = ToImage(*Picture);
        av_frame_unref(Picture.get());
        if (img.isNull()) break;
        return img;
      }
      av_frame_unref(Picture.get());
      if (frame > n) break;
    }
  }
  Positioned = false;
  throw EVideoError("Frame " + std::to_string(n + 1) + " of the video cannot be decoded:\n" + path);
}

TVideoFrames::TVideoFrames(const std::string& path, std::size_t cacheBytes)
    : FPath(path), F(std::make_unique<TImpl>()) {
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* fmt = nullptr;
  int r = avformat_open_input(&fmt, path.c_str(), nullptr, nullptr);
  if (r < 0) throw EVideoError("Cannot open the video file:\n" + path + "\n" + AvErrorText(r));
  F->Fmt.reset(fmt);
  r = avformat_find_stream_info(fmt, nullptr);
  if (r < 0) throw EVideoError("Cannot read the video file:\n" + path + "\n" + AvErrorText(r));
  const AVCodec* codec = nullptr;
  F->Stream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (F->Stream < 0 || !codec)
    throw EVideoError("The file holds no video that can be decoded:\n" + path);
  const AVStream* st = fmt->streams[F->Stream];
  F->Codec.reset(avcodec_alloc_context3(codec));
  if (!F->Codec || avcodec_parameters_to_context(F->Codec.get(), st->codecpar) < 0)
    throw EVideoError("The file holds no video that can be decoded:\n" + path);
  // Two threads: enough to keep up with playing, and the machine stays usable.
  F->Codec->thread_count = 2;
  r = avcodec_open2(F->Codec.get(), codec, nullptr);
  if (r < 0) throw EVideoError("The video cannot be decoded:\n" + path + "\n" + AvErrorText(r));
  for (unsigned k = 0; k < fmt->nb_streams; ++k)
    if (int(k) != F->Stream) fmt->streams[k]->discard = AVDISCARD_ALL;
  F->BuildIndex(path);
  const std::size_t frameBytes = std::max<std::size_t>(
      1, std::size_t(std::max(Width(), 1)) * std::size_t(std::max(Height(), 1)) * 3);
  F->Capacity = std::max<std::size_t>(2, cacheBytes / frameBytes);
  F->SeekToKey(0);
  F->SeekCount = 0;
}

TVideoFrames::~TVideoFrames() = default;

int TVideoFrames::FrameCount() const {
  return int(F->Times.size());
}

int TVideoFrames::Width() const {
  return F->Fmt->streams[F->Stream]->codecpar->width;
}

int TVideoFrames::Height() const {
  return F->Fmt->streams[F->Stream]->codecpar->height;
}

QImage TVideoFrames::Frame(int n) {
  if (n < 0 || n >= FrameCount())
    throw EVideoError("Frame " + std::to_string(n + 1) + " is not in the video:\n" + FPath);
  auto& cache = F->Cache;
  const auto hit =
      std::find_if(cache.begin(), cache.end(), [n](const auto& e) { return e.first == n; });
  if (hit != cache.end()) {
    cache.splice(cache.begin(), cache, hit);
    return cache.front().second;
  }
  QImage img = F->Decode(n, FPath);
  cache.emplace_front(n, img);
  while (cache.size() > F->Capacity) cache.pop_back();
  return img;
}

std::size_t TVideoFrames::CachedFrames() const {
  return F->Cache.size();
}

std::size_t TVideoFrames::CacheCapacity() const {
  return F->Capacity;
}

int TVideoFrames::Seeks() const {
  return F->SeekCount;
}
