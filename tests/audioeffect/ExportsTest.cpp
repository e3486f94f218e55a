/*
 * Checks the built library's public surface and the basic contract of its factory and release
 * functions. DefinedDynamicSymbols runs nm on the shared object and returns the sorted demangled
 * names it defines. The first test compares that list to fifteen expected signatures. The other
 * tests call the API directly: they check enum widths at compile time, the effect factory's null
 * answers and a fresh resampler's defaults, and that each release call clears the caller's
 * pointer.
 */
#include "tests/support/TestPaths.h"
#include "audioeffect/include/twAudioEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Keeps everything after the second space of each nm line, because the demangled name itself
// contains spaces. Lines with fewer than two spaces are skipped. If popen fails the result is
// empty, so the comparison fails instead of crashing.
std::vector<std::string> DefinedDynamicSymbols(const std::string& library) {
  const std::string command = "nm -D --defined-only -C '" + library + "'";
  // The pclose deleter closes the pipe on every return path, including the early one.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<std::string> symbols;
  if (!pipe) return symbols;
  std::array<char, 1024> line{};
  while (fgets(line.data(), line.size(), pipe.get())) {
    // "<address> <type> <name>"
    std::string text(line.data());
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const auto first = text.find(' ');
    const auto second = first == std::string::npos ? first : text.find(' ', first + 1);
    if (second == std::string::npos) continue;
    symbols.push_back(text.substr(second + 1));
  }
  std::sort(symbols.begin(), symbols.end());
  return symbols;
}

TEST(Exports, LibraryExportsExactlyTheFifteenFunctions) {
  std::vector<std::string> expected = {
      "RAE::__CopySmplBuf(int, AESmplFmt, int, int, unsigned char**, int, unsigned char**)",
      "RAE::__FffmtToAefmt(int)",
      "RAE::__SwapSmplBuf(int, AESmplFmt, int, unsigned char**, int, unsigned char**, int)",
      "RAE::__aefmtToFFfmt(AESmplFmt)",
      "RAE::__getSmplBytes(AESmplFmt)",
      "RAE::__gnrArg()",
      "RAE::__gnrEffect(AEEffectType)",
      "RAE::__gnrLinker()",
      "RAE::__gnrLinkerFfmpeg()",
      "RAE::__newSmplBuf(int, int, AESmplFmt)",
      "RAE::__releaseArg(IAEArg**)",
      "RAE::__releaseEffect(IAEEffect**)",
      "RAE::__releaseLinker(IAELinker**)",
      "RAE::__releaseLinker(IAELinkerFfmpeg**)",
      "RAE::__releaseSmplBuf(unsigned char**)",
  };
  // The helper returns names in sorted order and EXPECT_EQ compares vectors element by element, so
  // both sides must be sorted the same way.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(DefinedDynamicSymbols(twtest::BinaryDir() + "/bin/libtwAudioEffect.so"), expected);
}

TEST(Exports, EnumsHaveAFixedThirtyTwoBitType) {
  // These are static_asserts, so a change in enum width fails the build rather than the test run.
  static_assert(sizeof(AESmplFmt) == 4 && sizeof(AEEffectType) == 4);
  static_assert(std::is_same_v<std::underlying_type_t<AESmplFmt>, int32_t>);
  static_assert(std::is_same_v<std::underlying_type_t<AEEffectType>, int32_t>);
}

TEST(Exports, EffectFactoryAnswersOnlyTheResamplerForNow) {
  // None of these type values builds an effect; the loop streams each value into the failure
  // message.
  for (int type : {-1, 1, 14, 100}) {
    EXPECT_EQ(RAE::__gnrEffect(static_cast<AEEffectType>(type)), nullptr) << type;
  }
  IAEEffect* effect = RAE::__gnrEffect(AE_EFFECT_RSMPL);
  ASSERT_NE(effect, nullptr);
  // Until it is configured, the resampler reports zero channels and rate, no format, single input
  // and a time ratio of 1.
  EXPECT_EQ(effect->GetInChannels(0), 0);
  EXPECT_EQ(effect->GetInSampleRate(0), 0);
  EXPECT_EQ(effect->GetInSampleFmt(0), AE_SMPL_FMT_NONE);
  EXPECT_EQ(effect->GetOutChannels(), 0);
  EXPECT_EQ(effect->GetOutSampleRate(), 0);
  EXPECT_EQ(effect->GetOutSampleFmt(), AE_SMPL_FMT_NONE);
  EXPECT_FALSE(effect->IsMultiInput());
  EXPECT_FLOAT_EQ(effect->GetTimeRatio(), 1.0f);
  RAE::__releaseEffect(&effect);
  EXPECT_EQ(effect, nullptr);
}

TEST(Exports, ReleaseClearsThePointerAndIgnoresNull) {
  IAEArg* arg = RAE::__gnrArg();
  RAE::__releaseArg(&arg);
  EXPECT_EQ(arg, nullptr);
  // Calling release again on the already-cleared pointer, and on a null pointer-to-pointer, must
  // simply return.
  RAE::__releaseArg(&arg);
  RAE::__releaseArg(nullptr);

  IAELinker* linker = RAE::__gnrLinker();
  RAE::__releaseLinker(&linker);
  EXPECT_EQ(linker, nullptr);
  IAELinkerFfmpeg* frames = RAE::__gnrLinkerFfmpeg();
  RAE::__releaseLinker(&frames);
  EXPECT_EQ(frames, nullptr);
  // The cast picks the IAELinkerFfmpeg** overload; a bare nullptr would be ambiguous between the
  // two __releaseLinker overloads.
  RAE::__releaseLinker(static_cast<IAELinkerFfmpeg**>(nullptr));
}

}  // namespace
