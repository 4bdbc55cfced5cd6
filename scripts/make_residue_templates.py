#!/usr/bin/env python3
"""Writes the twenty amino-acid residue templates data/*.ami.

Each file holds one residue as it sits inside a chain, in Vexa's .mol text format: the N
keeps one H and a free valence for the previous residue's C, the C keeps =O and a free
valence for the next residue's N. Atom 1 N, 2 C, 3 O, 4 CA, 5 H (proline: CD), then the
side-chain heavy atoms, then HA and the side-chain hydrogens.

Method (see data/README.md): each residue is built as Ac-X-NHMe with RDKit (explicit H,
ETKDG), minimised with MMFF94 with phi, psi, omega and the chi angles held at the chosen
rotamer and the heavy-atom bond lengths and angles held at the Engh & Huber values, and
then cut out. The script checks every bond and angle against those values and prints the
deviations; it exits non-zero when one is out of tolerance or when the CA is not L.

Run from the repository root with a Python that has RDKit (Debian python3-rdkit):
    python3 scripts/make_residue_templates.py [--vexa-cli PATH]
With --vexa-cli the atom types are those the program itself gives (its `charges`
command); without it the ;T records are left out and the program types on load.
"""

import argparse
import math
import os
import re
import subprocess
import sys
import tempfile

import numpy as np
from rdkit import Chem
from rdkit.Chem import AllChem
from rdkit.Chem import rdMolTransforms as T
from rdkit.Chem import rdForceFieldHelpers as FFH
from rdkit.ForceField import rdForceField  # noqa: F401  (registers the constraint methods)

BOND_TOL = 0.03   # angstrom
ANGLE_TOL = 3.0   # degrees

# Backbone (phi, psi): an extended chain; proline in its polyproline II region.
PHI_PSI = (-120.0, 130.0)
PHI_PSI_PRO = (-65.0, 145.0)

