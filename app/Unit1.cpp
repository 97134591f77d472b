// Unit1: the main window, its settings file and the work done when it closes after OK.
#include "app/Unit1.h"

#include <new>
#include <vector>

#include "flip/flip.h"
#include "flip/job.h"
#include "platform/system.h"
#include "platform/textfile.h"
#include "util/MyFunc.h"

namespace quorrin {

std::u16string AppDir;
TForm1* Form1 = nullptr;

namespace {

const forms::Color kGreen{192, 220, 192};
const forms::Color kMemoBlue{187, 235, 244};

// The instructions, one entry per memo line (U+3000 is the ideographic space that indents them).
const std::vector<std::u16string>& MemoLines() {
  static const std::vector<std::u16string> lines = {
      u"○選択した文字要素の",
      u"\u3000基点を変更します",
      u"○あくまでも、文字要素に",
      u"\u3000とっての基点反転です",
      u"※見た目の反転では",
      u"\u3000ありません",
      u"※Jw_cadで反転移動/複写",
      u"\u3000を行った際、文字の傾きに",
      u"\u3000よって基点反転する状態",
      u"\u3000は異なってきますので",
      u"\u3000注意して下さい",
      u"○特殊文字、制御文字、",
      u"\u3000埋込文字等には未対応です",
      u"",
      u"○左右反転",
      u"\u3000基点を下記のように変更",
      u"\u3000左下←→右下",
      u"\u3000左中←→右中",
      u"\u3000左上←→右上",
      u"○上下反転",
      u"\u3000基点を下記のように変更",
      u"\u3000左下←→左上",
      u"\u3000中下←→中上",
      u"\u3000右下←→右上",
      u"○上下左右反転",
      u"\u3000基点を下記のように変更",
      u"\u3000左下←→右上",
      u"\u3000中下←→中上",
      u"\u3000右下←→左上",
      u"\u3000左中←→右中",
      u"\u3000\u3000",
      u"◆ブロック図形内のもの",
      u"\u3000は処理出来ませんので",
      u"\u3000御注意下さい。",
      u"\u3000ブロック編集内で行う",
      u"\u3000場合には、本ソフトを",
      u"\u3000Jw_cadのインストール・",
      u"\u3000フォルダに配置して",
      u"\u3000実行を行う必要がある",
      u"\u3000場合があります。",
  };
  return lines;
}

// The window itself, not rescaled for the screen's DPI: its client area is 453 x 206.
forms::FormArgs WindowDesign() {
  return {.caption = u"Quorrin\uFF0D文字基点の反転",
          .bounds = {0, 0, 453, 206},
          .borderStyle = forms::BorderStyle::Single,
          .borderIcons = {.systemMenu = true, .minimize = true, .maximize = false, .help = false},
          .font = {u"Tahoma", 13},
          .color = kGreen,
          .iconResource = u"MAINICON"};
}

std::u16string TempFilePath() { return AppDir + u"JWC_TEMP.TXT"; }

// What the label adds to the count of texts when OK cannot change all of them: mirrored texts stop
// the run, protected ones are left as they are.
std::u16string CountNote(const TJGdata& jg) {
  if (const int32_t mirrored = MirroredTextCount(jg); mirrored > 0)
    return u"（鏡像の文字 " + IntToText(mirrored) + u" 個: Jw_cad に戻せないので変更できません）";
  if (const int32_t protectedTexts = ProtectedTextCount(jg); protectedTexts > 0)
    return u"（保護された " + IntToText(protectedTexts) + u" 個は変更しません）";
  return u"";
}

}  // namespace

TForm1::TForm1()
    : forms::Form(WindowDesign()),
      Panel1(*this, {.bounds = {0, 0, 453, 165}, .align = forms::Align::Client, .color = kGreen, .tabOrder = 0}),
      Panel2(*this, {.bounds = {0, 0, 453, 41}, .align = forms::Align::Bottom, .color = kGreen, .tabOrder = 1}),
      Button1(Panel2, {.bounds = {4, 4, 85, 35},
                       .caption = u"ＯＫ (&Y)",
                       .isDefault = true,
                       .tabOrder = 0,
                       .onClick = [this] { Button1Click(); }}),
      Button2(Panel2, {.bounds = {100, 4, 130, 35},
                       .caption = u"キャンセル (&N)",
                       .isCancel = true,
                       .tabOrder = 1,
                       .onClick = [this] { Button2Click(); }}),
      LabelM(Panel1, {.bounds = {0, 0, 451, 16},
                      .align = forms::Align::Bottom,
                      .alignment = forms::TextAlign::Center,
                      .caption = u"LabelM",
                      .tabOrder = 2}),
      RadioGroup1(Panel1, {.bounds = {8, 5, 222, 137},
                           .caption = u"変更タイプ(&E)",
                           .items = {u"左右反転", u"上下反転", u"上下左右反転"},
                           .itemIndex = 0,
                           .tabOrder = 0}),
      Memo1(Panel1,
            {.bounds = {236, 5, 209, 137}, .lines = MemoLines(), .color = kMemoBlue, .tabStop = false, .tabOrder = 1}) {
  onShow = [this] { FormShow(); };
  onClose = [this] { FormClose(); };
}

TForm1::~TForm1() = default;

void TForm1::FormShow() {
  const std::u16string exe = forms::Application::Instance().ExeName();
  AppDir = platform::ExtractFilePath(exe);
  DatFile = platform::ChangeFileExt(exe, u".dat");
  OpenDatFile();
  MoveTo(Fmx, Fmy);
  LabelM.SetCaption(u"");
  OKflag = false;
  LoadSelection();
  RadioGroup1.SetItemIndex(stp);
  LabelM.SetCaption(u"文字：" + IntToText(JG->EntTextN) + CountNote(*JG));
  LabelM.Repaint();
}

void TForm1::LoadSelection() {
  JG = std::make_unique<TJGdata>();
  // The host writes the file beside the program; the working folder plays no part.
  try {
    TempUnread = !JG->OpenTempFile(TempFilePath()) && FileThere(TempFilePath());
  } catch (const std::bad_alloc&) {
    // A selection too large for the memory left is one OK cannot answer: the host's file stays as
    // it is. The container starts again from nothing, with all of the memory it held.
    TempUnread = true;
    JG.reset();
    JG = std::make_unique<TJGdata>();
  }
  JG->S_Init();
}

void TForm1::Button1Click() {
  stp = RadioGroup1.ItemIndex();
  OKflag = true;
  Close();
}

void TForm1::Button2Click() {
  OKflag = false;
  Close();
}

void TForm1::FormClose() {
  if (OKflag && JG) {
    // A selection that could not be read (another program held the file) gets no answer: "hd" with
    // nothing after it would make the host erase everything it handed over. The file stays as the
    // host wrote it, as after Cancel.
    if (!TempUnread) RunGaibuProc();
    Fmx = Left();
    Fmy = Top();
    SaveDatFile();
  }
  JG.reset();
}

void TForm1::OpenDatFile() {
  Fmx = 50;
  Fmy = 50;
  stp = 0;
  if (!FileThere(DatFile)) return;
  std::vector<std::u16string> lines;
  platform::TextEncoding used{};
  if (!platform::LoadTextLines(DatFile, lines, used)) return;
  if (lines.size() > 0) Fmx = TextToInt(lines[0]);
  if (lines.size() > 1) Fmy = TextToInt(lines[1]);
  if (lines.size() > 2) stp = TextToInt(lines[2]);
}

void TForm1::SaveDatFile() {
  const std::vector<std::u16string> lines = {IntToText(Fmx), IntToText(Fmy), IntToText(stp)};
  if (!platform::SaveTextLines(DatFile, lines, platform::SaveEncoding::Utf8Bom)) {
    // A settings file that might be half written is worse than none: the next run takes defaults.
    if (FileThere(DatFile)) DeleteFileQuiet(DatFile);
  }
}

void TForm1::RunGaibuProc() {
  JobRequest request;
  request.task = JobTask::Flip;
  request.flipType = stp;
  // The file is the host's own: where its length of a text differs from the model's, its length wins.
  request.rule = SpanRule::HostWhereItDiffers;
  // A mirrored text handed back would come in unmirrored and resized while "hd" deletes the
  // original: the host is told why nothing changes, and nothing else.
  request.refuseMirrored = true;
  // The host shows the notice in its label, as after the batch files without a window.
  request.hostNotice = true;
  // Esc during the output leaves the host only "hq".
  request.escAbandons = true;
  // The message loop is blocked until the file is written, so the label is painted by hand.
  request.onText = [this](int32_t i, int32_t n) {
    LabelM.SetCaption(u"文字データ処理中(" + IntToText(i) + u"\uFF0F" + IntToText(n) + u")");
    LabelM.Repaint();
  };
  request.onWrite = [this] {
    LabelM.SetCaption(u"ファイル生成中です");
    LabelM.Repaint();
  };
  const JobResult result = RunJob(*JG, request, JobTarget::File(TempFilePath()));
  // An answer that could not be written must not leave the host a file to read back as one; out of
  // memory writes nothing at all, and the host's file stays as it was.
  if (!result.written && result.status != JobStatus::OutOfMemory && FileThere(TempFilePath()))
    DeleteFileQuiet(TempFilePath());
}

}  // namespace quorrin
