/*
 * Loads a whole file into memory and hands out lines, characters and numbers from it as the
 * position moves forward. Open must succeed first. After that the first failure stays in Error and
 * makes later reads return empty or zero, so a caller can read several values and test Error once
 * at the end. The returned views point into Buffer and last until the next Open.
 */
#include "files/textreader.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::uintmax_t MaxFileSize = std::uintmax_t(1) << 30;  // 1 GiB

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

int ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return ioFileNotFound;
    case ENOTDIR:
      return ioPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ioAccessDenied;
    default:
      return ioNotOpen;
  }
}

}  // namespace

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// True only when the whole text is a number that fits an int. On false, value may still have
// changed: "12a" stores 12 before the leftover "a" is noticed.
bool ParseInt(std::string_view s, int& value) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size();
}

bool ParseReal(std::string_view s, double& value) {
  s = Trim(s);
  std::string_view digits = s;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  // Only plain decimal notation: no "inf", "nan" or hexadecimal floats.
  if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.'))
    return false;
  // from_chars accepts a minus sign but no plus.
  if (s.front() == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size();
}

int TTextReader::Open(const std::string& fileName) {
  Buffer.clear();
  Pos = 0;
  Opened = false;
  Error = ioOK;
  std::error_code ec;
  // On Linux fopen can open a folder for reading and the failure would come only with the first
  // read, so folders are refused here.
  if (std::filesystem::is_directory(fileName, ec)) return Error = ioAccessDenied;
  std::FILE* f = std::fopen(fileName.c_str(), "rb");
  if (!f) return Error = ErrorFromErrno(errno);
  auto size = std::filesystem::file_size(fileName, ec);
  if (!ec && size > MaxFileSize) {
    std::fclose(f);
    return Error = ioFileTooLarge;
  }
  // The size is just a hint for reserving memory. A pipe has none and a file may grow meanwhile,
  // so the loop reads to the real end and checks the limit again.
  if (!ec) Buffer.reserve(static_cast<std::size_t>(size));
  char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    if (Buffer.size() + got > MaxFileSize) {
      Error = ioFileTooLarge;
      break;
    }
    Buffer.append(chunk, got);
  }
  if (!Error && std::ferror(f)) Error = ErrorFromErrno(errno);
  std::fclose(f);
  Opened = Error == ioOK;
  // No half-read text is kept after an error.
  if (!Opened) Buffer.clear();
  return Error;
}

bool TTextReader::CanRead() {
  if (Error != ioOK) return false;
  if (!Opened) {
    Error = ioNotOpen;
    return false;
  }
  return true;
}

// Stops before a line end and never crosses it, so at the end of a line it keeps giving empty text
// until ReadLn moves on.
std::string_view TTextReader::ReadChars(std::size_t n) {
  if (!CanRead()) return {};
  std::size_t start = Pos;
  while (Pos < Buffer.size() && Pos - start < n && !IsLineEnd(Buffer[Pos])) ++Pos;
  return std::string_view(Buffer).substr(start, Pos - start);
}

std::string_view TTextReader::ReadLine() {
  // npos as the count sets no limit, so the line end alone stops the read.
  std::string_view line = ReadChars(std::string_view::npos);
  ReadLn();
  return line;
}

void TTextReader::ReadLn() {
  if (!CanRead()) return;
  while (Pos < Buffer.size() && !IsLineEnd(Buffer[Pos])) ++Pos;
  if (Pos < Buffer.size()) {
    // "\r\n" counts as one line end, and so does a lone "\r" or "\n". Without this step a "\r\n"
    // file would show an empty line after each real one.
    if (Buffer[Pos] == '\r' && Pos + 1 < Buffer.size() && Buffer[Pos + 1] == '\n') ++Pos;
    ++Pos;
  }
}

// Moves the position past spaces, tabs and line ends even when more text follows, so a caller that
// still needs the line structure must not use it as a plain test.
bool TTextReader::SeekEof() {
  while (Pos < Buffer.size() && (IsBlank(Buffer[Pos]) || IsLineEnd(Buffer[Pos]))) ++Pos;
  return Eof();
}

void TTextReader::SkipBlanks() {
  while (Pos < Buffer.size() && IsBlank(Buffer[Pos])) ++Pos;
}

std::string_view TTextReader::NextToken() {
  if (!CanRead()) return {};
  // A token may stand on a later line. Running out of text is an error here, whereas ReadLine at
  // the end just returns an empty line.
  if (SeekEof()) {
    Error = ioReadPastEnd;
    return {};
  }
  std::size_t start = Pos;
  while (Pos < Buffer.size() && !IsBlank(Buffer[Pos]) && !IsLineEnd(Buffer[Pos])) ++Pos;
  return std::string_view(Buffer).substr(start, Pos - start);
}

int TTextReader::ReadInt() {
  std::string_view token = NextToken();
  if (Error) return 0;
  int value = 0;
  if (!ParseInt(token, value)) {
    // The bad token has already been passed, so the position stands after it.
    Error = ioInvalidNumber;
    return 0;
  }
  return value;
}

double TTextReader::ReadReal() {
  std::string_view token = NextToken();
  if (Error) return 0.0;
  double value = 0.0;
  if (!ParseReal(token, value)) {
    Error = ioInvalidNumber;
    return 0.0;
  }
  return value;
}
