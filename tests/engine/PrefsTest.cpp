/*
 * Exercises a typed key-value store, first on instances without a path and then on a SQLite file.
 * The first group checks types, defaults, batches and separation by context. The file tests write
 * through one instance or a forked child, then open the same path again and look at what was kept.
 * Other cases put the file under stress: corrupt content, two processes at once, a held lock, a
 * folder without write permission and a growing log. A file with the "corrupt-" prefix shows that
 * a profile was moved aside.
 */
#include "platform/engine/GameContext.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;

namespace {

// A fresh folder per test, removed afterwards.
class PrefsFile : public ::testing::Test {
 protected:
  // The process id and test name keep parallel runs apart. The folder is removed before it is
  // created because an earlier process with the same id may have left one behind.
  void SetUp() override {
    m_Dir = fs::temp_directory_path() /
            ("cs-prefs-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_Dir);
    fs::create_directories(m_Dir);
  }
  void TearDown() override { fs::remove_all(m_Dir); }
  fs::path File() const { return m_Dir / "profile.db"; }
  // Matching by prefix lets callers look for set-aside files without knowing how their names end.
  // rfind with position 0 tests only the start of the name.
  int FilesStartingWith(const std::string& prefix) const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(m_Dir))
      if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
    return n;
  }
  // Runs `body` on the file's preferences in a child process that then dies at once by
  // SIGKILL, with no chance to close or flush anything. True when the child died so.
  bool KilledAfter(const std::function<void(Prefs&)>& body) const {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
      engine::Log::SetPrinting(false);
      // Opened in the child and not before the fork, because a SQLite connection must not be
      // carried across one.
      Prefs prefs(File());
      body(prefs);
      ::kill(::getpid(), SIGKILL);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status);
  }
  fs::path m_Dir;
};

TEST(Prefs, ValuesByKeyWithDefaults) {
  Prefs prefs;
  EXPECT_EQ(prefs.GetInt("Money"), 0);
  EXPECT_EQ(prefs.GetInt("EnableAI", 1), 1);
  EXPECT_EQ(prefs.GetString("st"), "");
  // The reads above answered with defaults and must not have created the key.
  EXPECT_FALSE(prefs.HasKey("Money"));

  prefs.SetInt("Money", 5000);
  prefs.SetFloat("TimeInRace", 12.5f);
  prefs.SetString("nn", "Player 42");
  EXPECT_EQ(prefs.GetInt("Money"), 5000);
  EXPECT_FLOAT_EQ(prefs.GetFloat("TimeInRace"), 12.5f);
  EXPECT_EQ(prefs.GetString("nn"), "Player 42");

  prefs.SetInt("Coupe_Bought", 0);  // presence is the flag
  EXPECT_TRUE(prefs.HasKey("Coupe_Bought"));
  prefs.DeleteKey("Coupe_Bought");
  EXPECT_FALSE(prefs.HasKey("Coupe_Bought"));

  prefs.SetInt("Money", -3);  // overwrite, and a second type on the same key replaces it
  EXPECT_EQ(prefs.GetInt("Money"), -3);
  prefs.SetString("Money", "lots");
  EXPECT_EQ(prefs.GetString("Money"), "lots");
}

TEST(Prefs, ReadingAnotherTypeAnswersTheDefaultAndWarns) {
  Prefs prefs;
  prefs.SetString("Money", "100");
  // Opened after the write, so what it captures comes from the mismatched reads.
  LogCapture log;
  EXPECT_EQ(prefs.GetInt("Money", 7), 7);
  EXPECT_FLOAT_EQ(prefs.GetFloat("Money", 1.5f), 1.5f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Money\" is stored as string but was read as int"));
  EXPECT_EQ(prefs.GetString("Money"), "100");  // the stored value is untouched
}

TEST(Prefs, KeysAreDataNotSql) {
  Prefs prefs;
  // The quote and bracket would end the literal if the key were pasted into a statement. Finding
  // the full key, and not "x", shows that it was stored as one value.
  const std::string evil = "x'); DROP TABLE prefs; --";
  prefs.SetInt(evil, 1);
  prefs.SetInt("other", 2);
  EXPECT_EQ(prefs.GetInt(evil), 1);
  EXPECT_EQ(prefs.GetInt("other"), 2);
  EXPECT_FALSE(prefs.HasKey("x"));
}

