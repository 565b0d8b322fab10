#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/Harness.h"
#include "tests/TempFolder.h"

namespace {

using C = Control;
using Words = std::vector<std::string>;
using testing::HasSubstr;
namespace fs = std::filesystem;

// --- tiny fixtures -------------------------------------------------------------

using Scratch = TempFolder;

Words Entries(const std::string& dir) {
  Words names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t Mode(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st.st_mode;
}

// The file Save Output should write for `words`.
std::string FileOf(const Words& words) {
  std::string bytes;
  for (const std::string& w : words) bytes += w + "\r\n";
  return bytes;
}

// Saves through the window's command, answering the dialog with `fileName`.
void Save(Harness& h, const std::string& fileName) {
  h.host.saveAnswers.push_back(fileName);
  h.Click(C::btnSaveOutput);
}

// Sets or clears the immutable flag, which stops even the superuser from
// changing a file or adding to a folder. Returns false where the file system
// or the process's rights do not allow it.
bool SetImmutable(const std::string& path, bool on) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  const int error = errno;
  close(fd);
  errno = error;
  return ok;
}

// --- the main path ---------------------------------------------------------------

TEST(SaveOutput, AbcWritesSixWordsInThirtyBytes) {
  Scratch s;
  Harness h;
  h.Find("abc");
  Save(h, s / "out.txt");

  EXPECT_EQ(ReadFile(s / "out.txt"), "abc\r\nacb\r\nbac\r\nbca\r\ncab\r\ncba\r\n");
  EXPECT_EQ(fs::file_size(s / "out.txt"), 30u);
  EXPECT_TRUE(h.host.errors.empty());
  EXPECT_EQ(Entries(s.Dir()), Words{"out.txt"});  // no temporary file left over
}

// Writing a large list serves no events: the window is drawn without the dialog
// and with the busy pointer first, and the default pointer comes back after.
TEST(SaveOutput, RedrawsWithTheBusyPointerBeforeWriting) {
  Scratch s;
  Harness h;
  h.Find("abc");
  bool busyAtRedraw = false;
  bool writtenAtRedraw = true;
  h.host.onRedraw = [&](MemoryHost& host) {
    busyAtRedraw = host.Busy();
    writtenAtRedraw = fs::exists(s / "out.txt");
  };
  Save(h, s / "out.txt");
  EXPECT_EQ(h.host.redraws, 1);
  EXPECT_TRUE(busyAtRedraw);
  EXPECT_FALSE(writtenAtRedraw);
  EXPECT_FALSE(h.host.Busy());
  EXPECT_EQ(fs::file_size(s / "out.txt"), 30u);

  // A failed save leaves the default pointer too.
  h.host.onRedraw = nullptr;
  Save(h, s / "missing/out.txt");
  EXPECT_EQ(h.host.errors.size(), 1u);
  EXPECT_FALSE(h.host.Busy());

  // A cancelled dialog writes nothing and draws nothing extra.
  h.Click(C::btnSaveOutput);
  EXPECT_EQ(h.host.redraws, 2);
}

TEST(SaveOutput, WritesTheFoundListInOrder) {
  struct Row {
    const char* name;
    std::string input;
    std::function<void(Harness&)> before;  // what the user does before Find
  };
  const Row rows[] = {
      {"control characters kept as they are", std::string("a\0\x7f\r", 4), nullptr},
      {"letters of every alphabet as UTF-8", "\u00f1\u0436\u20ac\U0001F600a",
       [](Harness& h) { h.SetCheck(C::chkShort, true); }},
      {"view switched off: the list is saved", "abcd",
       [](Harness& h) { h.SetCheck(C::chkText, false); }},
      {"text typed into the view is not saved", "abcd",
       [](Harness& h) {
         h.host.At(3, [](MemoryHost& m) { m.UserEdit(C::txtOutput, "typed\r\n"); });
       }},
      {"several write buffers' worth", "abcdefghi",
       [](Harness& h) { h.SetCheck(C::chkText, false); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Scratch s;
    Harness h;
    if (r.before) r.before(h);
    h.Find(r.input);
    ASSERT_GT(h.form.lngFound, 0);
    Save(h, s / "out.txt");
    EXPECT_EQ(ReadFile(s / "out.txt"), FileOf(h.Found()));
    EXPECT_TRUE(h.host.errors.empty());
  }
}

// The bytes of a search past ASCII, spelled out: UTF-8, CR LF after each
// word, no byte-order mark.
TEST(SaveOutput, AnoSavesItsSixArrangementsAsUtf8) {
  Scratch s;
  Harness h;
  h.Find("a\u00f1o");
  Save(h, s / "a\u00f1o.txt");
  EXPECT_EQ(ReadFile(s / "a\u00f1o.txt"),
            "a\xc3\xb1o\r\nao\xc3\xb1\r\n\xc3\xb1"
            "ao\r\n\xc3\xb1oa\r\noa\xc3\xb1\r\no\xc3\xb1"
            "a\r\n");
}

TEST(SaveOutput, StoppedSearchSavesTheTwentyFiveWordsFound) {
  Scratch s;
  Harness h;
  h.host.At(25, [](MemoryHost& m) { m.UserClick(C::btnStop); });
  h.Find("abcde");
  Save(h, s / "out.txt");
  const std::string file = ReadFile(s / "out.txt");
  EXPECT_EQ(file.size(), 25u * 7);
  EXPECT_TRUE(file.starts_with("abcde\r\nabced\r\n"));
  EXPECT_TRUE(file.ends_with("aedcb\r\nbacde\r\n"));
}

TEST(SaveOutput, ReplacesAnExistingFileAndSavesTheSameTwice) {
  Scratch s;
  WriteFile(s / "out.txt", std::string(1000, 'x'));  // longer than what replaces it
  Harness h;
  h.Find("abc");
  Save(h, s / "out.txt");
  const std::string first = ReadFile(s / "out.txt");
  Save(h, s / "out.txt");
  Save(h, s / "copy.txt");

  EXPECT_EQ(first, FileOf(h.Found()));
  EXPECT_EQ(ReadFile(s / "out.txt"), first);
  EXPECT_EQ(ReadFile(s / "copy.txt"), first);
  EXPECT_EQ(Entries(s.Dir()), (Words{"copy.txt", "out.txt"}));
  EXPECT_TRUE(h.host.errors.empty());
}

TEST(SaveOutput, CancelledDialogDoesNothing) {
  Scratch s;
  Harness h;
  h.Find("abc");
  h.Click(C::btnSaveOutput);  // no answer queued: the dialog was cancelled
  EXPECT_TRUE(Entries(s.Dir()).empty());
  EXPECT_TRUE(h.host.errors.empty());
  EXPECT_EQ(h.form.lngFound, 6);
}

// Nothing recorded yet: the file is created (or emptied) and holds 0 bytes.
TEST(SaveOutput, NothingFoundWritesAnEmptyFile) {
  struct Row {
    const char* name;
    std::function<void(Harness&)> act;
  };
  const Row rows[] = {
      {"before any search", [](Harness&) {}},
      {"after Reset",
       [](Harness& h) {
         h.Find("abcd");
         h.Click(C::btnReset);
       }},
      {"after Reset during a search",
       [](Harness& h) {
         h.host.At(5, [](MemoryHost& m) { m.UserClick(C::btnReset); });
         h.Find("abcd");
       }},
      {"after Find with an empty input",
       [](Harness& h) {
         h.Find("abc");
         h.Find("");
       }},
      {"after a dictionary search with no dictionary",
       [](Harness& h) {
         h.SetCheck(C::chkSpell, true);
         h.Find("abc");
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Scratch s;
    WriteFile(s / "old.txt", "old words\r\n");
    Harness h;
    r.act(h);
    ASSERT_EQ(h.form.lngFound, 0);
    Save(h, s / "new.txt");
    Save(h, s / "old.txt");

    EXPECT_TRUE(h.host.errors.empty());
    ASSERT_TRUE(fs::exists(s / "new.txt"));
    EXPECT_EQ(fs::file_size(s / "new.txt"), 0u);
    EXPECT_EQ(fs::file_size(s / "old.txt"), 0u);
    EXPECT_EQ(Entries(s.Dir()), (Words{"new.txt", "old.txt"}));
  }
}

// A replaced file keeps its permission bits; a new one gets the usual mode; a
// symbolic link keeps being a link to the file that now holds the words.
TEST(SaveOutput, KeepsPermissionsAndLinks) {
  const mode_t oldMask = umask(022);
  Scratch s;
  Harness h;
  h.Find("abc");
  const std::string words = FileOf(h.Found());

  WriteFile(s / "private.txt", "old");
  chmod((s / "private.txt").c_str(), 0640);
  Save(h, s / "private.txt");
  EXPECT_EQ(Mode(s / "private.txt") & 07777, 0640u);

  Save(h, s / "new.txt");
  EXPECT_EQ(Mode(s / "new.txt") & 07777, 0644u);

  WriteFile(s / "target.txt", "old");
  chmod((s / "target.txt").c_str(), 0600);
  symlink("target.txt", (s / "link.txt").c_str());
  Save(h, s / "link.txt");
  EXPECT_TRUE(S_ISLNK(Mode(s / "link.txt")));
  EXPECT_EQ(ReadFile(s / "target.txt"), words);
  EXPECT_EQ(Mode(s / "target.txt") & 07777, 0600u);

  symlink("later.txt", (s / "dangling.txt").c_str());
  Save(h, s / "dangling.txt");
  EXPECT_TRUE(S_ISLNK(Mode(s / "dangling.txt")));
  EXPECT_EQ(ReadFile(s / "later.txt"), words);

  EXPECT_TRUE(h.host.errors.empty());
  EXPECT_EQ(Entries(s.Dir()), (Words{"dangling.txt", "later.txt", "link.txt", "new.txt",
                                     "private.txt", "target.txt"}));
  umask(oldMask);
}

// --- faults ------------------------------------------------------------------------

// One way a save can fail, set up inside a scratch folder.
struct Trap {
  std::string target;             // the name the user chooses
  std::string reason;             // what the message must give as the cause
  std::string oldFile;            // a file that must come through untouched ("" if none)
  std::string watched;            // a folder whose entries must not change
  std::string skip;               // why this machine cannot set the trap
  std::function<void()> lift;     // undone right after the save (process limits)
  std::function<void()> cleanup;  // undone at the end (flags, mounts)
  ~Trap() {
    if (lift) lift();
    if (cleanup) cleanup();
  }
};

struct FaultCase {
  const char* name;
  const char* input;
  std::function<void(const Scratch&, Trap&)> arm;
};

const char kOld[] = "old words\r\nkept\r\n";

// Makes `path` read-only in a way that holds for the user running the tests:
// permission bits for an ordinary user, the immutable flag for the superuser,
// whom permission bits do not stop.
void MakeReadOnly(const std::string& path, Trap& t) {
  if (geteuid() != 0) {
    chmod(path.c_str(), fs::is_directory(path) ? 0555 : 0444);
    t.reason = std::strerror(EACCES);
    t.cleanup = [path] { chmod(path.c_str(), 0755); };
  } else if (SetImmutable(path, true)) {
    t.reason = std::strerror(EPERM);
    t.cleanup = [path] { SetImmutable(path, false); };
  } else {
    t.skip = "running as root and the immutable flag is not available here: " +
             std::string(std::strerror(errno));
  }
}

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

class Faults : public testing::TestWithParam<FaultCase> {};

TEST_P(Faults, ShowTheFileAndTheReasonAndLoseNothing) {
  const FaultCase& c = GetParam();
  Scratch s;
  Harness h;
  h.SetCheck(C::chkText, false);
  h.Find(c.input);
  const Words found = h.Found();
  ASSERT_FALSE(found.empty());

  std::string before;
  Words entries;
  {
    Trap t;
    c.arm(s, t);
    if (!t.skip.empty()) {
      GTEST_SKIP() << t.skip;
    }
    if (!t.oldFile.empty()) before = ReadFile(t.oldFile);
    if (!t.watched.empty()) entries = Entries(t.watched);

    Save(h, t.target);
    if (t.lift) std::exchange(t.lift, nullptr)();

    ASSERT_EQ(h.host.errors.size(), 1u);
    const std::string& message = h.host.errors[0];

    EXPECT_THAT(message, HasSubstr("\"" + t.target + "\""));
    EXPECT_THAT(message, HasSubstr(t.reason));
    if (!t.oldFile.empty()) {
      EXPECT_EQ(before, kOld);
      EXPECT_EQ(ReadFile(t.oldFile), before);
    }
    if (!t.watched.empty()) {
      EXPECT_EQ(Entries(t.watched), entries);
    }
  }

  // The found list is kept, so the words can still be saved somewhere else.
  EXPECT_EQ(h.Found(), found);
  Save(h, s / "elsewhere.txt");
  EXPECT_EQ(h.host.errors.size(), 1u);
  EXPECT_EQ(ReadFile(s / "elsewhere.txt"), FileOf(found));
}

INSTANTIATE_TEST_SUITE_P(
    SaveOutput, Faults,
    testing::Values(FaultCase{"read_only_existing_file", "abcd",
                              [](const Scratch& s, Trap& t) {
                                t.target = t.oldFile = s / "out.txt";
                                t.watched = s.Dir();
                                WriteFile(t.target, kOld);
                                MakeReadOnly(t.target, t);
                              }},
                    FaultCase{"unwritable_folder", "abcd",
                              [](const Scratch& s, Trap& t) {
                                fs::create_directory(s / "locked");
                                t.target = t.oldFile = s / "locked/out.txt";
                                t.watched = s / "locked";
                                WriteFile(t.target, kOld);
                                MakeReadOnly(s / "locked", t);
                                if (t.skip.empty())
                                  t.reason = "cannot create a file in its folder (" + t.reason;
                              }},
                    FaultCase{"folder_chosen_as_the_file", "abcd",
                              [](const Scratch& s, Trap& t) {
                                fs::create_directory(s / "folder");
                                t.oldFile = s / "folder/inside.txt";
                                WriteFile(t.oldFile, kOld);
                                t.target = s / "folder";
                                t.watched = s / "folder";
                                t.reason = std::strerror(EISDIR);
                              }},
                    FaultCase{"special_file_chosen", "abcd",
                              [](const Scratch& s, Trap& t) {
                                t.target = s / "pipe";
                                mkfifo(t.target.c_str(), 0600);
                                t.watched = s.Dir();
                                t.reason = "not a regular file";
                              }},
                    FaultCase{"folder_that_does_not_exist", "abcd",
                              [](const Scratch& s, Trap& t) {
                                t.target = s / "missing/out.txt";
                                t.watched = s.Dir();
                                t.reason = std::strerror(ENOENT);
                              }},
                    // A disk that fills after a few bytes: the file size limit makes every
                    // write past the tenth byte fail, as a full disk would.
                    FaultCase{"disk_full_after_ten_bytes", "abcd",
                              [](const Scratch& s, Trap& t) {
                                t.target = t.oldFile = s / "out.txt";
                                t.watched = s.Dir();
                                WriteFile(t.target, kOld);
                                rlimit old{};
                                getrlimit(RLIMIT_FSIZE, &old);
                                rlimit tiny = old;
                                tiny.rlim_cur = 10;
                                auto* oldSignal = std::signal(SIGXFSZ, SIG_IGN);
                                setrlimit(RLIMIT_FSIZE, &tiny);
                                t.reason = std::strerror(EFBIG);
                                t.lift = [old, oldSignal] {
                                  setrlimit(RLIMIT_FSIZE, &old);
                                  std::signal(SIGXFSZ, oldSignal);
                                };
                              }},
                    // A real full disk: a 16 KB file system and 45 KB of words.
                    FaultCase{"tiny_file_system", "abcdefg",
                              [](const Scratch& s, Trap& t) {
                                const std::string small = s / "small";
                                fs::create_directory(small);
                                if (mount("tarnwick", small.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                                          "size=16k,mode=0755") != 0) {
                                  t.skip = "cannot mount a small file system here: " +
                                           std::string(std::strerror(errno));
                                  return;
                                }
                                t.cleanup = [small] { umount2(small.c_str(), MNT_DETACH); };
                                t.target = t.oldFile = small + "/out.txt";
                                t.watched = small;
                                WriteFile(t.target, kOld);
                                t.reason = std::strerror(ENOSPC);
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
