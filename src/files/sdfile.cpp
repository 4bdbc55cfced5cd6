/*
 * Writes a model as an MDL record in two steps: RecordOf chooses the atoms and bonds and works out
 * orders and charges, then MolfileText writes the header, connection table and end line from that.
 * FormatSdText puts data items and the record separator after the same molfile. Atom numbers in
 * the output are file numbers, which differ from model numbers once an atom is left out, so the
 * writers look them up in FileNumber.
 */
#include "files/sdfile.h"

#include <cmath>
#include <ctime>
#include <vector>

#include <fmt/core.h>

#include "model/atoms.h"
#include "model/bondorders.h"
#include "model/elemdata.h"

namespace {

const char* const PartialChargesItem = "PARTIAL_CHARGES";

// What one record holds: the atoms written (file numbers from 1), their bonds and orders,
// charges.
struct TRecord {
  std::vector<int> Atoms;       // model numbers in file order
  std::vector<int> FileNumber;  // by model number, 0 for atoms left out
  std::vector<int> Bonds;       // model bond numbers
  std::vector<int> Orders;      // by model bond number
  std::vector<int> Charges;     // by model atom number
  bool Partial = false;         // some atom carries a charge that is not a whole number
};

TRecord RecordOf(const TAtoms& atoms, std::uint8_t excludeMask) {
  TRecord r;
  // One place more than there are atoms, because model numbers start at 1 and index the vector
  // directly.
  r.FileNumber.assign(static_cast<std::size_t>(atoms.AtomCount) + 1, 0);
  for (int i = 1; i <= atoms.AtomCount; ++i)
    if ((atoms.Atoms[i].Flags & excludeMask) == 0) {
      r.Atoms.push_back(i);
      // The size after the push is the file number: with atom 2 of 4 left out, atoms 1, 3 and 4
      // become 1, 2 and 3, and atom 2 keeps 0.
      r.FileNumber[static_cast<std::size_t>(i)] = static_cast<int>(r.Atoms.size());
      const double q = atoms.Atoms[i].Charge;
      r.Partial = r.Partial || q != std::round(q);
    }
  r.Orders = KekuleBondOrders(atoms, excludeMask);
  // An order of 0 or less keeps a bond out of the file. Orders stays indexed by model bond number,
  // so it is not shortened to match Bonds.
  for (int b = 1; b <= atoms.BondCount; ++b)
    if (r.Orders[static_cast<std::size_t>(b)] > 0) r.Bonds.push_back(b);
  r.Charges = FormalCharges(atoms, r.Orders);
  return r;
}

std::string SymbolOf(const TAtoms& atoms, int i) {
  const int e = atoms.Atoms[i].Element;
  // An element number outside the table is written as "*" instead of being used as an index.
  return e >= 1 && e < MaxElement ? std::string(atoms.Fig().ElementTable[e].Symbol.View()) : "*";
}

void WriteV2000(std::string& out, const TAtoms& atoms, const TRecord& r) {
  // The counts have three columns each, so both must be at most 999 or the fields after them would
  // shift; MolfileText checks this before calling.
  out += fmt::format("{:3}{:3}  0  0  0  0  0  0  0  0999 V2000\n", r.Atoms.size(), r.Bonds.size());
  for (int i : r.Atoms) {
    const TAtomRec& a = atoms.Atoms[i];
    // The columns are fixed: three coordinates of ten characters, a space, then the symbol padded
    // to three.
    out += fmt::format("{:10.4f}{:10.4f}{:10.4f} {:<3} 0  0  0  0  0  0  0  0  0  0  0  0\n", a.X, a.Y, a.Z,
                       SymbolOf(atoms, i));
  }
  for (int b : r.Bonds) {
    const TBondRec& bond = atoms.Bonds[b];
    out += fmt::format("{:3}{:3}{:3}  0\n", r.FileNumber[static_cast<std::size_t>(bond.Atom1)],
                       r.FileNumber[static_cast<std::size_t>(bond.Atom2)],
                       r.Orders[static_cast<std::size_t>(b)]);
  }
  // Charges, at most eight to a line.
  std::vector<int> charged;
  for (int i : r.Atoms)
    if (r.Charges[static_cast<std::size_t>(i)] != 0) charged.push_back(i);
  // Ten charged atoms give one line with a count of 8 and a second with a count of 2; with none
  // charged, no line is written.
  for (std::size_t k = 0; k < charged.size(); k += 8) {
    const std::size_t n = std::min<std::size_t>(8, charged.size() - k);
    out += fmt::format("M  CHG{:3}", n);
    for (std::size_t j = k; j < k + n; ++j)
      out += fmt::format(" {:3} {:3}", r.FileNumber[static_cast<std::size_t>(charged[j])],
                         r.Charges[static_cast<std::size_t>(charged[j])]);
    out += '\n';
  }
}

void WriteV3000(std::string& out, const TAtoms& atoms, const TRecord& r) {
  // The counts here stay zero in V3000; the real ones stand in the COUNTS line below.
  out += "  0  0  0     0  0            999 V3000\n";
  out += "M  V30 BEGIN CTAB\n";
  out += fmt::format("M  V30 COUNTS {} {} 0 0 0\n", r.Atoms.size(), r.Bonds.size());
  out += "M  V30 BEGIN ATOM\n";
  for (int i : r.Atoms) {
    const TAtomRec& a = atoms.Atoms[i];
    out += fmt::format("M  V30 {} {} {:.4f} {:.4f} {:.4f} 0", r.FileNumber[static_cast<std::size_t>(i)],
                       SymbolOf(atoms, i), a.X, a.Y, a.Z);
    if (const int q = r.Charges[static_cast<std::size_t>(i)]) out += fmt::format(" CHG={}", q);
    out += '\n';
  }
  out += "M  V30 END ATOM\n";
  out += "M  V30 BEGIN BOND\n";
  // Bonds are numbered afresh from 1, since the model's bond numbers have gaps where bonds were
  // left out.
  int number = 0;
  for (int b : r.Bonds) {
    const TBondRec& bond = atoms.Bonds[b];
    out += fmt::format("M  V30 {} {} {} {}\n", ++number, r.Orders[static_cast<std::size_t>(b)],
                       r.FileNumber[static_cast<std::size_t>(bond.Atom1)],
                       r.FileNumber[static_cast<std::size_t>(bond.Atom2)]);
  }
  out += "M  V30 END BOND\n";
  out += "M  V30 END CTAB\n";
}

// The program line: initials, program name, date and time, and "3D".
std::string ProgramLine() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // tm_mon counts from 0, hence the 1 added, and the year keeps its last two digits.
  return fmt::format("  Vexa    {:02}{:02}{:02}{:02}{:02}3D", t.tm_mon + 1, t.tm_mday, t.tm_year % 100,
                     t.tm_hour, t.tm_min);
}

