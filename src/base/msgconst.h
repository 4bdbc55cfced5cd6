#pragma once
// Numbered messages from "VEXA.MSG", and the status text.
//
// The file is a sequence of records: a header of three integers (number, line count, an
// unused integer) and then that many text lines. The first record with a number wins.

#include <string>

class THost;

// Message numbers shown by the program.
enum TMessageNumber {
  msgEmptyModelView = 107,
  msgCheckFinished = 115,
  msgChargesAssigned = 127,
  msgChargesPartly = 128,
  msgIOErrorBase = 200,  // + the pending I/O error code after loading a model
  msgWriteFailed = 205,
  msgEnergyFileMissing = 501,
  msgDockPairsDropped = 502,
  msgTooManyBondEntries = 512,
  msgBondSectionError = 522,
  msgVdwSectionError = 525,
  msgDockingEnded = 550,
  msgSuperposed = 551,
};

// The message file the host names, or the home directory's VEXA.MSG.
std::string MessageFileOf(const THost& host);
// Looks message n up in file; false (with text empty) when the file has no such record.
// A file that cannot be read leaves its I/O error in ioError (0 otherwise).
bool FindMessage(const std::string& file, int n, std::string& text, int& ioError);
// Shows message n in an information box captioned "VEXA Message"; nothing when the file
// has no record n. When the file itself cannot be read, an error box says so.
void ShowMessageNumber(THost& host, int n);
// Shows message 200 + code for a pending I/O error; true when there was one.
bool ReportIOError(THost& host, int code);
// The same, led by a line that names the file and what failed on it.
enum TFileAction { faRead, faWrite };
bool ReportFileError(THost& host, int code, const std::string& fileName, TFileAction action);
void SetStatusText(THost& host, const std::string& text);
