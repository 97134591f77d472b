// The platform outside Windows: files through POSIX calls with UTF-8 paths, /proc/self/exe, and no
// Esc key. The ANSI code page is in cp932_posix.cpp.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>

#include "platform/file_io.h"
#include "platform/system.h"

namespace quorrin::platform {

namespace {

std::atomic<long long> g_writeLimit{-1};
std::atomic<long long> g_readLimit{-1};
std::atomic<EscProbe> g_escProbe{nullptr};
std::atomic<TempFileObserver> g_tempObserver{nullptr};

// Tells the observer about the temporary file without disturbing errno, which reports a failure.
void NoteTemp(const std::string& temp) {
  const TempFileObserver observer = g_tempObserver.load();
  if (observer == nullptr) return;
  const int saved = errno;
  observer(temp.empty() ? std::u16string() : FromUtf8(temp));
  errno = saved;
}

int OpenPath(const std::u16string& path, int flags, mode_t mode = 0) {
  const std::string name = ToUtf8(path);
  int fd;
  do {
    fd = ::open(name.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Writes everything or fails; the test limit cuts the write short the way a full disk would.
bool WriteAll(int fd, const char* data, std::size_t size, detail::IoBudget& budget) {
  const bool cut = budget.Allow(size) < size;
  size = budget.Allow(size);
  budget.Spend(size);
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  if (cut) errno = ENOSPC;
  return !cut;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself durable; a failure here does not undo a replacement that took place.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool IsRegularFile(const std::u16string& path) {
  if (path.empty()) return false;
  struct stat st {};
  return ::stat(ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RemoveFile(const std::u16string& path) {
  if (path.empty()) return false;
  try {
    return ::unlink(ToUtf8(path).c_str()) == 0;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool ReadFileInPieces(const std::u16string& path, const std::function<void(std::string_view piece)>& onPiece) {
  if (path.empty()) return false;
  // Running out of memory, in onPiece or for the buffer, is no failed read: it reaches the caller,
  // who tells the user so instead of calling the file unreadable.
  const int fd = OpenPath(path, O_RDONLY);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return false;
  const std::size_t size = detail::ReadBufferSize(S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1);
  const auto buffer = std::make_unique_for_overwrite<char[]>(size);
  detail::IoBudget budget(g_readLimit.load());
  for (;;) {
    const std::size_t want = budget.Allow(size);
    if (want == 0) {
      errno = EIO;
      return false;
    }
    const ssize_t n = ::read(fd, buffer.get(), want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    budget.Spend(static_cast<std::size_t>(n));
    onPiece(std::string_view(buffer.get(), static_cast<std::size_t>(n)));
  }
}

bool WriteFileAtomically(const std::u16string& path, std::string_view bytes) {
  return WriteFileAtomically(path, [bytes](const PieceWriter& put) { return put(bytes); });
}

bool WriteFileAtomically(const std::u16string& path, const std::function<bool(const PieceWriter& put)>& produce) {
  if (path.empty()) return false;
  try {
    const std::string target = ToUtf8(path);
    const std::string folder = FolderOf(target);
    // A name of our own beside the target; O_EXCL makes sure we never write into a stranger's file.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temp = target + ".~" + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
      NoteTemp(temp);
      fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
      NoteTemp({});
      return false;
    }

    // A replaced file keeps its permissions; a new one gets the usual ones (0666 less the umask).
    struct stat old {};
    bool ok = true;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    detail::IoBudget budget(g_writeLimit.load());
    ok = ok && detail::Produce(produce, [&](std::string_view piece) { return WriteAll(fd, piece.data(), piece.size(), budget); });
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
      const int saved = errno;
      ::unlink(temp.c_str());
      NoteTemp({});
      errno = saved;
      return false;
    }
    NoteTemp({});
    SyncFolder(folder);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void AdviseLargePages(void* block, std::size_t size) noexcept {
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (block == nullptr || size < kHuge) return;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t last = (start + size) & ~(kHuge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)block;
  (void)size;
#endif
}

std::u16string ExecutablePath() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return FromUtf8(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool EscKeyDown() {
  const EscProbe probe = g_escProbe.load();
  return probe != nullptr && probe();
}

void SetEscProbe(EscProbe probe) { g_escProbe.store(probe); }

void SetWriteLimitForTesting(long long bytes) { g_writeLimit.store(bytes < 0 ? -1 : bytes); }

void SetReadLimitForTesting(long long bytes) { g_readLimit.store(bytes < 0 ? -1 : bytes); }

void SetTempFileObserver(TempFileObserver observer) { g_tempObserver.store(observer); }

}  // namespace quorrin::platform
