// The window toolkit's portable behaviour: alignment, radio selection, tab order, dialog keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/forms/headless.h"

namespace quorrin::forms {
namespace {

// A small dialog: a bordered panel filling the form over a bottom strip with OK and Cancel.
struct Dialog : Form {
  Panel body{*this};
  Panel strip{*this};
  Button ok{strip};
  Button cancel{strip};
  RadioGroup group{body};
  Memo memo{body};
  Label status{body};
  std::vector<std::string> clicks;

  Dialog() {
    SetBounds(0, 0, 300, 200);
    strip.SetBounds(0, 0, 300, 40);
    strip.SetAlign(Align::Bottom);
    body.SetAlign(Align::Client);
    ok.SetCaption(u"&OK");
    ok.SetDefault(true);
    ok.onClick = [this] { clicks.push_back("ok"); };
    cancel.SetCaption(u"&Cancel");
    cancel.SetCancel(true);
    cancel.onClick = [this] { clicks.push_back("cancel"); };
    group.SetBounds(5, 5, 100, 100);
    group.SetCaption(u"&Type");
    group.SetItems({u"a", u"b", u"c"});
    memo.SetTabStop(false);
    status.SetBounds(0, 0, 10, 20);
    status.SetAlign(Align::Bottom);
  }
};

TEST(Forms, AlignedChildrenShareTheClientAreaInsideBorders) {
  Dialog d;
  EXPECT_EQ((std::vector<int>{d.strip.Left(), d.strip.Top(), d.strip.Width(), d.strip.Height()}),
            (std::vector<int>{0, 160, 300, 40}));
  EXPECT_EQ((std::vector<int>{d.body.Left(), d.body.Top(), d.body.Width(), d.body.Height()}),
            (std::vector<int>{0, 0, 300, 160}));
  // The label sits inside the body's 1-pixel border.
  EXPECT_EQ((std::vector<int>{d.status.Left(), d.status.Top(), d.status.Width(), d.status.Height()}),
            (std::vector<int>{1, 139, 298, 20}));
  // A new client size lays everything out again.
  d.SetClientSize(400, 100);
  EXPECT_EQ(d.strip.Top(), 60);
  EXPECT_EQ(d.status.Width(), 398);
  EXPECT_EQ(d.status.Top(), 39);
  d.body.SetBevel(false);
  EXPECT_EQ(d.status.Left(), 0);
  EXPECT_EQ(d.status.Top(), 40);
}

TEST(Forms, ItemIndexIsClampedAndOnlyTheSelectedItemIsATabStop) {
  Dialog d;
  struct Row {
    int32_t set, expected;
  };
  for (Row r : {Row{1, 1}, Row{-1, -1}, Row{-7, -1}, Row{3, 2}, Row{100, 2}, Row{0, 0}}) {
    d.group.SetItemIndex(r.set);
    EXPECT_EQ(d.group.ItemIndex(), r.expected) << r.set;
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(d.group.ItemControls()[i]->Checked(), i == r.expected);
      EXPECT_EQ(d.group.ItemControls()[i]->TabStop(), i == r.expected);
    }
  }
}

TEST(Forms, AcceleratorIsTheLetterAfterASingleAmpersand) {
  Dialog d;
  struct Row {
    std::u16string caption;
    char16_t expected;
  };
  for (const Row& r : {Row{u"OK (&Y)", u'Y'}, Row{u"&no", u'N'}, Row{u"a && b", 0}, Row{u"a && &b", u'B'},
                       Row{u"plain", 0}, Row{u"trailing&", 0}}) {
    d.ok.SetCaption(r.caption);
    EXPECT_EQ(d.ok.Accelerator(), r.expected) << std::string(r.caption.begin(), r.caption.end());
  }
}

TEST(Forms, TabWalksTheTabStopsInOrderAndSkipsAGroupWithoutSelection) {
  Dialog d;
  d.group.SetItemIndex(1);
  d.Show();
  Control* item1 = d.group.ItemControls()[1].get();
  EXPECT_EQ(d.TabSequence(), (std::vector<Control*>{item1, &d.ok, &d.cancel}));
  EXPECT_EQ(d.FocusedControl(), item1);
  d.DialogKey(Key::Tab, false);
  EXPECT_EQ(d.FocusedControl(), &d.ok);
  d.DialogKey(Key::Tab, false);
  d.DialogKey(Key::Tab, false);
  EXPECT_EQ(d.FocusedControl(), item1);
  d.DialogKey(Key::Tab, true);
  EXPECT_EQ(d.FocusedControl(), &d.cancel);

  // Tab order, not creation order, decides.
  d.ok.SetTabOrder(2);
  EXPECT_EQ(d.TabSequence(), (std::vector<Control*>{item1, &d.cancel, &d.ok}));

  d.group.SetItemIndex(-1);
  EXPECT_EQ(d.TabSequence(), (std::vector<Control*>{&d.cancel, &d.ok}));
}

TEST(Forms, EnterPressesTheFocusedButtonElseTheDefaultAndEscTheCancelButton) {
  Dialog d;
  d.group.SetItemIndex(0);
  d.Show();
  EXPECT_TRUE(d.DialogKey(Key::Return, false));
  d.cancel.SetFocus();
  EXPECT_TRUE(d.DialogKey(Key::Return, false));
  d.ok.SetFocus();
  EXPECT_TRUE(d.DialogKey(Key::Escape, false));
  EXPECT_EQ(d.clicks, (std::vector<std::string>{"ok", "cancel", "cancel"}));

  d.ok.SetDefault(false);
  d.cancel.SetCancel(false);
  d.group.SetFocus();
  EXPECT_FALSE(d.DialogKey(Key::Return, false));
  EXPECT_FALSE(d.DialogKey(Key::Escape, false));
  EXPECT_EQ(d.clicks.size(), 3u);
}

TEST(Forms, ArrowsStepThroughTheGroupAndWrap) {
  Dialog d;
  d.group.SetItemIndex(0);
  d.Show();
  d.DialogKey(Key::Down, false);
  EXPECT_EQ(d.group.ItemIndex(), 1);
  d.DialogKey(Key::Right, false);
  EXPECT_EQ(d.group.ItemIndex(), 2);
  d.DialogKey(Key::Down, false);
  EXPECT_EQ(d.group.ItemIndex(), 0);
  d.DialogKey(Key::Up, false);
  EXPECT_EQ(d.group.ItemIndex(), 2);
  EXPECT_EQ(d.FocusedControl(), d.group.ItemControls()[2].get());
  // Away from the group the arrows are not the dialog's.
  d.ok.SetFocus();
  EXPECT_FALSE(d.DialogKey(Key::Down, false));
  EXPECT_EQ(d.group.ItemIndex(), 2);
}

TEST(Forms, AcceleratorsPressButtonsAndFocusTheGroup) {
  Dialog d;
  d.group.SetItemIndex(-1);
  d.Show();
  // A group with nothing selected, reached by its accelerator, selects its first item.
  EXPECT_TRUE(d.DialogChar(u't', true));
  EXPECT_EQ(d.group.ItemIndex(), 0);
  EXPECT_EQ(d.FocusedControl(), d.group.ItemControls()[0].get());
  EXPECT_TRUE(d.DialogChar(u'c', true));
  EXPECT_TRUE(d.DialogChar(u'O', false));
  EXPECT_FALSE(d.DialogChar(u'z', true));
  // A plain letter typed into the memo stays there.
  d.memo.SetFocus();
  EXPECT_FALSE(d.DialogChar(u'o', false));
  EXPECT_TRUE(d.DialogChar(u'o', true));
  EXPECT_EQ(d.clicks, (std::vector<std::string>{"cancel", "ok", "ok"}));
}

TEST(Forms, ShowRaisesOnShowBeforeTheWindowIsVisibleAndCloseRaisesOnCloseOnce) {
  Dialog d;
  std::vector<std::string> events;
  d.onShow = [&] { events.push_back(d.Visible() ? "show:visible" : "show:hidden"); };
  d.onClose = [&] { events.push_back("close"); };
  d.Show();
  d.Show();
  EXPECT_TRUE(d.Visible());
  d.Close();
  d.Close();
  EXPECT_EQ(events, (std::vector<std::string>{"show:hidden", "close"}));
  EXPECT_FALSE(d.Visible());
  EXPECT_TRUE(d.Closed());
  // A closed form takes no more keys.
  EXPECT_FALSE(d.DialogKey(Key::Return, false));
  EXPECT_TRUE(d.clicks.empty());
}

TEST(Forms, RepaintRecordsTheCaptionShownAtThatMoment) {
  Dialog d;
  d.status.SetCaption(u"one");
  d.status.Repaint();
  d.status.SetCaption(u"two");
  d.status.SetCaption(u"three");
  d.status.Repaint();
  EXPECT_EQ(headless::PaintedCaptions(d.status), (std::vector<std::u16string>{u"one", u"three"}));
  headless::ForgetPaints(d.status);
}

TEST(Forms, ColourIsInheritedUntilAControlSetsItsOwn) {
  Dialog d;
  d.SetColor(Color{1, 2, 3});
  d.memo.SetColor(Color{4, 5, 6});
  EXPECT_EQ(d.status.EffectiveColor(), (Color{1, 2, 3}));
  EXPECT_EQ(d.memo.EffectiveColor(), (Color{4, 5, 6}));
  d.memo.ParentColor();
  EXPECT_EQ(d.memo.EffectiveColor(), (Color{1, 2, 3}));
}

}  // namespace
}  // namespace quorrin::forms
