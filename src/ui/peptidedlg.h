#pragma once
// "Peptide from sequence": a one-letter amino-acid sequence and the secondary structure it
// is built in (one of the predefined types, or phi and psi of the user's).

#include <QString>

class QWidget;

struct TPeptideRequest {
  QString Sequence;
  float Phi = -57, Psi = -47;  // degrees
};

// Shows the dialog; false on Cancel. The request holds the last answer on entry.
bool AskPeptideSequence(QWidget* parent, TPeptideRequest& request);
