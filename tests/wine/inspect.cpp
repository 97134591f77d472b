// inspect.exe: a small Win32 console helper for the Wine suite. It looks at Quorrin's window from
// outside, as another program on the same desktop would, and prints what it finds as UTF-8.
//
//   inspect wait  TIMEOUT_MS         wait until the main window is visible; print its outer left,
//                                    top, width, height and the screen place of its client area
//   inspect move  LEFT TOP           move the main window, as a user dragging its title bar would
//   inspect tree                     the window tree: class, text, place, size, styles, check state
//   inspect memo                     the memo's text, one line per line
//   inspect checks                   check state of the radio items, e.g. "010"
//   inspect focus                    class and text of the focused window; "none" unless the
//                                    main window is the foreground window
//   inspect version FILE             the version record of FILE
//   inspect start DIR COMMAND_LINE   start COMMAND_LINE as it stands (CreateProcess, no quoting of
//                                    ours) with DIR as the current folder, as a host starts a
//                                    transform; wait for it and return its exit code
// Exit code 0 on success, 1 when the window is not there (or the deadline passed), 2 on bad usage;
// start: the started program's exit code, 3 when it could not be started.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const wchar_t kFormClass[] = L"QuorrinForm";

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

void Out(const std::string& s) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), s.data(), static_cast<DWORD>(s.size()), &written, nullptr);
}

std::wstring ClassOf(HWND h) {
  wchar_t buf[256] = {};
  GetClassNameW(h, buf, 256);
  return buf;
}

std::wstring TextOf(HWND h) {
  int n = static_cast<int>(SendMessageW(h, WM_GETTEXTLENGTH, 0, 0));
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  SendMessageW(h, WM_GETTEXT, static_cast<WPARAM>(n + 1), reinterpret_cast<LPARAM>(s.data()));
  s.resize(wcslen(s.c_str()));
  return s;
}

std::string Escaped(const std::wstring& w) {
  std::string out;
  for (char c : Utf8(w)) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

HWND MainWindow() {
  HWND h = FindWindowW(kFormClass, nullptr);
  return (h && IsWindowVisible(h)) ? h : nullptr;
}

void Add(std::string& s, bool on, const char* word) {
  if (!on) return;
  if (!s.empty()) s += '|';
  s += word;
}

std::string StyleWords(HWND h, bool topLevel) {
  auto style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
  auto ex = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE));
  std::wstring cls = ClassOf(h);
  std::string s;
  if (topLevel) {
    Add(s, (style & WS_CAPTION) == WS_CAPTION, "CAPTION");
    Add(s, style & WS_SYSMENU, "SYSMENU");
    Add(s, style & WS_THICKFRAME, "THICKFRAME");
    Add(s, style & WS_MINIMIZEBOX, "MINIMIZEBOX");
    Add(s, style & WS_MAXIMIZEBOX, "MAXIMIZEBOX");
    Add(s, ex & WS_EX_APPWINDOW, "APPWINDOW");
    Add(s, ex & WS_EX_CONTEXTHELP, "CONTEXTHELP");
    Add(s, GetWindow(h, GW_OWNER) != nullptr, "OWNED");
    return s;
  }
  if (_wcsicmp(cls.c_str(), L"Button") == 0) {
    switch (style & BS_TYPEMASK) {
      case BS_PUSHBUTTON: Add(s, true, "PUSHBUTTON"); break;
      case BS_DEFPUSHBUTTON: Add(s, true, "DEFPUSHBUTTON"); break;
      case BS_RADIOBUTTON: Add(s, true, "RADIOBUTTON"); break;
      case BS_AUTORADIOBUTTON: Add(s, true, "AUTORADIOBUTTON"); break;
      case BS_GROUPBOX: Add(s, true, "GROUPBOX"); break;
      default: Add(s, true, "OTHERBUTTON"); break;
    }
  } else if (_wcsicmp(cls.c_str(), L"Edit") == 0) {
    Add(s, style & ES_MULTILINE, "MULTILINE");
    Add(s, style & ES_READONLY, "READONLY");
    Add(s, style & ES_WANTRETURN, "WANTRETURN");
    Add(s, style & ES_AUTOHSCROLL, "AUTOHSCROLL");
    Add(s, style & WS_VSCROLL, "VSCROLL");
    Add(s, style & WS_HSCROLL, "HSCROLL");
    Add(s, ex & WS_EX_CLIENTEDGE, "CLIENTEDGE");
  } else if (_wcsicmp(cls.c_str(), L"Static") == 0) {
    Add(s, (style & SS_TYPEMASK) == SS_LEFT, "LEFT");
    Add(s, (style & SS_TYPEMASK) == SS_CENTER, "CENTER");
    Add(s, (style & SS_TYPEMASK) == SS_RIGHT, "RIGHT");
  }
  Add(s, style & WS_TABSTOP, "TABSTOP");
  Add(s, !(style & WS_VISIBLE), "HIDDEN");
  Add(s, style & WS_DISABLED, "DISABLED");
  return s.empty() ? "-" : s;
}

