/*
 * Checks how MCVideoFilterPlus builds filter-graph text. Each Add call appends one step that reads
 * the current label and writes a new label made of the filter name and a running counter, while
 * width and height follow the steps that change size. FinalText joins the steps, SpliceSegment
 * inserts a prepared segment under the current labels, and ConfigureGraph turns the text into a
 * libavfilter graph between a source and sink the test provides. QuoteFilterValue is checked too,
 * along with how MCImageConvertBase fits the decoded size into the encoder size and fills time
 * gaps.
 */
#include "app/engine/video/MCVideoFilterPlus.h"

#include "app/engine/video/MCImageConvertBase.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace tw::engine;

extern "C" {
#include <libavutil/opt.h>
}

namespace {

TEST(MCVideoFilterPlus, BuildersWriteLabelledSteps) {
  MCVideoFilterPlus f;
  // Odd sizes: the crop step below comes out as 640x360, each side rounded down to even.
  f.width = 641;
  f.height = 361;
  f.AddDeinterlace();
  // Each value is written three times, for shadows, midtones and highlights of one colour, and
  // 1e-05 keeps its exponent form.
  f.AddColorBalance(0.5, 1e-05, -1);
  f.AddEq(1.2, 0, 1);
  f.AddCrop(641, 361, 2, 3);
  // The setpts factor is 1/speed printed with six decimals: speed 0.5 gives 2.000000 and speed 3
  // gives 0.333333.
  f.AddSpeed(0.5);
  f.AddSpeed(3);
  f.AddScale(320, 180);
  f.AddPad(320, 200, 0, 10);
  EXPECT_EQ(f.FinalText(),
            "[in]yadif[yadif0];"
            "[yadif0]colorbalance=rs=0.5:rm=0.5:rh=0.5:gs=1e-05:gm=1e-05:gh=1e-05:bs=-1:bm=-1:bh=-1[colorbalance1];"
            "[colorbalance1]eq=contrast=1.2:brightness=0:saturation=1[eq2];"
            "[eq2]crop=w=640:h=360:x=2:y=3[crop3];"
            "[crop3]setpts=2.000000*PTS[setpts4];"
            "[setpts4]setpts=0.333333*PTS[setpts5];"
            "[setpts5]scale=w=320:h=180[scale6];"
            "[scale6]pad=w=320:h=200:x=0:y=10:color=#000000[pad7]");
  // The size follows the last size-changing step, here the pad to 320x200.
  EXPECT_EQ(f.width, 320);
  EXPECT_EQ(f.height, 200);
}

TEST(MCVideoFilterPlus, NumbersIgnoreTheUserLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  // Any installed comma-decimal locale will do; without one the check still
  // holds for the C locale.
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C"}) {
    // Keeps the first locale that setlocale accepts; "C" comes last because every C implementation
    // has it.
    if (std::setlocale(LC_NUMERIC, name)) break;
  }
  MCVideoFilterPlus f;
  f.AddSpeed(4);
  f.AddEq(1.5, 0.25, 1);
  // The locale is restored before FinalText is read, so the numbers must already have been
  // formatted when the Add calls ran under the comma locale.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(f.FinalText(), "[in]setpts=0.250000*PTS[setpts0];[setpts0]eq=contrast=1.5:brightness=0.25:saturation=1[eq1]");
}

TEST(MCVideoFilterPlus, RotationSteps) {
  struct Case {
    double angle;
    const char* text;
    int w, h;
  };
  // 90 and 270 swap width and height. A 1 degree angle adds no step but still grows the size to
  // the rotated bounding box: 1920·cos1°+1080·sin1° ≈ 1938.6 → 1938, and 1920·sin1°+1080·cos1° ≈
  // 1113.4 → 1113, rounded down. At 45 degrees, (1920+1080)·0.7071 ≈ 2121.3 → 2121.
  const Case cases[] = {
      {90, "[in]transpose=dir=clock[transpose0]", 1080, 1920},
      {180, "[in]hflip[hflip0];[hflip0]vflip[vflip1]", 1920, 1080},
      {270, "[in]transpose=dir=cclock[transpose0]", 1080, 1920},
      {1, "", 1938, 1113},
      {45, "[in]rotate=angle=45.000000*PI/180:out_w=2121:out_h=2121[rotate0]", 2121, 2121},
  };
  for (const Case& c : cases) {
    MCVideoFilterPlus f;
    f.width = 1920;
    f.height = 1080;
    f.AddRotate(c.angle);
    EXPECT_EQ(f.FinalText(), c.text) << c.angle;
    EXPECT_EQ(f.width, c.w) << c.angle;
    EXPECT_EQ(f.height, c.h) << c.angle;
  }
  MCVideoFilterPlus f;
  f.AddRotate(180);
  f.AddDeinterlace();
  // The counter counts steps, not calls: 180 degrees used hflip0 and vflip1, so yadif takes 2.
  EXPECT_EQ(f.currentLabel, "yadif2");
}

