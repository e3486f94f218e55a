#pragma once
// The Ghostscript preset and colour-image resolution of the PDF page's
// settings: quick mode by level, custom mode by ratio.
namespace tw::modules::documents {

struct PdfPreset {
  int preset;      // 1 "/screen", 0 "/default"
  int resolution;  // dots per inch
};

PdfPreset PdfPresetOf(int model, int level, int ratio);

}  // namespace tw::modules::documents
