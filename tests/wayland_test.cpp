// The program as a native Wayland client: on a headless Wayland compositor
// (sway) with no X server beside it, driven only by keys, checked only by what
// the compositor reports and the file the program writes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "tests/TestFiles.h"
#include "tests/Wayland.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kTitle = "Tarnwick v1f";

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

TEST(Wayland, FindSaveByTypedPathAndCloseOnTheWaylandPlatform) {
  // A folder with no subfolders, so the file-name box offers nothing to
  // complete once the path is typed.
  char folder[] = "/tmp/tarnwick-files-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/abc.txt";
  struct Cleanup {
    std::string folder;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } cleanup{folder};

  Wayland wayland;
  ASSERT_TRUE(wayland.Error().empty()) << wayland.Error();
  ASSERT_TRUE(wayland.Launch(TARNWICK_PROGRAM, kTitle)) << wayland.Error();
  const auto main = wayland.WaitForWindow(kTitle);
  ASSERT_TRUE(main);
  // Qt's Wayland platform, not X: the compositor runs no X server anyway.
  EXPECT_EQ(main->shell, "xdg_shell");
  EXPECT_TRUE(main->focused);

  wayland.Type("abc");
  wayland.Key("Return");
  wayland.Key("s", /*alt=*/true);
  const auto dialog = wayland.WaitForWindow("Save Output");
  ASSERT_TRUE(dialog) << "no \"Save Output\" dialog";
  ASSERT_TRUE(WaitFor([&] {
    for (const auto& w : wayland.Windows()) {
      if (w.id == dialog->id) return w.focused;
    }
    return false;
  })) << "the dialog did not get the keyboard";
  wayland.Type(path);
  // A person's pause before Enter: the completion list has read the folder.
  std::this_thread::sleep_for(300ms);
  wayland.Key("Return");

  const std::string expected = "abc\r\nacb\r\nbac\r\nbca\r\ncab\r\ncba\r\n";
  WaitFor([&] {
    std::error_code ec;
    return fs::file_size(path, ec) == expected.size() && !ec;
  });
  EXPECT_EQ(ReadFile(path), expected);

  // The dialog is gone and the main window has the keyboard again.
  EXPECT_TRUE(WaitFor([&] {
    const auto windows = wayland.Windows();
    return windows.size() == 1 && windows.front().id == main->id && windows.front().focused;
  })) << "windows of the program on screen: "
      << wayland.Windows().size();

  // The compositor's close, as the title bar's close button: the program ends.
  ASSERT_TRUE(wayland.Close(*main));
  EXPECT_EQ(wayland.WaitForExit(10s), std::optional<int>(0));
}

}  // namespace
