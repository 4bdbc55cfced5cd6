// The peptide builder's tree (offscreen): composing a chain by the add commands and by
// drops, moving and deleting nodes, user-defined structure types and the residue captions.

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "edit/peptide.h"
#include "support/scriptedhost.h"
#include "ui/peptidebuilder.h"
#include "ui/peptidedlg.h"

namespace {

// The chain as "phi:residues" per structure node, the residues by one-letter code.
QString Describe(const TPeptideBuilder& builder) {
  // Only phi and the residues are shown, so psi needs a check of its own. A structure without
  // residues still gives a segment, which ends at its colon: "-57:AG -49:" is a helix of two
  // residues followed by an empty node.
  QStringList segments;
  for (const TPeptideSegment& segment : builder.Chain()) {
    QString residues;
    for (int code : segment.Codes) residues += QChar(ResidueKind(code).One);
    segments.append(QString("%1:%2").arg(segment.Phi).arg(residues));
  }
  return segments.join(' ');
}

int Code(char letter) { return ResidueCodeOfLetter(letter); }

}  // namespace

// Qt Test runs init before every slot and every data row, so each starts from a fresh builder and
// can't rely on what an earlier one left in the tree.
class TPeptideBuilderTest : public QObject {
  Q_OBJECT

  TScriptedHost Host;
  // Declared after Host, so it is destroyed first: the builder is constructed on Host and reports
  // its messages there.
  std::unique_ptr<TPeptideBuilder> B;

  // Alpha helix with Ala, Gly; antiparallel sheet with Trp.
  void Compose() {
    // The order matters, as a residue goes into the structure being worked on. Adding Ala makes it
    // the current node, and Gly still lands in the same helix, after it. Describe gives "-57:AG
    // -139:W", the starting point that the drop and delete tests spell out.
    B->AddStructure(0);
    B->AddResidue(Code('A'));
    B->AddResidue(Code('G'));
    B->AddStructure(2);
    B->AddResidue(Code('W'));
  }
  // Both indexes count from 0, and a residue of -1 means the structure node itself. The indexes
  // are positions at the time of the call: after a move or a deletion the same numbers may reach
  // another node.
  QTreeWidgetItem* Node(int structure, int residue = -1) {
    QTreeWidgetItem* node = B->Root->child(structure);
    return residue < 0 ? node : node->child(residue);
  }

 private slots:
  void init() {
    Host = TScriptedHost();
    // This flag is a global that outlives the builder, and residueCaptions sets it to true.
    // Resetting it before the builder is made keeps the "Gly" style captions the other tests
    // expect.
    ShowOneLetterCodes = false;
    B = std::make_unique<TPeptideBuilder>(Host);
  }

  void addCommandsBuildTheChainInOrder() {
    QCOMPARE(B->Groups->count(), 5);
    QCOMPARE(B->Acids->count(), 20);
    QCOMPARE(B->Root->text(0), QString("Peptide"));
    // With no structure in the tree there is nowhere to put a residue: the call must leave a
    // message and add no node.
    B->AddResidue(Code('A'));
    QCOMPARE(Host.Messages.back().Text, std::string("Select a peptide type first!"));
    QCOMPARE(B->Root->childCount(), 0);
    Compose();
    QCOMPARE(Describe(*B), QString("-57:AG -139:W"));
    QCOMPARE(B->Chain()[1].Psi, 135.0f);
    QCOMPARE(B->PeptideChain->currentItem(), Node(1, 0));  // the last node added
    QCOMPARE(Node(0, 1)->text(0), QString("Gly"));
    // The current node is the Trp residue here, yet the command appends the structure at the end.
    // A drop of a structure on a residue, by contrast, does nothing.
    B->AddStructure(1);  // an empty node: a segment without residues
    QCOMPARE(Describe(*B), QString("-57:AG -139:W -49:"));
  }

