// The program as a person uses it: on a virtual X server with a real window
// manager, driven only by keys and clicks, checked only by what the screen
// shows and the files the program writes.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/Desktop.h"

namespace {

namespace fs = std::filesystem;

// A rectangle of the window's layout, in twips (15 to a pixel at 96 dpi),
// relative to the window's client area, as pixels on a screen scaled by `scale`.
QRect Place(const QRect& client, int left, int top, int width, int height, double scale = 1) {
  auto px = [scale](int twips) { return static_cast<int>(std::lround(twips / 15.0 * scale)); };
  return {client.x() + px(left), client.y() + px(top), px(width), px(height)};
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Lines(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += w + "\r\n";
  return out;
}

// Relative luminance and contrast as the web's accessibility guidelines define them.
double Luminance(QRgb c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text in `area` against its background: the commonest
// colour there is the background, the colour that stands out most from it is
// the text (the core of a glyph, where anti-aliasing leaves the pure colour).
double TextContrast(const QImage& screen, const QRect& area) {
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) ++counts[screen.pixel(x, y) & 0xFFFFFF];
  }
  QRgb background = 0;
  int most = 0;
  for (const auto& [colour, n] : counts) {
    if (n > most) std::tie(background, most) = std::tie(colour, n);
  }
  double best = 1;
  for (const auto& [colour, n] : counts) best = std::max(best, Contrast(background, colour));
  return best;
}

class DesktopTest : public testing::Test {
 protected:
  // Starts the X server and the program; a case that cannot fails with the reason.
  void Start(Desktop::Screen screen = {1024, 768},
             const std::map<std::string, std::string>& env = {}) {
    desktop_ = std::make_unique<Desktop>(screen);
    ASSERT_TRUE(desktop_->Error().empty()) << desktop_->Error();
    ASSERT_TRUE(desktop_->Launch(TARNWICK_PROGRAM, env)) << desktop_->Error();
    client_ = desktop_->Geometry(desktop_->MainWindow());
  }

  Desktop& D() { return *desktop_; }

  // Waits until the program shows its main window and nothing else, with the
  // keyboard back in the main window.
  void ExpectOnlyTheMainWindow(const std::string& after) {
    SCOPED_TRACE(after);
    const std::vector<std::string> alone = {D().MainWindow()};
    EXPECT_TRUE(Desktop::WaitFor([&] { return D().VisibleWindows() == alone; }))
        << "windows still on screen: " << D().VisibleWindows().size();
    EXPECT_TRUE(Desktop::WaitFor([&] {
      return D().X({"xdotool", "getactivewindow"}).value_or("") == D().MainWindow() + "\n";
    })) << "the main window did not get the keyboard back";
  }

  // Opens a file dialog with its access key and waits until it has the keyboard.
  std::string OpenDialog(const std::string& key, const std::string& title) {
    D().Keys({key});
    const auto dialog = D().WaitForWindow(title);
    EXPECT_TRUE(dialog) << "no \"" << title << "\" dialog";
    if (!dialog) return {};
    EXPECT_TRUE(Desktop::WaitFor([&] {
      return D().X({"xdotool", "getactivewindow"}).value_or("") == *dialog + "\n";
    }));
    return *dialog;
  }

  // Opens a file dialog with its access key, types a path into its file-name
  // box (the completion list comes up as it does for a person), waits `pause`
  // and presses Enter once. A dialog that does not take it is cancelled.
  void ChooseInDialog(const std::string& key, const std::string& title, const std::string& path,
                      int msPerKey = 30, std::chrono::milliseconds pause = {}) {
    SCOPED_TRACE(title + " " + path);
    if (OpenDialog(key, title).empty()) return;
    D().Type(path, msPerKey);
    std::this_thread::sleep_for(pause);
    D().Keys({"Return"});
    ExpectOnlyTheMainWindow("after the \"" + title + "\" dialog");
    if (D().VisibleWindows().size() > 1) D().Keys({"Escape", "Escape"});
  }

  // Saves through the dialog and returns the file's bytes once it is written.
  // `typed` is what goes into the file-name box (a name alone is a name in the
  // folder the dialog opened in); by default the file's path.
  std::string SaveAs(const std::string& name, std::size_t expectedSize, std::string typed = {},
                     int msPerKey = 30, std::chrono::milliseconds pause = {}) {
    const std::string path = folder_ + "/" + name;
    ChooseInDialog("alt+s", "Save Output", typed.empty() ? path : typed, msPerKey, pause);
    Desktop::WaitFor([&] {
      std::error_code ec;
      return fs::file_size(path, ec) == expectedSize && !ec;
    });
    return ReadFile(path);
  }

