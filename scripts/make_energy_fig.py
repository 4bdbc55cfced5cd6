#!/usr/bin/env python3
"""Writes data/ENERGY.FIG, the force-field parameters, from the MMFF94 tables.

The source is the copy of the MMFF94 parameter files that Open Babel installs (Debian
package libopenbabel7: /usr/share/openbabel/3.1.1). The choices behind every number are
in data/README.md. Run from the repository root:
    python3 scripts/make_energy_fig.py > data/ENERGY.FIG
Entries that had to fall back on an approximation are listed on standard error.
"""

import argparse
import math
import os
import sys

MMFF_DIR = "/usr/share/openbabel/3.1.1"
MAX_BONDS, MAX_ANGLES, MAX_TORSIONS = 200, 400, 400

# MMFF94 unit factors: stretch 143.9325/2 kb dr^2 (kb in md/A) and bend
# 0.043844/2 ka dtheta^2 (ka in md A/rad^2, theta in degrees). Our terms are k (r - r0)^2
# and k (theta - theta0)^2, without the 1/2 and without MMFF's cubic and quartic terms.
BOND_FACTOR = 143.9325 / 2
ANGLE_FACTOR = 0.043844 / 2

H = 15
HALOGENS = (16, 17, 18, 19)

# ---------------------------------------------------------------------------------------
# Our atom types and the bonds between them that the file covers.
# ---------------------------------------------------------------------------------------

# The bonds the file covers: each pair of types once, under its smaller type. Types 20
# (carbocation), 28 (boron) and 29 (other elements) have no MMFF counterpart and no
# entries; neither have the pairs that the typing cannot produce.
PARTNERS = {
    1: [1, 2, 3, 4, 5, 6, 8, 9, 10, 12, 14, 15, 16, 17, 18, 19, 21, 26, 27],
    2: [2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 21, 24],
    3: [3, 4, 6, 8, 9, 10, 12, 15, 16, 17, 18, 19, 21, 26],
    4: [4, 6, 8, 10, 11, 13, 15, 17, 18, 19, 23],
    5: [15],
    6: [6, 8, 9, 10, 12, 14, 15, 22],
    7: [8, 23],
    8: [8, 9, 10, 11, 15],
    9: [9, 12, 15],
    10: [10, 12, 14, 15, 27],
    11: [12, 26, 27],
    12: [12, 15],
    14: [15],
    15: [21, 25],
    24: [27, 30],
    # Finer parameter types (the program's finetypes.h): 30 carboxylate carbon; in aromatic
    # five-rings 31 and 32 alpha and beta carbon, 33 donor N, 34 and 35 alpha and beta N,
    # 36 donor S, 37 donor O. Alpha atoms sit next to the donor, beta atoms next to alpha
    # or beta ones.
    30: [1, 2, 3, 15, 31, 32],
    31: [1, 2, 3, 4, 10, 15, 16, 17, 18, 19, 30, 32, 33, 35, 36, 37],
    32: [1, 2, 3, 4, 10, 15, 16, 17, 18, 19, 32, 34, 35],
    33: [1, 2, 3, 15, 34],
    34: [35, 36, 37],
    35: [35],
    38: [1, 2, 3, 15],
    39: [1, 2, 3, 15],
}

# Ring atoms of the aromatic five-ring and their neighbours in the ring.
RING5 = {31: {32, 35, 33, 36, 37}, 32: {31, 34, 32, 35}, 33: {31, 34}, 34: {33, 36, 37, 32, 35},
         35: {31, 34, 32, 35}, 36: {31, 34}, 37: {31, 34}}
# Bonds that the same two types make as a single and as a double bond: a second entry,
# marked with the order word, holds the single (conjugated) bond.
ORDER_SPECIFIC = [(2, 2), (2, 8), (8, 8)]

