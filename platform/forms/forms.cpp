// The portable half of the window toolkit: the control tree, alignment, tab order, radio selection
// and the dialog keyboard. Whatever touches a real window goes through native.h.
#include "platform/forms/forms.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/forms/native.h"
#include "platform/system.h"

namespace quorrin::forms {

// ---------------------------------------------------------------------------------------------
// Control

Control::Control(Control* parent, ControlKind kind) : kind_(kind), parent_(parent) {
  if (parent_) {
    tabOrder_ = static_cast<int32_t>(parent_->children_.size());
    parent_->AddChild(this);
  }
}

Control::~Control() {
  DestroyNative();
  for (Control* c : children_) c->parent_ = nullptr;
  if (parent_) {
    Control* top = parent_;
    while (top->parent_) top = top->parent_;
    if (top->kind_ == ControlKind::Form) {
      Control*& kept = NativeAccess::KeptFocus(static_cast<Form&>(*top));
      if (kept == this) kept = nullptr;
    }
    parent_->RemoveChild(this);
  }
}

void Control::Apply(const Rect& bounds, Align align, std::u16string caption, const std::optional<Color>& color,
                    const std::optional<int32_t>& tabOrder) {
  SetBounds(bounds.left, bounds.top, bounds.width, bounds.height);
  if (align != Align::None) SetAlign(align);
  if (!caption.empty()) SetCaption(std::move(caption));
  if (color) SetColor(*color);
  if (tabOrder) SetTabOrder(*tabOrder);
}

void Control::AddChild(Control* c) { children_.push_back(c); }

void Control::RemoveChild(Control* c) { std::erase(children_, c); }

Form& Control::OwnerForm() {
  Control* c = this;
  while (c->parent_) c = c->parent_;
  return static_cast<Form&>(*c);
}

int32_t Control::Left() const {
  int32_t l = 0, t = 0;
  if (kind_ == ControlKind::Form && native::QueryPosition(static_cast<const Form&>(*this), l, t)) return l;
  return left_;
}

int32_t Control::Top() const {
  int32_t l = 0, t = 0;
  if (kind_ == ControlKind::Form && native::QueryPosition(static_cast<const Form&>(*this), l, t)) return t;
  return top_;
}

void Control::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  left_ = left;
  top_ = top;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  if (handle_) native::BoundsChanged(*this);
  Layout();
}

void Control::SetAlign(Align a) {
  align_ = a;
  if (parent_) parent_->Realign();
}

void Control::SetCaption(std::u16string text) {
  caption_ = std::move(text);
  if (handle_) native::TextChanged(*this);
}

char16_t Control::Accelerator() const {
  for (size_t i = 0; i + 1 < caption_.size(); ++i) {
    if (caption_[i] != u'&') continue;
    char16_t next = caption_[i + 1];
    if (next == u'&') {  // "&&" is a literal ampersand
      ++i;
      continue;
    }
    return (next >= u'a' && next <= u'z') ? static_cast<char16_t>(next - u'a' + u'A') : next;
  }
  return 0;
}

Color Control::EffectiveColor() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (c->color_) return *c->color_;
  }
  return native::FaceColor();
}

void Control::SetColor(Color c) {
  color_ = c;
  if (handle_) native::ColorChanged(*this);
}

void Control::ParentColor() {
  color_.reset();
  if (handle_) native::ColorChanged(*this);
}

void Control::SetTabStop(bool on) {
  tabStop_ = on;
  if (handle_) native::StyleChanged(*this);
}

void Control::SetTabOrder(int32_t order) { tabOrder_ = order; }

void Control::SetFocus() {
  NativeAccess::KeptFocus(OwnerForm()) = this;
  if (handle_) native::SetFocus(*this);
}

bool Control::Focused() const { return const_cast<Control*>(this)->OwnerForm().FocusedControl() == this; }

void Control::Repaint() { native::Repaint(*this); }

Control::Rect Control::ClientRect() const { return Rect{0, 0, width_, height_}; }

void Control::Layout() { Realign(); }

void Control::Realign() {
  Rect r = ClientRect();
  // Bottom-aligned children take their strips first, in creation order; a filling child gets the rest.
  for (Control* c : children_) {
    if (c->align_ != Align::Bottom) continue;
    int32_t h = std::min(c->height_, r.height);
    c->SetBounds(r.left, r.top + r.height - h, r.width, h);
    r.height -= h;
  }
  for (Control* c : children_) {
    if (c->align_ == Align::Client) c->SetBounds(r.left, r.top, r.width, r.height);
  }
}