void PrintTree(HWND h, int depth) {
  std::string line(static_cast<size_t>(depth) * 2, ' ');
  RECT r{};
  GetWindowRect(h, &r);
  bool top = depth == 0;
  if (top) {
    RECT c{};
    GetClientRect(h, &c);
    line += Utf8(ClassOf(h)) + " \"" + Escaped(TextOf(h)) + "\" at " + std::to_string(r.left) + "," +
            std::to_string(r.top) + " client " + std::to_string(c.right) + "x" + std::to_string(c.bottom);
  } else {
    // Place in the parent's client area.
    POINT p{r.left, r.top};
    ScreenToClient(GetParent(h), &p);
    std::wstring cls = ClassOf(h);
    std::wstring text = _wcsicmp(cls.c_str(), L"Edit") == 0 ? L"(memo)" : TextOf(h);
    line += Utf8(cls) + " \"" + Escaped(text) + "\" at " + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
            std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
  }
  line += " style " + StyleWords(h, top);
  if (_wcsicmp(ClassOf(h).c_str(), L"Button") == 0 && (GetWindowLongPtrW(h, GWL_STYLE) & BS_TYPEMASK) >= BS_CHECKBOX) {
    line += SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED ? " checked" : " unchecked";
  }
  line += "\n";
  Out(line);
  for (HWND k = GetWindow(h, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) PrintTree(k, depth + 1);
}

struct Finder {
  std::wstring cls;
  std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND h, LPARAM lp) {
  auto* f = reinterpret_cast<Finder*>(lp);
  if (_wcsicmp(ClassOf(h).c_str(), f->cls.c_str()) == 0) f->found.push_back(h);
  return TRUE;
}

std::vector<HWND> ChildrenOfClass(HWND top, const wchar_t* cls) {
  Finder f{cls, {}};
  EnumChildWindows(top, Collect, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

int Wait(int timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    if (HWND h = MainWindow()) {
      RECT r{};
      GetWindowRect(h, &r);
      POINT client{0, 0};
      ClientToScreen(h, &client);
      Out(std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
          std::to_string(r.bottom - r.top) + " " + std::to_string(client.x) + " " + std::to_string(client.y) + "\n");
      return 0;
    }
    if (static_cast<int>(GetTickCount() - start) > timeoutMs) return 1;
    Sleep(100);
  }
}

int Version(const std::wstring& file) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (!size) return 1;
  std::vector<char> data(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return 1;
  struct Translation {
    WORD language, codePage;
  }* tr = nullptr;
  UINT len = 0;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&tr), &len) ||
      len < sizeof *tr) {
    return 1;
  }
  wchar_t block[64];
  swprintf(block, 64, L"%04X%04X", tr->language, tr->codePage);
  Out("Translation " + Utf8(block) + "\n");
  VS_FIXEDFILEINFO* fixed = nullptr;
  if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) && fixed) {
    Out("Fixed " + std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS)) +
        "." + std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionLS)) + "\n");
  }
  for (const wchar_t* key : {L"FileDescription", L"FileVersion", L"InternalName", L"OriginalFilename", L"ProductName",
                             L"ProductVersion"}) {
    std::wstring path = std::wstring(L"\\StringFileInfo\\") + block + L"\\" + key;
    wchar_t* value = nullptr;
    if (VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &len) && value) {
      Out(Utf8(key) + " " + Utf8(value) + "\n");
    }
  }
  return 0;
}

int Start(const std::wstring& dir, std::wstring commandLine) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) return 3;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 3;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  std::wstring cmd = argv[1];
  if (cmd == L"wait" && argc == 3) return Wait(_wtoi(argv[2]));
  if (cmd == L"version" && argc == 3) return Version(argv[2]);
  if (cmd == L"start" && argc == 4) return Start(argv[2], argv[3]);

  HWND h = MainWindow();
  if (!h) return 1;
  if (cmd == L"move" && argc == 4) {
    return SetWindowPos(h, nullptr, _wtoi(argv[2]), _wtoi(argv[3]), 0, 0, SWP_NOSIZE | SWP_NOZORDER) ? 0 : 1;
  }
  if (cmd == L"tree") {
    PrintTree(h, 0);
  } else if (cmd == L"memo") {
    auto edits = ChildrenOfClass(h, L"Edit");
    if (edits.empty()) return 1;
    std::wstring text = TextOf(edits.front());
    std::wstring line;
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == L'\r') {
        Out(Utf8(line) + "\n");
        line.clear();
        if (i < text.size() && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      } else {
        line += text[i];
      }
    }
  } else if (cmd == L"checks") {
    std::string s;
    for (HWND b : ChildrenOfClass(h, L"Button")) {
      if ((GetWindowLongPtrW(b, GWL_STYLE) & BS_TYPEMASK) < BS_CHECKBOX) continue;
      s += SendMessageW(b, BM_GETCHECK, 0, 0) == BST_CHECKED ? '1' : '0';
    }
    Out(s + "\n");
  } else if (cmd == L"focus") {
    // Keys typed now would reach the focused control only if the window is the foreground one.
    if (GetForegroundWindow() != h) {
      Out("none\n");
      return 0;
    }
    GUITHREADINFO gti{};
    gti.cbSize = sizeof gti;
    GetGUIThreadInfo(GetWindowThreadProcessId(h, nullptr), &gti);
    HWND f = gti.hwndFocus;
    Out(f ? Utf8(ClassOf(f)) + " \"" + Escaped(TextOf(f)) + "\"\n" : "none\n");
  } else {
    return 2;
  }
  return 0;
}
