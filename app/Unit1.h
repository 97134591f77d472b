// Unit1: the tool's one window. It shows the three flip types and the instructions, loads the
// host's exchange file when it appears, and on OK flips every text's base point and writes the
// selection back; the window's place and the last flip type live in a settings file beside the
// executable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "exchange/JwwGaibu.h"
#include "platform/forms/forms.h"

namespace quorrin {

// Folder of the running executable, trailing separator included; set when the window is shown.
extern std::u16string AppDir;

// The main window.
class TForm1 : public forms::Form {
 public:
  // Builds the window and its controls as designed: hidden, at (0, 0), item 0 selected.
  TForm1();
  ~TForm1() override;

  std::u16string DatFile;    // full path of the settings file
  bool OKflag = false;       // OK was chosen: closing flips and writes
  int32_t Fmx = 0;           // window left edge, screen pixels
  int32_t Fmy = 0;           // window top edge, screen pixels
  int32_t stp = 0;           // flip type: 0 left-right, 1 up-down, 2 both, -1 none selected
  std::unique_ptr<TJGdata> JG;  // the drawing data, from show to close
  bool TempUnread = false;   // the exchange file was there at show but could not be read (or not held
                             // in memory): OK leaves it

  // The controls, in the order they are made (the constructor gives each its design).
  forms::Panel Panel1;
  forms::Panel Panel2;
  forms::Button Button1;
  forms::Button Button2;
  forms::Label LabelM;
  forms::RadioGroup RadioGroup1;
  forms::Memo Memo1;

  // Reads position and flip type from DatFile; defaults 50, 50, 0 when missing or unreadable.
  void OpenDatFile();
  // Writes Fmx, Fmy, stp to DatFile (UTF-8 with its mark, CR LF each); on failure no file remains.
  void SaveDatFile();
  // Makes JG and reads the exchange file beside the program into it (TempUnread when the file is
  // there but cannot be read, or not held in memory), ready for output.
  void LoadSelection();
  // Flips every text's base point for stp and writes the selection back headed by "hd" (the job,
  // flip/job.h); the label shows the progress.
  void RunGaibuProc();

  // Show: settings, window position, the exchange file, the text count.
  void FormShow();
  // Close, however it comes: after OK flip and write (unless TempUnread) and save the settings;
  // always free JG.
  void FormClose();
  // OK: take the selected flip type and close.
  void Button1Click();
  // Cancel: close without writing anything.
  void Button2Click();
};

// The main window of the running program.
extern TForm1* Form1;

}  // namespace quorrin
