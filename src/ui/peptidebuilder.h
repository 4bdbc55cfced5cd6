#pragma once
// The "Peptide Builder": the user composes a chain of secondary-structure segments, each
// holding its residues, in a tree (root "Peptide", structure nodes, residue nodes) from a
// list of structure types and a list of the twenty residues: by double-click, by the add
// buttons, or by dragging from a list onto the tree and within it. The frame keeps one
// builder for the program's run, so the tree and the user's own structure types stay
// from one peptide to the next.

#include <QDialog>
#include <functional>
#include <vector>

#include "edit/peptide.h"

class QButtonGroup;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;
class THost;

// What "Define new structure type" returns: the name and the two angles as typed.
struct TNewStructureType {
  QString Name, Phi, Psi;
};
// Shows "Define new structure type"; false on Cancel.
bool AskNewStructureType(QWidget* parent, TNewStructureType& type);

class TPeptideBuilder : public QDialog {
  Q_OBJECT
 public:
  // host shows the builder's messages.
  explicit TPeptideBuilder(THost& host, QWidget* parent = nullptr);

  // The chain as composed: each structure node's angles with its residues' codes, in order.
  std::vector<TPeptideSegment> Chain() const;

  // What the buttons, double-clicks, drops and the tree's menu do. The node a command
  // adds becomes the tree's current node.
  // Appends structure type k of Groups to the root.
  void AddStructure(int k);
  // Appends a residue to the last structure node ("Select a peptide type first!" without one).
  void AddResidue(int code);
  // A structure type or residue dropped on a node of the tree (null: the root).
  void DropStructure(int k, QTreeWidgetItem* target);
  void DropResidue(int code, QTreeWidgetItem* target);
  // A node dragged within the tree onto target: after a node of its own level, or a
  // residue to the front of a structure; any other drop leaves the tree as it was.
  void MoveNode(QTreeWidgetItem* node, QTreeWidgetItem* target);
  void DeleteSelected();  // the current node with its residues; never the root
  void ClearAll();
  // Appends a structure type from the texts the user typed; false, with "Invalid angle!",
  // when either angle is not a number.
  bool AddStructureType(const TNewStructureType& type);
  // Captions the residues of the list and the tree by one-letter or three-letter codes.
  void SetOneLetterCodes(bool one);

  QTreeWidget* PeptideChain;
  QTreeWidgetItem* Root;
  QListWidget* Groups;  // the structure types
  QListWidget* Acids;   // the residues, code k in row k - 1
  QButtonGroup* codetyperg;
  // "Add new structure type" asks through this (the dialog unless a test replaces it).
  std::function<bool(QWidget* parent, TNewStructureType& type)> AskStructureType = AskNewStructureType;

 protected:
  void showEvent(QShowEvent* event) override;
  // The tree's drops: decided here, from where the drag began and the node under it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTreeWidgetItem* NewStructureNode(int k);
  QTreeWidgetItem* NewResidueNode(int code);
  void MakeCurrent(QTreeWidgetItem* node);
  void ShowMenu(const QPoint& at);

  THost& Host;
  std::vector<TStructureType> Types;  // the predefined ones, then the user's
};
