// The core's Windows rooms where they differ from POSIX: names through the
// wide API, the error codes Windows itself gives, the save's replace in one
// step and its lock, the write in place for a file of several names, the
// copy, and the program's folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "drill/cp1251.h"
#include "drill/file.h"
#include "drill/linesfile.h"
#include "drill/syserror.h"
#include "settings/durablefile.h"
#include "settings/filecopy.h"
#include "settings/folders.h"
#include "settings/settingsfile.h"
#include "support/tempfolder.h"

namespace fs = std::filesystem;
using testing_support::TempFolder;

namespace {

fs::path utf8Path(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Name(const fs::path& path) {
  const std::u8string name = path.generic_u8string();
  return std::string(name.begin(), name.end());
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<drill::FileId> idOf(const fs::path& path) {
  const std::optional<drill::FileStatus> status = drill::statusOf(utf8Name(path));
  if (!status) return std::nullopt;
  return status->id;
}

// The names a save leaves in its folder besides the file's own.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = utf8Name(entry.path().filename());
    if (name.rfind(".brisklet-", 0) == 0) found.push_back(name);
  }
  return found;
}

// A folder with a Cyrillic name, where every name below it goes through
// the wide API or fails.
class WindowsFiles : public ::testing::Test {
 protected:
  const TempFolder made_{"brisklet-windows"};
  const fs::path folder_ = made_.path() / utf8Path("папка Ёж");
  void SetUp() override { fs::create_directory(folder_); }
  std::string folder() const { return utf8Name(folder_) + '/'; }
};

}  // namespace

TEST_F(WindowsFiles, LoadsLinesFilesOfAnyName) {
  for (const std::string name : {"words.txt", "слова.txt", "Ёлка ёж.txt"}) {
    writeFile(folder_ / utf8Path(name), "один\r\nдва\r\n");
    drill::LineList lines;
    drill::loadLines(lines, folder(), cp1251::fromUtf8(name), 1);
    EXPECT_EQ(lines.Count(), 2u) << name;
  }
}

TEST_F(WindowsFiles, TellsTheSystemsErrorCodes) {
  fs::create_directory(folder_ / "sub");
  writeFile(folder_ / "held.txt", "a\r\n");
  // Another program writing the file: it lets others read, not write.
  const HANDLE writer =
      CreateFileW((folder_ / "held.txt").wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  const struct {
    const char* name;
    int code;
    const char* text;
  } cases[] = {
      {"missing.txt", 2, "File not found"},
      {"no folder/words.txt", 3, "Invalid filename"},
      {"sub", 5, "File access denied"},
      {"held.txt", 32, "I/O error 32"},
  };
  for (const auto& c : cases) {
    drill::LineList lines;
    try {
      drill::loadLines(lines, folder(), c.name, 1);
      ADD_FAILURE() << c.name << " loaded";
    } catch (const drill::IoError& e) {
      EXPECT_EQ(e.code(), c.code) << c.name;
      EXPECT_STREQ(e.what(), c.text) << c.name;
    }
  }
  CloseHandle(writer);
}

TEST_F(WindowsFiles, SortsTheSystemsCodesIntoKinds) {
  const struct {
    DWORD code;
    drill::SystemError kind;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, drill::SystemError::Missing},
      {ERROR_PATH_NOT_FOUND, drill::SystemError::NotAFolder},
      {ERROR_ACCESS_DENIED, drill::SystemError::Denied},
      {ERROR_SHARING_VIOLATION, drill::SystemError::Busy},
      {ERROR_LOCK_VIOLATION, drill::SystemError::LockHeld},
      {ERROR_DISK_FULL, drill::SystemError::DiskFull},
      {ERROR_WRITE_PROTECT, drill::SystemError::ReadOnly},
      {ERROR_NOT_ENOUGH_MEMORY, drill::SystemError::NoMemory},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(drill::systemErrorOf(static_cast<int>(c.code)), c.kind) << c.code;
    EXPECT_FALSE(drill::systemErrorText(static_cast<int>(c.code)).empty()) << c.code;
  }
}

