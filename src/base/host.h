#pragma once
// What the core asks of the user interface: message boxes, questions, the status bar, the
// busy cursor and letting pending events through. The desktop program implements it with
// Qt, the command-line tool prints to stderr, tests script the answers.

#include <string>

enum class TMsgIcon { Information, Warning, Error };
enum class TAnswer { Yes, No, Cancel };

class THost {
 public:
  virtual ~THost() = default;
  // The numbered messages' file; empty: "VEXA.MSG" in the home directory.
  std::string MessageFile;
  // A box with one OK button. A "\r" in text is a line break.
  virtual void ShowMessage(const std::string& caption, const std::string& text, TMsgIcon icon) = 0;
  // Yes/No, or Yes/No/Cancel when withCancel is set.
  virtual TAnswer Ask(const std::string& caption, const std::string& text, bool withCancel) = 0;
  // OK/Cancel; true for OK.
  virtual bool Confirm(const std::string& caption, const std::string& text) = 0;
  // Asks for a line of text; false when the user cancels. value holds the default.
  virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetBusy(bool busy) = 0;
  virtual void ProcessEvents() = 0;
};

// Passes everything on to another host; a subclass changes only what it must.
class TForwardingHost : public THost {
 public:
  explicit TForwardingHost(THost& host) : Host(host) { MessageFile = host.MessageFile; }
  void ShowMessage(const std::string& caption, const std::string& text, TMsgIcon icon) override {
    Host.ShowMessage(caption, text, icon);
  }
  TAnswer Ask(const std::string& caption, const std::string& text, bool withCancel) override {
    return Host.Ask(caption, text, withCancel);
  }
  bool Confirm(const std::string& caption, const std::string& text) override {
    return Host.Confirm(caption, text);
  }
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
    return Host.InputQuery(caption, prompt, value);
  }
  void SetStatusText(const std::string& text) override { Host.SetStatusText(text); }
  void SetBusy(bool busy) override { Host.SetBusy(busy); }
  void ProcessEvents() override { Host.ProcessEvents(); }

 protected:
  THost& Host;
};

// A host for work that must not interact: messages are dropped, questions answered No,
// confirmations OK.
class TSilentHost : public THost {
 public:
  void ShowMessage(const std::string&, const std::string&, TMsgIcon) override {}
  TAnswer Ask(const std::string&, const std::string&, bool) override { return TAnswer::No; }
  bool Confirm(const std::string&, const std::string&) override { return true; }
  bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
  void SetStatusText(const std::string&) override {}
  void SetBusy(bool) override {}
  void ProcessEvents() override {}
};
