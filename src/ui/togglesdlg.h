#pragma once
// The "Minimizer Toggles" dialog: screen output, units, convergence, where charges come
// from, the log, space hunting, the five energy terms, the graph, the dielectric and the
// minimisation method.

class QWidget;
class TModel;
struct TAppPreferences;

// Shows the dialog with the current settings; OK stores every control back (the dielectric
// last) and returns true; Cancel changes nothing.
bool EditMinimizerToggles(QWidget* parent, TModel& model, TAppPreferences& app);