TEST_F(WindowsFiles, SaveReplacesTheFileInOneStepAndLoadsBack) {
  const fs::path ini = folder_ / "brisklet.ini";
  writeFile(ini, "[Other]\r\nKey=1\r\n");
  const std::optional<drill::FileId> before = idOf(ini);
  drill::DrillSettings s;
  s.LimitMin = 7;
  s.WordsFile = cp1251::fromUtf8("строки.txt");
  ASSERT_TRUE(settings::save(s, utf8Name(ini)));
  EXPECT_EQ(readFile(ini), cp1251::fromUtf8("[Other]\r\nKey=1\r\n[Dravik]\r\nTimeLimit_Min=7\r\n"
                                            "TimeLimit_Sec=0\r\nWords_File=строки.txt\r\n"));
  // A new file took the name; nothing of the save is left beside it.
  EXPECT_NE(idOf(ini), before);
  EXPECT_TRUE(leftovers(folder_).empty());
  drill::DrillSettings loaded;
  settings::load(loaded, utf8Name(ini));
  EXPECT_EQ(loaded.LimitMin, 7u);
  EXPECT_EQ(loaded.WordsFile, s.WordsFile);
}

TEST_F(WindowsFiles, SaveWritesAFileOfSeveralNamesInPlace) {
  const fs::path ini = folder_ / "brisklet.ini";
  const fs::path other = folder_ / utf8Path("другое имя.ini");
  writeFile(ini, "[Dravik]\r\nTimeLimit_Min=3\r\n");
  ASSERT_TRUE(CreateHardLinkW(other.wstring().c_str(), ini.wstring().c_str(), nullptr));
  const std::optional<drill::FileId> before = idOf(ini);
  drill::DrillSettings s;
  s.LimitSec = 30;
  ASSERT_TRUE(settings::save(s, utf8Name(ini)));
  EXPECT_EQ(idOf(ini), before);
  EXPECT_EQ(readFile(other), readFile(ini));
  EXPECT_NE(readFile(other).find("TimeLimit_Sec=30\r\n"), std::string::npos);
  EXPECT_TRUE(leftovers(folder_).empty());
}

// A save that holds the file's lock (here, one waiting inside its rewrite)
// keeps another from it: that one gives up after its wait with the lock's
// code, and the file is the first save's.
TEST_F(WindowsFiles, SaveWaitsForTheLockOfAnother) {
  const std::string ini = utf8Name(folder_ / "brisklet.ini");
  std::mutex mutex;
  std::condition_variable changed;
  bool holding = false, release = false;
  std::thread first([&] {
    EXPECT_TRUE(settings::saveDurably(ini, [&](const std::string&) {
      std::unique_lock lock(mutex);
      holding = true;
      changed.notify_all();
      changed.wait(lock, [&] { return release; });
      return std::optional<std::string>("first");
    }));
  });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return holding; });
  }
  drill::DrillSettings s;
  const settings::SaveResult second = settings::save(s, ini);
  EXPECT_EQ(drill::systemErrorOf(second.error), drill::SystemError::LockHeld);
  {
    const std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  first.join();
  EXPECT_EQ(readFile(utf8Path(ini)), "first");
}

TEST_F(WindowsFiles, SaveRemovesTheTemporariesOfEndedSaves) {
  // A process that has ended: its number names no running process.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring command = L"cmd.exe /c exit 0";
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                             nullptr, nullptr, &startup, &process));
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const std::string stale = ".brisklet-" + std::to_string(process.dwProcessId) + "-1.tmp";
  const std::string running = ".brisklet-" + std::to_string(GetCurrentProcessId()) + "-999.tmp";
  writeFile(folder_ / stale, "half");
  writeFile(folder_ / running, "under way");
  ASSERT_TRUE(settings::save(drill::DrillSettings{}, utf8Name(folder_ / "brisklet.ini")));
  EXPECT_EQ(leftovers(folder_), std::vector<std::string>{running});
}

TEST_F(WindowsFiles, SaveRefusesAFolderInTheFilesPlace) {
  fs::create_directory(folder_ / "brisklet.ini");
  const settings::SaveResult result =
      settings::save(drill::DrillSettings{}, utf8Name(folder_ / "brisklet.ini"));
  EXPECT_EQ(drill::systemErrorOf(result.error), drill::SystemError::IsFolder);
}

