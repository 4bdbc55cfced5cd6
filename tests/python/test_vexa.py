"""The vexa module: reading, calculating, drawing, writing and pickling models."""

import _thread
import math
import os
import pickle
import subprocess
import sys
import threading
import time

import numpy as np
import pytest
from rdkit import Chem

import vexa

DATA = os.environ["VEXA_TEST_DATA"]
CLI = os.environ["VEXA_CLI"]


def mol(name):
    return os.path.join(DATA, "mol", name)


def rdkit_mol(path):
    return Chem.MolFromMolFile(path, removeHs=False, sanitize=False)


def bond_lengths(xyz, bonds):
    return np.array([np.linalg.norm(xyz[i] - xyz[j]) for i, j, _ in bonds])


def test_a_molecule_is_read_as_its_file_states_it():
    model = vexa.read(mol("caffeine.start.mol"))
    ref = rdkit_mol(mol("caffeine.start.mol"))
    assert len(model) == ref.GetNumAtoms() == 24
    assert model.elements == [a.GetSymbol() for a in ref.GetAtoms()]
    np.testing.assert_allclose(model.positions, ref.GetConformer().GetPositions(), atol=1e-4)
    expected = {(min(b.GetBeginAtomIdx(), b.GetEndAtomIdx()), max(b.GetBeginAtomIdx(), b.GetEndAtomIdx()),
                 int(b.GetBondTypeAsDouble())) for b in ref.GetBonds()}
    assert {(min(i, j), max(i, j), order) for i, j, order in model.bonds} == expected
    assert model.positions.dtype == np.float64 and model.positions.shape == (24, 3)


@pytest.mark.parametrize("name", ["caffeine", "ala_dipeptide", "styrene"])
def test_minimising_comes_to_the_mmff94_geometry(name):
    model = vexa.read(mol(name + ".start.mol"))
    reference = rdkit_mol(mol(name + ".mmff.mol")).GetConformer().GetPositions()
    energy = vexa.minimise(model)
    assert math.isfinite(energy)
    assert energy == pytest.approx(vexa.energy(model).total, abs=1e-6)
    difference = bond_lengths(model.positions, model.bonds) - bond_lengths(reference, model.bonds)
    assert np.abs(difference).mean() < 0.02 and np.abs(difference).max() < 0.06
    # Minimised again, the model stays where it is.
    assert vexa.minimise(model) == pytest.approx(energy, abs=0.05)


def test_a_model_is_written_in_the_format_its_name_asks_for(tmp_path):
    model = vexa.read(mol("caffeine.start.mol"))
    vexa.minimise(model)
    model.write(str(tmp_path / "caffeine.sdf"))
    back = Chem.MolFromMolFile(str(tmp_path / "caffeine.sdf"), removeHs=False)
    assert Chem.MolToSmiles(Chem.RemoveHs(back)) == Chem.MolToSmiles(
        Chem.RemoveHs(Chem.MolFromMolFile(mol("caffeine.mmff.mol"))))
    np.testing.assert_allclose(back.GetConformer().GetPositions(), model.positions, atol=1e-4)
    model.write(str(tmp_path / "caffeine.pdb"))
    assert len(vexa.read(str(tmp_path / "caffeine.pdb"))) == 24
    with pytest.raises(ValueError, match="unknown format"):
        model.write(str(tmp_path / "caffeine.doc"))
    with pytest.raises(OSError, match="cannot write"):
        model.write(str(tmp_path / "no-such-folder" / "caffeine.mol"))


def test_positions_and_charges_are_assignable():
    model = vexa.read(mol("ethane.start.mol"))
    moved = model.positions + [1.0, -2.0, 0.5]
    model.positions = moved
    np.testing.assert_array_equal(model.positions, moved)
    model.charges = np.arange(8) * 0.01
    np.testing.assert_array_equal(model.charges, np.arange(8) * 0.01)
    for bad in (np.zeros((7, 3)), np.zeros((8, 2)), np.full((8, 3), np.nan)):
        with pytest.raises(ValueError):
            model.positions = bad
    np.testing.assert_array_equal(model.positions, moved)


@pytest.mark.parametrize("name, charge", [("acetate", -1), ("glycine_zwitterion", 0), ("caffeine", 0),
                                          ("propanoate", -1)])
def test_charges_sum_to_the_molecules_charge(name, charge):
    model = vexa.read(mol(name + ".start.mol"))
    vexa.assign_charges(model)
    assert model.charges.sum() == pytest.approx(charge, abs=1e-6)
    assert np.abs(model.charges).max() > 0.1


