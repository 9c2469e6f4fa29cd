// The module itself: its entry point, the thread that does the Qt work, and
// how a process without a usable display declines Qt instead of aborting.
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "qt_test_dialogs.h"
#include "qt_test_support.h"
#include "run_program.h"
#include "temp_profile.h"
#include "ui/backend.h"
#include "ui_qt/display_probe.h"

namespace zyvo::ui::testing {
namespace {

using zyvo::testing::BuildLibrary;
using zyvo::testing::BuildProgram;
using zyvo::testing::ProgramResult;
using zyvo::testing::RunProgram;
using zyvo::testing::TempProfile;

TEST(QtModule, ItsEntryRefusesOtherInterfaceVersionsAndGivesTheOneBackEnd) {
  // Asking for the back end first makes the framework load the module, which the next call relies
  // on.
  Backend& current = CurrentBackend();
  // RTLD_NOLOAD gives a handle only for a library that is already in the process, so the test
  // meets the framework's own copy and never loads another.
  void* module = dlopen(BuildLibrary(kQtModuleFile).c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(module, nullptr) << "the framework loaded no Qt module";
  auto create = reinterpret_cast<CreateBackendFunction>(dlsym(module, kQtModuleEntry));
  ASSERT_NE(create, nullptr);
  // Older, newer and negative numbers all give null: the version has to match exactly.
  for (int version : {0, kBackendInterfaceVersion + 1, -1}) EXPECT_EQ(create(version), nullptr) << version;
  // Repeated calls hand out the same object that the framework already uses, not a new one each
  // time.
  EXPECT_EQ(create(kBackendInterfaceVersion), &current);
  EXPECT_EQ(create(kBackendInterfaceVersion), &current);
}

TEST(QtModule, OtherThreadsAreServedAsWithoutADisplay) {
  int result = 0, answer = 0;
  // The starting values differ from the expected ones, so a thread that skipped a call would fail
  // the test.
  bool dispatched = true;
  std::thread other([&] {
    SignInDialog dialog;
    result = dialog.Run();
    // With nobody to ask, the box answers with its default button, here the second one, which is
    // No.
    answer = MessageBox(nullptr, u"Go on?", u"Elsewhere", MB_YESNO | MB_DEFBUTTON2);
    WaitCursor wait;
    dispatched = DispatchOnePendingMessage();
  });
  // The results are plain variables written by the other thread, so they may be read only after
  // the join.
  other.join();
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(answer, IDNO);
  EXPECT_FALSE(dispatched);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(TopLevels("dialog-500").empty());
}

// Listens on a local socket (abstract: a name, not a file) while it lives.
class LocalListener {
 public:
  LocalListener(const std::string& path, bool abstract) : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name begins with a zero byte, which the cleared structure already holds, so the
    // text goes in one place later. Text and offset together have to fit into sun_path.
    const std::size_t offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // Counts exactly the bytes in use: in an abstract name trailing zeros would be part of the
    // name and make it a different one.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    // A failure is kept for listening() instead of thrown. Nothing ever calls accept: the kernel
    // completes connections up to the backlog, which is enough for a probe that only connects.
    listening_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd_, 4) == 0;
  }
  ~LocalListener() { close(fd_); }
  bool listening() const { return listening_; }

 private:
  int fd_;
  bool listening_ = false;
};

// Listens on 127.0.0.1 at the first free port of 6000 + n, n from 100 on.
class TcpListener {
 public:
  TcpListener() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    for (display_ = 100; display_ < 200; ++display_) {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      // Display n is served at port 6000 + n, so display 100 means port 6100. A port that is taken
      // makes bind fail, and the loop tries the next.
      address.sin_port = htons(static_cast<std::uint16_t>(6000 + display_));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 4) == 0) return;
    }
    // Tells the test that no port of the range was free.
    display_ = -1;
  }
  ~TcpListener() { close(fd_); }
  int display() const { return display_; }

 private:
  int fd_;
  int display_;
};

