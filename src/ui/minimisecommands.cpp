// The minimiser's commands in the model window: its settings ("Minimizer toggles").

#include "document/viewsettings.h"
#include "ui/VEXAWnd.h"
#include "ui/commands.h"
#include "ui/togglesdlg.h"

namespace {

// The settings go to the settings store at once, as the preferences do.
void MinimizerToggles(TVEXAScreen& w) {
  if (!EditMinimizerToggles(&w, w.Model, w.Shared->Preferences)) return;
  if (w.Settings) SaveViewSettings(w.Model, w.Shared->Preferences, *w.Settings);
}

const TScreenCommands MinimiseCommands({
    {"&Calculate", "Minimizer toggles", MinimizerToggles},
});

}  // namespace
