// The window's save path for the fault-injection script: reads the exchange file as the window does on
// show and runs the window's close after OK on it (flip left-right, write the answer), or, where the
// window is not part of this build, the same with the library's parts and SaveTempFile; or writes the
// settings file with the window's SaveDatFile.
//   fault_save exchange PATH [WRITE_LIMIT]
//   fault_save settings PATH LEFT TOP TYPE [WRITE_LIMIT]
// WRITE_LIMIT makes writes fail after that many bytes (the platform's test hook for a full disk).
// Prints "saved" or "failed"; exits 0 either way (the window reports nothing), 2 on a usage error and
// 77 when the settings part is asked for in a build without the window.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "flip/flip.h"
#include "flip/job.h"
#include "exchange/JwwGaibu.h"
#include "platform/system.h"
#include "util/MyFunc.h"
#ifdef QUORRIN_FAULTS_HAVE_WINDOW
#include "app/Unit1.h"
#endif

using namespace quorrin;

int main(int argc, char** argv) {
  const std::string what = argc > 2 ? argv[1] : "";
  if (what == "exchange" && (argc == 3 || argc == 4)) {
    if (argc == 4) platform::SetWriteLimitForTesting(std::atoll(argv[3]));
    const std::u16string path = platform::FromUtf8(argv[2]);
    bool ok;
#ifdef QUORRIN_FAULTS_HAVE_WINDOW
    // The window's own read on show and its work on closing after OK, on the exchange file beside
    // the program, which must be named JWC_TEMP.TXT: it saved when the file now holds an answer.
    AppDir = platform::ExtractFilePath(path);
    TForm1 form;
    form.LoadSelection();
    form.stp = kFlipLeftRight;
    if (!form.TempUnread) form.RunGaibuProc();
    std::string bytes;
    ok = platform::ReadWholeFile(path, bytes) && bytes.rfind("hd\r\n", 0) == 0;
#else
    try {
      TJGdata jg;
      jg.OpenTempFile(path);
      jg.S_Init();
      FlipAllTexts(jg, kFlipLeftRight);
      EmitSelection(jg);
      ok = jg.SaveTempFile(path);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
#endif
    std::puts(ok ? "saved" : "failed");
    return 0;
  }
  if (what == "settings" && (argc == 6 || argc == 7)) {
#ifdef QUORRIN_FAULTS_HAVE_WINDOW
    if (argc == 7) platform::SetWriteLimitForTesting(std::atoll(argv[6]));
    TForm1 form;
    form.DatFile = platform::FromUtf8(argv[2]);
    form.Fmx = std::atoi(argv[3]);
    form.Fmy = std::atoi(argv[4]);
    form.stp = std::atoi(argv[5]);
    form.SaveDatFile();
    // SaveDatFile reports nothing: the save worked when the file now holds the new values.
    const std::string want = "\xEF\xBB\xBF" + std::to_string(form.Fmx) + "\r\n" + std::to_string(form.Fmy) + "\r\n" +
                             std::to_string(form.stp) + "\r\n";
    std::string got;
    const bool saved = platform::ReadWholeFile(form.DatFile, got) && got == want;
    std::puts(saved ? "saved" : "failed");
    return 0;
#else
    std::puts("no window in this build");
    return 77;
#endif
  }
  std::fputs("usage: fault_save exchange PATH [WRITE_LIMIT] | settings PATH LEFT TOP TYPE [WRITE_LIMIT]\n", stderr);
  return 2;
}
