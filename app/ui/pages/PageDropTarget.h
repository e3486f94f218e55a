#pragma once
// The drop target of a page's list area: dropped paths reach the page as
// wide paths (null when the drop carried no file list; the first path
// without a text form ends the list), and dragging over the area hovers the
// page's drop hint while it is shown. UI thread.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/SWindow.h"

class PageDropTarget : public tw::ui::IDropTarget {
 public:
  using DropHandler = std::function<void(const std::vector<std::wstring>* paths)>;
  // `hint` may be null.
  PageDropTarget(DropHandler onDrop, tw::ui::SWindow* hint) : onDrop_(std::move(onDrop)), hint_(hint) {}

  void OnDragEnter() override { Hover(true); }
  void OnDragLeave() override { Hover(false); }
  void OnDrop(const std::vector<std::string>& paths) override;

 private:
  void Hover(bool on);

  DropHandler onDrop_;
  tw::ui::SWindow* hint_;
};
