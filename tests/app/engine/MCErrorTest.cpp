/*
 * Checks how MCError turns an FFmpeg or errno-based code into a record of the code, the place it
 * was raised and a message, and how that record maps to a FailCause. Set fills all three fields at
 * once. It takes the message from a fixed table, and for codes the table lacks it falls back to
 * av_strerror. MCErrorTableMessage exposes the table lookup on its own. MCErrorCause reads a cause
 * back from a set error, and SetCause lets a cause chosen elsewhere stand over the one derived
 * from the code.
 */
#include "app/engine/MCError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

using namespace tw::engine;

extern "C" {
#include <libavutil/error.h>
}

namespace {

// A default-constructed error is the empty state the other tests overwrite: code 0 and both
// strings empty.
TEST(MCError, StartsEmpty) {
  MCError error;
  EXPECT_EQ(error.code, 0);
  EXPECT_TRUE(error.where.empty());
  EXPECT_TRUE(error.message.empty());
}

TEST(MCError, KnownCodesTakeTheirOwnText) {
  struct Row {
    int code;
    const char* message;
  };
  // Codes come from FFmpeg's own macros, so each row follows the numbers the platform's headers
  // give; the combined "changed" row has the same number as AVERROR_INPUT_CHANGED and so takes
  // that code's text.
  const Row rows[] = {
      {AVERROR_BSF_NOT_FOUND, "未找到相关比特流处理器"},
      {AVERROR_EOF, "文件读取已结束"},
      {AVERROR_INVALIDDATA, "检测到无效数据输入(检测输入文件)"},
      {AVERROR_INPUT_CHANGED | AVERROR_OUTPUT_CHANGED, "输入内容变更"},
      {AVERROR_HTTP_SERVER_ERROR, "Server returned 5XX Server Error reply"},
      {AVERROR(EAGAIN), "资源暂时不可用，请重试"},
      {AVERROR(ENOENT), "未找到对应文件或文件夹"},
      {AVERROR(ENOSPC), "硬件(磁盘)存储空间不足"},
      // These numbers differ between platforms; each keeps its own text.
      {AVERROR(EDEADLK), "避免资源死锁"},
      {AVERROR(ENAMETOOLONG), "文件名过长"},
      {AVERROR(ENOLCK), "No locks available"},
      {AVERROR(ENOSYS), "未实现逻辑"},
      {AVERROR(ENOTEMPTY), "文件夹非空"},
      {AVERROR(EILSEQ), "无效字节序列"},
      {AVERROR(EXDEV), "Cross-device link"},
  };
  // A fresh error for each row, so no field can carry over from the previous row's Set.
  for (const auto& row : rows) {
    MCError error;
    error.Set(row.code, "MCDeMuxerBase::InitDeMuxer");
    EXPECT_EQ(error.code, row.code);
    EXPECT_EQ(error.where, "MCDeMuxerBase::InitDeMuxer");
    // Streaming the code into the failure output names which row went wrong.
    EXPECT_EQ(error.message, row.message) << row.code;
  }
}

// FFmpeg's own codes, by number, each with its text. Two rows share a number
// (the two "changed" codes combined equal the input one): the first wins.
TEST(MCError, EveryFfmpegCodeTakesItsText) {
  struct Row {
    int code;
    const char* name;
    const char* message;
  };
  // The rows give literal numbers rather than macros; the name only labels a failing row in the
  // output.
  const Row rows[] = {
      {-1179861752, "BSF_NOT_FOUND", "未找到相关比特流处理器"},
      {-558323010, "BUG", "未知内部错误"},
      {-541545794, "BUG2", "未知内部错误"},
      {-1397118274, "BUFFER_TOO_SMALL", "缓冲区过小"},
      {-1128613112, "DECODER_NOT_FOUND", "未找到解码器"},
      {-1296385272, "DEMUXER_NOT_FOUND", "未找到解封装器"},
      {-1129203192, "ENCODER_NOT_FOUND", "未找到编码器"},
      {-541478725, "EOF", "文件读取已结束"},
      {-1414092869, "EXIT", "接收到退出请求"},
      {-542398533, "EXTERNAL", "外部库异常(请调低输出参数比特率、分辨率等重试)"},
      {-1279870712, "FILTER_NOT_FOUND", "未找到过滤器"},
      {-1668179713, "INPUT_CHANGED", "输入内容变更"},
      {-1094995529, "INVALIDDATA", "检测到无效数据输入(检测输入文件)"},
      {-1481985528, "MUXER_NOT_FOUND", "未找到封装器"},
      {-1414549496, "OPTION_NOT_FOUND", "参数设置不合理"},
      {-1668179714, "OUTPUT_CHANGED", "输出内容变更"},
      {-1163346256, "PATCHWELCOME", "未被完美实现，欢迎您到ffmpeg的类库中实现"},
      {-1330794744, "PROTOCOL_NOT_FOUND", "未实现的传输控制协议"},
      {-1381258232, "STREAM_NOT_FOUND", "未找到对应流"},
      {-1313558101, "UNKNOWN", "发生未知错误"},
      {-733130664, "EXPERIMENTAL", "实验性内容出错"},
      {-1668179713, "INPUT_AND_OUTPUT_CHANGED", "输出与输出发生变更"},
      {-808465656, "HTTP_BAD_REQUEST", "Server returned 400 Bad Request"},
      {-825242872, "HTTP_UNAUTHORIZED", "Server returned 401 Unauthorized (authorization failed)"},
      {-858797304, "HTTP_FORBIDDEN", "Server returned 403 Forbidden (access denied)"},
      {-875574520, "HTTP_NOT_FOUND", "Server returned 404 Not Found"},
      {-1482175736, "HTTP_OTHER_4XX", "Server returned 4XX Client Error, but not one of 40{0,1,3,4}"},
      {-1482175992, "HTTP_SERVER_ERROR", "Server returned 5XX Server Error reply"},
  };
  for (const auto& row : rows) {
    // Any row whose number equals AVERROR_INPUT_CHANGED expects the input text, so the
    // INPUT_AND_OUTPUT_CHANGED row, which shares that number, is checked against the first row's
    // text rather than its own.
    const char* expected = row.code == AVERROR_INPUT_CHANGED ? "输入内容变更" : row.message;
    MCError error;
    error.Set(row.code, "MCDeCoderBase::InitDeCoder");
    EXPECT_EQ(error.message, expected) << row.name;
    EXPECT_EQ(error.code, row.code) << row.name;
    EXPECT_EQ(error.where, "MCDeCoderBase::InitDeCoder") << row.name;
  }
}

TEST(MCError, EveryErrnoRowIsReachable) {
  // The 38 errno values the table covers; AVERROR negates each one into FFmpeg's code space.
  const int errnos[] = {E2BIG,  EACCES, EAGAIN,  EBADF,        EBUSY,  ECHILD, EDEADLK, EDOM,
                        EEXIST, EFAULT, EFBIG,   EILSEQ,       EINTR,  EINVAL, EIO,     EISDIR,
                        EMFILE, EMLINK, ENAMETOOLONG, ENFILE,  ENODEV, ENOENT, ENOEXEC, ENOLCK,
                        ENOMEM, ENOSPC, ENOSYS,  ENOTDIR,      ENOTEMPTY, ENOTTY, ENXIO, EPERM,
                        EPIPE,  ERANGE, EROFS,   ESPIPE,       ESRCH,  EXDEV};
  std::set<std::string> messages;
  for (int e : errnos) {
    const char* text = MCErrorTableMessage(AVERROR(e));
    ASSERT_NE(text, nullptr) << e;
    messages.insert(text);
  }
  // The set drops duplicate texts, so a size equal to the array's count means no two errno values
  // land on the same row on the platform the test runs on.
  EXPECT_EQ(messages.size(), std::size(errnos));
}

TEST(MCError, UnknownCodesFallBackToFfmpegText) {
  char expected[256] = {};
  // A positive number, a negative one that matches nothing, and a real errno the table lacks: each
  // must yield exactly av_strerror's text, and a null place leaves where empty.
  for (int code : {AVERROR(ETIMEDOUT), 5, -123456}) {
    av_strerror(code, expected, sizeof(expected));
    MCError error;
    error.Set(code, nullptr);
    EXPECT_EQ(error.message, expected) << code;
    EXPECT_TRUE(error.where.empty());
  }
}

TEST(MCError, LaterSetReplacesEverything) {
  MCError error;
  error.Set(AVERROR(ENOMEM), "A::B");
  error.Set(AVERROR_EOF, "C::D");
  // Checking a copy also shows that copying carries all three replaced fields.
  MCError copy = error;
  EXPECT_EQ(copy.code, AVERROR_EOF);
  EXPECT_EQ(copy.where, "C::D");
  EXPECT_EQ(copy.message, "文件读取已结束");
}

// The rows word a failure by its cause: every code a user meets has one,
// and a code without one says the run failed, never FFmpeg's English.
TEST(MCError, EveryCodeHasACauseToWord) {
  using tw::core::FailCause;
  // The expected cause for each code, covering each cause family plus codes that must fall through
  // to Failed.
  const struct {
    int code;
    FailCause cause;
  } cases[] = {
      {AVERROR_INVALIDDATA, FailCause::Damaged},      {AVERROR_EOF, FailCause::Damaged},
      {AVERROR_DEMUXER_NOT_FOUND, FailCause::Unreadable}, {AVERROR_DECODER_NOT_FOUND, FailCause::Unreadable},
      {AVERROR_STREAM_NOT_FOUND, FailCause::Unreadable},  {AVERROR(ENOMEM), FailCause::NoRoom},
      {AVERROR(ENOSPC), FailCause::NoRoom},           {AVERROR(ENOENT), FailCause::FileAccess},
      {AVERROR(EACCES), FailCause::FileAccess},       {AVERROR(EIO), FailCause::FileAccess},
      {AVERROR(EINVAL), FailCause::Failed},           {AVERROR_BUG, FailCause::Failed},
      {AVERROR(ETIMEDOUT), FailCause::Failed},        {-123456, FailCause::Failed},
  };
  for (const auto& c : cases) {
    MCError error;
    error.Set(c.code, "A::B");
    EXPECT_EQ(MCErrorCause(error), c.cause) << c.code;
    // Every cause, Failed included, must have non-empty wording from FailCauseSource.
    EXPECT_NE(std::wstring(tw::core::FailCauseSource(MCErrorCause(error))), L"") << c.code;
  }
  // A cause the engine named stands over its code.
  MCError error;
  // SetCause after Set: the explicit cause wins over the Damaged one INVALIDDATA would give.
  error.Set(AVERROR_INVALIDDATA, "A::B");
  error.SetCause(FailCause::SampleRate);
  EXPECT_EQ(MCErrorCause(error), FailCause::SampleRate);
}

}  // namespace