TEST(Prefs, BatchKeepsAllOrNothing) {
  Prefs prefs;
  prefs.SetInt("Money", 5000);
  // Returning false rolls back both writes: Money goes from 2000 back to 5000 and the new key
  // disappears.
  const bool failed = prefs.Batch([&] {
    prefs.SetInt("Money", 2000);
    prefs.SetInt("Roadster_Bought", 0);
    return false;  // something went wrong after both writes
  });
  EXPECT_FALSE(failed);
  EXPECT_EQ(prefs.GetInt("Money"), 5000);
  EXPECT_FALSE(prefs.HasKey("Roadster_Bought"));

  // The exception does not leave Batch; it undoes the write and counts as false. The return type
  // is spelled out because the lambda has no return statement and would otherwise be deduced as
  // void.
  EXPECT_FALSE(prefs.Batch([&]() -> bool {
    prefs.SetInt("Money", 1);
    throw std::runtime_error("boom");
  }));
  EXPECT_EQ(prefs.GetInt("Money"), 5000);

  EXPECT_TRUE(prefs.Batch([&] {
    prefs.SetInt("Money", 2000);
    prefs.SetInt("Roadster_Bought", 0);
    return true;
  }));
  EXPECT_EQ(prefs.GetInt("Money"), 2000);
  EXPECT_TRUE(prefs.HasKey("Roadster_Bought"));
}

TEST(Prefs, AFailedInnerBatchUndoesTheOuterOne) {
  Prefs prefs;
  EXPECT_FALSE(prefs.Batch([&] {
    prefs.SetInt("a", 1);
    // The inner result is ignored and the outer body returns true, yet both keys must be gone. A
    // nested batch therefore shares the fate of the outer one and cannot fail alone.
    prefs.Batch([&] {
      prefs.SetInt("b", 2);
      return false;
    });
    return true;
  }));
  EXPECT_FALSE(prefs.HasKey("a"));
  EXPECT_FALSE(prefs.HasKey("b"));
}

TEST(Prefs, EachContextHasItsOwn) {
  engine::GameContext a;
  engine::GameContext b;
  {
    // Current() follows the active scope. This one ends before the scope for b begins, so the two
    // never overlap.
    engine::ContextScope scope(a);
    Prefs::Current().SetInt("Money", 10);
  }
  engine::ContextScope scope(b);
  EXPECT_FALSE(Prefs::Current().HasKey("Money"));
}

TEST_F(PrefsFile, WritesSurviveClosingAndReopening) {
  {
    Prefs prefs(File());
    prefs.SetInt("Money", 1234);
    prefs.SetFloat("RaceTime_Coastline", 95.25f);
    prefs.SetString("nn", "Kestrel");
  }
  Prefs again(File());
  EXPECT_EQ(again.File(), File());
  EXPECT_EQ(again.GetInt("Money"), 1234);
  EXPECT_FLOAT_EQ(again.GetFloat("RaceTime_Coastline"), 95.25f);
  EXPECT_EQ(again.GetString("nn"), "Kestrel");
}

TEST_F(PrefsFile, WriteIsDurableWhenTheCallReturns) {
  // The child writes and dies at once, with no chance to close or flush anything.
  ASSERT_TRUE(KilledAfter([](Prefs& prefs) { prefs.SetInt("Money", 777); }));
  // The child's memory is gone, so 777 can only come from the file.
  Prefs prefs(File());
  EXPECT_EQ(prefs.GetInt("Money"), 777);
}

