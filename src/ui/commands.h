#pragma once
// Commands that a feature brings to the model windows' menus and to the frame. The
// central tables (screenmenus.cpp, frametools.cpp) lay out where every item stands, in
// the order the menus and tool bars show them, with its caption and an id; a feature
// registers the commands of its items from a file of its own, by their ids:
//
//   const TScreenCommands AnnotationCommands({
//       {"annotation-menu.edit", [](TVEXAScreen& w) { w.AnnotationEdit(); }},
//   });
//
// A model window's ids are the menu path and caption in lower case, without "&" and
// "...", words joined by "-" ("@Annotation" and "&Edit..." make "annotation-menu.edit");
// the frame's are its hints so written ("Minimise fragment" is "minimise-fragment").
// Captions may change without touching a command. A registered id that the layout does
// not hold shows nowhere: UnplacedScreenCommands and UnplacedFrameCommands list such
// commands, and a test keeps both lists empty.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class TVEXAScreen;
class TVEXAFront;

using TScreenRun = void (*)(TVEXAScreen&);
using TScreenTest = bool (*)(const TVEXAScreen&);

struct TScreenCommand {
  const char* Id;  // the layout item's id
  TScreenRun Run;
  TScreenTest Enabled = nullptr;  // nullptr: always
  TScreenTest Checked = nullptr;  // nullptr: not a check item
  const char* Shortcut = nullptr;
};

// Registers commands while the program starts (as a namespace-scope constant).
struct TScreenCommands {
  TScreenCommands(std::initializer_list<TScreenCommand> commands);
};
// Every registered command, in the order of registration.
const std::vector<TScreenCommand>& RegisteredScreenCommands();
// The ids of the registered commands no item of the menu layout takes.
std::vector<std::string> UnplacedScreenCommands();

using TFrameRun = void (*)(TVEXAFront&);

struct TFrameCommand {
  const char* Id;  // the layout item's id
  TFrameRun Run;
  bool NeedsWindow = false;  // enabled only while a model window is open
};

struct TFrameCommands {
  TFrameCommands(std::initializer_list<TFrameCommand> commands);
};
// The registered command of a frame item, by its id, or null.
const TFrameCommand* FindFrameCommand(std::string_view id);
const std::vector<TFrameCommand>& RegisteredFrameCommands();
// The ids of the registered frame commands no button or menu item of the frame's layout takes.
std::vector<std::string> UnplacedFrameCommands();