# How common each type is in organic and biological molecules (a rough rank). When the
# candidate angles exceed the file's 400 entries, the least common combinations go.
COMMON = {1: 10, 2: 9, 3: 9, 15: 9, 9: 8, 10: 8, 11: 8, 6: 7, 8: 7, 12: 6, 4: 6, 23: 6,
          16: 5, 17: 5, 22: 6, 24: 5, 5: 3, 18: 3, 25: 3, 13: 2, 19: 2, 27: 6, 7: 1, 14: 1,
          21: 1, 26: 1, 30: 7, 31: 7, 32: 7, 33: 7, 34: 4, 35: 7, 36: 5, 37: 5, 38: 8, 39: 7}

# Terminal types that hold the one pi bond of their partner: a centre has at most one.
PI_TERMINAL = (11, 13)

# Types with one neighbour: never the centre of an angle or torsion.
TERMINAL = (11, 13, 15, 16, 17, 18, 19, 22, 23, 24)

# Linear centres: torsions about their bonds have no energy.
LINEAR = {4, 7}

# Types with a formal charge (charge, number of bonds): the charge is shared over the
# bonds, whose number the type fixes (an sp3 N+ has four), so that the increments of a
# fully typed ion add up to its charge.
FORMAL = {5: (1.0, 4), 21: (1.0, 3), 24: (-1.0, 1)}
# The two oxygens of a carboxylate share its charge: -0.5 each, of which MMFF moves the
# part its formal-charge adjustment gives (fcadj) on to the carbon.
SHARED_FORMAL = {(24, 30): -0.5}

# The MMFF94 types of the finer types.
FINE = {30: 41, 31: 63, 32: 64, 33: 39, 34: 65, 35: 66, 36: 44, 37: 59, 38: 6, 39: 6}


def partners(t):
    """Every partner of type t, in either direction."""
    found = set(PARTNERS.get(t, []))
    found.update(a for a, lst in PARTNERS.items() if t in lst)
    return sorted(found)


def mmff_type(t, ctx):
    """The MMFF94 type that best represents our type t next to the types in ctx.

    ctx holds the types our entry can see: the bond partner, or the centre of an angle, or
    the other middle atom of a torsion, or both ends of an angle at the centre t."""
    ctx = set(ctx)
    if t in FINE:
        return FINE[t]
    if t == 1:
        return 1
    if t == 2:
        if 24 in ctx:
            return 41                     # carboxylate carbon
        if ctx & {31, 32}:
            return 3                      # a carbonyl on a five-ring, as in purines
        if ctx & {11, 9, 10, 13, 38} or ctx == {1}:
            return 3                      # carbonyl, amide, ester, thione carbon
        if 8 in ctx:
            return 3                      # the carbon of C=N
        return 2                          # C=C
    if t == 3:
        return 37
    if t == 4:
        return 4
    if t == 5:
        return 34
    if t == 6:
        if 22 in ctx:
            return 45                     # nitro N
        if 12 in ctx:
            return 43                     # sulfonamide N
        if ctx & {2, 3, 4}:
            return 40                     # enamine or aniline N
        return 8
    if t == 7:
        return 53
    if t == 8:
        if 3 in ctx:
            return 38                     # pyridine N
        return 9                          # N=C, N=N and N=O
    if t == 9:
        return 10
    if t == 10:
        return 6
    if t == 11:
        if ctx & {4, 12, 27}:
            return 32                     # O of CO2, sulfone, phosphate
        return 7
    if t == 12:
        return 18 if 11 in ctx else 15    # sulfone or thioether S
    if t == 13:
        return 16
    if t == 14:
        return 26
    if t == H:
        for partner, h in ((5, 36), (21, 36), (6, 23), (33, 23), (38, 24), (39, 29), (8, 27), (9, 28), (10, 21),
                           (12, 71), (25, 31)):
            if partner in ctx:
                return h
        return 5
    if t in HALOGENS:
        return t - 5                      # F 11, Cl 12, Br 13, I 14
    if t == 21:
        return 58 if 3 in ctx else 54     # pyridinium or iminium N
    if t == 22:
        return 32
    if t == 23:
        return 47 if 7 in ctx else 42     # azide end or nitrile N
    if t == 24:
        return 32
    if t == 25:
        return 70
    if t == 26:
        return 17
    if t == 27:
        return 25
    return None