def test_the_surface_estimate_is_repeatable_with_a_seed():
    model = vexa.read(mol("benzene.start.mol"))
    first = vexa.surface(model, samples=20000, seed=7)
    assert first == vexa.surface(model, samples=20000, seed=7)
    assert first.area_error > 0 and first.volume_error > 0
    # Benzene's van der Waals volume is about 80 cubic angstroms; the solvent-accessible
    # surface is larger than the van der Waals one.
    assert 60 < first.volume < 110
    assert vexa.surface(model, samples=20000, seed=7, probe=1.4).area > first.area + 50
    with pytest.raises(ValueError):
        vexa.surface(model, samples=0)


def test_a_picture_shows_the_model():
    model = vexa.read(mol("caffeine.start.mol"))
    picture = vexa.render(model, size=(200, 120))
    assert picture.shape == (120, 200, 3) and picture.dtype == np.uint8
    background = picture[0, 0]
    drawn = np.any(picture != background, axis=2)
    assert 0.05 < drawn.mean() < 0.9  # atoms fill part of the picture
    rows, cols = np.nonzero(drawn)
    assert abs((rows.min() + rows.max()) / 2 - 60) < 15  # fitted in the middle
    assert not np.array_equal(vexa.render(model, size=(200, 120), style="space-filling"), picture)
    png = model._repr_png_()
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    assert int.from_bytes(png[16:20], "big") == 480 and int.from_bytes(png[20:24], "big") == 360
    with pytest.raises(ValueError, match="unknown style"):
        vexa.render(model, style="cartoon")
    with pytest.raises(ValueError):
        vexa.render(model, size=(0, 10))


def test_peptides_and_smiles_build_as_vexa_cli_builds_them(tmp_path):
    peptide = vexa.build_peptide("ACDW", structure="antiparallel")
    subprocess.run([CLI, "build-peptide", "ACDW", "--structure", "antiparallel", "-o",
                    str(tmp_path / "p.mol")], check=True, capture_output=True)
    written = vexa.read(str(tmp_path / "p.mol"))
    assert peptide.elements == written.elements and len(peptide.bonds) == len(written.bonds)
    np.testing.assert_allclose(peptide.positions, written.positions, atol=1e-3)
    assert len(vexa.build_peptide("GG", structure=(-60.0, -45.0))) > 0

    ethanol = vexa.from_smiles("CCO")
    assert sorted(ethanol.elements) == sorted("CCOHHHHHH")
    assert len(ethanol.bonds) == 8
    with pytest.raises(ValueError, match="cannot build the SMILES"):
        vexa.from_smiles("C1CC(")
    with pytest.raises(ValueError, match="one-letter code"):
        vexa.build_peptide("AXB1")
    with pytest.raises(ValueError, match="structure takes"):
        vexa.build_peptide("AA", structure="helix")


def test_superpose_and_dock_move_the_molecules():
    model = vexa.read(mol("dimer.mol"))
    assert vexa.superpose(model, [(0, 3), (1, 4), (2, 5)]) < 0.05
    model = vexa.read(mol("dimer.mol"))
    vexa.assign_charges(model)
    docked = vexa.dock(model)
    assert docked.cycles >= 1 and docked.vdw + docked.charge < 0
    oxygens = model.positions[[0, 3]]
    assert np.linalg.norm(oxygens[0] - oxygens[1]) < 4.0  # the waters came together
    with pytest.raises(IndexError, match="no atom 6"):
        vexa.superpose(model, [(0, 6)])
    with pytest.raises(ValueError, match="at least two molecules"):
        vexa.dock(vexa.read(mol("water.mol")))


def test_records_come_in_order_as_vexa_cli_counts_them():
    path = mol("three.sdf")
    titles = [m.title for m in vexa.records(path)]
    info = subprocess.run([CLI, "info", path], check=True, capture_output=True, text=True).stdout
    assert f"Records: {len(titles)} molecules" in info
    assert titles == [vexa.read(path, record=k).title for k in range(1, len(titles) + 1)]
    with pytest.raises(IndexError, match="there is no record 4"):
        vexa.read(path, record=4)


def test_several_models_are_written_into_one_file(tmp_path):
    models = list(vexa.records(mol("three.sdf")))
    vexa.write(models, str(tmp_path / "all.sdf"))
    back = list(vexa.records(str(tmp_path / "all.sdf")))
    assert [m.elements for m in back] == [m.elements for m in models]
    with pytest.raises(ValueError, match="several models"):
        vexa.write(models, str(tmp_path / "all.mol"))


