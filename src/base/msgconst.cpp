/*
 * Finds numbered messages by scanning the message file from its start on each request, and passes
 * the text to the host for display. The two report functions map an I/O code to a message number
 * and return false for ioOK without calling the host, so a caller can use them as its error test.
 */
#include "base/msgconst.h"

#include <fmt/core.h>

#include "base/homedir.h"
#include "base/host.h"
#include "base/ioerror.h"
#include "base/textreader.h"

std::string MessageFileOf(const THost& host) {
  return host.MessageFile.empty() ? HomeFile("VEXA.MSG") : host.MessageFile;
}

bool FindMessage(const std::string& file, int n, std::string& text, int& ioError) {
  text.clear();
  TTextReader r;
  ioError = r.Open(file);
  if (ioError) return false;
  // Blank lines after the last record end the file rather than break a header.
  while (!r.SeekEof()) {
    int number = r.ReadInt();
    int lines = r.ReadInt();
    r.ReadInt();
    r.ReadLn();
    // A failed read makes the later ones do nothing, so one check covers the whole header.
    if ((ioError = r.IOResult())) return false;
    if (number == n) {
      // A count the file does not hold ends with its last line.
      for (int i = 0; i < lines && !r.Eof(); ++i) {
        // ReadLine drops the line end and the host breaks lines at '\r': the lines A and B become
        // "A\rB\r".
        text += r.ReadLine();
        text += '\r';
      }
      return true;
    }
    r.SkipLines(lines);
  }
  return false;
}

void ShowMessageNumber(THost& host, int n) {
  std::string text;
  int ioError = 0;
  if (FindMessage(MessageFileOf(host), n, text, ioError)) {
    host.ShowMessage("VEXA Message", text, TMsgIcon::Information);
  } else if (ioError) {
    host.ShowMessage("VEXA Message",
                     fmt::format("Message {} could not be shown: the message file {} could not be read ({}).",
                                 n, MessageFileOf(host), IOErrorText(ioError)),
                     TMsgIcon::Error);
  }
}

bool ReportIOError(THost& host, int code) {
  if (code == ioOK) return false;
  // Code 2, file not found, shows message 202.
  ShowMessageNumber(host, msgIOErrorBase + code);
  return true;
}

bool ReportFileError(THost& host, int code, const std::string& fileName, TFileAction action) {
  if (code == ioOK) return false;
  std::string text = fmt::format("Vexa could not {} \"{}\" ({}).", action == faRead ? "read" : "save",
                                 fileName, IOErrorText(code));
  std::string advice;
  int ioError = 0;
  // The advice is optional: when the lookup fails, its error is ignored and the sentence naming
  // the file is still shown.
  if (FindMessage(MessageFileOf(host), msgIOErrorBase + code, advice, ioError)) text += "\r" + advice;
  host.ShowMessage("VEXA Message", text, TMsgIcon::Error);
  return true;
}

void SetStatusText(THost& host, const std::string& text) { host.SetStatusText(text); }
