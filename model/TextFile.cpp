/*
 * Holds a text in memory, either an owned string read from a file or a view of the caller's text,
 * and reads it forward from one position, FPos. Every read moves FPos and keeps two line counts:
 * FLine is the line the position is in, and FLastLine, which LineNumber reports, is the line of
 * the last thing consumed. Open loads a whole regular file before any reading starts.
 */
#include "model/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "model/Errors.h"
#include "model/Text.h"

TTextFile::TTextFile(std::string content) : FData(std::move(content)), FText(FData) {}

TTextFile::TTextFile(TTextFile&& other) noexcept
    : FPos(other.FPos), FLine(other.FLine), FLastLine(other.FLastLine) {
  // A moved string need not keep its buffer (short text lives inside the object), so a view of our
  // own data is rebuilt on the new FData, while a view of caller text is copied as it is.
  const bool owned = other.FText.data() == other.FData.data();
  FData = std::move(other.FData);
  FText = owned ? std::string_view(FData) : other.FText;
}

TTextFile TTextFile::View(std::string_view text) {
  TTextFile f;
  f.FText = text;
  return f;
}

TTextFile TTextFile::Open(const std::string& path) {
  // Opened without blocking so that a FIFO cannot hang the open itself; checked on the
  // descriptor so that nothing can swap the file between the check and the read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw EInOutError("Cannot open file \"" + path + "\": " + std::strerror(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw EInOutError("Cannot open file \"" + path + "\": not a regular file");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> fp(::fdopen(fd, "rb"), &std::fclose);
  if (!fp) {
    const int err = errno;
    ::close(fd);
    throw EInOutError("Cannot open file \"" + path + "\": " + std::strerror(err));
  }
  // One allocation at the size the file has, read straight into it; a file that shrank since
  // is cut to what was read, one that grew is read on to its end.
  std::string data(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t have = 0;
  while (have < data.size()) {
    const std::size_t got = std::fread(data.data() + have, 1, data.size() - have, fp.get());
    if (got == 0) break;
    have += got;
  }
  data.resize(have);
  // Only a file that filled the whole buffer can have grown, so only then is it read on to its
  // end.
  if (have == static_cast<std::size_t>(st.st_size)) {
    char buf[1 << 12];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, fp.get())) > 0) data.append(buf, got);
  }
  if (std::ferror(fp.get()))
    throw EInOutError("Cannot read file \"" + path + "\": " + std::strerror(errno));
  return TTextFile(std::move(data));
}

std::string_view TTextFile::ReadLine() {
  if (Eof()) return {};
  const char* base = FText.data();
  // For "ab\r\ncd" at position 0: the newline is at 3, so the line is "ab" without its CR, FPos
  // becomes 4 and FLine 2. The next call gives "cd", and FLine stays 2 because no newline follows.
  const void* nl = std::memchr(base + FPos, '\n', FText.size() - FPos);
  std::size_t end =
      nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - base) : FText.size();
  std::string_view line(base + FPos, end - FPos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  FPos = nl ? end + 1 : end;
  FLastLine = FLine;
  if (nl) ++FLine;
  return line;
}

bool TTextFile::SkipByteOrderMark() {
  // A mark is only recognised before anything has been read.
  if (FPos != 0 || FText.substr(0, 3) != "\xEF\xBB\xBF") return false;
  FPos = 3;
  return true;
}

void TTextFile::SkipLine() {
  if (!Eof()) ReadLine();
}

bool TTextFile::SeekEoln() {
  while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t')) ++FPos;
  if (FPos >= FText.size()) return true;
  const char c = FText[FPos];
  // A lone CR inside a line is not a line end; only CR LF, or a CR at the very end of the text,
  // counts as one.
  return c == '\n' || (c == '\r' && (FPos + 1 >= FText.size() || FText[FPos + 1] == '\n'));
}

bool TTextFile::SeekEof() {
  while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) <= ' ') {
    if (FText[FPos] == '\n') ++FLine;
    ++FPos;
  }
  return Eof();
}

int TTextFile::ReadChar() {
  if (Eof()) return -1;
  char c = FText[FPos++];
  FLastLine = FLine;
  // CR LF is returned as a single '\n', so the line count moves once.
  if (c == '\r' && FPos < FText.size() && FText[FPos] == '\n') c = FText[FPos++];
  if (c == '\n') ++FLine;
  return static_cast<unsigned char>(c);
}

int TTextFile::ReadInteger() {
  if (SeekEof()) throw EInOutError("Read beyond end of file");
  const std::size_t b = FPos;
  while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) > ' ') ++FPos;
  FLastLine = FLine;
  const std::string_view word(FText.data() + b, FPos - b);
  long long v = 0;
  std::size_t i = 0;
  bool negative = false;
  // The word is not empty: SeekEof stopped on a character above the blank.
  if (word[0] == '+' || word[0] == '-') negative = word[i++] == '-';
  if (i == word.size()) throw EInOutError("Invalid numeric input: " + Excerpt(word));
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9')
      throw EInOutError("Invalid numeric input: " + Excerpt(word));
    v = v * 10 + (word[i] - '0');
    // The bound is INT_MAX + 1 so that "-2147483648" survives until its sign is applied.
    // "2147483648" passes here but fails below.
    if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
      throw EInOutError("Invalid numeric input: " + Excerpt(word));
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
    throw EInOutError("Invalid numeric input: " + Excerpt(word));
  return static_cast<int>(v);
}
