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
    {"annotation-menu.edit", [](TVEXAScreen& w) { w.AnnotationEdit(); }},
    {"annotation-menu.delete", [](TVEXAScreen& w) { w.AnnotationDelete(); }},
    {"annotation-menu.font", [](TVEXAScreen& w) { w.AnnotationFont(); }},
    {"annotation-menu.arrow", [](TVEXAScreen& w) { w.AnnotationArrow(); },
     [](const TVEXAScreen& w) { return Hovered(w) && Hovered(w)->AnchorAtom != 0; },
     [](const TVEXAScreen& w) { return Hovered(w) && Hovered(w)->Arrow; }},
});

}  // namespace