# Single bonds between two conjugated atoms (MMFF bond class 1): also every bond from a
# five-ring atom to an sp2 or sp partner outside the ring.
CONJUGATED_SINGLE = {(2, 3), (2, 4), (3, 4), (2, 30), (3, 30), (30, 31), (30, 32)}
CONJUGATED_SINGLE |= {(p, f) for f in (31, 32, 33) for p in (2, 3, 4)}

# Bond orders of the pairs whose MMFF bond is not tabulated (others are single).
ORDER = {(2, 7): 2, (2, 21): 2, (4, 11): 2, (4, 13): 2, (8, 11): 2, (4, 23): 3, (4, 4): 3}

# Covalent radii (single bond) and electronegativities of L. Pauling, The Nature of the
# Chemical Bond, 3rd ed. (1960), by atomic number.
RADIUS = {1: 0.32, 6: 0.77, 7: 0.70, 8: 0.66, 9: 0.64, 15: 1.10, 16: 1.04, 17: 0.99,
          35: 1.14, 53: 1.33}
CHI = {1: 2.20, 6: 2.55, 7: 3.04, 8: 3.44, 9: 3.98, 15: 2.19, 16: 2.58, 17: 3.16,
       35: 2.96, 53: 2.66}


def estimated_length(z1, z2, order):
    """The Schomaker-Stevenson rule in the form MMFF uses (c = 0.085, 0.05 with
    hydrogen; exponent 1.4), each radius shortened by 0.10 A in a double and 0.17 A in a
    triple bond."""
    shorten = {1: 0.0, 2: 0.10, 3: 0.17}[order]
    c = 0.05 if 1 in (z1, z2) else 0.085
    return (RADIUS[z1] + RADIUS[z2] - 2 * shorten
            - c * abs(CHI[z1] - CHI[z2]) ** 1.4)


# ---------------------------------------------------------------------------------------
# The MMFF94 tables.
# ---------------------------------------------------------------------------------------


def rows(path):
    """Data rows of an MMFF parameter file: lines not starting with '*' or '$'."""
    with open(path) as f:
        for line in f:
            if line.startswith(("*", "$")) or not line.strip():
                continue
            yield line.split()


