#pragma once
// What a list-and-mission page is apart from the type of its list: the
// layout and its named elements, the commands, the drop target, the output
// box and the hand-over of files to the main window. TListPage adds the
// list, its runs and the close. Everything runs on the UI thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/pages/ICompressPart.h"

namespace tw::ui {
class SHostWnd;
class SWindow;

// The elements each page's layout names its own way.
struct ListPageNames {
  const wchar_t* layout;      // the part's layout resource
  const wchar_t* rightPanel;  // the settings panel, disabled while the list is empty
  const wchar_t* list;
  const wchar_t* header;
  const wchar_t* dropArea;    // takes drops besides the list and the empty hint
  const wchar_t* add;         // the file picker
  const wchar_t* addFolder;
  const wchar_t* clear;
  const wchar_t* convert;     // the start/stop button
  const wchar_t* openDir;
  const wchar_t* selectFolder;
  const wchar_t* pathSource;  // output next to the source
  const wchar_t* pathCustom;  // output into the chosen folder
};

class CListPageBase : public ICompressPart {
 public:
  void OnCommand(tw::UINT, tw::UINT, tw::LPARAM) override {}
  void OnCopyData(tw::WPARAM, const tw::COPYDATASTRUCT*) override {}
  void OnOutputSubfolderChanged(bool withSubfolder) override { ShowOutdir(withSubfolder); }

 protected:
  // `main` posts and owns the pickers and timers; `part` is the page's part
  // element and gets the layout `names.layout`.
  CListPageBase(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const ListPageNames& names);

  // The module number the page's files are posted under.
  virtual int Module() const = 0;
  // The page's output settings: the chosen folder, and the type (0 next to
  // the source, 1 into the folder).
  virtual std::wstring& OutputFolder() = 0;
  virtual std::int32_t& OutputType() = 0;

  tw::ui::SWindow* Find(const wchar_t* name) const;
  // Runs `action` on each command of the named element.
  void OnClick(const wchar_t* name, std::function<void()> action);
  // Drops on the drop area, the list and the empty hint go to `onDrop`.
  void TakeDrops(std::function<void(const std::vector<std::wstring>* paths)> onDrop);
  void PostFiles(std::unique_ptr<std::vector<std::wstring>> files);
  // The empty hint shown and the settings panel disabled while the list is empty.
  void ShowListState(bool empty);
  // The output box as the output type and folder are now.
  void ShowOutdir(bool withSubfolder);
  // The output radio buttons and folder row as the settings have them.
  void ShowOutputType();
  // The output box's commands: open, choose, and the two radio buttons.
  void BindOutputCommands();

  // The empty list's hint, which also opens the file picker.
  static constexpr const wchar_t* kEmptyHint = L"btnDropfile";

  tw::ui::SHostWnd& main_;
  tw::ui::SWindow* part_;
  const ListPageNames names_;

 private:
  void OnOutputTypeChanged(int type);
  void OnBrowseOutDir();
  void OnOpenOutDir();
};

}  // namespace tw::ui
