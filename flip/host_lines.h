// The lines our programs leave for the host when they run as its external transform (the window,
// and quorrin-flip --host): the notice "h#…" after a job done and the error line "he…" in place of
// the output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/textfile.h"

namespace quorrin {

// The host's own names of the base points, by code 0..8 (左下 lower left … 右上 upper right): --set
// reads them and the notices name the target with them.
inline constexpr std::u16string_view kBasePointHostNames[9] = {u"左下", u"中下", u"右下",
                                                               u"左中", u"中中", u"右中",
                                                               u"左上", u"中上", u"右上"};

// What a usage error is about, and with it what the host is told; the run's own failures follow.
enum class JobFault {
  None,
  BasePoint,        // a value of --set
  FlipType,         // a value of --type
  Pick,             // the number given to --pick
  Arguments,        // any other usage error
  Unreadable,       // FILE cannot be read
  NoText,           // the selection holds no text
  Unrepresentable,  // a character of the drawing has no form in the ANSI code page
  Mirrored,         // the selection holds texts the host drew mirrored, which it cannot take back
};

// The host's notice after a job done (the text after "h#"): type as FlipOptions::type when setCode
// is -1, else the base point 0..8 that --set gave; changed and kept count the texts, protectedTexts
// those on a protected layer group or layer, which are left as they are.
std::u16string HostNotice(int32_t type, int32_t setCode, int32_t changed, int32_t kept, int32_t protectedTexts = 0);

// The host's error message (the text after "he") for a fault other than None; detail is the value
// that could not be read, for Unreadable the file's name, for Mirrored the number of such texts.
std::u16string HostErrorMessage(JobFault fault, std::u16string_view detail = {});

// The whole file the host reads for an error: "he" + message and CR LF, in enc. In the ANSI code
// page a character it cannot hold becomes "?", so that the message still arrives.
std::string HostErrorBytes(std::u16string_view message, platform::SaveEncoding enc);

}  // namespace quorrin
