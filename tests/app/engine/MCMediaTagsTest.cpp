/*
 * Checks MCMediaTags: reading an FFmpeg dictionary into a map with upper-cased wide keys, the
 * overwrite rule across repeated reads, writing the map back as a dictionary, splitting format
 * names, and which output paths TagsAsUtf8 accepts.
 */
#include "app/engine/probe/MCMediaTags.h"

#include "app/engine/FfmpegHandles.h"

#include <gtest/gtest.h>

using namespace tw::engine;

namespace {

// av_dict_set with flags 0 copies each key and value; the returned DictionaryPtr holds the
// dictionary for the test.
DictionaryPtr Dict(std::initializer_list<std::pair<const char*, const char*>> entries) {
  AVDictionary* dict = nullptr;
  for (const auto& [k, v] : entries) av_dict_set(&dict, k, v, 0);
  return DictionaryPtr(dict);
}

TEST(MCMediaTags, KeysUpperCasedAndValuesDecodedByTheirBytes) {
  MCMediaTags tags;
  auto dict = Dict({{"title", "Plain"}, {"album", "\xD6\xD0\xCE\xC4"}, {"artist", "中文"}});
  tags.ReadTags(dict.get(), true);
  EXPECT_EQ(tags.tags[L"TITLE"], L"Plain");
  EXPECT_EQ(tags.tags[L"ALBUM"], L"中文");   // GBK bytes, not UTF-8
  EXPECT_EQ(tags.tags[L"ARTIST"], L"中文");  // UTF-8
  EXPECT_EQ(tags.tags.count(L"title"), 0u);
}

TEST(MCMediaTags, OverwriteDecidesWhoWins) {
  MCMediaTags tags;
  auto first = Dict({{"title", "One"}});
  auto second = Dict({{"TITLE", "Two"}, {"genre", "Rock"}});
  tags.ReadTags(first.get(), true);
  // With overwrite false, TITLE, the same key after upper-casing, keeps One while the new GENRE is
  // still added.
  tags.ReadTags(second.get(), false);
  EXPECT_EQ(tags.tags[L"TITLE"], L"One");
  EXPECT_EQ(tags.tags[L"GENRE"], L"Rock");
  tags.ReadTags(second.get(), true);
  EXPECT_EQ(tags.tags[L"TITLE"], L"Two");
}

TEST(MCMediaTags, ToDictionaryWritesEveryTag) {
  MCMediaTags tags;
  tags.tags[L"TITLE"] = L"中文";
  tags.tags[L"YEAR"] = L"2024";
  DictionaryPtr dict(tags.ToDictionary(true));
  ASSERT_NE(dict, nullptr);
  EXPECT_EQ(av_dict_count(dict.get()), 2);
  // With true, ToDictionary gives the wide value back as UTF-8 bytes.
  EXPECT_STREQ(av_dict_get(dict.get(), "TITLE", nullptr, 0)->value, "中文");
}

TEST(MCMediaTags, FormatNamesAndTagEncoding) {
  MCMediaTags tags;
  tags.AddFormatNames("mov,mp4,m4a,3gp,3g2,mj2");
  EXPECT_EQ(tags.formatNames.size(), 6u);
  EXPECT_EQ(tags.formatNames[L"m4a"], L"m4a");
  EXPECT_FALSE(TagsAsUtf8(L"/out/song.wav"));
  EXPECT_FALSE(TagsAsUtf8(L"/out/song.aac"));
  // Upper-case .WAV is not treated like .wav, so the extension check is case-sensitive.
  EXPECT_TRUE(TagsAsUtf8(L"/out/song.WAV"));
  EXPECT_TRUE(TagsAsUtf8(L"/out/song.mp3"));
}

}  // namespace
