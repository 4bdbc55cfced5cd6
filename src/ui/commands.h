#pragma once
// Commands that a feature brings to the model windows' menus and to the frame. The
// central tables (screenmenus.cpp, frametools.cpp) lay out where every item stands, in
// the order the menus and tool bars show them; a feature registers the commands of its
// items from a file of its own, by their place:
//
//   const TScreenCommands AnnotationCommands({
//       {"@Annotation", "&Edit...", [](TVEXAScreen& w) { w.AnnotationEdit(); }},
//   });
//
// A registered command that the layout does not name (a misspelt place) shows nowhere:
// UnplacedScreenCommands and UnplacedFrameCommands list such commands, and a test keeps
// both lists empty.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class TVEXAScreen;
class TVEXAFront;

using TScreenRun = void (*)(TVEXAScreen&);
using TScreenTest = bool (*)(const TVEXAScreen&);

struct TScreenCommand {
  const char* Where;    // menu path; "@" starts a pop-up menu
  const char* Caption;  // as the layout gives it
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
// The registered commands no item of the menu layout takes, as "where/caption".
std::vector<std::string> UnplacedScreenCommands();

using TFrameRun = void (*)(TVEXAFront&);

struct TFrameCommand {
  const char* Hint;  // the button's hint, or the menu item's text when it has no button
  TFrameRun Run;
  bool NeedsWindow = false;  // enabled only while a model window is open
};

struct TFrameCommands {
  TFrameCommands(std::initializer_list<TFrameCommand> commands);
};
// The registered command of a frame item, or null.
const TFrameCommand* FindFrameCommand(std::string_view hint);
const std::vector<TFrameCommand>& RegisteredFrameCommands();
// The registered frame commands no button or menu item of the frame's layout takes, by hint.
std::vector<std::string> UnplacedFrameCommands();
