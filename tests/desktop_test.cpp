// The program as a person uses it: on a virtual X server with a real window
// manager, driven only by keys and clicks, checked only by what the screen
// shows, what a screen reader reads on the accessibility bus and the files the
// program writes. TARNWICK_TEST_PROGRAM names another build of the program to
// run the cases against (an older one, say, to see which of them it fails).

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
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/Desktop.h"
#include "tests/Orca.h"
#include "tests/ScreenReader.h"
#include "tests/TestFiles.h"

namespace {

namespace fs = std::filesystem;

const char* Program() {
  const char* other = std::getenv("TARNWICK_TEST_PROGRAM");
  return other != nullptr && *other != 0 ? other : TARNWICK_PROGRAM;
}

// A rectangle of the window's layout, in twips (15 to a pixel at 96 dpi),
// relative to the window's client area, as pixels on the screen. The layout
// grows as a whole (with the screen's scale and the desktop's text size), so
// its scale is the client area's width over the 316 pixels it is drawn in.
QRect Place(const QRect& client, int left, int top, int width, int height) {
  const double scale = client.width() / 316.0;
  auto px = [scale](int twips) { return static_cast<int>(std::lround(twips / 15.0 * scale)); };
  return {client.x() + px(left), client.y() + px(top), px(width), px(height)};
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

// The colours in `area` with how often each comes, and the commonest of
// them: the background of what is drawn there.
struct Colours {
  std::map<QRgb, int> counts;
  QRgb background = 0;
};
Colours ColoursIn(const QImage& screen, const QRect& area) {
  Colours c;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) ++c.counts[screen.pixel(x, y) & 0xFFFFFF];
  }
  int most = 0;
  for (const auto& [colour, n] : c.counts) {
    if (n > most) std::tie(c.background, most) = std::tie(colour, n);
  }
  return c;
}

// The contrast of the text in `area` against its background: the colour that
// stands out most from the background is the text (the core of a glyph, where
// anti-aliasing leaves the pure colour).
double TextContrast(const QImage& screen, const QRect& area) {
  const Colours c = ColoursIn(screen, area);
  double best = 1;
  for (const auto& [colour, n] : c.counts) best = std::max(best, Contrast(c.background, colour));
  return best;
}

class DesktopTest : public testing::Test {
 protected:
  // Starts the X server and the program; a case that cannot fails with the reason.
  void Start(Desktop::Screen screen = {1024, 768},
             const std::map<std::string, std::string>& env = {}) {
    desktop_ = std::make_unique<Desktop>(screen);
    ASSERT_TRUE(desktop_->Error().empty()) << desktop_->Error();
    ASSERT_TRUE(desktop_->Launch(Program(), env)) << desktop_->Error();
    client_ = SettledClient();
  }

  Desktop& D() { return *desktop_; }

