#pragma once
// Test videos made with ffmpeg whose frames carry their own number k (0-based, below 100):
// the left half is grey 40 + 20 * (k div 10), the right half grey 40 + 20 * (k mod 10), steps
// wide enough to survive lossy coding and colour conversion. Made once per build folder and
// reused by every test program.

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

// The codec options per container; B-frames in the MOV and MP4 put display order apart from
// decode order, and short key-frame intervals make every seek land mid-group.
inline std::string VideoCodecArgs(const std::string& ext) {
  if (ext == ".avi") return "-c:v mpeg4 -q:v 2 -g 12 -bf 0";
  if (ext == ".webm") return "-c:v libvpx -b:v 200k -g 15";
  if (ext == ".mov") return "-c:v libx264 -bf 2 -g 10";
  return "-c:v libx264 -bf 3 -g 25";
}

inline const std::string kDigits = "if(lt(X,32),40+20*trunc(N/10),40+20*mod(N,10))";

// A path to a video of `frames` numbered 64 x 48 frames at 25 per second made with the
// given codec options, named digits<frames><tag><ext>; empty when ffmpeg cannot make it.
inline std::string NumberedVideoWith(const std::string& ext, const std::string& codecArgs,
                                     const std::string& tag, int frames) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(MORVEX_BINARY_DIR) / "test-videos";
  std::error_code ec;
  fs::create_directories(dir, ec);
  const fs::path out = dir / ("digits" + std::to_string(frames) + tag + ext);
  if (fs::exists(out)) return out.string();
  // Test programs may run at once: each writes its own file and renames it into place.
  const fs::path part = dir / ("part" + std::to_string(::getpid()) + tag + ext);
  const std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i \"nullsrc=s=64x48:r=25:d=" +
                          std::to_string(frames / 25.0) + ",format=rgb24,geq=r='" + kDigits +
                          "':g='" + kDigits + "':b='" + kDigits + "'\" -frames:v " +
                          std::to_string(frames) + " -pix_fmt yuv420p " + codecArgs + " \"" +
                          part.string() + "\"";
  if (std::system(cmd.c_str()) != 0) return {};
  fs::rename(part, out, ec);
  return ec ? std::string() : out.string();
}

inline std::string NumberedVideo(const std::string& ext, int frames = 100) {
  return NumberedVideoWith(ext, VideoCodecArgs(ext), "", frames);
}

// Motion JPEG in AVI, every frame a picture of its own, with frame `bad` (0-based) made
// undecodable: its JPEG header is wiped.
inline std::string VideoWithBadFrame(const std::string& path, int bad) {
  const std::string src = NumberedVideoWith(".avi", "-c:v mjpeg -q:v 3", "-mjpeg", 100);
  if (src.empty()) return {};
  std::ifstream in(src, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t at = 0;
  for (int k = 0; k <= bad; ++k) {
    at = bytes.find("\xFF\xD8", k == 0 ? 0 : at + 2);
    if (at == std::string::npos) return {};
  }
  std::fill_n(bytes.begin() + std::ptrdiff_t(at), 200, '\0');
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// The frame number (0-based) a digit-numbered frame carries, read from its centre.
inline int FrameNumberOf(const QImage& img) {
  if (img.width() < 64 || img.height() < 48) return -1;
  const auto digit = [&img](int x) {
    return int(std::lround((qGray(img.pixel(x, img.height() / 2)) - 40) / 20.0));
  };
  return 10 * digit(16) + digit(48);
}
