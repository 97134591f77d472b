// Our small window toolkit: just what the tool's one window needs of a form library. An application
// object, a form, panels, push buttons, a radio group, a read-only memo and a label. Portable header:
// forms_win32.cpp realises the controls as Win32 windows, forms_headless.cpp keeps state only so that
// windows can be driven by native tests. Sizes are pixels at 96 dpi and are never rescaled.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorrin::forms {

// A colour given by its red, green and blue parts.
struct Color {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

// Font of a form and of every control on it: face name and character height in pixels (the cell
// height less the internal leading), regular weight, default character set, window-text colour.
struct Font {
  std::u16string name = u"Tahoma";
  int32_t height = 11;
  friend bool operator==(const Font&, const Font&) = default;
};

// How a control follows its parent's client area: not at all, glued to the bottom edge at full
// width, or filling what the other aligned controls leave.
enum class Align { None, Bottom, Client };

// Horizontal placement of a label's text.
enum class TextAlign { Left, Center };

// Keys the dialog keyboard handling understands.
enum class Key { Tab, Return, Escape, Left, Up, Right, Down };

// What a control is; a realisation creates the matching native window.
enum class ControlKind { Form, Panel, Button, RadioGroup, RadioItem, Memo, Label };

class Form;
class Button;

// A rectangle: position in the parent's client area and size, pixels.
struct Rect {
  int32_t left = 0, top = 0, width = 0, height = 0;
};

// What a control is created with. Each kind has its own few arguments, every one defaulted to what a
// new control of the kind starts with, so a caller names only what differs:
//   Button ok{panel, {.bounds = {4, 4, 85, 35}, .caption = u"OK", .isDefault = true, .onClick = ...}};
// tabOrder, when given, is the place among the parent's children in Tab order (else the order of
// creation); color, when given, the control's own background (else its parent's).
struct PanelArgs {
  Rect bounds;
  Align align = Align::None;
  std::optional<Color> color;
  std::optional<int32_t> tabOrder;
};
struct ButtonArgs {
  Rect bounds;
  std::u16string caption;
  bool isDefault = false;  // Enter presses it
  bool isCancel = false;   // Esc presses it
  std::optional<int32_t> tabOrder;
  std::function<void()> onClick;
};
struct RadioGroupArgs {
  Rect bounds;
  std::u16string caption;
  std::vector<std::u16string> items;
  int32_t itemIndex = -1;  // the item selected, -1 for none
  std::optional<int32_t> tabOrder;
};
struct MemoArgs {
  Rect bounds;
  std::vector<std::u16string> lines;
  std::optional<Color> color;
  bool tabStop = true;
  std::optional<int32_t> tabOrder;
};
struct LabelArgs {
  Rect bounds;
  Align align = Align::None;
  TextAlign alignment = TextAlign::Left;
  std::u16string caption;
  std::optional<int32_t> tabOrder;
};

// The base of every control: place in the tree, bounds, caption, colour, tab order, focus.
class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // What this control is.
  ControlKind Kind() const { return kind_; }
  // The parent control, nullptr for a form.
  Control* Parent() const { return parent_; }
  // The form this control sits on (itself for a form).
  Form& OwnerForm();
  // Children in creation order (not owned: their owners destroy them).
  const std::vector<Control*>& Children() const { return children_; }

  // Position in the parent's client area (a form: its outer top-left on the screen) and size
  // (a form: its client size).
  int32_t Left() const;
  int32_t Top() const;
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);

  // Alignment inside the parent; changing it lays the parent out again.
  Align GetAlign() const { return align_; }
  void SetAlign(Align a);

  // The caption; "&x" marks x as the accelerator, "&&" is a literal ampersand.
  const std::u16string& Caption() const { return caption_; }
  void SetCaption(std::u16string text);
  // The accelerator letter of the caption, upper-cased; 0 when there is none.
  char16_t Accelerator() const;

  // Background colour: the control's own, else its parent's, else the system's face colour.
  Color EffectiveColor() const;
  void SetColor(Color c);
  void ParentColor();  // drop the control's own colour
  bool HasOwnColor() const { return color_.has_value(); }

  // Keyboard focus: whether Tab stops here, and the place among the parent's children in Tab order.
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool on);
  int32_t TabOrder() const { return tabOrder_; }
  void SetTabOrder(int32_t order);

  // Moves the keyboard focus here (a radio group passes it on to an item).
  virtual void SetFocus();
  bool Focused() const;

  // Paints the control now, without waiting for the message loop.
  void Repaint();

  // The native window (an HWND on Windows); nullptr until realised and in the headless build.
  void* Handle() const { return handle_; }

  // The client rectangle children are laid out in: the control less its border.
  using Rect = forms::Rect;
  virtual Rect ClientRect() const;
  // Lays the aligned children out again inside ClientRect.
  void Realign();

 protected:
  Control(Control* parent, ControlKind kind);
  // What every kind's arguments give: bounds (then alignment, which may move it), caption, colour
  // and place in Tab order.
  void Apply(const Rect& bounds, Align align, std::u16string caption, const std::optional<Color>& color,
             const std::optional<int32_t>& tabOrder);
  // Creates the native window of this control and of its children, parents first.
  void Realise();
  // Places the children after a change of size: aligned children by default.
  virtual void Layout();
  void DestroyNative();

 private:
  friend struct NativeAccess;
  friend class RadioGroup;
  void AddChild(Control* c);
  void RemoveChild(Control* c);

  ControlKind kind_;
  Control* parent_ = nullptr;
  std::vector<Control*> children_;
  int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  Align align_ = Align::None;
  std::u16string caption_;
  std::optional<Color> color_;
  bool tabStop_ = false;
  int32_t tabOrder_ = 0;
  void* handle_ = nullptr;
};

