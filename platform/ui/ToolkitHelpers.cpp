/*
 * Helpers that act on an element tree from outside: measuring text with an element's font,
 * spreading one drop target over a subtree, cancelling context menus on edits, checking a combo
 * selection, and clipping a picture to an ellipse. The tree walks handle children before the
 * element itself.
 */
#include "platform/ui/ToolkitHelpers.h"

#include "platform/ui/controls/SComboBase.h"

namespace tw::ui {

Size CalcTextSize(const SWindow* element, const std::wstring& text) {
  if (!element || text.empty()) return {};
  // Multi-line text wraps inside the big box; single-line text does not.
  return Canvas::MeasureText(text, element->GetFont(), element->GetScale(), element->GetTextFormat().multiLine, 10000);
}

void RegisterDropTargetTree(SWindow* element, const std::shared_ptr<IDropTarget>& target) {
  if (!element) return;
  for (size_t i = 0; i < element->GetChildrenCount(); ++i) {
    SWindow* child = element->GetChild(i);
    // A child with children is handled by the recursive call, which sets the child itself last;
    // leaves are set here.
    if (child->GetChildrenCount() > 0) RegisterDropTargetTree(child, target);
    else child->SetDropTarget(target);
  }
  element->SetDropTarget(target);
}

int DisableEditContextMenus(SWindow* element) {
  if (!element) return 0;
  int count = 0;
  for (size_t i = 0; i < element->GetChildrenCount(); ++i) count += DisableEditContextMenus(element->GetChild(i));
  if (element->IsClass(L"edit")) {
    // Each call adds another subscription, so running this twice on a tree gives each edit two
    // handlers.
    element->SubscribeEvent(kEvtCtxMenu, [](EventArgs& e) {
      e.cancel = true;
      return true;
    });
    ++count;
  }
  return count;
}

bool ComboHasSelection(EventArgs& evt) {
  auto* combo = dynamic_cast<SComboBase*>(evt.sender);
  if (!combo) return false;
  int index = -1;
  // A selection-change event carries the new index; any other event falls back to the combo's
  // current selection. Example: 3 rows and index -1 select row 0 and return false.
  if (auto* change = dynamic_cast<EventCBSelChange*>(&evt)) index = change->curSel;
  else index = combo->GetCurSel();
  if (index >= 0 && index < combo->GetCount()) return true;
  combo->SetCurSel(0);
  return false;
}

ImagePtr MakeRoundImage(const ImagePtr& source) {
  if (!source) return nullptr;
  int w = source->Width(), h = source->Height();
  // A new cairo image surface starts fully transparent, so pixels outside the clipped ellipse stay
  // clear.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_t* cr = cairo_create(s);
  Canvas canvas(cr);
  canvas.ClipEllipse({0, 0, w, h});
  cairo_set_source_surface(cr, source->Surface(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Finishes pending drawing before the surface is wrapped in an Image.
  cairo_surface_flush(s);
  return std::make_shared<Image>(s);
}

}  // namespace tw::ui
