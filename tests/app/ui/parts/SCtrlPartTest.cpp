/*
 * Tests SCtrlPart elements inside a dialog host: the class names a part answers to, how its src
 * loads an include layout into it, and how the host offers timer, copy-data, command and
 * WM_USER-range messages to attached part handlers in attach order. The fixture builds the host
 * from memory layouts holding a caption and three parts. RecordingHandler logs each call as
 * name:event and can mark one message code handled, which ends the host's offer. Detached parts,
 * parts without handlers and a part removed during an offer are covered too.
 */
#include "app/ui/parts/SCtrlPart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/windows/SDlgBaseWnd.h"
#include "platform/ui/host/UiMessages.h"
#include "platform/win/Messages.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"

using namespace tw::ui;

namespace {

// Records what reaches it; claims the messages it is told to.
class RecordingHandler : public ISCtrlPartHandler {
 public:
  RecordingHandler(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  // Default 0 matches none of the messages these tests send, so by default nothing is claimed.
  tw::UINT claim = 0;  // a message this handler marks handled
  // Returned by OnUserMessage; it becomes a send's result only when the message is sent to the
  // part element itself.
  tw::LRESULT answer = 0;

  void OnInit() override { Log("init"); }
  void OnCommand(tw::UINT code, tw::UINT id, tw::LPARAM control) override {
    Log("command " + std::to_string(code) + "/" + std::to_string(id) + "/" + std::to_string(control));
    Claim(tw::WM_COMMAND);
  }
  tw::LRESULT OnUserMessage(tw::UINT msg, tw::WPARAM, tw::LPARAM) override {
    Log("user " + std::to_string(msg));
    Claim(msg);
    return answer;
  }
  void OnCopyData(tw::WPARAM sender, const tw::COPYDATASTRUCT* data) override {
    Log("copydata " + std::to_string(sender) + "/" + std::to_string(data ? data->dwData : 0));
    Claim(tw::WM_COPYDATA);
  }
  void OnTimer(tw::UINT_PTR id) override {
    Log("timer " + std::to_string(id));
    ISCtrlPartHandler::OnTimer(id);
    Claim(tw::WM_TIMER);
  }

 private:
  void Log(const std::string& what) { log_->push_back(name_ + ":" + what); }
  void Claim(tw::UINT msg) {
    // Marks the message handled through the attached part, which stops the host offering it to
    // later parts.
    if (msg == claim) partWnd->SetMsgHandled(true);
  }
  std::vector<std::string>* log_;
  std::string name_;
};

class Parts : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = tw::ui::test::MakeApp();
    RegisterPartClasses(app_->Factory());
    // part_one has two text children, so replacing only the first child can be seen; part_three
    // sits under a different resource type, SUB, to exercise the type prefix in LoadSrc.
    app_->Resources().AddMemory(L"LAYOUT", L"part_one",
                                "<include><text name=\"txt_one\" pos=\"0,0\" text=\"one\"/>"
                                "<text name=\"txt_one_b\" pos=\"0,20\" text=\"b\"/></include>");
    app_->Resources().AddMemory(L"LAYOUT", L"part_two", "<include><text name=\"txt_two\" pos=\"0,0\" text=\"two\"/></include>");
    app_->Resources().AddMemory(L"SUB", L"part_three", "<include><text name=\"txt_three\" pos=\"0,0\" text=\"3\"/></include>");
    // The host stacks a caption and three parts; bar_top names its src bare, bar_bottom with a
    // lower-case layout: prefix, and page has no src.
    app_->Resources().AddMemory(L"LAYOUT", L"parts_host",
                                "<SOUI size=\"400,300\"><root layout=\"vbox\">"
                                "<captionex name=\"caption\" size=\"-2,30\"/>"
                                "<part name=\"bar_top\" size=\"-2,30\" src=\"part_one\"/>"
                                "<part name=\"bar_bottom\" size=\"-2,30\" src=\"layout:part_two\"/>"
                                "<part name=\"page\" size=\"-2,-2\"/>"
                                "</root></SOUI>");
    host_ = std::make_unique<SDlgBaseWnd>(L"parts_host");
    ASSERT_NE(host_->Create(), nullptr);
    // Errors from building the layouts fail here, rather than showing up later as missing
    // children.
    EXPECT_TRUE(app_->Errors().empty());
  }
  SCtrlPart* Part(const wchar_t* name) { return host_->FindChildByName2<SCtrlPart>(name); }

