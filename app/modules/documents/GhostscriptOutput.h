#pragma once
// Reading page progress out of the interpreter's output lines.
#include <optional>
#include <string_view>

namespace tw::modules::documents {

// The integer at the start of the text as atoi reads it: leading blanks
// skipped, an optional sign, digits up to the first other character; 0 when
// there are none. Clamped at the int range.
int AtoiPrefix(std::string_view text);

// "Processing pages 1 through N." (any case) gives N: the text from just
// after "through" up to the next "." read with AtoiPrefix.
std::optional<int> ParseTotalPages(std::string_view text);

// A text that begins with "page" (any case) gives the number read from
// position 5 up to the first line feed.
std::optional<int> ParsePageNumber(std::string_view text);

// The interpreter could not draw a page, or could not find one (a truncated
// or damaged file): the output lacks part of the document. A reference to
// an object the document lacks is not one: the interpreter reads it as
// null, as the format says, and a dangling entry that draws nothing (an
// information dictionary, an unused font) is common in whole files.
bool ReportsPageError(std::string_view text);

// The output device could not write its file (a full disk): the interpreter
// says so and may still end without error.
bool ReportsWriteFailure(std::string_view text);

}  // namespace tw::modules::documents