  std::string WriteList(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Starts the program as a person's session does: the scratch folder, which
  // holds subfolders, is its home and its current folder.
  void StartAtHome() {
    for (const char* sub : {"Documents", "Music", "Pictures"})
      fs::create_directories(folder_ + "/" + sub);
    desktop_ = std::make_unique<Desktop>();
    ASSERT_TRUE(desktop_->Error().empty()) << desktop_->Error();
    ASSERT_TRUE(desktop_->Launch(TARNWICK_PROGRAM, {{"HOME", folder_}}, folder_))
        << desktop_->Error();
    client_ = desktop_->Geometry(desktop_->MainWindow());
  }

  // Ticks "Spell Check" with the mouse, then types `word` into the input box.
  void SpellCheck(const std::string& word) {
    D().Click(Place(client_, 60 + 120, 1500 + 240, 1800, 300).topLeft() + QPoint(40, 10));
    D().Click(Place(client_, 60 + 120, 60 + 240, 2535, 555).center());
    D().Keys({"ctrl+a"});
    D().Type(word);
  }

  void SetUp() override {
    char folder[] = "/tmp/tarnwick-files-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override {
    desktop_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::unique_ptr<Desktop> desktop_;
  QRect client_;
  std::string folder_;
};

TEST_F(DesktopTest, FindThenSaveByTypingAPath) {
  Start();
  D().Type("abc");
  D().Keys({"Return"});
  EXPECT_EQ(SaveAs("abc.txt", 30), "abc\r\nacb\r\nbac\r\nbca\r\ncab\r\ncba\r\n");

  // The keyboard is the window's again: the next word and the next save work
  // as the first did.
  D().Keys({"ctrl+a"});
  D().Type("ab");
  D().Keys({"Return"});
  EXPECT_EQ(SaveAs("ab.txt", 8), "ab\r\nba\r\n");
}

// Debian's word lists in three languages, each loaded by typing its path:
// a word with accented letters typed with real keys finds itself (and what
// else fits) with "Spell Check", and the saved file is UTF-8.
TEST_F(DesktopTest, AccentedWordsFoundInDebiansListsAndSavedAsUtf8) {
  struct Row {
    const char* list;  // Debian package wspanish, wfrench, wngerman
    const char* typed;
    const char* saved;
  };
  const Row rows[] = {
      {"/usr/share/dict/spanish", "a\u00f1o", "a\xc3\xb1o\r\n"},
      {"/usr/share/dict/french", "\u00e9t\u00e9",
       "th\xc3\xa9\r\ntu\xc3\xa9\r\n\xc3\xa9t\xc3\xa9\r\n"},
      {"/usr/share/dict/ngerman", "\u00fcber",
       "\xc3\xbc"
       "ber\r\n"},
  };
  Start();
  bool first = true;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.list);
    if (!fs::exists(r.list)) {
      ADD_FAILURE() << r.list << " is missing (scripts/deps.sh --all installs it)";
      continue;
    }
    ChooseInDialog("alt+l", "Load Dictionary", r.list);
    // A list of a few hundred thousand words takes a moment, the more so on a
    // busy machine; Find waits for it, and so does a person.
    EXPECT_TRUE(D().WaitUntilIdle()) << "still loading";
    if (first) {
      // Mouse click on "Spell Check", then into the input box.
      D().Click(Place(client_, 60 + 120, 1500 + 240, 1800, 300).topLeft() + QPoint(40, 10));
      D().Click(Place(client_, 60 + 120, 60 + 240, 2535, 555).center());
      first = false;
    }
    D().Keys({"ctrl+a", "BackSpace"});
    D().Type(r.typed);
    D().Keys({"Return"});
    EXPECT_EQ(SaveAs(std::string(r.typed) + ".txt", std::string(r.saved).size()), r.saved);
  }
}

// Three lists loaded and three results saved in one session, each by typing a
// path into the dialog: every dialog leaves nothing behind, the click on
// "Spell Check" right after the first dialog takes, and each later opening of a
// dialog accepts its path as the first did.
TEST_F(DesktopTest, ThreeListsLoadedAndSavedWithSpellCheck) {
  struct Round {
    std::string list;                   // the word list's bytes
    std::vector<std::string> expected;  // what "listen" finds in it
  };
  const Round rounds[] = {
      {"banana\r\nenlist\r\nlisten\r\nsilent\r\n", {"enlist", "listen", "silent"}},
      {"inlets\r\nlistens\r\ntinsel\r\n", {"inlets", "tinsel"}},
      {"apple\nlisten\nzebra\n", {"listen"}},
  };
  Start();
  for (std::size_t i = 0; i < std::size(rounds); ++i) {
    SCOPED_TRACE("round " + std::to_string(i + 1));
    const std::string list = WriteList("list" + std::to_string(i) + ".txt", rounds[i].list);
    ChooseInDialog("alt+l", "Load Dictionary", list);
    if (i == 0) {
      // Mouse clicks on "Spell Check", then into the input box.
      D().Click(Place(client_, 60 + 120, 1500 + 240, 1800, 300).topLeft() + QPoint(40, 10));
      D().Click(Place(client_, 60 + 120, 60 + 240, 2535, 555).center());
      D().Type("listen");
    }
    D().Keys({"Return"});
    const std::string expected = Lines(rounds[i].expected);
    EXPECT_EQ(SaveAs("found" + std::to_string(i) + ".txt", expected.size()), expected);
  }
}

// Where to double-click the first file in a file dialog's list: the list is
// the white area right of the middle of the dialog, its first row just under
// the column headers.
QPoint FirstFileInTheList(const QImage& screen, const QRect& dialog) {
  auto white = [&](int x, int y) { return (screen.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF; };
  const int y = dialog.center().y();
  int x = dialog.right() - 1;
  while (x > dialog.center().x() && !white(x, y)) --x;
  x -= 5;  // clear of the list's edge
  int top = y;
  while (top > dialog.top() && white(x, top - 1)) --top;
  int left = x;
  while (left > dialog.left() && white(left - 1, y)) --left;
  return {left + 40, top + 9};
}

// A person's session, in a home folder that holds subfolders, typing at a
// person's pace and looking before pressing Enter: four lists loaded, three by
// typed path and one by double-click between them, and four results saved, by
// typed path or by a name alone. Each opening takes one Enter and leaves
// nothing behind, and each dialog opens in the folder of the file last chosen
// in it: a name typed alone lands there, and the double-clicked list is found
// there. What "listen" finds with Spell Check is the whole list just loaded,
// so each saved file shows which list is loaded and its count.
TEST_F(DesktopTest, DialogsTakeTypedPathsOnEveryOpeningAndReopenWhereTheLastFileWas) {
  constexpr int kPace = 80;  // ms a key
  constexpr std::chrono::milliseconds kLook{400};
  const std::vector<std::string> one = {"enlist", "listen"};
  const std::vector<std::string> two = {"inlets", "listen", "silent"};
  const std::vector<std::string> three = {"elints", "enlist", "inlets", "tinsel"};
  const std::vector<std::string> four = {"enlist", "inlets", "listen", "silent", "tinsel"};
  const std::string listOne = WriteList("lists/a/one.txt", Lines(one));
  const std::string listTwo = WriteList("lists/b/two.txt", Lines(two));
  WriteList("lists/b/three.txt", Lines(three));  // first in its folder's list
  WriteList("lists/b/words.txt", Lines(four));
  for (const char* sub : {"out/x", "out/y"}) fs::create_directories(folder_ + "/" + sub);
  StartAtHome();

  struct Step {
    const char* name;
    std::string load;  // typed path, or "" to double-click the first file
    std::string save;  // typed path or name
    std::string savedAs;
    const std::vector<std::string>& found;
  };
  const Step steps[] = {
      {"paths typed", listOne, folder_ + "/out/x/r1.txt", "out/x/r1.txt", one},
      {"a name saved alone", listTwo, "r2.txt", "out/x/r2.txt", two},
      {"a list double-clicked", "", folder_ + "/out/y/r3.txt", "out/y/r3.txt", three},
      {"names alone", "words.txt", "r4.txt", "out/y/r4.txt", four},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE(s.name);
    if (!s.load.empty()) {
      ChooseInDialog("alt+l", "Load Dictionary", s.load, kPace, kLook);
    } else {
      const std::string dialog = OpenDialog("alt+l", "Load Dictionary");
      ASSERT_FALSE(dialog.empty());
      std::this_thread::sleep_for(kLook);
      const QPoint file = FirstFileInTheList(D().Screenshot(), D().Geometry(dialog));
      D().X({"xdotool", "mousemove", std::to_string(file.x()), std::to_string(file.y()), "click",
             "--repeat", "2", "--delay", "100", "1"});
      ExpectOnlyTheMainWindow("after the double-click");
      if (D().VisibleWindows().size() > 1) D().Keys({"Escape", "Escape"});
    }
    if (i == 0) {
      SpellCheck("listen");
    }
    D().Keys({"Return"});
    const std::string expected = Lines(s.found);
    const std::string saved = SaveAs(s.savedAs, expected.size(), s.save, kPace, kLook);
    EXPECT_EQ(saved, expected) << "in " << s.savedAs;
  }
}

// Fresh processes on a busy machine (more busy processes than cores), with
// paths typed fast and one Enter a moment later, as a hurried person does: a
// list loaded and the result saved on the first opening of each dialog, then
// again on a later one by a name alone. Every Enter is taken, nothing of a
// dialog stays on screen, and the word typed right after the first dialog
// reaches the input box whole, as the saved results show.
TEST_F(DesktopTest, OneEnterTakesATypedPathInFreshProcessesOnABusyMachine) {
  constexpr int kFast = 8;  // ms a key
  constexpr std::chrono::milliseconds kPause{100};
  const std::vector<std::string> first = {"enlist", "listen"};
  const std::vector<std::string> later = {"inlets", "silent", "tinsel"};
  const std::string listFirst = WriteList("lists/first.txt", Lines(first));
  WriteList("lists/later.txt", Lines(later));
  fs::create_directories(folder_ + "/out");

  // Busy loops on every core and one more, each ended by the case or, failing
  // that, by its own alarm.
  struct Burners {
    std::vector<pid_t> pids;
    explicit Burners(unsigned n) {
      for (unsigned i = 0; i < n; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
          alarm(120);
          volatile unsigned long spin = 0;
          for (;;) spin = spin + 1;
        }
        if (pid > 0) pids.push_back(pid);
      }
    }
    ~Burners() {
      for (pid_t pid : pids) kill(pid, SIGKILL);
      for (pid_t pid : pids) waitpid(pid, nullptr, 0);
    }
  } busy(std::max(2u, std::thread::hardware_concurrency()) + 1);

  StartAtHome();
  for (int run = 1; run <= 4; ++run) {
    SCOPED_TRACE("process " + std::to_string(run));
    if (run > 1) {
      D().Quit();
      ASSERT_TRUE(D().Launch(TARNWICK_PROGRAM, {{"HOME", folder_}}, folder_)) << D().Error();
      client_ = D().Geometry(D().MainWindow());
    }
    const std::string out = "out/" + std::to_string(run);
    ChooseInDialog("alt+l", "Load Dictionary", listFirst, kFast, kPause);
    SpellCheck("listen");
    D().Keys({"Return"});
    std::string expected = Lines(first);
    EXPECT_EQ(SaveAs(out + "a.txt", expected.size(), {}, kFast, kPause), expected);

    // Later openings, typing over whatever the box holds, a name alone: each
    // dialog is back in the folder of the file chosen in it.
    if (OpenDialog("alt+l", "Load Dictionary").empty()) continue;
    D().Keys({"ctrl+a", "BackSpace"});
    D().Type("later.txt", kFast);
    std::this_thread::sleep_for(kPause);
    D().Keys({"Return"});
    ExpectOnlyTheMainWindow("after the later \"Load Dictionary\"");
    if (D().VisibleWindows().size() > 1) D().Keys({"Escape", "Escape"});
    D().Keys({"Return"});
    expected = Lines(later);
    EXPECT_EQ(SaveAs(out + "b.txt", expected.size(), std::to_string(run) + "b.txt", kFast, kPause),
              expected);
  }
}

// Under a dark theme and the default light one, the text on the controls with
// a fixed light grey background stands out from it as much as the guidelines
// for normal text ask (4.5:1).
TEST_F(DesktopTest, TextOnTheGreyControlsIsReadableUnderLightAndDarkThemes) {
  struct Row {
    const char* name;
    bool dark;
  };
  for (const Row& r : {Row{"light", false}, Row{"dark", true}}) {
    SCOPED_TRACE(r.name);
    std::map<std::string, std::string> env;
    if (r.dark) {
      // qt6ct with its "darker" colour scheme, as a user of a dark desktop has it.
      const std::string config = folder_ + "/config";
      fs::create_directories(config + "/qt6ct");
      std::ofstream(config + "/qt6ct/qt6ct.conf")
          << "[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\n"
             "custom_palette=true\nstyle=Fusion\n";
      ASSERT_TRUE(fs::exists("/usr/share/qt6ct/colors/darker.conf"))
          << "qt6ct (package qt6ct) is not installed";
      env = {{"QT_QPA_PLATFORMTHEME", "qt6ct"}, {"XDG_CONFIG_HOME", config}};
    }
    Start({1024, 768}, env);
    D().Type("abc");
    D().Keys({"Return"});
    const QRect view = Place(client_, 2940 + 120, 60 + 240, 1000, 1000).adjusted(3, 3, 0, 0);
    QImage screen;
    // The picture is taken once the found words show in the view.
    EXPECT_TRUE(Desktop::WaitFor([&] {
      screen = D().Screenshot();
      return !screen.isNull() && TextContrast(screen, view) > 1;
    }));
    ASSERT_FALSE(screen.isNull());

    struct Area {
      const char* name;
      QRect place;
    };
    const Area areas[] = {
        // Inside the button's border and focus frame: the caption.
        {"btnFind", Place(client_, 2940, 4680, 1695, 390).adjusted(5, 5, -5, -5)},
        // The first lines of the view, left of its scroll bar.
        {"txtOutput", view},
        {"Label3", Place(client_, 60 + 120, 2760 + 870, 1215, 285).adjusted(1, 1, -1, -1)},
    };
    for (const Area& a : areas) {
      SCOPED_TRACE(a.name);
      const double contrast = TextContrast(screen, a.place);
      std::printf("%s theme, %s: contrast %.1f:1\n", r.name, a.name, contrast);
      EXPECT_GE(contrast, 4.5);
    }
    if (HasFailure()) {
      const std::string picture =
          (fs::temp_directory_path() / "tarnwick-contrast-").string() + r.name + ".png";
      screen.save(QString::fromStdString(picture));
      ADD_FAILURE() << "the screen is in " << picture;
    }
    desktop_.reset();
  }
}

// The window opens where the layout puts it when it fits on the screen; on a
// 1920x1080 screen at 200% it is moved up just enough to show it whole.
TEST_F(DesktopTest, WholeWindowOnScreenAtAnyScale) {
  struct Row {
    const char* name;
    Desktop::Screen screen;
    const char* scale;
    bool atLayoutPlace;  // 4935, 2505 twips: 329, 167 pixels
  };
  const Row rows[] = {
      {"1024x768 at 100%", {1024, 768}, "1", true},
      {"1920x1080 at 200%", {1920, 1080}, "2", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Start(r.screen, {{"QT_SCALE_FACTOR", r.scale}});
    std::vector<int> frame;  // left, right, top, bottom
    ASSERT_TRUE(Desktop::WaitFor([&] {
      frame = D().FrameExtents(D().MainWindow());
      return frame.size() == 4;
    }));
    // The frame settles once the window manager has framed the window.
    QRect whole;
    Desktop::WaitFor([&] {
      const QRect client = D().Geometry(D().MainWindow());
      whole = client.adjusted(-frame[0], -frame[2], frame[1], frame[3]);
      return QRect(0, 0, r.screen.width, r.screen.height).contains(whole);
    });
    EXPECT_GE(whole.left(), 0);
    EXPECT_GE(whole.top(), 0);
    EXPECT_LE(whole.right(), r.screen.width - 1);
    EXPECT_LE(whole.bottom(), r.screen.height - 1);
    if (r.atLayoutPlace) {
      EXPECT_EQ(whole.topLeft(), QPoint(329, 167));
    } else {
      // Moved in just enough: its bottom edge at the screen's (to within the
      // rounding of the frame to the scaled pixels).
      EXPECT_GE(whole.bottom(), r.screen.height - 4);
    }
    desktop_.reset();
  }
}

}  // namespace
