#include "outputs.h"

#include <sys/stat.h>

#include <map>
#include <tuple>

#include <fmt/core.h>

#include "files/modelformat.h"

namespace {

// What a name stands for: the existing file it leads to (device and inode, so that a
// link, a hard link or another path to it is the same), else the name itself.
using TFileIdentity = std::tuple<dev_t, ino_t, std::string>;

TFileIdentity IdentityOf(const std::string& name) {
  struct stat st {};
  if (stat(name.c_str(), &st) == 0) return {st.st_dev, st.st_ino, std::string()};
  return {0, 0, name};
}

}  // namespace

bool OutputsAreNew(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                   std::string& error) {
  std::map<TFileIdentity, const std::string*> inputFiles, outputFiles;
  for (const std::string& in : inputs)
    if (!in.empty()) inputFiles.emplace(IdentityOf(in), &in);
  for (const std::string& out : outputs) {
    if (out.empty()) continue;
    const TFileIdentity id = IdentityOf(out);
    if (auto in = inputFiles.find(id); in != inputFiles.end()) {
      error = *in->second == out ? fmt::format("the output {} is the input: choose another name for it", out)
                                 : fmt::format("the output {} is the input {}: choose another name for it",
                                               out, *in->second);
      return false;
    }
    if (!outputFiles.emplace(id, &out).second) {
      error = fmt::format("{} is named for two outputs: choose another name for one of them", out);
      return false;
    }
  }
  return true;
}

bool ModelOutputIsKnown(const std::string& name, const TFormatOption& format, std::string& error) {
  if (FormatToWrite(name, format.Format) != TModelFormat::Unknown) return true;
  error = UnknownFormatText(name);
  return false;
}
