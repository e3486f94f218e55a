#pragma once
// Whether the interpreter's PDF writer finished its file: a writer that runs
// out of room may still end without error, leaving a file without its end.
// The writer is asked for a classic cross-reference table and puts it and
// the trailer last; this follows them to the page tree's root, reading only
// those parts of the file.
#include <optional>
#include <string>
#include <string_view>

#include "PdfBytes.h"

namespace tw::modules::documents {

// The page count the finished file states: "startxref" and "%%EOF" at its
// end, the table they point at, the trailer's /Root, the catalogue's /Pages
// and its /Count. nullopt when any of these is missing or out of place, or
// cannot be read.
std::optional<int> WrittenPdfPageCount(const PdfBytes& pdf);
std::optional<int> WrittenPdfPageCount(std::string_view pdf);

// The same on a file; nullopt also when it cannot be read.
std::optional<int> WrittenPdfPageCountInFile(const std::string& path);

}  // namespace tw::modules::documents