// A container with a background colour and an optional raised 1-pixel border.
class Panel : public Control {
 public:
  // A panel on parent, with its border, taking its parent's colour unless args give one.
  explicit Panel(Control& parent, PanelArgs args = {});
  // The raised 1-pixel border; children are laid out inside it.
  bool Bevel() const { return bevel_; }
  void SetBevel(bool on);
  Rect ClientRect() const override;

 private:
  bool bevel_ = true;
};

// A push button. The default button is pressed by Enter, the cancel button by Esc.
class Button : public Control {
 public:
  // A push button on parent, a Tab stop, neither default nor cancel unless args say so.
  explicit Button(Control& parent, ButtonArgs args = {});
  // Runs onClick, as a mouse click, Enter, Esc or the accelerator does.
  void Click();
  bool IsDefault() const { return default_; }
  void SetDefault(bool on);
  bool IsCancel() const { return cancel_; }
  void SetCancel(bool on);

  std::function<void()> onClick;

 private:
  bool default_ = false;
  bool cancel_ = false;
};

// One item of a radio group; created and owned by the group.
class RadioItem : public Control {
 public:
  // Item index of group (only RadioGroup::SetItems makes items).
  RadioItem(Control& group, int32_t index);
  int32_t Index() const { return index_; }
  bool Checked() const;
  // Focus on an item selects it, as a radio button reached by the keyboard does.
  void SetFocus() override;

 private:
  int32_t index_;
};

// A framed, captioned group of radio items, at most one of them selected.
class RadioGroup : public Control {
 public:
  // A group on parent with the items of args (none by default), nothing selected unless args say.
  explicit RadioGroup(Control& parent, RadioGroupArgs args = {});
  ~RadioGroup() override;
  const std::vector<std::u16string>& Items() const { return items_; }
  void SetItems(std::vector<std::u16string> items);
  // Selected item, -1 for none. Setting clamps: below -1 selects none, past the last item selects it.
  int32_t ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int32_t index);
  // The item that takes the focus: the selected one, else the first (which the focus then selects).
  void SetFocus() override;
  // Moves the selection and the focus by step items, wrapping around (the arrow keys).
  void Step(int32_t step);
  const std::vector<std::unique_ptr<RadioItem>>& ItemControls() const { return itemControls_; }
  // Lays the items out in one column below the caption.
  void ArrangeItems();

 protected:
  void Layout() override;

 public:

  std::function<void()> onChange;

 private:
  std::vector<std::u16string> items_;
  std::vector<std::unique_ptr<RadioItem>> itemControls_;
  int32_t itemIndex_ = -1;
};

// A multi-line read-only text box with a vertical scroll bar and no word wrap.
class Memo : public Control {
 public:
  // A memo on parent holding the lines of args (none by default), a Tab stop unless args say not.
  explicit Memo(Control& parent, MemoArgs args = {});
  const std::vector<std::u16string>& Lines() const { return lines_; }
  void SetLines(std::vector<std::u16string> lines);
  // The lines joined by CR LF, as the native control holds them.
  std::u16string Text() const;

 private:
  std::vector<std::u16string> lines_;
};

// A line of static text.
class Label : public Control {
 public:
  // A label on parent, empty and left-aligned unless args say otherwise.
  explicit Label(Control& parent, LabelArgs args = {});
  TextAlign Alignment() const { return alignment_; }
  void SetAlignment(TextAlign a);

 private:
  TextAlign alignment_ = TextAlign::Left;
};

// Border of a form: resizable or a single fixed line.
enum class BorderStyle { Sizeable, Single };

