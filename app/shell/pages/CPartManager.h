#pragma once
// The page registry: the eight module pages, made once when the main window
// initialises and kept for the whole run, the current one, and the switch
// (ask the current page, detach it, hand files to the new page, attach it).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/pages/ICompressPart.h"

namespace tw::shell {

// What the registry needs of the window that hosts the pages.
class IPageHost {
 public:
  virtual ~IPageHost() = default;
  // Registers the page's part element as a part window of the host, makes
  // the page its handler and initialises it (the page's OnInit).
  virtual void AttachPage(ui::ICompressPart& page) = 0;
  // Takes the page's part element out of the host's part windows.
  virtual void DetachPage(ui::ICompressPart& page) = 0;
};

class CPartManager {
 public:
  // Makes the pages in the fixed order video, audio, image, GIF, PDF, Word,
  // PowerPoint, Excel; `create` answers null for a module without a page.
  CPartManager(IPageHost& host, const std::function<std::unique_ptr<ui::ICompressPart>(int module)>& create);

  // Module 0 is the home view. False when the current page refuses to be
  // left, or when the new page holds no item after AddFiles (then no page
  // is current).
  bool SwitchPart(int module, const std::vector<std::wstring>& files);

  ui::ICompressPart* Current() const { return current_; }
  int CurrentModule() const { return currentModule_; }
  ui::ICompressPart* Page(int module) const;
  // The statistics name of a module ("picture", "video", ...), or empty.
  static std::wstring ModuleName(int module);

 private:
  IPageHost& host_;
  std::map<int, std::unique_ptr<ui::ICompressPart>> pages_;
  ui::ICompressPart* current_ = nullptr;
  int currentModule_ = 0;
};

}  // namespace tw::shell
