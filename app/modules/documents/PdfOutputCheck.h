#pragma once
// Whether the interpreter's PDF writer finished its file: a writer that runs
// out of room may still end without error, leaving a file without its end.
// The writer puts a classic cross-reference table and trailer last; this
// follows them to the page tree's root.
#include <optional>
#include <string>
#include <string_view>

namespace tw::modules::documents {

// The page count the finished file states: "startxref" and "%%EOF" at its
// end, the table they point at, the trailer's /Root, the catalogue's /Pages
// and its /Count. nullopt when any of these is missing or out of place.
std::optional<int> WrittenPdfPageCount(std::string_view pdf);

// The same on a file; nullopt also when it cannot be read.
std::optional<int> WrittenPdfPageCountInFile(const std::string& path);

}  // namespace tw::modules::documents
