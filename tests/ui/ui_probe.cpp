// A program that shows dialog 300 of the resource library named by its
// argument and one message box, with whatever back end its environment
// chooses, and prints what came of them:
//   backend <name> / dialog <result> / name <text of 220> / box <answer>
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "runtime/utf.h"
#include "ui/backend.h"
#include "ui/dialog.h"

namespace {

using namespace zyvo::ui;

class ProbeDialog : public Dialog {
 public:
  std::u16string name;

 protected:
  void OnCommand(int id, int notification) override {
    if (notification != BN_CLICKED || (id != IDOK && id != IDCANCEL)) return;
    name = ItemText(220);
    EndDialog(id);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) return 2;
  ProbeDialog dialog;
  const int result = dialog.DoModal(reinterpret_cast<HMODULE>(library), 300, nullptr);
  const int answer = MessageBox(nullptr, u"Proceed with the probe?", u"Probe", MB_YESNO | MB_DEFBUTTON2);
  std::printf("backend %s\ndialog %d\nname %s\nbox %d\n", std::string(CurrentBackend().name()).c_str(), result,
              zyvo::Utf16ToUtf8(dialog.name).c_str(), answer);
  return 0;
}
