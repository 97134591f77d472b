#include "flip/host_lines.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system.h"
#include "platform/textfile.h"
#include "util/MyFunc.h"

namespace quorrin {

std::u16string HostNotice(int32_t type, int32_t setCode, int32_t changed, int32_t kept, int32_t protectedTexts) {
  static constexpr std::u16string_view kFlips[3] = {u"左右反転", u"上下反転", u"上下左右反転"};
  const bool set = setCode >= 0 && setCode < 9;
  std::u16string text = u"Quorrin ";
  if (set) {
    text += u"基点を";
    text += kBasePointHostNames[setCode];
    text += u"に";
  } else {
    text += kFlips[type >= 0 && type < 3 ? type : 0];
  }
  text += u": ";
  text += IntToText(changed);
  text += u" 個の文字の基点を変更";
  // Texts a flip leaves (those on the mirror's axis) or already at the target, and those the user
  // protected; neither is said when there are none.
  std::u16string aside;
  if (kept > 0) {
    aside += IntToText(kept);
    aside += u" 個は";
    if (set) {
      aside += u"すでに";
      aside += kBasePointHostNames[setCode];
    } else {
      aside += u"そのまま";
    }
  }
  if (protectedTexts > 0) {
    if (!aside.empty()) aside += u"、";
    aside += u"保護された ";
    aside += IntToText(protectedTexts);
    aside += u" 個は変更しません";
  }
  if (!aside.empty()) text += u"（" + aside + u"）";
  return text;
}

std::u16string HostErrorMessage(JobFault fault, std::u16string_view detail) {
  const std::u16string value(detail);
  switch (fault) {
    case JobFault::BasePoint: return u"Quorrin: 基点の指定「" + value + u"」が読めません";
    case JobFault::FlipType: return u"Quorrin: 反転の指定「" + value + u"」が読めません";
    case JobFault::Pick: return u"Quorrin: ボタンの番号「" + value + u"」が読めません";
    case JobFault::Unreadable: return u"Quorrin: " + value + u" を読み込めません";
    case JobFault::NoText: return u"Quorrin: 選択範囲に文字がありません";
    case JobFault::Unrepresentable:
      return u"Quorrin: CP932 で書けない文字があるので、図面は変えません";
    case JobFault::Mirrored:
      return u"Quorrin: 鏡像（反転）の文字が " + value +
             u" 個あります。Jw_cad は外部変形から鏡像の文字を受け取れないので、図面は変えません。その文字を範囲から外してください";
    case JobFault::None:
    case JobFault::Arguments: break;
  }
  return u"Quorrin: BAT ファイルの指定が正しくありません";
}

std::string HostErrorBytes(std::u16string_view message, platform::SaveEncoding enc) {
  std::u16string line = u"he";
  if (enc == platform::SaveEncoding::Ansi) {
    // A value or file name from the command line may hold what the code page cannot; the host should
    // still learn that the job failed.
    std::string unused;
    for (std::size_t i = 0; i < message.size();) {
      const bool pair = i + 1 < message.size() && message[i] >= 0xD800 && message[i] <= 0xDBFF &&
                        message[i + 1] >= 0xDC00 && message[i + 1] <= 0xDFFF;
      const std::u16string_view c = message.substr(i, pair ? 2 : 1);
      if (platform::Utf16ToAnsi(c, unused)) line += c;
      else line += u'?';
      i += c.size();
    }
  } else {
    line += message;
  }
  std::string bytes;
  platform::EncodeLines(&line, 1, enc, bytes);
  return bytes;
}

}  // namespace quorrin
