// The platform on Windows: files through the wide API, the system's ANSI code page through
// MultiByteToWideChar / WideCharToMultiByte, the module's own file name, and the Esc key's
// physical state.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <atomic>
#include <climits>
#include <memory>
#include <new>

#include "platform/codec.h"
#include "platform/file_io.h"
#include "platform/system.h"

namespace quorrin::platform {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide API takes UTF-16 units");

std::atomic<long long> g_writeLimit{-1};
std::atomic<long long> g_readLimit{-1};
std::atomic<EscProbe> g_escProbe{nullptr};
std::atomic<TempFileObserver> g_tempObserver{nullptr};

// Tells the observer about the temporary file without disturbing GetLastError, which reports a failure.
void NoteTemp(const std::wstring& temp) {
  const TempFileObserver observer = g_tempObserver.load();
  if (observer == nullptr) return;
  const DWORD saved = GetLastError();
  observer(std::u16string(temp.begin(), temp.end()));
  SetLastError(saved);
}

std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

// Our UTF-16 buffers handed to the wide API, which reads and writes them as its own wchar_t units.
wchar_t* AsWide(char16_t* p) { return reinterpret_cast<wchar_t*>(p); }
const wchar_t* AsWide(const char16_t* p) { return reinterpret_cast<const wchar_t*>(p); }

// Owns one file handle.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  bool Close() {
    if (!ok()) return true;
    const bool closed = CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE h_;
};

// Writes everything or fails; the test limit cuts the write short the way a full disk would.
bool WriteAll(HANDLE h, const char* data, std::size_t size, detail::IoBudget& budget) {
  const bool cut = budget.Allow(size) < size;
  size = budget.Allow(size);
  budget.Spend(size);
  while (size > 0) {
    const DWORD piece = size > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(h, data, piece, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  if (cut) SetLastError(ERROR_DISK_FULL);
  return !cut;
}

// A single byte the strict conversion refuses may still be a character of the code page: CP932 maps
// 0x80 to U+0080 and 0xA0 and 0xFD to 0xFF to U+F8F0 to U+F8F3, which the conversion gives without
// MB_ERR_INVALID_CHARS (and Wine refuses with it). Such a byte is taken when its character converts
// back to that byte exactly; a byte the code page lacks becomes the default character, which does not.
int LenientSingleByte(UINT cp, const char* byte, wchar_t* unit) {
  if (MultiByteToWideChar(cp, 0, byte, 1, unit, 1) != 1) return 0;
  char back[4];
  BOOL usedDefault = FALSE;
  const int n = WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, unit, 1, back, sizeof back, nullptr, &usedDefault);
  return n == 1 && !usedDefault && back[0] == *byte ? 1 : 0;
}

// Character by character, for input that the whole-buffer call refused: each character that the
// code page knows is kept, each one it does not becomes U+FFFD.
void AppendAnsiSlowly(UINT cp, std::string_view bytes, std::u16string& out) {
  if (cp == CP_UTF8) {
    const std::size_t old = out.size();
    out.resize(old + bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const char16_t* end = detail::DecodeUtf8(p, p + bytes.size(), out.data() + old);
    out.resize(static_cast<std::size_t>(end - out.data()));
    return;
  }
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const bool pair = IsDBCSLeadByteEx(cp, lead) && i + 1 < bytes.size();
    const int length = pair ? 2 : 1;
    wchar_t units[2];
    int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes.data() + i, length, units, 2);
    if (n <= 0 && !pair) n = LenientSingleByte(cp, bytes.data() + i, units);
    if (n > 0) {
      out.append(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(n));
      i += static_cast<std::size_t>(length);
      continue;
    }
    out.push_back(u'\uFFFD');
    // An ASCII byte after a bad lead byte is read on its own, so a line break is never swallowed.
    i += (pair && static_cast<unsigned char>(bytes[i + 1]) >= 0x80) ? 2 : 1;
  }
}

}  // namespace

namespace detail {

void AppendAnsiAsUtf16(std::string_view bytes, std::u16string& out) {
  if (IsAscii(bytes)) {
    AppendWidened(bytes, out);
    return;
  }
  const UINT cp = GetACP();
  if (bytes.size() <= static_cast<std::size_t>(INT_MAX)) {
    // Every ANSI code page gives at most one unit per byte.
    const std::size_t old = out.size();
    out.resize(old + bytes.size());
    const int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                      AsWide(out.data() + old), static_cast<int>(bytes.size()));
    if (n > 0) {
      out.resize(old + static_cast<std::size_t>(n));
      return;
    }
    out.resize(old);
  }
  AppendAnsiSlowly(cp, bytes, out);
}