TEST(MCVideoFilterPlus, GifPaletteWithoutFileGeneratesOnePerFrame) {
  MCVideoFilterPlus f;
  // With no palette file, split feeds one copy to palettegen, which makes a palette per frame, and
  // the other to paletteuse; split alone uses two counter values.
  f.AddGifPalette(false, "");
  EXPECT_EQ(f.FinalText(),
            "[in]split[split0][split1];"
            "[split0]palettegen=stats_mode=single:reserve_transparent=0[palettegen2];"
            "[split1][palettegen2]paletteuse=new=1[paletteuse3]");
}

TEST(MCVideoFilterPlus, SpliceReplacesTheSegmentLabels) {
  MCFilterSegment extra;
  extra.inputs = {"a"};
  extra.outputs = {"b"};
  extra.labels = {{"a", 1}, {"b", -1}};
  extra.description = "[a]hflip[b];";
  MCVideoFilterPlus f;
  f.AddDeinterlace();
  f.SpliceSegment(extra);
  // The segment's input label becomes the current label yadif0, and its output label becomes
  // makerout.
  EXPECT_EQ(f.FinalText(), "[in]yadif[yadif0];[yadif0]hflip[makerout]");
  // A malformed segment leaves the labels unbalanced.
  MCVideoFilterPlus g;
  extra.outputs.clear();
  // With no outputs the current label still becomes makerout, although nothing in the text writes
  // it.
  g.SpliceSegment(extra);
  EXPECT_EQ(g.currentLabel, "makerout");
}

// A graph with only a source and a sink, configured as the stage does.
struct TestGraph : IVideoFilterInit {
  int InitFilterGraph(AVFilterGraph** graph, AVFilterContext** source, AVFilterContext** sink) override {
    *graph = avfilter_graph_alloc();
    int r = avfilter_graph_create_filter(source, avfilter_get_by_name("buffer"), "bufferh",
                                         "video_size=64x48:pix_fmt=0:time_base=1/25:pixel_aspect=1/1",
                                         nullptr, *graph);
    if (r >= 0) r = avfilter_graph_create_filter(sink, avfilter_get_by_name("buffersink"), "buffersinkh", nullptr, nullptr, *graph);
    return r;
  }
};

void Prepare(MCVideoFilterPlus& f, TestGraph& init) {
  AVFilterGraph* g = nullptr;
  // The filter starts from the buffer source: head is set to it, and the size matches the source's
  // video_size.
  ASSERT_EQ(init.InitFilterGraph(&g, &f.source, &f.sink), 0);
  f.graph.reset(g);
  f.head = f.source;
  f.width = 64;
  f.height = 48;
}

TEST(MCVideoFilterPlus, ConfigureGraphLinksStraightThroughWhenEmpty) {
  TestGraph init;
  MCVideoFilterPlus f;
  Prepare(f, init);
  // With no steps, the source is linked straight to the sink, so the graph holds only those two
  // filters.
  ASSERT_NE(f.ConfigureGraph(), nullptr);
  EXPECT_TRUE(f.configured);
  EXPECT_EQ(f.graph->nb_filters, 2u);
}

TEST(MCVideoFilterPlus, UnbalancedLabelsFailToConfigure) {
  TestGraph init;
  MCVideoFilterPlus f;
  Prepare(f, init);
  MCFilterSegment extra;
  extra.labels = {{"x", 1}};
  extra.inputs = {"x"};
  f.AddDeinterlace();
  f.SpliceSegment(extra);  // no output label: nothing joins yadif0 to the end
  // The unbalanced labels make configuration fail and leave configured false.
  EXPECT_EQ(f.ConfigureGraph(), nullptr);
  EXPECT_FALSE(f.configured);
}

TEST(MCVideoFilterPlus, QuotedValuesReachTheFilterWhole) {
  // Every character that ends an option, a filter or a chain in filter text.
  const std::string evil = "/tmp/a:b'c,d[e];f\\g h.png";
  const std::string text = "metadata=mode=add:key=k:value=" + QuoteFilterValue(evil);
  FilterGraphPtr graph(avfilter_graph_alloc());
  AVFilterInOut* inputs = nullptr;
  AVFilterInOut* outputs = nullptr;
  // If the quoting works, the text parses into a single filter, and its option reads back byte for
  // byte.
  ASSERT_GE(avfilter_graph_parse2(graph.get(), text.c_str(), &inputs, &outputs), 0);
  avfilter_inout_free(&inputs);
  avfilter_inout_free(&outputs);
  ASSERT_EQ(graph->nb_filters, 1u);
  uint8_t* value = nullptr;
  // av_opt_get returns an allocated string, so it is freed with av_free.
  ASSERT_GE(av_opt_get(graph->filters[0]->priv, "value", 0, &value), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(value)), evil);
  av_free(value);
}

