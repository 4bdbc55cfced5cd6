#!/usr/bin/env python3
"""Writes data/VEXA.FIG: element, residue-letter and atom-type data.

Sources of the values are in data/README.md. Run from the repository root:
    python3 scripts/make_vexa_fig.py > data/VEXA.FIG
"""

SYMBOLS = """H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn Fe Co Ni Cu Zn
Ga Ge As Se Br Kr Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd In Sn Sb Te I Xe Cs Ba La Ce Pr Nd Pm Sm
Eu Gd Tb Dy Ho Er Tm Yb Lu Hf Ta W Re Os Ir Pt Au Hg Tl Pb Bi Po At Rn Fr Ra Ac Th Pa U Np Pu
Am Cm Bk Cf Es""".split()
assert len(SYMBOLS) == 99

# Van der Waals radii in angstrom.
# Non-metals, metalloids and noble gases: Bondi (1964); B, Ge, Sb, Po, At, Rn, Fr, Ra from
# Mantina et al. (2009), the consistent extension of Bondi's set; hydrogen 1.10 from
# Rowland and Taylor (1996).
BONDI = {1: 1.10, 2: 1.40, 5: 1.92, 6: 1.70, 7: 1.55, 8: 1.52, 9: 1.47, 10: 1.54, 14: 2.10,
         15: 1.80, 16: 1.80, 17: 1.75, 18: 1.88, 32: 2.11, 33: 1.85, 34: 1.90, 35: 1.85,
         36: 2.02, 51: 2.06, 52: 2.06, 53: 1.98, 54: 2.16, 84: 1.97, 85: 2.02, 86: 2.20,
         87: 3.48, 88: 2.83}
# Metals: Alvarez (2013), whose radii put metal-ligand bonds inside the bond-perception
# window; promethium (no value published) is interpolated between Nd and Sm.
ALVAREZ = {3: 2.12, 4: 1.98, 11: 2.50, 12: 2.51, 13: 2.25, 19: 2.73, 20: 2.62, 21: 2.58,
           22: 2.46, 23: 2.42, 24: 2.45, 25: 2.45, 26: 2.44, 27: 2.40, 28: 2.40, 29: 2.38,
           30: 2.39, 31: 2.32, 37: 3.21, 38: 2.84, 39: 2.75, 40: 2.52, 41: 2.56, 42: 2.45,
           43: 2.44, 44: 2.46, 45: 2.44, 46: 2.15, 47: 2.53, 48: 2.49, 49: 2.43, 50: 2.42,
           55: 3.48, 56: 3.03, 57: 2.98, 58: 2.88, 59: 2.92, 60: 2.95, 61: 2.92, 62: 2.90,
           63: 2.87, 64: 2.83, 65: 2.79, 66: 2.87, 67: 2.81, 68: 2.83, 69: 2.79, 70: 2.80,
           71: 2.74, 72: 2.63, 73: 2.53, 74: 2.57, 75: 2.49, 76: 2.48, 77: 2.41, 78: 2.29,
           79: 2.32, 80: 2.45, 81: 2.47, 82: 2.60, 83: 2.54, 89: 2.80, 90: 2.93, 91: 2.88,
           92: 2.71, 93: 2.82, 94: 2.81, 95: 2.83, 96: 3.05, 97: 3.40, 98: 3.05, 99: 2.70}
RADIUS = {**BONDI, **ALVAREZ}
assert sorted(RADIUS) == list(range(1, 100))

# Colour indices into the model's 16 colours:
# 0 black, 1 navy, 2 green, 3 teal, 4 dark red, 5 purple, 6 orange, 7 light grey, 8 grey,
# 9 blue, 10 lime, 11 cyan, 12 red, 13 magenta, 14 yellow, 15 white.
COLOUR = {1: 15, 6: 8, 7: 9, 8: 12, 16: 14, 15: 6, 9: 10, 17: 2, 35: 4, 53: 5}
for z in (2, 10, 18, 36, 54, 86):
    COLOUR[z] = 11                                   # noble gases: cyan
for z in (3, 4, 11, 12, 19, 20, 37, 38, 55, 56, 87, 88):
    COLOUR[z] = 13                                   # alkali and alkaline-earth metals: magenta
