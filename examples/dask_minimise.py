#!/usr/bin/env python3
"""Minimise every molecule of an SD file on a Dask cluster.

    python3 examples/dask_minimise.py IN.sdf OUT.sdf                 # a local cluster
    python3 examples/dask_minimise.py IN.sdf OUT.sdf --workers 4     # of 4 processes
    python3 examples/dask_minimise.py IN.sdf OUT.sdf --scheduler tcp://host:8786

Without --scheduler a local cluster of worker processes (one thread each) is started on
this machine; with it the cluster that scheduler runs is used, whatever machines its
workers are on (every worker must be able to import vexa). Each molecule is typed,
charged and minimised with Vexa's force field on a worker; the results are written to
OUT in the input's order, and one line per molecule is printed: its number, its energy
in kcal/mol and its title.
"""

import argparse
import sys

import vexa
from dask.distributed import Client, LocalCluster


def minimise(model):
    """One molecule's job: charges, then minimisation. Runs on a worker."""
    vexa.assign_charges(model)
    energy = vexa.minimise(model)
    return model, energy


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("input", help="an SD file (or any file Vexa reads)")
    parser.add_argument("output", help="the minimised molecules: .sdf, .pdb, .cif or .xyz")
    parser.add_argument("--scheduler", help="the address of a running Dask scheduler")
    parser.add_argument("--workers", type=int, default=None, help="local worker processes (default: one a core)")
    args = parser.parse_args(argv)

    cluster = None
    if not args.scheduler:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
    with Client(args.scheduler or cluster) as client:
        models = list(vexa.records(args.input))
        # Models pickle: each goes to a worker and comes back minimised.
        results = client.gather(client.map(minimise, models, pure=False))
    if cluster:
        cluster.close()
    vexa.write([model for model, _ in results], args.output)
    for k, (model, energy) in enumerate(results, 1):
        print(f"{k}\t{energy!r}\t{model.title}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