void Control::Realise() {
  if (!handle_) native::Create(*this);
  Layout();
  for (Control* c : children_) c->Realise();
}

void Control::DestroyNative() {
  native::Destroy(*this);
  handle_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Panel, Button, Memo, Label

Panel::Panel(Control& parent, PanelArgs args) : Control(&parent, ControlKind::Panel) {
  Apply(args.bounds, args.align, {}, args.color, args.tabOrder);
}

void Panel::SetBevel(bool on) {
  bevel_ = on;
  if (Handle()) native::StyleChanged(*this);
  Realign();
}

Control::Rect Panel::ClientRect() const {
  Rect r = Control::ClientRect();
  if (!bevel_) return r;
  return Rect{1, 1, std::max(r.width - 2, 0), std::max(r.height - 2, 0)};
}

Button::Button(Control& parent, ButtonArgs args)
    : Control(&parent, ControlKind::Button), onClick(std::move(args.onClick)) {
  SetTabStop(true);
  Apply(args.bounds, Align::None, std::move(args.caption), std::nullopt, args.tabOrder);
  if (args.isDefault) SetDefault(true);
  if (args.isCancel) SetCancel(true);
}

void Button::Click() {
  if (onClick) onClick();
}

void Button::SetDefault(bool on) {
  default_ = on;
  if (Handle()) native::StyleChanged(*this);
}

void Button::SetCancel(bool on) { cancel_ = on; }

Memo::Memo(Control& parent, MemoArgs args) : Control(&parent, ControlKind::Memo) {
  SetTabStop(args.tabStop);
  Apply(args.bounds, Align::None, {}, args.color, args.tabOrder);
  if (!args.lines.empty()) SetLines(std::move(args.lines));
}

void Memo::SetLines(std::vector<std::u16string> lines) {
  lines_ = std::move(lines);
  if (Handle()) native::TextChanged(*this);
}

std::u16string Memo::Text() const {
  std::u16string text;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i) text += u"\r\n";
    text += lines_[i];
  }
  return text;
}

Label::Label(Control& parent, LabelArgs args) : Control(&parent, ControlKind::Label) {
  Apply(args.bounds, args.align, std::move(args.caption), std::nullopt, args.tabOrder);
  if (args.alignment != TextAlign::Left) SetAlignment(args.alignment);
}

void Label::SetAlignment(TextAlign a) {
  alignment_ = a;
  if (Handle()) native::StyleChanged(*this);
}

// ---------------------------------------------------------------------------------------------
// RadioGroup and its items

RadioItem::RadioItem(Control& group, int32_t index) : Control(&group, ControlKind::RadioItem), index_(index) {}

bool RadioItem::Checked() const { return static_cast<const RadioGroup*>(Parent())->ItemIndex() == index_; }

void RadioItem::SetFocus() {
  static_cast<RadioGroup*>(Parent())->SetItemIndex(index_);
  Control::SetFocus();
}

RadioGroup::RadioGroup(Control& parent, RadioGroupArgs args) : Control(&parent, ControlKind::RadioGroup) {
  SetTabStop(true);
  Apply(args.bounds, Align::None, std::move(args.caption), std::nullopt, args.tabOrder);
  if (!args.items.empty()) SetItems(std::move(args.items));
  if (args.itemIndex != -1) SetItemIndex(args.itemIndex);
}

RadioGroup::~RadioGroup() { itemControls_.clear(); }

void RadioGroup::SetItems(std::vector<std::u16string> items) {
  itemControls_.clear();
  items_ = std::move(items);
  if (itemIndex_ >= static_cast<int32_t>(items_.size())) itemIndex_ = -1;
  for (size_t i = 0; i < items_.size(); ++i) {
    auto item = std::make_unique<RadioItem>(*this, static_cast<int32_t>(i));
    item->SetCaption(items_[i]);
    item->SetTabStop(static_cast<int32_t>(i) == itemIndex_);
    itemControls_.push_back(std::move(item));
  }
  ArrangeItems();
  if (Handle()) {
    for (auto& item : itemControls_) item->Realise();
  }
}

