/*
 * Exercises CaFileStore: how removal and replacement move rows and their keys, the marker values
 * given for missing rows and keys, the temporary WAV alias, reserving unique file names in the
 * cache folder, and records built from a path. The fixture tests run under TempHome, whose root is
 * where the folders and files these tests create live.
 */
#include <gtest/gtest.h>

#include "app/modules/audiovideo/audio/data/CaAudioFolders.h"
#include "app/modules/audiovideo/audio/data/CaFileStore.h"
#include "tests/support/TempHome.h"

using namespace tw::modules::audiovideo;

namespace {

// Path and key get the same string, so a record can be found by its path; every other field keeps
// its default.
CaFileInfo Record(const std::wstring& path) {
  CaFileInfo r;
  r.media.path = path;
  r.row.key = path;
  return r;
}

class CaFileStoreTest : public TempHome {};

// Removing index 2 of five drops /c and moves /d and /e up to 2 and 3, so keys stay matched to
// positions.
TEST_F(CaFileStoreTest, RemovingARowShiftsTheLaterOnesAndTheirKeys) {
  CaFileStore store;
  for (const wchar_t* p : {L"/a", L"/b", L"/c", L"/d", L"/e"}) store.Add(Record(p));
  store.RemoveAt(2);
  EXPECT_EQ(store.GetCount(), 4u);
  EXPECT_EQ(store.IndexOf(L"/c"), -1);
  EXPECT_EQ(store.IndexOf(L"/d"), 2);
  EXPECT_EQ(store.IndexOf(L"/e"), 3);
  EXPECT_EQ(store.GetAt(2).row.key, L"/d");
  // Adding a record whose key is already stored replaces that row in place: /a stays at index 0
  // with the new name, and the count stays 4.
  CaFileInfo changed = Record(L"/a");
  changed.row.name = L"again";
  store.Add(changed);
  EXPECT_EQ(store.IndexOf(L"/a"), 0);
  EXPECT_EQ(store.GetAt(0).row.name, L"again");
  EXPECT_EQ(store.GetCount(), 4u);
}

TEST_F(CaFileStoreTest, MissingEntriesAnswerWithTheirMarkersAndWriteNothing) {
  CaFileStore store;
  store.Add(Record(L"/a"));
  // Index 7 is past the single row, so GetAt returns a default marker record instead of a stored
  // one.
  const CaFileInfo none = store.GetAt(7);
  EXPECT_EQ(none.row.key, L"");
  EXPECT_EQ(none.row.statusText, L" --");
  EXPECT_EQ(none.row.button, kCaButtonStart);
  EXPECT_EQ(none.row.status, kCaStatusWaiting);
  EXPECT_EQ(none.sourceFormatId, kCaFormatNone);
  // Each update on an unknown key returns its own marker (-1.0, -2, 0, an empty text, false) and
  // adds no row.
  EXPECT_EQ(store.SetProgress(L"/x", 0.5), -1.0);
  EXPECT_EQ(store.SetButton(L"/x", 0), -2);
  EXPECT_EQ(store.SetStatus(L"/x", 1), 0);
  EXPECT_EQ(store.SwapStatusText(L"/x", L"1 KB"), L"");
  EXPECT_FALSE(store.UpdateByKey(L"/x", Record(L"/x")));
  EXPECT_EQ(store.GetCount(), 1u);
  // On a stored row the setters return the previous value: SetButton gives back the default start
  // button, and SetProgressAt returns 0.0 while storing 0.25.
  EXPECT_EQ(store.SetButton(L"/a", 0), kCaButtonStart);
  EXPECT_EQ(store.SetProgressAt(0, 0.25), 0.0);
  EXPECT_EQ(store.GetByKey(L"/a").row.progress, 0.25);
}

// Progress reported under the temporary WAV's name reaches the source's row,
// and removing the row drops both names and deletes the WAV.
TEST_F(CaFileStoreTest, TheWavAliasLeadsToTheSourceRowAndGoesWithIt) {
  CaFileStore store;
  // The source row is added second, at index 1, so the alias has to resolve through its key and
  // not by position.
  const std::wstring wav = W(root / "data" / "1.wav");
  Touch(root / "data" / "1.wav");
  CaFileInfo r = Record(L"/music/a.ape");
  r.hasTempWav = 1;
  r.tempWavPath = wav;
  store.Add(Record(L"/first"));
  store.Add(r);
  store.AddAlias(L"/music/a.ape", wav);
  // An alias for a key that is not stored registers nothing.
  store.AddAlias(L"/nothing", L"/alias");
  EXPECT_EQ(store.IndexOf(L"/alias"), -1);
  store.SetProgress(wav, 0.5);
  EXPECT_EQ(store.GetByKey(L"/music/a.ape").row.progress, 0.5);
  // Because hasTempWav is set, removing the source row drops both keys and deletes the WAV on
  // disk, leaving only /first.
  store.RemoveByKey(L"/music/a.ape");
  EXPECT_EQ(store.IndexOf(wav), -1);
  EXPECT_FALSE(std::filesystem::exists(root / "data" / "1.wav"));
  EXPECT_EQ(store.GetCount(), 1u);
}

TEST_F(CaFileStoreTest, ReservedNamesSkipTakenOnes) {
  const auto cache = root / "data" / "cache";
  std::filesystem::create_directories(cache);
  Touch(cache / "3.wav");
  Touch(cache / "3_0.wav");
  // 3.wav and 3_0.wav are taken, so the next free name is 3_1.wav, which is created empty to hold
  // it.
  EXPECT_EQ(ReserveUniqueFile(W(cache / "3.wav")), W(cache / "3_1.wav"));
  EXPECT_TRUE(std::filesystem::exists(cache / "3_1.wav"));
  EXPECT_EQ(std::filesystem::file_size(cache / "3_1.wav"), 0u);
  // A folder that does not exist yields an empty string.
  EXPECT_EQ(ReserveUniqueFile(W(root / "missing" / "x.wav")), L"");
  // Both folders sit under the temp home's data folder and end in a slash, with the cache as a
  // subfolder of the module folder.
  EXPECT_EQ(GetModuleAudioDir(), W(root / "data" / "TWZip" / "module-audio") + L"/");
  EXPECT_EQ(GetAudioCacheDir(), GetModuleAudioDir() + L"cache/");
}

TEST_F(CaFileStoreTest, RecordsFromPathsMatchTheTableWithoutCase) {
  // The extension is matched without regard to case, while the row name keeps the case of the
  // path.
  const CaFileInfo mp3 = CaFileInfo::FromPath(L"/music/Song.MP3");
  EXPECT_EQ(mp3.sourceFormatId, kCaFormatMp3);
  EXPECT_EQ(mp3.row.name, L"Song.MP3");
  EXPECT_EQ(mp3.hasTempWav, 0);
  EXPECT_EQ(CaFileInfo::FromPath(L"/music/a.xyz").sourceFormatId, kCaFormatNone);
  // A path without an extension still gets a trailing dot in its name.
  EXPECT_EQ(CaFileInfo::FromPath(L"/music/noext").row.name, L"noext.");
}

}  // namespace