TEST_F(WindowsFiles, CopiesWholeBetweenCyrillicNames) {
  const fs::path from = folder_ / utf8Path("выбранный.txt");
  const fs::path to = folder_ / utf8Path("строки.txt");
  writeFile(from, "новые\r\n");
  writeFile(to, "старые\r\n");
  EXPECT_FALSE(settings::sameBytes(utf8Name(from), utf8Name(to)));
  EXPECT_EQ(settings::copyFileWhole(utf8Name(from), utf8Name(to)).error, 0);
  EXPECT_EQ(readFile(to), "новые\r\n");
  EXPECT_TRUE(settings::sameBytes(utf8Name(from), utf8Name(to)));
  EXPECT_FALSE(settings::sameFile(utf8Name(from), utf8Name(to)));
  const settings::CopyFailure missing =
      settings::copyFileWhole(utf8Name(folder_ / "нет.txt"), utf8Name(to));
  EXPECT_TRUE(missing.reading);
  EXPECT_EQ(drill::systemErrorOf(missing.error), drill::SystemError::Missing);
  EXPECT_EQ(readFile(to), "новые\r\n");
}

TEST(WindowsFolders, TheProgramsFolderIsItsModulesWithSlashes) {
  wchar_t module[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, module, MAX_PATH), 0u);
  const std::string& folder = settings::ProgramFolder();
  EXPECT_EQ(folder, utf8Name(fs::path(module).parent_path()) + '/');
  // No installer's mark beside the tests: a folder install.
  const settings::Folders f = settings::thisProgramsFolders();
  EXPECT_FALSE(f.systemInstall);
  EXPECT_EQ(f.settingsFile, folder + "brisklet.ini");
}

TEST(WindowsFolders, AnInstalledProgramKeepsEachUsersFilesInAppData) {
  const settings::Folders f =
      settings::appDataInstall("C:/Program Files/Brisklet/", "C:/Users/u/AppData/Roaming/");
  EXPECT_TRUE(f.systemInstall);
  EXPECT_EQ(f.settingsFile, "C:/Users/u/AppData/Roaming/Brisklet/brisklet.ini");
  EXPECT_EQ(f.linesFolders, (std::vector<std::string>{"C:/Users/u/AppData/Roaming/Brisklet/",
                                                      "C:/Program Files/Brisklet/"}));
  EXPECT_EQ(f.ownLinesFolder, "C:/Users/u/AppData/Roaming/Brisklet/");
  EXPECT_EQ(f.openFolder, f.ownLinesFolder);
  EXPECT_EQ(f.helpFile, "C:/Program Files/Brisklet/brisklet.chm");
}

namespace {

// What the saving child of SaveKilledAtAnyPointLeavesAWholeFile writes,
// alternately: the same settings file, two time limits.
constexpr uint32_t kChildLimits[2] = {11, 22};
constexpr const wchar_t* kChildIni = L"BRISKLET_TEST_SAVE_LOOP";

}  // namespace

// Run only as the child of the test below, which names the file in the
// environment: saves the settings, this limit and that, until it is killed.
TEST(WindowsSaveChild, DISABLED_SavesUntilKilled) {
  // Wide: the name is Cyrillic, whatever the code page.
  const wchar_t* named = _wgetenv(kChildIni);
  ASSERT_NE(named, nullptr);
  const std::string ini = utf8Name(fs::path(named));
  drill::DrillSettings s;
  for (unsigned n = 0;; ++n) {
    s.LimitMin = kChildLimits[n % 2];
    s.WordsFile = std::string(1 + n % 300, 'w');  // a size that changes
    ASSERT_TRUE(settings::save(s, ini));
  }
}

