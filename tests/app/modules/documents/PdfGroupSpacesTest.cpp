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

}  // namespace