void RadioGroup::SetItemIndex(int32_t index) {
  int32_t count = static_cast<int32_t>(items_.size());
  if (index < -1) index = -1;
  if (index >= count) index = count - 1;
  if (index == itemIndex_) return;
  int32_t old = itemIndex_;
  itemIndex_ = index;
  // Only the selected item is a Tab stop, as in a dialog's radio group.
  if (old >= 0) {
    itemControls_[old]->SetTabStop(false);
    if (itemControls_[old]->Handle()) native::CheckChanged(*itemControls_[old], false);
  }
  if (index >= 0) {
    itemControls_[index]->SetTabStop(true);
    if (itemControls_[index]->Handle()) native::CheckChanged(*itemControls_[index], true);
  }
  if (onChange) onChange();
}

void RadioGroup::SetFocus() {
  if (itemControls_.empty()) return;
  itemControls_[std::max(itemIndex_, 0)]->SetFocus();
}

void RadioGroup::Step(int32_t step) {
  int32_t count = static_cast<int32_t>(items_.size());
  if (count == 0) return;
  int32_t next = itemIndex_ < 0 ? 0 : ((itemIndex_ + step) % count + count) % count;
  itemControls_[next]->SetFocus();
}

void RadioGroup::Layout() { ArrangeItems(); }

void RadioGroup::ArrangeItems() {
  int32_t count = static_cast<int32_t>(itemControls_.size());
  if (count == 0) return;
  // One column under the caption line; the rows share the height left, the odd pixels split
  // above and below.
  int32_t line = native::LineHeight(OwnerForm().GetFont());
  int32_t room = std::max(Height() - line - 5, 0);
  int32_t row = room / count;
  int32_t top = line + 1 + (room % count) / 2;
  for (int32_t i = 0; i < count; ++i) {
    itemControls_[i]->SetBounds(8, top + i * row, std::max(Width() - 10, 0), row);
  }
}

// ---------------------------------------------------------------------------------------------
// Form

Form::Form(FormArgs args) : Control(nullptr, ControlKind::Form) {
  Apply(args.bounds, Align::None, std::move(args.caption), args.color, std::nullopt);
  if (args.borderStyle != BorderStyle::Sizeable) SetBorderStyle(args.borderStyle);
  SetBorderIcons(args.borderIcons);
  SetFont(std::move(args.font));
  if (!args.iconResource.empty()) SetIconResource(std::move(args.iconResource));
}

Form::~Form() = default;

void Form::SetClientSize(int32_t width, int32_t height) { SetBounds(Left(), Top(), width, height); }

void Form::MoveTo(int32_t left, int32_t top) { SetBounds(left, top, Width(), Height()); }

void Form::SetBorderStyle(BorderStyle s) {
  borderStyle_ = s;
  if (Handle()) native::StyleChanged(*this);
}

void Form::SetBorderIcons(BorderIcons icons) {
  borderIcons_ = icons;
  if (Handle()) native::StyleChanged(*this);
}

void Form::SetFont(Font f) {
  font_ = std::move(f);
  if (Handle()) native::StyleChanged(*this);
}

void Form::SetIconResource(std::u16string name) {
  iconResource_ = std::move(name);
  if (Handle()) native::StyleChanged(*this);
}

void Form::Show() {
  if (shown_) return;
  shown_ = true;
  Realise();
  // The show event comes before the window appears, so it may still move and fill the window.
  if (onShow) onShow();
  if (closed_) return;
  visible_ = true;
  native::Show(*this);
  auto seq = TabSequence();
  if (!seq.empty()) seq.front()->SetFocus();
}

void Form::Close() {
  if (closed_) return;
  closed_ = true;
  if (onClose) onClose();
  visible_ = false;
  if (Handle()) native::Hide(*this);
  if (Application::Instance().MainForm() == this) native::Quit();
}

Control* Form::FocusedControl() const {
  Control* f = nullptr;
  if (native::QueryFocus(*this, f)) return f;
  return focus_;
}