TEST_F(PrefsFile, KillInsideAPurchaseLosesNoMoneyAndGivesNoCar) {
  {
    Prefs prefs(File());
    // The starting balance is written and the instance closed before the fork, so the child's
    // batch is the only thing in question.
    prefs.SetInt("Money", 5000);
  }
  ASSERT_TRUE(KilledAfter([](Prefs& prefs) {
    prefs.Batch([&] {
      prefs.SetInt("Money", 2000);
      ::kill(::getpid(), SIGKILL);  // dies between the two writes
      // Not reached. The kill leaves the batch uncommitted, so reopening must show the balance
      // from before it, 5000, and not 2000.
      prefs.SetInt("Roadster_Bought", 0);
      return true;
    });
  }));
  Prefs prefs(File());
  EXPECT_EQ(prefs.GetInt("Money"), 5000);
  EXPECT_FALSE(prefs.HasKey("Roadster_Bought"));
}

TEST_F(PrefsFile, CorruptFileIsMovedAsideAndDefaultsStart) {
  {
    std::ofstream out(File(), std::ios::binary);
    // Plain text lacks the header that every SQLite file starts with.
    out << "this is not a database, just some bytes that a crash left behind";
  }
  // Must exist before the constructor below, since opening the file is what logs the error.
  LogCapture log;
  Prefs prefs(File());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "is corrupt"));
  EXPECT_EQ(prefs.Status(), Prefs::Storage::Reset);
  EXPECT_EQ(prefs.GetInt("Money", 0), 0);
  EXPECT_EQ(FilesStartingWith("profile.db.corrupt-"), 1);  // kept, never deleted
  prefs.SetInt("Money", 5);
  // The first instance is still open here, so this also shows that a second one sees its finished
  // write.
  Prefs again(File());
  EXPECT_EQ(again.GetInt("Money"), 5);  // the fresh file works
}

// Processes that open one profile together, released at the same moment; each writes its own
// keys and exits 0 when every write it made reads back.
std::vector<int> RunTogether(const fs::path& file, int processes, int keysEach) {
  // Nothing is ever written to this pipe. A child's read returns at end of file, which needs every
  // copy of the write end closed, so each child closes its own copy before it waits and the parent
  // closes the last one.
  int gate[2];
  if (::pipe(gate) != 0) return {};
  std::vector<pid_t> children;
  for (int n = 0; n < processes; ++n) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(gate[1]);
      char c;
      (void)!::read(gate[0], &c, 1);  // returns when the parent closes the gate
      engine::Log::SetPrinting(false);
      Prefs prefs(file);
      bool ok = prefs.File() == file;
      for (int k = 0; k < keysEach; ++k) prefs.SetInt("p" + std::to_string(n) + "-" + std::to_string(k), k);
      // Reads start only after all writes of this process. The default of -1 lies outside the
      // written values 0 to keysEach - 1, so a missing key cannot pass.
      for (int k = 0; k < keysEach; ++k) ok = ok && prefs.GetInt("p" + std::to_string(n) + "-" + std::to_string(k), -1) == k;
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  std::vector<int> codes;
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that did not exit normally gives -1, which differs from both of its exit codes. The
    // codes stand in fork order.
    codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return codes;
}

TEST_F(PrefsFile, TwoProcessesStartingTogetherOnANewProfileKeepItAndEveryWrite) {
  // The clash depends on timing, hence many rounds. The folder is emptied each time so that both
  // processes meet a profile that does not exist yet.
  for (int round = 0; round < 20; ++round) {
    fs::remove_all(m_Dir);
    fs::create_directories(m_Dir);
    const auto codes = RunTogether(File(), 2, 5);
    EXPECT_EQ(codes, (std::vector<int>{0, 0})) << "round " << round;
    EXPECT_EQ(FilesStartingWith("profile.db.corrupt-"), 0) << "round " << round;
    // Checks all ten values from a third process, which also catches a loss after the children
    // made their own checks.
    Prefs prefs(File());
    for (int n = 0; n < 2; ++n)
      for (int k = 0; k < 5; ++k)
        ASSERT_EQ(prefs.GetInt("p" + std::to_string(n) + "-" + std::to_string(k), -1), k) << "round " << round;
  }
}

