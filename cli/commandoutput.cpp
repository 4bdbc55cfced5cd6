#include "commandoutput.h"

void TCommandOutput::Write(bool error, std::string text) {
  // Each piece is kept apart, so that held output reaches the streams in the same writes
  // as direct output would: their interleaving in one file (2>&1) is the same too.
  if (Mode == Direct)
    Put(error, text);
  else
    Chunks.push_back(TChunk{error, std::move(text)});
}

void TCommandOutput::Flush() {
  for (const TChunk& c : Chunks) Put(c.Error, c.Text);
  Chunks.clear();
}

void TCommandOutput::Put(bool error, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), error ? stderr : stdout);
}
