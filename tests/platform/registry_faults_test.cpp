// The registry under faults: corrupt hives, hives in read-only folders, a hive
// locked by another connection, and many writer processes at once.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "registry/reg_key.h"
#include "run_program.h"
#include "runtime/utf.h"
#include "temp_profile.h"
#include "zyvo/registry.h"

namespace {

using zyvo::RegKey;
namespace fs = std::filesystem;

// The database file behind HKEY_CURRENT_USER in this profile, for tests that reach past the
// registry calls to the bytes on disk.
std::string UserHive(const zyvo::testing::TempProfile& profile) {
  return profile.Path("home/.config/zyvo/registry.db");
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder is made first because the hive's own may not exist before the first registry write; a
// file already there is replaced.
void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Nothing is escaped, so the text must hold no quote, backslash or line break.
std::string PythonString(const std::string& text) { return "'" + text + "'"; }

// A child process running body; what body returns comes back to the parent.
class Child {
 public:
  // The body runs in a forked copy of this process, so it may use the parent's variables by
  // reference, but what it changes in them is lost. Only the returned text crosses back, through
  // the pipe.
  explicit Child(const std::function<std::string()>& body) {
    int out[2];
    if (pipe(out) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      close(out[0]);
      std::string result;
      try {
        result = body();
      } catch (...) {
        result = "child threw";
      }
      ssize_t ignored = write(out[1], result.data(), result.size());
      (void)ignored;
      // Leaves without running destructors or exit handlers: the child holds copies of the
      // parent's objects, and their clean-up is the parent's work.
      _exit(0);
    }
    // While the parent kept this end open, its read in Result would never see the end of the text.
    close(out[1]);
    fd_ = out[0];
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // A test that leaves early at a failed ASSERT still reaps its children here.
  ~Child() { Result(); }

  // Waits for the child to end; its text, or a note that it did not end well.
  std::string Result() {
    // The pid is cleared after the first wait, so later calls, the destructor's among them, only
    // return the stored text.
    if (pid_ <= 0) return result_;
    // The pipe is read to its end before waitpid: a child with more text than the pipe holds
    // blocks in write until someone reads, and would never end.
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd_, buffer, sizeof buffer)) > 0) result_.append(buffer, static_cast<std::size_t>(n));
    close(fd_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    // The note is added to the text, so a crash also fails a test that expects an empty result.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result_ += "[child ended abnormally]";
    return result_;
  }

 private:
  pid_t pid_ = 0;
  int fd_ = -1;
  std::string result_;
};

// Takes away root's power to ignore file permissions, so that a read-only
// folder is read-only for this process too. Nothing to do for other users.
bool HonourFilePermissions() {
  if (geteuid() != 0) return true;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  // Version 3 of the interface has 64-bit sets split over two structures, so the kernel fills two
  // elements even though only the first is changed here.
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  // The three capabilities have the numbers 1, 2 and 3, so the mask is 0xE and lies wholly in the
  // first 32 bits.
  data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
  return syscall(SYS_capset, &header, data) == 0;
}

// A Python program beside the test with its standard input and output on pipes.
class PythonProcess {
 public:
  explicit PythonProcess(const std::string& program) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      // The first pipe becomes the program's standard input and the second its standard output;
      // both survive the exec.
      dup2(in[0], 0);
      dup2(out[1], 1);
      // Had the program kept its own copy of the writing end, closing toChild_ would never give it
      // the end of its input.
      close(in[1]);
      close(out[0]);
      execlp("python3", "python3", "-c", program.c_str(), static_cast<char*>(nullptr));
      // Reached only when python3 could not be started; ReadLine then gives an empty string and
      // Finish gives 127.
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toChild_ = fdopen(in[1], "w");
    fromChild_ = fdopen(out[0], "r");
  }
  ~PythonProcess() { Finish(); }

