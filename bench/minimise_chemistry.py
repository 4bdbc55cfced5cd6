#!/usr/bin/env python3
"""Chemistry check of the minimiser against MMFF94 reference geometries.

For each NAME.start.mol in the data folder: minimise it with `vexa-cli minimise`, then
compare the result with NAME.mmff.mol (RDKit's MMFF94 minimum): RMSD of the bond
lengths, RMSD of the bond angles, and the heavy-atom RMSD after optimal superposition
(Kabsch, by Horn's quaternion method). The start geometry is compared the same way, to
show what the minimisation gained. Standard library only.

Usage: minimise_chemistry.py [--cli PATH] [--data DIR] [--criterion X] [--keep DIR]
"""

import argparse
import math
import os
import subprocess
import sys
import tempfile

GOAL_BOND, GOAL_ANGLE, GOAL_HEAVY, GOAL_CHARGE = 0.02, 3.0, 0.25, 0.05


def read_mdl(path):
    """Elements, coordinates and bonds (0-based pairs with orders) of an MDL V2000 molfile."""
    with open(path) as f:
        lines = f.read().splitlines()
    n, nb = int(lines[3][0:3]), int(lines[3][3:6])
    atoms, xyz = [], []
    for line in lines[4:4 + n]:
        xyz.append((float(line[0:10]), float(line[10:20]), float(line[20:30])))
        atoms.append(line[31:34].strip())
    bonds = []
    for line in lines[4 + n:4 + n + nb]:
        bonds.append((int(line[0:3]) - 1, int(line[3:6]) - 1, int(line[6:9])))
    return atoms, xyz, bonds


def read_vexa(path):
    """Elements, coordinates and charges (the ;C field, 0 without one) of a Vexa .mol file
    (cell 1 1 1, 90 90 90 as written)."""
    with open(path) as f:
        lines = f.read().splitlines()
    n = int(lines[2].split()[0])
    atoms, xyz, charges = [], [], []
    for line in lines[4:4 + n]:
        atoms.append(line[4:6].strip())
        fields = line[10:].split()
        xyz.append(tuple(float(v) for v in fields[0:3]))
        charges.append(float(line.split(";C")[1].split()[0]) if ";C" in line else 0.0)
    return atoms, xyz, charges


def read_charges(path):
    """MMFF94 charges of NAME.mmff.charges (atom, element, type, charge per line)."""
    with open(path) as f:
        return [float(line.split()[3]) for line in f if line.strip() and not line.startswith("#")]


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def dist(a, b):
    return math.sqrt(dot(sub(a, b), sub(a, b)))


def angle(a, c, b):
    u, v = sub(a, c), sub(b, c)
    cosine = dot(u, v) / math.sqrt(dot(u, u) * dot(v, v))
    return math.degrees(math.acos(max(-1.0, min(1.0, cosine))))


def angles_of(n, bonds):
    neighbours = [[] for _ in range(n)]
    for i, j, _ in bonds:
        neighbours[i].append(j)
        neighbours[j].append(i)
    return [(nb[p], c, nb[q]) for c, nb in enumerate(neighbours)
            for p in range(len(nb)) for q in range(p + 1, len(nb))]


def rms(values):
    return math.sqrt(sum(v * v for v in values) / len(values)) if values else 0.0


def jacobi_largest(m):
    """Eigenvector of the largest eigenvalue of a symmetric 4 x 4 matrix (Jacobi sweeps)."""
    a = [row[:] for row in m]
    v = [[1.0 if i == j else 0.0 for j in range(4)] for i in range(4)]
    for _ in range(100):
        off = sum(a[i][j] ** 2 for i in range(4) for j in range(4) if i != j)
        if off < 1e-22:
            break
        for p in range(3):
            for q in range(p + 1, 4):
                if abs(a[p][q]) < 1e-30:
                    continue
                theta = (a[q][q] - a[p][p]) / (2 * a[p][q])
                t = (1 if theta >= 0 else -1) / (abs(theta) + math.sqrt(theta * theta + 1))
                c = 1 / math.sqrt(t * t + 1)
                s = t * c
                for k in range(4):
                    akp, akq = a[k][p], a[k][q]
                    a[k][p], a[k][q] = c * akp - s * akq, s * akp + c * akq
                for k in range(4):
                    apk, aqk = a[p][k], a[q][k]
                    a[p][k], a[q][k] = c * apk - s * aqk, s * apk + c * aqk
                for k in range(4):
                    vkp, vkq = v[k][p], v[k][q]
                    v[k][p], v[k][q] = c * vkp - s * vkq, s * vkp + c * vkq
    best = max(range(4), key=lambda i: a[i][i])
    return [v[k][best] for k in range(4)]


def superposed_rmsd(p, q):
    """RMSD of point sets p and q after the best rotation and translation (Horn 1987)."""
    n = len(p)
    cp = [sum(x[k] for x in p) / n for k in range(3)]
    cq = [sum(x[k] for x in q) / n for k in range(3)]
    p = [sub(x, cp) for x in p]
    q = [sub(x, cq) for x in q]
    s = [[sum(a[i] * b[j] for a, b in zip(p, q)) for j in range(3)] for i in range(3)]
    (sxx, sxy, sxz), (syx, syy, syz), (szx, szy, szz) = s
    k = [[sxx + syy + szz, syz - szy, szx - sxz, sxy - syx],
         [syz - szy, sxx - syy - szz, sxy + syx, szx + sxz],
         [szx - sxz, sxy + syx, -sxx + syy - szz, syz + szy],
         [sxy - syx, szx + sxz, syz + szy, -sxx - syy + szz]]
    w, x, y, z = jacobi_largest(k)
    r = [[w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y)],
         [2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x)],
         [2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z]]
    total = 0.0
    for a, b in zip(p, q):
        ra = tuple(sum(r[i][j] * a[j] for j in range(3)) for i in range(3))
        total += dot(sub(ra, b), sub(ra, b))
    return math.sqrt(total / n)


