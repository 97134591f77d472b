// The main window on real Win32 windows (run under Wine by the Wine suite): what another process
// cannot see from outside, namely fonts, the colours the controls are painted with, and the way
// clicks and closes reach TForm1 through the windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Unit1.h"

namespace quorrin {
namespace {

HWND H(const forms::Control& c) { return static_cast<HWND>(c.Handle()); }

const char kExchange[] = "\xEF\xBB\xBF" "cc0\r\nch 10 20 1 0 \"ABC\r\nch 0 0 0 1 \"xy\r\n0 0 100 0\r\n";

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(f);
  return ok;
}

std::string ReadBytes(const std::wstring& path) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes(static_cast<size_t>(GetFileSize(f, nullptr)), '\0');
  DWORD read = 0;
  ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(f);
  return bytes;
}

class Form1Win32 : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    dir_ = std::wstring(tmp) + L"quorrin-window-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount());
    ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(dir_ + L"\\JWC_TEMP.TXT", kExchange));
    auto& app = forms::Application::Instance();
    app.Initialize();
    std::wstring exe = dir_ + L"\\Quorrin.exe";
    app.SetExeName(std::u16string(exe.begin(), exe.end()));
    form_ = std::make_unique<TForm1>();
    form_->Show();
    ASSERT_TRUE(H(*form_));
  }
  void TearDown() override {
    form_.reset();
    forms::Application::Instance().SetExeName(u"");
    DeleteFileW((dir_ + L"\\JWC_TEMP.TXT").c_str());
    DeleteFileW((dir_ + L"\\Quorrin.dat").c_str());
    RemoveDirectoryW(dir_.c_str());
  }

  std::wstring dir_;
  std::unique_ptr<TForm1> form_;
};

TEST_F(Form1Win32, EveryWindowUsesTahomaWithACharacterHeightOf13Pixels) {
  TForm1& f = *form_;
  const forms::Control* controls[] = {&f,          &f.Panel1,      &f.Panel2, &f.Button1, &f.Button2,
                                      &f.LabelM,   &f.RadioGroup1, &f.Memo1,  f.RadioGroup1.ItemControls()[0].get(),
                                      f.RadioGroup1.ItemControls()[2].get()};
  for (const forms::Control* c : controls) {
    SCOPED_TRACE(static_cast<int>(c->Kind()));
    auto font = reinterpret_cast<HFONT>(SendMessageW(H(*c), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW lf{};
    ASSERT_TRUE(GetObjectW(font, sizeof lf, &lf));
    EXPECT_STREQ(lf.lfFaceName, L"Tahoma");
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_FALSE(lf.lfItalic);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
  }
}

TEST_F(Form1Win32, ControlsArePaintedInTheirDesignedColours) {
  TForm1& f = *form_;
  HDC dc = CreateCompatibleDC(nullptr);
  struct Row {
    const forms::Control& container;
    const forms::Control& child;
    COLORREF colour;
  };
  const Row rows[] = {
      {f.Panel1, f.Memo1, RGB(187, 235, 244)},
      {f.Panel1, f.LabelM, RGB(192, 220, 192)},
      {f.RadioGroup1, *f.RadioGroup1.ItemControls()[1], RGB(192, 220, 192)},
      {f.Panel2, f.Button1, RGB(192, 220, 192)},
  };
  for (const Row& r : rows) {
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(H(r.container), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(H(r.child))));
    LOGBRUSH lb{};
    ASSERT_TRUE(GetObjectW(brush, sizeof lb, &lb));
    EXPECT_EQ(lb.lbColor, r.colour);
    EXPECT_EQ(GetBkColor(dc), r.colour);
    EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
  }
  DeleteDC(dc);
}

TEST_F(Form1Win32, ShowLoadsTheExchangeFileAndPlacesTheWindow) {
  TForm1& f = *form_;
  wchar_t text[64] = {};
  GetWindowTextW(H(f.LabelM), text, 64);
  EXPECT_STREQ(text, L"文字：2");
  RECT r{};
  GetWindowRect(H(f), &r);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 50);
  GetClientRect(H(f), &r);
  EXPECT_EQ(r.right, 453);
  EXPECT_EQ(r.bottom, 206);
  EXPECT_TRUE(IsWindowVisible(H(f)));
}

TEST_F(Form1Win32, ClicksOnTheWindowsReachTheRadioGroupAndOk) {
  TForm1& f = *form_;
  HWND both = H(*f.RadioGroup1.ItemControls()[2]);
  SendMessageW(both, BM_CLICK, 0, 0);
  EXPECT_EQ(f.RadioGroup1.ItemIndex(), 2);
  EXPECT_EQ(SendMessageW(both, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(H(*f.RadioGroup1.ItemControls()[0]), BM_GETCHECK, 0, 0), BST_UNCHECKED);

  SetWindowPos(H(f), nullptr, 140, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SendMessageW(H(f.Button1), BM_CLICK, 0, 0);
  EXPECT_TRUE(f.Closed());
  EXPECT_TRUE(f.OKflag);
  EXPECT_FALSE(IsWindowVisible(H(f)));
  EXPECT_EQ(ReadBytes(dir_ + L"\\Quorrin.dat"), "\xEF\xBB\xBF" "140\r\n90\r\n2\r\n");
  EXPECT_EQ(ReadBytes(dir_ + L"\\JWC_TEMP.TXT").rfind("\xEF\xBB\xBF" "hd\r\n", 0), 0u);
}

TEST_F(Form1Win32, CloseMessageAndCancelWriteNothing) {
  for (bool cancel : {false, true}) {
    TForm1& f = *form_;
    if (cancel) {
      SendMessageW(H(f.Button2), BM_CLICK, 0, 0);
    } else {
      SendMessageW(H(f), WM_CLOSE, 0, 0);
    }
    EXPECT_TRUE(f.Closed());
    EXPECT_FALSE(f.OKflag);
    EXPECT_EQ(ReadBytes(dir_ + L"\\JWC_TEMP.TXT"), kExchange);
    EXPECT_EQ(ReadBytes(dir_ + L"\\Quorrin.dat"), "<missing>");
    form_ = std::make_unique<TForm1>();
    form_->Show();
  }
}

}  // namespace
}  // namespace quorrin