bool AppendUtf16AsAnsi(std::u16string_view s, std::string& out) {
  if (IsAscii(s)) {
    AppendNarrowed(s, out);
    return true;
  }
  if (s.size() > static_cast<std::size_t>(INT_MAX) / 3) return false;
  const UINT cp = GetACP();
  // WC_NO_BEST_FIT_CHARS turns a character without an exact counterpart into the default character
  // and raises the flag, instead of silently picking a look-alike. UTF-8 takes neither; it refuses
  // lone surrogates with WC_ERR_INVALID_CHARS.
  const bool utf8 = cp == CP_UTF8;
  BOOL usedDefault = FALSE;
  const std::size_t old = out.size();
  out.resize(old + 3 * s.size());
  const int n = WideCharToMultiByte(cp, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, AsWide(s.data()),
                                    static_cast<int>(s.size()), out.data() + old, static_cast<int>(3 * s.size()),
                                    nullptr, utf8 ? nullptr : &usedDefault);
  if (n <= 0 || usedDefault) return false;
  out.resize(old + static_cast<std::size_t>(n));
  return true;
}

}  // namespace detail

bool IsRegularFile(const std::u16string& path) {
  if (path.empty()) return false;
  try {
    const std::wstring name = Wide(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    // A symbolic link: opening it follows it to what it points at.
    Handle h(CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    return h.ok() && GetFileInformationByHandle(h.get(), &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool RemoveFile(const std::u16string& path) {
  if (path.empty()) return false;
  try {
    return DeleteFileW(Wide(path).c_str()) != 0;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool ReadFileInPieces(const std::u16string& path, const std::function<void(std::string_view piece)>& onPiece) {
  if (path.empty()) return false;
  // Running out of memory, in onPiece or for the buffer, is no failed read: it reaches the caller,
  // who tells the user so instead of calling the file unreadable.
  Handle h(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!h.ok()) return false;
  LARGE_INTEGER known{};
  const std::size_t size = detail::ReadBufferSize(GetFileSizeEx(h.get(), &known) ? known.QuadPart : -1);
  const auto buffer = std::make_unique_for_overwrite<char[]>(size);
  detail::IoBudget budget(g_readLimit.load());
  for (;;) {
    const std::size_t want = budget.Allow(size);
    if (want == 0) {
      SetLastError(ERROR_READ_FAULT);
      return false;
    }
    DWORD n = 0;
    if (!ReadFile(h.get(), buffer.get(), static_cast<DWORD>(want), &n, nullptr)) return false;
    if (n == 0) return true;
    budget.Spend(static_cast<std::size_t>(n));
    onPiece(std::string_view(buffer.get(), n));
  }
}

// Large pages on Windows need a privilege the user rarely holds; the system's own paging stays.
void AdviseLargePages(void*, std::size_t) noexcept {}

bool WriteFileAtomically(const std::u16string& path, std::string_view bytes) {
  return WriteFileAtomically(path, [bytes](const PieceWriter& put) { return put(bytes); });
}

bool WriteFileAtomically(const std::u16string& path, const std::function<bool(const PieceWriter& put)>& produce) {
  if (path.empty()) return false;
  try {
    const std::wstring target = Wide(path);
    // A name of our own beside the target; CREATE_NEW makes sure we never write into a stranger's file.
    static std::atomic<unsigned> counter{0};
    std::wstring temp;
    HANDLE created = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
      temp = target + L".~" + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(counter++) + L".tmp";
      NoteTemp(temp);
      // Delete sharing lets an interrupt handler remove the file while it is still open.
      created = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
      if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    Handle h(created);
    if (!h.ok()) {
      NoteTemp({});
      return false;
    }

    detail::IoBudget budget(g_writeLimit.load());
    bool ok = detail::Produce(produce, [&](std::string_view piece) { return WriteAll(h.get(), piece.data(), piece.size(), budget); });
    ok = ok && FlushFileBuffers(h.get());
    ok = h.Close() && ok;
    ok = ok && MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
      const DWORD saved = GetLastError();
      DeleteFileW(temp.c_str());
      SetLastError(saved);
    }
    NoteTemp({});
    return ok;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::u16string ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return std::u16string(buffer.begin(), buffer.begin() + n);
    buffer.resize(buffer.size() * 2);  // the name was cut short
  }
}

// The key's state comes from user32, which is found when the key is first polled rather than
// imported: the window program has it loaded anyway, and quorrin-flip, which never polls, does not
// load it (under Wine user32 brings a dozen libraries along and took longer than a small job).
bool EscKeyDown() {
  const EscProbe probe = g_escProbe.load();
  if (probe != nullptr) return probe();
  using KeyState = SHORT(WINAPI*)(int);
  static const KeyState keyState = [] {
    const HMODULE user = LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return user ? reinterpret_cast<KeyState>(reinterpret_cast<void (*)()>(GetProcAddress(user, "GetAsyncKeyState")))
                : nullptr;
  }();
  return keyState != nullptr && (keyState(VK_ESCAPE) & 0x8000) != 0;
}

void SetEscProbe(EscProbe probe) { g_escProbe.store(probe); }

void SetWriteLimitForTesting(long long bytes) { g_writeLimit.store(bytes < 0 ? -1 : bytes); }

void SetReadLimitForTesting(long long bytes) { g_readLimit.store(bytes < 0 ? -1 : bytes); }

void SetTempFileObserver(TempFileObserver observer) { g_tempObserver.store(observer); }

}  // namespace quorrin::platform