  // The main window's client area once the window manager has settled it
  // (the program keeps a window that does not fit where its layout puts it
  // on the screen, a moment after it is framed).
  QRect SettledClient() {
    QRect last = D().Geometry(D().MainWindow());
    auto still = std::chrono::steady_clock::now();
    Desktop::WaitFor(
        [&] {
          const QRect now = D().Geometry(D().MainWindow());
          if (now != last) {
            last = now;
            still = std::chrono::steady_clock::now();
          }
          return std::chrono::steady_clock::now() - still >= std::chrono::milliseconds(400);
        },
        std::chrono::seconds(5));
    return last;
  }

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
    ASSERT_TRUE(desktop_->Launch(Program(), {{"HOME", folder_}}, folder_)) << desktop_->Error();
    client_ = SettledClient();
  }

  // Ticks "Spell Check" with the mouse, then types `word` into the input box.
  void SpellCheck(const std::string& word) {
    D().Click(Place(client_, 60 + 120, 1500 + 240, 1800, 300).topLeft() + QPoint(40, 10));
    D().Click(Place(client_, 60 + 120, 60 + 240, 2535, 555).center());
    D().Keys({"ctrl+a"});
    D().Type(word);
  }

  // Starts the X server, a session bus with a screen reader on it, and the
  // program at home in the scratch folder, and finds the program on the
  // accessibility bus.
  void StartWithScreenReader(Desktop::Screen screen = {1024, 768},
                             std::map<std::string, std::string> env = {}, bool listen = true) {
    desktop_ = std::make_unique<Desktop>(screen);
    ASSERT_TRUE(desktop_->Error().empty()) << desktop_->Error();
    const std::string bus = desktop_->StartSessionBus();
    ASSERT_FALSE(bus.empty()) << desktop_->Error();
    reader_ = std::make_unique<ScreenReader>(bus, listen);
    ASSERT_TRUE(reader_->Error().empty()) << reader_->Error();
    env.emplace("HOME", folder_);
    ASSERT_TRUE(desktop_->Launch(Program(), env, folder_)) << desktop_->Error();
    client_ = SettledClient();
    const auto program = reader_->WaitForProgram("tarnwick");
    ASSERT_TRUE(program) << "the program is not on the accessibility bus";
    program_ = *program;
  }

  ScreenReader& R() { return *reader_; }
  std::vector<ScreenReader::Read> Tree() { return R().Tree(program_); }

  // The first object in `tree` of this role (any, if empty) whose name is
  // `name`, or nothing.
  static const ScreenReader::Read* Find(const std::vector<ScreenReader::Read>& tree,
                                        const std::string& name, const std::string& role = {}) {
    for (const ScreenReader::Read& r : tree) {
      if (r.name == name && (role.empty() || r.role == role)) return &r;
    }
    return nullptr;
  }
  // The children of `parent` in `tree`, in the order they are read.
  static std::vector<ScreenReader::Read> Children(const std::vector<ScreenReader::Read>& tree,
                                                  const ScreenReader::Read& parent) {
    std::vector<ScreenReader::Read> out;
    auto at = tree.begin() + (&parent - tree.data()) + 1;
    for (; at != tree.end() && at->depth > parent.depth; ++at) {
      if (at->depth == parent.depth + 1) out.push_back(*at);
    }
    return out;
  }
  // The tree as a screen reader user would hear it listed, one object a line.
  static std::string Listed(const std::vector<ScreenReader::Read>& tree) {
    std::string out;
    for (const ScreenReader::Read& r : tree) {
      out += std::string(2 * r.depth, ' ') + r.role + " '" + r.name + "'";
      if (!r.text.empty()) out += " text '" + r.text + "'";
      for (const auto& [relation, other] : r.relations) out += ", " + relation + " '" + other + "'";
      out += "\n";
    }
    return out;
  }

  // Runs xdotool with `commands`, the first of which (Return) starts a
  // search: the ones after it reach the program while the search runs,
  // however soon it would end (a search of millions of words takes a few
  // hundredths of a second).
  void PressDuringTheSearch(std::vector<std::string> commands) {
    commands.insert(commands.begin(), "xdotool");
    D().Hold(true);
    D().X(commands);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    D().Hold(false);
  }

  // The footer as the screen reader reads it: the window's status line.
  std::string Footer() {
    if (footer_.path.isEmpty()) {
      for (const ScreenReader::Read& r : Tree()) {
        if (r.role == "status bar") footer_ = r.object;
      }
      if (footer_.path.isEmpty()) return "(no status line)";
    }
    return R().Name(footer_);
  }
  // Waits until the footer's line matches `pattern`; false, saying what it
  // read instead, when it does not within the bound.
  testing::AssertionResult FooterSays(const std::string& pattern) {
    const std::regex wanted(pattern);
    std::string said;
    if (Desktop::WaitFor([&] { return std::regex_match(said = Footer(), wanted); })) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "the footer says \"" << said << "\", not /" << pattern << "/";
  }

  void SetUp() override {
    char folder[] = "/tmp/tarnwick-files-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override {
    orca_.reset();
    reader_.reset();
    desktop_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::unique_ptr<Desktop> desktop_;
  std::unique_ptr<ScreenReader> reader_;
  std::unique_ptr<Orca> orca_;
  ScreenReader::Object program_;
  ScreenReader::Object footer_;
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

// Words of scripts without capitals, typed on their own keyboard layouts (the
// keys of the Hebrew and the Arabic keyboards, not characters pasted in), are
// found in a list of them with "Spell Check" and saved as UTF-8, in the order
// they are written in.
TEST_F(DesktopTest, HebrewAndArabicTypedOnTheirLayoutsAreFoundAndSaved) {
  const std::string list =
      WriteList("caseless.txt",
                "\u05e9\u05dc\u05d5\u05dd\n\u05dc\u05e9\u05d5\u05dd\n\u05de\u05dc\u05d5\u05e9\n"
                "\u0633\u0644\u0627\u0645\n\u0645\u0627\u0644\u0633\n\u0643\u062a\u0627\u0628\n");
  struct Row {
    const char* layout;             // setxkbmap's name
    std::vector<std::string> keys;  // the layout's keys, by their symbols
    const char* file;
    std::string saved;
  };
  const Row rows[] = {
      {"il",
       {"hebrew_shin", "hebrew_lamed", "hebrew_waw", "hebrew_finalmem"},
       "hebrew.txt",
       "\u05dc\u05e9\u05d5\u05dd\r\n\u05e9\u05dc\u05d5\u05dd\r\n"},
      {"ara",
       {"Arabic_seen", "Arabic_lam", "Arabic_alef", "Arabic_meem"},
       "arabic.txt",
       "\u0633\u0644\u0627\u0645\r\n\u0645\u0627\u0644\u0633\r\n"},
  };
  Start();
  ChooseInDialog("alt+l", "Load Dictionary", list);
  EXPECT_TRUE(D().WaitUntilIdle()) << "still loading";
  D().Click(Place(client_, 60 + 120, 1500 + 240, 1800, 300).topLeft() + QPoint(40, 10));
  D().Click(Place(client_, 60 + 120, 60 + 240, 2535, 555).center());
  for (const Row& r : rows) {
    SCOPED_TRACE(r.layout);
    ASSERT_TRUE(D().X({"setxkbmap", "-layout", r.layout})) << "setxkbmap (package x11-xkb-utils)";
    // Keys every layout has: the input box emptied, whatever was in it.
    D().Keys({"End", "shift+Home", "BackSpace"});
    D().Keys(r.keys);
    D().Keys({"Return"});
    ASSERT_TRUE(D().X({"setxkbmap", "-layout", "us"}));
    EXPECT_EQ(SaveAs(r.file, r.saved.size()), r.saved);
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
    const std::string expected = CrLfLines(rounds[i].expected);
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
  const std::string listOne = WriteList("lists/a/one.txt", CrLfLines(one));
  const std::string listTwo = WriteList("lists/b/two.txt", CrLfLines(two));
  WriteList("lists/b/three.txt", CrLfLines(three));  // first in its folder's list
  WriteList("lists/b/words.txt", CrLfLines(four));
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
    const std::string expected = CrLfLines(s.found);
    const std::string saved = SaveAs(s.savedAs, expected.size(), s.save, kPace, kLook);
    EXPECT_EQ(saved, expected) << "in " << s.savedAs;
  }
}

// Busy loops on `n` cores, each ended by the case or, failing that, by its
// own alarm after `seconds`.
struct Burners {
  std::vector<pid_t> pids;
  Burners(unsigned n, unsigned seconds) {
    for (unsigned i = 0; i < n; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        alarm(seconds);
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
};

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
  const std::string listFirst = WriteList("lists/first.txt", CrLfLines(first));
  WriteList("lists/later.txt", CrLfLines(later));
  fs::create_directories(folder_ + "/out");

  const Burners busy(std::max(2u, std::thread::hardware_concurrency()) + 1, 120);

  StartAtHome();
  for (int run = 1; run <= 4; ++run) {
    SCOPED_TRACE("process " + std::to_string(run));
    if (run > 1) {
      D().Quit();
      ASSERT_TRUE(D().Launch(Program(), {{"HOME", folder_}}, folder_)) << D().Error();
      client_ = SettledClient();
    }
    const std::string out = "out/" + std::to_string(run);
    ChooseInDialog("alt+l", "Load Dictionary", listFirst, kFast, kPause);
    SpellCheck("listen");
    D().Keys({"Return"});
    std::string expected = CrLfLines(first);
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
    expected = CrLfLines(later);
    EXPECT_EQ(SaveAs(out + "b.txt", expected.size(), std::to_string(run) + "b.txt", kFast, kPause),
              expected);
  }
}

// Fifty fresh processes beside a busy core, each taking a whole path typed
// into the first opening of each dialog on one Enter: a list loaded and the
// words it finds saved. The dialog's completion may cut the box to the file's
// name meanwhile; the typed path is chosen all the same.
TEST_F(DesktopTest, EveryFirstOpeningTakesATypedPathInFiftyFreshProcesses) {
#if defined(__SANITIZE_ADDRESS__)
  // Under the sanitizers each process is checked as it runs; fifty of them
  // would add only minutes.
  constexpr int kProcesses = 5;
#else
  constexpr int kProcesses = 50;
#endif
  constexpr int kFast = 8;  // ms a key
  constexpr std::chrono::milliseconds kPause{100};
  const std::vector<std::string> words = {"enlist", "listen"};
  const std::string list = WriteList("lists/a/words.txt", CrLfLines(words));
  fs::create_directories(folder_ + "/out/b");
  const Burners busy(1, 900);
  const std::string expected = CrLfLines(words);
  StartAtHome();
  int taken = 0;
  for (int run = 1; run <= kProcesses; ++run) {
    SCOPED_TRACE("process " + std::to_string(run));
    if (run > 1) {
      D().Quit();
      ASSERT_TRUE(D().Launch(Program(), {{"HOME", folder_}}, folder_)) << D().Error();
      client_ = SettledClient();
    }
    ChooseInDialog("alt+l", "Load Dictionary", list, kFast, kPause);
    SpellCheck("listen");
    D().Keys({"Return"});
    const std::string saved =
        SaveAs("out/b/" + std::to_string(run) + ".txt", expected.size(), {}, kFast, kPause);
    EXPECT_EQ(saved, expected);
    taken += saved == expected ? 1 : 0;
  }
  std::printf("%d of %d first openings took the typed paths\n", taken, kProcesses);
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

// --- for everyone: screen readers, the desktop's text size, keys, the footer ---

// The captions and values of the statistics panel, in the order they stand.
const char* const kCaptions[] = {
    "Potential Words:", "Dictionary Words:", "Words Found:",     "% Complete:",
    "Time Elapsed:",    "Time Remaining:",   "Words Per Second:"};

// A screen reader reads the window as a frame named with its title, its parts
// in the order they stand (the left column top to bottom, then the right),
// the output view apart from the check box of the same caption, and each
// statistics value after its caption, labelled by it, named and read as the
// value alone (so the caption is heard once).
TEST_F(DesktopTest, ScreenReaderReadsEachValueWithItsCaptionInOrder) {
  StartWithScreenReader();
  D().Type("abc");
  D().Keys({"Return"});
  ASSERT_TRUE(D().WaitUntilIdle());
  const std::vector<ScreenReader::Read> tree = Tree();
  SCOPED_TRACE("the screen reader reads:\n" + Listed(tree));
  ASSERT_GE(tree.size(), 2u);
  EXPECT_EQ(tree[1].role, "frame");
  EXPECT_EQ(tree[1].name, "Tarnwick v1f");

  std::vector<std::string> parts;
  for (const ScreenReader::Read& r : Children(tree, tree[1])) parts.push_back(r.name);
  ASSERT_EQ(parts.size(), 10u);
  EXPECT_EQ(parts[5].substr(0, 16), "6 words found in");
  parts[5] = "(footer)";
  EXPECT_EQ(parts, (std::vector<std::string>{"Anagram Input", "Load Dictionary", "Save Output",
                                             "Options", "Statistics", "(footer)", "Anagram Output",
                                             "Find Anagrams", "Stop", "Reset"}));
  const ScreenReader::Read* view = Find(tree, "Found words", "text");
  ASSERT_NE(view, nullptr) << "the output view";
  EXPECT_EQ(view->text, "abc\nacb\nbac\nbca\ncab\ncba");

  const ScreenReader::Read* panel = Find(tree, "Statistics", "panel");
  ASSERT_NE(panel, nullptr);
  const std::vector<ScreenReader::Read> read = Children(tree, *panel);
  const char* const values[] = {"6", "0", "6", "100%", "0:00:00", "0:00:00", "0"};
  ASSERT_EQ(read.size(), 2 * std::size(kCaptions));
  for (std::size_t i = 0; i < std::size(kCaptions); ++i) {
    SCOPED_TRACE(kCaptions[i]);
    const ScreenReader::Read& caption = read[2 * i];
    const ScreenReader::Read& value = read[2 * i + 1];
    EXPECT_EQ(caption.name, kCaptions[i]);
    EXPECT_EQ(value.name, values[i]);
    EXPECT_EQ(value.text, values[i]);
    ASSERT_FALSE(value.relations.empty());
    EXPECT_EQ(value.relations.front(),
              (std::pair<std::string, std::string>{"labelled by", kCaptions[i]}));
  }
}

// The end of a load and of a search reach the accessibility bus as the status
// line's new name: what was loaded, what was found and how long it took.
TEST_F(DesktopTest, EndOfALoadAndOfASearchIsAnnounced) {
  const std::string list = WriteList("list.txt", "enlist\r\nlisten\r\nsilent\r\n");
  StartWithScreenReader();
  auto statusLine = [](const std::string& pattern) {
    return [wanted = std::regex(pattern)](const ScreenReader::Announcement& a) {
      return a.role == "status bar" && std::regex_match(a.name, wanted);
    };
  };
  auto heard = [&] {
    std::string out;
    for (const ScreenReader::Announcement& a : R().Heard()) out += a.role + ": " + a.name + "\n";
    return out;
  };
  ChooseInDialog("alt+l", "Load Dictionary", list);
  EXPECT_TRUE(R().WaitForAnnouncement(statusLine("3 words from list\\.txt"))) << "heard:\n"
                                                                              << heard();
  SpellCheck("listen");
  D().Keys({"Return"});
  EXPECT_TRUE(R().WaitForAnnouncement(statusLine("3 words found in [0-9]+\\.[0-9][0-9] s")))
      << "heard:\n"
      << heard();
}

// The footer says what to do next and what just happened, a short line after
// each step of a first session.
TEST_F(DesktopTest, FooterGuidesEachStep) {
  const std::string list = WriteList("list.txt", "enlist\r\nlisten\r\nsilent\r\n");
  // It reads the footer; it does not listen for events (see below).
  StartWithScreenReader({1024, 768}, {}, false);
  const std::string time = " in [0-9]+\\.[0-9][0-9] s";
  EXPECT_TRUE(FooterSays("Every arrangement of a word"));
  SpellCheck("listen");  // ticks Spell Check, types in the input box
  EXPECT_TRUE(FooterSays("Spell Check needs a word list: Alt\\+L"));
  D().Keys({"Return"});
  EXPECT_TRUE(FooterSays("Spell Check needs a word list: Alt\\+L"));
  ChooseInDialog("alt+l", "Load Dictionary", list);
  EXPECT_TRUE(FooterSays("3 words from list\\.txt"));
  D().Keys({"Return"});
  EXPECT_TRUE(FooterSays("3 words found" + time));
  SaveAs("found.txt", 24);
  EXPECT_TRUE(FooterSays("3 words saved in found\\.txt"));
  D().Keys({"Escape"});
  EXPECT_TRUE(FooterSays("Only words in list\\.txt"));
  // Spell Check off, every arrangement of ten letters and shorter ones, and
  // a click on Stop while it runs.
  D().Click(Place(client_, 60 + 120, 1500 + 240, 1800, 300).topLeft() + QPoint(40, 10));
  EXPECT_TRUE(FooterSays("Every arrangement of a word"));
  D().Click(Place(client_, 60 + 120, 1500 + 540, 1800, 300).topLeft() + QPoint(40, 10));
  D().Click(Place(client_, 60 + 120, 60 + 240, 2535, 555).center());
  D().Keys({"ctrl+a"});
  D().Type("abcdefghij");
  const QPoint stop = Place(client_, 2940, 5130, 800, 365).center();
  PressDuringTheSearch({"key", "Return", "mousemove", std::to_string(stop.x()),
                        std::to_string(stop.y()), "click", "1"});
  EXPECT_TRUE(FooterSays("Stopped: [0-9]+ words?" + time));
  D().Keys({"Escape"});
  EXPECT_TRUE(FooterSays("Every arrangement of a word"));
  D().Click(Place(client_, 60 + 120, 60 + 240, 2535, 555).center());
  D().Keys({"ctrl+a", "BackSpace", "Return"});
  EXPECT_TRUE(FooterSays("Type a word first"));
}

// A name typed without an extension is saved with ".txt", so the dialogs,
// which show text files, show it; a name with its own extension is kept.
TEST_F(DesktopTest, SavingABareNameCreatesNameTxt) {
  StartAtHome();
  D().Type("abc");
  D().Keys({"Return"});
  const std::string words = "abc\r\nacb\r\nbac\r\nbca\r\ncab\r\ncba\r\n";
  EXPECT_EQ(SaveAs("results.txt", 30, folder_ + "/results"), words);
  EXPECT_FALSE(fs::exists(folder_ + "/results"));
  EXPECT_EQ(SaveAs("notes.csv", 30, "notes.csv"), words);
  EXPECT_FALSE(fs::exists(folder_ + "/notes.csv.txt"));
}

// During a search Load Dictionary and Save Output are disabled: with the
// keyboard in the input box (its word selected, as after Tab), their access
// keys do nothing at all, and Alt+F (Find, already running) nothing more; the
// word stays, and the search ends as it would have. Letters typed with AltGr
// still arrive.
TEST_F(DesktopTest, AccessKeysDuringASearchLeaveTheInputAlone) {
  // Read on the accessibility bus, but with no screen reader listening there
  // for events: a program passes every key to one that does, and takes it
  // back only once the work that a key before it started (the search) is
  // over.
  StartWithScreenReader({1024, 768}, {}, false);
  D().Type("abcdefghij");
  D().Click(Place(client_, 60 + 120, 1500 + 540, 1800, 300).topLeft() + QPoint(40, 10));
  D().Click(Place(client_, 60 + 120, 60 + 240, 2535, 555).center());
  D().Keys({"ctrl+a"});
  PressDuringTheSearch({"key", "Return", "alt+l", "alt+s", "alt+f"});
  EXPECT_TRUE(FooterSays("9864100 words found in .*"));
  ExpectOnlyTheMainWindow("after the keys");
  const std::vector<ScreenReader::Read> tree = Tree();
  SCOPED_TRACE("the screen reader reads:\n" + Listed(tree));
  const ScreenReader::Read* input = Find(tree, "Anagram Input", "text");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->text, "abcdefghij");
  const ScreenReader::Read* panel = Find(tree, "Statistics", "panel");
  ASSERT_NE(panel, nullptr);
  const std::vector<ScreenReader::Read> read = Children(tree, *panel);
  ASSERT_EQ(read.size(), 2 * std::size(kCaptions));
  EXPECT_EQ(read[1].name, "9864100") << "Potential Words";
  EXPECT_EQ(read[5].name, "9864100") << "Words Found";

  // A Polish keyboard: AltGr with a and e.
  ASSERT_TRUE(D().X({"setxkbmap", "-layout", "pl"})) << "setxkbmap (package x11-xkb-utils)";
  D().Keys({"ctrl+a", "BackSpace"});
  D().Type("ab");
  D().Keys({"ISO_Level3_Shift+a", "ISO_Level3_Shift+e", "alt+q"});
  EXPECT_TRUE(Desktop::WaitFor([&] {
    const auto now = Tree();
    const ScreenReader::Read* box = Find(now, "Anagram Input", "text");
    return box != nullptr && box->text == "ab\u0105\u0119";
  })) << "the input box did not read \"ab\u0105\u0119\"";
}

// The rightmost column of `area` in which something is drawn, down to the
// faintest edge of a glyph: a pixel of another colour than the area's
// commonest (its background); -1 if none.
int RightmostInk(const QImage& screen, const QRect& area) {
  const QRgb background = ColoursIn(screen, area).background;
  for (int x = area.right(); x >= area.left(); --x) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
      if ((screen.pixel(x, y) & 0xFFFFFF) != background) return x;
    }
  }
  return -1;
}

