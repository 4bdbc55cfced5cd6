#pragma once
// Builds fixed-format text quickly: right-justified integers and fixed-point reals, the
// way the model and data files lay out their columns. A value wider than its field widens
// it, as in Pascal-style formatting.

#include <cstdint>
#include <string>
#include <string_view>

class TTextBuilder {
 public:
  void Reserve(std::size_t n) { Buffer.reserve(n); }
  void Text(std::string_view s) { Buffer.append(s); }
  void Char(char c) { Buffer.push_back(c); }
  void Blanks(int n) { Buffer.append(static_cast<std::size_t>(n > 0 ? n : 0), ' '); }
  // Text right-justified in width columns.
  void Right(std::string_view s, int width, bool separated = false);
  void Int(long long value, int width);
  // value with the given decimals (0..9), right-justified in width columns; the last
  // digit rounds half to even on the scaled value. With separated, a value that fills
  // its field gets a blank before it, so that free-format readers can tell it apart.
  void Fixed(double value, int decimals, int width, bool separated = false);
  std::string& Str() { return Buffer; }

 private:
  std::string Buffer;
};
