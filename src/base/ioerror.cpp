/*
 * Turns pending I/O error codes into short lower-case phrases that callers set inside a longer
 * message; a code without a phrase of its own gets a general one, so the result is never null.
 */
#include "base/ioerror.h"

const char* IOErrorText(int code) {
  switch (code) {
    case ioOK:
      return "no error";
    case ioFileNotFound:
      return "file not found";
    case ioPathNotFound:
      return "folder not found";
    case ioAccessDenied:
      return "access denied";
    case ioNotRegularFile:
      return "not a regular file";
    case ioFileTooLarge:
      return "file too large";
    case ioReadPastEnd:
      return "unexpected end of file";
    case ioWriteFailed:
      return "write failed";
    case ioNotOpen:
      return "file not open";
    case ioInvalidNumber:
      return "invalid number";
    default:
      return "input/output error";
  }
}
