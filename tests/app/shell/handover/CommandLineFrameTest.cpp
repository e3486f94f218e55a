// Frames of the instance hand-over: encoding, and cutting frames out of a
// byte stream however it was split, with hostile bytes around them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/shell/handover/CommandLineFrame.h"
#include "platform/base/TextCodec.h"

using namespace tw::shell;

namespace {

// Unwraps the conversion result directly; the test texts are all valid, so the value is present.
std::string U16(const std::wstring& text) { return *tw::WideToUtf16Le(text); }

// Both the reader and the test bytes use a token of kHandOverTokenBytes copies of 'T'.
const std::string kToken(kHandOverTokenBytes, 'T');

// Feeds the pieces and ends the stream: the frame, or why it was refused.
struct Outcome {
  // Empty when the reader refused the stream; refusal then holds the reason.
  std::optional<CommandLineElements> frame;
  std::string refusal;
};
// Stops at the first Feed that returns false and reports its refusal. Otherwise Finish decides at
// the end of the stream whether one whole frame was seen.
Outcome Receive(const std::vector<std::string>& pieces) {
  CommandLineFrameReader reader(kToken);
  for (const auto& p : pieces) {
    if (!reader.Feed(p)) return {std::nullopt, reader.Refusal()};
  }
  auto frame = reader.Finish();
  return {frame, reader.Refusal()};
}

TEST(CommandLineFrame, EncodesMarkersAndLineFeeds) {
  // Elements are joined by a line feed between the //|| and ||// markers, all in UTF-16LE, so the
  // emoji becomes a surrogate pair. An empty list gives the two markers alone. 40000 characters
  // make 80000 bytes, which is more than the 64 KiB the reader allows, so nothing is encoded.
  EXPECT_EQ(*EncodeCommandLineFrame({L"extract", L"ab\U0001F600"}), U16(L"//||extract\nab\U0001F600||//"));
  EXPECT_EQ(*EncodeCommandLineFrame({}), U16(L"//||||//"));
  EXPECT_FALSE(EncodeCommandLineFrame({std::wstring(40000, L'x')}).has_value());
}

TEST(CommandLineFrame, SplitKeepsEmptyPieces) {
  // Adjacent line feeds keep an empty element between them, and an empty payload splits into one
  // empty element, not into none.
  EXPECT_EQ(SplitCommandLinePayload(L"a\n\nb"), (CommandLineElements{L"a", L"", L"b"}));
  EXPECT_EQ(SplitCommandLinePayload(L""), (CommandLineElements{L""}));
}

TEST(CommandLineFrame, ReassemblesAFrameSplitAnywhere) {
  const std::string bytes = kToken + *EncodeCommandLineFrame({L"compressimage", L"Ab3dEf6hIj9kLm0n"});
  // Every split point from 1 to size - 1 is tried, including splits inside the token, inside a
  // marker and between the two bytes of a UTF-16 unit.
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    const Outcome got = Receive({bytes.substr(0, cut), bytes.substr(cut)});
    ASSERT_TRUE(got.frame) << "cut at " << cut << ": " << got.refusal;
    EXPECT_EQ(*got.frame, (CommandLineElements{L"compressimage", L"Ab3dEf6hIj9kLm0n"}));
  }
}

// Only the token followed at once by one whole frame is taken.
TEST(CommandLineFrame, RefusesAnythingButTokenAndOneFrame) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    const char* refusal;  // nullptr: the frame {a, b} is taken
  };
  const std::string ok = U16(L"//||a\nb||//");
  const std::string http =
      "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://example.invalid\r\nContent-Length: 22\r\n\r\n";
  // Same length as the real token but different bytes, so the refusal is about the token, not
  // about framing.
  const std::string otherToken(kHandOverTokenBytes, 'X');
  const std::vector<Case> cases = {
      {"token and frame", {kToken + ok}, nullptr},
      {"token and frame in single bytes", [&] {
         std::vector<std::string> bytes;
         for (char c : kToken + ok) bytes.emplace_back(1, c);
         return bytes;
       }(), nullptr},
      {"frame without token", {ok}, "token"},
      {"frame behind HTTP headers", {http + ok}, "token"},
      {"HTTP headers between token and frame", {kToken + http + ok}, "no frame right after the token"},
      {"junk between token and frame", {kToken + U16(L"zz") + ok}, "no frame right after the token"},
      {"another token", {otherToken + ok}, "token"},
      {"a second frame", {kToken + ok + ok}, "bytes after the frame"},
      {"a second frame in a later read", {kToken + ok, ok}, "bytes after the frame"},
      {"one trailing byte", {kToken + ok, "/"}, "bytes after the frame"},
      {"frame never ends", {kToken + U16(L"//||a\nb")}, "without a whole frame"},
      {"stream ends inside the token", {kToken.substr(0, 5)}, "before the token"},
      {"nothing at all", {}, "before the token"},
      {"end marker at an odd offset only", {kToken + U16(L"//||a") + std::string("\x01") + U16(L"||//")},
       "without a whole frame"},
      {"lone surrogate", {kToken + U16(L"//||") + std::string("\x00\xD8", 2) + U16(L"||//")}, "not UTF-16LE"},
  };
  for (const Case& c : cases) {
    const Outcome got = Receive(c.pieces);
    if (!c.refusal) {
      ASSERT_TRUE(got.frame) << c.what << ": " << got.refusal;
      EXPECT_EQ(*got.frame, (CommandLineElements{L"a", L"b"})) << c.what;
    } else {
      EXPECT_FALSE(got.frame) << c.what;
      // Only a distinctive part of the reason has to appear in the refusal text.
      EXPECT_NE(got.refusal.find(c.refusal), std::string::npos) << c.what << ": " << got.refusal;
    }
  }
}

// The reader refuses as soon as the pending payload passes the limit, without waiting for an end
// marker. PendingBytes of 0 shows that the buffered bytes were released.
TEST(CommandLineFrame, OversizeIsRefusedBeforeItEnds) {
  CommandLineFrameReader reader(kToken);
  EXPECT_TRUE(reader.Feed(kToken + U16(L"//||")));
  EXPECT_FALSE(reader.Feed(std::string(kMaxFrameBytes, 'a')));
  EXPECT_NE(reader.Refusal().find("64 KiB"), std::string::npos);
  EXPECT_EQ(reader.PendingBytes(), 0u);
}

}  // namespace
