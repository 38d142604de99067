/*
 * These are byte-wise text and path helpers for the file readers. Every byte at or below a space
 * counts as blank, and case changes touch ASCII letters only, so results do not depend on any
 * locale. Word splitting cleans spaces first, then honours a delimiter and double-quoted words.
 * The path helpers treat both slash and backslash as separators and a drive colon at position 1 as
 * the end of a directory part.
 */
#include "model/Text.h"

namespace {
// The unsigned cast keeps bytes of 128 and above from counting as blanks.
inline bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}
}  // namespace

// Input that is all blank gives an empty string.
std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlankOrControl(s[b])) ++b;
  while (e > b && IsBlankOrControl(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string TrimLeft(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && IsBlankOrControl(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && IsBlankOrControl(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

// Bytes outside a–z, including non-ASCII ones, are left as they are.
std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// The string is trimmed first, so it never starts or ends with the spaces that the control
// characters turn into.
std::string CleanSpaces(std::string_view s) {
  std::string t = Trim(s);
  for (char& c : t)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  // One left-to-right pass: each pair of blanks becomes one (a run of three stays two).
  std::string r;
  r.reserve(t.size());
  for (std::size_t i = 0; i < t.size();) {
    if (t[i] == ' ' && i + 1 < t.size() && t[i + 1] == ' ') {
      r += ' ';
      i += 2;
    } else {
      r += t[i++];
    }
  }
  if (r == " ") r.clear();
  return r;
}

// The result is the word count. Empty fields between delimiters are kept: "a,,b" with ',' gives
// "a", "", "b". A trailing delimiter adds a final empty word. Inside quotes a doubled quote stands
// for one, so a,"b ""c""", gives a, b "c" and an empty word.
int SplitWords(std::string_view s, char delimiter, std::vector<std::string>& list) {
  list.clear();
  const std::string t = CleanSpaces(s);
  const char quote = '"';
  auto isSep = [&](char c) { return IsBlankOrControl(c) || c == delimiter; };
  std::size_t p = 0;
  while (p < t.size() && IsBlankOrControl(t[p])) ++p;
  while (p < t.size()) {
    std::string w;
    if (t[p] == quote) {
      ++p;
      while (p < t.size()) {
        if (t[p] == quote) {
          if (p + 1 < t.size() && t[p + 1] == quote) {
            w += quote;
            p += 2;
          } else {
            ++p;
            break;
          }
        } else {
          w += t[p++];
        }
      }
    } else {
      const std::size_t b = p;
      while (p < t.size() && !isSep(t[p])) ++p;
      w.assign(t, b, p - b);
    }
    list.push_back(std::move(w));
    while (p < t.size() && IsBlankOrControl(t[p])) ++p;
    if (p < t.size() && t[p] == delimiter) {
      if (p + 1 == t.size()) list.emplace_back();
      do ++p;
      while (p < t.size() && IsBlankOrControl(t[p]));
    }
  }
  return static_cast<int>(list.size());
}

// With a space as the delimiter, blanks alone separate words, and empty input counts 0.
int CountWords(std::string_view s) {
  std::vector<std::string> list;
  return SplitWords(s, ' ', list);
}

// Each pair of backslashes becomes one, left to right, so four in a row become two.
std::string NormalizePath(std::string_view s) {
  const std::string t = Trim(s);
  std::string r;
  r.reserve(t.size());
  for (std::size_t i = 0; i < t.size();) {
    if (t[i] == '\\' && i + 1 < t.size() && t[i + 1] == '\\') {
      r += '\\';
      i += 2;
    } else {
      r += t[i++];
    }
  }
  return r;
}

// "C:\dir\" loses its last backslash, while "C:\" and anything of two characters or fewer are
// kept.
std::string StripTrailingBackslash(std::string_view s) {
  if (s.size() > 2 && s.back() == '\\' && s[s.size() - 2] != ':')
    return std::string(s.substr(0, s.size() - 1));
  return std::string(s);
}

bool IsPathSeparator(char c) {
  return c == '\\' || c == '/';
}

namespace {
// This returns the index after the last slash or backslash, or 2 after a drive such as "C:".
// "C:file" gives 2 and "a/b.c" gives 2.
std::size_t NameStart(std::string_view path) {
  std::size_t i = path.size();
  while (i > 0 && !IsPathSeparator(path[i - 1]) && !(i == 2 && path[1] == ':')) --i;
  return i;
}
}  // namespace

std::string ExtractFileName(std::string_view path) {
  return std::string(path.substr(NameStart(path)));
}

std::string ExtractFilePath(std::string_view path) {
  return std::string(path.substr(0, NameStart(path)));
}

bool HasDirectoryPart(std::string_view path) {
  return NameStart(path) > 0;
}

// The dot is included, and only the name part is searched, so a dot in a directory is ignored. A
// name without a dot gives an empty string.
std::string ExtractFileExt(std::string_view path) {
  const std::string name = ExtractFileName(path);
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// max counts bytes. The note gives the full length.
std::string Excerpt(std::string_view s, std::size_t max) {
  if (s.size() <= max) return std::string(s);
  return std::string(s.substr(0, max)) + "... (cut; " + std::to_string(s.size()) +
         " characters in all)";
}
