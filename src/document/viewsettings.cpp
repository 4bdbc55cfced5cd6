/*
 * Fills the model and the application preferences in two layers, a fixed-layout text file and then
 * the settings store, and writes them back to the store alone. The file is read by position, so
 * the order of the reads is its format. The store is read by section and key, mostly with the
 * value already in memory as the default for a missing entry, which is why the file has to come
 * first. Two flag tables drive both the reading and the writing of the plain booleans, so each of
 * their keys is spelled once.
 */
#include "document/viewsettings.h"

#include <algorithm>
#include <cmath>

#include "base/textreader.h"
#include "document/model.h"
#include "files/settingsstore.h"

namespace {

// Widths of the text in front of a value: the colour lines read through Field have the short
// label, the other fields the long one. A wrong width would start the parse inside the label or
// the value.
constexpr std::size_t ShortLabel = 16, Label = 45;
constexpr std::size_t MaxUnitsLength = 9;
constexpr double DegToRad = M_PI / 180.0;

// Reads the 45-character label of a line, then a value with read, then ends the line.
template <typename Read>
void Field(TTextReader& r, std::size_t label, Read read) {
  r.ReadChars(label);
  read();
  // Drops the rest of the line, so text after a value does not shift the next field.
  r.ReadLn();
}

// The boolean preferences in the order of the file and of the store.
struct TFlag {
  const char* Section;
  const char* Key;
  // Each row sets exactly one of the two member pointers; a null ModelField tells FlagOf and
  // FlagValue to follow AppField.
  bool TModel::*ModelField;
  bool TAppPreferences::*AppField;
};

// The file is read in row order, so inserting or moving a row changes which line feeds which flag.
// The last row has a Minimiser key but is a TModel member, and its line comes just before those of
// MinimiserFlags.
const TFlag ModelFlags[] = {
    {"Display", "Perspective", &TModel::Perspective, nullptr},
    {"Display", "Shadecue", &TModel::ShadeCue, nullptr},
    {"Display", "Highlight", &TModel::Highlights, nullptr},
    {"Display", "Axes", &TModel::ShowAxes, nullptr},
    {"Display", "Identify", &TModel::ShowLabels, nullptr},
    {"Display", "Residuecol", &TModel::ColourByResidue, nullptr},
    {"Calculations", "Autovalency", &TModel::AutoValency, nullptr},
    {"Calculations", "Autotype", &TModel::Autotype, nullptr},
    {"Minimiser", "Import charge", &TModel::ImportCharges, nullptr},
};

const TFlag MinimiserFlags[] = {
    {"Minimiser", "Spacehunt", nullptr, &TAppPreferences::Spacehunt},
    {"Minimiser", "Bonds calc", nullptr, &TAppPreferences::BondsCalc},
    {"Minimiser", "Atoms calc", nullptr, &TAppPreferences::AtomsCalc},
    {"Minimiser", "Torsion calc", nullptr, &TAppPreferences::TorsionCalc},
    {"Minimiser", "Van der Waals calc", nullptr, &TAppPreferences::VdwCalc},
    {"Minimiser", "Charge calc", nullptr, &TAppPreferences::ChargeCalc},
    {"Minimiser", "Show graph", nullptr, &TAppPreferences::ShowGraph},
};

bool& FlagOf(const TFlag& f, TModel& m, TAppPreferences& app) {
  return f.ModelField ? m.*f.ModelField : app.*f.AppField;
}
bool FlagValue(const TFlag& f, const TModel& m, const TAppPreferences& app) {
  return f.ModelField ? m.*f.ModelField : app.*f.AppField;
}

// One index runs over two tables: 0 to 15 pick from Colours, 16 upward from DefaultColours, so k =
// 20 gives DefaultColours[4].
std::uint32_t ModelColour(const TModel& m, int k) {
  return k < 16 ? m.Colours[static_cast<std::size_t>(k)] : m.DefaultColours[static_cast<std::size_t>(k - 16)];
}

// Values are stored as they are read and the error code is fetched at the end, so after a failure
// model and app can already hold part of the file's contents.
int ReadFactoryValues(TModel& m, TAppPreferences& app, TTextReader& r) {
  r.SkipLines(3);
  Field(r, ShortLabel, [&] {
    m.LabelColour = static_cast<std::uint32_t>(r.ReadInt());
    m.BackgroundColour = static_cast<std::uint32_t>(r.ReadInt());
  });
  Field(r, ShortLabel, [&] { m.MonitorColour = static_cast<std::uint32_t>(r.ReadInt()); });
  // The file gives degrees and the model holds radians: 3 becomes about 0.0524. The store keeps
  // radians, so ReadUserValues does not convert.
  Field(r, Label, [&] { m.StereoAngle = r.ReadReal() * DegToRad; });
  Field(r, Label, [&] { m.StereoOffset = r.ReadInt(); });
  for (const TFlag& f : ModelFlags) Field(r, Label, [&] { FlagOf(f, m, app) = r.ReadInt() > 0; });
  for (const TFlag& f : MinimiserFlags) Field(r, Label, [&] { FlagOf(f, m, app) = r.ReadInt() > 0; });
  Field(r, Label, [&] { app.DielectricConstant = r.ReadReal(); });
  Field(r, Label, [&] {
    // One number codes two flags: 0 sets neither, 1 only UpdateEveryIteration, 2 or more both.
    const int updating = r.ReadInt();
    app.UpdateEveryChange = updating > 1;
    app.UpdateEveryIteration = updating > 0;
  });
  Field(r, Label, [&] {
    app.Logging = r.ReadInt() > 0;
    app.IterationLimit = 0;
  });
  Field(r, Label, [&] { app.EnergyUnits = std::string(Trim(r.ReadChars(MaxUnitsLength))); });
  Field(r, Label, [&] { app.ScaleFactor = r.ReadReal(); });
  Field(r, Label, [&] { app.ConvergenceCriterion = r.ReadReal(); });
  Field(r, Label, [&] { app.BrookhavenFiles = r.ReadInt(); });
  Field(r, Label, [&] { app.SingleCharAminoCodes = r.ReadInt() > 0; });
  r.ReadLn();  // heading of the colours
  for (int k = 0; k < ModelColourCount; ++k) {
    const int colour = r.ReadInt();
    r.ReadLn();
    // Tested before the assignment, so that a number from a failed read does not reach the
    // colours; those not yet read keep their values.
    if (r.Failed()) break;
    m.SetColour(k, static_cast<std::uint32_t>(colour));
  }
  return r.IOResult();
}

void ReadUserValues(TModel& m, TAppPreferences& app, const TSettingsStore& s) {
  auto colour = [&](const char* key, std::uint32_t& c) {
    // The store takes signed integers, so a colour passes through int and back with its bits
    // unchanged.
    c = static_cast<std::uint32_t>(s.ReadInteger("Color", key, static_cast<int>(c)));
  };
  colour("Labels", m.LabelColour);
  colour("Background", m.BackgroundColour);
  colour("Monitor", m.MonitorColour);
  m.StereoAngle = s.ReadFloat("SBS", "Angle", m.StereoAngle);
  m.StereoOffset = s.ReadInteger("SBS", "Offset", m.StereoOffset);
  for (const TFlag& f : ModelFlags) FlagOf(f, m, app) = s.ReadBool(f.Section, f.Key, FlagOf(f, m, app));
  for (const TFlag& f : MinimiserFlags) FlagOf(f, m, app) = s.ReadBool(f.Section, f.Key, FlagOf(f, m, app));
  app.DielectricConstant = s.ReadFloat("Minimiser", "Dielectric constant", app.DielectricConstant);
  // Two flags have no single value to pass as the default, so -1 marks a missing entry, and a
  // negative number leaves both as the file set them.
  if (const int updating = s.ReadInteger("Minimiser", "Updating", -1); updating >= 0) {
    app.UpdateEveryChange = updating > 1;
    app.UpdateEveryIteration = updating > 0;
  }
  app.Logging = s.ReadBool("Minimiser", "Logging", app.Logging);
  // The limit is not a stored setting: reading the file, reading the store and saving each set it
  // to 0.
  app.IterationLimit = 0;
  app.EnergyUnits = s.ReadString("Minimiser", "Energy units", app.EnergyUnits).substr(0, MaxUnitsLength);
  app.ScaleFactor = s.ReadFloat("Minimiser", "Scale factor", app.ScaleFactor);
  app.ConvergenceCriterion = s.ReadFloat("Minimiser", "Convergence criterion", app.ConvergenceCriterion);
  // The method and FindBondsInPdbFiles have no line in the file; without a store entry they start
  // from what app held before the load.
  app.MinimiserMethod = s.ReadInteger("Minimiser", "Method", app.MinimiserMethod);
  if (app.MinimiserMethod < 0 || app.MinimiserMethod > 2) app.MinimiserMethod = 0;
  app.BrookhavenFiles = s.ReadInteger("Preferences", "Brookhaven files", app.BrookhavenFiles);
  app.SingleCharAminoCodes = s.ReadBool("Preferences", "Single char amino codes", app.SingleCharAminoCodes);
  app.FindBondsInPdbFiles = s.ReadBool("Preferences", "Find bonds in PDB files", app.FindBondsInPdbFiles);
  // Each colour has its own key, "Colour 0" upward; a missing entry leaves the colour that the
  // file gave.
  for (int k = 0; k < ModelColourCount; ++k)
    if (const int c = s.ReadInteger("Preferences", "Colour " + std::to_string(k), -1); c != -1)
      m.SetColour(k, static_cast<std::uint32_t>(c));
}

}  // namespace