  std::unique_ptr<tw::ui::UiApp> app_;
  std::unique_ptr<SDlgBaseWnd> host_;
  std::vector<std::string> log_;
};

TEST_F(Parts, ClassesAnswerTheirTagsAndTheirBases) {
  SCtrlPart* part = Part(L"bar_top");
  ASSERT_NE(part, nullptr);
  // A part answers its own tag and those of its bases, while the caption answers its own tags but
  // not part's.
  for (const wchar_t* name : {L"part", L"captionex", L"caption", L"window"}) EXPECT_TRUE(part->IsClass(name));
  auto* caption = host_->FindChildByName(L"caption");
  EXPECT_TRUE(caption->IsClass(L"captionex"));
  EXPECT_TRUE(caption->IsClass(L"caption"));
  EXPECT_FALSE(caption->IsClass(L"part"));
}

TEST_F(Parts, SrcLoadsTheIncludeAndReplacesOnlyTheFirstChild) {
  SCtrlPart* top = Part(L"bar_top");
  EXPECT_EQ(top->GetSrc(), L"part_one");
  EXPECT_EQ(top->GetChildrenCount(), 2u);
  EXPECT_NE(Part(L"bar_bottom")->FindChildByName(L"txt_two"), nullptr);  // "layout:" of any case
  // Loading part_three replaces txt_one, the first child, keeps txt_one_b, and leaves the child
  // count at two.
  EXPECT_TRUE(top->LoadSrc(L"SUB:part_three"));
  EXPECT_EQ(top->GetChildrenCount(), 2u);
  EXPECT_EQ(top->FindChildByName(L"txt_one"), nullptr);
  EXPECT_NE(top->FindChildByName(L"txt_one_b"), nullptr);
  EXPECT_NE(top->FindChildByName(L"txt_three"), nullptr);
  // A resource that cannot be loaded leaves the part without its first child.
  EXPECT_FALSE(top->LoadSrc(L"no_such_layout"));
  EXPECT_EQ(top->GetChildrenCount(), 1u);
  // Empty changes nothing.
  EXPECT_FALSE(top->LoadSrc(L""));
  EXPECT_EQ(top->GetChildrenCount(), 1u);
  // The failed load still recorded its src, and the empty call recorded nothing.
  EXPECT_EQ(top->GetSrc(), L"no_such_layout");
}

TEST_F(Parts, TheHostOffersItsMessagesToEveryPartInOrder) {
  RecordingHandler caption(&log_, "caption"), bottom(&log_, "bottom"), page(&log_, "page");
  AttachPart(*host_, Part(L"bar_top"), &caption);
  AttachPart(*host_, Part(L"bar_bottom"), &bottom);
  AttachPart(*host_, Part(L"page"), &page);
  // Attaching calls OnInit at once, so init order follows attach order.
  EXPECT_EQ(log_, (std::vector<std::string>{"caption:init", "bottom:init", "page:init"}));
  EXPECT_EQ(caption.hostWnd, host_.get());
  // FindChildByName on a handler searches only its own part: txt_one lives in bar_top, not in
  // page.
  EXPECT_EQ(page.FindChildByName(L"txt_one"), nullptr);
  EXPECT_NE(caption.FindChildByName(L"txt_one"), nullptr);

  log_.clear();
  host_->SendMessage(tw::WM_TIMER, 38, 0);
  tw::COPYDATASTRUCT data{1824, 0, nullptr};
  host_->SendMessage(tw::WM_COPYDATA, 7, reinterpret_cast<tw::LPARAM>(&data));
  // wParam packs notify code 3 in the high word and id 1001 in the low word, and the handler
  // receives them split.
  host_->SendMessage(tw::WM_COMMAND, (3u << 16) | 1001u, 55);
  host_->SendMessage(tw::WM_USER + 5, 0, 0);
  host_->SendMessage(tw::WM_CLOSE + 0x30, 0, 0);  // below WM_USER: never offered
  // Each message reaches all three handlers in attach order before the next message is sent;
  // WM_USER + 5 logs as 1029 because WM_USER is 1024.
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "caption:timer 38", "bottom:timer 38", "page:timer 38",
                      "caption:copydata 7/1824", "bottom:copydata 7/1824", "page:copydata 7/1824",
                      "caption:command 3/1001/55", "bottom:command 3/1001/55", "page:command 3/1001/55",
                      "caption:user 1029", "bottom:user 1029", "page:user 1029"}));
}

