/*
 * Tests GIF decoding and the player widget. GifMaker builds single-colour GIFs in memory,
 * CGifFrames::Decode turns them into composed frames, and CentreOf reads each frame's centre pixel
 * back. The GifPlayer fixture hosts a GIF as a skin in an offscreen window, and only Advance,
 * which moves the offscreen clock, lets time pass. Every frame change checked here therefore
 * follows from the delays written into the file. The decoding tests cover delays, loop count,
 * disposal, transparency, and damaged or oversized input; the player tests cover per-frame timing,
 * pausing while hidden, broken files, skin changes and the work mask at two scales and languages.
 */
#include "app/ui/gif/SGifPlayer.h"

#include <gtest/gtest.h>

#include "app/ui/gif/CGifFrames.h"
#include "app/ui/gif/SSkinGif.h"
#include "app/ui/windows/SDlgMoDal.h"
#include "platform/ui/offscreen/OffscreenSurface.h"
#include "platform/win/WindowState.h"
#include "tests/app/ui/ShellTestUtil.h"
#include "tests/app/ui/gif/GifMaker.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"

using namespace tw::ui;

namespace {

using tw::ui::Color;
using twtest::GifFrameSpec;

// Opaque reference colours in RGBA order, using the same 0–255 channels the test GIFs are built
// with.
const Color kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// Reads the pixel at the centre of a decoded frame. A missing frame returns {1, 2, 3, 4}, a colour
// no test expects, so the comparison fails instead of dereferencing null.
Color CentreOf(CGifFrames& gif, int frame) {
  auto image = gif.Frame(frame);
  if (!image) return {1, 2, 3, 4};
  cairo_surface_t* s = image->Surface();
  // Cairo requires a flush before its image data is read directly.
  cairo_surface_flush(s);
  const unsigned char* row = cairo_image_surface_get_data(s) + cairo_image_surface_get_stride(s) * (image->Height() / 2);
  // Each pixel is one 32-bit word taken from the middle column of the middle row, so a 9-wide
  // frame is read at x = 4. The shifts take red from bits 16–23, green from 8–15, blue from 0–7
  // and alpha from 24–31.
  std::uint32_t px = reinterpret_cast<const std::uint32_t*>(row)[image->Width() / 2];
  return {static_cast<std::uint8_t>(px >> 16), static_cast<std::uint8_t>(px >> 8), static_cast<std::uint8_t>(px),
          static_cast<std::uint8_t>(px >> 24)};
}

// A 12×10 GIF of red, green and blue full-screen frames with a loop count of 3. Delays are in
// hundredths of a second, so the defaults 10, 50 and 0 mean 100 ms, 500 ms and no delay.
std::string ThreeFrames(int d0 = 10, int d1 = 50, int d2 = 0) {
  return twtest::MakeGif(12, 10, {{255, 0, 0, d0}, {0, 255, 0, d1}, {0, 0, 255, d2}}, 3);
}

TEST(GifFrames, DecodesFramesDelaysAndLoopCount) {
  std::string bytes = ThreeFrames();
  ASSERT_FALSE(bytes.empty());
  // The width, height, loop count and delays come back as the file wrote them, with delays still
  // in hundredths.
  auto gif = CGifFrames::Decode(bytes);
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->FrameCount(), 3);
  EXPECT_EQ(gif->Width(), 12);
  EXPECT_EQ(gif->Height(), 10);
  EXPECT_EQ(gif->LoopCount(), 3);
  EXPECT_EQ(gif->Delay(0), 10);
  EXPECT_EQ(gif->Delay(1), 50);
  EXPECT_EQ(gif->Delay(2), 0);
  // Frame 2 is read before frame 1 to check that frames can be fetched in any order, not only in
  // sequence.
  EXPECT_EQ(CentreOf(*gif, 0), kRed);
  EXPECT_EQ(CentreOf(*gif, 2), kBlue);  // forward
  EXPECT_EQ(CentreOf(*gif, 1), kGreen);  // and back again
  // Index 3 is one past the last of the three frames, so Frame returns null rather than an image.
  EXPECT_EQ(gif->Frame(3), nullptr);
}