  // Blocks until a line comes. The line keeps its line break, which expected texts must include,
  // and the end of the output gives an empty string.
  std::string ReadLine() {
    char line[256];
    return fgets(line, sizeof line, fromChild_) ? std::string(line) : std::string();
  }
  void WriteLine(const std::string& line) {
    fputs((line + "\n").c_str(), toChild_);
    // Without the flush the line would stay in the stdio buffer while the program waits for it.
    fflush(toChild_);
  }
  // Closing the pipes comes before the wait, so that a program still reading its input meets the
  // end of it and can finish. Lines the test needs must be read before this call. A program killed
  // by a signal gives -1.
  int Finish() {
    if (pid_ <= 0) return exitCode_;
    fclose(toChild_);
    fclose(fromChild_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode_;
  }

 private:
  pid_t pid_ = 0;
  FILE* toChild_ = nullptr;
  FILE* fromChild_ = nullptr;
  int exitCode_ = -1;
};

// Asks SQLite itself, in a separate process that does not go through the registry code. A sound
// database gives "ok" and the line break that print adds.
std::string IntegrityOf(const std::string& hive) {
  const auto result = zyvo::testing::RunProgram(
      "python3", {"-c", "import sqlite3; print(sqlite3.connect(" + PythonString(hive) +
                            ").execute('PRAGMA integrity_check').fetchone()[0])"});
  return result.output;
}

// Reading and writing calls alike must report the damage, and none may repair, replace or empty
// the file. Damage to the user's hive must not reach the machine's.
TEST(RegistryFaults, CorruptHiveGivesBadDbAndIsLeftAsItIs) {
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(42);
  std::string noise(8192, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The third case gets past a look at the first 16 bytes and fails only further in. Its length is
  // given because the header ends in a null, which a plain C string would drop.
  const Case cases[] = {
      {"text", std::string(4096, 'x')},
      {"noise", noise},
      {"database header, then noise", std::string("SQLite format 3\0", 16) + noise},
  };
  for (const Case& c : cases) {
    zyvo::testing::TempProfile profile;
    // Only the machine hive is written through the registry here; the bad file is in place before
    // the first call on HKEY_CURRENT_USER in this profile.
    ASSERT_EQ(RegKey::Create(HKEY_LOCAL_MACHINE, u"Software\\Kept").WriteDword(u"Value", 1), ERROR_SUCCESS);
    WriteFile(UserHive(profile), c.bytes);

    HKEY key = nullptr;
    char16_t name[16];
    DWORD length = 16;
    const DWORD one = 1;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_BADDB) << c.what;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BADDB)
        << c.what;
    EXPECT_EQ(RegSetValueEx(HKEY_CURRENT_USER, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_BADDB)
        << c.what;
    EXPECT_EQ(RegEnumKeyEx(HKEY_CURRENT_USER, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_BADDB)
        << c.what;
    EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, u"Software"), ERROR_BADDB) << c.what;
    // The merged view needs the user's side, so it reports the damage too.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, u"Anything", 0, KEY_READ, &key), ERROR_BADDB) << c.what;

    // Compared after the calls that create, set and delete, since those are the ones that could
    // have changed the file.
    EXPECT_EQ(FileBytes(UserHive(profile)), c.bytes) << c.what;
    EXPECT_EQ(RegKey::Open(HKEY_LOCAL_MACHINE, u"Software\\Kept").ReadDword(u"Value"), 1u) << c.what;
  }
}

// Here the file still begins as a proper database, so the damage shows only once a later page is
// read.
TEST(RegistryFaults, DamagedPagesOfAHiveGiveBadDb) {
  zyvo::testing::TempProfile profile;
  RegKey key = RegKey::Create(HKEY_CURRENT_USER, u"Software\\Damaged");
  for (int i = 0; i < 50; ++i) ASSERT_EQ(key.WriteDword(zyvo::Utf8ToUtf16("v" + std::to_string(i)), i), ERROR_SUCCESS);
  // The key is given up before another process rewrites the file under it.
  key = RegKey();
  // Move everything into the main file, then spoil every page after the first.
  const auto damage = zyvo::testing::RunProgram(
      "python3", {"-c", "import sqlite3\n"
                        "path = " + PythonString(UserHive(profile)) + "\n"
                        "c = sqlite3.connect(path)\n"
                        "c.execute('PRAGMA wal_checkpoint(TRUNCATE)')\n"
                        "c.close()\n"
                        "size = len(open(path, 'rb').read())\n"
                        "with open(path, 'r+b') as f:\n"
                        "    f.seek(4096)\n"
                        "    f.write(b'\\x55' * (size - 4096))\n"});
  ASSERT_EQ(damage.exitCode, 0) << damage.output;
  // Taken after the damage, so the later comparison shows whether a call tried to mend the file.
  const std::string damaged = FileBytes(UserHive(profile));

  HKEY opened = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Damaged", 0, KEY_READ, &opened), ERROR_BADDB);
  EXPECT_EQ(RegKey::Create(HKEY_CURRENT_USER, u"Software\\Other").error(), ERROR_BADDB);
  EXPECT_EQ(FileBytes(UserHive(profile)), damaged);
  // The command line tool must pass the same error on by name and fail with exit code 1.
  const auto query = zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"),
                                               {"reg", "query", "HKCU\\Software\\Damaged"});
  EXPECT_EQ(query.exitCode, 1);
  EXPECT_NE(query.output.find("ERROR_BADDB"), std::string::npos) << query.output;
}

