#pragma once
// Whether a PDF still has its end. A file cut short has lost its
// cross-reference section and trailer, or its last update's: the
// interpreter rebuilds such a file from what is left, often with every page,
// but what the cut took (an annotation, a picture, an update) is not known.
#include <string>

#include "PdfBytes.h"

namespace tw::modules::documents {

// The last "startxref" within the last few kilobytes leads to a
// cross-reference section ("xref" or a cross-reference stream object), its
// offset counted from the file's start or from its "%PDF-" header (a file
// with bytes before the header), and no object follows it. "%%EOF" and what
// may come after it do not matter. False also when the file cannot be read.
bool PdfEndLeadsToXref(const PdfBytes& pdf);
bool PdfFileEndLeadsToXref(const std::string& path);

}  // namespace tw::modules::documents
