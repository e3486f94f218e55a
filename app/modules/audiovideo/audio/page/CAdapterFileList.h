#pragma once
// The adapter of the audio page's list: one row per entry of the task
// center's file store, read straight from the store, so the list always
// shows the store's content. Row fields change through the update
// operations below (UI thread); progress is only written to the store and
// shown by the page's periodic redraw.
#include <set>
#include <string>

#include "app/ui/lists/SMcAdapterBaseEx.h"

namespace tw::ui {
class ITooltipWindow;
class SMgrTooltip;
}  // namespace tw::ui

namespace tw::modules::audiovideo {

class CaFileStore;
class IListItemClickListener;

class CAdapterFileList : public ui::SMcAdapterBaseEx {
 public:
  // All borrowed; the page binds them once. Without a store nothing acts.
  void SetStore(CaFileStore* store) { store_ = store; }
  CaFileStore* GetStore() const { return store_; }
  void SetListener(IListItemClickListener* listener) { listener_ = listener; }
  void SetTooltip(ui::ITooltipWindow* tooltip, ui::SMgrTooltip* manager) {
    tooltip_ = tooltip;
    tooltipManager_ = manager;
  }

  int GetCount() override;
  void GetView(int row, ui::SWindow* itemPanel, const ui::LayoutNode& templateNode) override;
  std::wstring GetColumnName(int column) override;
  bool MoveItems(int, std::vector<int>&) override { return false; }

  // Every observer takes the row count again and rebinds its visible rows.
  void Notify() {
    NotifyChanged();
    NotifyInvalidated();
  }

  // True when the whole percentage changed; no redraw.
  bool UpdateProgress(const std::wstring& key, double fraction);
  // False when the key is not stored.
  bool SetStatus(const std::wstring& key, int status);
  void MarkFinished(const std::wstring& key);
  void SetStatusText(const std::wstring& key, const std::wstring& text);
  void SetOutputPath(const std::wstring& key, const std::wstring& path);
  void SetError(const std::wstring& key, int code, const std::wstring& message);

  // The row buttons; the row is the button's user data. True: handled.
  bool OnStartCancelClicked(int row);
  bool OnRemoveClicked(int row);

 private:
  void SubscribeRowButtons(ui::SWindow* panel);

  CaFileStore* store_ = nullptr;
  IListItemClickListener* listener_ = nullptr;
  ui::ITooltipWindow* tooltip_ = nullptr;
  ui::SMgrTooltip* tooltipManager_ = nullptr;
  std::set<int> subscribedButtons_;  // element handles, never reused
};

}  // namespace tw::modules::audiovideo
