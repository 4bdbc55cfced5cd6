#pragma once
// The one reader behind every fixed-format text file (data files, models, messages).
//
// It reproduces the classic text-file reading rules those files were designed around:
//  - ReadChars(n) reads up to n characters but never past the end of the line;
//  - ReadInt / ReadReal read a number in free format, skipping blanks, tabs and line ends;
//  - ReadLn skips to the start of the next line;
//  - Eoln / Eof tell where the reader stands.
// LF, CR LF and a lone CR all end a line. Errors are not thrown: the first one is kept
// pending (see TIOError) and every later read does nothing until IOResult takes it.
// The whole file is held in memory, so reading is a walk over one buffer.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/ioerror.h"

class TTextReader {
 public:
  TTextReader() = default;
  // Reads from text already in memory (tests, clipboard, converted files).
  explicit TTextReader(std::string text) : Buffer(std::move(text)) { Opened = true; }

  // Loads the named file; on failure the error is left pending and returned.
  int Open(const std::string& fileName);

  // Takes the pending error code and clears it.
  int IOResult() {
    int e = Error;
    Error = ioOK;
    return e;
  }
  int PendingError() const { return Error; }
  // Leaves code pending unless an error is pending already.
  void SetError(int code) {
    if (Error == ioOK) Error = code;
  }
  bool Failed() const { return Error != ioOK; }

  bool Eof() const { return Pos >= Buffer.size(); }
  // Skips blanks and line ends; true when nothing else remains.
  bool SeekEof();
  // Skips blanks and tabs on the current line.
  void SkipBlanks();
  bool Eoln() const { return Eof() || Buffer[Pos] == '\n' || Buffer[Pos] == '\r'; }

  // Up to n characters, stopping before the line end.
  std::string_view ReadChars(std::size_t n);
  // The rest of the line, up to max characters; the line end itself is not consumed.
  std::string_view ReadRest(std::size_t max = std::string_view::npos) { return ReadChars(max); }
  // The rest of the line, then moves to the start of the next one.
  std::string_view ReadLine();
  int ReadInt();  // a whole number that fits in 32 bits
  double ReadReal();
  void ReadLn();
  void SkipLines(int n) {
    for (int i = 0; i < n && !Eof(); ++i) ReadLn();
  }

  // Position, for readers that scan a file more than once.
  std::size_t Position() const { return Pos; }
  void Seek(std::size_t pos) { Pos = pos < Buffer.size() ? pos : Buffer.size(); }
  const std::string& Text() const { return Buffer; }

 private:
  // Skips blanks and line ends and returns the next blank-delimited token; sets
  // ioReadPastEnd when the file ends first.
  std::string_view NextToken();
  bool CanRead();

  std::string Buffer;
  std::size_t Pos = 0;
  int Error = ioOK;
  bool Opened = false;
};

// Parsers for number text taken from fixed columns; false when s is not a number.
// Leading and trailing blanks are allowed.
bool ParseInt(std::string_view s, int& value);
bool ParseReal(std::string_view s, double& value);
std::string_view Trim(std::string_view s);
