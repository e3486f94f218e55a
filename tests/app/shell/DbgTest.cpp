/*
 * Builds the shell's decompress dialog from its layout at scales 100 and 150, and prints the
 * delete-on-done checkbox's window and text spans, visibility, measured text width and text. Only
 * the layout build is asserted; the rest is printed output to read.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "app/shell/classes/ShellClasses.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/paint/Canvas.h"
#include "tests/platform/ui/UiTestApp.h"
TEST(Dbg, One) {
  auto app = tw::ui::test::MakeApp(true);
  RegisterShellClasses(app->Factory());
  for (int scale : {100, 150}) {
    tw::ui::SHostWnd host(L"LAYOUT:dlg_file_decompress");
    ASSERT_TRUE(host.CreateFromLayout(scale));
    auto* w = host.GetRoot()->FindChildByName(L"check_done_deletefile");
    auto r = w->GetWindowRect(); auto t = w->GetTextRect();
    // The "needs" figure is the text's measured width at the window's scale, to set against the
    // text span printed before it.
    printf("scale %d host %dx%d rect %d..%d text %d..%d vis %d needs %d '%s'\n", scale, host.GetSize().cx, host.GetSize().cy, r.left, r.right, t.left, t.right, w->IsVisible(true),
      tw::ui::Canvas::MeasureText(w->GetWindowText(), w->GetFont(), w->GetScale(), false).cx, tw::ui::Narrow(w->GetWindowText()).c_str());
  }
}
