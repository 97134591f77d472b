// Quorrin.exe: the program the host starts as an external transform. It takes no arguments; the
// exchange file and the settings file are found beside the executable.
#include <windows.h>

#include "app/Unit1.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  auto& app = quorrin::forms::Application::Instance();
  app.Initialize();
  app.SetMainFormOnTaskBar(true);
  app.SetTitle(u"Quorrin\uFF0D文字基点の反転");
  quorrin::Form1 = app.CreateForm<quorrin::TForm1>();
  app.Run();
  app.FreeForms();
  return 0;
}
