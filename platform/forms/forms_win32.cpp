// The Win32 realisation of the window toolkit. Push buttons, radio items, the memo and the label are
// the system's BUTTON, EDIT and STATIC controls; the form, the panels and the radio group's frame are
// window classes of our own that paint their background colour and route the children's
// notifications back to the controls. The keyboard of a dialog (Tab, Enter, Esc, arrows,
// accelerators) is handled before dispatch, by the portable Form::DialogKey and DialogChar.
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <optional>
#include <utility>

#include "platform/forms/native.h"

namespace quorrin::forms {
namespace {

const wchar_t kAppClass[] = L"QuorrinApplication";
const wchar_t kFormClass[] = L"QuorrinForm";
const wchar_t kPanelClass[] = L"QuorrinPanel";
const wchar_t kGroupClass[] = L"QuorrinGroup";

HWND g_appWindow = nullptr;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// wchar_t is a UTF-16 code unit on Windows.
const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

HWND Hwnd(const Control& c) { return static_cast<HWND>(c.Handle()); }

Control* FromHwnd(HWND h) {
  if (!h) return nullptr;
  return reinterpret_cast<Control*>(GetWindowLongPtrW(h, GWLP_USERDATA));
}

COLORREF Ref(Color c) { return RGB(c.r, c.g, c.b); }

HBRUSH BrushFor(Color c) {
  static std::map<COLORREF, HBRUSH> brushes;
  auto [it, fresh] = brushes.try_emplace(Ref(c), nullptr);
  if (fresh) it->second = CreateSolidBrush(Ref(c));
  return it->second;
}

HFONT FontFor(const Font& f) {
  static std::map<std::pair<std::u16string, int32_t>, HFONT> fonts;
  auto [it, fresh] = fonts.try_emplace(std::make_pair(f.name, f.height), nullptr);
  if (fresh) {
    // A negative height asks for the character height, leading excluded.
    it->second = CreateFontW(-f.height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(f.name));
  }
  return it->second;
}

DWORD FormStyle(const Form& f) {
  DWORD style = WS_CAPTION | WS_CLIPCHILDREN;
  if (f.GetBorderStyle() == BorderStyle::Sizeable) style |= WS_THICKFRAME;
  const BorderIcons& icons = f.GetBorderIcons();
  if (icons.systemMenu) {
    style |= WS_SYSMENU;
    if (icons.minimize) style |= WS_MINIMIZEBOX;
    if (icons.maximize) style |= WS_MAXIMIZEBOX;
  }
  return style;
}

DWORD FormExStyle(const Form& f) {
  DWORD ex = 0;
  if (Application::Instance().MainFormOnTaskBar() && Application::Instance().MainForm() == &f) ex |= WS_EX_APPWINDOW;
  const BorderIcons& icons = f.GetBorderIcons();
  if (icons.help && icons.systemMenu && !icons.minimize && !icons.maximize) ex |= WS_EX_CONTEXTHELP;
  return ex;
}

// Outer size of a form whose client area is w x h.
SIZE OuterSize(const Form& f, HWND h) {
  RECT r{0, 0, f.Width(), f.Height()};
  DWORD style = h ? static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)) : FormStyle(f);
  DWORD ex = h ? static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE)) : FormExStyle(f);
  AdjustWindowRectEx(&r, style, FALSE, ex);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

