#pragma once
// Input/output error codes, left pending by the text reader and writer instead of being
// thrown. The numbers follow the classic run-time library codes that the message file
// addresses as 200 + code.

enum TIOError : int {
  ioOK = 0,
  ioFileNotFound = 2,
  ioPathNotFound = 3,
  ioAccessDenied = 5,
  ioNotRegularFile = 6,  // a folder, device, pipe or broken link where a file was expected
  ioFileTooLarge = 8,    // more than the reader will hold in memory
  ioReadPastEnd = 100,   // a read went beyond the end of the file
  ioWriteFailed = 101,
  ioNotOpen = 103,
  ioInvalidNumber = 106,
};

// A short English description of an I/O error code, for messages naming a file.
const char* IOErrorText(int code);
