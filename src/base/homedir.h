#pragma once
// The home directory: the folder of the running program, where every data file lives.

#include <string>

// Ends with a path separator once set; empty before start-up sets it.
extern std::string HomeDirectory;

// The folder of the running executable, with a trailing separator.
std::string ProgramDirectory();
// Sets HomeDirectory to ProgramDirectory().
void InitHomeDirectory();
// HomeDirectory + name.
inline std::string HomeFile(const std::string& name) { return HomeDirectory + name; }