TEST_F(Parts, TheFirstPartThatClaimsAMessageEndsTheOfferWithResultZero) {
  RecordingHandler caption(&log_, "caption"), page(&log_, "page");
  AttachPart(*host_, Part(L"bar_top"), &caption);
  AttachPart(*host_, Part(L"page"), &page);
  caption.claim = tw::WM_USER + 9;
  caption.answer = 42;
  log_.clear();
  // The host returns 0 although the handler answered 42, and page never sees the message.
  EXPECT_EQ(host_->SendMessage(tw::WM_USER + 9, 0, 0), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"caption:user 1033"}));
  // Sent to the element itself, the handler's answer is the result.
  bool handled = false;
  EXPECT_EQ(Part(L"bar_top")->SendSwndMessage(tw::WM_USER + 9, 0, 0, &handled), 42);
  EXPECT_TRUE(handled);
}

TEST_F(Parts, ADetachedPartGetsNothingFromTheHostButStillFromItsElement) {
  RecordingHandler page(&log_, "page");
  AttachPart(*host_, Part(L"page"), &page);
  // After DetachPart the host stops offering messages, but messages sent to the part's own element
  // still reach its handler.
  DetachPart(*host_, Part(L"page"));
  log_.clear();
  host_->SendMessage(tw::WM_USER + 1, 0, 0);
  EXPECT_TRUE(log_.empty());
  Part(L"page")->SendSwndMessage(tw::WM_TIMER, 5, 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"page:timer 5"}));
}

TEST_F(Parts, HostsStillRescaleAndPartsWithoutHandlersPassEverythingOn) {
  // A part attached with no handler still takes part in scaling.
  AttachPart(*host_, Part(L"page"), nullptr);
  host_->SendMessage(tw::ui::UM_SETSCALE, 150, 0);
  EXPECT_EQ(host_->GetScale(), 150);
  EXPECT_EQ(Part(L"page")->GetScale(), 150);
  // handled starts true to show that the call clears it.
  bool handled = true;
  Part(L"page")->SendSwndMessage(tw::WM_USER + 3, 0, 0, &handled);
  EXPECT_FALSE(handled);
}

TEST_F(Parts, AHandlerMayRemoveAPartWhileTheOfferRuns) {
  struct Remover : RecordingHandler {
    using RecordingHandler::RecordingHandler;
    SDlgBaseWnd* host = nullptr;
    SCtrlPart* victim = nullptr;
    tw::LRESULT OnUserMessage(tw::UINT msg, tw::WPARAM w, tw::LPARAM l) override {
      // Destroys the page part in the middle of the offer; the offer must stop without calling the
      // removed part's handler.
      if (victim) host->GetRoot()->DestroyChild(victim);
      victim = nullptr;
      return RecordingHandler::OnUserMessage(msg, w, l);
    }
  } first(&log_, "first");
  RecordingHandler second(&log_, "second");
  first.host = host_.get();
  first.victim = Part(L"page");
  AttachPart(*host_, Part(L"bar_top"), &first);
  AttachPart(*host_, Part(L"page"), &second);
  log_.clear();
  host_->SendMessage(tw::WM_USER + 2, 0, 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"first:user 1026"}));
}

}  // namespace