// A display number that nothing listens on, and one that an X server of
// this test listens on (abstract socket), both unlikely to be real ones.
const int kDeadDisplay = 900 + getpid() % 50;
// The remainders keep the ranges apart, 900 to 949 for the dead display and 950 to 999 for the
// live one, while the process number makes a clash between parallel runs less likely.
const int kLiveDisplay = 950 + getpid() % 50;
std::string XSocket(int display) { return "/tmp/.X11-unix/X" + std::to_string(display); }

TEST(QtDisplayProbe, FindsXServersThatAnswer) {
  LocalListener server(XSocket(kLiveDisplay), true);
  ASSERT_TRUE(server.listening());
  TcpListener remote;
  ASSERT_GE(remote.display(), 0);
  const std::string live = std::to_string(kLiveDisplay), dead = std::to_string(kDeadDisplay);
  struct Case {
    std::string display;
    bool answers;
  };
  // A screen number after a dot and the "unix" host are accepted, and another host goes over TCP.
  // The live number followed by a letter has to fail although its digits alone would answer.
  const Case cases[] = {
      {":" + live, true},          {":" + live + ".0", true},   {"unix:" + live, true},
      {"127.0.0.1:" + std::to_string(remote.display()), true},  {":" + dead, false},
      {"127.0.0.1:" + dead, false}, {"", false},                 {"nocolon", false},
      {":x", false},               {":" + live + "x", false},   {":-1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(qt::XServerAnswers(c.display), c.answers) << c.display;
}

TEST(QtDisplayProbe, FindsWaylandCompositorsThatAnswer) {
  TempProfile profile;  // a runtime folder of its own
  const std::string runtime = profile.Path("run");
  LocalListener compositor(runtime + "/wayland-test", false);
  ASSERT_TRUE(compositor.listening());
  // A bare name is looked up in the runtime folder, while a full path is taken as it stands.
  EXPECT_TRUE(qt::WaylandCompositorAnswers("wayland-test"));
  EXPECT_TRUE(qt::WaylandCompositorAnswers(runtime + "/wayland-test"));
  EXPECT_FALSE(qt::WaylandCompositorAnswers("wayland-none"));
  EXPECT_FALSE(qt::WaylandCompositorAnswers(""));
}

TEST(QtDisplayProbe, ChoosesAPlatformThatCanBeOpenedOrNone) {
  TempProfile profile;
  const std::string plugins = profile.Path("plugins");
  std::filesystem::create_directories(plugins + "/platforms");
  // The files are no real plugins: the choice depends on their names being there, not on loading
  // them.
  const auto install = [&](const char* file) { std::ofstream(plugins + "/platforms/" + file) << "plugin"; };
  LocalListener xServer(XSocket(kLiveDisplay), true);
  LocalListener compositor(profile.Path("run") + "/wayland-test", false);
  ASSERT_TRUE(xServer.listening() && compositor.listening());
  const std::string liveX = ":" + std::to_string(kLiveDisplay), deadX = ":" + std::to_string(kDeadDisplay);

  // An empty platform means that there is nothing to name to Qt, either because QT_QPA_PLATFORM
  // already decides or because no display is usable.
  struct Case {
    const char* name;
    std::vector<const char*> plugins;
    std::string qpa, display, wayland, session;
    bool usable;
    std::string platform;  // named to Qt
    std::string reason;    // a part of it
  };
  // Two rows with the same plugins and the same live displays differ only in the session type,
  // which turns the choice from xcb to wayland. Where the Wayland plugin is missing, the same
  // session gets xcb instead.
  const Case cases[] = {
      {"offscreen asked for", {"libqoffscreen.so"}, "offscreen", "", "", "", true, "", ""},
      {"with options", {"libqoffscreen.so"}, "offscreen:fontengine=freetype", "", "", "", true, "", ""},
      {"its plugin missing", {"libqxcb.so"}, "offscreen", liveX, "", "", false, "", "no offscreen platform plugin"},
      {"xcb asked for, no server", {"libqxcb.so"}, "xcb", deadX, "", "", false, "", "no X server answers"},
      {"xcb asked for, server", {"libqxcb.so"}, "xcb", liveX, "", "", true, "", ""},
      {"a list, second usable", {"libqwayland-generic.so", "libqoffscreen.so"}, "wayland;offscreen", "",
       "wayland-none", "", true, "", ""},
      {"X server", {"libqxcb.so", "libqwayland-generic.so"}, "", liveX, "wayland-test", "x11", true, "xcb", ""},
      {"Wayland session", {"libqxcb.so", "libqwayland-generic.so"}, "", liveX, "wayland-test", "wayland", true,
       "wayland", ""},
      {"Wayland session without its plugin", {"libqxcb.so"}, "", liveX, "wayland-test", "wayland", true, "xcb", ""},
      {"dead X, live Wayland", {"libqxcb.so", "libqwayland-egl.so"}, "", deadX, "wayland-test", "", true,
       "wayland", ""},
      {"nothing answers", {"libqxcb.so", "libqwayland-egl.so"}, "", deadX, "wayland-none", "", false, "",
       "no Wayland compositor answers at WAYLAND_DISPLAY=wayland-none"},
      {"nothing set", {"libqxcb.so"}, "", "", "", "", false, "", "DISPLAY is not set"},
  };
  for (const Case& c : cases) {
    // Emptied for each row, or a plugin installed for an earlier one would still count.
    std::filesystem::remove_all(plugins + "/platforms");
    std::filesystem::create_directories(plugins + "/platforms");
    for (const char* file : c.plugins) install(file);
    // Every variable is set in every row, even to nothing, so that no value carries over from the
    // row before.
    profile.Set("QT_QPA_PLATFORM", c.qpa);
    profile.Set("DISPLAY", c.display);
    profile.Set("WAYLAND_DISPLAY", c.wayland);
    profile.Set("XDG_SESSION_TYPE", c.session);
    // Both search paths are blanked to leave the folder passed to ChooseDisplay as the place where
    // plugins are found.
    profile.Set("QT_QPA_PLATFORM_PLUGIN_PATH", "");
    profile.Set("QT_PLUGIN_PATH", "");
    const qt::DisplayChoice choice = qt::ChooseDisplay(plugins);
    EXPECT_EQ(choice.usable, c.usable) << c.name << ": " << choice.reason;
    EXPECT_EQ(choice.platform, c.platform) << c.name;
    // An empty expected part is found in any text, so rows without one do not test the reason.
    EXPECT_NE(choice.reason.find(c.reason), std::string::npos) << c.name << ": " << choice.reason;
  }
}

// A fresh process with a display that does not answer: the framework falls
// back to no display instead of Qt aborting the process.
TEST(QtDisplayProbe, AProcessWhoseDisplayDoesNotAnswerGoesOnWithoutOne) {
  const std::string dead = ":" + std::to_string(kDeadDisplay);
  for (const char* wanted : {"ZYVO_UI=qt", "ZYVO_UI="}) {
    // Run through env, so the child starts without the variables that name another display;
    // timeout ends a child that hangs, and its exit code then fails the check for 0.
    const ProgramResult run = RunProgram(
        "env", {"-u", "QT_QPA_PLATFORM", "-u", "WAYLAND_DISPLAY", "DISPLAY=" + dead, wanted, "timeout", "60",
                BuildProgram("zyvo_qt_choice_probe")});
    EXPECT_EQ(run.exitCode, 0) << wanted << "\n" << run.output;
    EXPECT_NE(run.output.find("backend headless\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("box 7\n"), std::string::npos) << run.output;
    const bool explained = run.output.find("Qt dialogs: no X server answers at DISPLAY=" + dead) != std::string::npos;
    // The reason is printed only when Qt was asked for by name; with an empty setting the fallback
    // has to stay silent.
    EXPECT_EQ(explained, std::string(wanted) == "ZYVO_UI=qt") << run.output;
  }
}

}  // namespace
}  // namespace zyvo::ui::testing