class Mmff:
    def __init__(self, folder):
        p = lambda name: os.path.join(folder, name)
        self.bonds = {}                   # (class, i, j), i <= j -> (kb, r0)
        for r in rows(p("mmffbond.par")):
            c, i, j = map(int, r[:3])
            self.bonds[(c, min(i, j), max(i, j))] = (float(r[3]), float(r[4]))
        self.bond_rules = {}              # (Z1, Z2) -> (r0, kb): the element fallback
        for r in rows(p("mmffbndk.par")):
            z1, z2 = int(r[0]), int(r[1])
            self.bond_rules[(min(z1, z2), max(z1, z2))] = (float(r[2]), float(r[3]))
        self.angles = {}                  # (class, i, j, k), i <= k -> (ka, theta0)
        for r in rows(p("mmffang.par")):
            c, i, j, k = map(int, r[:4])
            self.angles[(c, min(i, k), j, max(i, k))] = (float(r[4]), float(r[5]))
        self.torsions = []                # (class, i, j, k, l, V1, V2, V3)
        for r in rows(p("mmfftor.par")):
            self.torsions.append(tuple(map(int, r[:5])) + tuple(map(float, r[5:8])))
        self.bci = {}                     # (class, i, j) -> increment; i gets -bci, j +bci
        for r in rows(p("mmffchg.par")):
            self.bci[tuple(map(int, r[:3]))] = float(r[3])
        self.pbci = {int(r[1]): float(r[2]) for r in rows(p("mmffpbci.par"))}
        self.fcadj = {int(r[1]): float(r[3]) for r in rows(p("mmffpbci.par")) if len(r) > 3}
        self.props = {}                   # type -> (element, neighbours)
        for r in rows(p("mmffprop.par")):
            self.props[int(r[0])] = (int(r[1]), int(r[2]))
        self.levels = {}                  # type -> its equivalence levels 1..4
        for r in rows(p("mmffdef.par")):
            self.levels[int(r[1])] = [int(x) for x in r[2:6]]

    def bond(self, m1, m2, cls, order):
        """(kb, r0, how) for the MMFF bond m1-m2 of the given order. When MMFF does not
        tabulate it: r0 from estimated_length, and kb by MMFF's Badger-type rule from its
        reference pair for the two elements, kb = k_ref (r_ref / r0)^6."""
        for c in (cls, 1 - cls):
            key = (c, min(m1, m2), max(m1, m2))
            if key in self.bonds:
                return self.bonds[key] + ("table" if c == cls else "other class",)
        r0 = estimated_length(self.props[m1][0], self.props[m2][0], order)
        z1, z2 = sorted((self.props[m1][0], self.props[m2][0]))
        r_ref, k_ref = self.bond_rules[(z1, z2)]
        return k_ref * (r_ref / r0) ** 6, r0, "estimated"

    def increment(self, m1, m2, cls):
        """The charge that bond m1-m2 moves onto m2 (and takes from m1)."""
        for c in (cls, 1 - cls):
            if (c, m1, m2) in self.bci:
                return self.bci[(c, m1, m2)]
            if (c, m2, m1) in self.bci:
                return -self.bci[(c, m2, m1)]
        return self.pbci[m2] - self.pbci[m1]

    def angle(self, ma, mc, mb):
        """(ka, theta0, how) for the MMFF angle ma-mc-mb, stepping the ends down."""
        for level in range(3):            # the type itself, then its levels 2 and 3
            a, b = self.levels[ma][level], self.levels[mb][level]
            for cls in (0, 1, 2):
                key = (cls, min(a, b), mc, max(a, b))
                if key in self.angles and self.angles[key][0] > 0:
                    return self.angles[key] + ("table" if level == 0 else "ends stepped down",)
        # MMFF's default row for the centre gives theta0 only (its force constant comes
        # from an empirical rule): take the mean force constant tabulated for this centre.
        theta0 = self.angles.get((0, 0, mc, 0), (0, None))[1]
        ks = [v[0] for key, v in self.angles.items() if key[2] == mc and v[0] > 0]
        if theta0 is None or not ks:
            return None
        return sum(ks) / len(ks), theta0, "centre default"

    def torsion(self, mb, mc, cls):
        """(V1, V2, V3, how): the median of each of MMFF's three terms over its torsions
        about the bond mb-mc (every pair of end types, and the row for any ends). The
        median keeps the common case when a few unusual end types pull the other way."""
        for middle in ((mb, mc), (self.levels[mb][1], self.levels[mc][1]),
                       (self.levels[mb][2], self.levels[mc][2])):
            for c in (cls, 1 - cls):
                found = [t[5:] for t in self.torsions
                         if t[0] == c and (t[2:4] == middle or t[2:4] == middle[::-1])]
                if found:
                    terms = [median([v[k] for v in found]) for k in range(3)]
                    how = "table" if middle == (mb, mc) and c == cls else "stepped down"
                    return terms + [how]
        return None


def median(values):
    values = sorted(values)
    n = len(values)
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2


# ---------------------------------------------------------------------------------------
# Entries.
# ---------------------------------------------------------------------------------------


def note(*words):
    print(*words, file=sys.stderr)


def bond_pairs():
    pairs = set()
    for a, lst in PARTNERS.items():
        for b in lst:
            pairs.add((min(a, b), max(a, b)))
    return sorted(pairs)


