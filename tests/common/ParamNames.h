#pragma once
// Readable names for the cases of parameterised suites: GoogleTest accepts only letters,
// digits and underscores, and a bare index says nothing when a case fails.

#include <cctype>
#include <sstream>
#include <string>

// text as a case name: "-" becomes "minus", "." becomes "p", anything else not a letter or
// digit becomes "_"; an empty text becomes "empty".
inline std::string ParamName(const std::string& text) {
  if (text.empty()) return "empty";
  std::string out;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      out += c;
    else if (c == '-')
      out += "minus";
    else if (c == '.')
      out += "p";
    else
      out += '_';
  }
  return out;
}

// A number as a case name: 0.25 gives "0p25", -5 gives "minus5".
inline std::string ParamName(double v) {
  std::ostringstream s;
  s << v;
  return ParamName(s.str());
}
