// The model window's commands: file, edit, view, style and hydrogens menus, and the
// atom, fragment, bond and annotation pop-up menus.

#include <QCloseEvent>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QMdiSubWindow>
#include <QTimer>
#include <cmath>

#include <fmt/core.h>

#include "base/host.h"
#include "base/msgconst.h"
#include "document/modelcommands.h"
#include "document/openfile.h"
#include "document/snapshot.h"
#include "document/viewsettings.h"
#include "edit/edit.h"
#include "model/elemdata.h"
#include "ui/filedialog.h"
#include "ui/mainframe.h"
#include "ui/modelwindow.h"
#include "ui/pdbconvertdlg.h"
#include "ui/periodictable.h"
#include "ui/prefsdlg.h"
#include "ui/qtcanvas.h"

namespace {

// Offered by SaveAs. Qt splits the text at each ";;" into one entry of the dialog's type list, so
// an entry must keep its patterns in parentheses and itself contain no ";;".
const char* const SaveFilter =
    "Molecules (*.mol);;SD files for other programs (*.sdf *.sd);;PDB files (*.pdb);;"
    "PDBx/mmCIF files (*.cif *.mmcif);;XYZ files (*.xyz);;Fragments (*.frg);;Amino acids (*.ami);;All files "
    "(*)";

// An empty string means the user cancelled: value(0) also gives one for an empty list, where
// indexing would be out of range. AddMolecule and SaveAs both stop on it.
QString AskFileName(QWidget* parent, const QString& caption, const QString& filter, bool save) {
  QFileDialog dialog(parent, caption, QString(), filter);
  SetUpFileDialog(dialog, save);
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

bool AskAnnotationText(QWidget* parent, const QString& caption, QString& text) {
  bool ok = false;
  const QString answer = QInputDialog::getMultiLineText(parent, caption, QString(), text, &ok);
  if (ok) text = answer;
  return ok;
}

// QColorDialog reports a cancel as an invalid colour, so it is tested before the caller's colour
// is overwritten.
bool AskColour(QWidget* parent, QColor& colour) {
  const QColor answer = QColorDialog::getColor(colour, parent);
  if (!answer.isValid()) return false;
  colour = answer;
  return true;
}

bool AskFont(QWidget* parent, QFont& font) {
  bool ok = false;
  const QFont answer = QFontDialog::getFont(&ok, font, parent);
  if (ok) font = answer;
  return ok;
}

}  // namespace

// The functions are matched to TScreenDialogs by position, so this list has to follow the order in
// which that type takes them.
TScreenDialogs StandardDialogs() {
  return {AskAnnotationText, AskColour,      AskFont,           EditPreferencesDialog,
          AskFileName,       AskElement,     AskFuseRing,       RunPdbConvertDialog,
          AskPrintSetup,     AskPictureSize, AskRibbonsToDelete};
}

void TVEXAScreen::NewMolecule() { emit NewModelRequested(); }

void TVEXAScreen::AddMolecule() {
  const QString name = Dialogs.FileName(this, "Load Molecule", ModelOpenFilter, false);
  if (name.isEmpty()) return;
  // From a file of several molecules, the chosen ones are added, each beside the last.
  const std::string file = name.toStdString();
  const int count = CountModelRecords(file);
  // A file with one record, or where none was counted, is tried as record 1 without asking. An
  // empty choice from the list makes the loop do nothing, and the method returns with the model as
  // it was.
  const std::vector<int> records = count > 1 ? ChooseModelRecords(*Host, file, count) : std::vector<int>{1};
  bool added = false;
  for (int record : records) {
    TOpenOptions how;
    how.Record = record;
    how.FindBonds = Shared->Preferences.FindBondsInPdbFiles;
    how.BrookhavenFiles = Shared->Preferences.BrookhavenFiles;
    if (Dialogs.PdbOptions)
      how.PdbOptions = [this](TProtin& import) { return Dialogs.PdbOptions(this, *Host, import); };
    // The first failure ends the loop but keeps what came before. With records 2, 5 and 7 chosen
    // and 5 failing, 2 stays added, 7 is not tried, and the view is still refitted. The "::" picks
    // the global function.
    if (::OpenModelFile(Model, file, *Host, how) != orOpened) break;
    added = true;
  }
  if (!added) return;
  // The window keeps its caption and file: saving must not overwrite the added file. The
  // view is sized afresh so that both molecules are in sight.
  Changed(chModel);
  FitView();
  emit FileUsed(name);
}

// False covers both a cancelled question and a failed write; Save and SaveAs treat them alike and
// leave the model unmarked as saved. The question comes up only when there are hidden atoms.
bool TVEXAScreen::SaveTo(const QString& name) {
  // Hidden atoms stay out of a saved file unless the user keeps them.
  bool withHidden = false;
  if (const int hidden = HiddenAtomCount(Model); hidden > 0) {
    const TAnswer answer =
        Host->Ask("Save", fmt::format("{} hidden atoms will not be saved. Save them too?", hidden), true);
    if (answer == TAnswer::Cancel) return false;
    withHidden = answer == TAnswer::Yes;
  }
  return SaveModelAs(Model, name.toStdString(), *Host, withHidden);
}

bool TVEXAScreen::Save() {
  if (IsNew || FileName.isEmpty()) return SaveAs();
  if (!SaveTo(FileName)) return false;
  MarkSaved();
  return true;
}

bool TVEXAScreen::SaveAs() {
  const QString name = Dialogs.FileName(this, "Save Molecule", SaveFilter, true);
  // The window takes the new name only after the file has been written. A failed or cancelled save
  // therefore leaves FileName, the caption and IsNew as they were, and the next Save goes where it
  // would have gone before.
  if (name.isEmpty() || !SaveTo(name)) return false;
  FileName = name;
  setWindowTitle(name);
  IsNew = false;
  MarkSaved();
  emit FileUsed(name);
  return true;
}

void TVEXAScreen::CloseWindow() {
  // In the frame the window sits in a sub-window, which must close with it; closing the
  // model alone would leave the sub-window behind, empty.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
}

// Runs a long job with the window disabled. closeEvent reads RigidRunning to refuse a close
// meanwhile, so the flag must be set before run() and cleared before the delayed close, which
// would otherwise be refused again.
void TVEXAScreen::RunRigid(const std::function<void()>& run) {
  RigidRunning = true;
  RigidStopRequested = false;
  setEnabled(false);
  emit RigidRunStarted();
  run();
  RigidRunning = false;
  setEnabled(true);
  emit RigidRunEnded();
  // The zero timer puts the close off until control is back in the event loop, when this method
  // and its caller have finished with the window. That close passes through closeEvent again and
  // may still ask about unsaved changes.
  if (CloseWhenRunEnds)
    QTimer::singleShot(0, this, [this] { parentWidget() ? parentWidget()->close() : close(); });
}

void TVEXAScreen::closeEvent(QCloseEvent* event) {
  if (RigidRunning) {  // the run has the model on the stack: it closes the window once stopped
    RigidStopRequested = CloseWhenRunEnds = true;
    return event->ignore();
  }
  if (Modified) {
    const QString name = FileName.isEmpty() ? windowTitle() : QFileInfo(FileName).fileName();
    switch (Host->Ask("Vexa", ("Save the changes to \"" + name + "\"?").toStdString(), true)) {
      case TAnswer::Yes:
        // Save returns false when its file dialog is cancelled or the write fails; the window then
        // stays open, so the changes are not lost.
        if (!Save()) return event->ignore();
        break;
      case TAnswer::No:
        break;
      case TAnswer::Cancel:
        return event->ignore();
    }
  }
  event->accept();
}

void TVEXAScreen::TakeSnapshot() { Snapshot(Model, FileName.toStdString(), *Host); }

void TVEXAScreen::RewindToSnapshot() {
  // A false result is taken to mean that there is no snapshot; Changed is called only when the
  // model really was rewound.
  if (!Rewind(Model, *Host)) {
    Host->ShowMessage("VEXA Message", "No snapshot has been taken of this model", TMsgIcon::Information);
    return;
  }
  Changed(chModel);
}

// In this group the "::" is required: inside a method the plain name finds the member itself,
// which hides the global function that does the work on Editor.
void TVEXAScreen::ClearResidueInformation() { ::ClearResidueInformation(Editor); }
void TVEXAScreen::CutSelection() { ::CutSelection(Editor, Shared->ClipboardAtoms); }
void TVEXAScreen::CopySelection() { ::CopySelection(Editor, Shared->ClipboardAtoms); }
void TVEXAScreen::Paste() { ::Paste(Editor, Shared->ClipboardAtoms); }
void TVEXAScreen::DeleteSelection() { ::DeleteSelection(Editor); }
void TVEXAScreen::UndeleteLast() { ::UndeleteLast(Editor); }
void TVEXAScreen::SelectAllAtoms() { ::SelectAllAtoms(Editor); }
void TVEXAScreen::UnselectAll() { ::UnselectAll(Editor); }

void TVEXAScreen::ShowBestView() {
  if (!Model.BestView(afHidden)) ShowMessageNumber(*Host, 107);
}

// Leaves HydrogensDefaultOn alone, unlike the Hydrogens menu's commands, so showing or hiding from
// here does not alter what ApplyStyle passes on.
void TVEXAScreen::ToggleHydrogens() {
  HydrogensShown = !HydrogensShown;
  HydrogensShown ? Model.ShowHydrogens() : Model.HideHydrogens();
}

void TVEXAScreen::ToggleStereo() { Model.SideBySide = !Model.SideBySide; }
void TVEXAScreen::ToggleColourByResidue() { Model.ColourByResidue = !Model.ColourByResidue; }
void TVEXAScreen::ToggleFixedGrid() { Model.FixedGrid = !Model.FixedGrid; }
void TVEXAScreen::ToggleRotatingGrid() { Model.RotatingGrid = !Model.RotatingGrid; }

void TVEXAScreen::DefaultColours() {
  Model.RestoreDefaultColours();
  // The palette is built from the colours, so it follows them; AtomColour and EditPreferences also
  // rebuild it after their changes.
  Model.BuildPalette();
}

void TVEXAScreen::EditPreferences() {
  if (!Dialogs.Preferences || !Dialogs.Preferences(this, Model, Shared->Preferences)) return;
  Model.BuildPalette();
  // Without a settings store the new preferences still apply, but are not written out.
  if (Settings) SaveViewSettings(Model, Shared->Preferences, *Settings);
}

void TVEXAScreen::ApplyStyle(int style) { Model.SetStyle(style, HydrogensDefaultOn); }

void TVEXAScreen::HydrogensDefault() {
  HydrogensDefaultOn = true;
  HydrogensShown = true;
  Model.ShowHydrogens();
}

// Hidden hydrogens keep their style through later Style choices until Default is chosen.
void TVEXAScreen::HydrogensHidden() {
  HydrogensDefaultOn = false;
  HydrogensShown = false;
  Model.HideHydrogens();
}

// Choosing a style also brings hidden hydrogens back, and ends the default state so that a later
// ApplyStyle is told not to use it.
void TVEXAScreen::HydrogenStyle(int style) {
  HydrogensDefaultOn = false;
  HydrogensShown = true;
  Model.SetHydrogenStyle(style);
}

void TVEXAScreen::ClearAllMonitors() { Model.ClearMonitors(); }
void TVEXAScreen::ClearAllCalculations() { Model.ClearCalculations(); }

void TVEXAScreen::AtomSelect() { ToggleAtomSelection(Editor, HoverAtom); }

void TVEXAScreen::AtomDelete() {
  DeleteAtomOrSelection(Editor, HoverAtom);
  // The index is dropped because the atom it names may just have been deleted; 0 stands for no
  // atom.
  HoverAtom = 0;
}

// Changes an entry of Model.Colours, not the atom itself, so whatever else is drawn through the
// same index changes with it. The atom serves only to find that index.
void TVEXAScreen::AtomColour() {
  int atom = HoverAtom;
  // With no atom under the pointer, a single selected atom is used instead. Two or more bring up
  // the message; with none the loop leaves atom at 0 and the command ends quietly.
  if (atom == 0) {
    const int selected = Model.CountFlagged(afSelected);
    if (selected > 1) {
      Host->ShowMessage("VEXA Message", "Only one atom can be selected when changing atom colours",
                        TMsgIcon::Information);
      return;
    }
    for (int i = 1; i <= Model.AtomCount && atom == 0; ++i)
      if (Model.Atoms[i].Flags & afSelected) atom = i;
    if (atom == 0) return;
  }
  const TAtomRec& a = Model.Atoms[atom];
  // The residue's colour applies only when colouring by residue is on and the code is a letter,
  // which guards the table lookup. Otherwise the element decides, clamped into the table: element
  // 0 reads entry 1.
  const int index = Model.ColourByResidue && TResidueTable::IsLetter(a.ResidueCode)
                        ? Model.Fig().ResidueTable[a.ResidueCode].ColourIndex
                        : Model.Fig().ElementTable[std::clamp(int(a.Element), 1, MaxElement)].ColourIndex;
  if (index < 0 || index > 15) return;
  QColor colour = ToQColor(Model.Colours[static_cast<std::size_t>(index)]);
  if (!Dialogs.Colour || !Dialogs.Colour(this, colour)) return;
  Model.SetColour(index, FromQColor(colour));
  Model.BuildPalette();
}

void TVEXAScreen::AtomChirality() { InvertChirality(Editor, HoverAtom); }
void TVEXAScreen::AtomAddHydrogens(int count) { AddHydrogensTo(Editor, HoverAtom, count); }
void TVEXAScreen::FragmentSelect() { SelectFragment(Editor, HoverAtom); }

void TVEXAScreen::FragmentDelete() {
  // The hovered atom is forgotten only if DeleteFragment reports success; otherwise it is still
  // there to be used.
  if (DeleteFragment(Editor, HoverAtom)) HoverAtom = 0;
}

void TVEXAScreen::BondDelete() {
  DeleteBondOf(Editor, HoverBond);
  HoverBond = 0;
}

void TVEXAScreen::BondChangeLength() {
  if (HoverBond == 0) return;
  std::string value = QString::asprintf("%6.2f", Model.BondLength(HoverBond)).toStdString();
  if (!Host->InputQuery("New Length", "Length", value)) return;
  bool ok = false;
  double length = QString::fromStdString(value).trimmed().toDouble(&ok);
  if (!ok || !(length > 0)) {
    Host->ShowMessage("VEXA Message", "\"" + value + "\" is not a bond length", TMsgIcon::Information);
    return;
  }
  ChangeBondLength(Editor, HoverBond, length);
}

void TVEXAScreen::BondRotate() {
  if (HoverBond == 0) return;
  std::string value = "10.0";
  if (!Host->InputQuery("Rotate Bond", "Angle", value)) return;
  bool ok = false;
  const double degrees = QString::fromStdString(value).trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(degrees)) {
    Host->ShowMessage("VEXA Message", "\"" + value + "\" is not an angle", TMsgIcon::Information);
    return;
  }
  RotateAboutBondBy(Editor, HoverBond, degrees);
}

