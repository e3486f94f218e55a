#pragma once
// Helpers between the program's windows and the toolkit's tree: text
// measuring, one drop target for a whole tree, keeping edits free of context
// menus, checking a combo selection, and round pictures.
#include <memory>
#include <string>

#include "platform/ui/EventArgs.h"
#include "platform/ui/paint/Image.h"
#include "platform/ui/SWindow.h"

namespace tw::ui {

// Size of the text drawn with the element's font and text settings in a box
// of 10000 x 10000 (alignment aside); 0 x 0 for an empty text or no element.
Size CalcTextSize(const SWindow* element, const std::wstring& text);

// Registers the target on every element of the tree: children first (each
// with its own subtree), then the element itself.
void RegisterDropTargetTree(SWindow* element, const std::shared_ptr<IDropTarget>& target);

// Every element of the tree whose class answers "edit" gets its context-menu
// event cancelled. Returns how many.
int DisableEditContextMenus(SWindow* element);

// For a combo's selection-change event: true when the new index is a row of
// the combo; otherwise the combo's first row is selected and false comes back.
bool ComboHasSelection(EventArgs& evt);

// A copy of the picture with everything outside the ellipse of its size
// transparent; null for no picture.
ImagePtr MakeRoundImage(const ImagePtr& source);

}  // namespace tw::ui
