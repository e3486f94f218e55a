/*
 * Tests the loadable product service, crash-report upload, usage-event JSON and posting, the
 * updater command line, version comparison and the update check, and the loaders of the
 * advertising and crash libraries. The fixture installs a RecordingPrompt, so boxes and tips are
 * captured instead of shown. TearDown reloads the shipped configuration and clears the updater
 * folder, so the process-wide service does not carry over into later tests. Configure writes JSON
 * under the temporary home and reloads the library with it. Tests then observe the results through
 * GetProductService, loopback servers and the recorded prompts.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

#include "tests/support/TestPaths.h"
#include "app/core/maker/CBLLAdvertiseUI.h"
#include "app/core/maker/CBLLDumpCatchUpload.h"
#include "app/core/net/CCmdLineParse.h"
#include "app/core/maker/CCodeData.h"
#include "app/core/maker/CFaultKeepDll.h"
#include "app/core/maker/CProductServiceLoader.h"
#include "app/core/net/UpdateCheck.h"
#include "app/core/maker/UsageEvents.h"
#include "tests/app/core/net/LoopbackHttpServer.h"
#include "tests/app/core/RecordingPrompt.h"
#include "tests/support/TempHome.h"

using namespace tw::core;

namespace fs = std::filesystem;

namespace {

const std::string kBin = twtest::BinaryDir() + "/bin";

// Loads our product service library with a configuration written by the test.
class NetServices : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    prompt = std::make_shared<RecordingPrompt>();
    SetUserPrompt(prompt);
  }
  void TearDown() override {
    SetUserPrompt(nullptr);
    // The loaded service is process-wide, so the shipped configuration is put back before the next
    // test.
    LoadProductService(kBin, kBin + "/product.json");
    SetUpdaterFolder({});
    TempHome::TearDown();
  }
  void Configure(const std::string& json) {
    Touch(root / "product.json", json);
    // The library comes from the binary folder, while the configuration comes from the test's own
    // file.
    ASSERT_TRUE(LoadProductService(kBin, (root / "product.json").string()));
  }
  std::shared_ptr<RecordingPrompt> prompt;
};

TEST_F(NetServices, ShippedConfigurationSendsNothing) {
  ASSERT_TRUE(LoadProductService(kBin, kBin + "/product.json"));
  IProductService& s = GetProductService();
  EXPECT_EQ(s.GetUsageReportFlag(), L"0");
  EXPECT_FALSE(IsUsageReportOn());
  EXPECT_EQ(s.GetConfigValue(kConfigLogServer), L"");
  EXPECT_EQ(s.GetConfigValue(kConfigUsageServer), L"");
  EXPECT_EQ(s.GetLocalVersion(), L"2.0.7");  // the project's version, which the footer shows too
  EXPECT_EQ(s.GetLocalVersion(), s.GetLatestVersion());
  // Only the length of the machine code is checked, as a multiple of 32 characters, since its
  // value differs between machines.
  EXPECT_EQ(s.GetMachineCode().size() % 32, 0u);
  // A folder without the library gives false and installs an empty service, whose flag reads "0"
  // and whose version is empty.
  EXPECT_FALSE(LoadProductService(root.string(), ""));  // no library there: the empty service
  EXPECT_EQ(GetProductService().GetUsageReportFlag(), L"0");
  EXPECT_EQ(GetProductService().GetLocalVersion(), L"");
}

// Replacing the service never frees one that a thread may still hold.
TEST_F(NetServices, AReplacedServiceStaysUsableByItsHolders) {
  Configure(R"({"LocalVersion": "7.1", "UserId": "holder"})");
  // This reference is kept across 20 reloads while another thread keeps reading it.
  IProductService& held = GetProductService();
  std::thread user([&held] {
    for (int i = 0; i < 200; ++i) {
      if (held.GetLocalVersion() != L"7.1") ADD_FAILURE() << "the held service changed";
    }
  });
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(LoadProductService(kBin, kBin + "/product.json"));
  user.join();
  EXPECT_EQ(held.GetLocalVersion(), L"7.1");
  EXPECT_EQ(held.GetUserId(), L"holder");
  // Each reload installs a new object, and the held one keeps its own configuration.
  EXPECT_NE(&GetProductService(), &held);
}

TEST_F(NetServices, CrashReportIsSentOncePerProcessWithEscapedFields) {
  // The server's reply body becomes the text of the box that is shown after the upload.
  LoopbackHttpServer server("收到");
  Configure(R"({"VersionInfo": "1.0 a&b=c", "UserId": "u 1"})");
  CBLLDumpCatchUpload upload(tw::Utf8ToWideLossy(server.Url("/")));
  // The record fields 11, 1, 0x1234 and 0 appear in the body as ExceptionCode 0x0000000b,
  // ExceptionFlags 0x00000001, an address padded to 16 hex digits and NumberParameters 0. Colons
  // and commas are escaped as %3A and %2C, and three newlines as %0A.
  const CrashRecord record{11, 1, reinterpret_cast<const void*>(0x1234), 0};
  const CrashPointers pointers{&record};
  EXPECT_TRUE(upload.OnCrash(&pointers, "SIGSEGV"));
  // The second call still returns true but sends nothing: one report per process.
  EXPECT_TRUE(upload.OnCrash(nullptr, "second"));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].requestLine, "POST /DoLoadLog.php HTTP/1.1");
  const std::string mcode = tw::WideToUtf8Lossy(GetProductService().GetMachineCode());
  // Fields follow key order: exception, mcode, uid, vform. Blanks, '&' and '=' in configured
  // values are percent-escaped.
  EXPECT_EQ(requests[0].body,
            "exception=SIGSEGVExceptionCode%3A0x0000000b%2CExceptionFlags%3A0x00000001%2CExceptionAddress%3A0x"
            "0000000000001234%2CNumberParameters%3A0x00000000%0A%0A%0A&mcode=" + mcode +
                "&uid=u%201&vform=1.0%20a%26b%3Dc");
  EXPECT_EQ(prompt->boxes, std::vector<std::wstring>{L"提示|收到"});
}

TEST_F(NetServices, CrashReportFormAndFailures) {
  Configure("{}");
  // BuildForm returns an ordered map, so "exception" comes first and "vform" last.
  const auto form = CBLLDumpCatchUpload::BuildForm(nullptr, "std::terminate");
  EXPECT_EQ(form.at("exception"), "std::terminate");
  EXPECT_EQ(form.begin()->first, "exception");
  EXPECT_EQ(form.rbegin()->first, "vform");
  // A refused connection shows an error box carrying the library's message.
  CBLLDumpCatchUpload refused(L"http://127.0.0.1:" + std::to_wstring(LoopbackHttpServer::ClosedPort()));
  refused.OnCrash(nullptr, "x");
  EXPECT_EQ(prompt->boxes, std::vector<std::wstring>{L"错误|Couldn't connect to server"});
  // Built without a URL while the configuration names no log server.
  CBLLDumpCatchUpload unconfigured;  // no log server: nothing sent, nothing shown
  unconfigured.OnCrash(nullptr, "x");
  EXPECT_EQ(prompt->boxes.size(), 1u);
}

TEST_F(NetServices, UsageEventJson) {
  CCodeData event;
  // An empty event serializes only ext_data, as null.
  EXPECT_EQ(event.ToString(), R"({"ext_data":null})");
  event.SetWindow(L"MainWnd");
  event.SetType(L"other");
  // The second SetType replaces the first. Keys come out in sorted order, with ext_data as a
  // nested object.
  event.SetType(L"click");
  event.SetButton(L"开始压缩");
  event.SetExtData(L"format", L"7z");
  EXPECT_EQ(event.ToString(), R"({"button":"开始压缩","ext_data":{"format":"7z"},"type":"click","window":"MainWnd"})");
  // A default CjJsonCpp serializes as null.
  EXPECT_EQ(CjJsonCpp().ToString(), "null");
  CjJsonCpp j;
  j.SetList(L"l", {L"a", L"b"});
  CjJsonCpp child;
  // Quotes inside a value are escaped as \".
  child.SetValue(L"k", L"\"q\"");
  j.AddObject(L"o", child);
  // AddObject puts the child object inside an array under its key.
  EXPECT_EQ(j.ToString(), R"({"l":["a","b"],"o":[{"k":"\"q\""}]})");
  MakeUsageEventBase();
  EXPECT_EQ(GetUsageContext().at(L"function_module"), L"other");
  EXPECT_EQ(GetUsageContext().at(L"trigger_position"), L"title");
}

TEST_F(NetServices, UsageEventsPostOnlyWhenSwitchedOnAndConfigured) {
  LoopbackHttpServer server;
  CCodeData event;
  event.SetWindow(L"MainWnd");
  // With the usage switch at "0", nothing is posted even though a server is configured. The single
  // request checked below proves this.
  Configure(R"({"UsageReport": "0", "Config": {"UsageServerUrl": ")" + server.Url("/ev") + R"("}})");
  SendUsageEvent(L"1", event);
  Configure(R"({"UsageReport": "1", "Config": {"UsageServerUrl": ")" + server.Url("/ev") + R"("}})");
  EXPECT_TRUE(IsUsageReportOn());
  SendUsageEvent(L"1", event);
  // Posting does not block the caller, so the test waits up to 10 s for the request.
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(10)));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The event id passed to SendUsageEvent becomes the query parameter event=1.
  EXPECT_EQ(requests[0].requestLine, "POST /ev?event=1 HTTP/1.1");
  EXPECT_EQ(requests[0].body, R"({"ext_data":null,"window":"MainWnd"})");
}

TEST(UpdaterCommandLine, BuildsQuotedItemsInKeyOrder) {
  CCmdLineParse line;
  std::wstring out = L"stale";
  // Build on an empty line clears the output rather than appending to it.
  line.Build(out);
  EXPECT_EQ(out, L"");
  line.SetValue(L"/verinfo", L"\"1.0 beta\"");
  line.SetValue(L"/urlbasemain", L"");
  line.SetValue(L"/ppid", L"42");
  line.SetValue(L"/appfile", L"/opt/tw zip/TWZip");
  line.SetValue(L"/ppid", L"43");
  // Setting /ppid again replaces 42 with 43. Build sorts by key and wraps each value in one pair
  // of quotes, so verinfo's own quotes are not doubled. BuildArguments gives the same values
  // without quotes.
  line.Build(out);
  EXPECT_EQ(out, L"/appfile=\"/opt/tw zip/TWZip\" /ppid=\"43\" /urlbasemain=\"\" /verinfo=\"1.0 beta\"");
  EXPECT_EQ(line.BuildArguments(),
            (std::vector<std::wstring>{L"/appfile=/opt/tw zip/TWZip", L"/ppid=43", L"/urlbasemain=", L"/verinfo=1.0 beta"}));
}

TEST(UpdateCheck, VersionsCompareAsNumbers) {
  // Components compare as numbers, so 10 beats 9 and 1.10 beats 1.9.9. Missing components count as
  // zero, so 2.0 equals 2.0.0, and an empty version ranks below 0.1.
  EXPECT_GT(CompareVersions(L"10.0", L"9.0"), 0);
  EXPECT_GT(CompareVersions(L"2.1.0", L"2.0.9"), 0);
  EXPECT_EQ(CompareVersions(L"2.0", L"2.0.0"), 0);
  EXPECT_LT(CompareVersions(L"1.9.9", L"1.10"), 0);
  EXPECT_LT(CompareVersions(L"", L"0.1"), 0);
}

TEST_F(NetServices, NoNewerVersionShowsTipOnlyWhenInteractive) {
  Configure(R"({"LocalVersion": "10.0", "LatestVersion": "9.0"})");
  // With the local version newer, the check returns false, and the tip appears only when the last
  // argument is true.
  EXPECT_FALSE(CheckForUpdate(nullptr, L"https://app.example", false));
  EXPECT_TRUE(prompt->tips.empty());
  EXPECT_FALSE(CheckForUpdate(nullptr, L"https://app.example", true));
  ASSERT_EQ(prompt->tips.size(), 1u);
  EXPECT_EQ(prompt->tips[0].lines, std::vector<std::wstring>{L"当前已是最新版！"});
  EXPECT_EQ(prompt->tips[0].cancelText, L"");
}

TEST_F(NetServices, NoUpdateSourceSaysSoInsteadOfLatest) {
  // Nothing names a latest version: the check cannot tell, and must not claim this one is the newest.
  Configure(R"({"LocalVersion": "2.0.7"})");
  // There is neither a base URL nor a LatestVersion, so the interactive check says it cannot
  // check, and a quiet check shows nothing.
  EXPECT_FALSE(CheckForUpdate(nullptr, L"", true));
  ASSERT_EQ(prompt->tips.size(), 1u);
  EXPECT_EQ(prompt->tips[0].lines, std::vector<std::wstring>{L"未设置更新服务器，无法检查更新"});
  EXPECT_EQ(prompt->tips[0].cancelText, L"");
  EXPECT_FALSE(CheckForUpdate(nullptr, L"", false));
  EXPECT_EQ(prompt->tips.size(), 1u);
}

TEST_F(NetServices, DeclinedOfferStartsNothing) {
  Configure(R"({"LocalVersion": "2.0.9", "LatestVersion": "2.1.0"})");
  // An answer of 2 declines the offer: the check returns false and no updater is started.
  prompt->tipAnswer = 2;
  EXPECT_FALSE(CheckForUpdate(nullptr, L"", true));
  ASSERT_EQ(prompt->tips.size(), 1u);
  EXPECT_EQ(prompt->tips[0].okText, L"更新");
  EXPECT_EQ(prompt->tips[0].cancelText, L"取消");
}

TEST_F(NetServices, ForcedUpdateStartsTheUpdaterWhateverTheAnswer) {
  // A recording updater in place of TwUp writes its arguments.
  const fs::path updater = root / "TwUp";
  // A shell script that writes each of its arguments on its own line into args.txt beside itself.
  Touch(updater, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
  fs::permissions(updater, fs::perms::owner_all);
  SetUpdaterFolder(root.string());
  Configure(R"({"LocalVersion": "1.0", "LatestVersion": "1.1", "VersionInfo": "v\"1", "Config": {"ForceUpdate": "1"}})");
  prompt->tipAnswer = 2;
  // With ForceUpdate set, the check returns true despite the answer of 2, and the tip has no
  // cancel button.
  ASSERT_TRUE(CheckForUpdate(nullptr, L"https://app.example/base", true));
  ASSERT_EQ(prompt->tips.size(), 1u);
  EXPECT_EQ(prompt->tips[0].cancelText, L"");
  // The updater does not block the check, so the test polls up to 500 times at 10 ms for the file,
  // then reaps the child.
  for (int i = 0; i < 500 && !fs::exists(root / "args.txt"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::waitpid(-1, nullptr, 0);
  std::ifstream in(root / "args.txt");
  std::vector<std::string> args;
  for (std::string line; std::getline(in, line);) args.push_back(line);
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[0].rfind("/appfile=/", 0), 0u);
  EXPECT_EQ(args[1], "/ppid=" + std::to_string(::getpid()));
  EXPECT_EQ(args[2], "/urlbasemain=https://app.example/base");
  // The version text is passed through raw, quote included.
  EXPECT_EQ(args[3], "/verinfo=v\"1");
}

TEST_F(NetServices, MissingUpdaterIsReported) {
  SetUpdaterFolder(root.string());
  Configure(R"({"LocalVersion": "1.0", "LatestVersion": "1.1"})");
  EXPECT_FALSE(CheckForUpdate(nullptr, L"", true));
  ASSERT_EQ(prompt->tips.size(), 2u);
  // The missing updater adds a second tip carrying code 2 after the offer.
  EXPECT_EQ(prompt->tips[1].lines, std::vector<std::wstring>{L"Error:无法启动更新器,2"});
}

TEST_F(NetServices, AdvertisingBridgeLoadsAllFourExports) {
  CBLLAdvertiseMgrLoader loader(kBin);
  EXPECT_EQ(loader.Load(), CBLLAdvertiseMgrLoader::Result::Loaded);
  ASSERT_NE(loader.GetManager(), nullptr);
  // A folder without the library is reported as LibraryMissing.
  EXPECT_EQ(CBLLAdvertiseMgrLoader(root.string()).Load(), CBLLAdvertiseMgrLoader::Result::LibraryMissing);
  // A library without the last export is refused although nothing calls it:
  // it has the other three.
  fs::copy_file(twtest::BinaryDir() + "/tests/libtw_adv_three_exports.so", root / "libadv.so");
  EXPECT_EQ(CBLLAdvertiseMgrLoader(root.string()).Load(), CBLLAdvertiseMgrLoader::Result::ExportMissing);

  CBLLAdvertiseUI ui(kBin);
  ui.Start();
  // With no script window, a status is dropped, and a null status is tolerated too.
  ui.OnAdStatus(L"ready");  // no script window: dropped
  ui.OnAdStatus(nullptr);
}

TEST_F(NetServices, CrashLibraryWithoutItsExportIsReported) {
  // The advertising library copied under the crash library's name lacks the crash export.
  fs::copy_file(kBin + "/libadv.so", root / "libfaultkeep.so");
  CFaultKeepDll wrong(root.string());
  EXPECT_FALSE(wrong.Load());
  EXPECT_EQ(prompt->boxes, std::vector<std::wstring>{L"提示|无法获取导出函数,getBLLDumpCatchMgrExportInterface"});
  CFaultKeepDll right(kBin);
  ASSERT_TRUE(right.Load());
  EXPECT_NE(right.GetInterface()->GetDumpCatchMgr(), nullptr);
  EXPECT_TRUE(right.Release());
  // Release clears the interface pointer.
  EXPECT_EQ(right.GetInterface(), nullptr);
}

TEST_F(NetServices, MissingAdvertisingLibraryEndsTheProgram) {
  // A forked child would inherit locked state of this process's threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child must exit with 0, and the regex must match the message it writes to standard error.
  EXPECT_EXIT(
      {
        SetUserPrompt(nullptr);  // the built-in prompt writes to standard error
        CBLLAdvertiseUI ui(root.string());
        ui.Start();
      },
      testing::ExitedWithCode(0), "error:can't load adv,please reinstall");
}

}  // namespace