def formal_share(mm, t, partner):
    """The formal charge that a bond t-partner gives to its t atom."""
    if (t, partner) in SHARED_FORMAL:
        return SHARED_FORMAL[(t, partner)] * (1 - mm.fcadj.get(mmff_type(t, [partner]), 0.0))
    if (partner, t) in SHARED_FORMAL:
        return SHARED_FORMAL[(partner, t)] * mm.fcadj.get(mmff_type(partner, [t]), 0.0)
    charge, bonds = FORMAL.get(t, (0.0, 1))
    return charge / bonds


def bond_entry(mm, a, b, cls, order, word=""):
    ma, mb = mmff_type(a, [b]), mmff_type(b, [a])
    kb, r0, how = mm.bond(ma, mb, cls, order)
    if how != "table":
        note(f"bond {a}-{b} (MMFF {ma}-{mb}): {how}")
    bci = mm.increment(ma, mb, cls)
    q1, q2 = -bci + formal_share(mm, a, b), bci + formal_share(mm, b, a)
    return (a, b, BOND_FACTOR * kb, r0, q1, q2, (word + "  " if word else "") + f"MMFF {ma}-{mb}")


def bond_entries(mm):
    out = []
    for a, b in bond_pairs():
        cls = 1 if (a, b) in CONJUGATED_SINGLE else 0
        out.append(bond_entry(mm, a, b, cls, ORDER.get((a, b), 1)))
    # The conjugated single bonds of the pairs that are also double bonds, after the
    # double bond's entry, so that a reader without order words takes the double bond.
    for a, b in ORDER_SPECIFIC:
        out.append(bond_entry(mm, a, b, 1, 1, "single"))
    return out


DONORS, ALPHA, BETA = {33, 36, 37}, {31, 34}, {32, 35}
RING5_ANGLES = {31: (DONORS, BETA), 34: (DONORS, BETA), 32: (ALPHA, BETA), 35: (ALPHA, BETA),
                33: (ALPHA, ALPHA), 36: (ALPHA, ALPHA), 37: (ALPHA, ALPHA)}


def possible_angle(a, c, b):
    """False for end pairs that the typing cannot produce at centre c."""
    ends = {a, b}
    if c == 30:
        return 24 in ends                 # a carboxylate carbon: two of its three are oxygens
    if c == 38:
        return 2 in ends                  # on a carbonyl carbon
    if c == 39:
        return bool(ends & {2, 3})        # on a phenyl or vinyl carbon
    if c in RING5_ANGLES:
        first, second = RING5_ANGLES[c]
        inside = [e for e in (a, b) if e in RING5]
        if len(inside) == 2:              # the ring angle: the two ring neighbours
            return (a in first and b in second) or (b in first and a in second)
        # one ring neighbour and the one partner outside the ring (carbons and the donor N)
        return len(inside) == 1 and c in (31, 32, 33) and inside[0] in first | second
    if a in PI_TERMINAL and b in PI_TERMINAL and c not in (4, 12):
        return False                      # one pi bond per centre (O=C=O, sulfone apart)
    if c == 3:
        return bool(ends & {3, 8})        # two of its three neighbours are aromatic
    if c == 4:
        return bool(ends & {2, 4, 8, 11, 13, 23})  # a triple or cumulated partner
    if c == 8:
        return bool(ends & {2, 3, 4, 7, 8, 11})    # its double-bond partner
    if c == 7:
        return 23 in ends                 # azide or diazo middle nitrogen
    if 22 in ends and c == 6:
        return ends <= {1, 2, 3, 22}      # nitro: two oxygens and one carbon
    return True


def angle_candidates():
    """Every angle the bond pairs allow, except those the program never looks up (an end
    hydrogen on a centre of type 1 to 14)."""
    found = []
    for c in range(1, 40):
        if c in TERMINAL:
            continue
        ends = partners(c)
        if 1 <= c <= 14:
            ends = [e for e in ends if e != H]
        for i, a in enumerate(ends):
            for b in ends[i:]:
                if possible_angle(a, c, b):
                    found.append((a, c, b))
    return found