int LoadViewSettings(TModel& model, TAppPreferences& app, const std::string& figName,
                     const TSettingsStore& store) {
  TTextReader reader;
  if (int error = reader.Open(figName)) return error;
  if (int error = ReadFactoryValues(model, app, reader)) return error;
  ReadUserValues(model, app, store);
  return 0;
}

// The keys must match those in ReadUserValues, or a setting falls back to the file's value at the
// next load. app is not const because saving also resets IterationLimit.
void SaveViewSettings(const TModel& m, TAppPreferences& app, TSettingsStore& s) {
  s.WriteInteger("Color", "Labels", static_cast<int>(m.LabelColour));
  s.WriteInteger("Color", "Background", static_cast<int>(m.BackgroundColour));
  s.WriteInteger("Color", "Monitor", static_cast<int>(m.MonitorColour));
  s.WriteFloat("SBS", "Angle", m.StereoAngle);
  s.WriteInteger("SBS", "Offset", m.StereoOffset);
  for (const TFlag& f : ModelFlags) s.WriteBool(f.Section, f.Key, FlagValue(f, m, app));
  for (const TFlag& f : MinimiserFlags) s.WriteBool(f.Section, f.Key, FlagValue(f, m, app));
  s.WriteFloat("Minimiser", "Dielectric constant", app.DielectricConstant);
  // The reverse of the coding in ReadUserValues. UpdateEveryChange wins: with it set, 2 is written
  // whatever the other flag holds, and both come back set.
  s.WriteInteger("Minimiser", "Updating", app.UpdateEveryChange ? 2 : app.UpdateEveryIteration ? 1 : 0);
  s.WriteBool("Minimiser", "Logging", app.Logging);
  app.IterationLimit = 0;
  s.WriteString("Minimiser", "Energy units", app.EnergyUnits);
  s.WriteFloat("Minimiser", "Scale factor", app.ScaleFactor);
  s.WriteFloat("Minimiser", "Convergence criterion", app.ConvergenceCriterion);
  s.WriteInteger("Minimiser", "Method", app.MinimiserMethod);
  s.WriteInteger("Preferences", "Brookhaven files", app.BrookhavenFiles);
  s.WriteBool("Preferences", "Single char amino codes", app.SingleCharAminoCodes);
  s.WriteBool("Preferences", "Find bonds in PDB files", app.FindBondsInPdbFiles);
  for (int k = 0; k < ModelColourCount; ++k)
    s.WriteInteger("Preferences", "Colour " + std::to_string(k), static_cast<int>(ModelColour(m, k)));
}
