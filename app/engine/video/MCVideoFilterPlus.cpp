/*
 * Turns a sequence of editing calls into one FFmpeg filtergraph description, then into a
 * configured graph. Each Add method appends text through Step or AppendFilter, which chain filters
 * by label. currentLabel names the stream the next filter reads. chain.labels keeps a balance per
 * label: plus one for each read and minus one for each write. ConfigureGraph closes that balance
 * with the source's "in" and the sink's current label, and refuses unless every balance is zero.
 * It then parses the text between head and sink, or links them directly when nothing was added.
 */
#include "app/engine/video/MCVideoFilterPlus.h"

#include "app/engine/MediaText.h"
#include "platform/base/WideFormat.h"

#include <cmath>

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/mem.h>
}

namespace tw::engine {

namespace {

constexpr double kPi = 3.141592653589793;

std::string Int(int64_t v) { return std::to_string(v); }

// Copies the text between matches and writes `to` in place of each match, resuming the search
// after the match, so inserted text is never searched again: replacing "[a]" with "[a][a]" in
// "x[a]" gives "x[a][a]".
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  std::string out;
  size_t pos = 0;
  for (size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    out.append(text, pos, hit - pos);
    out += to;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

std::string Escape(const std::string& text, const char* special, int mode) {
  char* out = nullptr;
  if (av_escape(&out, text.c_str(), special, static_cast<AVEscapeMode>(mode), 0) < 0 || !out) {
    return {};
  }
  std::string result(out);
  av_free(out);
  return result;
}

}  // namespace

std::string FilterNumber(double value) { return WStringToUtf8(tw::FormatWide(L"%g", value)); }

std::string FilterFixed(const wchar_t* format, double value) {
  return WStringToUtf8(tw::FormatWide(format, value));
}

std::string QuoteFilterValue(const std::string& value) {
  // First the option parser's level (quoted), then the graph parser's.
  const std::string quoted = Escape(value, nullptr, AV_ESCAPE_MODE_QUOTE);
  return Escape(quoted, "[],;'\\", AV_ESCAPE_MODE_BACKSLASH);
}

// The counter is shared by all names, so labels do not repeat within one object: with labelCounter
// at 3, "scale" gives "scale3" and the next call with "yadif" gives "yadif4".
std::string MCVideoFilterPlus::NextLabel(const std::string& name) {
  return name + Int(labelCounter++);
}

// Writes one filter as "[in][gen0]paletteuse=new=1[paletteuse1];", with options joined by ':' and
// the trailing ':' dropped. Each input label adds one to its balance and each output label takes
// one away, so a label written by one filter and read by another returns to zero.
void MCVideoFilterPlus::AppendFilter(const std::vector<std::string>& inputs,
                                     const std::string& name,
                                     const std::vector<MCFilterOption>& options,
                                     const std::vector<std::string>& outputs) {
  std::string text;
  text.reserve(1024);
  for (const std::string& label : inputs) {
    chain.labels[label] += 1;
    text += "[" + label + "]";
  }
  for (const std::string& label : outputs) chain.labels[label] -= 1;
  text += name;
  if (!options.empty()) {
    text += "=";
    for (const MCFilterOption& option : options) {
      if (!option.key.empty()) text += option.key + "=";
      text += option.value + ":";
    }
    text.pop_back();
  }
  for (const std::string& label : outputs) text += "[" + label + "]";
  chain.description += text + ";";
}

void MCVideoFilterPlus::Step(const std::string& name, const std::vector<MCFilterOption>& options) {
  const std::string out = NextLabel(name);
  AppendFilter({currentLabel}, name, options, {out});
  currentLabel = out;
}

int MCVideoFilterPlus::AddDeinterlace() {
  Step("yadif", {});
  return 0;
}

int MCVideoFilterPlus::AddColorBalance(double r, double g, double b) {
  const std::string R = FilterNumber(r), G = FilterNumber(g), B = FilterNumber(b);
  Step("colorbalance", {{"rs", R}, {"rm", R}, {"rh", R}, {"gs", G}, {"gm", G}, {"gh", G},
                        {"bs", B}, {"bm", B}, {"bh", B}});
  return 0;
}

int MCVideoFilterPlus::AddEq(double contrast, double brightness, double saturation) {
  Step("eq", {{"contrast", FilterNumber(contrast)},
              {"brightness", FilterNumber(brightness)},
              {"saturation", FilterNumber(saturation)}});
  return 0;
}

int MCVideoFilterPlus::AddRotate(double angle) {
  // newW and newH are the bounding box of the turned frame: 1920x1080 at 45 degrees gives
  // 0.7071*1920+0.7071*1080 = 2121 both ways, and at 90 degrees gives 1080x1920.
  const double theta = angle / 180.0 * kPi;
  const auto newW = static_cast<int32_t>(std::fabs(std::cos(theta) * width) +
                                         std::fabs(std::sin(theta) * height));
  const auto newH = static_cast<int32_t>(std::fabs(std::cos(theta) * height) +
                                         std::fabs(std::sin(theta) * width));
  // Angles within one degree of 90, 180 or 270 use transpose or the two flips instead of rotate,
  // and within one degree of 0 no filter is added; -90 or 450 go to rotate.
  if (std::fabs(angle - 90) < 1) {
    Step("transpose", {{"dir", "clock"}});
  } else if (std::fabs(angle - 180) < 1) {
    Step("hflip", {});
    Step("vflip", {});
  } else if (std::fabs(angle - 270) < 1) {
    Step("transpose", {{"dir", "cclock"}});
  } else if (std::fabs(angle) <= 1) {
  } else {
    // The angle is passed as an expression the filter evaluates: 30 becomes "30.000000*PI/180".
    Step("rotate", {{"angle", FilterFixed(L"%f*PI/180", angle)},
                    {"out_w", Int(newW)},
                    {"out_h", Int(newH)}});
  }
  width = newW;
  height = newH;
  return 0;
}

int MCVideoFilterPlus::AddCrop(int32_t w, int32_t h, int32_t x, int32_t y) {
  // Clearing the low bit rounds the size down to even, 1081 to 1080; x and y are passed unchanged.
  const int32_t ew = w & ~1;
  const int32_t eh = h & ~1;
  Step("crop", {{"w", Int(ew)}, {"h", Int(eh)}, {"x", Int(x)}, {"y", Int(y)}});
  width = ew;
  height = eh;
  return 0;
}

int MCVideoFilterPlus::AddSpeed(double speed) {
  // The option has no key, so speed 2 writes "setpts=0.500000*PTS": timestamps halve and the video
  // plays twice as fast.
  Step("setpts", {{"", FilterFixed(L"%f*PTS", 1.0 / speed)}});
  return 0;
}

int MCVideoFilterPlus::AddScale(int32_t w, int32_t h) {
  Step("scale", {{"w", Int(w)}, {"h", Int(h)}});
  width = w;
  height = h;
  return 0;
}

int MCVideoFilterPlus::AddPad(int32_t w, int32_t h, int32_t x, int32_t y) {
  Step("pad", {{"w", Int(w)}, {"h", Int(h)}, {"x", Int(x)}, {"y", Int(y)}, {"color", "#000000"}});
  width = w;
  height = h;
  return 0;
}

int MCVideoFilterPlus::AddGifPalette(bool hasPaletteFile, const char* path) {
  if (hasPaletteFile) {
    const std::string movie = NextLabel("movie");
    AppendFilter({}, "movie", {{"filename", QuoteFilterValue(path ? path : "")}}, {movie});
    const std::string use = NextLabel("paletteuse");
    AppendFilter({currentLabel, movie}, "paletteuse", {{"diff_mode", "rectangle"}}, {use});
    currentLabel = use;
    return 0;
  }
  // Without a palette file the stream is split: one copy feeds palettegen, and its palette with
  // the other copy feeds paletteuse, so each label is written once and read once.
  const std::string a = NextLabel("split");
  const std::string b = NextLabel("split");
  AppendFilter({currentLabel}, "split", {}, {a, b});
  const std::string gen = NextLabel("palettegen");
  AppendFilter({a}, "palettegen", {{"stats_mode", "single"}, {"reserve_transparent", "0"}}, {gen});
  const std::string use = NextLabel("paletteuse");
  AppendFilter({b, gen}, "paletteuse", {{"new", "1"}}, {use});
  currentLabel = use;
  return 0;
}

int MCVideoFilterPlus::SpliceSegment(const MCFilterSegment& extra) {
  // Only the segment's one input and one output enter the balance; labels inside it are not
  // counted. Its text is appended as it is, and FinalText drops the last character, so the segment
  // needs to end in ';' as AppendFilter's texts do.
  if (extra.inputs.size() == 1 && extra.outputs.size() == 1 && !extra.description.empty()) {
    // Labels are matched literally, whatever characters they hold.
    std::string text = ReplaceAll(extra.description, "[" + extra.inputs[0] + "]",
                                  "[" + currentLabel + "]");
    chain.labels[currentLabel] += 1;
    text = ReplaceAll(text, "[" + extra.outputs[0] + "]", "[makerout]");
    chain.labels["makerout"] -= 1;
    chain.description += text;
  }
  currentLabel = "makerout";
  return 0;
}

std::string MCVideoFilterPlus::FinalText() const {
  if (chain.labels.empty() || chain.description.empty()) return {};
  return chain.description.substr(0, chain.description.size() - 1);
}

AVFilterGraph* MCVideoFilterPlus::ConfigureGraph() {
  if (!graph || !head || !sink) return nullptr;
  std::string text;
  if (chain.labels.empty()) {
    chain.inputs.clear();
    chain.outputs.clear();
  } else {
    // The source writes "in" and the sink reads the current label. For one yadif step, "in" gets
    // +1 from yadif and -1 here, and "yadif0" gets -1 from yadif and +1 here, so both end at zero.
    chain.labels["in"] -= 1;
    chain.labels[currentLabel] += 1;
    for (const auto& [label, balance] : chain.labels) {
      if (balance != 0) return nullptr;
    }
    text = FinalText();
    chain.inputs = {"in"};
    chain.outputs = {currentLabel};
  }
  AVFilterGraph* g = graph.get();
  const unsigned before = g->nb_filters;
  int result = 0;
  if (!text.empty()) {
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (!outputs || !inputs) {
      avfilter_inout_free(&outputs);
      avfilter_inout_free(&inputs);
      return nullptr;
    }
    outputs->name = av_strdup("in");
    outputs->filter_ctx = head;
    outputs->pad_idx = 0;
    inputs->name = av_strdup(currentLabel.c_str());
    inputs->filter_ctx = sink;
    inputs->pad_idx = 0;
    result = avfilter_graph_parse_ptr(g, text.c_str(), &inputs, &outputs, nullptr);
    avfilter_inout_free(&outputs);
    avfilter_inout_free(&inputs);
  } else {
    result = avfilter_link(head, 0, sink, 0);
  }
  if (result < 0) return nullptr;
  // The parsed filters go to the front, so they are configured first.
  const unsigned added = g->nb_filters - before;
  // With head and sink at 0 and 1 and three parsed filters A, B and C, [H,S,A,B,C] becomes
  // [A,S,H,B,C], then [A,B,H,S,C], then [A,B,C,S,H].
  for (unsigned i = 0; i < added; ++i) std::swap(g->filters[i], g->filters[i + before]);
  if (avfilter_graph_config(g, nullptr) < 0) return nullptr;
  configured = true;
  return g;
}

}  // namespace tw::engine
