#pragma once
// A fixed-capacity string kept inside a record, so that atom and residue records stay
// trivially copyable and live contiguously without any per-record allocation.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

template <std::size_t Capacity>
struct TShortStr {
  char Text[Capacity] = {};
  std::uint8_t Length = 0;

  TShortStr() = default;
  TShortStr(std::string_view s) { Assign(s); }  // NOLINT: implicit on purpose, like a Pascal short string

  // Keeps the first Capacity characters of s.
  void Assign(std::string_view s) {
    Length = static_cast<std::uint8_t>(std::min(s.size(), Capacity));
    if (Length) std::memcpy(Text, s.data(), Length);
  }
  TShortStr& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  std::string_view View() const { return {Text, Length}; }
  std::string Str() const { return std::string(View()); }
  bool Empty() const { return Length == 0; }
  friend bool operator==(const TShortStr& a, const TShortStr& b) { return a.View() == b.View(); }
  friend bool operator==(const TShortStr& a, std::string_view b) { return a.View() == b; }
};
