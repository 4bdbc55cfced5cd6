/*
 * Loads model files into a molecule, saves them, and settles which records of a file holding
 * several molecules to open. The three load functions differ only in the reader they pass to
 * LoadAtoms and in whether the new atoms are placed beside the old ones. LoadAtoms treats every
 * atom numbered above the count it took before reading as new. Choosing records touches no model:
 * a count comes first, then the user's answer becomes record numbers from 1.
 */
#include "edit/openmodel.h"

#include <fmt/core.h>

#include "base/host.h"
#include "base/msgconst.h"
#include "base/textreader.h"
#include "edit/edit.h"
#include "files/molfile.h"
#include "files/pdbimport.h"
#include "model/molecule.h"

namespace {

// The hydrogens an MDL import asks for wait in the new atoms' flags.
void AddRequestedHydrogens(TMolecule& m, int s) {
  // Hydrogens are appended past the starting count, so the downward walk never visits them, and it
  // stops before atom s, leaving the flags of earlier atoms alone.
  for (int k = m.AtomCount; k > s; --k) {
    switch (m.Atoms[k].Flags) {
      case 1:
        AddAtom(m, k, 1, 15);
        break;
      case 2:
      case 3:
        AddHydrogens(m, k, m.Atoms[k].Flags);
        break;
      case 4:
        AddHydrogens(m, k, 2);  // four as two pairs: the second takes the corners left free
        AddHydrogens(m, k, 2);
        break;
      default:
        break;
    }
    // The count must not stay behind, since the rest of the program reads this field as bits such
    // as afMark and afSelected.
    m.Atoms[k].Flags = 0;
  }
}

// Appends the atoms read() reads (it returns the I/O error left pending), reporting an
// error naming name; then adds the hydrogens an MDL file asks for and, when place is set,
// sets a merged molecule beside the atoms already there.
template <typename Read>
int LoadAtoms(TMolecule& model, const std::string& name, THost& host, bool place, Read read) {
  const int s = model.AtomCount;
  // Taken before read() runs, while the box still covers the earlier atoms alone.
  const std::array<float, 6> oldBox = model.BoxOfAtoms();
  const int error = read();
  if (ReportFileError(host, error, name, faRead)) return error;
  if (model.AtomCount > s) {
    // Hydrogens go in before the placing, so that they are among the atoms above s when the
    // molecule is set beside the old ones.
    AddRequestedHydrogens(model, s);
    if (place) model.PlaceMergedAtoms(s, oldBox);
  }
  return 0;
}

}  // namespace

int LoadMoleculeAtoms(TMolecule& model, const std::string& name, THost& host, TLoadDetails* details) {
  return LoadAtoms(model, name, host, false, [&] { return LoadModelFile(model, name, host, details); });
}

int LoadMolecule(TMolecule& model, const std::string& name, THost& host, TLoadDetails* details) {
  return LoadAtoms(model, name, host, true, [&] { return LoadModelFile(model, name, host, details); });
}

int LoadMdlRecord(TMolecule& model, const std::string& name, const TMdlText& text, THost& host, bool place,
                  TLoadDetails& details) {
  return LoadAtoms(model, name, host, place, [&] { return ReadMdlTextRecord(model, text, host, details); });
}

bool SaveMolecule(const TMolecule& model, const std::string& name, THost& host, bool withHidden,
                  TModelFormat format) {
  return SaveModelFile(model, name, withHidden ? ExcludeForSave & ~afHidden : ExcludeForSave, host, format);
}

int HiddenAtomCount(const TMolecule& model) {
  int n = 0;
  // Comparing the whole masked value leaves out an atom that is both hidden and deleted, for
  // instance: saving with hidden atoms would still drop it.
  for (int i = 1; i <= model.AtomCount; ++i) n += (model.Atoms[i].Flags & ExcludeForSave) == afHidden;
  return n;
}

int CountModelRecords(const std::string& file) {
  if (IsPdbFileName(file)) return 1;
  TTextReader r;
  if (OpenModelText(r, file)) return 1;
  return static_cast<int>(MdlRecords(r.Text()).size());
}

std::vector<int> ChooseModelRecords(THost& host, const std::string& file, int count) {
  constexpr int ManyWindows = 10;
  const char* const caption = "Open molecules";
  std::string answer = "1";
  if (!host.InputQuery(caption,
                       fmt::format("{} holds {} molecules. Open which one (1 to {})? Or type \"all\" to open "
                                   "each in a window of its own.",
                                   file, count, count),
                       answer))
    return {};
  std::string_view a = Trim(answer);
  std::vector<int> chosen;
  if (a == "all" || a == "All" || a == "ALL") {
    // Ten molecules open without a question, eleven ask first; any answer but Yes opens none.
    if (count > ManyWindows &&
        host.Ask(caption, fmt::format("Open all {} molecules, each in a window of its own?", count), false) !=
            TAnswer::Yes)
      return {};
    for (int k = 1; k <= count; ++k) chosen.push_back(k);
    return chosen;
  }
  int record = 0;
  // With a count of 3, the answers "0", "4" and "x" all end here, and " 2 " passes as 2 because
  // the answer was trimmed.
  if (!ParseInt(a, record) || record < 1 || record > count) {
    host.ShowMessage(
        caption,
        fmt::format("There is no molecule \"{}\": type a number from 1 to {}, or \"all\".", answer, count),
        TMsgIcon::Information);
    return {};
  }
  return {record};
}