TEST(RegistryFaults, HiveInAReadOnlyFolderCanBeReadButNotWritten) {
  zyvo::testing::TempProfile profile;
  ASSERT_EQ(RegKey::Create(HKEY_CURRENT_USER, u"Software\\Fixed").WriteDword(u"Value", 7), ERROR_SUCCESS);
  const fs::path folder = fs::path(UserHive(profile)).parent_path();
  // This covers any side files of the database as well as the hive; the closed folder then keeps
  // SQLite from creating new ones.
  for (const auto& entry : fs::directory_iterator(folder)) fs::permissions(entry.path(), fs::perms(0444));
  fs::permissions(folder, fs::perms(0555));
  // The machine hive does not exist yet and its folder cannot take one.
  fs::permissions(profile.Path("machine"), fs::perms(0555));
  const std::string before = FileBytes(UserHive(profile));

  // The capabilities are dropped in a child because the loss would otherwise last for the rest of
  // the test program.
  Child child([] {
    if (!HonourFilePermissions()) return std::string("cannot drop privileges");
    std::ostringstream report;
    // Opening with full access is expected to succeed even here; the refusal comes with the write.
    // A failed read would report 0, which cannot be taken for the stored 7.
    RegKey fixed = RegKey::Open(HKEY_CURRENT_USER, u"Software\\Fixed", KEY_ALL_ACCESS);
    report << "read " << fixed.ReadDword(u"Value").value_or(0) << "\n";
    report << "write " << fixed.WriteDword(u"Value", 8) << "\n";
    report << "create " << RegKey::Create(HKEY_CURRENT_USER, u"Software\\New").error() << "\n";
    // A machine hive that does not exist reads as one without the key, while creating a key in it
    // is refused.
    report << "machine read " << RegKey::Open(HKEY_LOCAL_MACHINE, u"Software").error() << "\n";
    report << "machine write " << RegKey::Create(HKEY_LOCAL_MACHINE, u"Software").error() << "\n";
    report << "reread " << fixed.ReadDword(u"Value").value_or(0) << "\n";
    return report.str();
  });
  std::ostringstream expected;
  expected << "read 7\n"
           << "write " << ERROR_ACCESS_DENIED << "\n"
           << "create " << ERROR_ACCESS_DENIED << "\n"
           << "machine read " << ERROR_FILE_NOT_FOUND << "\n"
           << "machine write " << ERROR_ACCESS_DENIED << "\n"
           << "reread 7\n";
  // Result waits for the child to end, so the files are compared when nothing uses them any more.
  EXPECT_EQ(child.Result(), expected.str());
  EXPECT_EQ(FileBytes(UserHive(profile)), before);
  EXPECT_FALSE(fs::exists(profile.Path("machine/registry.db")));
  // The folders must be writable again before their contents can be deleted. The checks above are
  // EXPECTs, so a failure there still gets to these lines.
  fs::permissions(folder, fs::perms::owner_all);
  fs::permissions(profile.Path("machine"), fs::perms::owner_all);
}

