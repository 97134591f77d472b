// The seam between the portable controls (forms.cpp) and a realisation (forms_win32.cpp or
// forms_headless.cpp). Internal to the toolkit.
#pragma once

#include <cstdint>

#include "platform/forms/forms.h"

namespace quorrin::forms {

// Lets a realisation reach a control's private handle and a form's private state.
struct NativeAccess {
  static void SetHandle(Control& c, void* h) { c.handle_ = h; }
  // The position last asked for (Left and Top of a realised form report where the window is).
  static int32_t AskedLeft(const Control& c) { return c.left_; }
  static int32_t AskedTop(const Control& c) { return c.top_; }
  static Control*& KeptFocus(Form& f) { return f.focus_; }
};

namespace native {

// Prepares the window system once per process.
void Initialize(Application& app);
// The application's title changed.
void TitleChanged(Application& app);
// Creates the native window of c; its parent's already exists. Applies every property.
void Create(Control& c);
// Destroys the native window of c (its children go with it).
void Destroy(Control& c);

// Property changes of a realised control.
void TextChanged(Control& c);
void BoundsChanged(Control& c);
void ColorChanged(Control& c);
void StyleChanged(Control& c);  // default/cancel role, tab stop, alignment, border, font, icon
void CheckChanged(RadioItem& item, bool checked);

// Reads a realised form's outer top-left corner; false when there is no native window.
bool QueryPosition(const Form& f, int32_t& left, int32_t& top);
// Height of one line of text in the form's font.
int32_t LineHeight(const Font& f);
// The system's face colour, the background of controls that set none.
Color FaceColor();

void SetFocus(Control& c);
// The focused control of form f, or nullptr; false when the realisation keeps no focus itself.
bool QueryFocus(const Form& f, Control*& focused);
void Repaint(Control& c);
void Show(Form& f);
void Hide(Form& f);
// Ends the message loop after the main form closed.
void Quit();
// Runs the message loop until main is closed.
int RunLoop(Form& main);

}  // namespace native
}  // namespace quorrin::forms
