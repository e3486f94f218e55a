// Lays out and paints an offscreen list view of four columns, 800 x 600
// pixels, with 10,000 and 100,000 rows: one full frame (rows rebuilt and
// painted) and one page of scrolling (rows rebuilt for the new page and
// painted), each many times. The goal: a frame in at most 8 ms, and the same
// figure for both row counts (only the visible rows cost anything).
//
// Usage: bench_listview [repeats]
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/controls/RegisterProgramControls.h"
#include "app/ui/controls/listview/IMcAdapterEx.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/host/UiApp.h"

namespace {

using Clock = std::chrono::steady_clock;

// Serves synthetic rows to the list view: the count is fixed at construction, every cell is
// computed from the row index when asked, observers are ignored, and the selection is a single row
// held in selected_.
class RowsAdapter : public tw::ui::IMcAdapterEx {
 public:
  explicit RowsAdapter(int count) : count_(count) {}
  void RegisterObserver(tw::ui::IDataSetObserver*) override {}
  void UnregisterObserver(tw::ui::IDataSetObserver*) override {}
  int GetCount() override { return count_; }
  // Fills the panel's four named text cells from the row index alone, so each call costs the same
  // whether the view has 10,000 or 100,000 rows; row 3 gives a size of (3 * 7919) % 100000 = 23757
  // KB and a day of 1 + 3 % 28 = 4.
  void GetView(int row, tw::ui::SWindow* panel, const tw::ui::LayoutNode&) override {
    static const wchar_t* kTypes[] = {L"JPEG", L"PNG", L"MP4", L"PDF"};
    SetCell(panel, L"c0", L"holiday_picture_" + std::to_wstring(row) + L".jpg");
    SetCell(panel, L"c1", std::to_wstring((row * 7919) % 100000) + L" KB");
    SetCell(panel, L"c2", kTypes[row % 4]);
    SetCell(panel, L"c3", L"2026-12-" + std::to_wstring(1 + row % 28));
  }
  // Every row is 28 pixels high, the same as the template's itemHeight, at whatever width the view
  // offers.
  tw::ui::Size GetViewDesiredSize(int, tw::ui::SWindow*, int width) override { return {width, 28}; }
  // Column n is looked up as the template text named c0 to c3.
  std::wstring GetColumnName(int column) override { return L"c" + std::to_wstring(column); }
  void ToggleSelect(int) override {}
  void SelectRangeTo(int) override {}
  void ClearSelection() override {}
  // Only one row is ever selected; it starts at row 3, so one visible row is painted in
  // colorSelected, and GetSelection always returns exactly one index.
  void SelectSingle(int row) override { selected_ = row; }
  bool IsSelected(int row) override { return row == selected_; }
  void BeginBoxSelect(int) override {}
  void ExtendBoxSelect(int) override {}
  void MoveSelectionTo(int) override {}
  std::vector<int> GetSelection() override { return {selected_}; }

 private:
  // Leaves the panel unchanged when it has no child of that name.
  static void SetCell(tw::ui::SWindow* panel, const wchar_t* name, std::wstring text) {
    if (tw::ui::SWindow* cell = panel->FindChildByName(name)) cell->SetWindowText(std::move(text));
  }
  int count_;
  int selected_ = 3;
};

// Header column widths add up to 770 of the 800 pixels.
const char* kLayout =
    "<SOUI size=\"800px,600px\"><root><mclistviewex name=\"lv\" pos=\"0,0,-0,-0\" headerHeight=\"30px\">"
    "<header2 name=\"hdr\"><items><item width=\"340\">Name</item><item width=\"150\">Size</item>"
    "<item width=\"120\">Type</item><item width=\"160\">Date</item></items></header2>"
    "<template itemHeight=\"28px\" colorSelected=\"#E3EEFF\" colorHover=\"#F2F7FF\">"
    "<text name=\"c0\" dotted=\"1\"/><text name=\"c1\"/><text name=\"c2\"/><text name=\"c3\"/></template>"
    "</mclistviewex></root></SOUI>";

struct Figures {
  double frameMedian, frameMax, scrollMedian, scrollMax;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the values by copy so sorting leaves the caller's order intact, and returns the upper
// middle for an even count (200 values give index 100); it needs at least one value, which main
// ensures by keeping repeats at 1 or more.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A fresh host and adapter per call, so each row count is measured on a newly built view; a
// refused layout ends the process.
Figures Run(int rows, int repeats) {
  tw::ui::SHostWnd host(L"bench");
  if (!host.CreateFromLayoutText(kLayout)) {
    std::fprintf(stderr, "layout refused\n");
    std::exit(1);
  }
  auto* view = host.FindChildByName2<tw::ui::SMCListViewEx>(L"lv");
  view->SetAdapter(std::make_shared<RowsAdapter>(rows));
  // Paints into an in-memory 800 x 600 ARGB surface; nothing reaches the screen.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600);
  cairo_t* cr = cairo_create(surface);
  tw::ui::Canvas canvas(cr);
  std::vector<double> frames, scrolls;
  for (int i = 0; i < repeats; ++i) {
    // A frame: the whole view laid out again, rows rebuilt, everything painted.
    auto t0 = Clock::now();
    host.UpdateLayout();
    host.Render(canvas);
    frames.push_back(Ms(Clock::now() - t0));
    // A page down, wrapping to the top at the end.
    const auto& bar = view->GetScrollBar(true);
    // Wraps to the top once a full page would pass the end: with pos 1000, page 572 and MaxPos
    // 1400, 1572 > 1400 gives 0.
    int next = bar.pos + bar.page > bar.MaxPos() ? 0 : bar.pos + bar.page;
    t0 = Clock::now();
    // The scroll figure covers moving the position and painting only, without UpdateLayout.
    view->SetScrollPos(true, next);
    host.Render(canvas);
    scrolls.push_back(Ms(Clock::now() - t0));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return {Median(frames), *std::max_element(frames.begin(), frames.end()), Median(scrolls),
          *std::max_element(scrolls.begin(), scrolls.end())};
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  tw::ui::UiApp app;
  tw::ui::RegisterProgramControls(app.Factory());
  // Its figures are thrown away.
  Run(1000, 5);  // fonts and caches warm
  std::printf("%-8s %14s %14s %14s %14s\n", "rows", "frame median", "frame max", "page median", "page max");
  Figures small{}, large{};
  for (int rows : {10000, 100000}) {
    Figures f = Run(rows, repeats);
    (rows == 10000 ? small : large) = f;
    std::printf("%-8d %11.3f ms %11.3f ms %11.3f ms %11.3f ms\n", rows, f.frameMedian, f.frameMax, f.scrollMedian,
                f.scrollMax);
  }
  // The floor of 1e-9 keeps a zero median from dividing by zero.
  double growth = large.frameMedian / std::max(1e-9, small.frameMedian);
  // Both medians must be at most 8 ms and the large one under 1.5 times the small: 4.0 and 5.9 ms
  // give 1.475 and pass.
  bool ok = large.frameMedian <= 8.0 && small.frameMedian <= 8.0 && growth < 1.5;
  std::printf("frame goal 8 ms: %s; 100,000 / 10,000 rows: %.2f\n", ok ? "met" : "missed", growth);
  return ok ? 0 : 1;
}