TEST(RegistryFaults, HiveLockedPastTheBusyTimeoutGivesBusyAndLosesNothing) {
  zyvo::testing::TempProfile profile;
  // Set before the test's first registry call, and short because two writes below have to run into
  // it.
  profile.Set("ZYVO_REGISTRY_BUSY_MS", "200");
  RegKey key = RegKey::Create(HKEY_CURRENT_USER, u"Software\\Locked");
  ASSERT_EQ(key.WriteDword(u"Before", 1), ERROR_SUCCESS);

  // BEGIN IMMEDIATE takes the write lock at once, without writing anything. With
  // isolation_level=None the module starts no transactions of its own, so the lock lasts from this
  // BEGIN to the ROLLBACK. The prints are flushed because Python buffers output to a pipe.
  PythonProcess locker("import sqlite3, sys\n"
                       "c = sqlite3.connect(" + PythonString(UserHive(profile)) + ", isolation_level=None)\n"
                       "c.execute('BEGIN IMMEDIATE')\n"
                       "print('locked', flush=True)\n"
                       "sys.stdin.readline()\n"
                       "c.execute('ROLLBACK')\n"
                       "print('released', flush=True)\n");
  // Until this line arrives the lock may not be held, and the writes below could succeed.
  ASSERT_EQ(locker.ReadLine(), "locked\n");
  EXPECT_EQ(key.WriteDword(u"During", 2), ERROR_BUSY);
  EXPECT_EQ(RegKey::Create(HKEY_CURRENT_USER, u"Software\\Locked\\Child").error(), ERROR_BUSY);
  EXPECT_EQ(key.ReadDword(u"Before"), 1u);  // readers are not held up by a writer
  locker.WriteLine("go");
  // Waiting for the answer makes sure the lock is gone before the next write.
  EXPECT_EQ(locker.ReadLine(), "released\n");
  EXPECT_EQ(locker.Finish(), 0);

  EXPECT_EQ(key.WriteDword(u"After", 3), ERROR_SUCCESS);
  EXPECT_EQ(key.ReadDword(u"Before"), 1u);
  // The refused write must not have been kept back and carried out later.
  EXPECT_FALSE(key.ReadDword(u"During"));
  EXPECT_EQ(key.ReadDword(u"After"), 3u);
}

// Writer 2 with value 7 gives "w2_7", so no two writers share a name.
std::u16string WriterValueName(int writer, int i) {
  return zyvo::Utf8ToUtf16("w" + std::to_string(writer) + "_" + std::to_string(i));
}

// Each writer writes its own values and, every time, the one shared value.
std::string WriteValues(int writer, int count) {
  for (int i = 0; i < count; ++i) {
    // The key is opened anew in each round, so opening and creating compete with the other writers
    // too.
    RegKey key = RegKey::Create(HKEY_CURRENT_USER, u"Software\\Writers");
    // Writer 2 stores 2007 for value 7; numbers stay distinct between writers while count is at
    // most 1000. The first failure ends the work, and an empty result means that all was written.
    if (!key || key.WriteDword(WriterValueName(writer, i), writer * 1000 + i) != ERROR_SUCCESS ||
        key.WriteDword(u"Shared", writer) != ERROR_SUCCESS)
      return "writer " + std::to_string(writer) + " value " + std::to_string(i) + ": " + std::to_string(key.error());
  }
  return "";
}

void ExpectAllWritten(int writers, int count) {
  RegKey key = RegKey::Open(HKEY_CURRENT_USER, u"Software\\Writers");
  ASSERT_TRUE(key) << key.error();
  // The one extra is the shared value: 6 writers with 100 values each leave 601.
  EXPECT_EQ(key.Values().size(), static_cast<std::size_t>(writers * count + 1));
  for (int writer = 0; writer < writers; ++writer) {
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(key.ReadDword(WriterValueName(writer, i)), static_cast<DWORD>(writer * 1000 + i)) << writer << " " << i;
  }
  const auto shared = key.ReadDword(u"Shared");
  ASSERT_TRUE(shared);
  // Which writer came last is open, so only the range is checked: with 6 writers, 0 to 5.
  EXPECT_LT(*shared, static_cast<DWORD>(writers));
}

// Runs each body in a child process of its own, all released at the same
// moment; what each body returned, in order.
std::vector<std::string> AllAtOnce(const std::vector<std::function<std::string()>>& bodies) {
  // Nothing is ever written to this pipe. The children wait in read, which returns 0 once every
  // copy of the writing end is closed, and that cannot happen before the parent closes its own
  // after the last fork.
  int gate[2];
  if (pipe(gate) != 0) std::abort();
  std::vector<std::unique_ptr<Child>> children;
  for (const auto& body : bodies) {
    children.push_back(std::make_unique<Child>([&] {
      // Each child must drop its inherited copy of the writing end, or it would hold the gate shut
      // for itself and the others.
      close(gate[1]);
      char byte;
      if (read(gate[0], &byte, 1) != 0) return std::string("gate broken");
      return body();
    }));
  }
  close(gate[0]);
  // This closes the last writing end and lets the children go.
  close(gate[1]);
  std::vector<std::string> results;
  // Waiting in order costs nothing, since the other children run on meanwhile.
  for (auto& child : children) results.push_back(child->Result());
  return results;
}

