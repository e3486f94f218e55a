// Listing files in the task center and the business object's start-up.
#include <gtest/gtest.h>

#include "app/modules/audiovideo/audio/CaBllMain.h"
#include "app/modules/audiovideo/audio/data/CaAudioFolders.h"
#include "tests/app/engine/MediaFixtures.h"
#include "tests/app/modules/audiovideo/audio/AudioTestSupport.h"

using namespace tw::modules::audiovideo;

namespace {

class CaTaskCenterTest : public audiotest::AudioHome {};

TEST_F(CaTaskCenterTest, AddingFilesChecksTheExtensionAndTheList) {
  const auto wav = music / "Tone.WAV";
  // A one-second sine tone is written as real PCM WAV; the upper-case extension shows that the
  // accepted-extension check ignores case.
  ASSERT_TRUE(fixtures::RunFfmpeg("-f lavfi -i sine=duration=1 -c:a pcm_s16le -f wav " + wav.string()));
  Touch(music / "notes.txt", "not audio");
  Touch(music / "fake.mp3", "not audio either");
  audiotest::FakePage page(nullptr);
  CaTaskCenter center;
  center.SetPage(&page);
  // The .txt file is refused on its extension alone, before its content is read.
  EXPECT_EQ(center.AddFile(W(music / "notes.txt")), kCaFileRefused);
  EXPECT_EQ(center.AddFile(W(music / "fake.mp3")), kCaFileAdded);  // added, then dropped as unreadable
  EXPECT_EQ(center.Files().GetCount(), 0u);
  EXPECT_EQ(center.AddFile(W(wav)), kCaFileAdded);
  // Adding the same path again answers kCaFileListed and adds no second row, so the count below
  // stays 1.
  EXPECT_EQ(center.AddFile(W(wav)), kCaFileListed);
  // Only one selection reaches the page, and it is of row 0.
  EXPECT_EQ(page.selected, std::vector<int>{0});
  ASSERT_EQ(center.Files().GetCount(), 1u);
  const CaFileInfo row = center.Files().GetAt(0);
  EXPECT_EQ(row.infoRead, 1);
  EXPECT_EQ(row.sourceFormatId, kCaFormatWav);
  EXPECT_EQ(row.row.name, L"Tone.WAV");
  // One second of audio is shown in hh:mm:ss form.
  EXPECT_EQ(row.row.durationText, L"00:00:01");
  EXPECT_FALSE(row.row.sizeText.empty());
  EXPECT_EQ(row.media.fileSize, static_cast<int64_t>(std::filesystem::file_size(wav)));
  EXPECT_TRUE(center.IsAcceptedExtension(L"/x/a.SaCd"));
  EXPECT_FALSE(center.IsAcceptedExtension(L"/x/a.mid"));
  // Half the hardware threads, rounded down, but never below one: 8 threads give 4 workers, 1
  // thread gives max(1, 0) = 1.
  EXPECT_EQ(CaTaskCenter::DefaultWorkerCount(), std::max(1, static_cast<int>(std::thread::hardware_concurrency() / 2)));
}

// A new business object finds the cache folder without the last run's
// files; folders inside it stay.
TEST_F(CaTaskCenterTest, StartingEmptiesTheCacheFolder) {
  const auto cache = root / "data" / "TWZip" / "module-audio" / "cache";
  std::filesystem::create_directories(cache / "kept");
  Touch(cache / "1.wav", "old");
  Touch(cache / "2_0.wav", "old");
  CaBllMain bll(W(root / "convert_params.ini"));
  EXPECT_EQ(audiotest::Names(cache), std::vector<std::string>{"kept"});
  // The cache folder is handed back with a trailing separator.
  EXPECT_EQ(GetAudioCacheDir(), W(cache) + L"/");
}

TEST_F(CaTaskCenterTest, OneBusinessObjectPerProcessUntilThePageEndsIt) {
  CaBllMain* first = CaBllMain::GetInstance();
  // A second call returns the same object.
  EXPECT_EQ(CaBllMain::GetInstance(), first);
  // A value that differs from the default, so the reload below can only see 2 if destruction wrote
  // it.
  first->Working().type_compress_level = 2;
  CaBllMain::DestroyInstance();
  // Ending it saved the working settings.
  CaFileArgConvert file;
  file.SetFile(CaFileArgConvert::DefaultPath());
  file.Load();
  EXPECT_EQ(file.GetParams().type_compress_level, 2);
}

}  // namespace
