#include "render.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include <fmt/core.h>

#include "base/homedir.h"
#include "base/ioerror.h"
#include "base/safewrite.h"
#include "consolehost.h"
#include "document/model.h"
#include "document/openfile.h"
#include "document/ribbons.h"
#include "document/viewsettings.h"
#include "files/settingsstore.h"
#include "loadmodel.h"
#include "options.h"
#include "outputs.h"
#include "render/picture.h"
#include "ui/qtcanvas.h"

namespace {

struct TRenderOptions {
  std::string Input, Output;
  int Width = 800, Height = 600;
  int Style = -1;  // none given: the styles as loaded
  bool HideHydrogens = false, BestView = false, Labels = false, Stereo = false, Timing = false,
       Ribbons = false;
  int Turntable = 0;
  int Record = 1;
  TBondOptions Bonds;
};

int Usage(const std::string& message) {
  fmt::print(stderr, "vexa-cli: {}\nTry 'vexa-cli --help'.\n", message);
  return 2;
}

// A turntable picture's name: the one "%d" or "%0Nd" in the pattern takes the number k,
// and a pattern without one gets it, in three digits, before the extension. No other '%'
// is taken as a format.
bool NumberedName(const std::string& pattern, int k, std::string& name) {
  const std::size_t at = pattern.find('%');
  if (at == std::string::npos) {
    const std::size_t dot = pattern.find_last_of('.');
    name = pattern.substr(0, dot) + fmt::format("{:03d}", k) +
           (dot == std::string::npos ? "" : pattern.substr(dot));
    return true;
  }
  std::size_t end = at + 1;
  int width = 0;
  if (end < pattern.size() && pattern[end] == '0') ++end;
  while (end < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[end])))
    width = width * 10 + (pattern[end++] - '0');
  if (end >= pattern.size() || pattern[end] != 'd' || width > 9 ||
      pattern.find('%', end) != std::string::npos)
    return false;
  name = pattern.substr(0, at) + fmt::format("{:0{}d}", k, width) + pattern.substr(end + 1);
  return true;
}

