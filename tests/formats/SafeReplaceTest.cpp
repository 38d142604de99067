/*
 * Tests saving through a temporary file, so that any failure leaves the old file byte for byte and
 * no extra file in the folder. Each test gets its own folder, removed again in TearDown together
 * with any write hook. SetFileWriteHook fakes short disks by limiting the bytes passed to
 * write(2), and one test uses a real file-size limit. Other tests cover appending, permissions and
 * symlinks, read-only targets, FIFOs and devices, and cleanup of temporary files left by exited
 * processes.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "common/TestFiles.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "WriterTestUtil.h"

namespace fs = std::filesystem;

namespace {

class SafeReplace : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and test name keep folders of parallel runs and of different tests apart. Removing
    // first clears anything left by an earlier run.
    dir = fs::temp_directory_path() /
          ("morvex-safe-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    target = dir / "out.lmk";
  }
  void TearDown() override {
    // Clearing the hook here means a test that fails midway cannot pass its fake disk on to the
    // next test.
    SetFileWriteHook(nullptr);
    fs::remove_all(dir);
  }
  // Every file in the folder: nothing but the target may be left behind.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Built once and kept for all tests. 40000 specimens of three landmarks make output large enough
  // to pass the 256 KB and 300 KB limits used below.
  static TdataList& BigList() {
    static TdataList data;
    if (data.Count() == 0)
      for (int i = 0; i < 40000; ++i)
        Add2D(data, {{1.5, 2.5}, {3, 4}, {double(i), -double(i)}})->SetID("s");
    return data;
  }
  fs::path dir, target;
};

TEST_F(SafeReplace, ReplacesTheWholeFileAndLeavesNothingElse) {
  Put(target, "old content that is longer than the new one\r\n");
  // The longer old content must be gone completely, and WriteLn ends its line with CRLF.
  SafeReplaceFile(target, [](TTextOut& out) { out.WriteLn("new"); });
  EXPECT_EQ(Slurp(target), "new\r\n");
  EXPECT_EQ(Files(), std::vector<std::string>{"out.lmk"});
  SafeReplaceFile(dir / "fresh.mxt", [](TTextOut& out) { out.Write("x"); });
  EXPECT_EQ(Slurp(dir / "fresh.mxt"), "x");
}

TEST_F(SafeReplace, WriteFailingMidwayKeepsTheOldFile) {
  Put(target, "LM=1\r\n1 2\r\n");
  // The disk fills up after 300 KB, in the first of the buffers handed on.
  std::size_t room = 300 << 10;
  // Passes on at most room bytes, returning a short count when a buffer is cut, then fails every
  // later write with ENOSPC.
  SetFileWriteHook([&](int fd, const char* p, std::size_t n) -> long {
    if (room == 0) {
      errno = ENOSPC;
      return -1;
    }
    const std::size_t take = std::min(n, room);
    room -= take;
    return static_cast<long>(::write(fd, p, take));
  });
  try {
    SaveLandmarkFile(target, BigList(), true, false, "", false);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& e) {
    // The message must name the file and hold the system's text for ENOSPC.
    EXPECT_NE(std::string(e.what()).find("out.lmk"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(std::strerror(ENOSPC)), std::string::npos) << e.what();
  }
  // A room of zero shows the failure came from the hook's limit, not from somewhere else.
  EXPECT_EQ(room, 0u);
  EXPECT_EQ(Slurp(target), "LM=1\r\n1 2\r\n");
  EXPECT_EQ(Files(), std::vector<std::string>{"out.lmk"});
}

TEST_F(SafeReplace, FileSizeLimitOfTheSystemKeepsTheOldFile) {
  // A real failure of write(2): the process may not write beyond 256 KB.
  Put(target, "old\r\n");
  // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
  // process; 256 << 10 is 262144 bytes.
  auto* savedHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 256 << 10;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool failed = false;
  try {
    SaveMxtFile(target, BigList(), false);
  } catch (const EInOutError&) {
    failed = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedHandler);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Slurp(target), "old\r\n");
  EXPECT_EQ(Files(), std::vector<std::string>{"out.lmk"});
}

TEST_F(SafeReplace, ErrorOfTheWriterKeepsTheOldFile) {
  Put(target, "old\r\n");
  TdataList data;
  // Two specimens of different landmark counts make the writer throw ElmkException for both values
  // of the last argument.
  Add2D(data, {{1, 2}});
  Add2D(data, {{1, 2}, {3, 4}});
  EXPECT_THROW(SaveMxtFile(target, data, false), ElmkException);
  EXPECT_THROW(SaveMxtFile(target, data, true), ElmkException);
  EXPECT_EQ(Slurp(target), "old\r\n");
  EXPECT_EQ(Files(), std::vector<std::string>{"out.lmk"});
}

TEST_F(SafeReplace, AppendAddsAfterTheOldContent) {
  TdataList data;
  Add2D(data, {{1, 2}})->SetID("a");
  SaveLandmarkFile(target, data, true, false, "", true);  // no file yet: just the new text
  SaveLandmarkFile(target, data, true, false, "", true);
  EXPECT_EQ(Slurp(target),
            CrLf({"LM=1", "1.00000 2.00000", "ID=a", "LM=1", "1.00000 2.00000", "ID=a"}));
  TdataList back;
  // The two appended blocks read back as two separate specimens.
  ASSERT_TRUE(ReadLmkText(Slurp(target), back));
  EXPECT_EQ(back.Count(), 2);
}

TEST_F(SafeReplace, AppendStartsOnANewLineAfterAnUnfinishedLastLine) {
  // The old last line has no newline, so the save adds CRLF before the appended text.
  Put(target, "LM=1\n5 6");
  TdataList data;
  Add2D(data, {{1, 2}})->SetID("a");
  SaveLandmarkFile(target, data, true, false, "", true);
  EXPECT_EQ(Slurp(target), "LM=1\n5 6\r\n" + CrLf({"LM=1", "1.00000 2.00000", "ID=a"}));
}

TEST_F(SafeReplace, AppendFailingMidwayLosesNothing) {
  const std::string old(2 << 20, 'x');
  Put(target, old);
  std::size_t room = (2 << 20) + 5000;  // the old content fits, the new text does not
  SetFileWriteHook([&](int fd, const char* p, std::size_t n) -> long {
    if (room == 0) {
      errno = EIO;
      return -1;
    }
    const std::size_t take = std::min(n, room);
    room -= take;
    return static_cast<long>(::write(fd, p, take));
  });
  EXPECT_THROW(SaveLandmarkFile(target, BigList(), true, false, "", true), EInOutError);
  // EXPECT_TRUE is used because EXPECT_EQ would print both 2 MiB strings on failure.
  EXPECT_TRUE(Slurp(target) == old);
  EXPECT_EQ(Files(), std::vector<std::string>{"out.lmk"});
}

TEST_F(SafeReplace, KeepsPermissionsAndReplacesThroughALink) {
  Put(dir / "real.lmk", "old");
  ::chmod((dir / "real.lmk").c_str(), 0640);
  // The target is a relative link to real.lmk. After the save the link is still a link, the new
  // text is in real.lmk, and mode 0640 is kept.
  fs::create_symlink("real.lmk", target);
  SafeReplaceFile(target, [](TTextOut& out) { out.Write("new"); });
  EXPECT_TRUE(fs::is_symlink(target));
  EXPECT_EQ(Slurp(dir / "real.lmk"), "new");
  struct stat st;
  ASSERT_EQ(::stat((dir / "real.lmk").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(SafeReplace, ReadOnlyFileIsNotReplaced) {
  Put(target, "old");
  ::chmod(target.c_str(), 0444);
  ::chmod(dir.c_str(), 0777);  // the folder itself would allow the swap
  auto attempt = [&] {
    try {
      SafeReplaceFile(target, [](TTextOut& out) { out.Write("new"); });
    } catch (const EInOutError&) {
      return true;
    }
    return false;
  };
  // Root bypasses file permissions, so a forked child drops to uid and gid 65534 and tries there.
  // It exits 0 when refused, 1 when the file was replaced and 2 when it could not drop rights.
  if (::geteuid() != 0) {
    EXPECT_TRUE(attempt());
  } else {
    // Root may write any file: the attempt is made as an ordinary user.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      ::_exit(attempt() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the read-only file was replaced";
  }
  EXPECT_EQ(Slurp(target), "old");
  EXPECT_EQ(Files(), std::vector<std::string>{"out.lmk"});
}

TEST_F(SafeReplace, MissingFolderIsAnInputOutputError) {
  EXPECT_THROW(SafeReplaceFile(dir / "no" / "such.lmk", [](TTextOut& out) { out.Write("x"); }),
               EInOutError);
}

TEST_F(SafeReplace, BigFileArrivesWhole) {
  SaveLandmarkFile(target, BigList(), true, false, "", false);
  // The saved file must equal WriteLmk's output for the same list in full.
  EXPECT_TRUE(Slurp(target) == WriteLmk(BigList()));
}

}  // namespace

namespace {

// Both the FIFO and a link to it are refused by replace and by append. The message names the
// FIFO's own path even when the link was given. /dev/null is refused the same way and stays a
// character device.
TEST_F(SafeReplace, FifoDeviceAndLinksToThemAreRefusedAndStayAsTheyWere) {
  const fs::path fifo = dir / "pipe.lmk";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("pipe.lmk", target);
  for (const fs::path& p : {fifo, target}) {
    SCOPED_TRACE(p);
    try {
      SafeReplaceFile(p, [](TTextOut& out) { out.Write("x"); });
      FAIL() << "no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot save to " + fifo.string() + ": not a regular file");
    }
    EXPECT_THROW(SafeAppendFile(p, [](TTextOut& out) { out.Write("x"); }), EInOutError);
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(target));
  EXPECT_EQ(Files(), (std::vector<std::string>{"out.lmk", "pipe.lmk"}));
  // A device node the user could write: refused the same way, never replaced.
  EXPECT_THROW(SafeReplaceFile("/dev/null", [](TTextOut& out) { out.Write("x"); }), EInOutError);
  struct stat st;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(SafeReplace, TempFilesOfDeadProcessesGoAtTheNextSave) {
  // The forked child exits at once and is reaped, so its pid names a process that has ended.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string dead = ".out.lmk.tmp-" + std::to_string(child) + "-3";
  const std::string alive = ".out.lmk.tmp-" + std::to_string(::getppid()) + "-0";
  const std::string other = ".other.lmk.tmp-" + std::to_string(child) + "-0";
  Put(dir / dead, std::string(1000, 'x'));
  Put(dir / alive, "in use");
  Put(dir / other, "another file's");
  Put(target, "old");
  SafeReplaceFile(target, [](TTextOut& out) { out.Write("new"); });
  EXPECT_EQ(Slurp(target), "new");
  // Only the temporary of the ended process for this target is removed. The one carrying the
  // parent's pid and the one for another file stay. The expected list is in sorted order.
  EXPECT_EQ(Files(), (std::vector<std::string>{other, alive, "out.lmk"}));
}

}  // namespace
