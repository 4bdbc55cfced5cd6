#pragma once
// The command-line tool's host: messages go to stderr, questions are answered No,
// confirmations OK.

#include <cstdio>
#include <string>

#include "base/host.h"

class TConsoleHost : public THost {
 public:
  int MessageCount = 0;

  void ShowMessage(const std::string& caption, const std::string& text, TMsgIcon icon) override {
    ++MessageCount;
    const char* kind = icon == TMsgIcon::Error ? "error" : icon == TMsgIcon::Warning ? "warning" : "note";
    std::fprintf(stderr, "vexa-cli: %s: %s: %s\n", kind, caption.c_str(), OneLine(text).c_str());
  }
  TAnswer Ask(const std::string&, const std::string& text, bool) override {
    std::fprintf(stderr, "vexa-cli: question answered No: %s\n", OneLine(text).c_str());
    return TAnswer::No;
  }
  bool Confirm(const std::string&, const std::string& text) override {
    std::fprintf(stderr, "vexa-cli: %s\n", OneLine(text).c_str());
    return true;
  }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  void SetStatusText(const std::string& text) override {
    std::fprintf(stderr, "vexa-cli: %s\n", text.c_str());
  }
  void SetBusy(bool) override {}
  void ProcessEvents() override {}

 private:
  // Message texts break lines with "\r"; on the console they run on.
  static std::string OneLine(std::string text) {
    while (!text.empty() && text.back() == '\r') text.pop_back();
    for (char& c : text)
      if (c == '\r' || c == '\n') c = ' ';
    return text;
  }
};