def angle_types(a, c, b):
    """MMFF types of the angle a-c-b."""
    return mmff_type(a, [c]), mmff_type(c, [a, b]), mmff_type(b, [c])


# An angle row whose ideal angle and force constant lie this close to its centre's row for
# any ends (end types 0) is left out: that row serves it.
ANY_END_THETA, ANY_END_K = 2.0, 0.35


def angle_entries(mm):
    by_centre = {}
    for a, c, b in angle_candidates():
        ma, mc, mb = angle_types(a, c, b)
        p = mm.angle(ma, mc, mb)
        if p is None:
            note(f"angle {a}-{c}-{b} (MMFF {ma}-{mc}-{mb}): no parameters, left out")
            continue
        ka, theta0, how = p
        by_centre.setdefault(c, []).append((a, c, b, ANGLE_FACTOR * ka, theta0, f"MMFF {ma}-{mc}-{mb} {how}"))
    scored = []
    for c, rows in by_centre.items():
        if c not in FINE:                 # a finer centre's ends are few: each has its row
            k, theta0 = median([r[3] for r in rows]), median([r[4] for r in rows])
            scored.append((1e9, (0, c, 0, k, theta0, f"any ends: median of {len(rows)} MMFF angles")))
            rows = [r for r in rows
                    if abs(r[4] - theta0) > ANY_END_THETA or abs(r[3] - k) > ANY_END_K * k]
        for r in rows:
            score = COMMON.get(r[0], 1) * COMMON.get(c, 1) * COMMON.get(r[2], 1)
            if c in RING5_ANGLES and r[0] in RING5 and r[2] in RING5 or c == 30 and r[0] == r[2] == 24:
                score = 1e8               # the ring's own angles and the carboxylate's O-C-O
            scored.append((score, r))
    scored.sort(key=lambda s: -s[0])
    kept = scored[:MAX_ANGLES]
    for _, e in scored[MAX_ANGLES:]:
        note(f"angle {e[0]}-{e[1]}-{e[2]}: dropped (too rare for the {MAX_ANGLES} entries)")
    return sorted((e for _, e in kept), key=lambda e: (e[1], e[0], e[2]))


def dominant_term(v1, v2, v3):
    """Our one term V (1 + cos n phi), or V (1 - cos |n| phi) for negative n, from the
    largest of MMFF's 0.5 V1 (1 + cos phi) + 0.5 V2 (1 - cos 2 phi) + 0.5 V3 (1 + cos 3 phi)."""
    n = max((1, 2, 3), key=lambda k: abs((v1, v2, v3)[k - 1]))
    v = (v1, v2, v3)[n - 1]
    sign = -1 if n == 2 else 1            # the 2-fold MMFF term has the minus sign
    if v < 0:
        sign = -sign                      # a negative barrier is the opposite phase
    return abs(v) / 2, sign * n


def torsion_entries(mm):
    out = []
    for b, c in bond_pairs():
        if b in TERMINAL or c in TERMINAL:
            continue
        if {b, c} & LINEAR:               # no torsion about a bond to a linear atom
            out.append((b, c, 0.0, 3, "linear atom: no torsion energy"))
            continue
        mb, mc = mmff_type(b, [c]), mmff_type(c, [b])
        cls = 1 if (b, c) in CONJUGATED_SINGLE else 0
        p = mm.torsion(mb, mc, cls)
        if p is None:
            note(f"torsion {b}-{c} (MMFF {mb}-{mc}): no parameters, left out")
            continue
        v1, v2, v3, how = p
        if how != "table":
            note(f"torsion {b}-{c} (MMFF {mb}-{mc}): {how}")
        v, n = dominant_term(v1, v2, v3)
        if v == 0:
            n = 3                         # MMFF gives no barrier at all
        out.append((b, c, v, n, f"MMFF {mb}-{mc} V1 {v1:.3f} V2 {v2:.3f} V3 {v3:.3f}"))
    for b, c in ORDER_SPECIFIC:           # the conjugated single bond, after the double
        mb, mc = mmff_type(b, [c]), mmff_type(c, [b])
        v1, v2, v3, how = mm.torsion(mb, mc, 1)
        v, n = dominant_term(v1, v2, v3)
        out.append((b, c, v, n, f"single  MMFF {mb}-{mc} V1 {v1:.3f} V2 {v2:.3f} V3 {v3:.3f} {how}"))
    return out