// A process killed while it saves a file of two names, which is written in
// place: wherever the kill falls, the next load reads one of its saves
// whole, puts it back into the file if the kill left it part written, and
// leaves no journal behind.
TEST_F(WindowsFiles, SaveKilledAtAnyPointLeavesAWholeFile) {
  const fs::path ini = folder_ / "brisklet.ini";
  const fs::path other = folder_ / "other.ini";
  writeFile(ini, "[Dravik]\r\nTimeLimit_Min=11\r\n");
  ASSERT_TRUE(CreateHardLinkW(other.wstring().c_str(), ini.wstring().c_str(), nullptr));
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  SetEnvironmentVariableW(kChildIni, ini.wstring().c_str());
  for (int round = 0; round < 5; ++round) {
    std::wstring command = L"\"" + std::wstring(self) +
                           L"\" --gtest_filter=WindowsSaveChild.DISABLED_SavesUntilKilled "
                           L"--gtest_also_run_disabled_tests";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;  // its output goes nowhere
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                               nullptr, nullptr, &startup, &child));
    // Killed once it has saved a few times, each round at another point.
    const std::string before = readFile(ini);
    for (int changes = 0; changes < 3 + round;) {
      const std::string now = readFile(ini);
      if (now != before) ++changes;
      ASSERT_EQ(WaitForSingleObject(child.hProcess, 0), WAIT_TIMEOUT) << "the child ended";
    }
    TerminateProcess(child.hProcess, 9);
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);

    drill::DrillSettings loaded;
    settings::load(loaded, utf8Name(ini));
    EXPECT_TRUE(loaded.LimitMin == kChildLimits[0] || loaded.LimitMin == kChildLimits[1])
        << loaded.LimitMin;
    EXPECT_EQ(loaded.WordsFile.find_first_not_of('w'), std::string::npos);
    EXPECT_EQ(readFile(other), readFile(ini));
    std::vector<std::string> left = leftovers(folder_);
    std::erase_if(left, [](const std::string& name) { return name.ends_with(".tmp"); });
    EXPECT_TRUE(left.empty()) << left.front();
  }
  SetEnvironmentVariableW(kChildIni, nullptr);
}

namespace {

// A journal as a save killed part way leaves it beside `file`, for `file`.
void writeJournalOf(const fs::path& file, const drill::FileId& id) {
  const std::string path = utf8Name(file), old = "old\r\n", fresh = "new\r\n";
  uint64_t sum = 14695981039346656037ull;  // FNV-1a of the three texts
  for (const char ch : path + old + fresh)
    sum = (sum ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
  char name[64];
  std::snprintf(name, sizeof name, ".brisklet-%llx-%llx.old",
                static_cast<unsigned long long>(id.device),
                static_cast<unsigned long long>(id.node));
  writeFile(file.parent_path() / name, "brisklet-journal " + std::to_string(path.size()) + ' ' +
                                           std::to_string(old.size()) + ' ' +
                                           std::to_string(fresh.size()) + ' ' +
                                           std::to_string(sum) + '\n' + path + old + fresh);
}

}  // namespace

// The journal of a file that is gone is removed by the next save in its
// folder; the journal of a file that is there waits for that file's own
// load, and what is no journal is left alone.
TEST_F(WindowsFiles, SaveRemovesTheJournalsOfFilesThatAreGone) {
  const fs::path gone = folder_ / "gone.ini", kept = folder_ / "kept.ini";
  writeFile(gone, "new\r\n");
  writeFile(kept, "new\r\n");
  writeJournalOf(gone, *idOf(gone));
  writeJournalOf(kept, *idOf(kept));
  writeFile(folder_ / ".brisklet-notes.old", "not a journal");
  fs::remove(gone);
  ASSERT_EQ(leftovers(folder_).size(), 3u);

  drill::DrillSettings s;
  ASSERT_TRUE(settings::save(s, utf8Name(folder_ / "brisklet.ini")));
  std::vector<std::string> left = leftovers(folder_);
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[1], ".brisklet-notes.old");

  // Its own load settles the other: the file holds the new bytes whole.
  drill::DrillSettings loaded;
  settings::load(loaded, utf8Name(kept));
  EXPECT_EQ(readFile(kept), "new\r\n");
  EXPECT_EQ(leftovers(folder_), std::vector<std::string>{".brisklet-notes.old"});
}
