#include "tools/mappedfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "tests/support/files.h"

namespace vormaline {
namespace {

using test::TempFolder;
using test::WriteBytes;

class MappedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(path_, content_);
    fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override { ::close(fd_); }

  TempFolder dir_;
  const std::filesystem::path path_ = dir_.path() / "roster.txt";
  // Three pages, so that a byte well past a shortened end lies on a page of
  // its own.
  const std::string content_ = std::string(3 * 4096, 'x') + "end";
  int fd_ = -1;
};

// The bytes are the file's, and the handling of SIGBUS there was before
// comes back once the map is gone.
TEST_F(MappedFileTest, GivesTheBytesAndRestoresTheSignalHandling) {
  struct sigaction before = {};
  ASSERT_EQ(::sigaction(SIGBUS, nullptr, &before), 0);
  {
    MappedFile map;
    ASSERT_TRUE(map.Map(fd_, content_.size(), 2));
    EXPECT_EQ(map.bytes(), content_);
  }
  struct sigaction now = {};
  ASSERT_EQ(::sigaction(SIGBUS, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, before.sa_handler);
}

// Another program shortening the file under the map ends the run with the
// exit code and a message, not with a crash.
TEST_F(MappedFileTest, FileShortenedMeanwhileEndsTheRunWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        MappedFile map;
        if (!map.Map(fd_, content_.size(), 7)) ::_exit(1);
        if (::ftruncate(fd_, 0) != 0) ::_exit(1);
        volatile char last = map.bytes().back();
        (void)last;
        ::_exit(0);
      },
      ::testing::ExitedWithCode(7), "roster file became shorter");
}

}  // namespace
}  // namespace vormaline
