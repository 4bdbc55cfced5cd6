#pragma once
// A private per-user folder for the program's own temporary files (PDB conversions, model
// snapshots): never a fixed name in a shared folder, where another user could plant or
// read a file and two windows could overwrite each other's.

#include <string>

// The folder, created when missing: $XDG_RUNTIME_DIR/vexa, else $XDG_CACHE_HOME/vexa or
// ~/.cache/vexa. It must belong to the user and be closed to everyone else; "" when no
// such folder can be had.
std::string PrivateFolder();
// A new, empty file with a unique name (stem, six random characters, suffix) in the
// private folder; "" on failure.
std::string MakePrivateTempFile(const std::string& stem, const std::string& suffix);