// Buttons on a form's title bar.
struct BorderIcons {
  bool systemMenu = true;
  bool minimize = true;
  bool maximize = true;
  bool help = false;
};

// What a form is created with, as for the controls (PanelArgs): bounds are its outer top-left on
// the screen and its client size.
struct FormArgs {
  std::u16string caption;
  Rect bounds;
  BorderStyle borderStyle = BorderStyle::Sizeable;
  BorderIcons borderIcons;
  Font font;
  std::optional<Color> color;
  std::u16string iconResource;  // "" for the system's default icon
};

// A top-level window. It is created hidden; Show raises onShow and then shows it; Close raises
// onClose and ends the message loop when the form is the application's main form. A form that
// derives from this one passes its arguments to this constructor, so that its size is set before its
// controls, which are members, are made and aligned in it.
class Form : public Control {
 public:
  // A hidden, empty form as args say; by default sizeable at (0, 0) with nothing in it.
  explicit Form(FormArgs args = {});
  ~Form() override;

  // Sizes the window so that its client area is width x height; aligned children follow.
  void SetClientSize(int32_t width, int32_t height);
  // Moves the window's outer top-left corner to (left, top) on the screen, not clamped.
  void MoveTo(int32_t left, int32_t top);

  BorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(BorderStyle s);
  const BorderIcons& GetBorderIcons() const { return borderIcons_; }
  void SetBorderIcons(BorderIcons icons);
  const Font& GetFont() const { return font_; }
  void SetFont(Font f);
  // Name of the icon resource the window shows ("" for the system's default icon).
  const std::u16string& IconResource() const { return iconResource_; }
  void SetIconResource(std::u16string name);

  // Raises onShow, shows the window and focuses the first control in Tab order. Once only.
  void Show();
  // Raises onClose (once; the close cannot be refused) and hides the window.
  void Close();
  bool Visible() const { return visible_; }
  bool Closed() const { return closed_; }

  // The control holding the keyboard focus, nullptr when none of ours does.
  Control* FocusedControl() const;
  // Every control in Tab order that can take the focus now (a radio group stands for one item).
  std::vector<Control*> TabSequence() const;
  Button* DefaultButton() const;
  Button* CancelButton() const;

  // The dialog keys: Tab and Shift+Tab move the focus, Enter presses the focused push button or
  // else the default one, Esc presses the cancel button, the arrow keys step through a radio group.
  // True when the key was used.
  bool DialogKey(Key key, bool shift);
  // An accelerator letter: Alt+letter anywhere, a plain letter unless the memo holds the focus.
  // A button is pressed, a radio group takes the focus. True when the letter was used.
  bool DialogChar(char16_t ch, bool alt);

  std::function<void()> onShow;
  std::function<void()> onClose;

 private:
  friend struct NativeAccess;
  friend class Control;
  BorderStyle borderStyle_ = BorderStyle::Sizeable;
  BorderIcons borderIcons_;
  Font font_;
  std::u16string iconResource_;
  bool shown_ = false;
  bool visible_ = false;
  bool closed_ = false;
  Control* focus_ = nullptr;  // where the focus is kept when there is no native window
};

// The application object: one per process.
class Application {
 public:
  // The process's one application object.
  static Application& Instance();

  // Prepares the platform's window system (common controls, window classes).
  void Initialize();
  // Whether the main form has its own taskbar button (true) or sits behind the application's.
  bool MainFormOnTaskBar() const { return mainFormOnTaskBar_; }
  void SetMainFormOnTaskBar(bool on) { mainFormOnTaskBar_ = on; }
  const std::u16string& Title() const { return title_; }
  void SetTitle(std::u16string title);

  // Full path of the running program; tests and hosts may set another.
  std::u16string ExeName() const;
  void SetExeName(std::u16string path) { exeName_ = std::move(path); }

  // Creates a form owned by the application; the first one becomes the main form.
  template <class F>
  F* CreateForm() {
    auto form = std::make_unique<F>();
    F* raw = form.get();
    Adopt(std::move(form));
    return raw;
  }
  // The form whose closing ends the message loop; nullptr before the first CreateForm.
  Form* MainForm() const { return mainForm_; }

  // Shows the main form and runs the message loop until it closes; returns the exit code. The
  // headless build only shows the form: nothing there can close it.
  int Run();
  // Frees every form (the application's end).
  void FreeForms();

 private:
  Application() = default;
  void Adopt(std::unique_ptr<Form> form);

  bool mainFormOnTaskBar_ = false;
  std::u16string title_;
  std::u16string exeName_;
  std::vector<std::unique_ptr<Form>> forms_;
  Form* mainForm_ = nullptr;
};

}  // namespace quorrin::forms
