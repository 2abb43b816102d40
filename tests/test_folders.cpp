// Where the program's files are in its two layouts, and the lines file looked
// up in more than one folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "drill/linesfile.h"
#include "drill/run.h"
#include "settings/folders.h"
#include "support/linesfixture.h"
#include "support/plaindisplay.h"
#include "support/tempfolder.h"

namespace fs = std::filesystem;
using settings::Folders;
using settings::UserEnvironment;
using testing_support::utf8Path;

namespace {

// This test's own program, in the folder the program's folder names.
#ifdef _WIN32
constexpr const char* kThisProgram = "test_folders.exe";
#else
constexpr const char* kThisProgram = "test_folders";
#endif

// A fresh folder for one test, removed afterwards.
class Scratch {
 public:
  // The path below the scratch folder, as the program names it (UTF-8, '/'
  // between folders), with a trailing '/' when `folder`.
  std::string operator()(const std::string& rel = "", bool folder = true) const {
    std::string p = root_ + rel;
    if (folder && p.back() != '/') p += '/';
    return p;
  }
  void write(const std::string& rel, const std::string& bytes) const {
    fs::create_directories(utf8Path(root_ + rel).parent_path());
    std::ofstream(utf8Path(root_ + rel), std::ios::binary) << bytes;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(utf8Path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  const testing_support::TempFolder made_{"brisklet-folders"};
  const std::string root_ = made_.slashed();
};

}  // namespace

TEST(Folders, FolderInstallKeepsEverythingInTheProgramsFolder) {
  const Folders f = settings::folderInstall("/opt/x/");
  EXPECT_FALSE(f.systemInstall);
  EXPECT_EQ(f.settingsFile, "/opt/x/brisklet.ini");
  EXPECT_EQ(f.linesFolders, std::vector<std::string>{"/opt/x/"});
  EXPECT_EQ(f.helpFile, "/opt/x/brisklet.chm");
  EXPECT_EQ(f.openFolder, "/opt/x/");
}

struct SystemCase {
  const char* name;
  UserEnvironment env;
  const char* settingsFile;  // "" when nothing can be kept
  std::vector<std::string> linesFolders;
};

void PrintTo(const SystemCase& c, std::ostream* os) { *os << c.name; }

class SystemInstall : public testing::TestWithParam<SystemCase> {};

TEST_P(SystemInstall, UsesTheXdgFoldersOfTheHome) {
  const SystemCase& c = GetParam();
  const Folders f = settings::systemInstall("/usr/share/brisklet/", c.env);
  EXPECT_TRUE(f.systemInstall);
  EXPECT_EQ(f.settingsFile, c.settingsFile);
  EXPECT_EQ(f.linesFolders, c.linesFolders);
  EXPECT_EQ(f.openFolder, c.linesFolders.front());
  EXPECT_EQ(f.helpFile, "/usr/share/brisklet/brisklet.chm");
}

INSTANTIATE_TEST_SUITE_P(
    Environments, SystemInstall,
    testing::Values(SystemCase{"HomeOnly",
                               {"/home/u", "", ""},
                               "/home/u/.config/brisklet/brisklet.ini",
                               {"/home/u/.local/share/brisklet/", "/usr/share/brisklet/"}},
                    SystemCase{"XdgFolders",
                               {"/home/u/", "/cfg", "/data/"},
                               "/cfg/brisklet/brisklet.ini",
                               {"/data/brisklet/", "/usr/share/brisklet/"}},
                    // The prefix ~/.local puts the installed folder where the user's is.
                    SystemCase{"PrefixIsTheUsersData",
                               {"/home/u", "", "/usr/share"},
                               "/home/u/.config/brisklet/brisklet.ini",
                               {"/usr/share/brisklet/"}},
                    SystemCase{"NoHome", {"", "", ""}, "", {"/usr/share/brisklet/"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Folders, ModeComesFromWhereTheProgramLies) {
  const Scratch s;
  fs::create_directories(utf8Path(s("usr/share/brisklet")));
  fs::create_directories(utf8Path(s("bare/bin")));
  const UserEnvironment env{"/home/u", "", ""};
  struct Row {
    std::string programFolder;
    bool system;
  };
  for (const Row& row : {Row{s("usr/bin"), true}, Row{s("bare/bin"), false}, Row{s("usr"), false},
                         Row{s("usr/share"), false}}) {
    SCOPED_TRACE(row.programFolder);
    const Folders f = settings::foldersFor(row.programFolder, env);
    EXPECT_EQ(f.systemInstall, row.system);
    EXPECT_EQ(f.helpFile, row.system ? s("usr/share/brisklet") + "brisklet.chm"
                                     : row.programFolder + "brisklet.chm");
  }
}

TEST(Folders, SettingsFolderIsMadeOnlyForASystemInstall) {
  const Scratch s;
  const Folders system = settings::systemInstall("/usr/share/brisklet/", {s("home"), "", ""});
  ASSERT_TRUE(system.prepareSettingsFolder());
  EXPECT_TRUE(fs::is_directory(utf8Path(system.settingsFolder)));

  // A program folder is never made: a missing one is the save's to fail.
  const Folders folder = settings::folderInstall(s("gone"));
  EXPECT_TRUE(folder.prepareSettingsFolder());
  EXPECT_FALSE(fs::exists(utf8Path(s("gone"))));

  EXPECT_FALSE(settings::systemInstall("/usr/share/brisklet/", {}).prepareSettingsFolder());
}

// A lines file chosen elsewhere is copied into the user's own lines folder:
// the program's in a folder install, the XDG one in a system install, made
// like the settings folder; never the installed one.
TEST(Folders, OwnLinesFolderIsWhereStartLooksFirst) {
  const Scratch s;
  const Folders system = settings::systemInstall("/usr/share/brisklet/", {s("home"), "", ""});
  EXPECT_EQ(system.ownLinesFolder, s("home/.local/share/brisklet"));
  EXPECT_EQ(system.ownLinesFolder, system.linesFolders.front());
  ASSERT_TRUE(system.prepareLinesFolder());
  EXPECT_TRUE(fs::is_directory(utf8Path(system.ownLinesFolder)));

  EXPECT_EQ(settings::folderInstall("/opt/x/").ownLinesFolder, "/opt/x/");
  const Folders noHome = settings::systemInstall("/usr/share/brisklet/", {});
  EXPECT_EQ(noHome.ownLinesFolder, "");
  EXPECT_FALSE(noHome.prepareLinesFolder());
}

// An installed program on Windows gives a new user a sample of their own.
TEST(Folders, AnInstalledProgramCopiesTheSampleAtFirstUseOnly) {
  struct Row {
    const char* name;
    bool settingsThere, ownCopyThere, sampleThere, copies;
  };
  for (const Row& row :
       {Row{"FirstUse", false, false, true, true}, Row{"UsedBefore", true, false, true, false},
        Row{"OwnFileKept", false, true, true, false},
        Row{"NoSample", false, false, false, false}}) {
    SCOPED_TRACE(row.name);
    const Scratch s;
    if (row.sampleThere) s.write("program/words.txt", "\xcf\xf0\xe8\xec\xe5\xf0\r\n");
    if (row.settingsThere) s.write("appdata/Brisklet/brisklet.ini", "[Dravik]\r\n");
    if (row.ownCopyThere) s.write("appdata/Brisklet/words.txt", "mine\n");
    const Folders f = settings::appDataInstall(s("program"), s("appdata"));
    EXPECT_EQ(f.copySampleOnFirstUse(), row.copies);
    const std::string copy = f.ownLinesFolder + "words.txt";
    const std::string expected = row.copies         ? "\xcf\xf0\xe8\xec\xe5\xf0\r\n"
                                 : row.ownCopyThere ? "mine\n"
                                                    : "";
    EXPECT_EQ(Scratch::read(copy), expected);
    EXPECT_EQ(fs::exists(utf8Path(copy)), row.copies || row.ownCopyThere);
  }
  // The other layouts read the sample where it lies and copy nothing.
  const Scratch s;
  s.write("usr/share/brisklet/words.txt", "x\n");
  EXPECT_FALSE(
      settings::systemInstall(s("usr/share/brisklet"), {s("home"), "", ""}).copySampleOnFirstUse());
  EXPECT_FALSE(fs::exists(utf8Path(s("home"))));
  EXPECT_FALSE(settings::folderInstall(s("usr/share/brisklet")).copySampleOnFirstUse());
}

TEST(Folders, ProgramFolderIsTheRunningProgramsFolder) {
  const std::string& folder = settings::ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(utf8Path(folder).is_absolute()) << folder;
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(folder.find('\\'), std::string::npos) << folder;
  EXPECT_TRUE(fs::exists(utf8Path(folder + kThisProgram))) << folder;
  EXPECT_EQ(&folder, &settings::ProgramFolder());
}

TEST(Folders, MakeFolderFailsWhereAFileStands) {
  const Scratch s;
  s.write("file", "x");
  EXPECT_FALSE(settings::makeFolder(s("file")));
  EXPECT_FALSE(settings::makeFolder(s("file/below")));
  EXPECT_FALSE(settings::makeFolder(""));
  EXPECT_TRUE(settings::makeFolder(s("a/b/c")));
  EXPECT_TRUE(settings::makeFolder(s("a/b/c")));
}

// An empty name opens the missing lines folder itself: the POSIX build
// tells it as a missing folder, Windows as a name not found.
#ifdef _WIN32
constexpr int kNoFolderForAnEmptyName = 2;
#else
constexpr int kNoFolderForAnEmptyName = 3;
#endif

// The lines file in a system install: the user's folder first, then the
// installed one.
struct LookupCase {
  const char* name;
  std::vector<std::string> userFiles;  // files in the user's folder ("" = no folder)
  const char* wordsFile;               // Windows-1251
  const char* expectLine;              // nullptr when Start fails
  int expectCode;                      // IoError code then
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class LinesLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(LinesLookup, FirstFolderHoldingTheFileWins) {
  const LookupCase& c = GetParam();
  const Scratch s;
  // The installed folder holds words.txt and a Cyrillic-named file.
  s.write("installed/words.txt", "installed\n");
  s.write("installed/\xd1\x81\xd0\xbb\xd0\xbe\xd0\xb2\xd0\xb0.txt", "installed cyrillic\n");
  for (const std::string& name : c.userFiles) {
    if (name == "DIR:words.txt")
      fs::create_directories(utf8Path(s("user/words.txt")));
    else if (!name.empty())
      s.write("user/" + name, "user\n");
    else
      fs::create_directories(utf8Path(s("user")));
  }
  testing_support::PlainDisplay display;
  drill::DrillSettings settings;
  settings.WordsFile = c.wordsFile;
  drill::DrillRun run(display, settings, std::vector<std::string>{s("user"), s("installed")});
  run.setSeedSource([] { return 1; });
  if (c.expectLine) {
    run.start();
    EXPECT_EQ(display[drill::Element::eWord].caption, c.expectLine);
  } else {
    try {
      run.start();
      FAIL() << "Start did not fail";
    } catch (const drill::IoError& e) {
      EXPECT_EQ(e.code(), c.expectCode) << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinesLookup,
    testing::Values(
        LookupCase{"NoUserFolder", {}, "words.txt", "installed", 0},
        LookupCase{"EmptyUserFolder", {""}, "words.txt", "installed", 0},
        LookupCase{"UsersOwnFileFirst", {"words.txt"}, "words.txt", "user", 0},
        LookupCase{"FolderOfThatNameIsPassedOver", {"DIR:words.txt"}, "words.txt", "installed", 0},
        LookupCase{"CyrillicNameInTheInstalledFolder",
                   {""},
                   "\xf1\xeb\xee\xe2\xe0.txt",
                   "installed cyrillic",
                   0},
        // Found nowhere: the user's folder is the one tried, so a missing
        // folder says "Path not found" and a missing file "File not found".
        LookupCase{"NowhereWithoutUserFolder", {}, "mine.txt", nullptr, 3},
        LookupCase{"NowhereWithUserFolder", {""}, "mine.txt", nullptr, 2},
        LookupCase{"EmptyNameTriesTheUsersFolder", {}, "", nullptr, kNoFolderForAnEmptyName}),
    [](const auto& p) { return std::string(p.param.name); });
