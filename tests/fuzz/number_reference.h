// An independent reference for the number grammars of the exchange file, shared by the fuzz targets:
// the grammars as regular expressions and the values from the C library.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

namespace quorrin::fuzzref {

// Code units outside ASCII become \x01, which no grammar accepts.
inline std::string Narrow(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char16_t c : s) out.push_back(c < 0x80 && c != 0 ? static_cast<char>(c) : '\x01');
  return out;
}

inline const std::regex& RealGrammar() {
  static const std::regex re(R"(^ *[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$)");
  return re;
}
inline const std::regex& DecimalGrammar() {
  static const std::regex re(R"(^ *([+-]?)([0-9]+)$)");
  return re;
}
inline const std::regex& HexGrammar() {
  static const std::regex re(R"(^ *([+-]?)(\$|x|X|0x|0X)([0-9A-Fa-f]+)$)");
  return re;
}

// What TextToFloat must give: strtod's correctly rounded value, 0 outside the grammar and on overflow.
inline double ExpectedReal(const std::string& text) {
  if (!std::regex_match(text, RealGrammar())) return 0;
  errno = 0;
  const double v = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(v)) return 0;
  return v;
}

inline int32_t ExpectedInt(const std::string& text) {
  std::smatch m;
  if (std::regex_match(text, m, DecimalGrammar())) {
    const std::string digits = m[2].str();
    const std::size_t first = digits.find_first_not_of('0');
    if (first != std::string::npos && digits.size() - first > 10) return 0;
    const long long magnitude = std::strtoll(digits.c_str(), nullptr, 10);
    const long long value = m[1].str() == "-" ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return 0;
    return static_cast<int32_t>(value);
  }
  if (std::regex_match(text, m, HexGrammar())) {
    const std::string digits = m[3].str();
    const std::size_t first = digits.find_first_not_of('0');
    if (first != std::string::npos && digits.size() - first > 8) return 0;
    uint32_t bits = static_cast<uint32_t>(std::strtoull(digits.c_str(), nullptr, 16));
    if (m[1].str() == "-") bits = 0u - bits;
    return static_cast<int32_t>(bits);
  }
  return 0;
}

}  // namespace quorrin::fuzzref
