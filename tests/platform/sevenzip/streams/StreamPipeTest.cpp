#include "platform/sevenzip/streams/StreamPipe.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace tw::sevenzip {
namespace {

// Bytes come out in the order they went in, across many times the
// capacity, and the end follows the last of them.
TEST(StreamPipe, CarriesEveryByteInOrderThenTheEnd) {
  StreamPipe pipe(7);
  std::string sent;
  for (int i = 0; i < 1000; ++i) sent += static_cast<char>('a' + i % 26);
  std::thread writer([&] {
    for (std::size_t at = 0; at < sent.size(); at += 13)
      EXPECT_TRUE(pipe.Write(sent.data() + at, std::min<std::size_t>(13, sent.size() - at)));
    pipe.CloseWriting(false);
  });
  std::string got;
  char buffer[5];
  for (std::int64_t n; (n = pipe.Read(buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  writer.join();
  EXPECT_EQ(got, sent);
  EXPECT_EQ(pipe.Read(buffer, sizeof buffer), 0);
}

// Either side closing wakes the other out of its wait: a writer blocked on
// a full pipe, a reader blocked on an empty one. A failed writer is an
// error to the reader, not the end, even with bytes still held.
TEST(StreamPipe, ClosingWakesTheBlockedSide) {
  {
    StreamPipe pipe(4);
    std::atomic<bool> returned{false};
    bool accepted = true;
    std::thread writer([&] {
      accepted = pipe.Write("0123456789", 10);
      returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned);  // blocked: nobody reads
    pipe.CloseReading();
    writer.join();
    EXPECT_FALSE(accepted);
  }
  for (bool failed : {false, true}) {
    SCOPED_TRACE(failed);
    StreamPipe pipe;
    std::int64_t got = 99;
    char buffer[4];
    std::thread reader([&] { got = pipe.Read(buffer, sizeof buffer); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pipe.CloseWriting(failed);
    reader.join();
    EXPECT_EQ(got, failed ? -1 : 0);
  }
  StreamPipe held;
  ASSERT_TRUE(held.Write("abc", 3));
  held.CloseWriting(true);
  char buffer[4];
  EXPECT_EQ(held.Read(buffer, sizeof buffer), -1);
}

}  // namespace
}  // namespace tw::sevenzip