# Residue: (file, one-letter code, capped SMILES with atom maps, names of the mapped atoms,
# chi angles as (atom names, value)). Map 1 N, 2 C, 3 O, 4 CA; the rest in PDB order.
# The SMILES are Ac-[X]-NHMe; the caps carry no maps and are cut away.
BB = "CC(=O)[NH:1][C@@H:4]({sc})[C:2](=[O:3])NC"
RESIDUES = [
    ("ala", "A", BB.format(sc="[CH3:5]"), ["CB"], []),
    ("glu", "E", BB.format(sc="[CH2:5][CH2:6][C:7](=[O:8])[O-:9]"), ["CB", "CG", "CD", "OE1", "OE2"],
     [(("N", "CA", "CB", "CG"), -65.0), (("CA", "CB", "CG", "CD"), 180.0), (("CB", "CG", "CD", "OE1"), -10.0)]),
    ("gln", "Q", BB.format(sc="[CH2:5][CH2:6][C:7](=[O:8])[NH2:9]"), ["CB", "CG", "CD", "OE1", "NE2"],
     [(("N", "CA", "CB", "CG"), -65.0), (("CA", "CB", "CG", "CD"), 180.0), (("CB", "CG", "CD", "OE1"), -25.0)]),
    ("asp", "D", BB.format(sc="[CH2:5][C:6](=[O:7])[O-:8]"), ["CB", "CG", "OD1", "OD2"],
     [(("N", "CA", "CB", "CG"), -70.0), (("CA", "CB", "CG", "OD1"), -15.0)]),
    ("asn", "N", BB.format(sc="[CH2:5][C:6](=[O:7])[NH2:8]"), ["CB", "CG", "OD1", "ND2"],
     [(("N", "CA", "CB", "CG"), -65.0), (("CA", "CB", "CG", "OD1"), -20.0)]),
    ("leu", "L", BB.format(sc="[CH2:5][CH:6]([CH3:7])[CH3:8]"), ["CB", "CG", "CD1", "CD2"],
     [(("N", "CA", "CB", "CG"), -65.0), (("CA", "CB", "CG", "CD1"), 175.0)]),
    ("gly", "G", "CC(=O)[NH:1][CH2:4][C:2](=[O:3])NC", [], []),
    ("lys", "K", BB.format(sc="[CH2:5][CH2:6][CH2:7][CH2:8][NH3+:9]"), ["CB", "CG", "CD", "CE", "NZ"],
     [(("N", "CA", "CB", "CG"), -65.0), (("CA", "CB", "CG", "CD"), 180.0), (("CB", "CG", "CD", "CE"), 180.0),
      (("CG", "CD", "CE", "NZ"), 180.0)]),
    ("ser", "S", BB.format(sc="[CH2:5][OH:6]"), ["CB", "OG"], [(("N", "CA", "CB", "OG"), 65.0)]),
    ("val", "V", BB.format(sc="[CH:5]([CH3:6])[CH3:7]"), ["CB", "CG1", "CG2"], [(("N", "CA", "CB", "CG1"), 175.0)]),
    ("arg", "R", BB.format(sc="[CH2:5][CH2:6][CH2:7][NH:8][C:9](=[NH2+:10])[NH2:11]"),
     ["CB", "CG", "CD", "NE", "CZ", "NH1", "NH2"],
     [(("N", "CA", "CB", "CG"), -65.0), (("CA", "CB", "CG", "CD"), 180.0), (("CB", "CG", "CD", "NE"), 180.0),
      (("CG", "CD", "NE", "CZ"), 180.0), (("CD", "NE", "CZ", "NH1"), 0.0)]),
    ("thr", "T", BB.format(sc="[C@H:5]([OH:6])[CH3:7]"), ["CB", "OG1", "CG2"], [(("N", "CA", "CB", "OG1"), 60.0)]),
    ("pro", "P", "CC(=O)[N:1]1[C@H:4]([C:2](=[O:3])NC)[CH2:6][CH2:7][CH2:5]1", ["CD", "CB", "CG"],
     [(("N", "CA", "CB", "CG"), 30.0)]),
    ("ile", "I", BB.format(sc="[C@@H:5]([CH3:6])[CH2:7][CH3:8]"), ["CB", "CG2", "CG1", "CD1"],
     [(("N", "CA", "CB", "CG1"), -65.0), (("CA", "CB", "CG1", "CD1"), 170.0)]),
    ("met", "M", BB.format(sc="[CH2:5][CH2:6][S:7][CH3:8]"), ["CB", "CG", "SD", "CE"],
     [(("N", "CA", "CB", "CG"), -65.0), (("CA", "CB", "CG", "SD"), -65.0), (("CB", "CG", "SD", "CE"), -70.0)]),
    ("phe", "F", BB.format(sc="[CH2:5][c:6]1[cH:7][cH:9][cH:11][cH:10][cH:8]1"),
     ["CB", "CG", "CD1", "CD2", "CE1", "CE2", "CZ"],
     [(("N", "CA", "CB", "CG"), -65.0), (("CA", "CB", "CG", "CD1"), -85.0)]),
    ("tyr", "Y", BB.format(sc="[CH2:5][c:6]1[cH:7][cH:9][c:11]([OH:12])[cH:10][cH:8]1"),
     ["CB", "CG", "CD1", "CD2", "CE1", "CE2", "CZ", "OH"],
     [(("N", "CA", "CB", "CG"), -65.0), (("CA", "CB", "CG", "CD1"), -85.0), (("CE1", "CZ", "OH", "HH"), 0.0)]),
    ("cys", "C", BB.format(sc="[CH2:5][SH:6]"), ["CB", "SG"], [(("N", "CA", "CB", "SG"), -65.0)]),
    ("trp", "W", BB.format(sc="[CH2:5][c:6]1[cH:7][nH:9][c:10]2[cH:12][cH:14][cH:13][cH:11][c:8]12"),
     ["CB", "CG", "CD1", "CD2", "NE1", "CE2", "CE3", "CZ2", "CZ3", "CH2"],
     [(("N", "CA", "CB", "CG"), -65.0), (("CA", "CB", "CG", "CD1"), 95.0)]),
    ("his", "H", BB.format(sc="[CH2:5][c:6]1[n:7][cH:9][nH:10][cH:8]1"), ["CB", "CG", "ND1", "CD2", "CE1", "NE2"],
     [(("N", "CA", "CB", "CG"), -65.0), (("CA", "CB", "CG", "ND1"), -70.0)]),
]

