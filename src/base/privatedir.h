#pragma once
// A private per-user folder for the program's own temporary files (PDB conversions, model
// snapshots): never a fixed name in a shared folder, where another user could plant or
// read a file and two windows could overwrite each other's.
//
// Every running program holds a lock on a session file of its own ("TAG.lock") for as
// long as it runs, and its temporary files are named "TAG~STEM-XXXXXX.SUFFIX". The lock
// goes with the process, however it ends, so the files of a program that crashed or was
// killed can be told from those of one still running, and either program removes them
// when it starts.

#include <string>

// The folder, created when missing: $XDG_RUNTIME_DIR/vexa, else $XDG_CACHE_HOME/vexa or
// ~/.cache/vexa, else vexa-UID in $TMPDIR or /tmp. It must belong to the user and be
// closed to everyone else; "" when no such folder can be had.
std::string PrivateFolder();
// The folders PrivateFolder tries, for a message saying none could be had.
std::string PrivateFolderCandidates();
// A new, empty file with a unique name in the private folder, marked as this program's;
// "" on failure.
std::string MakePrivateTempFile(const std::string& stem, const std::string& suffix);
// Removes the private folder's files that belong to no running program: those of a session
// whose lock is not held (the program crashed or was killed) from two minutes after
// they were last changed, files of other names when older than maxAgeSeconds. The lock
// file itself is removed when the program exits. Returns how many files were removed.
int RemoveStalePrivateFiles(long long maxAgeSeconds = 24 * 60 * 60);
