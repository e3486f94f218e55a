#include "app/engine/MCError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace {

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
  for (const auto& row : rows) {
    MCError error;
    error.Set(row.code, "MCDeMuxerBase::InitDeMuxer");
    EXPECT_EQ(error.code, row.code);
    EXPECT_EQ(error.where, "MCDeMuxerBase::InitDeMuxer");
    EXPECT_EQ(error.message, row.message) << row.code;
  }
}

TEST(MCError, EveryErrnoRowIsReachable) {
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
  EXPECT_EQ(messages.size(), std::size(errnos));
}

TEST(MCError, UnknownCodesFallBackToFfmpegText) {
  char expected[256] = {};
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
  MCError copy = error;
  EXPECT_EQ(copy.code, AVERROR_EOF);
  EXPECT_EQ(copy.where, "C::D");
  EXPECT_EQ(copy.message, "文件读取已结束");
}

}  // namespace
