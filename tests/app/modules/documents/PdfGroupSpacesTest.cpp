#include "app/modules/documents/PdfGroupSpaces.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestFiles.h"

using namespace tw::modules::documents;

namespace {

std::string Blanked(std::string text, std::size_t expectedCount) {
  EXPECT_EQ(BlankGroupRgbSpaces(text.data(), text.size()), expectedCount) << text;
  return text;
}

TEST(PdfGroupSpaces, OnlyTheRgbSpaceOfTransparencyGroupsGoesAndOffsetsHold) {
  const std::string blanks(13, ' ');
  const struct {
    std::string in, out;
    std::size_t count;
  } cases[] = {
      // As the writer puts a group object, and a group inside a form's dictionary.
      {"5 0 obj\n<</Type/Group\n/S/Transparency\n/I true\n/CS/DeviceRGB>>\nendobj\n",
       "5 0 obj\n<</Type/Group\n/S/Transparency\n/I true\n" + blanks + ">>\nendobj\n", 1},
      {"<</Subtype/Form/Group<</CS/DeviceRGB/Type/Group/S/Transparency>>/BBox[0 0 1 1]>>",
       "<</Subtype/Form/Group<<" + blanks + "/Type/Group/S/Transparency>>/BBox[0 0 1 1]>>", 1},
      // Other spaces, other dictionaries and a group without a space stay.
      {"<</Type/Group/S/Transparency/CS/DeviceCMYK>>", "<</Type/Group/S/Transparency/CS/DeviceCMYK>>", 0},
      {"<</Type/Group/S/Transparency/I true>>", "<</Type/Group/S/Transparency/I true>>", 0},
      {"<</Subtype/Image/CS/DeviceRGB/Width 1>>", "<</Subtype/Image/CS/DeviceRGB/Width 1>>", 0},
      {"/S/Transparency/CS/DeviceRGB", "/S/Transparency/CS/DeviceRGB", 0},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    const std::string out = Blanked(c.in, c.count);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(out.size(), c.in.size());
  }
  // Every group of a file, not only the first.
  const std::string two = "<</Type/Group/S/Transparency/CS/DeviceRGB>> <</Type/Group/S/Transparency/CS/DeviceRGB>>";
  EXPECT_EQ(Blanked(two, 2).find("DeviceRGB"), std::string::npos);
}

// The groups soft masks are drawn through keep their space, whether the
// mask's form names its group by reference (as the writer puts it) or holds
// it; the object's own group and groups of other forms are blanked.
TEST(PdfGroupSpaces, SoftMaskGroupsKeepTheirSpace) {
  const std::string rgb = "/CS/DeviceRGB";
  const std::string blanks(rgb.size(), ' ');
  const std::string maskByReference =
      "10 0 obj\n<</S/Luminosity\n/G 9 0 R>>endobj\n"
      "9 0 obj\n<</Type/XObject\n/Subtype/Form\n/Group 7 0 R\n/Resources<</ExtGState<</R8 8 0 R\n>>>>/Length 2>>"
      "stream\nq\nendstream\nendobj\n"
      "13 0 obj\n<</Type/XObject\n/Subtype/Form\n/Group 11 0 R/Length 2>>stream\nq\nendstream\nendobj\n"
      "11 0 obj\n<</Type/Group\n/S/Transparency\n" + rgb + ">>endobj\n"
      "7 0 obj\n<</Type/Group\n/S/Transparency\n" + rgb + ">>endobj\n";
  std::string out = Blanked(maskByReference, 1);
  EXPECT_EQ(out.find(rgb), out.find("7 0 obj") + std::string("7 0 obj\n<</Type/Group\n/S/Transparency\n").size());
  EXPECT_NE(out.find("11 0 obj\n<</Type/Group\n/S/Transparency\n" + blanks), std::string::npos);

  const std::string maskInline =
      "3 0 obj\n<</Type/ExtGState/SMask<</Type/Mask/S/Alpha/G 17 0 R/BC[0 0 0]>>>>endobj\n"
      "17 0 obj\n<</Subtype/Form/Group<</Type/Group/S/Transparency" + rgb + ">>/Length 2>>stream\nq\nendstream\nendobj\n"
      "7 0 obj\n<</Subtype/Form/Group<</Type/Group/S/Transparency" + rgb + ">>/Length 2>>stream\nq\nendstream\nendobj\n";
  out = Blanked(maskInline, 1);
  EXPECT_NE(out.find("17 0 obj\n<</Subtype/Form/Group<</Type/Group/S/Transparency" + rgb), std::string::npos);
  EXPECT_NE(out.find("\n7 0 obj\n<</Subtype/Form/Group<</Type/Group/S/Transparency" + blanks), std::string::npos);
}

TEST(PdfGroupSpaces, FileIsChangedInPlace) {
  twtest::TempDir dir;
  const std::string path = dir / "out.pdf";
  twtest::WriteFile(path, "%PDF-1.7\n<</Type/Group/S/Transparency/CS/DeviceRGB>>\n");
  std::string error;
  ASSERT_TRUE(BlankGroupRgbSpacesInFile(path, error)) << error;
  EXPECT_EQ(twtest::ReadFile(path), "%PDF-1.7\n<</Type/Group/S/Transparency" + std::string(13, ' ') + ">>\n");
  twtest::WriteFile(dir / "empty.pdf", "");
  EXPECT_TRUE(BlankGroupRgbSpacesInFile(dir / "empty.pdf", error)) << error;
  EXPECT_FALSE(BlankGroupRgbSpacesInFile(dir / "missing.pdf", error));
  EXPECT_NE(error, "");
}

// A file of several megabytes is read a piece at a time: groups across the
// ends of pieces, and a mask far from the form it names, come out as the
// same text blanked in memory would.
TEST(PdfGroupSpaces, ALargeFileComesOutAsTheWholeTextWould) {
  const std::string group = "<</Type/Group\n/S/Transparency\n/I true\n/CS/DeviceRGB>>";
  // The mask names form 9, whose group is object 7: that one keeps its space.
  std::string text = "%PDF-1.7\n10 0 obj\n<</S/Luminosity\n/G 9 0 R>>endobj\n"
                     "9 0 obj\n<</Type/XObject\n/Subtype/Form\n/Group 7 0 R/Length 2>>stream\nq\nendstream\nendobj\n";
  // Puts the object so that its byte `split` lies at `end`, where a piece ends.
  auto across = [&](std::size_t end, const std::string& object, std::size_t split) {
    text.append(end - split - text.size(), '\n');
    text += object;
  };
  const std::size_t piece = 4 << 20;
  const std::string blanked = "100 0 obj\n" + group + "\nendobj\n";
  // The dictionary begins in one piece, its subtype in the next.
  across(piece, blanked, blanked.find("/S/Transparency"));
  // The subtype begins in one piece, the space in the next.
  across(2 * piece, blanked, blanked.find("/S/Transparency") + 1);
  // The kept group's header in one piece, its dictionary in the next.
  const std::string kept = "7 0 obj\n" + group + "\nendobj\n";
  across(3 * piece, kept, kept.find("<<"));

  twtest::TempDir dir;
  const std::string path = dir / "large.pdf";
  twtest::WriteFile(path, text);
  std::string expected = text;
  EXPECT_EQ(BlankGroupRgbSpaces(expected.data(), expected.size()), 2u);
  EXPECT_NE(expected.find(kept), std::string::npos);
  std::string error;
  ASSERT_TRUE(BlankGroupRgbSpacesInFile(path, error)) << error;
  EXPECT_TRUE(twtest::ReadFile(path) == expected);
}

}  // namespace
