/*
 * Turns a SMILES into atoms and bonds of a model through RDKit: parse, add hydrogens, embed in
 * three dimensions, fix the bond orders, then copy. The steps that RDKit can refuse come before
 * the model is first changed, so a refusal leaves it untouched and only sets why.
 */
#include "files/smiles.h"

#include <GraphMol/DistGeomHelpers/Embedder.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <RDGeneral/RDLog.h>

#include <memory>
#include <mutex>
#include <sstream>
#include <utility>

#include "model/atoms.h"
#include "model/elemdata.h"

namespace {

// RDKit reports why a SMILES fails on its error log, not to the caller: while it parses,
// the log writes into a string instead of the terminal. The log is shared, hence the lock.
class TCapturedErrors {
 public:
  TCapturedErrors() : Lock(Guard) {
    RDLog::InitLogs();
    if (rdErrorLog) Saved = std::exchange(rdErrorLog->dp_dest, &Text);
  }
  // The destructor body runs before the members are destroyed, so the log is pointed back while
  // Text still exists and the lock is still held.
  ~TCapturedErrors() {
    if (rdErrorLog) rdErrorLog->dp_dest = Saved;
  }
  // The messages without their time stamps, one line.
  std::string Messages() const {
    std::istringstream lines(Text.str());
    std::string line, out;
    while (std::getline(lines, line)) {
      // A stamp such as "[12:34:56] " is 11 characters long, with its closing bracket at index 9.
      if (line.size() > 11 && line[0] == '[' && line[9] == ']') line.erase(0, 11);
      if (line.empty()) continue;
      out += (out.empty() ? "" : "; ") + line;
    }
    return out;
  }

 private:
  static inline std::mutex Guard;
  std::lock_guard<std::mutex> Lock;
  std::ostringstream Text;
  std::ostream* Saved = nullptr;
};

std::unique_ptr<RDKit::RWMol> Parse(const std::string& smiles, std::string& why) {
  TCapturedErrors errors;
  std::unique_ptr<RDKit::RWMol> mol;
  try {
    // RDKit returns null for some bad input and throws for other, so both ways are turned into a
    // null result with a reason.
    mol.reset(RDKit::SmilesToMol(smiles));
  } catch (const std::exception& e) {
    why = e.what();
    return nullptr;
  }
  if (!mol) why = errors.Messages();
  if (!mol && why.empty()) why = "RDKit could not read it";
  return mol;
}

}  // namespace

bool AppendSmilesMolecule(TAtoms& atoms, const std::string& smiles, std::string& why) {
  std::unique_ptr<RDKit::RWMol> mol = Parse(smiles, why);
  if (!mol) return false;
  if (mol->getNumAtoms() == 0) {
    why = "it holds no atoms";
    return false;
  }
  try {
    // Hydrogens go in before the embedding, so that they get coordinates as well.
    RDKit::MolOps::addHs(*mol, false, true);
    RDKit::DGeomHelpers::EmbedParameters params = RDKit::DGeomHelpers::ETKDGv3;
    params.randomSeed = 42;
    // The result is the new conformer's number, negative when none was found.
    if (RDKit::DGeomHelpers::EmbedMolecule(*mol, params) < 0) {
      why = "RDKit could not embed it in three dimensions";
      return false;
    }
    // Aromatic bonds count as 1.5 and would all be copied as single below; this makes them
    // alternate single and double first.
    RDKit::MolOps::Kekulize(*mol, true);
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }

  // RDKit counts atoms from 0 and the model from 1, so index k becomes s + 1 + k: with 10 atoms
  // already there, index 0 is atom 11. The bonds below rely on the atoms being appended in RDKit's
  // order.
  const int s = atoms.AtomCount;
  atoms.EnsureAtomCapacity(s + static_cast<int>(mol->getNumAtoms()));
  atoms.EnsureBondCapacity(atoms.BondCount + static_cast<int>(mol->getNumBonds()));
  const RDKit::Conformer& conformer = mol->getConformer();
  for (const RDKit::Atom* a : mol->atoms()) {
    const int i = atoms.AppendAtom();
    TAtomRec& atom = atoms.Atoms[i];
    const int z = a->getAtomicNum();
    // Atomic number 0, which RDKit gives a "*" atom, and numbers beyond the table become
    // MaxElement.
    atom.Element = static_cast<std::uint8_t>(z >= 1 && z < MaxElement ? z : MaxElement);
    const RDGeom::Point3D& p = conformer.getAtomPos(a->getIdx());
    atom.X = static_cast<float>(p.x), atom.Y = static_cast<float>(p.y), atom.Z = static_cast<float>(p.z);
    atom.Charge = a->getFormalCharge();
  }
  for (const RDKit::Bond* b : mol->bonds()) {
    const double order = b->getBondTypeAsDouble();
    atoms.AppendBond(s + 1 + static_cast<int>(b->getBeginAtomIdx()),
                     s + 1 + static_cast<int>(b->getEndAtomIdx()),
                     order >= 3   ? 3
                     : order >= 2 ? 2
                                  : 1);
  }
  atoms.SetLoadedBox(s + 1);
  return true;
}
