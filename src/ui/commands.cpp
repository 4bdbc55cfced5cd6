#include "ui/commands.h"

namespace {

// Filled while the program starts, read-only afterwards. Function statics, so that they
// exist before any registering constant of another file is made.
std::vector<TScreenCommand>& ScreenCommandList() {
  static std::vector<TScreenCommand> list;
  return list;
}

std::vector<TFrameCommand>& FrameCommandList() {
  static std::vector<TFrameCommand> list;
  return list;
}

}  // namespace

TScreenCommands::TScreenCommands(std::initializer_list<TScreenCommand> commands) {
  ScreenCommandList().insert(ScreenCommandList().end(), commands);
}

const std::vector<TScreenCommand>& RegisteredScreenCommands() { return ScreenCommandList(); }

TFrameCommands::TFrameCommands(std::initializer_list<TFrameCommand> commands) {
  FrameCommandList().insert(FrameCommandList().end(), commands);
}

const std::vector<TFrameCommand>& RegisteredFrameCommands() { return FrameCommandList(); }

const TFrameCommand* FindFrameCommand(std::string_view id) {
  for (const TFrameCommand& c : FrameCommandList())
    if (id == c.Id) return &c;
  return nullptr;
}