TEST(MCVideoFilterPlus, PaletteFileIsOneQuotedOption) {
  MCVideoFilterPlus f;
  // The palette file comes in through a movie source whose filename is quoted as one value, so the
  // quote in the path splits nothing.
  f.AddGifPalette(true, "/x/p'q.png");
  EXPECT_EQ(f.FinalText(), "movie=filename=" + QuoteFilterValue("/x/p'q.png") +
                               "[movie0];[in][movie0]paletteuse=diff_mode=rectangle[paletteuse1]");
}

TEST(MCImageConvertBase, FitsIntoTheEncoderSize) {
  struct Case {
    int inW, inH;
    AVRational sar;
    int outW, outH;
    const char* text;
  };
  // 720x576 with 16/15 pixels displays as 720·16/15 = 768 wide. 1280x720 with 4/3 pixels displays
  // about 1707 wide, so it is scaled to 1280x540 and padded (720−540)/2 = 90 rows top and bottom.
  const Case cases[] = {
      {1920, 1080, {1, 1}, 1920, 1080, ""},
      // Rounding to even sizes changes the shape by less than a pixel: no bars.
      {1919, 1080, {1, 1}, 1918, 1080, "[in]scale=w=1918:h=1080[scale0]"},
      {853, 479, {1, 1}, 852, 478, "[in]scale=w=852:h=478[scale0]"},
      {720, 576, {16, 15}, 768, 576, "[in]scale=w=768:h=576[scale0]"},
      {1280, 720, {4, 3}, 1280, 720, "[in]scale=w=1280:h=540[scale0];[scale0]pad=w=1280:h=720:x=0:y=90:color=#000000[pad1]"},
      {1280, 720, {1, 2}, 1280, 720, ""},
  };
  for (const Case& c : cases) {
    CodecContextPtr dec(avcodec_alloc_context3(nullptr));
    CodecContextPtr enc(avcodec_alloc_context3(nullptr));
    dec->width = c.inW;
    dec->height = c.inH;
    dec->pix_fmt = AV_PIX_FMT_YUV420P;
    dec->sample_aspect_ratio = c.sar;
    dec->pkt_timebase = AVRational{1, 25};
    enc->width = c.outW;
    enc->height = c.outH;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = AVRational{1, 25};
    enc->framerate = AVRational{25, 1};
    MCImageConvertBase stage(MCEffectParam{}, "");
    ASSERT_EQ(stage.InitConvert(dec.get(), enc.get(), -1), 0) << c.inW;
    EXPECT_EQ(stage.filter->FinalText(), c.text) << c.inW;
  }
}

TEST(MCImageConvertBase, RepeatsThePreviousPictureAcrossGaps) {
  CodecContextPtr dec(avcodec_alloc_context3(nullptr));
  CodecContextPtr enc(avcodec_alloc_context3(nullptr));
  dec->width = enc->width = 64;
  dec->height = enc->height = 48;
  dec->pix_fmt = enc->pix_fmt = AV_PIX_FMT_YUV420P;
  // Input times are in milliseconds and the encoder runs at 1/25 s, so 0, 40 and 120 ms land on
  // ticks 0, 1 and 3. The empty tick 2 is filled by repeating the previous picture, which gives 0,
  // 1, 2, 3.
  dec->pkt_timebase = AVRational{1, 1000};
  enc->time_base = AVRational{1, 25};
  enc->framerate = AVRational{25, 1};
  MCImageConvertBase stage(MCEffectParam{}, "");
  ASSERT_EQ(stage.InitConvert(dec.get(), enc.get(), -1), 0);
  std::vector<int64_t> out;
  FramePtr got(av_frame_alloc());
  auto drain = [&] {
    while (stage.GetFrameConvert(got.get()) == 0 && got->buf[0]) out.push_back(got->pts);
  };
  for (int64_t ms : {0, 40, 120}) {
    FramePtr f(av_frame_alloc());
    f->width = 64;
    f->height = 48;
    f->format = AV_PIX_FMT_YUV420P;
    ASSERT_EQ(av_frame_get_buffer(f.get(), 0), 0);
    f->pts = ms;
    ASSERT_EQ(stage.SendFrameConvert(f.get()), 0);
    drain();
  }
  ASSERT_EQ(stage.FlushConvert(), 0);
  drain();
  EXPECT_EQ(out, (std::vector<int64_t>{0, 1, 2, 3}));
  // After the flush has been drained, further reads report end of stream.
  EXPECT_EQ(stage.GetFrameConvert(got.get()), AVERROR_EOF);
}

}  // namespace
