#pragma once
// The set-up the file lists' view tests share: the test's layout hosted with
// its list view "lv" and header "hdr", the adapter under test shown in it, a
// controller that records its calls, a prompt that can act while it is open,
// and look-ups of a row's cells.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/ui/UiBridge.h"
#include "app/ui/controls/listview/SItemPanel.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "tests/app/core/RecordingPrompt.h"
#include "tests/app/ui/controls/ControlsTestSupport.h"

namespace tw::ui::test {

// A list controller (`Interface`) that records what it is asked.
template <class Interface, class ItemPtr>
class RecordingControler : public Interface {
 public:
  void ConvertOne(const ItemPtr& item, int state) override { calls.emplace_back(item->path, state); }
  bool StartAll(const std::vector<ItemPtr>& items) override {
    started = items;
    return true;
  }
  void JoinRun(const std::vector<ItemPtr>&) override {}
  std::vector<std::pair<std::wstring, int>> calls;
  std::vector<ItemPtr> started;
};

struct AnsweringPrompt : RecordingPrompt {
  int ShowTip(const core::TipRequest& tip) override {
    const int answer = RecordingPrompt::ShowTip(tip);
    if (during) during();
    return answer;
  }
  std::function<void()> during;  // what happens while the modal tip is open
};

template <class Adapter, class Controler>
class TListViewFixture : public ControlsFixture {
 protected:
  // The layout that holds the list view "lv" and its header "hdr".
  virtual const char* ListXml() const = 0;
  // The adapter under test over controler_; the layout is hosted by then.
  virtual std::shared_ptr<Adapter> MakeAdapter() = 0;

  void SetUp() override {
    ControlsFixture::SetUp();
    prompt_ = std::make_shared<AnsweringPrompt>();
    core::SetUserPrompt(prompt_);
    Host(ListXml(), 900, 400);
    view_ = host_->FindChildByName2<ui::SMCListViewEx>(L"lv");
    ASSERT_NE(view_, nullptr);
    header_ = host_->FindChildByName2<ui::SHeaderCtrl>(L"hdr");
    ASSERT_NE(header_, nullptr);
    adapter_ = MakeAdapter();
    adapter_->SetHeader(header_);
    ASSERT_TRUE(view_->SetAdapter(adapter_));
  }
  void TearDown() override { core::SetUserPrompt(nullptr); }

  ui::SWindow* Cell(int row, const wchar_t* name) {
    ui::SItemPanel* panel = view_->GetItemPanel(row);
    return panel ? panel->FindChildByName(name) : nullptr;
  }
  std::wstring Text(int row, const wchar_t* name) {
    ui::SWindow* w = Cell(row, name);
    return w ? w->GetWindowText() : L"<none>";
  }
  std::wstring Attr(int row, const wchar_t* name, const wchar_t* attr) {
    ui::SWindow* w = Cell(row, name);
    return w ? w->GetAttribute(attr) : L"<none>";
  }
  std::wstring HeaderText() { return header_->GetItem(0).text; }

  RecordingControler<Controler, typename Adapter::ItemPtr> controler_;
  std::shared_ptr<AnsweringPrompt> prompt_;
  ui::SMCListViewEx* view_ = nullptr;
  ui::SHeaderCtrl* header_ = nullptr;
  std::shared_ptr<Adapter> adapter_;
};

}  // namespace tw::ui::test
