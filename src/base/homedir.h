#pragma once
// The home directory: the folder of the running program, where every data file lives.
// It follows from where the executable is, so it is worked out once and never changes.

#include <string>

// The folder of the running executable, with a trailing separator.
std::string ProgramDirectory();
// The home directory (ProgramDirectory(), found once) + name.
std::string HomeFile(const std::string& name);