# Engh & Huber ideal bond lengths (angstrom) by atom names, residue-specific where they
# differ; "-N" and "-C" are the neighbouring residues' atoms (the caps).
EH_BONDS = {
    "*": {("N", "CA"): 1.458, ("CA", "C"): 1.525, ("C", "O"): 1.231, ("CA", "CB"): 1.530,
          ("C", "+N"): 1.329, ("-C", "N"): 1.329},
    "A": {("CA", "CB"): 1.520},
    "G": {("N", "CA"): 1.451, ("CA", "C"): 1.516},
    "P": {("N", "CA"): 1.466, ("N", "CD"): 1.473, ("CB", "CG"): 1.492, ("CG", "CD"): 1.503, ("-C", "N"): 1.341},
    "E": {("CB", "CG"): 1.520, ("CG", "CD"): 1.516, ("CD", "OE1"): 1.249, ("CD", "OE2"): 1.249},
    "Q": {("CB", "CG"): 1.520, ("CG", "CD"): 1.516, ("CD", "OE1"): 1.231, ("CD", "NE2"): 1.328},
    "D": {("CB", "CG"): 1.516, ("CG", "OD1"): 1.249, ("CG", "OD2"): 1.249},
    "N": {("CB", "CG"): 1.516, ("CG", "OD1"): 1.231, ("CG", "ND2"): 1.328},
    "L": {("CB", "CG"): 1.530, ("CG", "CD1"): 1.521, ("CG", "CD2"): 1.521},
    "K": {("CB", "CG"): 1.520, ("CG", "CD"): 1.520, ("CD", "CE"): 1.520, ("CE", "NZ"): 1.489},
    "S": {("CB", "OG"): 1.417},
    "V": {("CA", "CB"): 1.540, ("CB", "CG1"): 1.521, ("CB", "CG2"): 1.521},
    "R": {("CB", "CG"): 1.520, ("CG", "CD"): 1.520, ("CD", "NE"): 1.460, ("NE", "CZ"): 1.329,
          ("CZ", "NH1"): 1.326, ("CZ", "NH2"): 1.326},
    "T": {("CA", "CB"): 1.540, ("CB", "OG1"): 1.433, ("CB", "CG2"): 1.521},
    "I": {("CA", "CB"): 1.540, ("CB", "CG1"): 1.530, ("CB", "CG2"): 1.521, ("CG1", "CD1"): 1.513},
    "M": {("CB", "CG"): 1.520, ("CG", "SD"): 1.803, ("SD", "CE"): 1.791},
    "F": {("CB", "CG"): 1.502, ("CG", "CD1"): 1.384, ("CG", "CD2"): 1.384, ("CD1", "CE1"): 1.382,
          ("CD2", "CE2"): 1.382, ("CE1", "CZ"): 1.382, ("CE2", "CZ"): 1.382},
    "Y": {("CB", "CG"): 1.512, ("CG", "CD1"): 1.389, ("CG", "CD2"): 1.389, ("CD1", "CE1"): 1.382,
          ("CD2", "CE2"): 1.382, ("CE1", "CZ"): 1.378, ("CE2", "CZ"): 1.378, ("CZ", "OH"): 1.376},
    "C": {("CB", "SG"): 1.808},
    "W": {("CB", "CG"): 1.498, ("CG", "CD1"): 1.365, ("CG", "CD2"): 1.433, ("CD1", "NE1"): 1.374,
          ("NE1", "CE2"): 1.370, ("CD2", "CE2"): 1.409, ("CD2", "CE3"): 1.398, ("CE2", "CZ2"): 1.394,
          ("CE3", "CZ3"): 1.382, ("CZ2", "CH2"): 1.368, ("CZ3", "CH2"): 1.400},
    "H": {("CB", "CG"): 1.497, ("CG", "ND1"): 1.371, ("CG", "CD2"): 1.356, ("ND1", "CE1"): 1.319,
          ("CE1", "NE2"): 1.345, ("CD2", "NE2"): 1.374},
}

