#pragma once
// Writing a minimiser's result into a model's atoms: the editing half of a minimisation,
// kept out of the minimiser, which works on its own copy of the atoms and never changes a
// model.

class TAtoms;
class TMinimiser;

// Appends every minimiser atom and bond to model as new records (flags 0, automatic bond
// orders), then sets every atom's DrawIndex to its own number.
void AppendMinimisedAtoms(TAtoms& model, const TMinimiser& result);

// Writes coordinates and charges back into the model atoms the minimiser atoms were made
// from; the model must not have been renumbered since the minimiser's Setup. Atom types,
// bonds and everything else of the model stay as they are.
void WriteMinimisedAtoms(TAtoms& model, const TMinimiser& result);