# ---------------------------------------------------------------------------------------
# Van der Waals: MM3 element parameters (Allinger, Yuh and Lii, J. Am. Chem. Soc. 111,
# 8551 (1989)): radius r (r* of a pair is the sum) and epsilon (pair: geometric mean).
# ---------------------------------------------------------------------------------------

MM3 = {  # class: (radius, epsilon, what)
    1: (1.62, 0.020, "H on carbon"),
    2: (2.00, 0.042, "C: mean of sp3 (2.04, 0.027) and sp2 (1.96, 0.056)"),
    3: (1.93, 0.043, "N"),
    4: (1.82, 0.059, "O"),
    5: (1.71, 0.075, "F"),
    6: (2.15, 0.202, "S (also P and the heavier elements)"),
    7: (2.07, 0.240, "Cl"),
    8: (2.22, 0.320, "Br"),
    9: (2.36, 0.425, "I"),
    10: (0.60, 0.018, "H on N or O"),
}


def well_depth(a, b):
    """Depth of a exp(-b rho) - 2.25 / rho^6 at its minimum, found by a fine scan."""
    return -min(a * math.exp(-b * x) - 2.25 / x ** 6 for x in (0.8 + i * 1e-5 for i in range(60000)))


def vdw_table():
    # Our repulsion 828000 exp(-13.587 rho) against MM3's 184000 exp(-12 rho): the
    # epsilons are scaled so that each pair keeps MM3's well depth.
    scale = well_depth(1.84e5, 12.0) / well_depth(8.28e5, 13.587)
    radii = [MM3[c][0] for c in range(1, 11)]
    wells = [[scale * math.sqrt(MM3[i][1] * MM3[j][1]) for j in range(1, 11)]
             for i in range(1, 11)]
    return radii, wells, scale


# ---------------------------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mmff", default=MMFF_DIR, help="folder of the MMFF94 .par files")
    args = parser.parse_args()
    mm = Mmff(args.mmff)

    bonds, angles, torsions = bond_entries(mm), angle_entries(mm), torsion_entries(mm)
    assert len(bonds) <= MAX_BONDS and len(angles) <= MAX_ANGLES and len(torsions) <= MAX_TORSIONS
    lines = [f"{len(bonds)} bonds: t1 t2 k(kcal/mol/A^2) r0(A) q1 q2(e)"]
    lines += [f"{a} {b} {k:.1f} {r0:.3f} {q1:.4f} {q2:.4f}  {why}" for a, b, k, r0, q1, q2, why in bonds]
    lines.append(f"{len(angles)} angles: tA tC tB k(kcal/mol/deg^2) theta0(deg)")
    lines += [f"{a} {c} {b} {k:.4f} {t:.2f}  {why}" for a, c, b, k, t, why in angles]
    lines.append(f"{len(torsions)} torsions: tB tC V(kcal/mol) n")
    lines += [f"{b} {c} {v:.3f} {n}  {why}" for b, c, v, n, why in torsions]
    radii, wells, scale = vdw_table()
    lines.append(" ".join(f"{r:.2f}" for r in radii) + "  van der Waals radii of classes 1-10 (A)")
    for i, row in enumerate(wells, 1):
        lines.append(" ".join(f"{e:.4f}" for e in row) + f"  well depths E[{i}][1..10] (kcal/mol)")
    sys.stdout.buffer.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
    note(f"{len(bonds)} bonds, {len(angles)} angles, {len(torsions)} torsions; "
         f"van der Waals epsilon scale {scale:.4f}")


if __name__ == "__main__":
    main()
