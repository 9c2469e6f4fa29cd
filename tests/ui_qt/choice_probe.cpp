// A program that asks the dialog framework for its back end and one box,
// and prints "backend <name>" and "box <answer>": how a fresh process fares
// with the display its environment gives it.
#include <cstdio>
#include <string>

#include "ui/backend.h"
#include "ui/message_box.h"

int main() {
  using namespace zyvo::ui;
  const std::string name(CurrentBackend().name());
  std::printf("backend %s\n", name.c_str());
  if (name != "qt") std::printf("box %d\n", MessageBox(nullptr, u"Go on?", u"Probe", MB_YESNO | MB_DEFBUTTON2));
  return 0;
}