# Engh & Huber ideal bond angles (degrees) by atom names.
EH_ANGLES = {
    "*": {("N", "CA", "C"): 111.2, ("N", "CA", "CB"): 110.5, ("C", "CA", "CB"): 110.1, ("CA", "C", "O"): 120.8,
          ("CA", "C", "+N"): 116.2, ("O", "C", "+N"): 123.0, ("-C", "N", "CA"): 121.7,
          ("CA", "CB", "CG"): 114.1},
    "A": {("N", "CA", "CB"): 110.4, ("C", "CA", "CB"): 110.5},
    "G": {("N", "CA", "C"): 112.5, ("CA", "C", "O"): 120.8},
    "P": {("N", "CA", "C"): 111.8, ("N", "CA", "CB"): 103.0, ("CA", "CB", "CG"): 104.5, ("CB", "CG", "CD"): 106.1,
          ("N", "CD", "CG"): 103.2, ("CA", "N", "CD"): 112.0, ("-C", "N", "CA"): 122.6},
    "E": {("CB", "CG", "CD"): 112.6, ("CG", "CD", "OE1"): 118.4, ("CG", "CD", "OE2"): 118.4,
          ("OE1", "CD", "OE2"): 123.3},
    "Q": {("CB", "CG", "CD"): 112.6, ("CG", "CD", "OE1"): 120.8, ("CG", "CD", "NE2"): 116.4,
          ("OE1", "CD", "NE2"): 122.6},
    "D": {("CA", "CB", "CG"): 112.6, ("CB", "CG", "OD1"): 118.4, ("CB", "CG", "OD2"): 118.4,
          ("OD1", "CG", "OD2"): 123.3},
    "N": {("CA", "CB", "CG"): 112.6, ("CB", "CG", "OD1"): 120.8, ("CB", "CG", "ND2"): 116.4,
          ("OD1", "CG", "ND2"): 122.6},
    "L": {("CA", "CB", "CG"): 116.3, ("CB", "CG", "CD1"): 110.7, ("CB", "CG", "CD2"): 110.7,
          ("CD1", "CG", "CD2"): 110.8},
    "K": {("CB", "CG", "CD"): 111.3, ("CG", "CD", "CE"): 111.3, ("CD", "CE", "NZ"): 111.9},
    "S": {("CA", "CB", "OG"): 111.1},
    "V": {("N", "CA", "CB"): 111.5, ("C", "CA", "CB"): 109.1, ("CA", "CB", "CG1"): 110.5,
          ("CA", "CB", "CG2"): 110.5, ("CG1", "CB", "CG2"): 110.8},
    "R": {("CB", "CG", "CD"): 111.3, ("CG", "CD", "NE"): 112.0, ("CD", "NE", "CZ"): 124.2,
          ("NE", "CZ", "NH1"): 120.0, ("NE", "CZ", "NH2"): 120.0, ("NH1", "CZ", "NH2"): 119.7},
    "T": {("N", "CA", "CB"): 111.5, ("C", "CA", "CB"): 109.1, ("CA", "CB", "OG1"): 109.6,
          ("CA", "CB", "CG2"): 110.5, ("OG1", "CB", "CG2"): 109.3},
    "I": {("N", "CA", "CB"): 111.5, ("C", "CA", "CB"): 109.1, ("CA", "CB", "CG1"): 110.4,
          ("CA", "CB", "CG2"): 110.5, ("CG1", "CB", "CG2"): 110.7, ("CB", "CG1", "CD1"): 113.8},
    "M": {("CB", "CG", "SD"): 112.7, ("CG", "SD", "CE"): 100.9},
    "F": {("CA", "CB", "CG"): 113.8, ("CB", "CG", "CD1"): 120.7, ("CB", "CG", "CD2"): 120.7,
          ("CD1", "CG", "CD2"): 118.6, ("CG", "CD1", "CE1"): 120.7, ("CG", "CD2", "CE2"): 120.7,
          ("CD1", "CE1", "CZ"): 120.1, ("CD2", "CE2", "CZ"): 120.1, ("CE1", "CZ", "CE2"): 120.0},
    "Y": {("CA", "CB", "CG"): 113.9, ("CB", "CG", "CD1"): 120.8, ("CB", "CG", "CD2"): 120.8,
          ("CD1", "CG", "CD2"): 118.4, ("CG", "CD1", "CE1"): 121.2, ("CG", "CD2", "CE2"): 121.2,
          ("CD1", "CE1", "CZ"): 119.6, ("CD2", "CE2", "CZ"): 119.6, ("CE1", "CZ", "CE2"): 119.9,
          ("CE1", "CZ", "OH"): 120.1, ("CE2", "CZ", "OH"): 120.1},
    "C": {("CA", "CB", "SG"): 114.4},
    "W": {("CA", "CB", "CG"): 113.6, ("CB", "CG", "CD1"): 126.9, ("CB", "CG", "CD2"): 126.8,
          ("CD1", "CG", "CD2"): 106.3, ("CG", "CD1", "NE1"): 110.2, ("CD1", "NE1", "CE2"): 108.9,
          ("NE1", "CE2", "CD2"): 107.4, ("CE2", "CD2", "CG"): 107.2, ("CG", "CD2", "CE3"): 133.9,
          ("NE1", "CE2", "CZ2"): 130.1, ("CE3", "CD2", "CE2"): 118.8, ("CD2", "CE2", "CZ2"): 122.4,
          ("CE2", "CZ2", "CH2"): 117.5, ("CZ2", "CH2", "CZ3"): 121.5, ("CH2", "CZ3", "CE3"): 121.1,
          ("CZ3", "CE3", "CD2"): 118.6},
    "H": {("CA", "CB", "CG"): 113.8, ("CB", "CG", "ND1"): 122.7, ("CB", "CG", "CD2"): 131.2,
          ("ND1", "CG", "CD2"): 106.1, ("CG", "ND1", "CE1"): 105.6, ("ND1", "CE1", "NE2"): 111.7,
          ("CE1", "NE2", "CD2"): 107.2, ("NE2", "CD2", "CG"): 109.4},
}


