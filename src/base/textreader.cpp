/*
 * Loads a whole regular file into memory and reads it as lines, fixed-width pieces or
 * blank-separated numbers. Open fills Buffer and resets Pos, which the reading methods then move
 * forward. Failures are not thrown but left in Error, and while one is pending the reads return
 * empty text or zero, so a caller can make several reads and check once. The views handed out
 * point into Buffer and must not be used after the next Open.
 */
#include "base/textreader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>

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
      return ioAccessDenied;
    case EISDIR:
    case ELOOP:
      return ioNotRegularFile;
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

bool ParseInt(std::string_view s, int& value) {
  s = Trim(s);
  // std::from_chars does not accept a leading plus sign.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The number must use up the whole text, so "12a" is rejected rather than read as 12.
  return ec == std::errc() && end == s.data() + s.size();
}

bool ParseReal(std::string_view s, double& value) {
  s = Trim(s);
  std::string_view digits = s;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  // Only plain decimal notation: no "inf", "nan" or hexadecimal floats.
  if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.'))
    return false;
  if (s.front() == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size();
}

int TTextReader::Open(const std::string& fileName) {
  Buffer.clear();
  Pos = 0;
  Opened = false;
  Error = ioOK;
  // Opened without blocking, so that a pipe with no writer cannot stall the program; only
  // a regular file is read, as a pipe or device could go on for ever.
  const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Error = ErrorFromErrno(errno);
  struct stat st {};
  // Type and size are asked of the open descriptor, not the path, so they describe the very file
  // that is read even if the name is replaced meanwhile.
  if (fstat(fd, &st) != 0) {
    Error = ErrorFromErrno(errno);
  } else if (!S_ISREG(st.st_mode)) {
    Error = ioNotRegularFile;
  } else if (static_cast<std::uintmax_t>(st.st_size) > MaxFileSize) {
    Error = ioFileTooLarge;
  } else {
    // Reads up to max bytes into to; 0 at the end, -1 (with Error set) on failure.
    auto readSome = [&](char* to, std::size_t max) -> ssize_t {
      for (;;) {
        const ssize_t n = read(fd, to, max);
        // A read interrupted by a signal before it delivered anything is simply tried again.
        if (n >= 0 || errno != EINTR) {
          if (n < 0) Error = ErrorFromErrno(errno);
          return n;
        }
      }
    };
    // The reported size is only a first guess: the buffer is cut to what was really read if the
    // file shrank.
    Buffer.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    for (ssize_t n; got < Buffer.size() && (n = readSome(Buffer.data() + got, Buffer.size() - got)) > 0;)
      got += static_cast<std::size_t>(n);
    Buffer.resize(got);
    // A file that grew while it was read: the rest comes too, up to the limit.
    char chunk[65536];
    for (ssize_t n; !Error && (n = readSome(chunk, sizeof chunk)) > 0;) {
      if (Buffer.size() + static_cast<std::size_t>(n) > MaxFileSize) {
        Error = ioFileTooLarge;
        break;
      }
      Buffer.append(chunk, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  Opened = Error == ioOK;
  // A failed read leaves no partial content behind.
  if (!Opened) Buffer.clear();
  return Error;
}

// Leaves an earlier error in place, so the first failure is the one reported.
bool TTextReader::CanRead() {
  if (Error != ioOK) return false;
  if (!Opened) {
    Error = ioNotOpen;
    return false;
  }
  return true;
}

// Stops at the line end without passing it: asking for 10 characters of a 4-character line gives
// 4, and further calls give empty text until ReadLn moves on. Reaching the end of the file is not
// an error here, unlike in NextToken.
std::string_view TTextReader::ReadChars(std::size_t n) {
  if (!CanRead()) return {};
  std::size_t start = Pos;
  while (Pos < Buffer.size() && Pos - start < n && !IsLineEnd(Buffer[Pos])) ++Pos;
  return std::string_view(Buffer).substr(start, Pos - start);
}

std::string_view TTextReader::ReadLine() {
  std::string_view line = ReadChars(std::string_view::npos);
  ReadLn();
  return line;
}

void TTextReader::ReadLn() {
  if (!CanRead()) return;
  while (Pos < Buffer.size() && !IsLineEnd(Buffer[Pos])) ++Pos;
  if (Pos < Buffer.size()) {
    // "\r\n" counts as one line end, while a lone '\r' or '\n' also ends a line.
    if (Buffer[Pos] == '\r' && Pos + 1 < Buffer.size() && Buffer[Pos + 1] == '\n') ++Pos;
    ++Pos;
  }
}

// Moves Pos past blanks and empty lines even when more text follows, so leading blanks of the next
// line are lost to a later ReadLine.
bool TTextReader::SeekEof() {
  while (Pos < Buffer.size() && (IsBlank(Buffer[Pos]) || IsLineEnd(Buffer[Pos]))) ++Pos;
  return Eof();
}

void TTextReader::SkipBlanks() {
  while (Pos < Buffer.size() && IsBlank(Buffer[Pos])) ++Pos;
}

// Line ends count as separators, so a number missing from one line is taken from the next.
std::string_view TTextReader::NextToken() {
  if (!CanRead()) return {};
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
  // Pos is already past the bad token, so reading does not return to it once the error is cleared.
  if (!ParseInt(token, value)) {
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
