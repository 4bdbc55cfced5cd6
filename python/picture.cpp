// Pictures of models: vexa.render and the PNG a notebook shows.

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "base/ioerror.h"
#include "bindings.h"
#include "document/viewsettings.h"
#include "files/preferences.h"
#include "files/settingsstore.h"
#include "render/picture.h"

namespace {

// These defaults are what a notebook's picture uses, since Png passes them unchanged; render
// replaces all four through Options.
struct TPictureOptions {
  int Width = 480, Height = 360;
  int Style = 3;  // ball and stick
  bool Ribbons = false;
};

// Draws a copy of the model (a best view turns the atoms themselves) with the factory
// view settings, fitted to the picture, and hands the picture to use.
template <typename Use>
auto Draw(TPyModel& model, const TPictureOptions& o, Use use) {
  // The lock is held only while the state is copied, so a slow drawing does not keep other threads
  // from the model.
  const TModelState state = WithModel(model, [](TModel& m) { return StateOf(m); });
  // The GIL stays released to the end, also while use runs, so use must not touch Python objects.
  py::gil_scoped_release free;
  TModel view(VexaData().Fig);
  TAppPreferences preferences;
  TMemorySettings factoryOnly;
  const std::string settings = VexaData().Home + "VEXAVIEW.FIG";
  if (int err = LoadViewSettings(view, preferences, settings, factoryOnly))
    throw TFileError("cannot read the data file " + settings + ": " + IOErrorText(err));
  view.BuildPalette();
  Restore(view, state);
  // The size has to be known before FitToWindow, which scales the model to it.
  view.SetViewport({0, 0, o.Width, o.Height});
  view.SetStyle(o.Style, true);
  view.FitToWindow(afHidden | afAnyDeleted);
  view.SetRotationCentre(ExcludeAfterEdit);
  if (o.Ribbons) {
    TPyHost quiet;  // a chain that makes no ribbon is drawn as it is
    view.ShowRibbons = DefineChainRibbons(view, quiet) > 0;
  }
  view.DrawPicture(view.BackgroundRgb(), PaletteBackground);
  // The view points into the buffer of the local model, which is gone when Draw returns. What use
  // returns must own its data, as the string from EncodePng does.
  return use(TPictureView{view.Buffer.Pixels.data(), o.Width, o.Height, view.Buffer.Stride});
}

TPictureOptions Options(const std::pair<int, int>& size, const std::string& style, bool ribbons) {
  TPictureOptions o;
  o.Width = size.first, o.Height = size.second;
  // Checked before an array is allocated or the model locked. The limits keep the largest RGB
  // array at 4096 * 4096 * 3 bytes, about 50 million.
  if (o.Width < 16 || o.Width > 4096 || o.Height < 16 || o.Height > 4096)
    throw py::value_error("size takes (width, height), each 16 to 4096 pixels");
  o.Style = StyleNamed(style);
  // StyleNamed answers 0 for a name it does not know.
  if (o.Style == 0) throw py::value_error("unknown style '" + style + "' (" + StyleNameList + ")");
  o.Ribbons = ribbons;
  return o;
}

py::array_t<std::uint8_t> Render(TPyModel& model, const std::pair<int, int>& size, const std::string& style,
                                 bool ribbons) {
  const TPictureOptions o = Options(size, style, ribbons);
  py::array_t<std::uint8_t> rgb({o.Height, o.Width, 3});
  // The pointer is taken while the GIL is held; the lambda then writes plain memory and needs no
  // Python call.
  std::uint8_t* out = rgb.mutable_data();
  Draw(model, o, [&](const TPictureView& p) {
    for (int y = 0; y < p.Height; ++y) {
      // Each row is found through Stride, as rows in the buffer may be longer than their pixels.
      // With a width of 5 and a stride of 16, row 2 starts at byte 32 although a row has 15 bytes
      // of colour. The array has no such gaps, so out just runs on, and blue and red change
      // places.
      const std::uint8_t* bgr = p.Pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(p.Stride);
      for (int x = 0; x < p.Width; ++x, out += 3, bgr += 3) out[0] = bgr[2], out[1] = bgr[1], out[2] = bgr[0];
    }
    return 0;
  });
  return rgb;
}

py::bytes Png(TPyModel& model) {
  const std::string png = Draw(model, TPictureOptions{}, [](const TPictureView& p) { return EncodePng(p); });
  // An empty string means that encoding failed; pybind11 turns bad_alloc into MemoryError.
  if (png.empty()) throw std::bad_alloc();
  return py::bytes(png);
}

}  // namespace

void BindPicture(py::module_& m) {
  m.def("render", &Render, py::arg("model"), py::arg("size") = std::make_pair(480, 360),
        py::arg("style") = "ball-and-stick", py::arg("ribbons") = false,
        "Draws the model, fitted to a picture of size (width, height), with Vexa's renderer: a numpy "
        "uint8 array of shape (height, width, 3), red, green, blue. style: bonds, lines, ball-and-stick, "
        "space-filling, charges, electrostatic or classic; ribbons draws protein chains as ribbons.");
  // Model must already be registered on the module, so BindModel comes first. is_method makes the
  // function bind like one defined in the class, so that the instance arrives as the argument.
  py::object model = m.attr("Model");
  model.attr("_repr_png_") = py::cpp_function(&Png, py::is_method(model), py::name("_repr_png_"),
                                              "The model drawn as a PNG picture, for notebooks.");
}