def table(code, tables):
    merged = dict(tables["*"])
    merged.update(tables.get(code, {}))
    return merged


def cip_is_r(mol, centre, marked):
    """True when centre is R once the atom marked is made heavier (13C, 2H): marked is then
    the pro-R partner."""
    m = unmapped(mol)
    m.GetAtomWithIdx(marked).SetIsotope(13 if m.GetAtomWithIdx(marked).GetAtomicNum() == 6 else 2)
    Chem.AssignStereochemistryFrom3D(m)
    atom = m.GetAtomWithIdx(centre)
    return atom.HasProp("_CIPCode") and atom.GetProp("_CIPCode") == "R"


def unmapped(mol):
    """A copy without atom maps, which would otherwise take part in the CIP ranking."""
    m = Chem.Mol(mol)
    for a in m.GetAtoms():
        a.SetAtomMapNum(0)
    return m


def cip_label(mol, centre):
    m = unmapped(mol)
    Chem.AssignStereochemistryFrom3D(m)
    atom = m.GetAtomWithIdx(centre)
    return atom.GetProp("_CIPCode") if atom.HasProp("_CIPCode") else "?"


def heavy_names(mol, names):
    """Atom index -> name for the mapped atoms, and the cap atoms -C, -CA (acetyl), +N, +CA."""
    byname = {}
    for a in mol.GetAtoms():
        m = a.GetAtomMapNum()
        if m:
            byname[(["N", "C", "O", "CA"] + names)[m - 1]] = a.GetIdx()
    n, c = mol.GetAtomWithIdx(byname["N"]), mol.GetAtomWithIdx(byname["C"])
    for nb in n.GetNeighbors():
        if nb.GetAtomicNum() == 6 and not nb.GetAtomMapNum():
            byname["-C"] = nb.GetIdx()
            byname["-CA"] = [x.GetIdx() for x in nb.GetNeighbors() if x.GetAtomicNum() == 6][0]
    for nb in c.GetNeighbors():
        if nb.GetAtomicNum() == 7 and not nb.GetAtomMapNum():
            byname["+N"] = nb.GetIdx()
            byname["+CA"] = [x.GetIdx() for x in nb.GetNeighbors() if x.GetAtomicNum() == 6 and x.GetIdx() != c.GetIdx()][0]
    return byname


def hydrogen_names(mol, byname, order):
    """Names of the residue's hydrogens, PDB style: H on N; HA; one H: H + the heavy atom's
    branch letters (HG of Ser); two on a carbon: 2 and 3, the H numbered 2 being the one
    met first turning clockwise from the next heavy atom when looking from the heavy atom
    nearer the main chain; two on an amide or guanidinium N: 1 the H cis to OD1/OE1 (Asn,
    Gln) or to NE (Arg); three: 1, 2, 3 around the bond."""
    pos = mol.GetConformer().GetPositions()
    index = {v: k for k, v in byname.items()}
    result = {}
    for heavy in order:
        i = byname[heavy]
        hs = [nb.GetIdx() for nb in mol.GetAtomWithIdx(i).GetNeighbors() if nb.GetAtomicNum() == 1]
        if not hs:
            continue
        branch = heavy[1:]
        if heavy == "N":
            result[hs[0]] = "H"
            continue
        if len(hs) == 1:
            result[hs[0]] = "H" + branch
            continue
        heavies = [nb.GetIdx() for nb in mol.GetAtomWithIdx(i).GetNeighbors()
                   if nb.GetAtomicNum() > 1 and nb.GetIdx() in index]
        # the partner nearer the main chain comes first in the order (N for glycine's CA)
        rank = {name: k for k, name in enumerate(["N", "CA", "C"] + order)}
        heavies.sort(key=lambda x: rank.get(index[x], 99))
        if heavy == "CA":
            prev, nxt = byname["N"], byname["C"]
        elif len(heavies) >= 2:
            prev, nxt = heavies[0], heavies[1]
        else:
            prev, nxt = heavies[0], None
        if len(hs) == 2 and mol.GetAtomWithIdx(i).GetAtomicNum() == 7:
            ref = {"ND2": "OD1", "NE2": "OE1", "NH1": "NE", "NH2": "NE"}[heavy]
            centre = heavies[0]
            hs.sort(key=lambda h: abs(T.GetDihedralDeg(mol.GetConformer(), byname[ref], centre, i, h)))
            result[hs[0]], result[hs[1]] = "H" + branch + "1", "H" + branch + "2"
            continue
        if len(hs) == 2:
            d = pos[i] - pos[prev]
            u = pos[nxt] - pos[i]
            hs.sort(key=lambda h: -np.dot(d, np.cross(u, pos[h] - pos[i])))
            suffix = ("A" if heavy == "CA" else branch)
            result[hs[0]], result[hs[1]] = "H" + suffix + "2", "H" + suffix + "3"
            continue
        back = [nb.GetIdx() for nb in mol.GetAtomWithIdx(prev).GetNeighbors() if nb.GetIdx() != i and nb.GetAtomicNum() > 1][0]
        hs.sort(key=lambda h: T.GetDihedralDeg(mol.GetConformer(), back, prev, i, h) % 360.0)
        for k, h in enumerate(hs):
            result[h] = "H" + branch + str(k + 1)
    return result


