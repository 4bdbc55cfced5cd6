"""examples/dask_minimise.py on a local cluster of two worker processes gives exactly the
answers of a serial loop."""

import os
import subprocess
import sys

import vexa

DATA = os.environ["VEXA_TEST_DATA"]
EXAMPLE = os.path.join(os.environ["VEXA_EXAMPLES"], "dask_minimise.py")
NAMES = ["caffeine", "styrene", "ala_dipeptide", "alanine", "acetate", "glycine_zwitterion", "pyridine",
         "thiazole", "dimethyl_methylphosphonate", "n_methylacetamide"]


def test_a_two_process_cluster_gives_the_serial_energies(tmp_path):
    library = str(tmp_path / "ten.sdf")
    vexa.write([vexa.read(os.path.join(DATA, "mol", n + ".start.mol")) for n in NAMES], library)

    serial = []
    for model in vexa.records(library):
        vexa.assign_charges(model)
        serial.append(vexa.minimise(model))

    out = str(tmp_path / "minimised.sdf")
    run = subprocess.run([sys.executable, EXAMPLE, library, out, "--workers", "2"], capture_output=True,
                         text=True, timeout=600)
    assert run.returncode == 0, run.stderr
    lines = [line.split("\t") for line in run.stdout.splitlines()]
    assert [int(k) for k, _, _ in lines] == list(range(1, 11))
    assert [float(e) for _, e, _ in lines] == serial
    minimised = list(vexa.records(out))
    assert [m.elements for m in minimised] == [m.elements for m in vexa.records(library)]
