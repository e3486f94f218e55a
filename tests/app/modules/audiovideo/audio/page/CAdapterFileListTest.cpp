// The audio list's adapter over a real file store: what the update
// operations write and when they make the list redraw, the row buttons'
// questions to the page, and the state column of each row status.
#include "app/modules/audiovideo/audio/page/CAdapterFileList.h"

#include <gtest/gtest.h>

#include "app/modules/audiovideo/audio/data/CaFileStore.h"
#include "app/modules/audiovideo/audio/page/AudioRowFace.h"
#include "app/modules/audiovideo/audio/page/IListItemClickListener.h"

using namespace tw::modules::audiovideo;
using namespace tw::ui;

namespace {

// Counts only OnChanged calls, which is how the tests measure redraws.
struct Counter : IDataSetObserver {
  void OnChanged() override { ++changed; }
  void OnInvalidated() override {}
  void OnItemChanged(int) override {}
  int changed = 0;
};

// Records each row and key it is asked about and returns whichever answers the test has set.
struct Listener : IListItemClickListener {
  bool OnRemoveItem(int row) override {
    removed.push_back(row);
    return removeAnswer;
  }
  int OnConvertItem(std::size_t row, const std::wstring& key, int button) override {
    asked.push_back({row, key, button});
    return convertAnswer;
  }
  struct Ask {
    std::size_t row;
    std::wstring key;
    int button;
  };
  std::vector<int> removed;
  std::vector<Ask> asked;
  bool removeAnswer = true;
  int convertAnswer = 0;
};

CaFileInfo Record(const std::wstring& path) {
  CaFileInfo r;
  r.media.path = path;
  r.row.key = path;
  // rfind gives npos when there is no slash, and npos + 1 wraps to 0, so the name is then the
  // whole path.
  r.row.name = path.substr(path.rfind(L'/') + 1);
  return r;
}

class AudioList : public ::testing::Test {
 protected:
  void SetUp() override {
    adapter.SetStore(&store);
    adapter.RegisterObserver(&counter);
    for (const wchar_t* p : {L"/m/a.wav", L"/m/b.mp3", L"/m/c.flac"}) store.Add(Record(p));
  }
  // The counter is declared after the adapter, so it is destroyed first; unregistering it here
  // keeps the adapter from holding a pointer to it.
  void TearDown() override { adapter.UnregisterObserver(&counter); }
  CaFileStore store;
  CAdapterFileList adapter;
  Counter counter;
};

TEST_F(AudioList, UpdatesWriteTheStoreAndRedrawOnlyOnRealChanges) {
  EXPECT_EQ(adapter.GetCount(), 3);
  // SetStatus returns true for any stored key, even when the status does not change, and false for
  // an unknown one.
  EXPECT_TRUE(adapter.SetStatus(L"/m/b.mp3", kCaStatusFailed));
  EXPECT_EQ(counter.changed, 1);
  EXPECT_TRUE(adapter.SetStatus(L"/m/b.mp3", kCaStatusFailed));
  EXPECT_EQ(counter.changed, 1) << "the same status twice redraws once";
  EXPECT_FALSE(adapter.SetStatus(L"/m/none.wav", kCaStatusFailed));
  EXPECT_EQ(store.GetAt(1).row.status, kCaStatusFailed);

  // Finishing a row sets its button to rerun, and the list redraws only when the button actually
  // changes.
  adapter.MarkFinished(L"/m/a.wav");
  EXPECT_EQ(store.GetAt(0).row.button, kCaButtonRerun);
  EXPECT_EQ(counter.changed, 2);
  adapter.MarkFinished(L"/m/a.wav");
  EXPECT_EQ(counter.changed, 2) << "already rerun: no redraw";

  adapter.SetStatusText(L"/m/a.wav", L"1.2 MB");
  EXPECT_EQ(store.GetAt(0).row.statusText, L"1.2 MB");
  EXPECT_EQ(counter.changed, 3);
  // The text is emptied straight through the store, so the adapter then sees an empty previous
  // text.
  store.SwapStatusText(L"/m/c.flac", L"");
  adapter.SetStatusText(L"/m/c.flac", L"3 KB");
  EXPECT_EQ(counter.changed, 3) << "an empty previous text does not redraw";

  // SetError redraws, which takes the count to 4; SetOutputPath does not redraw.
  adapter.SetError(L"/m/c.flac", -5, L"broken");
  EXPECT_EQ(store.GetAt(2).row.errorCode, -5);
  EXPECT_EQ(store.GetAt(2).row.errorMessage, L"broken");
  adapter.SetOutputPath(L"/m/c.flac", L"/out/c.flac");
  EXPECT_EQ(store.GetAt(2).row.outputPath, L"/out/c.flac");

  EXPECT_TRUE(adapter.UpdateProgress(L"/m/a.wav", 0.5));
  // 0.5 and 0.503 both round to 50 whole percent, so the second update reports no change.
  EXPECT_FALSE(adapter.UpdateProgress(L"/m/a.wav", 0.503)) << "same whole percentage";
  EXPECT_FALSE(adapter.UpdateProgress(L"/m/none.wav", 0.5));
  EXPECT_EQ(counter.changed, 4) << "progress alone never redraws (only SetError did)";
}

TEST_F(AudioList, RowButtonsAskThePageAndStoreItsAnswer) {
  Listener listener;
  // With no listener, the click is not handled and nothing is asked.
  EXPECT_FALSE(adapter.OnStartCancelClicked(0)) << "no listener: not handled";
  adapter.SetListener(&listener);
  EXPECT_TRUE(adapter.OnStartCancelClicked(1));
  ASSERT_EQ(listener.asked.size(), 1u);
  EXPECT_EQ(listener.asked[0].key, L"/m/b.mp3");
  // The page is asked with the row's key and its current button, and after the answer the stored
  // button is cancel.
  EXPECT_EQ(listener.asked[0].button, kCaButtonStart);
  EXPECT_EQ(store.GetAt(1).row.button, kCaButtonCancel);
  // A row past the end is reported as handled without asking the page.
  EXPECT_TRUE(adapter.OnStartCancelClicked(7)) << "a row that is gone only redraws";
  EXPECT_EQ(listener.asked.size(), 1u);

  listener.removeAnswer = false;
  // The remove click returns the listener's answer, and both clicks pass row 2.
  EXPECT_FALSE(adapter.OnRemoveClicked(2));
  listener.removeAnswer = true;
  EXPECT_TRUE(adapter.OnRemoveClicked(2));
  EXPECT_EQ(listener.removed, (std::vector<int>{2, 2}));
}

// Wraps text in angle brackets, so the expectations show which texts went through the translator.
std::wstring Upper(const std::wstring& text) { return L"<" + text + L">"; }

TEST(AudioRowFace, EveryKnownStatusSetsEveryAttribute) {
  // While converting, the row shows the raw percentage with a progress bar and cannot be removed.
  const AudioRowFace converting = AudioRowFaceOf(kCaStatusConverting, 42, 0, L"", &Upper);
  EXPECT_EQ(converting.text, L"42 %");
  EXPECT_FALSE(converting.iconShown);
  EXPECT_TRUE(converting.progressShown);
  EXPECT_FALSE(converting.removable);

  const AudioRowFace done = AudioRowFaceOf(kCaStatusSucceeded, 100, 0, L"", &Upper);
  EXPECT_EQ(done.iconSkin, L"list_icon_success");
  EXPECT_EQ(done.textClass, L"ft-wryh-13--ct-08AF62");
  EXPECT_TRUE(done.removable);

  // Status texts such as the waiting one are passed through the translator.
  const AudioRowFace waiting = AudioRowFaceOf(kCaStatusWaiting, 0, 0, L"", &Upper);
  EXPECT_EQ(waiting.text, L"<待处理>");
  EXPECT_FALSE(waiting.progressShown);
  EXPECT_EQ(waiting.stateTop, L"14");

  const AudioRowFace failed = AudioRowFaceOf(kCaStatusFailed, 30, -7, L"no room", &Upper);
  EXPECT_EQ(failed.text, L"<失败>");
  // The error tooltip is built from the code and the message and then translated as a single text.
  EXPECT_EQ(failed.tip, L"<错误代码：-7\n错误信息：no room>");
  EXPECT_EQ(failed.cursor, L"hand");
  EXPECT_EQ(failed.progressSkin, L"list_progress_bar_pos2");

  // Status 5 is not known, so the face is marked unknown and falls back to default positions.
  const AudioRowFace odd = AudioRowFaceOf(5, 0, 0, L"", &Upper);
  EXPECT_FALSE(odd.known);
  EXPECT_EQ(odd.textLeft, L"0");

  EXPECT_EQ(AudioRowButtonSkin(kCaButtonRerun), L"list_btn_rerun");
  EXPECT_EQ(AudioRowButtonSkin(kCaButtonCancel), L"list_btn_cancel");
  EXPECT_EQ(AudioRowButtonSkin(kCaButtonStart), L"list_btn_start");
  // Button 3 has no skin.
  EXPECT_EQ(AudioRowButtonSkin(3), L"");
}

}  // namespace
