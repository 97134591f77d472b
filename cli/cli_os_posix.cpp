#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/cli_os.h"
#include "platform/system.h"

namespace quorrin::cli::os {

namespace {

// The temporary file of a replacement in progress, as a native path, for the signal handler: it may
// only read plain memory and call unlink. pendingValid is cleared before the text is changed.
char pendingPath[4096];
volatile sig_atomic_t pendingValid = 0;

void RemovePendingAndDie(int sig) {
  if (pendingValid) unlink(pendingPath);
  // Die of the same signal, so the parent sees an interrupted process and not an exit status.
  signal(sig, SIG_DFL);
  raise(sig);
}

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

void NoteTempFile(const std::u16string& path) {
  pendingValid = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (path.empty()) return;
  const std::string native = platform::ToUtf8(path);
  if (native.size() >= sizeof pendingPath) return;
  std::memcpy(pendingPath, native.c_str(), native.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  pendingValid = 1;
}

std::vector<std::u16string> Arguments(int argc, char** argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(platform::FromUtf8(argv[i]));
  return args;
}

bool CheckReadable(const std::u16string& path, std::string& reason) {
  const int fd = open(platform::ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = Reason(errno);
    return false;
  }
  char first;
  const bool ok = read(fd, &first, 1) >= 0;  // a folder opens but fails here
  if (!ok) reason = Reason(errno);
  close(fd);
  return ok;
}

bool ReadStandardInput(std::string& bytes, std::string& reason) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = Reason(errno);
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

bool WriteStandardOutput(std::string_view bytes, std::string& reason) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = Reason(errno);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool SaveReplacing(const std::u16string& path, const std::function<bool(const platform::PieceWriter& put)>& produce,
                   std::string& reason) {
  errno = 0;
  if (platform::WriteFileAtomically(path, produce)) return true;
  reason = errno != 0 ? Reason(errno) : std::string("the file could not be written");
  return false;
}

void InstallInterruptCleanup() {
  platform::SetTempFileObserver(&NoteTempFile);
  struct sigaction action {};
  action.sa_handler = &RemovePendingAndDie;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
  // Past a file size limit the write must fail with EFBIG, which is reported and cleaned up like any
  // other failed save, rather than kill the process and leave its temporary file behind.
  signal(SIGXFSZ, SIG_IGN);
}

void PrintError(const std::u16string& line) {
  const std::string text = platform::ToUtf8(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

bool PrintOutput(const std::u16string& text) {
  const std::string bytes = platform::ToUtf8(text);
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

}  // namespace quorrin::cli::os