  // Drops from the lists and within the tree, each on the composed chain.
  void dropsFollowTheirRules_data() {
    QTest::addColumn<QString>("drop");
    QTest::addColumn<QString>("chain");
    QTest::addColumn<QString>("message");
    QTest::newRow("structure on structure: after it") << "s1>0"
                                                      << "-57:AG -49: -139:W"
                                                      << "";
    QTest::newRow("structure on the root: last") << "s1>root"
                                                 << "-57:AG -139:W -49:"
                                                 << "";
    QTest::newRow("structure on a residue: nothing") << "s1>0.0"
                                                     << "-57:AG -139:W"
                                                     << "";
    // A new residue dropped on a structure goes last, while a residue moved within the tree onto a
    // structure goes first: compare "AGC" here with "GW" in the move row below.
    QTest::newRow("residue on structure: its last") << "rC>0"
                                                    << "-57:AGC -139:W"
                                                    << "";
    QTest::newRow("residue on residue: after it") << "rC>0.0"
                                                  << "-57:ACG -139:W"
                                                  << "";
    QTest::newRow("residue on the root: refused") << "rC>root"
                                                  << "-57:AG -139:W"
                                                  << "You must select a structure before adding a residue!";
    QTest::newRow("move residue onto structure: its first") << "m0.1>1"
                                                            << "-57:A -139:GW"
                                                            << "";
    // Trp was the only residue of its structure. The emptied node stays in the chain, hence the
    // bare "-139:".
    QTest::newRow("move residue onto residue: after it") << "m1.0>0.0"
                                                         << "-57:AWG -139:"
                                                         << "";
    QTest::newRow("move structure onto structure: with its residues") << "m0>1"
                                                                      << "-139:W -57:AG"
                                                                      << "";
    QTest::newRow("move structure onto residue: nothing") << "m0>1.0"
                                                          << "-57:AG -139:W"
                                                          << "";
    QTest::newRow("move onto the root: nothing") << "m0.0>root"
                                                 << "-57:AG -139:W"
                                                 << "";
    QTest::newRow("move onto itself: nothing") << "m1>1"
                                               << "-57:AG -139:W"
                                               << "";
  }
  void dropsFollowTheirRules() {
    QFETCH(QString, drop);
    QFETCH(QString, chain);
    QFETCH(QString, message);
    Compose();
    // "<what>><where>": s<k> a structure type, r<letter> a residue, m<node> a tree node;
    // a node is "<structure>" or "<structure>.<residue>", or "root".
    auto node = [this](const QString& at) {
      if (at == "root") return B->Root;
      const QStringList parts = at.split('.');
      return Node(parts[0].toInt(), parts.size() > 1 ? parts[1].toInt() : -1);
    };
    // For "m0.1>1" this gives "0.1", the second residue of the first structure, and the target is
    // "1", the second structure.
    const QString what = drop.section('>', 0, 0).mid(1);
    QTreeWidgetItem* target = node(drop.section('>', 1));
    if (drop[0] == 's') B->DropStructure(what.toInt(), target);
    if (drop[0] == 'r') B->DropResidue(Code(what[0].toLatin1()), target);
    // Looked up before the move, because the move changes the positions that Node counts by. The
    // pointer is needed again afterwards, to check that this very item has become the current one.
    QTreeWidgetItem* moved = drop[0] == 'm' ? node(what) : nullptr;
    if (moved) B->MoveNode(moved, target);
    QCOMPARE(Describe(*B), chain);
    QCOMPARE(QString::fromStdString(Host.Messages.empty() ? "" : Host.Messages.back().Text), message);
    // Moves that change nothing are left out, told by the chain still being the composed one, so a
    // row whose move takes effect must expect a different chain.
    if (moved && chain != "-57:AG -139:W") QCOMPARE(B->PeptideChain->currentItem(), moved);
  }

  void deleteAndClearAll() {
    Compose();
    B->PeptideChain->setCurrentItem(B->Root);
    B->DeleteSelected();  // never the root
    QCOMPARE(Describe(*B), QString("-57:AG -139:W"));
    // Ala, the first residue, goes alone and its structure stays.
    B->PeptideChain->setCurrentItem(Node(0, 0));
    B->DeleteSelected();
    QCOMPARE(Describe(*B), QString("-57:G -139:W"));
    B->PeptideChain->setCurrentItem(Node(0));
    B->DeleteSelected();  // with its residues
    QCOMPARE(Describe(*B), QString("-139:W"));
    // The root survives this too: it has no children left but remains the one top-level item.
    B->ClearAll();
    QCOMPARE(B->Root->childCount(), 0);
    QCOMPARE(B->PeptideChain->topLevelItemCount(), 1);
  }