void ApplyIcon(Form& f) {
  HWND h = Hwnd(f);
  HICON large = nullptr, little = nullptr;
  if (!f.IconResource().empty()) {
    large = static_cast<HICON>(LoadImageW(Instance(), Wide(f.IconResource()), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                        GetSystemMetrics(SM_CYICON), LR_SHARED));
    little = static_cast<HICON>(LoadImageW(Instance(), Wide(f.IconResource()), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  }
  SendMessageW(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
  SendMessageW(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(little));
}

void ApplyFont(Control& c, HFONT font) {
  if (HWND h = Hwnd(c)) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  for (Control* k : c.Children()) ApplyFont(*k, font);
}

void SetStyleBit(HWND h, DWORD bit, bool on) {
  auto style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
  style = on ? (style | bit) : (style & ~bit);
  SetWindowLongPtrW(h, GWL_STYLE, static_cast<LONG_PTR>(style));
}

// Draws every push button of the form with the default frame that Enter would press: the focused
// push button, else the default button.
void ShowDefaultFrame(Control& c, const Control* focusedButton) {
  if (c.Kind() == ControlKind::Button && Hwnd(c)) {
    bool frame = focusedButton ? (&c == focusedButton) : static_cast<Button&>(c).IsDefault();
    SendMessageW(Hwnd(c), BM_SETSTYLE, frame ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
  for (Control* k : c.Children()) ShowDefaultFrame(*k, focusedButton);
}

LRESULT ChildColors(HDC dc, HWND child) {
  Control* c = FromHwnd(child);
  Color col = c ? c->EffectiveColor() : native::FaceColor();
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, Ref(col));
  return reinterpret_cast<LRESULT>(BrushFor(col));
}

void ChildCommand(WPARAM wp, LPARAM lp) {
  Control* c = FromHwnd(reinterpret_cast<HWND>(lp));
  if (!c) return;
  WORD code = HIWORD(wp);
  if (c->Kind() == ControlKind::Button) {
    if (code == BN_CLICKED) {
      static_cast<Button*>(c)->Click();
    } else if (code == BN_SETFOCUS) {
      NativeAccess::KeptFocus(c->OwnerForm()) = c;
      ShowDefaultFrame(c->OwnerForm(), c);
    } else if (code == BN_KILLFOCUS) {
      ShowDefaultFrame(c->OwnerForm(), nullptr);
    }
  } else if (c->Kind() == ControlKind::RadioItem && code == BN_CLICKED) {
    auto* item = static_cast<RadioItem*>(c);
    static_cast<RadioGroup*>(item->Parent())->SetItemIndex(item->Index());
    NativeAccess::KeptFocus(c->OwnerForm()) = c;
  }
}

void PaintPanel(Panel& p, HDC dc) {
  if (!p.Bevel()) return;
  RECT r{0, 0, p.Width(), p.Height()};
  DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
}

void PaintGroup(RadioGroup& g, HDC dc) {
  HFONT font = FontFor(g.OwnerForm().GetFont());
  auto old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  RECT frame{0, tm.tmHeight / 2, g.Width(), g.Height()};
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (!g.Caption().empty()) {
    // The caption sits on the frame's top line, on the group's own background.
    std::u16string text = u" " + g.Caption() + u" ";
    RECT cell{0, 0, 0, 0};
    DrawTextW(dc, Wide(text), -1, &cell, DT_CALCRECT | DT_SINGLELINE);
    OffsetRect(&cell, 8, 0);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, Ref(g.EffectiveColor()));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, Wide(text), -1, &cell, DT_SINGLELINE);
  }
  SelectObject(dc, old);
}

// The window procedure of our own classes: the application window, the form, panels and the
// radio group's frame.
LRESULT CALLBACK ContainerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  Control* c = FromHwnd(h);
  if (!c) return DefWindowProcW(h, msg, wp, lp);
  switch (msg) {
    case WM_CLOSE:
      if (c->Kind() == ControlKind::Form) static_cast<Form*>(c)->Close();
      return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(h, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, BrushFor(c->EffectiveColor()));
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      if (c->Kind() == ControlKind::Panel) PaintPanel(static_cast<Panel&>(*c), dc);
      if (c->Kind() == ControlKind::RadioGroup) PaintGroup(static_cast<RadioGroup&>(*c), dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(FontFor(c->OwnerForm().GetFont()));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      return ChildColors(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
    case WM_COMMAND:
      if (lp) ChildCommand(wp, lp);
      return 0;
    case WM_ACTIVATE:
      if (c->Kind() == ControlKind::Form) {
        auto& f = static_cast<Form&>(*c);
        Control*& kept = NativeAccess::KeptFocus(f);
        if (LOWORD(wp) == WA_INACTIVE) {
          Control* now = FromHwnd(GetFocus());
          if (now && IsChild(h, Hwnd(*now))) kept = now;
        } else if (kept && Hwnd(*kept)) {
          // Coming back, the focus returns to the control that had it.
          ::SetFocus(Hwnd(*kept));
          return 0;
        }
      }
      break;
    case WM_SETFOCUS:
      if (c->Kind() == ControlKind::Form) {
        Control* kept = NativeAccess::KeptFocus(static_cast<Form&>(*c));
        if (kept && Hwnd(*kept)) ::SetFocus(Hwnd(*kept));
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

void RegisterOurClass(const wchar_t* name, UINT style) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = ContainerProc;
  wc.hInstance = Instance();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

std::optional<Key> DialogKeyOf(WPARAM vk) {
  switch (vk) {
    case VK_TAB: return Key::Tab;
    case VK_RETURN: return Key::Return;
    case VK_ESCAPE: return Key::Escape;
    case VK_LEFT: return Key::Left;
    case VK_UP: return Key::Up;
    case VK_RIGHT: return Key::Right;
    case VK_DOWN: return Key::Down;
    default: return std::nullopt;
  }
}

// The dialog keyboard, before the message reaches the focused control. True when it was used.
bool PreTranslate(Form& form, const MSG& m) {
  HWND fh = Hwnd(form);
  if (!fh || (m.hwnd != fh && !IsChild(fh, m.hwnd))) return false;
  switch (m.message) {
    case WM_KEYDOWN: {
      auto key = DialogKeyOf(m.wParam);
      if (!key || (GetKeyState(VK_CONTROL) & 0x8000)) return false;
      return form.DialogKey(*key, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
    }
    case WM_SYSCHAR:
      return form.DialogChar(static_cast<char16_t>(m.wParam), true);
    case WM_CHAR:
      return form.DialogChar(static_cast<char16_t>(m.wParam), false);
    default:
      return false;
  }
}

}  // namespace

namespace native {

void Initialize(Application& app) {
  static bool done = false;
  if (done) return;
  done = true;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  RegisterOurClass(kAppClass, 0);
  RegisterOurClass(kFormClass, CS_DBLCLKS);
  RegisterOurClass(kPanelClass, 0);
  RegisterOurClass(kGroupClass, CS_HREDRAW | CS_VREDRAW);
  // A hidden window stands for the application: it carries the title, and forms that do not
  // have their own taskbar button are owned by it.
  g_appWindow = CreateWindowExW(WS_EX_TOOLWINDOW, kAppClass, Wide(app.Title()), WS_POPUP, 0, 0, 0, 0, nullptr,
                                nullptr, Instance(), nullptr);
}

void TitleChanged(Application& app) {
  if (g_appWindow) SetWindowTextW(g_appWindow, Wide(app.Title()));
}

void Create(Control& c) {
  if (Hwnd(c)) return;
  HWND parent = c.Parent() ? Hwnd(*c.Parent()) : nullptr;
  HWND h = nullptr;
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  DWORD tab = c.TabStop() ? WS_TABSTOP : 0;
  switch (c.Kind()) {
    case ControlKind::Form: {
      auto& f = static_cast<Form&>(c);
      SIZE outer = OuterSize(f, nullptr);
      HWND owner = Application::Instance().MainFormOnTaskBar() ? nullptr : g_appWindow;
      h = CreateWindowExW(FormExStyle(f), kFormClass, Wide(c.Caption()), FormStyle(f), c.Left(), c.Top(), outer.cx,
                          outer.cy, owner, nullptr, Instance(), &c);
      break;
    }
    case ControlKind::Panel:
      h = CreateWindowExW(0, kPanelClass, L"", child | WS_CLIPCHILDREN, c.Left(), c.Top(), c.Width(), c.Height(),
                          parent, nullptr, Instance(), &c);
      break;
    case ControlKind::RadioGroup:
      h = CreateWindowExW(WS_EX_CONTROLPARENT, kGroupClass, Wide(c.Caption()), child | WS_CLIPCHILDREN, c.Left(),
                          c.Top(), c.Width(), c.Height(), parent, nullptr, Instance(), &c);
      break;
    case ControlKind::Button: {
      DWORD look = static_cast<Button&>(c).IsDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      h = CreateWindowExW(0, L"BUTTON", Wide(c.Caption()), child | tab | look | BS_NOTIFY, c.Left(), c.Top(),
                          c.Width(), c.Height(), parent, nullptr, Instance(), nullptr);
      break;
    }
    case ControlKind::RadioItem: {
      auto& item = static_cast<RadioItem&>(c);
      DWORD group = item.Index() == 0 ? WS_GROUP : 0;
      h = CreateWindowExW(0, L"BUTTON", Wide(c.Caption()), child | tab | group | BS_RADIOBUTTON, c.Left(), c.Top(),
                          c.Width(), c.Height(), parent, nullptr, Instance(), nullptr);
      if (h && item.Checked()) SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
      break;
    }
    case ControlKind::Memo:
      h = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", Wide(static_cast<Memo&>(c).Text()),
                          child | tab | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                          c.Left(), c.Top(), c.Width(), c.Height(), parent, nullptr, Instance(), nullptr);
      break;
    case ControlKind::Label: {
      DWORD align = static_cast<Label&>(c).Alignment() == TextAlign::Center ? SS_CENTER : SS_LEFT;
      h = CreateWindowExW(0, L"STATIC", Wide(c.Caption()), child | align, c.Left(), c.Top(), c.Width(), c.Height(),
                          parent, nullptr, Instance(), nullptr);
      break;
    }
  }
  if (!h) return;
  SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&c));
  NativeAccess::SetHandle(c, h);
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c.OwnerForm().GetFont())), FALSE);
  if (c.Kind() == ControlKind::Form) ApplyIcon(static_cast<Form&>(c));
}

void Destroy(Control& c) {
  HWND h = Hwnd(c);
  if (!h) return;
  // Nothing may reach the control through its window any more.
  SetWindowLongPtrW(h, GWLP_USERDATA, 0);
  if (IsWindow(h)) DestroyWindow(h);
}

void TextChanged(Control& c) {
  HWND h = Hwnd(c);
  if (c.Kind() == ControlKind::Memo) {
    SetWindowTextW(h, Wide(static_cast<Memo&>(c).Text()));
  } else {
    SetWindowTextW(h, Wide(c.Caption()));
  }
  if (c.Kind() == ControlKind::RadioGroup) InvalidateRect(h, nullptr, TRUE);
}

void BoundsChanged(Control& c) {
  HWND h = Hwnd(c);
  if (c.Kind() == ControlKind::Form) {
    SIZE outer = OuterSize(static_cast<Form&>(c), h);
    SetWindowPos(h, nullptr, NativeAccess::AskedLeft(c), NativeAccess::AskedTop(c), outer.cx, outer.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    MoveWindow(h, c.Left(), c.Top(), c.Width(), c.Height(), TRUE);
  }
}

void ColorChanged(Control& c) {
  RedrawWindow(Hwnd(c), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void StyleChanged(Control& c) {
  HWND h = Hwnd(c);
  switch (c.Kind()) {
    case ControlKind::Form: {
      auto& f = static_cast<Form&>(c);
      SetWindowLongPtrW(h, GWL_STYLE, static_cast<LONG_PTR>(FormStyle(f) | (GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE)));
      SetWindowLongPtrW(h, GWL_EXSTYLE, static_cast<LONG_PTR>(FormExStyle(f)));
      SIZE outer = OuterSize(f, h);
      SetWindowPos(h, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      ApplyIcon(f);
      ApplyFont(f, FontFor(f.GetFont()));
      break;
    }
    case ControlKind::Button:
      SetStyleBit(h, WS_TABSTOP, c.TabStop());
      ShowDefaultFrame(c.OwnerForm(), nullptr);
      break;
    case ControlKind::RadioItem:
    case ControlKind::Memo:
      SetStyleBit(h, WS_TABSTOP, c.TabStop());
      break;
    case ControlKind::Label:
      SetStyleBit(h, SS_CENTER, static_cast<Label&>(c).Alignment() == TextAlign::Center);
      InvalidateRect(h, nullptr, TRUE);
      break;
    default:
      InvalidateRect(h, nullptr, TRUE);
      break;
  }
}

void CheckChanged(RadioItem& item, bool checked) {
  SendMessageW(Hwnd(item), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool QueryPosition(const Form& f, int32_t& left, int32_t& top) {
  HWND h = Hwnd(f);
  if (!h) return false;
  RECT r;
  if (IsIconic(h)) {
    // A minimised window is parked off-screen; its place is the one it returns to.
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    GetWindowPlacement(h, &wp);
    r = wp.rcNormalPosition;
  } else {
    GetWindowRect(h, &r);
  }
  left = r.left;
  top = r.top;
  return true;
}

int32_t LineHeight(const Font& f) {
  HDC dc = GetDC(nullptr);
  auto old = SelectObject(dc, FontFor(f));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight;
}

Color FaceColor() {
  COLORREF c = GetSysColor(COLOR_BTNFACE);
  return Color{GetRValue(c), GetGValue(c), GetBValue(c)};
}

void SetFocus(Control& c) { ::SetFocus(Hwnd(c)); }

bool QueryFocus(const Form& f, Control*& focused) {
  HWND fh = Hwnd(f);
  if (!fh) return false;
  HWND now = GetFocus();
  focused = (now && IsChild(fh, now)) ? FromHwnd(now) : nullptr;
  return true;
}

void Repaint(Control& c) {
  if (HWND h = Hwnd(c)) {
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
  }
}

void Show(Form& f) {
  HWND h = Hwnd(f);
  ShowWindow(h, SW_SHOWNORMAL);
  SetForegroundWindow(h);
  UpdateWindow(h);
}

void Hide(Form& f) { ShowWindow(Hwnd(f), SW_HIDE); }

void Quit() { PostQuitMessage(0); }

int RunLoop(Form& main) {
  MSG m{};
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (PreTranslate(main, m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return static_cast<int>(m.wParam);
}

}  // namespace native
}  // namespace quorrin::forms