TEST_F(PrefsFile, ABusyProfileIsWaitedForNotMovedAside) {
  { Prefs(File()).SetInt("Money", 7); }
  // Another connection holds the write lock for a moment.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Lets go of the lock after 300 ms. The constructor below runs into the lock meanwhile and has
  // to wait for it instead of taking the file for a broken one.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  LogCapture log;
  Prefs prefs(File());
  // The thread uses the connection, so it must finish before the connection is closed.
  release.join();
  sqlite3_close(other);
  EXPECT_FALSE(log.Contains(LogLevel::Error, "corrupt"));
  EXPECT_EQ(FilesStartingWith("profile.db.corrupt-"), 0);
  EXPECT_EQ(prefs.GetInt("Money"), 7);
  prefs.SetInt("Money", 8);
  EXPECT_EQ(Prefs(File()).GetInt("Money"), 8);
}

TEST_F(PrefsFile, AReadOnlyFolderReadsTheProfileAndSaysNothingWillBeSaved) {
  { Prefs(File()).SetInt("Money", 42); }
  // Root may write anywhere: the reading side runs as nobody when the test runs as root.
  fs::permissions(m_Dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
    engine::Log::SetPrinting(false);
    LogCapture log;
    Prefs prefs(File());
    // Test assertions made in the child would not reach the parent, so each failed check gets its
    // own exit code.
    int code = 0;
    if (prefs.GetInt("Money") != 42) code = 10;                              // the healthy profile is read
    else if (log.Count(LogLevel::Error) != 0) code = 11;                     // nothing is corrupt
    else if (!log.Contains(LogLevel::Warning, "nothing will be saved")) code = 12;
    else if (prefs.Status() != Prefs::Storage::ReadOnly) code = 13;
    prefs.SetInt("Money", 5);
    // An earlier failure keeps its code.
    if (code == 0 && prefs.GetInt("Money") != 5) code = 14;                  // this run still sees its writes
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Write permission has to come back before TearDown, which could not delete the files otherwise.
  fs::permissions(m_Dir, fs::perms::owner_all);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(FilesStartingWith("profile.db.corrupt-"), 0);
  EXPECT_EQ(Prefs(File()).GetInt("Money"), 42);  // nothing was saved
}

TEST_F(PrefsFile, TheWriteAheadLogStaysShortAndIsFoldedInOnClose) {
  // SQLite keeps its write-ahead log beside the database, under the same name with this suffix.
  const fs::path wal = File().string() + "-wal";
  {
    Prefs prefs(File());
    const std::string text(4000, 'x');
    // 10 commits of 30 pages and more: 1.2 MB of log had it grown to SQLite's default checkpoint.
    for (int batch = 0; batch < 10; ++batch)
      prefs.Batch([&] {
        for (int i = 0; i < 30; ++i) prefs.SetString("k" + std::to_string(i), text + std::to_string(batch));
        return true;
      });
    // The limit of 819,200 bytes lies below the 1.2 MB that ten batches write, so it holds only if
    // the log was folded in along the way. A missing log counts as 0.
    EXPECT_LT(fs::exists(wal) ? fs::file_size(wal) : 0, 800u * 1024);
  }
  EXPECT_TRUE(!fs::exists(wal) || fs::file_size(wal) == 0);
  // Skips the 4000 filler characters. What remains is the batch number, and the last batch was 9.
  EXPECT_EQ(Prefs(File()).GetString("k29").substr(4000), "9");
}

TEST(PrefsProfile, PathFollowsXdgAndRefusesUnsafeNames) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied because the setenv calls below may invalidate the pointer from getenv. Afterwards the
  // pointer is only tested for null, which tells an unset variable from an empty one.
  const std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(Prefs::ProfilePath("alice"), fs::path("/tmp/xdg-test/countersteer/alice.db"));
  LogCapture log;
  // A name that would climb out of the folder is replaced by the default profile.
  EXPECT_EQ(Prefs::ProfilePath("../../etc/passwd"), fs::path("/tmp/xdg-test/countersteer/default.db"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "not a valid profile name"));
  ::setenv("XDG_DATA_HOME", "relative/path", 1);  // relative values are ignored, as XDG says
  // The fallback folder depends on the machine, so only the file name and an absolute path are
  // checked.
  EXPECT_EQ(Prefs::ProfilePath("bob").filename(), "bob.db");
  EXPECT_TRUE(Prefs::ProfilePath("bob").is_absolute());
  if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