namespace {

std::vector<Control*> InTabOrder(const Control& c) {
  std::vector<Control*> kids = c.Children();
  std::stable_sort(kids.begin(), kids.end(),
                   [](const Control* a, const Control* b) { return a->TabOrder() < b->TabOrder(); });
  return kids;
}

void CollectTabStops(const Control& c, std::vector<Control*>& out) {
  for (Control* k : InTabOrder(c)) {
    switch (k->Kind()) {
      case ControlKind::RadioGroup: {
        auto* g = static_cast<RadioGroup*>(k);
        if (g->TabStop() && g->ItemIndex() >= 0) out.push_back(g->ItemControls()[g->ItemIndex()].get());
        break;
      }
      case ControlKind::Button:
      case ControlKind::Memo:
        if (k->TabStop()) out.push_back(k);
        break;
      case ControlKind::Panel:
        CollectTabStops(*k, out);
        break;
      default:
        break;
    }
  }
}

template <class Pred>
Control* FindInTabOrder(const Control& c, Pred pred) {
  for (Control* k : InTabOrder(c)) {
    if (pred(*k)) return k;
    if (Control* found = FindInTabOrder(*k, pred)) return found;
  }
  return nullptr;
}

}  // namespace

std::vector<Control*> Form::TabSequence() const {
  std::vector<Control*> seq;
  CollectTabStops(*this, seq);
  return seq;
}

Button* Form::DefaultButton() const {
  return static_cast<Button*>(FindInTabOrder(*this, [](const Control& k) {
    return k.Kind() == ControlKind::Button && static_cast<const Button&>(k).IsDefault();
  }));
}

Button* Form::CancelButton() const {
  return static_cast<Button*>(FindInTabOrder(*this, [](const Control& k) {
    return k.Kind() == ControlKind::Button && static_cast<const Button&>(k).IsCancel();
  }));
}

bool Form::DialogKey(Key key, bool shift) {
  if (closed_) return false;
  Control* focused = FocusedControl();
  switch (key) {
    case Key::Tab: {
      auto seq = TabSequence();
      if (seq.empty()) return true;
      auto n = static_cast<int32_t>(seq.size());
      auto at = std::find(seq.begin(), seq.end(), focused);
      int32_t i = at == seq.end() ? (shift ? 0 : -1) : static_cast<int32_t>(at - seq.begin());
      seq[((i + (shift ? -1 : 1)) % n + n) % n]->SetFocus();
      return true;
    }
    case Key::Return: {
      // A focused push button answers Enter itself; anywhere else the default button does.
      if (focused && focused->Kind() == ControlKind::Button) {
        static_cast<Button*>(focused)->Click();
        return true;
      }
      if (Button* b = DefaultButton()) {
        b->Click();
        return true;
      }
      return false;
    }
    case Key::Escape:
      if (Button* b = CancelButton()) {
        b->Click();
        return true;
      }
      return false;
    case Key::Left:
    case Key::Up:
    case Key::Right:
    case Key::Down:
      if (focused && focused->Kind() == ControlKind::RadioItem) {
        static_cast<RadioGroup*>(focused->Parent())->Step(key == Key::Left || key == Key::Up ? -1 : 1);
        return true;
      }
      return false;
  }
  return false;
}

bool Form::DialogChar(char16_t ch, bool alt) {
  if (closed_ || ch == 0) return false;
  Control* focused = FocusedControl();
  // A plain letter typed into the memo is the memo's own, not an accelerator.
  if (!alt && focused && focused->Kind() == ControlKind::Memo) return false;
  char16_t up = (ch >= u'a' && ch <= u'z') ? static_cast<char16_t>(ch - u'a' + u'A') : ch;
  Control* target = FindInTabOrder(*this, [up](const Control& k) {
    return (k.Kind() == ControlKind::Button || k.Kind() == ControlKind::RadioGroup) && k.Accelerator() == up;
  });
  if (!target) return false;
  if (target->Kind() == ControlKind::Button) {
    static_cast<Button*>(target)->Click();
  } else {
    target->SetFocus();
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Application

Application& Application::Instance() {
  static Application app;
  return app;
}

void Application::Initialize() { native::Initialize(*this); }

void Application::SetTitle(std::u16string title) {
  title_ = std::move(title);
  native::TitleChanged(*this);
}

std::u16string Application::ExeName() const {
  return exeName_.empty() ? platform::ExecutablePath() : exeName_;
}

void Application::Adopt(std::unique_ptr<Form> form) {
  if (!mainForm_) mainForm_ = form.get();
  forms_.push_back(std::move(form));
}

int Application::Run() {
  if (!mainForm_) return 0;
  mainForm_->Show();
  return native::RunLoop(*mainForm_);
}

void Application::FreeForms() {
  mainForm_ = nullptr;
  while (!forms_.empty()) forms_.pop_back();
}

}  // namespace quorrin::forms