def build(smiles, names, code, chis):
    """The capped residue minimised at the chosen torsions and the ideal geometry."""
    mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
    params = AllChem.ETKDGv3()
    params.randomSeed = 20240611
    if AllChem.EmbedMolecule(mol, params) != 0:
        raise RuntimeError("embedding failed for " + smiles)
    props = FFH.MMFFGetMoleculeProperties(mol)
    FFH.MMFFOptimizeMolecule(mol, maxIters=5000)
    byname = heavy_names(mol, names)
    # Prochiral methyls: CG1 of Val and CD1 of Leu are the pro-R ones.
    for centre, first, second in (("CB", "CG1", "CG2"), ("CG", "CD1", "CD2")):
        if code in "VL" and first in byname and second in byname and centre in byname:
            if not cip_is_r(mol, byname[centre], byname[first]):
                byname[first], byname[second] = byname[second], byname[first]
    conf = mol.GetConformer()
    phi, psi = PHI_PSI_PRO if code == "P" else PHI_PSI
    torsions = [(("-CA", "-C", "N", "CA"), 180.0), (("CA", "C", "+N", "+CA"), 180.0),
                (("-C", "N", "CA", "C"), phi), (("N", "CA", "C", "+N"), psi)] + chis
    hnames = None
    resolved = []
    for atoms, value in torsions:
        idx = []
        for a in atoms:
            if a in byname:
                idx.append(byname[a])
            else:  # a hydrogen: the one on the previous atom
                idx.append([nb.GetIdx() for nb in mol.GetAtomWithIdx(idx[-1]).GetNeighbors()
                            if nb.GetAtomicNum() == 1][0])
        resolved.append((idx, value))
        ring = mol.GetRingInfo().NumBondRings(mol.GetBondBetweenAtoms(idx[1], idx[2]).GetIdx())
        if not ring:
            T.SetDihedralDeg(conf, *idx, value)
    bonds = table(code, EH_BONDS)
    angles = table(code, EH_ANGLES)
    for _ in range(3):
        ff = FFH.MMFFGetMoleculeForceField(mol, props)
        for (a, b), d in bonds.items():
            if a in byname and b in byname:
                ff.MMFFAddDistanceConstraint(byname[a], byname[b], False, d, d, 20000.0)
        for (a, b, c), v in angles.items():
            if a in byname and b in byname and c in byname:
                ff.MMFFAddAngleConstraint(byname[a], byname[b], byname[c], False, v, v, 10.0)
        for idx, value in resolved:
            ff.MMFFAddTorsionConstraint(*idx, False, value, value, 500.0)
        ff.Initialize()
        ff.Minimize(maxIts=20000)
    return mol, byname


def signed_volume(pos, byname):
    ca = pos[byname["CA"]]
    return float(np.dot(pos[byname["N"]] - ca, np.cross(pos[byname["C"]] - ca, pos[byname["CB"]] - ca)))


def geometry_rows(mol, byname, code):
    """(kind, atoms, value, ideal) for every tabulated bond and angle present."""
    conf = mol.GetConformer()
    rows = []
    for (a, b), d in table(code, EH_BONDS).items():
        if a in byname and b in byname:
            rows.append(("bond", f"{a}-{b}", T.GetBondLength(conf, byname[a], byname[b]), d))
    for (a, b, c), v in table(code, EH_ANGLES).items():
        if a in byname and b in byname and c in byname:
            rows.append(("angle", f"{a}-{b}-{c}", T.GetAngleDeg(conf, byname[a], byname[b], byname[c]), v))
    return rows


