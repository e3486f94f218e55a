// Builds the filter description of a video stage step by step, each step
// one or more labelled filters in FFmpeg's filtergraph syntax, then parses
// it into the graph between the source (or the last subtitle filter) and
// the sink. The builders are pure text operations that tests can read.
#pragma once

#include "app/engine/MCFilterSegment.h"
#include "app/engine/video/MCVideoFilter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tw::engine {

struct MCFilterOption {
  std::string key;  // empty: the value is written alone
  std::string value;
};

class MCVideoFilterPlus : public MCVideoFilter {
public:
  int AddDeinterlace();
  int AddColorBalance(double red, double green, double blue);
  int AddEq(double contrast, double brightness, double saturation);
  int AddRotate(double angle);
  int AddCrop(int32_t w, int32_t h, int32_t x, int32_t y);
  int AddSpeed(double speed);
  int AddScale(int32_t w, int32_t h);
  int AddPad(int32_t w, int32_t h, int32_t x, int32_t y);
  int AddGifPalette(bool hasPaletteFile, const char* path);
  int SpliceSegment(const MCFilterSegment& extra);
  // The configured graph (still owned here), or null.
  AVFilterGraph* ConfigureGraph();
  // The text ConfigureGraph parses, or empty when nothing was added.
  std::string FinalText() const;

  MCFilterSegment chain;
  std::string currentLabel = "in";
  int32_t labelCounter = 0;

private:
  void AppendFilter(const std::vector<std::string>& inputs, const std::string& name,
                    const std::vector<MCFilterOption>& options,
                    const std::vector<std::string>& outputs);
  // Appends one filter on the current label and moves the label on.
  void Step(const std::string& name, const std::vector<MCFilterOption>& options);
  std::string NextLabel(const std::string& name);
};

// Texts of numbers in filter options, always in the C locale.
std::string FilterNumber(double value);                  // default stream form: 1, 0.5, 1e-05
std::string FilterFixed(const wchar_t* format, double value);  // "%f" forms
// A value for a filter option inside a description: quoted for the option
// parser, then escaped for the graph parser, so no character of it can end
// the option, the filter or the chain.
std::string QuoteFilterValue(const std::string& value);

}  // namespace tw::engine
