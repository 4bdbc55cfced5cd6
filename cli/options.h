#pragma once
// Reading the options of a command: "--name value" pairs among the arguments, and typed
// checks of their values shared by every command.

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

// Takes the value of the option at args[i] (the next argument) into value and moves i on
// to it; false, with the reason in error, when the option is the last argument.
inline bool OptionValue(const std::vector<std::string>& args, std::size_t& i, std::string& value,
                        std::string& error) {
  if (i + 1 >= args.size()) {
    error = args[i] + " needs a value";
    return false;
  }
  value = args[++i];
  return true;
}

// A whole number from lo to hi written in plain digits; false for anything else (signs,
// blanks, other characters, or a number out of range, however long).
inline bool ParseWholeNumber(std::string_view text, long long lo, long long hi, long long& value) {
  long long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || text.front() == '-' || ec != std::errc() || end != text.data() + text.size())
    return false;
  if (v < lo || v > hi) return false;
  value = v;
  return true;
}

inline bool ParseWholeNumber(std::string_view text, int lo, int hi, int& value) {
  long long v = 0;
  if (!ParseWholeNumber(text, static_cast<long long>(lo), static_cast<long long>(hi), v)) return false;
  value = static_cast<int>(v);
  return true;
}

// "WxH", each side from lo to hi.
inline bool ParseSize(std::string_view text, int lo, int hi, int& width, int& height) {
  const std::size_t x = text.find('x');
  return x != std::string_view::npos && ParseWholeNumber(text.substr(0, x), lo, hi, width) &&
         ParseWholeNumber(text.substr(x + 1), lo, hi, height);
}

// A real number in plain or exponent notation, finite.
inline bool ParseRealNumber(const std::string& text, double& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0' && errno == 0 && value - value == 0;
}
