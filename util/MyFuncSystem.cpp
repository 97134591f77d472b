// The file and keyboard functions of MyFunc, kept apart from the pure conversions so that only code
// that asks about files or keys links the platform layer.
#include "platform/system.h"
#include "util/MyFunc.h"

namespace quorrin {

bool FileThere(const std::u16string& name) {
  if (name.empty()) return false;
  try {
    return platform::IsRegularFile(name);
  } catch (...) {
    return false;
  }
}

bool DeleteFileQuiet(const std::u16string& name) {
  if (name.empty()) return false;
  // The caller ignores the result and must never see an exception, whatever the path holds.
  try {
    return platform::RemoveFile(name);
  } catch (...) {
    return false;
  }
}

bool EscPressed() { return platform::EscKeyDown(); }

}  // namespace quorrin
