// The platform outside Windows: files through POSIX calls with UTF-8 paths, CP932 through the C
// library's iconv (the tool's users and texts are Japanese), /proc/self/exe, and no Esc key.
#include <fcntl.h>
#include <iconv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>

#include "platform/codec.h"
#include "platform/file_io.h"
#include "platform/system.h"

namespace quorrin::platform {

namespace {

constexpr const char* kAnsiCharset = "CP932";
constexpr const char* kNativeUtf16 = std::endian::native == std::endian::big ? "UTF-16BE" : "UTF-16LE";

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

// Owns one iconv descriptor, opened when first needed: text that is all ASCII never needs one.
class Converter {
 public:
  Converter(const char* to, const char* from) : to_(to), from_(from) {}
  ~Converter() {
    if (cd_ != kNone) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // False when the C library has no such conversion.
  bool Ready() {
    if (!tried_) {
      tried_ = true;
      cd_ = iconv_open(to_, from_);
    }
    return cd_ != kNone;
  }
  // One call over the whole remaining input; stops at the first byte sequence it cannot convert.
  std::size_t Run(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft) {
    char* input = const_cast<char*>(in);  // iconv's declaration predates const; it never writes there
    const std::size_t result = iconv(cd_, &input, &inLeft, &out, &outLeft);
    in = input;
    return result;
  }

 private:
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
  const char* to_;
  const char* from_;
  iconv_t cd_ = kNone;
  bool tried_ = false;
};

bool IsCp932Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Decodes CP932 bytes into o, which has room for one unit per byte; returns the end of the output.
// Bytes that start no valid character become U+FFFD.
char16_t* DecodeCp932Run(Converter& cd, std::string_view run, char16_t* o) {
  if (!cd.Ready()) {
    // No converter installed: nothing beyond ASCII can be read.
    for (std::size_t k = 0; k < run.size(); ++k) *o++ = u'\uFFFD';
    return o;
  }
  const char* in = run.data();
  std::size_t inLeft = run.size();
  while (inLeft > 0) {
    char* outBytes = reinterpret_cast<char*>(o);
    std::size_t outLeft = 2 * inLeft;
    const std::size_t r = cd.Run(in, inLeft, outBytes, outLeft);
    o = reinterpret_cast<char16_t*>(outBytes);
    if (r != static_cast<std::size_t>(-1) || errno == E2BIG) break;  // the room given always suffices
    // EILSEQ or EINVAL: the byte at `in` starts no valid character. A lead byte swallows a non-ASCII
    // byte after it (together they were meant as one character); an ASCII byte after it is read on
    // its own, as web browsers do, so a stray lead byte never eats a blank, a quote or a break.
    const auto first = static_cast<unsigned char>(in[0]);
    std::size_t skip = 1;
    if (IsCp932Lead(first) && inLeft >= 2 && static_cast<unsigned char>(in[1]) >= 0x80) skip = 2;
    *o++ = 0xFFFD;
    in += skip;
    inLeft -= skip;
  }
  return o;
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

namespace detail {

// Only the runs of characters beyond ASCII go through iconv: ASCII reads the same in CP932, and
// exchange files are mostly digits and blanks. A run ends where a character begins with an ASCII
// byte; second bytes of pairs may be ASCII ('c' in 0x90 0x63), so the walk follows the lead bytes.
void AppendAnsiAsUtf16(std::string_view bytes, std::u16string& out) {
  if (IsAscii(bytes)) {
    AppendWidened(bytes, out);
    return;
  }
  const std::size_t old = out.size();
  // CP932 gives at most one unit per byte: one for a single byte, one for a pair, one U+FFFD for a
  // bad byte.
  out.resize(old + bytes.size());
  char16_t* o = out.data() + old;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  Converter cd(kNativeUtf16, kAnsiCharset);
  for (std::size_t i = 0; i < n;) {
    while (i < n && b[i] < 0x80) *o++ = b[i++];
    if (i == n) break;
    std::size_t j = i;
    while (j < n && b[j] >= 0x80) j += IsCp932Lead(b[j]) ? 2 : 1;
    j = std::min(j, n);
    o = DecodeCp932Run(cd, bytes.substr(i, j - i), o);
    i = j;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

bool AppendUtf16AsAnsi(std::u16string_view s, std::string& out) {
  const std::size_t old = out.size();
  out.resize(old + 2 * s.size());  // at most two bytes per unit in CP932
  char* o = out.data() + old;
  const std::size_t n = s.size();
  Converter encoder(kAnsiCharset, kNativeUtf16), decoder(kNativeUtf16, kAnsiCharset);
  std::u16string back;
  for (std::size_t i = 0; i < n;) {
    while (i < n && s[i] < 0x80) *o++ = static_cast<char>(s[i++]);
    if (i == n) break;
    std::size_t j = i;
    while (j < n && s[j] >= 0x80) ++j;
    if (!encoder.Ready()) return false;
    const char* in = reinterpret_cast<const char*>(s.data() + i);
    std::size_t inLeft = 2 * (j - i);
    char* const runStart = o;
    std::size_t outLeft = 2 * (j - i);
    // Without //TRANSLIT or //IGNORE iconv refuses a character that CP932 lacks.
    if (encoder.Run(in, inLeft, o, outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return false;
    // iconv's CP932 also takes characters that only resemble one of its own (U+00A5 as 0x5C, U+301C
    // as 0x8160); the host would read them back as other characters. Only an exact round trip counts.
    back.resize(j - i + 2 * static_cast<std::size_t>(o - runStart));
    const char16_t* backEnd =
        DecodeCp932Run(decoder, std::string_view(runStart, static_cast<std::size_t>(o - runStart)), back.data());
    if (s.substr(i, j - i) != std::u16string_view(back.data(), static_cast<std::size_t>(backEnd - back.data()))) {
      return false;
    }
    i = j;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return true;
}

}  // namespace detail

std::u16string AnsiToUtf16(std::string_view bytes) {
  std::u16string out;
  detail::AppendAnsiAsUtf16(bytes, out);
  return out;
}

bool Utf16ToAnsi(std::u16string_view s, std::string& out) {
  out.clear();
  return detail::AppendUtf16AsAnsi(s, out);
}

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
  try {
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
  } catch (const std::bad_alloc&) {
    return false;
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