TEST(GifFrames, DisposalAndTransparencyComposeAsTheFileSays) {
  // Frame 1 is a small patch with a transparent hole over red; then the
  // patch is cleared (disposal 2), or restored away (disposal 3).
  for (int disposal : {DISPOSE_DO_NOT, DISPOSE_BACKGROUND, DISPOSE_PREVIOUS}) {
    // The 9×9 screen's centre (4, 4) is also the centre of the 3×3 patch at (3, 3), where the hole
    // is. Frame 2 is a single blue pixel at (0, 0), so the centre after it shows only what frame
    // 1's disposal left behind.
    std::string bytes = twtest::MakeGif(
        9, 9,
        {{255, 0, 0, 5},
         {0, 255, 0, 5, disposal, 3, 3, 3, 3, true},
         {0, 0, 255, 5, DISPOSE_DO_NOT, 0, 0, 1, 1}});
    auto gif = CGifFrames::Decode(bytes);
    ASSERT_TRUE(gif);
    EXPECT_EQ(CentreOf(*gif, 1), kRed) << "the hole shows the frame below";
    Color afterPatch = CentreOf(*gif, 2);
    // DISPOSE_BACKGROUND clears the patch area to alpha 0. DISPOSE_DO_NOT keeps the patch, whose
    // centre is the hole over red, and DISPOSE_PREVIOUS restores the red frame, so both of those
    // show red.
    if (disposal == DISPOSE_BACKGROUND) {
      EXPECT_EQ(afterPatch.a, 0) << "cleared to transparent";
    } else {
      EXPECT_EQ(afterPatch, kRed) << disposal;
    }
  }
  // A patch whose neighbours stay green when kept.
  std::string kept = twtest::MakeGif(9, 9, {{255, 0, 0, 5}, {0, 255, 0, 5, DISPOSE_DO_NOT, 3, 3, 3, 3}, {0, 0, 255, 5, 0, 0, 0, 1, 1}});
  // Without a hole the kept patch is solid green at the centre, and frame 2 touches only (0, 0),
  // so green remains.
  auto gif = CGifFrames::Decode(kept);
  ASSERT_TRUE(gif);
  EXPECT_EQ(CentreOf(*gif, 2), kGreen);
}

