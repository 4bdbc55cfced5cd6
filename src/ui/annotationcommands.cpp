// The annotation pop-up menu's commands: edit the text, delete, choose the font, and
// the arrow of an annotation tied to an atom.

#include "ui/commands.h"
#include "ui/modelwindow.h"

namespace {

const TAnnotation* Hovered(const TVEXAScreen& w) {
  const int k = w.HoverAnnotation;
  return k > 0 ? w.Model.Annotations[k].get() : nullptr;
}

const TScreenCommands AnnotationCommands({
    {"@Annotation", "&Edit...", [](TVEXAScreen& w) { w.AnnotationEdit(); }},
    {"@Annotation", "&Delete", [](TVEXAScreen& w) { w.AnnotationDelete(); }},
    {"@Annotation", "&Font...", [](TVEXAScreen& w) { w.AnnotationFont(); }},
    {"@Annotation", "&Arrow", [](TVEXAScreen& w) { w.AnnotationArrow(); },
     [](const TVEXAScreen& w) { return Hovered(w) && Hovered(w)->AnchorAtom != 0; },
     [](const TVEXAScreen& w) { return Hovered(w) && Hovered(w)->Arrow; }},
});

}  // namespace
