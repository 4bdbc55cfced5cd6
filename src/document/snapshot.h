#pragma once
// Snapshot and rewind of a model window: the model saved to a file of its own in the
// private folder, and loaded back in place of the atoms.

#include <string>

class TModel;
class THost;

// Saves the model to its snapshot file (made on first use, named after the window's file
// so that it is recognisable, unique to this model). False after a message on failure.
bool Snapshot(TModel& model, const std::string& windowFileName, THost& host);
// Replaces the atoms by the snapshot. Without a readable snapshot nothing is touched and
// false is returned (the caller says there is none).
bool Rewind(TModel& model, THost& host);
