/*
 * Keeps the recent-files list and moves it to and from the "History List" section, keys "File 1"
 * to "File 5", where a single space stands for an unused place.
 */
#include "files/preferences.h"

#include <algorithm>

#include "files/settingsstore.h"

void THistory::Add(const std::string& fileName) {
  // Removed first, so that reopening a listed file in a full list drops no other.
  std::erase(Entries, fileName);
  if (static_cast<int>(Entries.size()) >= MaxEntries) Entries.erase(Entries.begin());
  Entries.push_back(fileName);
}

void THistory::Load(const TSettingsStore& store) {
  Entries.clear();
  for (int i = 1; i <= MaxEntries; ++i) {
    const std::string file = store.ReadString("History List", "File " + std::to_string(i), " ");
    if (file != " ") Entries.push_back(file);
  }
}

void THistory::Save(TSettingsStore& store) const {
  // Keys beyond the list are blanked, or a file dropped from it would come back.
  for (int i = 0; i < MaxEntries; ++i)
    store.WriteString("History List", "File " + std::to_string(i + 1),
                      i < static_cast<int>(Entries.size()) ? Entries[static_cast<std::size_t>(i)] : " ");
}
