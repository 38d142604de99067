/*
 * Runs model training in a forked process and passes its progress back through a pipe as text
 * lines. TrainInChildProcess first makes a private temporary folder and a pipe, then forks.
 * RunChild trains, saves the model into that folder, writes "P", "E" or "D" lines and leaves with
 * _exit. The parent polls the pipe, forwarding progress and checking for cancel until end of file,
 * then reaps the child and loads the saved file. TChild ties the pid, the read end and the folder
 * to one scope, so every way out kills, reaps and deletes them.
 */
#include "predict/ChildTraining.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Written with each new child's pid and read through LastTrainingChild; it is never reset after
// the child ends.
std::atomic<int> GLastChild{0};

// Messages are lines: "P <millionths> <stage>", "E <error>", "D" (model saved).
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Any escaped character other than 'n' stands for itself, so "\\\\" gives one backslash; a
    // lone trailing backslash is copied as it is.
    if (s[i] == '\\' && i + 1 < s.size()) {
      out += s[i + 1] == 'n' ? '\n' : s[i + 1];
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

void WriteAll(int fd, const std::string& line) {
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    // A zero or failed write ends the child at once with code 3, which the parent treats as a
    // failed training.
    if (n <= 0) ::_exit(3);  // the parent is gone
    p += n;
    left -= std::size_t(n);
  }
}

[[noreturn]] void RunChild(int fd, const std::vector<TTrainSample>& samples, const TTrainOptions& o,
                           const std::string& modelFile) {
  // Ends with the thread that waits for it, should the program die.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Keeps no other training's pipe open, which would hold back the end that its parent
  // waits for.
  if (fd > 3) ::close_range(3, unsigned(fd) - 1, 0);
  ::close_range(unsigned(fd) + 1, ~0u, 0);
  int code = 0;
  try {
    TPredictControl c;
    c.Progress = [fd](double f, const std::string& stage) {
      // The fraction travels as whole millionths: 0.25 becomes "P 250000 " followed by the escaped
      // stage.
      WriteAll(fd, "P " + std::to_string(std::lround(f * 1e6)) + ' ' + Escape(stage) + '\n');
    };
    TLandmarkModel::Train(samples, o, c).Save(modelFile);
    WriteAll(fd, "D\n");
  } catch (const std::exception& e) {
    WriteAll(fd, "E " + Escape(e.what()) + '\n');
    code = 1;
  }
  // No destructors or exit handlers of the parent's objects run here.
  ::_exit(code);
}

// Owns the child, its pipe and folder: whatever ends the wait, the child is gone after.
struct TChild {
  pid_t Pid = -1;
  int Fd = -1;
  fs::path Folder;
  int Status = 0;

  // Retries only after EINTR; Status keeps the wait status that TrainInChildProcess inspects after
  // the loop.
  void Reap() {
    while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
    }
    Pid = -1;
  }
  ~TChild() {
    if (Pid > 0) {
      ::kill(Pid, SIGKILL);
      Reap();
    }
    if (Fd >= 0) ::close(Fd);
    std::error_code ec;
    if (!Folder.empty()) fs::remove_all(Folder, ec);
  }
};

}  // namespace

int LastTrainingChild() {
  return GLastChild.load();
}

TLandmarkModel TrainInChildProcess(const std::vector<TTrainSample>& samples, const TTrainOptions& o,
                                   const TPredictControl& control) {
  control.CheckCancel();
  static std::atomic<int> counter{0};
  TChild child;
  std::error_code ec;
  // The process id together with the per-process counter keeps folder names apart across processes
  // and across calls within one process.
  child.Folder = fs::temp_directory_path(ec) / ("morvex2-training-" + std::to_string(::getpid()) +
                                                "-" + std::to_string(++counter));
  // create_directories answers false when the folder already exists; that case is refused too and
  // reported as "exists".
  if (ec || !fs::create_directories(child.Folder, ec))
    throw ElmkException("Cannot make a temporary folder for the training: " +
                        (ec ? ec.message() : child.Folder.string() + " exists"));
  const std::string modelFile = (child.Folder / "model").string();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    throw ElmkException(std::string("Cannot start the training: ") + std::strerror(errno));
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    RunChild(fds[1], samples, o, modelFile);
  }
  ::close(fds[1]);
  // Fd is stored before the fork result is checked, so TChild's destructor closes it when that
  // check throws.
  child.Fd = fds[0];
  if (pid < 0) {
    throw ElmkException(std::string("Cannot start the training: ") + std::strerror(errno));
  }
  child.Pid = pid;
  GLastChild = pid;

  std::string buffer, error;
  bool done = false;
  for (;;) {
    control.CheckCancel();
    pollfd p{child.Fd, POLLIN, 0};
    // The 50 ms timeout bounds how long a cancel waits while the child is silent; a timeout or
    // EINTR loops back to CheckCancel.
    const int ready = ::poll(&p, 1, 50);
    if (ready < 0 && errno != EINTR)
      throw ElmkException(std::string("Lost the training process: ") + std::strerror(errno));
    if (ready <= 0) continue;
    char chunk[4096];
    const ssize_t n = ::read(child.Fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the child has closed its end: it has ended
    buffer.append(chunk, std::size_t(n));
    // A read can end in the middle of a line; the unfinished part stays in buffer until its
    // newline arrives.
    for (std::size_t eol; (eol = buffer.find('\n')) != std::string::npos;) {
      const std::string line = buffer.substr(0, eol);
      buffer.erase(0, eol + 1);
      if (line == "D") {
        done = true;
      } else if (line.rfind("E ", 0) == 0) {
        error = Unescape(line.substr(2));
      } else if (line.rfind("P ", 0) == 0) {
        const std::size_t space = line.find(' ', 2);
        const double f = std::atof(line.substr(2, space - 2).c_str()) / 1e6;
        // Not Step: the stage hook has run in the child.
        control.CheckCancel();
        if (control.Progress)
          control.Progress(f, space == std::string::npos ? "" : Unescape(line.substr(space + 1)));
      }
    }
  }
  child.Reap();
  control.CheckCancel();
  // The child's own error message wins over any judgement made from the exit status.
  if (!error.empty()) throw ElmkException(error);
  // "D" alone is not enough: the child must also have exited normally with status 0, or the run
  // counts as failed.
  if (!done || !WIFEXITED(child.Status) || WEXITSTATUS(child.Status) != 0)
    throw ElmkException(WIFSIGNALED(child.Status)
                            ? "The training process was stopped by signal " +
                                  std::to_string(WTERMSIG(child.Status)) + " (out of memory?)."
                            : "The training process ended without a model.");
  // Loading must happen before return, because TChild's destructor deletes the folder that holds
  // the model file.
  TLandmarkModel m = TLandmarkModel::Load(modelFile);
  return m;
}
