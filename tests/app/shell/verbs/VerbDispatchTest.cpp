/*
 * Drives DispatchVerb with command lines made of a verb and a selection-list name. The lists are
 * written by the extension's own writer into a temporary folder, which FakeVerbHost reports as its
 * list folder. Each test reads the host's record: the job or dialog RecordingJobs saw, with its
 * paths, mode and shell flag; the files posted to a module or listed as failed; whether the window
 * was shown, brought forward or hidden; and the reason given when nothing could be done. A known
 * verb deletes the list it reads, while unknown verbs, bad names and doubleClickFile leave lists
 * in place.
 */
#include "app/shell/verbs/VerbDispatch.h"

#include <gtest/gtest.h>

#include "platform/base/TextCodec.h"
#include "shellext/SelectionListFile.h"
#include "tests/app/shell/verbs/FakeVerbHost.h"
#include "tests/support/TestFiles.h"

using namespace tw::shell;

namespace {

class VerbDispatchTest : public ::testing::Test {
 protected:
  // Dispatch reads lists from ListFolder(), so the host must name the temporary folder.
  void SetUp() override { host_.folder = tw::Utf8ToWideLossy(temp_.Path()) + L"/"; }
  // A list written by the file-manager extension's own writer.
  std::wstring WriteList(const std::vector<std::wstring>& paths) {
    // A failed write fails the test and yields an empty name, which no verb reads.
    auto name = WriteSelectionListFile(temp_.Path() + "/", paths);
    EXPECT_TRUE(name);
    return name.value_or(L"");
  }
  bool ListExists(const std::wstring& name) { return twtest::Exists(temp_ / tw::WideToUtf8Lossy(name)); }