void TVEXAScreen::AnnotationEdit() {
  // Index 0 means no annotation, and a numbered slot can be empty too; both are tested before the
  // slot is dereferenced.
  if (HoverAnnotation == 0 || !Model.Annotations[HoverAnnotation]) return;
  TAnnotation& a = *Model.Annotations[HoverAnnotation];
  QString text = QString::fromStdString(a.Text);
  // The dialog works on a copy, so a cancel leaves the annotation's text alone and reports no
  // change.
  if (!Dialogs.AnnotationText || !Dialogs.AnnotationText(this, "Annotation Text", text)) return;
  a.Text = text.toStdString();
  Changed(chAnnotations);
}

void TVEXAScreen::AnnotationDelete() {
  if (HoverAnnotation == 0) return;
  Model.DeleteAnnotation(HoverAnnotation);
  HoverAnnotation = 0;
  Changed(chAnnotations);
}

void TVEXAScreen::AnnotationFont() {
  if (HoverAnnotation == 0 || !Model.Annotations[HoverAnnotation]) return;
  TAnnotation& a = *Model.Annotations[HoverAnnotation];
  QFont font(QString::fromStdString(a.FontName), a.FontSize);
  if (!Dialogs.Font || !Dialogs.Font(this, font)) return;
  a.FontName = font.family().toStdString();
  // QFont gives -1 as the point size when the font was sized in pixels; the old size is then kept,
  // so 12 stays 12.
  a.FontSize = font.pointSize() > 0 ? font.pointSize() : a.FontSize;
  Changed(chAnnotations);
}

void TVEXAScreen::AnnotationArrow() {
  if (HoverAnnotation == 0 || !Model.Annotations[HoverAnnotation]) return;
  TAnnotation& a = *Model.Annotations[HoverAnnotation];
  // Only an annotation tied to an atom can switch its arrow; with AnchorAtom 0 nothing happens.
  if (a.AnchorAtom != 0) a.Arrow = !a.Arrow;
}
