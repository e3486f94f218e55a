// Compressed PDFs look like their sources in the common renderers: every
// page of the source and of each level's output is drawn by Ghostscript, by
// poppler and (where installed) by MuPDF, and the mean grey difference stays
// small.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/modules/documents/CGhostscriptRunner.h"
#include "app/modules/documents/pdf/PdfPreset.h"
#include "platform/base/TextCodec.h"
#include "platform/ghostscript/GsHelperPath.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

using namespace tw::modules::documents;

namespace {

namespace fs = std::filesystem;

constexpr int kDpi = 36;
// A faithful page differs by a few hundredths (resampled pictures, font
// hinting); a page drawn black or without its pictures by far more.
constexpr double kMaxMeanDifference = 0.05;

struct Gray {
  int width = 0, height = 0;
  std::string pixels;
};

// A binary PGM as both renderers write it (comment lines allowed).
Gray ReadPgm(const std::string& path) {
  std::istringstream in(twtest::ReadFile(path));
  std::string magic;
  in >> magic;
  auto number = [&in] {
    in >> std::ws;
    while (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      in >> std::ws;
    }
    int value = 0;
    in >> value;
    return value;
  };
  Gray g;
  g.width = number();
  g.height = number();
  const int maxValue = number();
  in.get();
  if (magic != "P5" || maxValue != 255 || g.width <= 0 || g.height <= 0) return {};
  g.pixels.resize(static_cast<std::size_t>(g.width) * g.height);
  in.read(g.pixels.data(), static_cast<std::streamsize>(g.pixels.size()));
  return in ? g : Gray{};
}

enum class Renderer { kGhostscript, kPoppler, kMuPdf };

constexpr const char* kMuTool = "/usr/bin/mutool";

// Every page of the file, in order.
std::vector<Gray> Render(Renderer renderer, const std::string& pdf, const std::string& folder) {
  fs::create_directory(folder);
  const std::string dpi = std::to_string(kDpi);
  const std::string pattern = folder + "/page-%04d.pgm";
  bool ok = false;
  switch (renderer) {
    case Renderer::kGhostscript:
      ok = twtest::RunProgram(
          {"/usr/bin/gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pgmraw", "-r" + dpi, "-sOutputFile=" + pattern, pdf});
      break;
    case Renderer::kPoppler:
      ok = twtest::RunProgram({"/usr/bin/pdftoppm", "-gray", "-r", dpi, pdf, folder + "/page"});
      break;
    case Renderer::kMuPdf:
      ok = twtest::RunProgram({kMuTool, "draw", "-q", "-r", dpi, "-c", "gray", "-o", pattern, pdf});
      break;
  }
  EXPECT_TRUE(ok) << pdf;
  std::vector<Gray> pages;
  for (const std::string& name : twtest::ListDir(folder)) pages.push_back(ReadPgm(folder + "/" + name));
  return pages;
}

double MeanDifference(const Gray& a, const Gray& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1.0;
  double sum = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i)
    sum += std::abs(static_cast<unsigned char>(a.pixels[i]) - static_cast<unsigned char>(b.pixels[i]));
  return sum / (255.0 * static_cast<double>(a.pixels.size()));
}

std::string Stream(const std::string& dict, const std::string& content) {
  return "<<" + dict + "/Length " + std::to_string(content.size()) + ">>stream\n" + content + "\nendstream";
}

