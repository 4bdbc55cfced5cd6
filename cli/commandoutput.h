#pragma once
// Where a command's lines go: straight to stdout and stderr, or held until Flush writes
// them in the order they were printed. A record of --record all worked on by a worker
// thread prints into held output, which the main thread writes when the records before
// it are written, so that the lines of -j N are those of -j 1.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <fmt/core.h>

class TCommandOutput {
 public:
  enum TMode { Direct, Held };
  explicit TCommandOutput(TMode mode = Direct) : Mode(mode) {}

  // Prints to stdout, or to stderr.
  template <typename... T>
  void Out(fmt::format_string<T...> format, T&&... args) {
    Write(false, fmt::format(format, std::forward<T>(args)...));
  }
  template <typename... T>
  void Err(fmt::format_string<T...> format, T&&... args) {
    Write(true, fmt::format(format, std::forward<T>(args)...));
  }
  void Write(bool error, std::string text);
  // Writes what is held, in order, and forgets it.
  void Flush();

 private:
  struct TChunk {
    bool Error;
    std::string Text;
  };
  static void Put(bool error, const std::string& text);

  TMode Mode;
  std::vector<TChunk> Chunks;  // held
};
