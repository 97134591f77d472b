// The headless realisation: no windows at all. Controls keep their state in the portable half; this
// file only remembers what a screen would have shown, so that tests can look at it.
#include <map>

#include "platform/forms/headless.h"
#include "platform/forms/native.h"

namespace quorrin::forms {

namespace {
std::map<const Control*, std::vector<std::u16string>>& PaintLog() {
  static std::map<const Control*, std::vector<std::u16string>> log;
  return log;
}
}  // namespace

namespace headless {

std::vector<std::u16string> PaintedCaptions(const Control& c) {
  auto it = PaintLog().find(&c);
  return it == PaintLog().end() ? std::vector<std::u16string>{} : it->second;
}

void ForgetPaints(const Control& c) { PaintLog().erase(&c); }

}  // namespace headless

namespace native {

void Initialize(Application&) {}
void TitleChanged(Application&) {}
void Create(Control&) {}
void Destroy(Control& c) { PaintLog().erase(&c); }
void TextChanged(Control&) {}
void BoundsChanged(Control&) {}
void ColorChanged(Control&) {}
void StyleChanged(Control&) {}
void CheckChanged(RadioItem&, bool) {}
bool QueryPosition(const Form&, int32_t&, int32_t&) { return false; }
// A font's line is about a fifth taller than its characters (Tahoma: 16 pixels for 13).
int32_t LineHeight(const Font& f) { return (f.height * 6 + 2) / 5; }
Color FaceColor() { return Color{240, 240, 240}; }
void SetFocus(Control&) {}
bool QueryFocus(const Form&, Control*&) { return false; }
void Repaint(Control& c) { PaintLog()[&c].push_back(c.Caption()); }
void Show(Form&) {}
void Hide(Form&) {}
void Quit() {}
int RunLoop(Form&) { return 0; }

}  // namespace native
}  // namespace quorrin::forms