TEST(RegistryConcurrency, WriterProcessesAtOnceLoseNothing) {
  zyvo::testing::TempProfile profile;
  constexpr int kWriters = 6;
  constexpr int kValues = 100;
  std::vector<std::function<std::string()>> writers;
  // The writer's number is captured by value because the loop goes on changing it.
  for (int w = 0; w < kWriters; ++w) writers.push_back([w] { return WriteValues(w, kValues); });
  // All writers start on a hive that does not exist yet.
  for (const std::string& result : AllAtOnce(writers)) EXPECT_EQ(result, "");

  ExpectAllWritten(kWriters, kValues);
  EXPECT_EQ(IntegrityOf(UserHive(profile)), "ok\n");
}

// Runs `mivora reg` once for each of count word lists, one process after the
// other; what the calls that failed printed.
std::string RegCalls(int count, const std::function<std::vector<std::string>(int)>& wordsOf) {
  std::string failures;
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> words = {"reg"};
    for (std::string& word : wordsOf(i)) words.push_back(std::move(word));
    const auto result = zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"), words);
    // Only failed calls add their output.
    if (result.exitCode != 0) failures += result.output;
  }
  return failures;
}

// Every short-lived mivora opens the hive, works and closes it, the last one
// out checkpointing: each call must wait for the others, never fail at once.
TEST(RegistryConcurrency, ManyMivoraProcessesAtOnceAllSucceed) {
  // In the largest case 24 processes each start one mivora after another: 8 × 25 = 200 sets beside
  // 16 × 20 = 320 queries.
  constexpr int kSets = 25;
  constexpr int kQueries = 20;
  struct Case {
    const char* what;
    int writers;
    int readers;
  };
  const Case cases[] = {
      {"writers", 8, 0},
      {"readers", 0, 16},
      {"writers and readers", 8, 16},
  };
  for (const Case& c : cases) {
    zyvo::testing::TempProfile profile;
    profile.Set("ZYVO_UI", "headless");
    // Gives the queries a key to find even when there are no writers.
    ASSERT_EQ(RegKey::Create(HKEY_CURRENT_USER, u"Software\\Read").WriteDword(u"Value", 1), ERROR_SUCCESS);
    std::vector<std::function<std::string()>> processes;
    for (int w = 0; w < c.writers; ++w) {
      // Writer 2 at step 7 runs: reg set HKCU\Software\Writer2 v7 REG_DWORD 2007.
      processes.push_back([w] {
        return RegCalls(kSets, [w](int i) {
          return std::vector<std::string>{"set", "HKCU\\Software\\Writer" + std::to_string(w), "v" + std::to_string(i),
                                          "REG_DWORD", std::to_string(w * 1000 + i)};
        });
      });
    }
    for (int r = 0; r < c.readers; ++r) {
      processes.push_back([] {
        return RegCalls(kQueries, [](int) { return std::vector<std::string>{"query", "HKCU\\Software"}; });
      });
    }
    for (const std::string& failures : AllAtOnce(processes)) EXPECT_EQ(failures, "") << c.what;

    for (int w = 0; w < c.writers; ++w) {
      // Each writer has a key of its own and no shared value, so exactly 25 values are expected.
      const RegKey key = RegKey::Open(HKEY_CURRENT_USER, u"Software\\Writer" + zyvo::Utf8ToUtf16(std::to_string(w)));
      EXPECT_EQ(key.Values().size(), static_cast<std::size_t>(kSets)) << c.what << ", writer " << w;
      for (int i = 0; i < kSets; ++i)
        EXPECT_EQ(key.ReadDword(zyvo::Utf8ToUtf16("v" + std::to_string(i))), static_cast<DWORD>(w * 1000 + i))
            << c.what << ", writer " << w << ", value " << i;
    }
    EXPECT_EQ(IntegrityOf(UserHive(profile)), "ok\n") << c.what;
  }
}

// The same work as with processes, but inside one process, where the threads share whatever state
// the registry code keeps.
TEST(RegistryConcurrency, WriterThreadsAtOnceLoseNothing) {
  zyvo::testing::TempProfile profile;
  constexpr int kWriters = 4;
  constexpr int kValues = 50;
  std::vector<std::string> failures(kWriters);
  std::vector<std::thread> threads;
  // The vector has its full size beforehand and each thread writes only its own element, so no
  // lock is needed; the elements are read after the joins.
  for (int w = 0; w < kWriters; ++w) threads.emplace_back([&, w] { failures[w] = WriteValues(w, kValues); });
  for (std::thread& t : threads) t.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
  ExpectAllWritten(kWriters, kValues);
}

}  // namespace