def test_a_pickled_model_comes_back_exactly():
    model = vexa.read(mol("glycine_zwitterion.start.mol"))
    vexa.assign_charges(model)
    model.positions = model.positions + 1.0 / 3.0  # more digits than a model file keeps
    model.title = "zwitterion"
    back = pickle.loads(pickle.dumps(model))
    np.testing.assert_array_equal(back.positions, model.positions)
    np.testing.assert_array_equal(back.charges, model.charges)
    assert back.elements == model.elements and back.bonds == model.bonds and back.title == "zwitterion"
    assert vexa.minimise(back) == vexa.minimise(model.copy())
    state = list(model.__getstate__())
    state[4] = state[4][:-3]  # one atom's coordinates short
    with pytest.raises(ValueError, match="do not match"):
        vexa.Model.__new__(vexa.Model).__setstate__(tuple(state))


@pytest.mark.parametrize("call, error, message", [
    (lambda: vexa.read("/no/such/file.mol"), OSError, "cannot read"),
    (lambda: vexa.read(mol("water.mol"), record=0), ValueError, "from 1"),
    (lambda: vexa.minimise(vexa.read(mol("water.mol")), method="newton"), ValueError, "method takes"),
    (lambda: vexa.minimise(vexa.Model()), ValueError, "no bonds"),
    (lambda: vexa.minimise(vexa.read(mol("water.mol")), max_cycles=-1), ValueError, "max_cycles"),
])
def test_errors_raise_with_vexas_message(call, error, message):
    with pytest.raises(error, match=message):
        call()


@pytest.mark.parametrize("name, content, error, message", [
    ("junk.pdb", b"\x00\xff" * 100, ValueError, "No atom records"),
    ("junk.sdf", b"nonsense\n" * 5, OSError, "invalid number"),
    ("empty.cif", b"", ValueError, "no data block"),
    ("junk.xyz", b"3\n\nC 0 0\n", OSError, "invalid number"),
])
def test_files_that_are_not_models_raise_with_the_reason(tmp_path, name, content, error, message):
    (tmp_path / name).write_bytes(content)
    with pytest.raises(error, match=message):
        vexa.read(str(tmp_path / name))


def test_threads_run_at_once_and_give_the_serial_answers():
    names = ["caffeine", "styrene", "ala_dipeptide", "alanine"]
    serial = [vexa.minimise(vexa.read(mol(n + ".start.mol"))) for n in names]
    results = [None] * len(names)

    def work(k):
        results[k] = vexa.minimise(vexa.read(mol(names[k] + ".start.mol")))

    threads = [threading.Thread(target=work, args=(k,)) for k in range(len(names))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == serial


def test_the_tour_example_runs(tmp_path):
    tour = os.path.join(os.environ["VEXA_EXAMPLES"], "tour.py")
    run = subprocess.run([sys.executable, tour, str(tmp_path)], capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    assert "total charge 0.0" in run.stdout
    assert [m.title for m in vexa.records(str(tmp_path / "tour.sdf"))] == ["tour", "tour"]
    assert len(vexa.read(str(tmp_path / "helix.pdb"))) == len(vexa.build_peptide("ACDEFGHIK"))


def test_ctrl_c_stops_a_minimisation_and_leaves_the_model_as_it_was():
    model = vexa.read(os.path.join(DATA, "pdb", "1ubq.pdb"))
    before = model.positions
    # The one-move search takes seconds a cycle on a protein; Ctrl-C comes at once.
    threading.Timer(0.1, _thread.interrupt_main).start()
    with pytest.raises(KeyboardInterrupt):
        vexa.minimise(model, method="search")
    np.testing.assert_array_equal(model.positions, before)


def test_a_model_read_while_another_thread_minimises_it_waits_for_the_result():
    model = vexa.read(os.path.join(DATA, "pdb", "1ubq.pdb"))
    before = model.positions
    worker = threading.Thread(target=vexa.minimise, args=(model,), kwargs={"method": "search", "max_cycles": 1})
    worker.start()
    time.sleep(0.2)  # the minimisation holds the model, and looks for Ctrl-C as it goes
    during = model.positions
    worker.join()
    np.testing.assert_array_equal(during, model.positions)
    assert not np.array_equal(during, before)