  void newStructureTypes_data() {
    QTest::addColumn<QString>("phi");
    QTest::addColumn<QString>("psi");
    QTest::addColumn<bool>("added");
    // The rows bracket the limit without fixing it: 400 is accepted and 500 refused.
    QTest::newRow("any number, even 400") << "400"
                                          << "-40.5" << true;
    QTest::newRow("blanks around a number") << " -60 "
                                            << "-45" << true;
    QTest::newRow("500 is no angle") << "-60"
                                     << "500" << false;
    QTest::newRow("text is no angle") << "left"
                                      << "-45" << false;
    QTest::newRow("empty is no angle") << ""
                                       << "-45" << false;
  }
  void newStructureTypes() {
    QFETCH(QString, phi);
    QFETCH(QString, psi);
    QFETCH(bool, added);
    // Stands in for the dialog that asks for the type, and returning true means it was accepted.
    // The angles are passed on as raw text, so the builder itself has to judge them. It must be
    // set before the button is clicked.
    B->AskStructureType = [&](QWidget*, TNewStructureType& type) {
      type = {"Mine", phi, psi};
      return true;
    };
    // The button is found by its caption. If no button matches, nothing is clicked and the checks
    // below fail for accepted and refused rows alike.
    for (QPushButton* button : B->findChildren<QPushButton*>())
      if (button->text() == "Add new structure type") button->click();
    QCOMPARE(B->Groups->count(), added ? 6 : 5);
    // An accepted type leaves no message, a refused one must leave one.
    QCOMPARE(Host.Messages.empty(), added);
    if (!added) {
      QCOMPARE(Host.Messages.back().Text, std::string("Invalid angle!"));
      return;
    }
    // The new type follows the five built-in ones, at index 5. Its caption keeps the angles as
    // typed, blanks included, while toFloat below ignores the blanks around " -60 ".
    QCOMPARE(B->Groups->item(5)->text(), "Mine " + phi + " " + psi);
    B->AddStructure(5);
    QCOMPARE(B->Chain()[0].Phi, phi.toFloat());
    QCOMPARE(B->Chain()[0].Psi, psi.toFloat());
  }

  // The captions switch at once, in the list and the tree, and the switch is the one the
  // residue dialog follows; the radio buttons show the flag whenever the builder is shown.
  void residueCaptions() {
    Compose();
    // Clicking the button, rather than setting the flag, tests that the choice reaches the flag,
    // the list and the tree together.
    B->codetyperg->buttons()[0]->click();  // "Single character"
    QVERIFY(ShowOneLetterCodes);
    QCOMPARE(B->Acids->item(0)->text(), QString("A"));
    QCOMPARE(Node(1, 0)->text(0), QString("W"));
    QCOMPARE(ResidueCaption(Code('H')), QString("H"));
    B->codetyperg->buttons()[1]->click();
    QCOMPARE(B->Acids->item(19)->text(), QString("His"));
    QCOMPARE(Node(0, 1)->text(0), QString("Gly"));
    // Setting the flag directly doesn't touch the radio buttons or the captions, so show() has to
    // bring both into line with it.
    ShowOneLetterCodes = true;  // as "Select residue type" may leave it
    B->show();
    QCOMPARE(B->codetyperg->checkedButton()->text(), QString("Single character"));
    QCOMPARE(B->Acids->item(6)->text(), QString("G"));
    B->hide();
  }

  // "Peptide from sequence": a letter that is no amino acid's keeps the dialog open and
  // says which; an empty sequence asks for one; a good one is taken.
  void sequenceDialogKeepsABadSequence() {
    struct TTry {
      QString Text, Problem;
    };
    // Positions in the message count from 1: the X of "ACDXF" is character 4. A sequence of blanks
    // counts as empty.
    const TTry tries[] = {
        {"ACDXF", "\"X\" (character 4)"}, {"AC1", "\"1\" (character 3)"}, {"  ", "one-letter"}};
    QStringList shown;
    bool stayedOpen = true;
    // Queued before the call below, which blocks while its modal dialog is open. The timer fires
    // inside the dialog's own event loop, when the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      auto* sequence = dialog->findChild<QLineEdit*>("sequence");
      auto* problem = dialog->findChild<QLabel*>("sequenceProblem");
      auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
      for (const TTry& t : tries) {
        sequence->setText(t.Text);
        ok->click();
        // One closing is enough to turn this false for good. The results are collected here and
        // compared after the dialog has returned, because a failed check inside the lambda would
        // leave only the lambda.
        stayedOpen &= dialog->isVisible();
        shown.append(problem->isVisible() ? problem->text() : QString());
      }
      // Lower case is accepted, and the request returns it as typed. This last OK closes the
      // dialog and lets the blocked call return.
      sequence->setText("acd");
      ok->click();
    });
    TPeptideRequest request;
    QVERIFY(AskPeptideSequence(nullptr, request));
    QVERIFY(stayedOpen);
    // Checked first, since the loop below indexes three entries.
    QCOMPARE(shown.size(), 3);
    for (int k = 0; k < 3; ++k) QVERIFY2(shown[k].contains(tries[k].Problem), qPrintable(shown[k]));
    QCOMPARE(request.Sequence, QString("acd"));
  }
};

// Supplies main with the application object that the widgets need, then runs the slots of this
// class.
QTEST_MAIN(TPeptideBuilderTest)
#include "peptide_qtest.moc"
