// hold.exe FILE none|read: opens FILE the way another program locks it on Windows: with no sharing at
// all, or sharing reading only (no writing, no deleting or renaming over it). Prints "held" once the
// file is open and keeps it open until FILE.release appears or 120 seconds pass. Exit 1 when the file
// cannot be opened.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: hold FILE none|read\n", stderr);
    return 2;
  }
  const DWORD share = std::wcscmp(argv[2], L"read") == 0 ? FILE_SHARE_READ : 0;
  HANDLE h = CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    std::printf("cannot open: %lu\n", GetLastError());
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  const std::wstring release = std::wstring(argv[1]) + L".release";
  for (int i = 0; i < 1200 && GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
  CloseHandle(h);
  return 0;
}
