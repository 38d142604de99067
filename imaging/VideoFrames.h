#pragma once
// Frames of a video file, decoded on demand. Opening reads the packets once (without
// decoding them) to build an index of every frame in display order with the key frame it
// decodes from, so that any frame number leads to exactly that frame. Decoded frames are
// kept in a small cache whose size is bounded in bytes, so memory does not grow with the
// length of the video.

#include <QImage>
#include <cstddef>
#include <memory>
#include <string>

#include "model/Errors.h"

// A video that cannot be opened or a frame that cannot be decoded; the message names the file.
class EVideoError : public ElmkException {
 public:
  explicit EVideoError(const std::string& msg) : ElmkException(msg) {}
};

class TVideoFrames {
 public:
  // Raises EVideoError when the file cannot be read as a video or holds no frame.
  // cacheBytes bounds the decoded frames kept (at least two frames are kept).
  explicit TVideoFrames(const std::string& path, std::size_t cacheBytes = 64u << 20);
  ~TVideoFrames();
  TVideoFrames(const TVideoFrames&) = delete;
  TVideoFrames& operator=(const TVideoFrames&) = delete;

  const std::string& FileName() const { return FPath; }
  int FrameCount() const;
  // The size of the stream's pictures as the header gives it.
  int Width() const;
  int Height() const;
  // Frame n (0-based, display order) as 24-bit RGB; EVideoError when it cannot be decoded.
  QImage Frame(int n);

  // For tests and the benchmark.
  std::size_t CachedFrames() const;
  std::size_t CacheCapacity() const;
  // Seeks made so far (sequential reading makes none).
  int Seeks() const;

 private:
  struct TImpl;
  std::string FPath;
  std::unique_ptr<TImpl> F;
};
