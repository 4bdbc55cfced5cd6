"""Vexa's models and calculations from Python.

Atoms are numbered from 0. Errors raise ValueError (bad input), IndexError (an atom or
record that is not there), OSError (a file that cannot be read or written) with Vexa's
message. Long calls release the GIL; a model is locked while a call works on it.
"""

from typing import Iterator, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

__version__: str

class Model:
    """A molecular model: atoms with coordinates, elements, types and charges, and bonds."""

    def __init__(self) -> None: ...
    def __len__(self) -> int: ...
    @property
    def positions(self) -> npt.NDArray[np.float64]:
        """Coordinates in angstroms, shape (n, 3); a copy: assign a whole array to move atoms."""
    @positions.setter
    def positions(self, xyz: npt.ArrayLike) -> None: ...
    @property
    def charges(self) -> npt.NDArray[np.float64]:
        """Partial charges in electrons, shape (n,)."""
    @charges.setter
    def charges(self, q: npt.ArrayLike) -> None: ...
    @property
    def elements(self) -> list[str]: ...
    @property
    def bonds(self) -> list[Tuple[int, int, int]]:
        """(i, j, order), atoms from 0, aromatic rings in Kekulé form."""
    title: str
    def write(self, path: str) -> None:
        """Writes the format the extension names: .mol .sdf .sd .pdb .cif .mmcif .xyz (+ .gz)."""
    def copy(self) -> "Model": ...
    def _repr_png_(self) -> bytes: ...

class RecordIterator(Iterator[Model]):
    def __iter__(self) -> "RecordIterator": ...
    def __next__(self) -> Model: ...

class Energy(NamedTuple):
    bond: float
    angle: float
    torsion: float
    vdw: float
    charge: float
    total: float

class Surface(NamedTuple):
    area: float
    area_error: float
    volume: float
    volume_error: float

class Docking(NamedTuple):
    vdw: float
    charge: float
    cohesion: float
    cycles: int

def read(path: str, record: int = 1) -> Model: ...
def records(path: str) -> RecordIterator: ...
def minimise(model: Model, method: str = "auto", max_cycles: Optional[int] = None) -> float:
    """Minimises in place with Vexa's force field; the final energy in kcal/mol.

    Ctrl-C stops it after the cycle under way (KeyboardInterrupt) and leaves the model as it was.
    """
def energy(model: Model) -> Energy: ...
def assign_charges(model: Model) -> None: ...
def surface(model: Model, samples: int = 10000, seed: Optional[int] = None, probe: float = 0.0) -> Surface: ...
def superpose(model: Model, pairs: Sequence[Tuple[int, int]]) -> float: ...
def dock(model: Model, along: Optional[Tuple[int, int]] = None, cycles: Optional[int] = None) -> Docking: ...
def render(
    model: Model, size: Tuple[int, int] = (480, 360), style: str = "ball-and-stick", ribbons: bool = False
) -> npt.NDArray[np.uint8]:
    """The picture, shape (height, width, 3), red-green-blue."""
def build_peptide(sequence: str, structure: Union[str, Tuple[float, float]] = "alpha") -> Model: ...
def from_smiles(smiles: str) -> Model: ...
def write(models: Sequence[Model], path: str) -> None:
    """Several models in order in one file: .sdf .sd .pdb .cif .mmcif .xyz (+ .gz)."""
