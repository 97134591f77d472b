// Path pieces the way the VCL cuts them: the folder keeps its trailing separator, and an extension
// is what follows the last full stop after the last separator.
#include "platform/system.h"

namespace quorrin::platform {

namespace {

#ifdef _WIN32
// Both slashes separate folders, and the colon ends a drive ("C:file.txt" lies in "C:").
constexpr std::u16string_view kSeparators = u"\\/:";
#else
constexpr std::u16string_view kSeparators = u"/";
#endif

}  // namespace

std::u16string ExtractFilePath(const std::u16string& path) {
  const auto last = path.find_last_of(kSeparators);
  return last == std::u16string::npos ? std::u16string() : path.substr(0, last + 1);
}

std::u16string ChangeFileExt(const std::u16string& path, const std::u16string& ext) {
  const auto last = path.find_last_of(kSeparators);
  const auto start = last == std::u16string::npos ? 0 : last + 1;
  const auto dot = path.rfind(u'.');
  if (dot == std::u16string::npos || dot < start) return path + ext;
  return path.substr(0, dot) + ext;
}

}  // namespace quorrin::platform