// A one-page PDF of 200 x 200 points: the catalog and page tree, then the
// page with the given resources and content, then the given objects from
// number 5 on.
std::string PagePdf(const std::string& resources, const std::string& content, const std::string& pageExtra,
                    const std::vector<std::string>& more) {
  std::vector<std::string> objects = {
      "<</Type/Catalog/Pages 2 0 R>>",
      "<</Type/Pages/Kids[3 0 R]/Count 1>>",
      "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Resources<<" + resources + ">>/Contents 4 0 R" + pageExtra + ">>",
      Stream("", content),
  };
  objects.insert(objects.end(), more.begin(), more.end());
  std::string pdf = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<</Size " + std::to_string(objects.size() + 1) + "/Root 1 0 R>>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// A page painted white, then a transparency group that names DeviceRGB and
// paints the same white before a black square: the layout of a page whose
// background lies in such a group.
std::string GroupPdf() {
  return PagePdf("/XObject<</G 5 0 R>>", "1 1 1 rg 0 0 200 200 re f /G Do",
                 "/Group<</Type/Group/S/Transparency/I true/CS/DeviceRGB>>",
                 {Stream("/Type/XObject/Subtype/Form/BBox[0 0 200 200]/Group<</Type/Group/S/Transparency/I true/CS/DeviceRGB>>",
                         "1 1 1 rg 0 0 200 200 re f 0 0 0 rg 50 50 40 40 re f")});
}

// A blue square on white under a luminosity soft mask that paints white at
// 25 %: the square shows pale, and a reader that loses the mask draws it
// fully blue.
std::string SoftMaskPdf() {
  return PagePdf("/ExtGState<</M 5 0 R>>", "1 1 1 rg 0 0 200 200 re f /M gs 0 0 1 rg 50 50 100 100 re f", "",
                 {"<</Type/ExtGState/SMask<</Type/Mask/S/Luminosity/G 6 0 R>>>>",
                  Stream("/Type/XObject/Subtype/Form/BBox[0 0 200 200]/Resources<</ExtGState<</A<</ca 0.25>>>>>>"
                         "/Group<</Type/Group/S/Transparency/CS/DeviceRGB>>",
                         "/A gs 1 1 1 rg 0 0 200 200 re f")});
}

class PdfRenderCheck : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { tw::SetGhostscriptHelperPath(twtest::BinaryDir() + "/bin/" + tw::kGsHelperName); }
  static void TearDownTestSuite() { tw::SetGhostscriptHelperPath(""); }

  // The source for a case: a shipped file, or one this test writes.
  std::string Source() {
    const std::string name = GetParam();
    if (name == "group.pdf" || name == "softmask.pdf") {
      twtest::WriteFile(dir_ / name, name == "group.pdf" ? GroupPdf() : SoftMaskPdf());
      return dir_ / name;
    }
    if (name == "text.pdf") {
      twtest::WriteFile(dir_ / "text.ps",
                        "/Helvetica findfont 30 scalefont setfont\n"
                        "1 1 2 { 72 700 moveto (Page ) show 3 string cvs show\n"
                        "  0.2 0.4 0.8 setrgbcolor 72 200 300 300 rectfill showpage } for\n");
      EXPECT_TRUE(twtest::RunProgram({"/usr/bin/gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                                      "-sOutputFile=" + dir_ / name, dir_ / "text.ps"}));
      return dir_ / name;
    }
    return twtest::SourceDir() + "/tests/fixtures/pdf/" + name;
  }

  twtest::TempDir dir_;
};

TEST_P(PdfRenderCheck, EveryLevelLooksLikeTheSourceInEachRenderer) {
  const std::string source = Source();
  ASSERT_TRUE(twtest::Exists(source)) << source;
  for (const Renderer renderer : {Renderer::kGhostscript, Renderer::kPoppler, Renderer::kMuPdf}) {
    if (renderer == Renderer::kMuPdf && !twtest::Exists(kMuTool)) continue;
    const char* rendererName = renderer == Renderer::kGhostscript ? "gs" : renderer == Renderer::kPoppler ? "poppler" : "mupdf";
    const std::vector<Gray> expected = Render(renderer, source, dir_ / (std::string("src-") + rendererName));
    ASSERT_FALSE(expected.empty()) << rendererName;
    for (int level = 0; level <= 3; ++level) {
      SCOPED_TRACE(testing::Message() << rendererName << ", level " << level);
      const tw::modules::documents::PdfPreset preset = tw::modules::documents::PdfPresetOf(0, level, 0);
      const std::string out = dir_ / ("out-" + std::to_string(level) + ".pdf");
      if (!twtest::Exists(out)) {
        twtest::WriteFile(out, "");
        CGhostscriptRunner runner;
        int code = 1;
        runner.SetResultCallback([&code](int c, const std::wstring&, const std::wstring&) { code = c; });
        runner.Run(tw::Utf8ToWideLossy(source), tw::Utf8ToWideLossy(out), preset.preset, preset.resolution);
        ASSERT_EQ(code, 0);
      }
      const std::vector<Gray> pages =
          Render(renderer, out, dir_ / ("out-" + std::to_string(level) + "-" + rendererName));
      ASSERT_EQ(pages.size(), expected.size());
      for (std::size_t i = 0; i < pages.size(); ++i)
        EXPECT_LT(MeanDifference(expected[i], pages[i]), kMaxMeanDifference) << "page " << i + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, PdfRenderCheck,
                         ::testing::Values("images.pdf", "issue6286.pdf", "transparent.pdf", "group.pdf", "softmask.pdf",
                                           "text.pdf"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

}  // namespace