def untabulated_bonds(mol, byname, code):
    index = {v: k for k, v in byname.items()}
    tab = table(code, EH_BONDS)
    missing = []
    for b in mol.GetBonds():
        i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
        if i in index and j in index:
            pair = (index[i], index[j])
            if pair not in tab and pair[::-1] not in tab and not (set(pair) & {"-CA", "+CA"}):
                missing.append("-".join(pair))
    return missing


def placed(pos, byname):
    """Coordinates with CA at the origin, C on +x and N in the xy plane (y > 0)."""
    ca, c, n = pos[byname["CA"]], pos[byname["C"]], pos[byname["N"]]
    x = (c - ca) / np.linalg.norm(c - ca)
    y = (n - ca) - np.dot(n - ca, x) * x
    y /= np.linalg.norm(y)
    z = np.cross(x, y)
    return (pos - ca) @ np.array([x, y, z]).T


def write_template(path, code, atoms, bonds, types):
    """atoms: (element, name, xyz); bonds: {(i, j): order} on 0-based indices."""
    n = len(atoms)
    partners = [[] for _ in range(n)]
    for (i, j), order in sorted(bonds.items()):
        partners[i].append((j, order))
        partners[j].append((i, order))
    lines = ["                                         1.000   1.000   1.000",
             "                       90.000  90.000  90.000", f"{n:4d}", ""]
    for k, (element, name, xyz) in enumerate(atoms):
        rest = name[len(element):] if name.startswith(element.upper()) else name
        line = f"{k + 1:4d}{element:>2}{rest:<4}{xyz[0]:10.5f}{xyz[1]:10.5f}{xyz[2]:10.5f} "
        line += "".join(f"{p + 1:4d}" for p, _ in sorted(partners[k])) + " " * (4 * (4 - len(partners[k])))
        line += f" ;P {code}{1:4d}"
        if types and types[k]:
            line += f" ;T {types[k]:2d}"
        line += " ;B" + "".join(f"{p + 1:4d}{o:4d}" for p, o in sorted(partners[k]) if o)
        lines.append(line)
    with open(path, "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


def program_types(cli, path):
    """The atom types the program gives the file's atoms (its charges command)."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "typed.mol")
        subprocess.run([cli, "charges", path, out], check=True, capture_output=True)
        types = []
        for line in open(out, newline="").read().split("\r\n")[4:]:
            if line.strip():
                m = re.search(r";T\s*(\d+)", line)
                types.append(int(m.group(1)) if m else 0)
        return types


def make_residue(entry, args):
    stem, code, smiles, names, chis = entry
    mol, byname = build(smiles, names, code, chis)
    conf = mol.GetConformer()
    pos = conf.GetPositions()
    ok = True

    order = names if code != "P" else ["CB", "CG", "CD"]
    hnames = hydrogen_names(mol, byname, ["N", "CA"] + [x for x in order])
    first = ["N", "C", "O", "CA"] + (["CD"] if code == "P" else [])
    heavy_order = first + [x for x in names if x not in first]
    index = [byname[x] for x in heavy_order]
    hs = [h for h, _ in sorted(hnames.items(), key=lambda kv: (kv[1] != "H",))]
    # H (atom 5), then HA, then the side chain's hydrogens in the order of their atoms
    heavy_rank = {name: k for k, name in enumerate(heavy_order)}
    def h_key(h):
        parent = [nb.GetIdx() for nb in mol.GetAtomWithIdx(h).GetNeighbors()][0]
        pname = [k for k, v in byname.items() if v == parent][0]
        return (pname != "N", heavy_rank[pname], hnames[h])
    hs.sort(key=h_key)
    if code != "P":
        index = index[:4] + [hs[0]] + index[4:] + hs[1:]
    else:
        index = index + hs
    local = {old: k for k, old in enumerate(index)}
    xyz = placed(pos, byname)
    atoms = []
    for old in index:
        a = mol.GetAtomWithIdx(old)
        element = a.GetSymbol()
        name = hnames.get(old) or [k for k, v in byname.items() if v == old][0]
        atoms.append((element, name, xyz[old]))
    bonds = {}
    for b in mol.GetBonds():
        i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
        if i in local and j in local:
            order = 2 if b.GetBondType() == Chem.BondType.DOUBLE else 0
            bonds[tuple(sorted((local[i], local[j])))] = order
    # Fixed orders: the double bonds of the Kekule structure, and the single bonds between
    # two atoms that each carry a double bond (ring and guanidinium single bonds).
    kek = Chem.Mol(mol)
    Chem.Kekulize(kek, clearAromaticFlags=True)
    for b in kek.GetBonds():
        i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
        if i in local and j in local:
            key = tuple(sorted((local[i], local[j])))
            if b.GetBondType() == Chem.BondType.DOUBLE:
                bonds[key] = 2
            elif _conjugated(kek, i, j, local):
                bonds[key] = 1

    path = os.path.join(args.out, stem + ".ami")
    write_template(path, code, atoms, bonds, None)
    types = None
    if args.vexa_cli:
        # The types the program gives the residue inside a chain: those of the capped
        # molecule, whose N and C have their partners. The isolated template's own typing is
        # printed for comparison (its N and C lack a partner).
        alone = program_types(args.vexa_cli, path)
        capped_path = path + ".capped.mol"
        all_idx = list(range(mol.GetNumAtoms()))
        kek_all = Chem.Mol(mol)
        Chem.Kekulize(kek_all, clearAromaticFlags=True)
        cbonds = {}
        for b in kek_all.GetBonds():
            i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
            cbonds[(i, j)] = 2 if b.GetBondType() == Chem.BondType.DOUBLE else (1 if _conjugated(kek_all, i, j, None) else 0)
        write_template(capped_path, code, [(a.GetSymbol(), a.GetSymbol(), pos[a.GetIdx()]) for a in mol.GetAtoms()],
                       cbonds, None)
        capped_types = program_types(args.vexa_cli, capped_path)
        os.remove(capped_path)
        types = [capped_types[old] for old in index]
        # The guanidinium N carrying the double bond is a charged sp2 N, a type the
        # typing never gives by itself.
        for k, (element, name, _) in enumerate(atoms):
            if code == "R" and name == "NH1":
                types[k] = 21
        write_template(path, code, atoms, bonds, types)

    # Checks
    print(f"== {stem}.ami ({code}): {len(atoms)} atoms, {len(bonds)} bonds")
    rows = geometry_rows(mol, byname, code)
    worst_b = max((abs(v - d) for k, _, v, d in rows if k == "bond"), default=0.0)
    worst_a = max((abs(v - d) for k, _, v, d in rows if k == "angle"), default=0.0)
    for kind, label, value, ideal in rows:
        tol = BOND_TOL if kind == "bond" else ANGLE_TOL
        flag = "" if abs(value - ideal) <= tol else "  OUT OF TOLERANCE"
        fmt = "{:8.3f}" if kind == "bond" else "{:8.1f}"
        print(f"   {kind:5} {label:14} " + fmt.format(value) + " ideal " + fmt.format(ideal) +
              " dev " + fmt.format(value - ideal) + flag)
        ok &= not flag
    for label in untabulated_bonds(mol, byname, code):
        print(f"   bond {label} has no ideal value")
        ok = False
    ca_label = cip_label(mol, byname["CA"])
    expected = None if code == "G" else ("R" if code == "C" else "S")
    vol = signed_volume(pos, byname) if "CB" in byname else 0.0
    extra = ""
    if code in "TI":
        cb = cip_label(mol, byname["CB"])
        extra = f", CB {cb} (expected {'R' if code == 'T' else 'S'})"
        ok &= cb == ("R" if code == "T" else "S")
    print(f"   worst bond deviation {worst_b:.3f} A, worst angle deviation {worst_a:.1f} deg; "
          f"CA {ca_label}{' (expected ' + expected + ')' if expected else ''}, "
          f"volume N,C,CB about CA {vol:+.2f}{extra}")
    if expected:
        ok &= ca_label == expected and vol > 0
    if types is not None:
        odd = [f"{atoms[k][1]}={t}" for k, t in enumerate(types) if t in (0, 99)]
        print("   types: " + " ".join(f"{atoms[k][1]}:{t}" for k, t in enumerate(types)))
        if odd:
            print("   untyped: " + " ".join(odd))
            ok = False
        print("   the template alone: " + " ".join(f"{atoms[k][1]}:{t}" for k, t in enumerate(alone) if t != types[k]))
    return ok


def _conjugated(mol, i, j, local):
    """A single bond between two atoms that each carry a double bond (in the residue)."""
    def has_double(x):
        return any(b.GetBondType() == Chem.BondType.DOUBLE for b in mol.GetAtomWithIdx(x).GetBonds())
    return has_double(i) and has_double(j)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default="data", help="folder for the .ami files (data)")
    ap.add_argument("--vexa-cli", help="vexa-cli, to take the atom types from the program")
    args = ap.parse_args()
    ok = True
    for entry in RESIDUES:
        ok &= make_residue(entry, args)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