// How clearly a line along one side of `box` stands out from the window just
// outside it: the strongest contrast, with the pixel `reach` + 1 beyond the
// edge, of the pixels from `reach` inside the edge to `reach` outside it,
// through the middle of that side. A reach of 0 looks at the edge alone; a
// place known only to a pixel or so needs more.
double EdgeContrast(const QImage& screen, const QRect& box, int side, int reach) {
  const QPoint c = box.center();
  const QPoint edge[] = {
      {c.x(), box.top()}, {box.right(), c.y()}, {c.x(), box.bottom()}, {box.left(), c.y()}};
  const QPoint outward[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const QRgb window = screen.pixel(edge[side] + outward[side] * (reach + 1));
  double best = 1;
  for (int d = -reach; d <= reach; ++d) {
    best = std::max(best, Contrast(screen.pixel(edge[side] + outward[side] * d), window));
  }
  return best;
}

// With the desktop's general font set larger (14 points, through the qt6ct
// platform theme) the window grows in proportion, on a 1366x768 screen, and
// stays whole on it; with no theme it is as it always was. At every size each
// caption's text stays clear of its value box, and each value box is ruled on
// all four sides.
TEST_F(DesktopTest, WindowFollowsTheDesktopsTextSize) {
  struct Row {
    const char* name;
    int points;  // 0: no platform theme
    bool dark;
    const char* screenScale;
    QSize client;  // in the screen's pixels
  };
  const Row rows[] = {
      {"no theme", 0, false, "1", {316, 372}},
      {"14 points", 14, false, "1", {492, 579}},
      {"14 points, dark", 14, true, "1", {492, 579}},
      {"16 points", 16, false, "1", {562, 661}},
      // 1093x614 to the program: as large as that holds, 481x566.
      {"14 points on a screen at 125 %", 14, false, "1.25", {601, 708}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::map<std::string, std::string> env;
    if (r.points != 0) {
      const std::string config = folder_ + "/config-" + std::to_string(r.points);
      fs::create_directories(config + "/qt6ct");
      std::ofstream conf(config + "/qt6ct/qt6ct.conf");
      conf << "[Appearance]\nstyle=Fusion\n";
      if (r.dark) {
        conf << "color_scheme_path=/usr/share/qt6ct/colors/darker.conf\ncustom_palette=true\n";
      }
      conf << "[Fonts]\ngeneral=\"Sans Serif," << r.points << ",-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n";
      env = {{"QT_QPA_PLATFORMTHEME", "qt6ct"}, {"XDG_CONFIG_HOME", config}};
    }
    env["QT_SCALE_FACTOR"] = r.screenScale;
    const bool failedBefore = HasFailure();  // the first row that fails keeps its picture
    StartWithScreenReader({1366, 768}, env);
    std::vector<int> frame;
    ASSERT_TRUE(Desktop::WaitFor([&] {
      frame = D().FrameExtents(D().MainWindow());
      return frame.size() == 4;
    }));
    // Where it has settled, with its frame: no waiting for it to move on.
    client_ = SettledClient();
    const QRect whole = client_.adjusted(-frame[0], -frame[2], frame[1], frame[3]);
    EXPECT_NEAR(client_.width(), r.client.width(), 1);
    EXPECT_NEAR(client_.height(), r.client.height(), 1);
    EXPECT_TRUE(QRect(0, 0, 1366, 768).contains(whole))
        << "the window is not whole on screen: " << whole.x() << "," << whole.y() << " "
        << whole.width() << "x" << whole.height();

    const std::vector<ScreenReader::Read> tree = Tree();
    const QImage screen = D().Screenshot();
    ASSERT_FALSE(screen.isNull());
    for (const char* caption : kCaptions) {
      SCOPED_TRACE(caption);
      const ScreenReader::Read* label = Find(tree, caption);
      ASSERT_NE(label, nullptr);
      // The bus gives places in the program's own pixels, unscaled.
      const double f = std::stod(r.screenScale);
      auto onScreen = [f](const QRect& p) {
        return QRect(static_cast<int>(std::lround(p.x() * f)),
                     static_cast<int>(std::lround(p.y() * f)),
                     static_cast<int>(std::lround(p.width() * f)),
                     static_cast<int>(std::lround(p.height() * f)));
      };
      const QRect text = onScreen(R().Extents(label->object));
      ASSERT_FALSE(text.isEmpty());
      // Its value box: the label beside it, to its right.
      QRect box;
      for (const ScreenReader::Read& other : tree) {
        const QRect place = other.role == "label" ? onScreen(R().Extents(other.object)) : QRect();
        if (place.left() > text.left() && place.top() < text.bottom() &&
            place.bottom() > text.top() + text.height() / 2) {
          box = place;
        }
      }
      ASSERT_FALSE(box.isEmpty()) << "no value box beside the caption";
      // The caption's own box, as far as the value box: its text ends inside
      // its box, with two pixels or more of window before the value box.
      // (Its top and bottom two rows left out: lines of the frame around the
      // panel may pass there.)
      // Scaled places are known to a pixel either way.
      const int slack = f == 1 ? 0 : 1;
      const QRect row(text.left(), text.top() + 2,
                      std::min(text.right() + 1 - slack, box.left()) - text.left(),
                      text.height() - 4);
      const int ink = RightmostInk(screen, row);
      EXPECT_GT(ink, text.left()) << "no caption drawn";
      EXPECT_LT(ink, text.right() - slack) << "the caption is cut at its box's edge";
      EXPECT_LE(ink, box.left() - 3 - slack) << "the caption runs into its value box";
      for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE("side " + std::to_string(side) + " (top, right, bottom, left)");
        EXPECT_GE(EdgeContrast(screen, box, side, slack), 1.5);
      }
    }
    if (HasFailure() && !failedBefore) {
      const std::string picture = (fs::temp_directory_path() / "tarnwick-text-size-").string() +
                                  std::to_string(r.points) + (r.dark ? "-dark-" : "-") +
                                  r.screenScale + ".png";
      screen.save(QString::fromStdString(picture));
      ADD_FAILURE() << "the screen is in " << picture;
    }
    reader_.reset();
    footer_ = {};
    desktop_.reset();
  }
}

// --- heard by a real screen reader ----------------------------------------

// What Orca said, one utterance a line, for a failure's message.
std::string Transcript(const std::vector<std::string>& said) {
  std::string out;
  for (const std::string& s : said) out += "  '" + s + "'\n";
  return out;
}

// Orca, Debian's screen reader, used as a blind player uses the window: the
// keyboard alone, at a person's pace, and what Orca says aloud (its log's
// speech lines). Each step's news is heard by itself, once, with the keyboard
// left where it was: the end of a search, of a load and of a save, the Spell
// Check hint, the footer's two guides (the eleventh letter, case) and a
// long load stopped by its access key.
// Tab names every control once, the output view apart from the check box of
// the same caption; flat review reads each statistic once with its caption,
// and asked about a value, Orca names it with its caption. Within a step,
// nothing but a key's echo is said twice, and nothing comes of the
// statistics while a search runs.
TEST_F(DesktopTest, OrcaSpeaksEachResultOnceAndEachStatisticWithItsCaption) {
  using namespace std::chrono_literals;
  const std::string list = WriteList("list.txt", "aster\r\nrates\r\nstare\r\ntears\r\n");
  desktop_ = std::make_unique<Desktop>();
  ASSERT_TRUE(desktop_->Error().empty()) << desktop_->Error();
  const std::string bus = desktop_->StartSessionBus();
  ASSERT_FALSE(bus.empty()) << desktop_->Error();
  orca_ = std::make_unique<Orca>(D().Display(), bus);
  ASSERT_TRUE(orca_->Error().empty()) << orca_->Error();
  const Orca& orca = *orca_;
  ASSERT_TRUE(desktop_->Launch(Program(), {{"HOME", folder_}}, folder_)) << desktop_->Error();
  client_ = SettledClient();
  ASSERT_TRUE(orca.WaitToHear(0, std::regex("Anagram Input text\\.")))
      << "Orca did not read the window:\n"
      << Transcript(orca.Said());
  orca.WaitUntilQuiet();
  // The footer's first line is what the window starts with, not news.
  for (const std::string& u : orca.Said()) {
    EXPECT_EQ(u.find("Every arrangement of a word"), std::string::npos) << "heard at start: " << u;
  }

  constexpr auto kLook = std::chrono::milliseconds(400);  // a person's pause between keys
  const auto keys = [&](const std::vector<std::string>& names) {
    for (const std::string& k : names) {
      D().Keys({k});
      std::this_thread::sleep_for(kLook);
    }
  };
  const auto type = [&](const std::string& text) { D().Type(text, 150); };
  // A key, then a pause once Orca has said what it brings (at most 10 s).
  const auto listen = [&](const std::string& key, const std::string& brings) {
    const std::size_t from = orca.Count();
    D().Keys({key});
    orca.WaitToHear(from, std::regex(brings), 10s);
    std::this_thread::sleep_for(kLook);
  };
  const std::string time = " in [0-9]+\\.[0-9][0-9] s\\.";

  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> heard;  // each said once (whole utterances)
  };
  // Each Tab's control, in the order Tab reaches them.
  const std::vector<std::string> controls = {"Load Dictionary push button\\.",
                                             "Save Output push button\\.",
                                             "Spell Check check box not checked\\.",
                                             "Allow Shorter Words check box not checked\\.",
                                             "Anagram Output check box checked\\.",
                                             "Found words text\\.",
                                             "Find Anagrams push button\\.",
                                             "Stop push button\\.",
                                             "Reset push button\\.",
                                             "Anagram Input text\\."};
  std::vector<Step> steps = {
      {"Tab through the controls",
       [&] {
         // As a person listening does: the next Tab once the control reached
         // is heard. Orca, on a busy machine, can take longer than a pause
         // between keys to read a control, and then rightly drops what the
         // next Tab has made stale.
         for (const std::string& control : controls) listen("Tab", control);
       },
       controls},
      {"a word and Enter",
       [&] {
         type("stare");
         keys({"Return"});
       },
       {"120 words found" + time}},
      {"Spell Check ticked with no list loaded",
       [&] {
         keys({"Tab", "Tab", "Tab", "space"});
       },
       {"Spell Check needs a word list: Alt\\+L\\."}},
      {"Find with no list: the same hint, not said again", [&] { keys({"Return"}); }, {}},
      {"a list loaded by its path typed into the dialog",
       [&] {
         keys({"alt+l"});
         orca.WaitToHear(orca.Count(), std::regex("Load Dictionary dialog.*"));
         type(list);
         keys({"Return"});
       },
       {"4 words from list\\.txt\\."}},
      {"Find in the list", [&] { keys({"Return"}); }, {"4 words found" + time}},
      {"saved under a bare name",
       [&] {
         keys({"alt+s"});
         orca.WaitToHear(orca.Count(), std::regex("Save Output dialog.*"));
         type("found");
         keys({"Return"});
       },
       {"4 words saved in found\\.txt\\."}},
      {"flat review of the statistics, and a value asked about",
       [&] {
         // Each key once the last one's line is heard, as a person reviewing does.
         listen("KP_Up", ".*");
         for (int line = 0; line < 20; ++line) {
           const std::size_t from = orca.Count();
           listen("KP_Page_Up", ".*");
           if (orca.WaitToHear(from, std::regex("Potential Words: .*"), 1ms)) break;
         }
         listen("KP_Right", "Words:");
         listen("KP_Right", "120");
         listen("Insert+KP_Begin", "Potential Words: 120 label\\.");
         for (const char* line :
              {"Dictionary Words: 4", "Words Found: 4", "% Complete: 100%", "Time Elapsed: 0:00:00",
               "Time Remaining: 0:00:00", "Words Per Second: 0.*"}) {
           listen("KP_Page_Up", line);
         }
         listen("KP_Subtract", "Leaving flat review\\.");
       },
       {"Potential Words: 120", "120", "Potential Words: 120 label\\.", "Dictionary Words: 4",
        "Words Found: 4", "% Complete: 100%", "Time Elapsed: 0:00:00", "Time Remaining: 0:00:00",
        "Words Per Second: 0.*", "Leaving flat review\\."}},
      {"capitals that find nothing",
       [&] {
         keys({"shift+Tab", "shift+Tab", "shift+Tab", "ctrl+a"});
         type("STARE");
         keys({"Return"});
       },
       {"Case counts: the list is lower case\\."}},
      {"an eleventh letter typed",
       [&] {
         keys({"ctrl+a"});
         type("abcdefghijk");
       },
       {"At most 10 letters\\."}},
      {"Spell Check cleared, shorter words ticked",
       [&] {
         keys({"Tab", "Tab", "Tab", "space", "Tab", "space"});
       },
       {"Every arrangement of a word\\."}},
  };
  // The longest load of the packages the tests install: French forms for
  // about three seconds, long enough for Stop to arrive through Orca. Stop
  // is pressed until the load has ended, as a person who wants it to end
  // presses it; once idle, Stop does nothing.
  const std::string french = "/usr/share/hunspell/fr.dic";
  if (std::filesystem::exists(french)) {
    steps.push_back({"a long list stopped",
                     [&] {
                       keys({"alt+l"});
                       orca.WaitToHear(orca.Count(), std::regex("Load Dictionary dialog.*"));
                       type(french);
                       const std::size_t from = orca.Count();
                       D().Keys({"Return"});
                       for (int press = 0;
                            press < 30 &&
                            !orca.WaitToHear(from, std::regex(".* words from fr\\.dic.*"), 300ms);
                            ++press) {
                         D().Keys({"alt+t"});
                       }
                     },
                     {"Stopped: [0-9]+ words from fr\\.dic and fr\\.aff\\."}});
  } else {
    std::printf("%s is missing (scripts/deps.sh --all): no load is stopped\n", french.c_str());
  }
  bool missed = false;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const std::size_t from = orca.Count();
    s.act();
    // A step's news within 20 seconds, however many lines it has; once one
    // is missing, 5 seconds a step, so that the case ends within its limit.
    const auto end = std::chrono::steady_clock::now() + (missed ? 5s : 20s);
    for (const std::string& pattern : s.heard) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      const bool heard = orca.WaitToHear(from, std::regex(pattern), std::max(left, 1ms));
      EXPECT_TRUE(heard) << "not heard: " << pattern;
      missed = missed || !heard;
    }
    orca.WaitUntilQuiet();
    const std::vector<std::string> said = orca.SaidSince(from);
    std::printf("%s, Orca said:\n%s", s.name, Transcript(said).c_str());
    SCOPED_TRACE("Orca said:\n" + Transcript(said));
    for (const std::string& pattern : s.heard) {
      const std::regex wanted(pattern);
      EXPECT_LE(std::count_if(said.begin(), said.end(),
                              [&](const std::string& u) { return std::regex_match(u, wanted); }),
                1)
          << "heard more than once: " << pattern;
    }
    // A key's echo ends with a space; anything else is said once a step.
    std::map<std::string, int> times;
    for (const std::string& u : said) {
      if (!u.empty() && u.back() != ' ') ++times[u];
    }
    for (const auto& [utterance, n] : times) {
      EXPECT_EQ(n, 1) << "heard " << n << " times: '" << utterance << "'";
      EXPECT_EQ(utterance.find("Potential Words: Potential Words"), std::string::npos);
    }
  }
  if (HasFailure()) {
    const std::string log = (fs::temp_directory_path() / "tarnwick-orca-debug.log").string();
    if (orca.SaveLog(log)) ADD_FAILURE() << "Orca's debug log (what it was told) is in " << log;
  }
}

}  // namespace
