// The main window driven without a screen: settings file, OK, Cancel, closing, labels, layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "flip/flip.h"
#include "flip/job.h"
#include "flip/host_lines.h"
#include "platform/forms/headless.h"
#include "platform/system.h"

namespace quorrin {
namespace {

namespace fs = std::filesystem;

const std::string kBom = "\xEF\xBB\xBF";

// Two texts with base point 0 (lower left) among other entities, as the host writes them: each
// text's direction is its length (style 1 is 3 wide with no gap: 4.5 for ABC, 6 for 文字).
const std::string kExchange = kBom +
                              "lg0\r\nly0\r\nlc1\r\nlt1\r\ncn1\r\ncc0\r\n"
                              "ch 10 20 4.5 0 \"ABC\r\n"
                              "0 0 100 0\r\n"
                              "ch 0 0 0 6 \"\xE6\x96\x87\xE5\xAD\x97\r\n";

fs::path MakeTempDir() {
  std::random_device rd;
  for (;;) {
    fs::path p = fs::temp_directory_path() / ("quorrin-form1-" + std::to_string(rd()));
    if (fs::create_directory(p)) return p;
  }
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

std::optional<std::string> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Utf16LeWithMark(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// What OK must leave in the exchange file: the same input read, flipped and written by the library,
// then the host's notice of how many texts changed.
std::string ReferenceOutput(const std::string& input, int32_t stp) {
  fs::path dir = MakeTempDir();
  fs::path file = dir / "JWC_TEMP.TXT";
  WriteBytes(file, input);
  TJGdata jg;
  jg.OpenTempFile(file.u16string());
  jg.S_Init();
  const int32_t changed = FlipAllTexts(jg, stp);
  EmitSelection(jg);
  jg.SendMem(u"h#" + HostNotice(stp, -1, changed, jg.EntTextN - changed));
  jg.SaveTempFile(file.u16string());
  std::string out = ReadBytes(file).value_or("");
  fs::remove_all(dir);
  return out;
}

class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    forms::Application::Instance().SetExeName((dir_ / "Quorrin.exe").u16string());
  }
  void TearDown() override {
    form_.reset();
    platform::SetWriteLimitForTesting(-1);
    platform::SetReadLimitForTesting(-1);
    forms::Application::Instance().SetExeName(u"");
    fs::remove_all(dir_);
  }

  fs::path Dat() const { return dir_ / "Quorrin.dat"; }
  fs::path Temp() const { return dir_ / "JWC_TEMP.TXT"; }

  TForm1& ShowForm() {
    form_ = std::make_unique<TForm1>();
    form_->Show();
    return *form_;
  }

  fs::path dir_;
  std::unique_ptr<TForm1> form_;
};

TEST_F(Form1Test, FirstRunOpensAt50x50WithLeftRightSelectedAndCountsTheTexts) {
  WriteBytes(Temp(), kExchange);
  TForm1& f = ShowForm();
  EXPECT_EQ(f.Left(), 50);
  EXPECT_EQ(f.Top(), 50);
  EXPECT_EQ(f.RadioGroup1.ItemIndex(), 0);
  EXPECT_EQ(f.DatFile, Dat().u16string());
  EXPECT_EQ(AppDir, (dir_ / "").u16string());
  EXPECT_FALSE(f.OKflag);
  ASSERT_TRUE(f.JG);
  EXPECT_EQ(f.LabelM.Caption(), u"文字：2");
  // The count is painted at once, not left for the message loop.
  EXPECT_EQ(forms::headless::PaintedCaptions(f.LabelM), std::vector<std::u16string>{u"文字：2"});
}

TEST_F(Form1Test, SettingsFileGivesPositionAndFlipType) {
  struct Row {
    const char* name;
    std::string bytes;
    int32_t left, top, item;
  };
  const std::vector<Row> rows = {
      {"three lines", kBom + "300\r\n200\r\n2\r\n", 300, 200, 2},
      {"one line", "300", 300, 50, 0},
      {"type above 2 selects the last item", "50\r\n50\r\n7\r\n", 50, 50, 2},
      {"type below -1 selects nothing", "50\r\n50\r\n-5\r\n", 50, 50, -1},
      {"leading blank, trailing blank, hex", " 40\r\n40 \r\n$1\r\n", 40, 0, 1},
      {"hex left, letters, fraction", "$20\nabc\n1.5\n", 32, 0, 0},
      {"lone CR line breaks", "7\r8\r1", 7, 8, 1},
      {"empty lines read 0", "\r\n\r\n\r\n", 0, 0, 0},
      {"empty file keeps the defaults", "", 50, 50, 0},
      {"UTF-16 with its mark", Utf16LeWithMark(u"12\r\n3\r\n1"), 12, 3, 1},
      {"further lines ignored", "1\r\n2\r\n1\r\n99\r\n", 1, 2, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    WriteBytes(Dat(), r.bytes);
    TForm1& f = ShowForm();
    EXPECT_EQ(f.Left(), r.left);
    EXPECT_EQ(f.Top(), r.top);
    EXPECT_EQ(f.RadioGroup1.ItemIndex(), r.item);
    form_.reset();
  }
}

TEST_F(Form1Test, OkFlipsWritesTheExchangeFileAndStoresTheNewPosition) {
  WriteBytes(Temp(), kExchange);
  WriteBytes(Dat(), "300\r\n200\r\n1\r\n");
  TForm1& f = ShowForm();
  f.RadioGroup1.SetItemIndex(0);
  f.MoveTo(120, 80);
  f.Button1.Click();

  std::string out = ReadBytes(Temp()).value_or("");
  EXPECT_EQ(out, ReferenceOutput(kExchange, 0));
  EXPECT_EQ(out.rfind(kBom + "hd\r\n", 0), 0u) << out;
  EXPECT_NE(out.find("\r\ncc2\r\n"), std::string::npos) << "left-right turns lower left into lower right";
  EXPECT_EQ(ReadBytes(Dat()), kBom + "120\r\n80\r\n0\r\n");
  EXPECT_FALSE(f.JG) << "the container is freed on close";
  EXPECT_TRUE(f.Closed());
}

TEST_F(Form1Test, OkStoresTheClampedTypeAndNoSelectionChangesNoBasePoint) {
  struct Row {
    const char* stored;
    int32_t flip;
    const char* datAfter;
  };
  for (Row r : {Row{"7", 2, "50\r\n50\r\n2\r\n"}, Row{"-5", -1, "50\r\n50\r\n-1\r\n"}}) {
    SCOPED_TRACE(r.stored);
    WriteBytes(Temp(), kExchange);
    WriteBytes(Dat(), std::string("50\r\n50\r\n") + r.stored + "\r\n");
    TForm1& f = ShowForm();
    f.Button1.Click();
    EXPECT_EQ(f.stp, r.flip);
    EXPECT_EQ(ReadBytes(Dat()), kBom + r.datAfter);
    std::string out = ReadBytes(Temp()).value_or("");
    EXPECT_EQ(out, ReferenceOutput(kExchange, r.flip));
    if (r.flip == -1) {
      // Still rewritten, headed by "hd", but every base point stays lower left.
      EXPECT_EQ(out.rfind(kBom + "hd\r\n", 0), 0u) << out;
      EXPECT_EQ(out.find("\r\ncc"), out.rfind("\r\ncc")) << out;
      EXPECT_NE(out.find("\r\ncc0\r\n"), std::string::npos) << out;
    }
    form_.reset();
  }
}

TEST_F(Form1Test, EveryWayOfClosingButOkLeavesBothFilesAsTheyWere) {
  const std::string dat = "300\r\n200\r\n2\r\n";
  struct Row {
    const char* how;
    void (*close)(TForm1&);
  };
  const std::vector<Row> rows = {
      {"Cancel button", [](TForm1& f) { f.Button2.Click(); }},
      {"Esc", [](TForm1& f) { EXPECT_TRUE(f.DialogKey(forms::Key::Escape, false)); }},
      {"Alt+N", [](TForm1& f) { EXPECT_TRUE(f.DialogChar(u'n', true)); }},
      {"title bar, system menu or Alt+F4", [](TForm1& f) { f.Close(); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.how);
    WriteBytes(Temp(), kExchange);
    WriteBytes(Dat(), dat);
    TForm1& f = ShowForm();
    f.RadioGroup1.SetItemIndex(0);
    f.MoveTo(10, 10);
    r.close(f);
    EXPECT_TRUE(f.Closed());
    EXPECT_FALSE(f.OKflag);
    EXPECT_FALSE(f.JG);
    EXPECT_EQ(ReadBytes(Temp()), kExchange);
    EXPECT_EQ(ReadBytes(Dat()), dat);
    form_.reset();
  }
}

TEST_F(Form1Test, EnterAndAltYPressOk) {
  for (bool enter : {true, false}) {
    WriteBytes(Temp(), kExchange);
    fs::remove(Dat());
    TForm1& f = ShowForm();
    EXPECT_TRUE(enter ? f.DialogKey(forms::Key::Return, false) : f.DialogChar(u'y', true));
    EXPECT_TRUE(f.OKflag);
    EXPECT_EQ(ReadBytes(Dat()), kBom + "50\r\n50\r\n0\r\n");
    EXPECT_EQ(ReadBytes(Temp()), ReferenceOutput(kExchange, 0));
    form_.reset();
  }
}

TEST_F(Form1Test, LabelShowsProgressThenFileGeneration) {
  WriteBytes(Temp(), kExchange);
  TForm1& f = ShowForm();
  f.Button1.Click();
  EXPECT_EQ(forms::headless::PaintedCaptions(f.LabelM),
            (std::vector<std::u16string>{u"文字：2", u"文字データ処理中(1／2)", u"文字データ処理中(2／2)",
                                         u"ファイル生成中です"}));
}

// Esc held while OK writes the selection abandons it: the host is left only "hq", which keeps its
// drawing as it was; the settings are stored as after any OK.
TEST_F(Form1Test, EscWhileOkWritesLeavesTheHostOnlyHq) {
  WriteBytes(Temp(), kBom + "lg3\r\nly2\r\n" + kExchange.substr(kBom.size()));
  TForm1& f = ShowForm();
  f.MoveTo(70, 60);
  platform::SetEscProbe([] { return true; });
  f.Button1.Click();
  platform::SetEscProbe(nullptr);
  EXPECT_EQ(ReadBytes(Temp()), "hq\r\n");
  EXPECT_EQ(ReadBytes(Dat()), kBom + "70\r\n60\r\n0\r\n");
  EXPECT_EQ(forms::headless::PaintedCaptions(f.LabelM).back(), u"ファイル生成中です");
}

TEST_F(Form1Test, ExchangeFileIsTakenFromTheProgramsFolderNotTheWorkingFolder) {
  fs::path elsewhere = MakeTempDir();
  WriteBytes(elsewhere / "JWC_TEMP.TXT", kExchange);
  fs::path before = fs::current_path();
  fs::current_path(elsewhere);
  TForm1& f = ShowForm();
  EXPECT_EQ(f.LabelM.Caption(), u"文字：0");
  // OK on an empty container still writes the program's own exchange file, and nothing elsewhere.
  f.Button1.Click();
  fs::current_path(before);
  EXPECT_EQ(ReadBytes(Temp()), ReferenceOutput("", 0));
  EXPECT_EQ(ReadBytes(elsewhere / "JWC_TEMP.TXT"), kExchange);
  fs::remove_all(elsewhere);
}

TEST_F(Form1Test, SettingsThatCannotBeWrittenLeaveNoSettingsFile) {
  WriteBytes(Temp(), kExchange);
  WriteBytes(Dat(), "300\r\n200\r\n2\r\n");
  TForm1& f = ShowForm();
  platform::SetWriteLimitForTesting(2);
  f.Button1.Click();
  EXPECT_FALSE(fs::exists(Dat()));
  EXPECT_TRUE(f.Closed());
}

// A selection the tool could not read (another program held the file, or the disk failed) gets no
// answer: "hd" alone would make the host erase everything it handed over. OK still stores the
// settings; an empty exchange file that reads fine is still answered.
TEST_F(Form1Test, OkLeavesAnExchangeFileThatCouldNotBeReadAsTheHostWroteIt) {
  WriteBytes(Temp(), kExchange);
  platform::SetReadLimitForTesting(10);
  TForm1& f = ShowForm();
  platform::SetReadLimitForTesting(-1);
  EXPECT_EQ(f.LabelM.Caption(), u"文字：0");
  f.MoveTo(70, 60);
  f.Button1.Click();
  EXPECT_TRUE(f.Closed());
  EXPECT_EQ(ReadBytes(Temp()), kExchange);
  EXPECT_EQ(ReadBytes(Dat()), kBom + "70\r\n60\r\n0\r\n");
  form_.reset();

  WriteBytes(Temp(), "");
  ShowForm().Button1.Click();
  EXPECT_EQ(ReadBytes(Temp()), ReferenceOutput("", 0));
}

TEST_F(Form1Test, LayoutMatchesTheDesign) {
  TForm1 f;
  struct Row {
    const char* name;
    const forms::Control& c;
    int32_t left, top, width, height;
  };
  const std::vector<Row> rows = {
      {"form client", f, 0, 0, 453, 206},      {"Panel1", f.Panel1, 0, 0, 453, 165},
      {"Panel2", f.Panel2, 0, 165, 453, 41},   {"Button1", f.Button1, 4, 4, 85, 35},
      {"Button2", f.Button2, 100, 4, 130, 35}, {"RadioGroup1", f.RadioGroup1, 8, 5, 222, 137},
      {"Memo1", f.Memo1, 236, 5, 209, 137},    {"LabelM", f.LabelM, 1, 148, 451, 16},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.c.Left(), r.left);
    EXPECT_EQ(r.c.Top(), r.top);
    EXPECT_EQ(r.c.Width(), r.width);
    EXPECT_EQ(r.c.Height(), r.height);
  }
  EXPECT_EQ(f.Caption(), u"Quorrin－文字基点の反転");
  EXPECT_EQ(f.GetBorderStyle(), forms::BorderStyle::Single);
  EXPECT_TRUE(f.GetBorderIcons().systemMenu && f.GetBorderIcons().minimize);
  EXPECT_FALSE(f.GetBorderIcons().maximize || f.GetBorderIcons().help);
  EXPECT_EQ(f.GetFont(), (forms::Font{u"Tahoma", 13}));
  const std::vector<const forms::Control*> green = {&f, &f.Panel1, &f.Panel2, &f.LabelM, &f.RadioGroup1};
  for (const forms::Control* c : green) {
    EXPECT_EQ(c->EffectiveColor(), (forms::Color{192, 220, 192}));
  }
  EXPECT_EQ(f.Memo1.EffectiveColor(), (forms::Color{187, 235, 244}));
  EXPECT_EQ(f.Button1.Caption(), u"ＯＫ (&Y)");
  EXPECT_EQ(f.Button2.Caption(), u"キャンセル (&N)");
  EXPECT_EQ(f.RadioGroup1.Caption(), u"変更タイプ(&E)");
  EXPECT_EQ(f.RadioGroup1.Items(), (std::vector<std::u16string>{u"左右反転", u"上下反転", u"上下左右反転"}));
  EXPECT_EQ(f.RadioGroup1.ItemIndex(), 0);
  EXPECT_EQ(f.LabelM.Caption(), u"LabelM");
  EXPECT_EQ(f.LabelM.Alignment(), forms::TextAlign::Center);
  EXPECT_TRUE(f.Button1.IsDefault());
  EXPECT_TRUE(f.Button2.IsCancel());
  EXPECT_EQ(f.TabSequence(), (std::vector<forms::Control*>{f.RadioGroup1.ItemControls()[0].get(), &f.Button1,
                                                            &f.Button2}));
}

TEST_F(Form1Test, MemoHoldsTheFortyInstructionLines) {
  TForm1 f;
  const auto& lines = f.Memo1.Lines();
  ASSERT_EQ(lines.size(), 40u);
  const std::vector<int> indented = {2,  4,  6,  8,  9,  10, 11, 13, 16, 17, 18, 19, 21, 22, 23, 24, 26,
                                     27, 28, 29, 30, 33, 34, 35, 36, 37, 38, 39, 40};
  for (int n = 1; n <= 40; ++n) {
    bool starts = !lines[n - 1].empty() && lines[n - 1][0] == u'\u3000';
    bool listed = std::find(indented.begin(), indented.end(), n) != indented.end();
    EXPECT_EQ(starts && lines[n - 1] != u"\u3000\u3000", listed) << "line " << n;
  }
  EXPECT_EQ(lines[13], u"");
  EXPECT_EQ(lines[30], u"\u3000\u3000");
  EXPECT_EQ(lines[0], u"○選択した文字要素の");
  EXPECT_EQ(lines[6], u"※Jw_cadで反転移動/複写");
  EXPECT_EQ(lines[39], u"\u3000場合があります。");
  EXPECT_FALSE(f.Memo1.TabStop());
}

}  // namespace
}  // namespace quorrin

namespace quorrin {
namespace {

// What the window tells the user, in its label and through the host's: protected texts are counted
// before OK and in the host's notice after it; mirrored texts, which the host cannot take back, are
// named before OK, and OK then leaves the host only its error line.
TEST_F(Form1Test, LabelAndHostNoticeSayWhatOkChangesOrWhyItCannot) {
  struct Row {
    const char* what;
    std::string exchange;
    std::u16string label;
    std::u16string lastLine;  // of the exchange file after OK
    bool only;                // the file holds nothing but that line
  };
  const std::string head = "hq\r\nhs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\nlg0\r\nly0\r\n#\r\nbz\r\n#\r\n";
  const Row rows[] = {
      {"every text protected",
       head + "cn0 3 3 0 1\r\ncc0\r\nch 0 0 4.5 0 \"ABC\r\nch 0 9 4.5 0 \"DEF\r\n#\r\nlg0 11\r\nly0 31\r\n",
       u"文字：2（保護された 2 個は変更しません）",
       u"h#Quorrin 左右反転: 0 個の文字の基点を変更（保護された 2 個は変更しません）", false},
      {"one of three at the centre",
       head + "cn0 3 3 0 1\r\ncc0\r\nch 0 0 4.5 0 \"ABC\r\nch 0 9 4.5 0 \"DEF\r\ncc4\r\nch 0 20 4.5 0 \"GHI\r\n",
       u"文字：3", u"h#Quorrin 左右反転: 2 個の文字の基点を変更（1 個はそのまま）", false},
      {"a mirrored text",
       head + "cn0 -3 3 0 1\r\ncc0\r\nch 0 0 4.5 0 \"ABC\r\ncn0 3 3 0 1\r\nch 0 9 4.5 0 \"DEF\r\n", u"文字：2（鏡像の文字 1 個: Jw_cad に戻せないので変更できません）",
       u"heQuorrin: 鏡像（反転）の文字が 1 個あります。Jw_cad は外部変形から鏡像の文字を受け取れないので、"
       u"図面は変えません。その文字を範囲から外してください",
       true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    WriteBytes(Temp(), r.exchange);
    fs::remove(Dat());
    TForm1& f = ShowForm();
    EXPECT_EQ(f.LabelM.Caption(), r.label);
    f.Button1.Click();
    const std::u16string out = platform::AnsiToUtf16(ReadBytes(Temp()).value_or(""));
    const std::u16string last = r.lastLine + u"\r\n";
    if (r.only) {
      EXPECT_EQ(out, last);
    } else {
      EXPECT_EQ(out.rfind(u"hd\r\n", 0), 0u) << platform::ToUtf8(out);
      ASSERT_GE(out.size(), last.size());
      EXPECT_EQ(out.substr(out.size() - last.size()), last) << platform::ToUtf8(out);
    }
    form_.reset();
  }
}

}  // namespace
}  // namespace quorrin