// The molfile: header lines, connection table and "M  END".
std::string MolfileText(const TAtoms& atoms, const TRecord& r, const std::string& title) {
  std::string out;
  out.reserve(r.Atoms.size() * 70 + r.Bonds.size() * 14 + 256);
  // The title is one line of at most 80 characters: the record's own where the atoms
  // came from one.
  const std::string& name = atoms.Title.empty() ? title : atoms.Title;
  // Without a line break find_first_of gives npos, so the minimum is then 80. A break inside the
  // title would shift the header lines that follow.
  std::string line = name.substr(0, std::min(name.find_first_of("\r\n"), std::size_t(80)));
  // The second line end leaves the third header line, the comment, empty.
  out += line + '\n' + ProgramLine() + "\n\n";
  // One count above the limit is enough: 999 atoms and 1000 bonds go out as V3000.
  if (static_cast<int>(r.Atoms.size()) > MaxV2000Count || static_cast<int>(r.Bonds.size()) > MaxV2000Count)
    WriteV3000(out, atoms, r);
  else
    WriteV2000(out, atoms, r);
  out += "M  END\n";
  return out;
}

}  // namespace

std::string FormatMolfileText(const TAtoms& atoms, std::uint8_t excludeMask, const std::string& title) {
  return MolfileText(atoms, RecordOf(atoms, excludeMask), title);
}

std::string FormatSdText(const TAtoms& atoms, std::uint8_t excludeMask, const std::string& title) {
  const TRecord r = RecordOf(atoms, excludeMask);
  std::string out = MolfileText(atoms, r, title);
  for (const auto& [item, value] : atoms.DataItems) {
    if (item == PartialChargesItem) continue;  // written afresh below
    out += ">  <" + item + ">\n";
    // A blank line ends a data item, so an empty value must not add one of its own.
    if (!value.empty()) out += value + '\n';
    out += '\n';
  }
  // One fractional charge is enough to list all written atoms, those with a charge of zero
  // included.
  if (r.Partial) {
    out += fmt::format(">  <{}>\n{}\n", PartialChargesItem, r.Atoms.size());
    for (int i : r.Atoms)
      out += fmt::format("{} {:.4f}\n", r.FileNumber[static_cast<std::size_t>(i)], atoms.Atoms[i].Charge);
    out += '\n';
  }
  out += "$$$$\n";
  return out;
}
