// The model window under the mouse, offscreen at 1280 x 1024: a 10 000-atom protein in
// ball and stick (three copies of the Fab 1a0q, bonds from distances). Each iteration is
// one mouse move sent to the widget followed by its repaint: a rotate-view drag renders
// the scene again; a hover over the atoms only repaints the marks and the tip.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPrinter>
#include <QTemporaryDir>

#include "base/host.h"
#include "document/openfile.h"
#include "energy/typing.h"
#include "proteinscene.h"
#include "ui/modelwindow.h"

namespace {

void SendMouse(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(p), w.mapToGlobal(QPointF(p)),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(&w, &event);
}

struct TScreenScene {
  TSharedState Shared{BenchFig()};
  TVEXAScreen Window{Shared};
  bool Ready;
  TScreenScene() : Ready(FillProteinScene(Window.Model, 3, 3, 10000, pf24, true)) {
    Window.resize(1280, 1024);
    Window.show();
    QApplication::processEvents();  // the window is exposed and gets its size
    Window.repaint();
  }
};

// state.range(0): automatic atom typing on (1) or off (0); with it on, every picture types
// the atoms first.
void BM_DragRotate10kBallAndStick(benchmark::State& state) {
  TScreenScene scene;
  if (!scene.Ready) return state.SkipWithError("1a0q.pdb not found: install Debian's freesasa package");
  TVEXAScreen& w = scene.Window;
  w.Model.Autotype = state.range(0) != 0;
  w.Shared->ToolMode = tmRotateView;
  QPoint p(640, 512);
  SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
  int step = 0;
  const int frames = w.FramesRendered;
  for (auto _ : state) {
    p += QPoint(++step % 20 < 10 ? 3 : -3, 1);
    SendMouse(w, QEvent::MouseMove, p, Qt::LeftButton);
    w.repaint();
  }
  SendMouse(w, QEvent::MouseButtonRelease, p, Qt::NoButton);
  state.counters["atoms"] = w.Model.AtomCount;
  if (w.FramesRendered - frames != static_cast<int>(state.iterations()))
    state.SkipWithError("a move did not render the scene");
}
BENCHMARK(BM_DragRotate10kBallAndStick)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(100)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_Hover10kBallAndStick(benchmark::State& state) {
  TScreenScene scene;
  if (!scene.Ready) return state.SkipWithError("1a0q.pdb not found: install Debian's freesasa package");
  TVEXAScreen& w = scene.Window;
  w.Shared->ToolMode = tmSelectAtoms;
  const int frames = w.FramesRendered;
  int atom = 1;
  for (auto _ : state) {
    atom = atom % w.Model.AtomCount + 97;  // a different atom every move
    const TScreenAtom& s = w.Model.ScreenAtoms[static_cast<std::size_t>(atom)];
    SendMouse(w, QEvent::MouseMove, QPoint(s.SX, s.SY), Qt::NoButton);
    w.repaint();
  }
  if (w.FramesRendered != frames) state.SkipWithError("hovering rendered the scene");
}
BENCHMARK(BM_Hover10kBallAndStick)
    ->Iterations(100)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// A rotate-view drag on ubiquitin with its hydrogens (1d3z, 1 231 atoms) while the
// minimiser runs on it in the background (fragment menu > Minimise, the live window off).
// Each iteration is one move and its repaint, with the events the worker's reports bring.
void BM_DragRotateWhileMinimising(benchmark::State& state) {
  TSharedState shared(BenchFig());
  shared.Preferences.ShowGraph = false;
  TSilentHost host;
  TVEXAScreen w(shared);
  w.Host = &host;
  TOpenOptions options;
  options.Place = false;
  options.WriteRemarks = false;
  if (OpenModelFile(w.Model, "/usr/share/freesasa/test-data/1d3z.pdb", host, options) != orOpened)
    return state.SkipWithError("1d3z.pdb not found: install Debian's freesasa package");
  AssignAtomTypes(w.Model);
  w.Model.BuildPalette();
  w.Model.SetStyle(3, true);
  w.resize(1280, 1024);
  w.show();
  QApplication::processEvents();
  w.FitView();
  w.repaint();
  w.HoverAtom = 1;
  w.FindAction("@Fragment", "Minimise")->trigger();
  w.Shared->ToolMode = tmRotateView;
  QPoint p(640, 512);
  SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
  int step = 0;
  for (auto _ : state) {
    p += QPoint(++step % 20 < 10 ? 3 : -3, 1);
    SendMouse(w, QEvent::MouseMove, p, Qt::LeftButton);
    QApplication::processEvents();
    w.repaint();
  }
  SendMouse(w, QEvent::MouseButtonRelease, p, Qt::NoButton);
  state.counters["atoms"] = w.Model.AtomCount;
}
BENCHMARK(BM_DragRotateWhileMinimising)->Iterations(200)->Unit(benchmark::kMillisecond);

// One A4 page at 600 dots per inch (about 4 700 x 3 700 pixels of picture) of 5 000 atoms
// of the Fab in space filling, printed to a PDF file: tiles rendered, overlays drawn, the
// PDF written.
void BM_PrintPage600dpi(benchmark::State& state) {
  TSharedState shared{BenchFig()};
  TVEXAScreen w{shared};
  if (!FillProteinScene(w.Model, 2, 4, 5000, pf24, false))
    return state.SkipWithError("1a0q.pdb not found: install Debian's freesasa package");
  w.resize(1280, 1024);
  w.show();
  QApplication::processEvents();
  w.repaint();
  // A folder of its own, with a name no other user can guess or take first.
  const QTemporaryDir folder;
  if (!folder.isValid()) return state.SkipWithError("no temporary folder");
  const QString file = folder.filePath("page.pdf");
  for (auto _ : state) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(600);
    w.PrintTo(printer);
  }
  state.counters["atoms"] = w.Model.AtomCount;
  state.counters["pdf_MB"] = QFileInfo(file).size() / 1.0e6;
}
BENCHMARK(BM_PrintPage600dpi)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
