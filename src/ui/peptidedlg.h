#pragma once
// "Peptide from sequence": a one-letter amino-acid sequence and the secondary structure it
// is built in (one of the predefined types, or phi and psi of the user's).

#include <QIcon>
#include <QString>

class QWidget;

struct TPeptideRequest {
  QString Sequence;
  float Phi = -57, Psi = -47;  // degrees
};

// Shows the dialog; false on Cancel. The request holds the last answer on entry.
bool AskPeptideSequence(QWidget* parent, TPeptideRequest& request);

// How residues are captioned in the residue lists, one-letter or three-letter codes: one
// choice for the program's run, shared by the peptide builder and "Select residue type".
extern bool ShowOneLetterCodes;
QString ResidueCaption(int code);  // code 1..20
// A disc with the residue's one-letter code, coloured by the kind of its side chain.
QIcon ResidueIcon(int code);

// "Select residue type": the twenty residues, captioned as ShowOneLetterCodes says. code
// is the residue chosen, 1..20; false on Cancel.
bool AskResidueType(QWidget* parent, int& code);
