// The separation effect's model path, with a stand-in libtensorflow whose
// "model" scales the input: the vocals are 0.75 of it, the accompaniment
// 0.25. Every output frame must be its own input frame scaled, so windows,
// overlaps and the final flush line up exactly.
#include "audioeffect/effects/separation/CEffectSpleeter.h"
#include "audioeffect/effects/separation/TensorflowApi.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <vector>

namespace {

// Resolved once from the build folder; the effect and Runs must both reach this same file.
const std::string& FakeLibrary() {
  static const std::string path = twtest::BinaryDir() + "/tests/faketf/libtw_fake_tensorflow.so";
  return path;
}

class SpleeterModel : public testing::Test {
protected:
  // Set before any test in the suite, so the effect binds the library at this path.
  static void SetUpTestSuite() { ae::tf::SetLibraryNames(FakeLibrary()); }

  std::vector<long long> Runs() {
    // RTLD_NOLOAD yields a handle only if the library is already loaded, so this returns no runs
    // before the effect has loaded it. The dlclose below then drops only the reference taken here.
    void* lib = dlopen(FakeLibrary().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return {};
    auto runs = reinterpret_cast<const long long* (*)(size_t*)>(dlsym(lib, "FakeTfRuns"));
    size_t count = 0;
    const long long* data = runs(&count);
    std::vector<long long> all(data, data + count);
    dlclose(lib);
    return all;
  }

  // Runs `seconds` of stereo float through the effect; returns the output.
  std::vector<float> Separate(const std::string& model, int stem, const std::vector<float>& in,
                              int* enable_result, int* failures) {
    // A new effect per call, so each call loads a new session, which reads the marker files
    // afresh.
    CEffectSpleeter split;
    split.SetInChannels(2, 0);
    split.SetInSampleRate(44100, 0);
    split.SetInSampleFmt(AE_SMPL_FMT_FLT, 0);
    split.GetArg()->SetArg("spleeter_model_path", model.c_str());
    split.GetArg()->SetArg("spleeter_type", int32_t{stem});
    *enable_result = split.Enable(true);
    const int frames = static_cast<int>(in.size() / 2);
    std::vector<float> out;
    // Pulls every available frame; stereo is interleaved, so n frames are 2n floats.
    auto drain = [&] {
      const int n = split.GetAvailableSamples();
      if (n < 1) return;
      std::vector<float> part(static_cast<size_t>(n) * 2);
      uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(part.data())};
      ASSERT_EQ(split.PullSamples(planes, n), n);
      out.insert(out.end(), part.begin(), part.end());
    };
    // Pushes blocks of 4096 frames, with a shorter last block; min keeps each block inside the
    // input.
    for (int at = 0; at < frames; at += 4096) {
      std::vector<float> block(in.begin() + 2L * at, in.begin() + 2L * std::min(frames, at + 4096));
      uint8_t* planes[8] = {reinterpret_cast<uint8_t*>(block.data())};
      split.PushSamples(planes, static_cast<int>(block.size() / 2), 0);
      drain();
    }
    *failures = split.FailedRuns();
    split.Enable(false);
    // Collects what Enable(false) released.
    drain();
    return out;
  }

  static std::vector<float> Signal(double seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * 44100) * 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(0.5 * std::sin(i * 0.001));
    return s;
  }

  twtest::TempDir model_;
};

TEST_F(SpleeterModel, EveryFrameIsSeparatedInPlace) {
  twtest::WriteFile(model_ / "saved_model.pb", "x");
  const std::vector<float> in = Signal(40.0);
  for (int stem : {0, 1, 2}) {
    // g_runs keeps every run of the process, so only runs after this point belong to this stem.
    const size_t before = Runs().size();
    int enabled = -9, failures = -9;
    const std::vector<float> out = Separate(model_.Path(), stem, in, &enabled, &failures);
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(failures, 0);
    ASSERT_EQ(out.size(), in.size());
    // Stem 0 expects the library's 0.75 output; stems 1 and 2 expect its 0.25 output.
    const float factor = stem == 0 ? 0.75f : 0.25f;
    for (size_t i = 0; i < in.size(); ++i) ASSERT_FLOAT_EQ(out[i], in[i] * factor) << i;
    // Windows at 15, 25 and 35 s of input, each with 5 s of context kept
    // before it; the end padded to a whole window.
    const std::vector<long long> all = Runs();
    const std::vector<long long> runs(all.begin() + static_cast<long>(before), all.end());
    // 661500 frames are 15 s at 44100 Hz and 882000 frames are 20 s, so the 40 s input gives one
    // 15 s run and three 20 s runs.
    EXPECT_EQ(runs, (std::vector<long long>{661500, 882000, 882000, 882000}));
  }
}

TEST_F(SpleeterModel, ShortStreamIsOnePaddedWindow) {
  twtest::WriteFile(model_ / "saved_model.pb", "x");
  const std::vector<float> in = Signal(3.0);
  int enabled = -9, failures = -9;
  const std::vector<float> out = Separate(model_.Path(), 0, in, &enabled, &failures);
  ASSERT_EQ(out.size(), in.size());
  EXPECT_FLOAT_EQ(out[1000], in[1000] * 0.75f);
  // Even 3 s of input gives a run of 661500 frames (15 s), so the window is padded to full size.
  EXPECT_EQ(Runs().back(), 661500);
}

// A failing run, or one answering half as many values, makes the single run before the flush count
// as failed, and that window comes out as the input.
TEST_F(SpleeterModel, FailedOrShortRunsPassTheirWindowUnchanged) {
  twtest::WriteFile(model_ / "saved_model.pb", "x");
  const std::vector<float> in = Signal(18.0);
  for (const char* marker : {"fail", "short"}) {
    twtest::WriteFile(model_ / marker, "");
    int enabled = -9, failures = -9;
    const std::vector<float> out = Separate(model_.Path(), 0, in, &enabled, &failures);
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(failures, 1) << marker;
    EXPECT_EQ(out, in) << marker;
    // Removed so that the next session, which loads afresh, does not see this marker.
    std::remove((model_ / marker).c_str());
  }
}

TEST_F(SpleeterModel, ModelThatDoesNotLoadPassesAudioThrough) {
  const std::vector<float> in = Signal(16.0);
  int enabled = 0, failures = -9;
  // That folder holds no saved_model.pb, so loading fails.
  const std::vector<float> out = Separate(model_.Path() + "/missing", 0, in, &enabled, &failures);
  EXPECT_EQ(enabled, -1);
  EXPECT_EQ(out, in);
}

}  // namespace
