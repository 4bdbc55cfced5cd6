#pragma once
// The options of the commands, declared once each: "--name value" pairs and flags among
// the arguments, with typed checks of their values shared by every command.

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A whole number from lo to hi written in plain digits; false for anything else (signs,
// blanks, other characters, or a number out of range, however long).
inline bool ParseWholeNumber(std::string_view text, int lo, int hi, int& value) {
  long long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || text.front() == '-' || ec != std::errc() || end != text.data() + text.size())
    return false;
  if (v < lo || v > hi) return false;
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

class TOptionReader {
 public:
  // Reads the value of an option: true when it is right; otherwise false with the reason.
  using TParse = std::function<bool(const std::string& value, std::string& error)>;

 private:
  struct TOption {
    std::vector<std::string> Names;
    TParse Parse;  // for an option with a value
    bool* Target;  // for a flag
  };

 public:
  explicit TOptionReader(std::string command) : Command(std::move(command)) {}

  // An option without a value, setting target.
  void Flag(std::initializer_list<const char*> names, bool& target) {
    Options.push_back(TOption{{names.begin(), names.end()}, nullptr, &target});
  }
  // An option with a value, read by parse.
  void Value(std::initializer_list<const char*> names, TParse parse) {
    Options.push_back(TOption{{names.begin(), names.end()}, std::move(parse), nullptr});
  }
  void Text(std::initializer_list<const char*> names, std::string& target) {
    Value(names, [&target](const std::string& v, std::string&) {
      target = v;
      return true;
    });
  }
  // A whole number from lo to hi; what says what the option takes, for the message.
  void WholeNumber(std::initializer_list<const char*> names, int lo, int hi, int& target, std::string what) {
    Value(names, [lo, hi, &target, what = std::move(what)](const std::string& v, std::string& error) {
      if (ParseWholeNumber(v, lo, hi, target)) return true;
      error = what;
      return false;
    });
  }

  // Reads args: the options into their targets, the rest into operands. False, with the
  // reason in error, at an unknown option, a missing value or a value that is not right.
  bool Read(const std::vector<std::string>& args, std::vector<std::string>& operands,
            std::string& error) const {
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (a.size() < 2 || a[0] != '-') {
        operands.push_back(a);
        continue;
      }
      const TOption* option = Find(a);
      if (!option) {
        error = "unknown option '" + a + "' for " + Command;
        return false;
      }
      if (option->Target) {
        *option->Target = true;
        continue;
      }
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      if (!option->Parse(args[++i], error)) return false;
    }
    return true;
  }

 private:
  const TOption* Find(const std::string& name) const {
    for (const TOption& o : Options)
      for (const std::string& n : o.Names)
        if (n == name) return &o;
    return nullptr;
  }

  std::string Command;
  std::vector<TOption> Options;
};

// --bonds / --no-bonds: whether a PDB file (which has no bonds) gets them from its
// coordinates as it is read; on unless --no-bonds.
struct TBondOptions {
  bool Bonds = false, NoBonds = false;
  void AddTo(TOptionReader& reader) {
    reader.Flag({"--bonds"}, Bonds);
    reader.Flag({"--no-bonds"}, NoBonds);
  }
  // False with the reason when both are given.
  bool Check(std::string& error) const {
    if (Bonds && NoBonds) error = "--bonds and --no-bonds exclude each other";
    return !(Bonds && NoBonds);
  }
  bool FindBonds() const { return !NoBonds; }
};
