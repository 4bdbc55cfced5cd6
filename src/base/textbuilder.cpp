/*
 * Formats numbers into small stack buffers from the last digit to the first, then appends them to
 * the growing text through Right, which does the padding. Fixed works on a whole number of decimal
 * units, with fmt taking over for values outside its range.
 */
#include "base/textbuilder.h"

#include <cmath>

#include <fmt/format.h>

namespace {

constexpr long long Powers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// Writes the digits of v (v >= 0) backwards from end; returns the new start.
char* DigitsBackwards(unsigned long long v, char* end) {
  // The body runs before the test so that zero still yields one digit.
  do {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  return end;
}

}  // namespace

void TTextBuilder::Right(std::string_view s, int width, bool separated) {
  int pad = width - static_cast<int>(s.size());
  Blanks(separated && pad < 1 ? 1 : pad);
  Buffer.append(s);
}

void TTextBuilder::Int(long long value, int width) {
  char digits[24];
  char* end = digits + sizeof digits;
  // Negating in unsigned arithmetic keeps the lowest long long, which has no positive counterpart,
  // from overflowing.
  unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
  char* start = DigitsBackwards(magnitude, end);
  if (value < 0) *--start = '-';
  Right(std::string_view(start, static_cast<std::size_t>(end - start)), width);
}

void TTextBuilder::Fixed(double value, int decimals, int width, bool separated) {
  // The negated comparison also catches NaN, which compares false with everything.
  if (decimals < 0 || decimals > 9 || !(std::fabs(value) < 1.0e12)) {
    Right(fmt::format("{:.{}f}", value, decimals < 0 ? 0 : decimals), width, separated);
    return;
  }
  const double scaled = std::nearbyint(std::fabs(value) * static_cast<double>(Powers[decimals]));
  const auto units = static_cast<unsigned long long>(scaled);
  char text[40];
  char* end = text + sizeof text;
  char* start = end;
  unsigned long long whole = units / static_cast<unsigned long long>(Powers[decimals]);
  unsigned long long fraction = units % static_cast<unsigned long long>(Powers[decimals]);
  // A fixed count keeps leading zeros: 1.05 with two decimals is 105 units, whole 1 and fraction
  // 5, written "05".
  for (int d = 0; d < decimals; ++d) {
    *--start = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  if (decimals > 0) *--start = '.';
  start = DigitsBackwards(whole, start);
  // A negative value that rounds to zero loses its sign: -0.004 with two decimals gives "0.00".
  if (value < 0 && units != 0) *--start = '-';
  Right(std::string_view(start, static_cast<std::size_t>(end - start)), width, separated);
}
