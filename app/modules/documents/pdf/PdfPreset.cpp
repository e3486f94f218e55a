/*
 * Maps the PDF page's mode, level and ratio to a preset and a colour-image resolution for
 * Ghostscript.
 */
#include "app/modules/documents/pdf/PdfPreset.h"

namespace tw::modules::documents {

namespace {
constexpr int kScreen = 1;
constexpr int kDefault = 0;
}  // namespace

PdfPreset PdfPresetOf(int model, int level, int ratio) {
  if (model == 0) {
    // Levels 0, 1 and 2 give screen at 40, screen at 450 and default at 150 dpi; any other level
    // gives screen at 600.
    switch (level) {
      case 0: return {kScreen, 40};
      case 1: return {kScreen, 450};
      case 2: return {kDefault, 150};
      default: return {kScreen, 600};
    }
  }
  if (model == 1) {
    // Only the multiples of ten have a row of their own.
    static constexpr PdfPreset kByTens[] = {{kDefault, 150}, {kScreen, 600}, {kScreen, 550}, {kScreen, 500},
                                            {kScreen, 450},  {kScreen, 400}, {kScreen, 350}, {kScreen, 300},
                                            {kScreen, 100},  {kScreen, 40}};
    // Ratio 30 picks row 2, screen at 550; ratio 10 gives default at 150 dpi, and ratio 100 gives
    // screen at 40.
    if (ratio >= 10 && ratio <= 100 && ratio % 10 == 0) return kByTens[ratio / 10 - 1];
    // A ratio such as 35, or one out of range, falls here.
    return {kScreen, 550};
  }
  return {kDefault, 72};
}

}  // namespace tw::modules::documents
