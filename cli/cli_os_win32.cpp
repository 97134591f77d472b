#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/arguments.h"
#include "cli/cli_os.h"
#include "platform/system.h"

namespace quorrin::cli::os {

namespace {

const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// The temporary file of a replacement in progress. The console control handler runs on a thread of
// its own; it reads the path only while pendingValid is set.
wchar_t pendingPath[32768];
volatile LONG pendingValid = 0;

BOOL WINAPI RemovePendingOnInterrupt(DWORD) {
  // The writer opens its temporary file with delete sharing, so this marks it for removal even
  // while it is open; the rename then fails and the target stays as it was.
  if (InterlockedCompareExchange(&pendingValid, 0, 0)) DeleteFileW(pendingPath);
  return FALSE;  // let the default handler end the process
}

std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string message = n && text ? std::u16string(reinterpret_cast<char16_t*>(text), n) : std::u16string();
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' || message.back() == u' ' ||
                              message.back() == u'.' || message.back() == u'\u3002'))
    message.pop_back();
  if (message.empty()) return "system error " + std::to_string(code);
  return platform::ToUtf8(message);
}

}  // namespace

void NoteTempFile(const std::u16string& path) {
  InterlockedExchange(&pendingValid, 0);
  if (path.empty() || path.size() >= sizeof pendingPath / sizeof pendingPath[0]) return;
  std::memcpy(pendingPath, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
  InterlockedExchange(&pendingValid, 1);
}

// The host's batch files start us with a plain line (quorrin-flip.exe --type lr JWC_TEMP.TXT), which
// is split here. Only a line with quotes goes to CommandLineToArgvW, whose rules for them we do not
// repeat; shell32 is loaded for that line alone, since under Wine it brings a dozen libraries with it
// and took longer to load than the whole job on a small selection.
std::vector<std::u16string> Arguments(int, char**) {
  std::vector<std::u16string> args;
  const wchar_t* line = GetCommandLineW();
  if (SplitPlainCommandLine(reinterpret_cast<const char16_t*>(line), args)) return args;
  args.clear();
  const HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!shell) return args;
  using Split = wchar_t** (WINAPI*)(const wchar_t*, int*);
  const auto split = reinterpret_cast<Split>(reinterpret_cast<void (*)()>(GetProcAddress(shell, "CommandLineToArgvW")));
  int count = 0;
  wchar_t** list = split ? split(line, &count) : nullptr;
  if (!list) return args;
  for (int i = 1; i < count; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(list[i]));
  LocalFree(list);
  return args;
}

bool CheckReadable(const std::u16string& path, std::string& reason) {
  std::FILE* f = _wfopen(Wide(path), L"rb");
  if (!f) {
    reason = std::strerror(errno);
    return false;
  }
  std::fgetc(f);
  const bool ok = !std::ferror(f);
  if (!ok) reason = std::strerror(errno);
  std::fclose(f);
  return ok;
}

bool ReadStandardInput(std::string& bytes, std::string& reason) {
  _setmode(_fileno(stdin), _O_BINARY);
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) bytes.append(buffer, n);
  if (std::ferror(stdin)) {
    reason = std::strerror(errno);
    return false;
  }
  return true;
}

bool WriteStandardOutput(std::string_view bytes, std::string& reason) {
  _setmode(_fileno(stdout), _O_BINARY);
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  return true;
}

bool SaveReplacing(const std::u16string& path, const std::function<bool(const platform::PieceWriter& put)>& produce,
                   std::string& reason) {
  SetLastError(0);
  if (platform::WriteFileAtomically(path, produce)) return true;
  const DWORD code = GetLastError();
  reason = code ? SystemMessage(code) : std::string("the file could not be written");
  return false;
}

void InstallInterruptCleanup() {
  platform::SetTempFileObserver(&NoteTempFile);
  SetConsoleCtrlHandler(&RemovePendingOnInterrupt, TRUE);
}

namespace {

// A console gets the text as UTF-16; a redirected stream the ANSI code page, as other console
// programs write (UTF-8 if it cannot hold the text). The stream is in text mode and turns the line
// feed into CR LF itself.
bool WriteToStream(DWORD which, FILE* stream, const std::u16string& text) {
  HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    DWORD written = 0;
    return WriteConsoleW(handle, text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr) != 0;
  }
  std::string bytes;
  if (!platform::Utf16ToAnsi(text, bytes)) bytes = platform::ToUtf8(text);
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() && std::fflush(stream) == 0;
}

}  // namespace

void PrintError(const std::u16string& line) { WriteToStream(STD_ERROR_HANDLE, stderr, line + u"\n"); }

bool PrintOutput(const std::u16string& text) { return WriteToStream(STD_OUTPUT_HANDLE, stdout, text); }

}  // namespace quorrin::cli::os
