# %% [markdown]
# # A tour of Vexa from Python
#
# Cells in the percent format: open this file in Jupyter (with jupytext), VS Code or
# Spyder and run it cell by cell, or run it whole with `python3 examples/tour.py`.
# Set `PYTHONPATH=build/release/python` (after `./run` or `scripts/build release`) so that
# `import vexa` finds the module.

# %%
import os
import sys

import numpy as np
import vexa

here = os.path.dirname(os.path.abspath(__file__))
caffeine_file = os.path.join(here, "..", "data", "examples", "caffeine.mol")
out = sys.argv[1] if len(sys.argv) > 1 else "."

# %% [markdown]
# Read a model: coordinates, elements and bonds (atoms from 0). In a notebook the model
# shows itself as a picture.

# %%
caffeine = vexa.read(caffeine_file)
print(caffeine, caffeine.elements[:5], caffeine.bonds[:3])
caffeine

# %% [markdown]
# Charges from the force field's bond increments, then a minimisation; the coordinates
# change in place and the final energy (kcal/mol) comes back.

# %%
vexa.assign_charges(caffeine)
print("total charge", round(caffeine.charges.sum(), 6))
before = caffeine.positions
energy = vexa.minimise(caffeine)
print(f"energy {energy:.3f} kcal/mol; atoms moved up to "
      f"{np.linalg.norm(caffeine.positions - before, axis=1).max():.3f} A")
print(vexa.energy(caffeine))

# %% [markdown]
# Surface area and volume by Monte Carlo sampling; a seed makes them repeatable.

# %%
print(vexa.surface(caffeine, samples=20000, seed=1, probe=1.4))

# %% [markdown]
# Build a peptide and a molecule from SMILES, draw one, and write them.

# %%
helix = vexa.build_peptide("ACDEFGHIK", structure="alpha")
aspirin = vexa.from_smiles("CC(=O)Oc1ccccc1C(=O)O")
picture = vexa.render(helix, size=(320, 240), style="ball-and-stick")
print("picture", picture.shape, picture.dtype)
vexa.write([caffeine, aspirin], os.path.join(out, "tour.sdf"))
helix.write(os.path.join(out, "helix.pdb"))
print("wrote tour.sdf and helix.pdb")
