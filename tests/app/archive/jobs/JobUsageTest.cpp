// The jobs report one usage event when they end, through the product
// service, and none when they were stopped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/archive/jobs/FileCompressAction.h"
#include "app/archive/jobs/FileUnCompressAction.h"
#include "app/core/maker/CProductServiceLoader.h"
#include "app/core/settings/GlobalSetting.h"
#include "platform/base/TextCodec.h"
#include "tests/app/archive/ArchiveTestEnvironment.h"
#include "tests/app/archive/jobs/FakeJobUi.h"
#include "tests/app/core/net/LoopbackHttpServer.h"
#include "tests/support/TestPaths.h"

using namespace tw::archive;
using namespace tw::core;

namespace {

namespace fs = std::filesystem;
using tw::testing::Fixture;

// Each test points the product service at a loopback server through a temporary product.json, runs
// one job to its end and reads the single event the server received.
class JobUsage : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both GlobalSetting flags are cleared before every test so each job starts from the same
    // settings whatever an earlier test left.
    GlobalSetting::Instance().doneCreatDir = false;
    GlobalSetting::Instance().doneOpenFile = false;
    // The config turns usage reporting on and sends events to this test's server under the path
    // /ev, which OnlyEvent expects in the request line.
    std::ofstream(work / "product.json") << R"({"UsageReport": "1", "Config": {"UsageServerUrl": ")" +
                                                server.Url("/ev") + R"("}})";
    // An ASSERT failure here stops SetUp, so gtest skips the test body instead of running it
    // against the previous configuration.
    ASSERT_TRUE(LoadProductService(Bin(), work / "product.json"));
  }
  // Loads the product.json from the binary folder again so the loopback URL does not carry into
  // other tests.
  void TearDown() override { LoadProductService(Bin(), Bin() + "/product.json"); }
  static std::string Bin() { return twtest::BinaryDir() + "/bin"; }
  // Gives a job the wide-string path of a file in this test's work folder.
  std::wstring W(const std::string& name) const { return tw::Utf8ToWideLossy(work / name); }
  // Waits up to ten seconds for a request and then requires exactly one; when none came it returns
  // an empty body, so the callers' substring checks fail instead of indexing an empty list.
  std::string OnlyEvent() {
    EXPECT_TRUE(server.WaitForRequests(1, std::chrono::seconds(10)));
    const auto requests = server.Requests();
    EXPECT_EQ(requests.size(), 1u);
    if (requests.empty()) return {};
    // Every event must arrive as a POST to the configured path with event=1 in its query.
    EXPECT_EQ(requests[0].requestLine, "POST /ev?event=1 HTTP/1.1");
    return requests[0].body;
  }

  tw::testing::UserFolders folders;
  tw::testing::TempFolder work;
  LoopbackHttpServer server;
  std::shared_ptr<FakeJobUi> ui = std::make_shared<FakeJobUi>();
};

TEST_F(JobUsage, AnExtractJobCountsItsArchivesByExtension) {
  // Two zip copies under different names and one 7z give the per-extension counts zip:2 and 7z:1.
  for (const char* name : {"b.zip", "a.zip"}) fs::copy_file(Fixture("x.zip"), work / name);
  fs::copy_file(Fixture("x.7z"), work / "c.7z");
  FileUnCompressAction job(ui);
  FileUnCompressParam record;
  record.mode = 4;
  // The archives are given as zip, 7z, zip, yet the expected string lists 7z first, so the counts
  // do not follow the order of the input.
  job.Start({W("b.zip"), W("c.7z"), W("a.zip")}, record);
  job.Wait();
  const std::string body = OnlyEvent();
  // Each pair is searched as a substring of the JSON body, so field order in the event does not
  // matter.
  for (const char* part : {R"("window":"MainWnd")", R"("type":"click")", R"("function_module":"decompressing")",
                           R"("material_phonology":"{7z:1,zip:2}")", R"("user_type":"0")"}) {
    EXPECT_NE(body.find(part), std::string::npos) << part << " in " << body;
  }
  // The Chinese label is converted to UTF-8 first, because the body is searched as a UTF-8 string.
  EXPECT_NE(body.find(tw::WideToUtf8Lossy(L"立即解压")), std::string::npos) << body;
}

TEST_F(JobUsage, ACompressJobNamesItsFormat) {
  fs::copy_file(Fixture("plain.txt"), work / "a.txt");
  FileCompressAction job(ui);
  FileCompressParam record;
  record.mode = 0;
  record.preset = 1;  // 7z
  job.Start({W("a.txt")}, record);
  job.Wait();
  const std::string body = OnlyEvent();
  // A compress event names its output format through export_format, taken here from the chosen
  // preset.
  for (const char* part : {R"("function_module":"compress")", R"("export_format":"7z")", R"("user_type":"0")"}) {
    EXPECT_NE(body.find(part), std::string::npos) << part << " in " << body;
  }
  EXPECT_NE(body.find(tw::WideToUtf8Lossy(L"立即压缩")), std::string::npos) << body;
}

TEST_F(JobUsage, AStoppedJobReportsNothing) {
  fs::copy_file(Fixture("x.7z"), work / "x.7z");
  {
    FileUnCompressAction job(ui);
    job.paused = true;  // held at its first progress report
    FileUnCompressParam record;
    record.mode = 4;
    job.Start({W("x.7z")}, record);
    // Cancelling while the worker is held and only then releasing the pause makes the job end as
    // stopped before it can finish.
    job.cancelled = true;
    job.paused = false;
    // The block scope destroys the stopped job before the second job is made.
    job.Wait();
  }
  // A later job's event is the first the server sees.
  fs::copy_file(Fixture("x.zip"), work / "y.zip");
  FileUnCompressAction later(ui);
  FileUnCompressParam record;
  record.mode = 4;
  later.Start({W("y.zip")}, record);
  later.Wait();
  // OnlyEvent requires exactly one request, and its counts name only the zip of the later job, so
  // the stopped x.7z job sent nothing.
  EXPECT_NE(OnlyEvent().find(R"("material_phonology":"{zip:1}")"), std::string::npos);
}

}  // namespace
