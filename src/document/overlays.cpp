// The 2-D items drawn over the 3-D picture.

#include <cmath>
#include <cstdlib>
#include <vector>

#include <fmt/core.h>

#include "document/model.h"
#include "model/elemdata.h"
#include "render/canvas.h"

namespace {

constexpr int dsChargeDistribution = 5, dsElectrostatic = 6;
constexpr int LegendWidth = 40;
// Colour indices of the five charge levels, lowest first.
constexpr int SurfaceLevelColours[5] = {12, 14, 10, 11, 9};

int RoundInt(double v) { return static_cast<int>(std::nearbyint(std::clamp(v, -1.0e9, 1.0e9))); }

// "%g"-like with two significant digits, as the legend's ticks are written.
std::string General2(double v) { return fmt::format("{:.2g}", v); }

std::uint32_t SwapRedAndBlue(std::uint32_t c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// Brightness 0..255 of a colour 0xBBGGRR.
int Brightness(std::uint32_t c) {
  return static_cast<int>((c & 0xFF) * 0.35 + (c >> 8 & 0xFF) * 0.5 + (c >> 16 & 0xFF) * 0.15);
}

// The colour a screen colour is drawn in on paper: itself when it stands out, else black
// on light paper and white on dark (pale yellow labels on white paper would not show).
std::uint32_t InkOn(std::uint32_t colour, std::uint32_t paper) {
  if (std::abs(Brightness(colour) - Brightness(paper)) >= 96) return colour;
  return Brightness(paper) >= 128 ? 0x000000 : 0xFFFFFF;
}

// The texts of the measurements, each put below any earlier one it would cover, so that
// a monitor's distance and the torsion of the same atoms can both be read.
class TLabelPlaces {
 public:
  explicit TLabelPlaces(TCanvas& canvas) : Canvas(canvas) {}
  void Draw(int x, int y, const std::string& text, std::uint32_t colour, bool transparent,
            std::uint32_t background) {
    const TTextExtent size = Canvas.MeasureText(text);
    for (int tries = 0; tries < 16 && Covers(x, y, size); ++tries) y += size.Height;
    Taken.push_back({x, y, x + size.Width, y + size.Height});
    Canvas.DrawText(x, y, text, colour, transparent, background);
  }

 private:
  bool Covers(int x, int y, const TTextExtent& size) const {
    for (const TViewRect& r : Taken)
      if (x < r.Right && r.Left < x + size.Width && y < r.Bottom && r.Top < y + size.Height) return true;
    return false;
  }
  TCanvas& Canvas;
  std::vector<TViewRect> Taken;
};

}  // namespace

void TModel::DrawOverlays(TCanvas& canvas, const TViewRect& rect) {
  canvas.SetFont(LabelFontName, LabelFontSize);
  // Drawn on paper other than the window's background (print on white), the texts and
  // lines take colours that show on it.
  const std::uint32_t paper = canvas.PaperRgb ? SwapRedAndBlue(*canvas.PaperRgb) : BackgroundColour;
  const bool ownPaper = paper != BackgroundColour;
  const std::uint32_t labelInk = ownPaper ? InkOn(LabelColour, paper) : LabelColour;
  const std::uint32_t monitorInk = ownPaper ? InkOn(MonitorColour, paper) : MonitorColour;
  TLabelPlaces measurements(canvas);
  auto visible = [this](int i) { return (Atoms[i].Flags & ExcludeForSave) == 0; };
  auto screen = [this](int i) -> const TScreenAtom& { return ScreenAtoms[static_cast<std::size_t>(i)]; };

  if (ShowLabels) {
    Project();
    for (int k = 1; k <= AtomCount; ++k) {
      const int i = Atoms[k].DrawIndex;
      if (!visible(i) || Atoms[i].Element == 1) continue;
      const int e = std::clamp<int>(Atoms[i].Element, 1, MaxElement);
      std::string text = (Fig().ElementTable[e].Symbol.Str() + Atoms[i].AtomName.Str()).substr(0, 5);
      std::erase(text, ' ');
      const int t = canvas.MeasureText(text).Height;
      canvas.DrawText(screen(i).SX - RoundInt(t / 2.0), screen(i).SY - RoundInt(t / 2.0), text, labelInk,
                      true, paper);
    }
  }

  if (ShowAxes)
    for (const TAxisLine& line : AxesIndicator()) {
      canvas.DrawLine(line.X1, line.Y1, line.X2, line.Y2, labelInk);
      if (!Dragging) canvas.DrawText(line.X2, line.Y2, std::string(1, line.Label), labelInk, true, paper);
    }

  // A monitor whose atom has been deleted, or taken back by an undo, is not drawn
  // (Undelete or a redo brings it back), nor does it count in the fit readout.
  auto present = [this](int atom) { return atom >= 1 && atom <= AtomCount && !IsDeleted(Atoms[atom].Flags); };
  std::vector<const TMonitor*> live;
  for (int k = 1; k <= MonitorCount; ++k) {
    const TMonitor& mon = Monitors[static_cast<std::size_t>(k)];
    if (present(mon.Atom1) && present(mon.Atom2)) live.push_back(&mon);
  }
  for (const TMonitor* mon : live) {
    const TScreenAtom &a = screen(mon->Atom1), &b = screen(mon->Atom2);
    canvas.DrawLine(a.SX, a.SY, b.SX, b.SY, monitorInk);
    measurements.Draw((a.SX + b.SX) / 2, (a.SY + b.SY) / 2,
                      fmt::format("{:5.2f} \u00c5", Distance(mon->Atom1, mon->Atom2)), monitorInk, false,
                      paper);
  }
  if (live.size() >= 2 && InterFragmentMonitor) {
    double sum = 0;
    for (std::size_t j = 1; j < live.size(); ++j)
      for (std::size_t i = 0; i < j; ++i) {
        const double d = Distance(live[j]->Atom1, live[i]->Atom1) - Distance(live[j]->Atom2, live[i]->Atom2);
        sum += d * d;
      }
    const double n = static_cast<double>(live.size());
    const double rms = std::sqrt(sum / ((n - 1.0) * n));
    const TScreenAtom& last = screen(live.back()->Atom2);
    measurements.Draw(last.SX, last.SY, fmt::format("RMS fit err {:5.2f} \u00c5", rms), monitorInk, false,
                      paper);
  }

  for (int k = 1; k <= AnnotationCount; ++k) {
    TAnnotation* n = Annotations[static_cast<std::size_t>(k)].get();
    if (!n) continue;
    int x, y;
    if (n->AnchorAtom > 0 && n->AnchorAtom <= AtomCount) {
      const TAtomRec& a = Atoms[n->AnchorAtom];
      const double f = screen(n->AnchorAtom).PerspectiveFactor;
      x = RoundInt(ScaleX * f * (n->OffsetX + a.X) + OriginX);
      y = RoundInt(ScaleY * f * (n->OffsetY - a.Y) + OriginY);
    } else {
      x = RoundInt(ScaleX * n->OffsetX + OriginX);
      y = RoundInt(ScaleY * n->OffsetY + OriginY);
    }
    canvas.SetFont(n->FontName, n->FontSize);
    const TTextExtent size = canvas.MeasureText(n->Text);
    n->TextLeft = x;
    n->TextTop = y;
    n->TextRight = x + size.Width;
    n->TextBottom = y + size.Height;
    if (n->Arrow && n->AnchorAtom > 0 && n->AnchorAtom <= AtomCount) {
      const TScreenAtom& a = screen(n->AnchorAtom);
      canvas.DrawLine(a.SX, a.SY, x, y, labelInk);
      const double angle = std::atan2(double(y - a.SY), double(x - a.SX));
      for (double side : {M_PI / 8, -M_PI / 8})
        canvas.DrawLine(a.SX, a.SY, a.SX + RoundInt(10 * std::cos(angle + side)),
                        a.SY + RoundInt(10 * std::sin(angle + side)), labelInk);
    }
    canvas.DrawText(x, y, n->Text, labelInk, true, paper);
  }
  canvas.SetFont(LabelFontName, LabelFontSize);

  bool calcAtomsLive = true;
  for (int k = 1; k <= CalcCount; ++k) calcAtomsLive &= present(CalcAtoms[static_cast<std::size_t>(k)]);
  if (CalcCount >= 2 && calcAtomsLive) {
    auto at = [&](int k) -> const TScreenAtom& { return screen(CalcAtoms[static_cast<std::size_t>(k)]); };
    auto atom = [&](int k) { return CalcAtoms[static_cast<std::size_t>(k)]; };
    auto distanceLine = [&](int k1, int k2) {
      canvas.DrawLine(at(k1).SX, at(k1).SY, at(k2).SX, at(k2).SY, monitorInk);
      measurements.Draw((at(k1).SX + at(k2).SX) / 2, (at(k1).SY + at(k2).SY) / 2,
                        fmt::format("{:7.2f} \u00c5 ", Distance(atom(k1), atom(k2))), monitorInk, true,
                        paper);
    };
    auto angleAt = [&](int k1, int k2, int k3) {
      measurements.Draw(at(k2).SX, at(k2).SY,
                        fmt::format("{:7.2f}\u00b0", Angle(atom(k1), atom(k2), atom(k3))), monitorInk, true,
                        paper);
    };
    distanceLine(1, 2);
    if (CalcCount >= 3) {
      angleAt(1, 2, 3);
      distanceLine(2, 3);
    }
    if (CalcCount >= 4) {
      // Torsion() turns the other way from the IUPAC convention; the readout shows the
      // IUPAC angle (cis 0°, trans 180°, positive when the near bond turns clockwise).
      // What would read "-0.00" reads 0.00.
      double shown = -Torsion(atom(1), atom(2), atom(3), atom(4));
      if (std::fabs(shown) < 0.005) shown = 0;
      measurements.Draw((at(1).SX + at(4).SX) / 2, (at(1).SY + at(4).SY) / 2,
                        fmt::format("Torsion{:7.2f}\u00b0", shown), monitorInk, true, paper);
      angleAt(2, 3, 4);
      distanceLine(3, 4);
    }
  }

  // Legends of the potential surfaces, when some atom shows one.
  bool charges = false, electrostatic = false;
  for (int i = 1; i <= AtomCount; ++i) {
    charges |= screen(i).DisplayStyle == dsChargeDistribution;
    electrostatic |= screen(i).DisplayStyle == dsElectrostatic;
  }
  const int barBottom = rect.Height() / 2, step = barBottom / 5;
  auto ticks = [&](int left) {
    for (int i = 0; i <= 5; ++i)
      canvas.DrawText(left, barBottom - i * step,
                      General2(SurfaceBase + i / (SurfaceScale == 0 ? 1 : SurfaceScale)), labelInk, true,
                      paper);
  };
  if (charges) {
    for (int level = 0; level < 5; ++level) {
      const int c = SurfaceLevelColours[level];
      canvas.FillRect(0, barBottom - (level + 1) * step, LegendWidth, barBottom - level * step,
                      Colours[static_cast<std::size_t>(c)]);
    }
    ticks(0);
  }
  if (electrostatic) {
    const int left = rect.Width() - LegendWidth;
    for (int y = 0; y < barBottom; ++y) {
      const auto grey = static_cast<std::uint32_t>(255 * (barBottom - y) / std::max(barBottom, 1));
      canvas.FillRect(left, y, rect.Width(), y + 1, grey | grey << 8 | grey << 16);
    }
    ticks(left);
  }
}