def is_rigid(atoms, bonds):
    """No rotatable single bond between two heavy atoms that each have another heavy neighbour
    (ring bonds excluded)."""
    n = len(atoms)
    heavy = [a != "H" for a in atoms]
    heavy_degree = [0] * n
    for i, j, _ in bonds:
        if heavy[i] and heavy[j]:
            heavy_degree[i] += 1
            heavy_degree[j] += 1
    for k, (i, j, order) in enumerate(bonds):
        if order != 1 or not (heavy[i] and heavy[j]) or heavy_degree[i] < 2 or heavy_degree[j] < 2:
            continue
        # A ring bond: j is still reached from i without it.
        seen, todo = {i}, [i]
        while todo:
            a = todo.pop()
            for m, (x, y, _) in enumerate(bonds):
                if m == k or a not in (x, y):
                    continue
                b = y if a == x else x
                if b not in seen:
                    seen.add(b)
                    todo.append(b)
        if j not in seen:
            return False
    return True


def compare(atoms, xyz, ref_xyz, bonds):
    bond_dev = [dist(xyz[i], xyz[j]) - dist(ref_xyz[i], ref_xyz[j]) for i, j, _ in bonds]
    angle_dev = [angle(xyz[a], xyz[c], xyz[b]) - angle(ref_xyz[a], ref_xyz[c], ref_xyz[b])
                 for a, c, b in angles_of(len(atoms), bonds)]
    heavy = [k for k, a in enumerate(atoms) if a != "H"]
    heavy_rmsd = superposed_rmsd([xyz[k] for k in heavy], [ref_xyz[k] for k in heavy]) if len(heavy) >= 3 else 0.0
    return rms(bond_dev), rms(angle_dev), heavy_rmsd


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default=os.path.join(here, "..", "build", "minrel", "bin", "vexa-cli"))
    parser.add_argument("--data", default=os.path.join(here, "..", "tests", "data", "mol"))
    parser.add_argument("--criterion", default=None)
    parser.add_argument("--keep", default=None, help="folder for the minimised files")
    args = parser.parse_args()

    out = args.keep or tempfile.mkdtemp(prefix="vexa-chem-")
    os.makedirs(out, exist_ok=True)
    names = sorted(f[:-len(".start.mol")] for f in os.listdir(args.data) if f.endswith(".start.mol"))
    print("| molecule | rigid | cycles | bond RMSD start / Vexa (A) | angle RMSD start / Vexa (deg) "
          "| heavy RMSD start / Vexa (A) | largest charge error (e) | goals |")
    print("|---|---|--:|--:|--:|--:|--:|---|")
    failures = 0
    for name in names:
        start = os.path.join(args.data, name + ".start.mol")
        result = os.path.join(out, name + ".vexa.mol")
        command = [args.cli, "minimise", start, result]
        if args.criterion:
            command += ["--criterion", args.criterion]
        run = subprocess.run(command, capture_output=True, text=True)
        if run.returncode != 0:
            print(f"| {name} | | | vexa-cli failed: {run.stderr.strip().splitlines()[-1:]} | | | | |")
            failures += 1
            continue
        cycles = next((line.split()[1] for line in run.stdout.splitlines() if line.startswith("Cycles:")), "?")
        ref_atoms, ref_xyz, bonds = read_mdl(os.path.join(args.data, name + ".mmff.mol"))
        _, start_xyz, _ = read_mdl(start)
        atoms, xyz, charges = read_vexa(result)
        if len(atoms) != len(ref_atoms):
            print(f"| {name} | | | atom count {len(atoms)} != {len(ref_atoms)} | | | | |")
            failures += 1
            continue
        rigid = is_rigid(ref_atoms, bonds)
        b0, a0, h0 = compare(ref_atoms, start_xyz, ref_xyz, bonds)
        b1, a1, h1 = compare(ref_atoms, xyz, ref_xyz, bonds)
        ref_charges = read_charges(os.path.join(args.data, name + ".mmff.charges"))
        q1 = max(abs(q - r) for q, r in zip(charges, ref_charges))
        missed = []
        if q1 > GOAL_CHARGE:
            missed.append("charge")
        if b1 > GOAL_BOND:
            missed.append("bond")
        if a1 > GOAL_ANGLE:
            missed.append("angle")
        if rigid and h1 > GOAL_HEAVY:
            missed.append("heavy")
        failures += bool(missed)
        print(f"| {name} | {'yes' if rigid else 'no'} | {cycles} | {b0:.3f} / {b1:.3f} | {a0:.2f} / {a1:.2f} "
              f"| {h0:.3f} / {h1:.3f} | {q1:.3f} | {'met' if not missed else 'missed: ' + ', '.join(missed)} |")
    print(f"\n{len(names) - failures} of {len(names)} molecules meet the goals "
          f"(bond <= {GOAL_BOND} A, angle <= {GOAL_ANGLE} deg, heavy atoms <= {GOAL_HEAVY} A for rigid ones, "
          f"every charge within {GOAL_CHARGE} e of MMFF94's).")
    return 0


if __name__ == "__main__":
    sys.exit(main())
