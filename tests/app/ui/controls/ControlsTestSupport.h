/*
 * The fixture creates the application and registers the program's controls in SetUp. Each Host
 * call wraps the given text in a root layout of the chosen size, then creates and shows a new host
 * that replaces the previous one. By default Host fails the test if loading logged any error.
 * Click needs a host from an earlier Host call, while Advance moves the application's offscreen
 * clock.
 */
#pragma once
// A toolkit application with the program's controls registered, and an
// offscreen host built from layout text.
#include <gtest/gtest.h>

#include <cairo.h>
#include <glib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/PumpUntil.h"
#include "app/ui/controls/RegisterProgramControls.h"
#include "tests/platform/ui/HostTestUtil.h"
#include "tests/platform/ui/UiTestApp.h"
#include "platform/win/Messages.h"

namespace tw::ui::test {

// PNG bytes of a picture filled with one colour.
inline std::string PngBytes(int w, int h, double r, double g, double b, double a = 1.0) {
  // The picture is ARGB32 with every pixel painted the given colour and alpha, each channel from 0
  // to 1.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, r, g, b, a);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string out;
  // The encoder hands each chunk to the callback, which appends it to out, passed in as the
  // closure.
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  cairo_surface_destroy(s);
  return out;
}

using twtest::PumpUntil;

class ControlsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = ui::test::MakeApp();
    ui::RegisterProgramControls(app_->Factory());
  }
  // A shown host of the layout's root content, `w` x `h` pixels.
  ui::test::RecordingHost& Host(const std::string& rootXml, int w = 400, int h = 300, bool expectClean = true) {
    host_ = std::make_unique<ui::test::RecordingHost>(L"test");
    std::string xml = "<SOUI size=\"" + std::to_string(w) + "px," + std::to_string(h) + "px\"><root>" + rootXml +
                      "</root></SOUI>";
    EXPECT_TRUE(host_->CreateFromLayoutText(xml));
    EXPECT_NE(host_->Create(), nullptr);
    host_->ShowWindow(SW_SHOWNORMAL);
    // Passing expectClean false lets a test inspect the errors itself. Otherwise the first error's
    // text is shown in the failure message.
    if (expectClean) {
      EXPECT_TRUE(app_->Errors().empty()) << (app_->Errors().empty() ? "" : ui::Narrow(app_->Errors()[0].Text()));
    }
    return *host_;
  }
  // The keys are held through all three messages, so a modifier applies to the press as well as
  // the move.
  void Click(ui::Point p, unsigned keys = 0) {
    host_->InjectMouse(ui::WM_MOUSEMOVE, p, keys);
    host_->InjectMouse(ui::WM_LBUTTONDOWN, p, ui::MK_LBUTTON | keys);
    host_->InjectMouse(ui::WM_LBUTTONUP, p, keys);
  }
  // Timers then fire from offscreen time, so timer-driven behaviour runs without real waiting.
  void Advance(std::int64_t ms) { ui::test::Offscreen(*app_).Advance(ms); }

  std::unique_ptr<ui::UiApp> app_;
  std::unique_ptr<ui::test::RecordingHost> host_;
};

}  // namespace tw::ui::test
