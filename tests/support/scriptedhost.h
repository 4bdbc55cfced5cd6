#pragma once
// A host for tests: records every message and question, and answers from a script.

#include <deque>
#include <string>
#include <vector>

#include "base/host.h"

struct TRecordedMessage {
  std::string Caption, Text;
  TMsgIcon Icon;
};

class TScriptedHost : public THost {
 public:
  std::vector<TRecordedMessage> Messages;
  std::vector<std::string> Questions;
  std::deque<TAnswer> Answers;     // answered in order; No when the script runs out
  std::deque<std::string> Inputs;  // texts typed into input boxes; Cancel when they run out
  std::string StatusText;

  void ShowMessage(const std::string& caption, const std::string& text, TMsgIcon icon) override {
    Messages.push_back({caption, text, icon});
  }
  TAnswer Ask(const std::string&, const std::string& text, bool) override {
    Questions.push_back(text);
    if (Answers.empty()) return TAnswer::No;
    TAnswer a = Answers.front();
    Answers.pop_front();
    return a;
  }
  // Takes its answer from the same script: Cancel cancels, anything else is OK.
  bool Confirm(const std::string& caption, const std::string& text) override {
    return Ask(caption, text, true) != TAnswer::Cancel;
  }
  bool InputQuery(const std::string&, const std::string& prompt, std::string& value) override {
    Questions.push_back(prompt + ": " + value);
    if (Inputs.empty()) return false;
    value = Inputs.front();
    Inputs.pop_front();
    return true;
  }
  void SetStatusText(const std::string& text) override { StatusText = text; }
  void SetBusy(bool) override {}
  void ProcessEvents() override {}
};