  twtest::TempDir temp_{"verbs"};
  FakeVerbHost host_;
};

TEST_F(VerbDispatchTest, ArchiveVerbsStartTheirJobWithTheListedPathsAndDeleteTheList) {
  struct Case {
    const wchar_t* verb;
    const wchar_t* what;
    int mode;
  };
  // extractto opens the dialog instead of starting a job, so it records mode -1.
  const Case cases[] = {{L"extract", L"extract", 1},        {L"extracthere", L"extract", 2},
                        {L"extractseparatefolder", L"extract", 4}, {L"compresshere", L"compress", 5},
                        {L"extractto", L"dialog", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(tw::WideToUtf8Lossy(c.verb));
    // Reset for each verb so the single-call check sees only this verb's job. The folder must be
    // set again because the reset clears it.
    host_ = FakeVerbHost{};
    host_.folder = tw::Utf8ToWideLossy(temp_.Path()) + L"/";
    // Paths that do not exist pass; the job reports them.
    const std::vector<std::wstring> paths = {L"/no/such/a.zip", L"/home/u/中文 b.7z"};
    const std::wstring name = WriteList(paths);
    DispatchVerb(host_, {c.verb, name});
    ASSERT_EQ(1u, host_.jobs.calls.size());
    EXPECT_EQ(c.what, host_.jobs.calls[0].what);
    EXPECT_EQ(paths, host_.jobs.calls[0].paths);
    EXPECT_EQ(c.mode, host_.jobs.calls[0].mode);
    // Every job or dialog here is marked as launched from the shell.
    EXPECT_TRUE(host_.jobs.calls[0].fromShell);
    EXPECT_TRUE(host_.hidden);  // no page is current
    EXPECT_TRUE(host_.nothingToDo.empty());
    EXPECT_FALSE(ListExists(name));
  }
}

// A command line that cannot be used says so to the host (which ends an
// instance that has nothing else to show) instead of leaving it idle.
TEST_F(VerbDispatchTest, ACommandLineThatCannotBeUsedSaysWhy) {
  struct Case {
    const char* what;
    CommandLineElements commandLine;
    const wchar_t* reason;
  };
  // A path in the list slot counts as no files, because it is not a list name. Relative and empty
  // archive paths for doubleClickFile get their own reason.
  const Case cases[] = {
      {"missing list", {L"extract", L"AAAAAAAAAAAAAAAA"}, kReasonNoFiles},
      {"a path where a list name belongs", {L"extracthere", L"/path/x.7z"}, kReasonNoFiles},
      {"two unknown arguments", {L"--help", L"me"}, kReasonUnknownVerb},
      {"a relative archive path", {L"doubleClickFile", L"rel.zip"}, kReasonRelativePath},
      {"an empty archive path", {L"doubleClickFile", L""}, kReasonRelativePath},
  };
  for (const Case& c : cases) {
    host_ = FakeVerbHost{};
    host_.folder = tw::Utf8ToWideLossy(temp_.Path()) + L"/";
    // With 0, doubleClickFile would start an extract job, so any job started by mistake would show
    // in calls.
    host_.doubleClick = 0;
    DispatchVerb(host_, c.commandLine);
    EXPECT_TRUE(host_.jobs.calls.empty()) << c.what;
    EXPECT_EQ(host_.nothingToDo, c.reason) << c.what;
    // Nothing is hidden either; the host acts on the reason alone.
    EXPECT_FALSE(host_.hidden) << c.what;
  }
}

// Paths in a list are the writer's; one that is not absolute would be
// resolved in this process's folder, so it is refused like a too long one.
TEST_F(VerbDispatchTest, RelativePathsInAListAreRefused) {
  // The duplicate /a/x.zip is passed once, and both relative forms go to failed as written, in
  // list order.
  const std::wstring name = WriteList({L"rel.zip", L"/a/x.zip", L"./y.zip", L"/a/x.zip"});
  DispatchVerb(host_, {L"extracthere", name});
  ASSERT_EQ(1u, host_.jobs.calls.size());
  EXPECT_EQ(std::vector<std::wstring>{L"/a/x.zip"}, host_.jobs.calls[0].paths);
  EXPECT_EQ((std::vector<std::wstring>{L"rel.zip", L"./y.zip"}), host_.failed);
}

TEST_F(VerbDispatchTest, AJobWhileAPageIsCurrentKeepsTheWindow) {
  // Any nonzero module counts as a current page, which keeps the window from being hidden after
  // the job starts.
  host_.currentModule = 5;
  DispatchVerb(host_, {L"extracthere", WriteList({L"/a/x.zip"})});
  EXPECT_EQ(1u, host_.jobs.calls.size());
  EXPECT_FALSE(host_.hidden);
}

TEST_F(VerbDispatchTest, ModuleVerbsPostTheFilesToTheirModule) {
  // Each compress verb is paired with the module it posts to. The loop reuses the host, so posted
  // is cleared to see only this verb's files.
  const std::pair<const wchar_t*, int> verbs[] = {{L"compressword", 7},  {L"compressexcel", 8}, {L"compresspowerpoint", 6},
                                                  {L"compressgif", 5},   {L"compresspdf", 4},   {L"compressvideo", 2},
                                                  {L"compressimage", 1}, {L"compressaudio", 3}};
  for (const auto& [verb, module] : verbs) {
    SCOPED_TRACE(module);
    host_.posted.clear();
    const std::wstring name = WriteList({L"/a/1.png", L"/a/2.png"});
    DispatchVerb(host_, {verb, name});
    EXPECT_EQ(module, host_.postedModule);
    EXPECT_EQ((std::vector<std::wstring>{L"/a/1.png", L"/a/2.png"}), host_.posted);
    // Module verbs show the window and bring it to the foreground.
    EXPECT_TRUE(host_.shown && host_.brought);
    EXPECT_TRUE(host_.jobs.calls.empty());
    EXPECT_FALSE(ListExists(name));
  }
}

// Refusing to leave keeps the files unposted. Agreeing clears currentModule and lets the files
// through to module 1.
TEST_F(VerbDispatchTest, AModuleVerbAsksTheCurrentPageOfAnotherModule) {
  host_.currentModule = 2;
  host_.leaveAnswer = false;
  DispatchVerb(host_, {L"compressimage", WriteList({L"/a/1.png"})});
  EXPECT_EQ(1, host_.leaveAsked);
  EXPECT_TRUE(host_.posted.empty());

  host_.leaveAnswer = true;
  DispatchVerb(host_, {L"compressimage", WriteList({L"/a/1.png"})});
  EXPECT_EQ(2, host_.leaveAsked);
  EXPECT_EQ(1, host_.postedModule);

  // The same module is not asked.
  host_.currentModule = 1;
  DispatchVerb(host_, {L"compressimage", WriteList({L"/a/2.png"})});
  // leaveAsked stays 2: with module 1 current, compressimage posts to its own page without asking.
  EXPECT_EQ(2, host_.leaveAsked);
  EXPECT_EQ(std::vector<std::wstring>{L"/a/2.png"}, host_.posted);
}

TEST_F(VerbDispatchTest, AModuleWithoutAPageOnlyShowsTheWindow) {
  // Module 3 is the one compressaudio posts to. It has no page, so the window is shown and nothing
  // is posted, yet the list is still consumed.
  host_.missingPage = 3;
  const std::wstring name = WriteList({L"/a/1.mp3"});
  DispatchVerb(host_, {L"compressaudio", name});
  EXPECT_TRUE(host_.shown);
  EXPECT_TRUE(host_.posted.empty());
  EXPECT_FALSE(ListExists(name));
}

TEST_F(VerbDispatchTest, PreviewOpensTheDialogForExactlyOneArchive) {
  DispatchVerb(host_, {L"previewzip", WriteList({L"/a/x.zip"})});
  ASSERT_EQ(1u, host_.jobs.calls.size());
  EXPECT_EQ(L"preview", host_.jobs.calls[0].what);
  EXPECT_TRUE(host_.hidden);

  host_ = FakeVerbHost{};
  host_.folder = tw::Utf8ToWideLossy(temp_.Path()) + L"/";
  const std::wstring two = WriteList({L"/a/x.zip", L"/a/y.zip"});
  // Two archives are no preview: no dialog opens, but the window is shown and the list is deleted.
  DispatchVerb(host_, {L"previewzip", two});
  EXPECT_TRUE(host_.jobs.calls.empty());
  EXPECT_TRUE(host_.shown);
  EXPECT_FALSE(ListExists(two));
}

// doubleClickFile takes an archive path, not a list name. Setting 0 gives an extract job in mode
// 2, and setting 1 gives a preview.
TEST_F(VerbDispatchTest, DoubleClickFileFollowsTheSettingAndReadsNoList) {
  const std::wstring name = WriteList({L"/a/other.zip"});
  host_.doubleClick = 0;
  DispatchVerb(host_, {L"doubleClickFile", L"/a/x.zip"});
  ASSERT_EQ(1u, host_.jobs.calls.size());
  EXPECT_EQ(L"extract", host_.jobs.calls[0].what);
  EXPECT_EQ(2, host_.jobs.calls[0].mode);
  EXPECT_EQ(std::vector<std::wstring>{L"/a/x.zip"}, host_.jobs.calls[0].paths);

  host_.doubleClick = 1;
  DispatchVerb(host_, {L"doubleClickFile", L"/a/x.zip"});
  ASSERT_EQ(2u, host_.jobs.calls.size());
  EXPECT_EQ(L"preview", host_.jobs.calls[1].what);
  // The list written first was never read, so it stays.
  EXPECT_TRUE(ListExists(name));
}

// A path too long is named as the listing names a file, with its cause.
TEST_F(VerbDispatchTest, TooLongPathsGoToTheFailedFilesDialog) {
  // 200 UTF-16 units pass, 201 do not; a character outside the BMP counts twice.
  const std::wstring ok = L"/" + std::wstring(199, L'a');
  // ok is 1 + 199 = 200 units and tooLong is 3 + 198 = 201. pairTooLong is 1 + 198 + 2 = 201,
  // because the surrogate pair counts twice even where wchar_t is 32 bits and the string holds it
  // as one element.
  const std::wstring tooLong = L"/d/" + std::wstring(198, L'b');
  const std::wstring pairTooLong = L"/" + std::wstring(198, L'c') + L"😀";
  const std::wstring name = WriteList({ok, tooLong, ok, pairTooLong});
  DispatchVerb(host_, {L"compresshere", name});
  ASSERT_EQ(1u, host_.jobs.calls.size());
  EXPECT_EQ(std::vector<std::wstring>{ok}, host_.jobs.calls[0].paths);
  // Failed entries show the part after the last slash plus the cause, not the full path. ok
  // appears twice in the list but once in the job.
  EXPECT_EQ((std::vector<std::wstring>{std::wstring(198, L'b') + L" (文件名过长)",
                                       std::wstring(198, L'c') + L"😀 (文件名过长)"}),
            host_.failed);
  EXPECT_FALSE(ListExists(name));
}

// A page's verb shows the window before the failed-files tip, which then
// stands over it.
TEST_F(VerbDispatchTest, APageVerbShowsTheWindowBeforeTheFailedFiles) {
  // The second path is 1 + 200 + 4 = 205 units, so it fails. failedOverWindow shows that
  // ShowNormal ran before ShowFailedFiles.
  DispatchVerb(host_, {L"compressimage", WriteList({L"/a/1.png", L"/" + std::wstring(200, L'p') + L".png"})});
  EXPECT_EQ(1u, host_.failed.size());
  EXPECT_TRUE(host_.failedOverWindow);
  EXPECT_EQ(std::vector<std::wstring>{L"/a/1.png"}, host_.posted);
}

TEST_F(VerbDispatchTest, UnknownVerbsTouchNothing) {
  const std::wstring name = WriteList({L"/a/x.zip"});
  // Verbs are matched by case, so Extract is as unknown as the empty verb.
  for (const wchar_t* verb : {L"Extract", L"deleteall", L""}) {
    DispatchVerb(host_, {verb, name});
  }
  EXPECT_TRUE(ListExists(name));
  EXPECT_TRUE(host_.jobs.calls.empty());
  // The window is neither shown nor hidden, so it is left as it was.
  EXPECT_FALSE(host_.shown || host_.hidden);
}

TEST_F(VerbDispatchTest, HostileListNamesReadAndDeleteNothing) {
  // A victim inside the folder, one beside it, and a list-like name outside.
  twtest::TempDir outside{"verbs-outside"};
  const std::string victim = outside / "x";
  twtest::WriteFile(victim, tw::WideToUtf8Lossy(EncodePathBase64(L"/etc/passwd")) + "\r\n");
  const std::wstring validName = WriteList({L"/a/x.zip"});
  // Climbs from the list folder into the outside folder to reach the victim file.
  const std::wstring relative = L"../" + tw::Utf8ToWideLossy(outside.Path().substr(outside.Path().rfind('/') + 1)) + L"/x";
  // Every name fails the sixteen-character pattern: parent steps, absolute paths, one letter
  // short, one letter long, a trailing dot, and the empty name.
  const std::wstring names[] = {L"../x", relative, tw::Utf8ToWideLossy(victim), L"/etc/passwd",
                                validName.substr(0, 15), validName + L"A", L"AAAAAAAAAAAAAAA.", L""};
  for (const std::wstring& name : names) {
    SCOPED_TRACE(tw::WideToUtf8Lossy(name));
    DispatchVerb(host_, {L"extracthere", name});
    EXPECT_TRUE(host_.jobs.calls.empty());
    // A bad name reports nothing as failed.
    EXPECT_TRUE(host_.failed.empty());
  }
  EXPECT_TRUE(twtest::Exists(victim));
  EXPECT_TRUE(ListExists(validName));
}

TEST_F(VerbDispatchTest, FewerThanTwoElementsRepairTheAssociationsOnly) {
  const std::wstring name = WriteList({L"/a/x.zip"});
  // An empty command line and one holding only a list name both just reclaim the associations, and
  // the list is not consumed.
  DispatchVerb(host_, {});
  DispatchVerb(host_, {name});
  EXPECT_EQ(2, host_.reclaimed);
  EXPECT_TRUE(ListExists(name));
  EXPECT_TRUE(host_.jobs.calls.empty());
}

// The file manager's hand-over to the extract dialog passes its intake: a
// name that is no archive's is listed as failed, and with none left no
// dialog opens.
TEST_F(VerbDispatchTest, TheExtractDialogTakesOnlyArchives) {
  // The upper-case B.TAR.BZ2 is accepted, so the archive check ignores case, while notes.txt goes
  // to failed.
  DispatchVerb(host_, {L"extractto", WriteList({L"/a/x.zip", L"/a/notes.txt", L"/a/B.TAR.BZ2"})});
  ASSERT_EQ(1u, host_.jobs.calls.size());
  EXPECT_EQ(L"dialog", host_.jobs.calls[0].what);
  EXPECT_EQ((std::vector<std::wstring>{L"/a/x.zip", L"/a/B.TAR.BZ2"}), host_.jobs.calls[0].paths);
  EXPECT_EQ(std::vector<std::wstring>{L"/a/notes.txt"}, host_.failed);
  host_ = FakeVerbHost{};
  host_.folder = tw::Utf8ToWideLossy(temp_.Path()) + L"/";
  // A file named zip without an extension is no archive. With nothing left, both files are failed,
  // no dialog opens and the no-files reason is given.
  DispatchVerb(host_, {L"extractto", WriteList({L"/a/notes.txt", L"/a/zip"})});
  EXPECT_TRUE(host_.jobs.calls.empty());
  EXPECT_EQ((std::vector<std::wstring>{L"/a/notes.txt", L"/a/zip"}), host_.failed);
  EXPECT_EQ(host_.nothingToDo, kReasonNoFiles);
}

TEST_F(VerbDispatchTest, AVerbWhileTheUserHasTheWindowOpenLeavesItOpen) {
  const std::pair<const wchar_t*, const wchar_t*> verbs[] = {{L"extracthere", L"extract"},
                                                             {L"compresshere", L"compress"},
                                                             {L"extractto", L"dialog"},
                                                             {L"previewzip", L"preview"}};
  for (const auto& [verb, what] : verbs) {
    SCOPED_TRACE(tw::WideToUtf8Lossy(verb));
    host_ = FakeVerbHost{};
    host_.folder = tw::Utf8ToWideLossy(temp_.Path()) + L"/";
    // Each verb still starts its job or dialog, but the window is not hidden.
    host_.openForUser = true;
    DispatchVerb(host_, {verb, WriteList({L"/a/x.zip"})});
    ASSERT_EQ(1u, host_.jobs.calls.size());
    EXPECT_EQ(what, host_.jobs.calls[0].what);
    EXPECT_FALSE(host_.hidden);
  }
  // No folder is set, because doubleClickFile reads no list.
  host_ = FakeVerbHost{};
  host_.openForUser = true;
  DispatchVerb(host_, {L"doubleClickFile", L"/a/x.zip"});
  ASSERT_EQ(1u, host_.jobs.calls.size());
  EXPECT_FALSE(host_.hidden);
}

}  // namespace
