/*
 * Stands in for the main window in the verb dispatch tests. FakeVerbHost answers the host's
 * queries from public fields that a test sets, and it records each action in other fields that the
 * test reads back. Its archive-job calls go to RecordingJobs, which appends one Call per request
 * in order. LeaveCurrentPage, ShowNormal and Hide change fields that later calls read, so the
 * order of the dispatch steps shows in the recorded state.
 */
#pragma once
// A main window for the verb dispatch that records what was asked of it.
#include <string>
#include <vector>

#include "app/shell/verbs/IArchiveJobs.h"
#include "app/shell/verbs/VerbDispatch.h"

struct RecordingJobs : tw::shell::IArchiveJobs {
  // One recorded request. mode keeps -1 for requests without a mode. fromShell holds whichever
  // shell flag the request carries: launchedFromShell, exitWhenDone or a Shell origin.
  struct Call {
    std::wstring what;
    std::vector<std::wstring> paths;
    int mode = -1;
    bool fromShell = false;
  };
  // Also checks that dispatch never asks for a custom folder, for deleting archives or for a
  // folder per archive, so every extract test checks these as well.
  void StartExtractJob(const std::vector<std::wstring>& a, const tw::archive::FileUnCompressParam& p) override {
    calls.push_back({L"extract", a, p.mode, p.launchedFromShell});
    EXPECT_FALSE(p.customFolder || p.deleteArchives || p.folderPerArchive);
  }
  // Records exitWhenDone as fromShell, and checks that dispatch sets no volume split and no
  // password.
  void StartCompressHereJob(const std::vector<std::wstring>& s, const tw::archive::FileCompressParam& p) override {
    calls.push_back({L"compress", s, p.mode, p.exitWhenDone});
    EXPECT_EQ(-1, p.volumeSize);
    EXPECT_TRUE(p.password.empty());
  }
  void OpenCompressDialog(const std::vector<std::wstring>& s) override { calls.push_back({L"compress dialog", s}); }
  void OpenExtractDialog(const std::vector<std::wstring>& a, tw::shell::DialogOrigin origin) override {
    calls.push_back({L"dialog", a, -1, origin == tw::shell::DialogOrigin::Shell});
  }
  void OpenPreviewDialog(const std::wstring& a) override { calls.push_back({L"preview", {a}}); }
  std::vector<Call> calls;
};

struct FakeVerbHost : tw::shell::IVerbHost {
  // A currentModule of 0 means no page is current. LeaveCurrentPage resets it to 0 when the page
  // agrees to leave.
  bool HasCurrentPage() const override { return currentModule != 0; }
  int CurrentModule() const override { return currentModule; }
  // Every module has a page except missingPage; the default -1 matches no module.
  bool HasPage(int module) const override { return module != missingPage; }
  // Counts each request and answers with leaveAnswer. On yes the page is gone, so HasCurrentPage
  // turns false for the steps that follow.
  bool LeaveCurrentPage(int, const std::vector<std::wstring>&) override {
    ++leaveAsked;
    if (leaveAnswer) currentModule = 0;
    return leaveAnswer;
  }
  void ShowNormal(bool foreground) override {
    shown = true;
    // Once any call asks for the foreground, brought stays true.
    brought = brought || foreground;
    hidden = false;
  }
  bool IsOpenForUser() const override { return openForUser; }
  void Hide() override { hidden = true; }
  void NothingToDo(const std::wstring& reason) override { nothingToDo = reason; }
  void PostOpenFiles(std::vector<std::wstring> files, int module) override {
    posted = std::move(files);
    postedModule = module;
  }
  void ShowFailedFiles(const std::vector<std::wstring>& lines) override {
    failed = lines;
    // Notes whether the window was visible at this moment, so a test can tell whether it was shown
    // before the failed files were.
    failedOverWindow = shown && !hidden;
  }
  void ReclaimAssociations() override { ++reclaimed; }
  int DoubleClickSetting() const override { return doubleClick; }
  std::wstring ListFolder() const override { return folder; }
  tw::shell::IArchiveJobs& Jobs() override { return jobs; }

  std::wstring folder;
  int currentModule = 0;
  int missingPage = -1;
  bool leaveAnswer = true;
  int leaveAsked = 0;
  int doubleClick = 1;
  bool openForUser = false;
  bool shown = false, brought = false, hidden = false;
  std::wstring nothingToDo;  // the reason given
  std::vector<std::wstring> posted;
  int postedModule = -1;
  std::vector<std::wstring> failed;
  bool failedOverWindow = false;  // the window was shown when they were
  int reclaimed = 0;
  RecordingJobs jobs;
};
