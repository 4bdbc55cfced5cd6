#pragma once
// The command-line tool's host: messages go to stderr (through the command's output),
// questions are answered No, confirmations OK.

#include <string>

#include "base/host.h"
#include "commandoutput.h"

class TConsoleHost : public THost {
 public:
  // Writes straight to stderr.
  TConsoleHost() : Output(OwnOutput) {}
  // Writes into output (one record's, say).
  explicit TConsoleHost(TCommandOutput& output) : Output(output) {}
  TConsoleHost(const TConsoleHost&) = delete;
  TConsoleHost& operator=(const TConsoleHost&) = delete;

  void ShowMessage(const std::string& caption, const std::string& text, TMsgIcon icon) override {
    const char* kind = icon == TMsgIcon::Error ? "error" : icon == TMsgIcon::Warning ? "warning" : "note";
    Output.Err("vexa-cli: {}: {}: {}\n", kind, caption, OneLine(text));
  }
  TAnswer Ask(const std::string&, const std::string& text, bool) override {
    Output.Err("vexa-cli: question answered No: {}\n", OneLine(text));
    return TAnswer::No;
  }
  bool Confirm(const std::string&, const std::string& text) override {
    Output.Err("vexa-cli: {}\n", OneLine(text));
    return true;
  }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  void SetStatusText(const std::string& text) override { Output.Err("vexa-cli: {}\n", text); }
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

  TCommandOutput OwnOutput;
  TCommandOutput& Output;
};