for z in (5, 14, 32, 33, 34, 51, 52, 84, 85):
    COLOUR[z] = 6                                    # metalloids: orange like phosphorus
for z in range(1, 100):
    COLOUR.setdefault(z, 3)                          # every other metal: teal

# Elements offered besides the periodic table's grid (1 to 54); element lines from the
# 56th on fill the list, so these ten follow the first 55.
EXTRAS = [56, 64, 74, 76, 77, 78, 79, 80, 82, 83]
ORDER = list(range(1, 56)) + EXTRAS + [z for z in range(56, 100) if z not in EXTRAS]

RESIDUES = [  # letter, name, colour index
    ("A", "Ala", 8), ("B", "Asx", 13), ("C", "Cys", 14), ("D", "Asp", 12), ("E", "Glu", 4),
    ("F", "Phe", 5), ("G", "Gly", 15), ("H", "His", 3), ("I", "Ile", 2), ("J", "Xle", 2),
    ("K", "Lys", 9), ("L", "Leu", 2), ("M", "Met", 6), ("N", "Asn", 11), ("O", "Pyl", 9),
    ("P", "Pro", 7), ("Q", "Gln", 11), ("R", "Arg", 1), ("S", "Ser", 10), ("T", "Thr", 10),
    ("U", "Sec", 14), ("V", "Val", 2), ("W", "Trp", 5), ("X", "Xaa", 8), ("Y", "Tyr", 13),
    ("Z", "Glx", 13)]

TYPES = [  # number, name (at most 7 characters), element, valency
    (1, "C sp3", 6, 4), (2, "C sp2", 6, 3), (3, "C arom", 6, 3), (4, "C sp", 6, 2),
    (5, "N+ sp3", 7, 4), (6, "N sp3", 7, 3), (7, "N azide", 7, 2), (8, "N sp2", 7, 2),
    (9, "N amide", 7, 3), (10, "O sp3", 8, 2), (11, "O sp2", 8, 1), (12, "S sp3", 16, 2),
    (13, "S sp2", 16, 1), (14, "P sp3", 15, 3), (15, "H", 1, 1), (16, "F", 9, 1),
    (17, "Cl", 17, 1), (18, "Br", 35, 1), (19, "I", 53, 1), (20, "C+", 6, 3),
    (21, "N+ sp2", 7, 3), (22, "O nitro", 8, 1), (23, "N sp", 7, 1), (24, "O- carb", 8, 1),
    (25, "O water", 8, 2), (26, "S oxide", 16, 3), (27, "P phos", 15, 4), (28, "B sp2", 5, 3),
    (29, "Other", 100, 0)]

FACTORS = [("Radius factor, ball and stick styles", 0.25),
           ("Radius factor, space filling styles", 1.00),
           ("Bond length factor, minimum", 0.26),
           ("Bond length factor, maximum", 0.59),
           ("Reserved", 1.00)]
RESERVED_INTEGERS = [("Reserved", 0), ("Reserved", 0)]

out = ["VEXA element, residue and atom-type data",
       "Symbol, atomic number, radius (angstrom), colour index, two reserved integers",
       "--------------------------------------------------------------------------"]
for z in ORDER:
    out.append(f"{SYMBOLS[z - 1]:<2} {z:3d} {RADIUS[z]:5.2f} {COLOUR[z]:3d} 0 3")
out += ["", "Residues", "Letter, name, colour index, two reserved integers",
        "--------------------------------------------------"]
for letter, name, colour in RESIDUES:
    out.append(f"{letter}    {name:<10}{colour:3d} 0 3")
out += ["", "Atom types", "Name, type number, element, valency",
        "-----------------------------------"]
for t, name, element, valency in TYPES:
    assert len(name) <= 7
    out.append(f"{name:<7} {t:3d} {element:3d} {valency:2d}")
out.append("")
for label, value in FACTORS:
    out.append(f"{label:<45}{value:.2f}")
for label, value in RESERVED_INTEGERS:
    out.append(f"{label:<45}{value}")
print("\r\n".join(out), end="\r\n")