std::string Extension(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Writes a picture in 24-bit BGR rows (view), or image for PNG (the extension is checked).
int WritePicture(const TPictureView& view, const QImage& image, const std::string& name) {
  const std::string ext = Extension(name);
  if (ext == "bmp") return WriteBmp(name, view);
  if (ext == "jpg" || ext == "jpeg") return WriteJpeg(name, view);
  // Encoded in memory and written through the safe writer, so that a failed write
  // leaves an old picture whole.
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return ioWriteFailed;
  return WriteFileSafely(name, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

// Pictures larger than this on a side are drawn in tiles: the view is fitted to a picture
// of at most this size and scaled up, so no picture-sized depth buffer is ever held.
constexpr int TiledFrom = 2048;

// Draws the model's picture of width x height: into the model's own image, or when tiled
// into the image returned.
QImage Draw(TModel& model, int width, int height, bool tiled) {
  // Text keeps its size in pixels, as in a picture drawn whole.
  if (tiled) return PaintPictureAtSize(model, width, height, double(model.Viewport.Height()) / height);
  PaintModel(model);
  return {};
}

// Writes the picture just drawn.
int WriteDrawn(TModel& model, const QImage& tiledImage, bool tiled, const std::string& name) {
  if (!tiled)
    return WritePicture(
        {model.Buffer.Pixels.data(), model.Viewport.Width(), model.Viewport.Height(), model.Buffer.Stride},
        WrapPicture(model), name);
  if (tiledImage.isNull()) return ioWriteFailed;  // no memory for the picture
  return WritePicture({tiledImage.constBits(), tiledImage.width(), tiledImage.height(),
                       static_cast<int>(tiledImage.bytesPerLine())},
                      tiledImage, name);
}

bool ParseOptions(const std::vector<std::string>& args, TRenderOptions& o, std::string& error) {
  TOptionReader reader("render");
  reader.Text({"-o", "--output"}, o.Output);
  reader.Value({"--size"}, [&o](const std::string& v, std::string& why) {
    if (ParseSize(v, 16, 8192, o.Width, o.Height)) return true;
    why = "--size takes WxH, each 16 to 8192";
    return false;
  });
  reader.Value({"--style"}, [&o](const std::string& v, std::string& why) {
    o.Style = StyleNamed(v);
    if (o.Style > 0) return true;
    why = "unknown style '" + v + "' (" + StyleNameList + ")";
    return false;
  });
  reader.Value({"--hydrogens"}, [&o](const std::string& v, std::string& why) {
    o.HideHydrogens = v == "hide";
    if (v == "show" || v == "hide") return true;
    why = "--hydrogens takes show or hide";
    return false;
  });
  reader.WholeNumber({"--turntable"}, 1, 3600, o.Turntable,
                     "--turntable takes a number of pictures from 1 to 3600");
  reader.WholeNumber({"--record"}, 1, 1000000, o.Record, RecordOptionText);
  reader.Flag({"--best-view"}, o.BestView);
  reader.Flag({"--labels"}, o.Labels);
  reader.Flag({"--stereo"}, o.Stereo);
  reader.Flag({"--ribbons"}, o.Ribbons);
  reader.Flag({"--timing"}, o.Timing);
  o.Bonds.AddTo(reader);
  std::vector<std::string> files;
  if (!reader.Read(args, files, error) || !o.Bonds.Check(error)) return false;
  if (files.size() > 1) {
    error = "render takes one FILE";
    return false;
  }
  if (!files.empty()) o.Input = files[0];
  if (o.Input.empty() || o.Output.empty()) {
    error = "render takes FILE and -o PICTURE";
    return false;
  }
  return true;
}

}  // namespace

int RenderCommand(const std::vector<std::string>& args, const TFigData& fig) {
  TRenderOptions o;
  std::string error;
  if (!ParseOptions(args, o, error)) return Usage(error);
  std::vector<std::string> files(static_cast<std::size_t>(std::max(o.Turntable, 1)), o.Output);
  for (int k = 0; k < o.Turntable; ++k)
    if (!NumberedName(o.Output, k, files[static_cast<std::size_t>(k)]))
      return Usage("the picture name may hold one %d or %0Nd and no other %");
  if (!OutputsAreNew({o.Input}, files, error)) return Usage(error);
  const std::string ext = Extension(files[0]);
  if (ext != "png" && ext != "bmp" && ext != "jpg" && ext != "jpeg")
    return Usage(fmt::format("{} is not a picture name: it must end in .png, .bmp, .jpg or .jpeg", files[0]));

  // Fonts and image files need Qt Gui, headless.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int argc = 1;
  char name[] = "vexa-cli";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);

  TConsoleHost host;
  TModel model(fig);
  TMemorySettings factoryOnly;  // the factory view preferences, not a user's
  const std::string viewFile = HomeFile("VEXAVIEW.FIG");
  TAppPreferences preferences;
  if (int err = LoadViewSettings(model, preferences, viewFile, factoryOnly)) {
    fmt::print(stderr, "vexa-cli: cannot read the data file {}: {}\n", viewFile, IOErrorText(err));
    return 1;
  }
  model.BuildPalette();
  TOpenOptions how;
  how.Record = o.Record;
  how.FindBonds = o.Bonds.FindBonds();
  if (!LoadCommandModel(o.Input, model, host, how)) return 1;
  const bool tiled = o.Width > TiledFrom || o.Height > TiledFrom;
  const int shrink = tiled ? (std::max(o.Width, o.Height) + TiledFrom - 1) / TiledFrom : 1;
  model.SetViewport({0, 0, std::max(o.Width / shrink, 1), std::max(o.Height / shrink, 1)});
  if (o.Style >= 0) model.SetStyle(o.Style, true);
  if (o.HideHydrogens) model.HideHydrogens();
  if (o.BestView && model.AtomCount > 0)
    model.BestView(afHidden);
  else
    model.FitToWindow(afHidden | afAnyDeleted);
  model.SetRotationCentre(ExcludeAfterEdit);
  if (o.Ribbons) {
    TSilentHost quiet;  // a chain that makes no ribbon is drawn as it is
    if (DefineChainRibbons(model, quiet) == 0)
      fmt::print(stderr, "vexa-cli: no protein chain to draw as a ribbon\n");
    model.ShowRibbons = model.RibbonCount > 0;
  }
  model.ShowLabels = o.Labels;
  model.SideBySide = o.Stereo;

  const int pictures = std::max(o.Turntable, 1);
  const int frames = o.Turntable > 0 ? pictures : (o.Timing ? 20 : 1);
  std::vector<double> times;
  for (int k = 0; k < frames; ++k) {
    const auto start = std::chrono::steady_clock::now();
    const QImage tiledImage = Draw(model, o.Width, o.Height, tiled);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (k < pictures) {
      const std::string& file = files[static_cast<std::size_t>(k)];
      if (int err = WriteDrawn(model, tiledImage, tiled, file)) {
        fmt::print(stderr, "vexa-cli: cannot write {}: {}\n", file, IOErrorText(err));
        return 1;
      }
    }
    if (o.Turntable > 0) model.RotateY(0, 0, 2 * M_PI / pictures);
  }
  if (o.Timing) {
    std::sort(times.begin(), times.end());
    fmt::print(stderr, "frame_ms={:.3f}\n", times[times.size() / 2]);
  }
  return 0;
}