TEST(GifFrames, DamagedFilesAreRefusedWithoutCrashing) {
  std::string good = ThreeFrames();
  std::string error;
  // An empty input must fail and must still fill the error text.
  EXPECT_FALSE(CGifFrames::Decode("", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(CGifFrames::Decode("GIF89a", &error));
  // A bare signature with nothing after it and 1000 bytes of non-GIF data are both refused.
  EXPECT_FALSE(CGifFrames::Decode(std::string(1000, 'x'), &error));
  // Cut inside the first frame: nothing usable.
  size_t firstFrameEnd = good.find('\x2C');  // the first image descriptor
  ASSERT_NE(firstFrameEnd, std::string::npos);
  // Cutting 14 bytes past the image separator keeps the 10-byte descriptor and only 4 bytes of the
  // frame's 12-byte colour table (4 entries of 3 bytes). No pixel data of the first frame is
  // present, so no decode result is returned.
  EXPECT_FALSE(CGifFrames::Decode(good.substr(0, firstFrameEnd + 14), &error));
  // Every cut and every flipped byte ends without a crash or a hang.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    // Any prefix that does decode must give a real image for every frame it counts, so a frame is
    // never counted without an image.
    auto gif = CGifFrames::Decode(good.substr(0, cut));
    if (gif) {
      for (int i = 0; i < gif->FrameCount(); ++i) EXPECT_TRUE(gif->Frame(i));
    }
  }
  for (size_t i = 0; i < good.size(); ++i) {
    std::string bad = good;
    // XOR with 0xA5 flips four bits of one byte at a time. Any outcome is acceptable here short of
    // a crash or a hang, so the frames are only fetched.
    bad[i] = static_cast<char>(bad[i] ^ 0xA5);
    auto gif = CGifFrames::Decode(bad);
    if (gif) {
      for (int f = 0; f < gif->FrameCount(); ++f) gif->Frame(f);
    }
  }
  // Without its trailer it keeps every frame.
  auto noTrailer = CGifFrames::Decode(good.substr(0, good.size() - 1));
  // Dropping only the last byte, the trailer written when the file is closed, still yields all
  // three frames.
  ASSERT_TRUE(noTrailer);
  EXPECT_EQ(noTrailer->FrameCount(), 3);
}

TEST(GifFrames, ScreensBeyondTheLimitAreRefusedBeforeDecoding) {
  std::string bytes = ThreeFrames();
  // Logical screen width 65535.
  bytes[6] = '\xFF';
  bytes[7] = '\xFF';
  std::string error;
  EXPECT_FALSE(CGifFrames::Decode(bytes, &error));
  // The refusal is recognised by the word "size" in the error text, not by a code.
  EXPECT_NE(error.find("size"), std::string::npos);
}

class GifPlayer : public ::testing::Test {
 protected:
  // Each test gets a fresh app with the GIF widget classes registered, so resources added by
  // HostWith do not carry over between tests.
  void SetUp() override {
    app_ = tw::ui::test::MakeApp();
    RegisterGifClasses(app_->Factory());
  }
  // Moves the offscreen app's clock by ms milliseconds; this is the only way time passes for the
  // player in these tests.
  void Advance(int ms) { tw::ui::test::Offscreen(*app_).Advance(ms); }
  // A shown window with a player of the GIF.
  std::unique_ptr<tw::ui::SHostWnd> HostWith(const std::string& gif) {
    // The GIF is stored as the memory resource "test_anim", which the layout's gif skin names as
    // its src; the player then refers to that skin by name.
    app_->Resources().AddMemory(L"GIF", L"test_anim", gif);
    app_->Resources().AddMemory(L"LAYOUT", L"gif_host",
                                "<SOUI size=\"100,100\"><skin><gif name=\"skin_test_anim\" src=\"test_anim\"/></skin>"
                                "<root><gifplayer name=\"player\" pos=\"0,0\" skin=\"skin_test_anim\"/></root></SOUI>");
    auto host = std::make_unique<tw::ui::SHostWnd>(L"gif_host");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_NE(host->Create(), nullptr);
    host->ShowWindow(tw::SW_SHOWNORMAL);
    return host;
  }
  std::unique_ptr<tw::ui::UiApp> app_;
};

TEST_F(GifPlayer, EachFrameStaysUpForItsOwnDelayAndNoDelayMeansNinety) {
  auto host = HostWith(ThreeFrames(10, 50, 0));
  auto* player = host->FindChildByName2<SGifPlayer>(L"player");
  ASSERT_NE(player, nullptr);
  // The player takes the GIF's 12-pixel width even though the layout gives only its position.
  EXPECT_EQ(player->GetWindowRect().Width(), 12);
  ASSERT_TRUE(player->IsAnimating());
  // Each step advances the clock and names the frame shown afterwards. The cumulative times 90,
  // 100, 590, 600, 680, 690 and 790 ms bracket three switches: at 100 ms (frame 0's 10
  // hundredths), at 600 ms (frame 1's 50), and at 690 ms (frame 2's zero delay taken as 90 ms).
  // The last step then falls within frame 0's next 100 ms.
  struct Step {
    int ms, frame;
  } steps[] = {{90, 0}, {10, 1}, {490, 1}, {10, 2}, {80, 2}, {10, 0}, {100, 1}};
  for (const auto& s : steps) {
    Advance(s.ms);
    EXPECT_EQ(player->GetCurrentFrame(), s.frame) << "after " << s.ms;
  }
  // What the window shows is the current frame.
  const tw::ui::OffscreenSurface* shot = twtest::Snapshot(*host);
  ASSERT_NE(shot, nullptr);
  // At 790 ms frame 1 is up, so (6, 5), the centre of the 12×10 player, is green.
  EXPECT_EQ(shot->Pixel(6, 5), kGreen);
}

TEST_F(GifPlayer, AllZeroDelaysAnimateEveryNinetyMilliseconds) {
  auto host = HostWith(twtest::MakeGif(4, 4, {{255, 0, 0, 0}, {0, 255, 0, 0}}));
  auto* player = host->FindChildByName2<SGifPlayer>(L"player");
  // Both delays are 0, so each frame lasts 90 ms: frame 0 at 89 ms, frame 1 at 90, and back to
  // frame 0 at 180 as the two frames loop.
  Advance(89);
  EXPECT_EQ(player->GetCurrentFrame(), 0);
  Advance(1);
  EXPECT_EQ(player->GetCurrentFrame(), 1);
  Advance(90);
  EXPECT_EQ(player->GetCurrentFrame(), 0);
}

TEST_F(GifPlayer, HidingStopsItsTicksAndShowingResumesFromTheSameFrame) {
  auto host = HostWith(ThreeFrames(10, 10, 10));
  auto* player = host->FindChildByName2<SGifPlayer>(L"player");
  // Delays of 10 hundredths switch every 100 ms, so after 100 ms frame 1 is up.
  Advance(100);
  ASSERT_EQ(player->GetCurrentFrame(), 1);
  player->SetVisible(false);
  EXPECT_FALSE(player->IsAnimating());
  // A hidden second moves nothing, since the player is not animating.
  Advance(1000);
  EXPECT_EQ(player->GetCurrentFrame(), 1);
  player->SetVisible(true);
  EXPECT_TRUE(player->IsAnimating());
  // Once shown again, 100 ms reaches only frame 2, so the hidden second was not caught up.
  Advance(100);
  EXPECT_EQ(player->GetCurrentFrame(), 2);
  // The window hidden stops it too.
  host->ShowWindow(tw::SW_HIDE);
  EXPECT_FALSE(player->IsAnimating());
  Advance(500);
  EXPECT_EQ(player->GetCurrentFrame(), 2);
  host->ShowWindow(tw::SW_SHOWNOACTIVATE);
  EXPECT_TRUE(player->IsAnimating());
}

TEST_F(GifPlayer, ATruncatedGifShowsNothingAndLeavesTheWindowWorking) {
  std::string good = ThreeFrames();
  // Keeping half of the bytes cuts the file inside its frame data; the skin then holds no frames
  // and the player never starts.
  auto host = HostWith(good.substr(0, good.size() / 2));
  auto* player = host->FindChildByName2<SGifPlayer>(L"player");
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(player->IsAnimating());
  EXPECT_EQ(player->GetAniSkin()->FrameCount(), 0);
  Advance(1000);
  const tw::ui::OffscreenSurface* shot = twtest::Snapshot(*host);
  ASSERT_NE(shot, nullptr);
  // Opaque white at the player's centre means no frame colour was drawn there.
  EXPECT_EQ(shot->Pixel(6, 5), (Color{255, 255, 255, 255}));
}

TEST_F(GifPlayer, SkinsAreCheckedByName) {
  auto host = HostWith(ThreeFrames());
  auto* player = host->FindChildByName2<SGifPlayer>(L"player");
  // An unknown skin name is refused and the GIF skin is kept.
  EXPECT_EQ(player->SetAttribute(L"skin", L"no_such_skin"), tw::ui::AttrResult::Refused);
  EXPECT_NE(player->GetAniSkin(), nullptr);
  // Not animated: ignored, the old skin stays.
  EXPECT_EQ(player->SetAttribute(L"skin", L"skin_hline"), tw::ui::AttrResult::Ok);
  EXPECT_EQ(player->GetAniSkin()->FrameCount(), 3);
  Advance(100);
  ASSERT_EQ(player->GetCurrentFrame(), 1);
  // Set again after loading: back to the first frame.
  EXPECT_EQ(player->SetAttribute(L"skin", L"skin_test_anim"), tw::ui::AttrResult::Ok);
  EXPECT_EQ(player->GetCurrentFrame(), 0);
  EXPECT_EQ(player->GetTimeToNextFrame(), 100);
}

TEST_F(GifPlayer, TheWorkMaskShowsItsAnimationAndTextAtEveryScaleAndLanguage) {
  for (bool english : {true, false}) {
    for (int scale : {100, 150}) {
      // A fresh app for each language and scale, since the language is passed to MakeApp.
      auto app = tw::ui::test::MakeApp(english);
      RegisterGifClasses(app->Factory());
      SDlgMoDal mask;
      ASSERT_NE(mask.Create(nullptr, scale), nullptr);
      mask.MoveWindow(0, 0, 600, 400);
      mask.ShowWindow(tw::SW_SHOWNOACTIVATE);
      auto* player = mask.FindChildByName2<SGifPlayer>(L"gif_loading");
      ASSERT_NE(player, nullptr);
      EXPECT_GE(player->GetAniSkin()->FrameCount(), 2);
      EXPECT_TRUE(player->IsAnimating());
      // The animation is 80 pixels wide at 100 % and scales with the dialog, giving 120 at 150 %.
      EXPECT_EQ(player->GetWindowRect().Width(), 80 * scale / 100);
      auto* text = mask.FindChildByName(L"txt_loading");
      EXPECT_EQ(text->GetWindowText(), english ? L"Please wait, working on it..." : L"请稍候，正在努力处理中...");
      // Each combination is also written out under its own file name, for example mask_150_zh.png.
      const tw::ui::OffscreenSurface* shot = twtest::Snapshot(
          mask, "mask_" + std::to_string(scale) + (english ? "_en.png" : "_zh.png"));
      ASSERT_NE(shot, nullptr);
      // Dimmed all over, white ink in the animation and the text.
      EXPECT_EQ(shot->Pixel(5, 5).a, 0x55);
      // More than 100 white-ish pixels in the animation's rectangle and more than 20 in the text's
      // show that both are drawn in white over the dimmed background.
      EXPECT_GT(twtest::CountColor(*shot, player->GetWindowRect(), {255, 255, 255, 255}, 40), 100);
      EXPECT_GT(twtest::CountColor(*shot, text->GetWindowRect(), {255, 255, 255, 255}, 90), 20);
      mask.ShowWindow(tw::SW_HIDE);
      // Hiding the dialog stops the animation, as hiding any host does.
      EXPECT_FALSE(player->IsAnimating());
    }
  }
}

}  // namespace
