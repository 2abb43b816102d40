// Where the program's files are. A folder install (the build folder, or
// `cmake --install build --prefix DIR` into a folder of the user's own) keeps
// everything in the program's folder. A system install (bin/brisklet with
// share/brisklet/ beside bin/, as under /usr) never writes under its prefix:
// each user's settings and lines files live in the XDG folders of their home,
// and the installed data folder holds the sample lines file and the help.
// Worked out once at start-up and handed to the windows. Plain C++.
#pragma once

#include <string>
#include <vector>

namespace settings {

struct Folders {
  bool systemInstall = false;
  // The folder of the settings file, ending in '/', and the file in it. Both
  // empty when a system install finds no home folder: nothing is kept then.
  std::string settingsFolder;
  std::string settingsFile;
  // Where Start looks for the lines file, in order, each ending in '/'.
  std::vector<std::string> linesFolders;
  // The lines folder of the user's own, the first of linesFolders, into which
  // the settings dialog copies a lines file chosen elsewhere. Empty when a
  // system install finds no home folder: only the installed one is read then.
  std::string ownLinesFolder;
  // The help file brisklet.chm.
  std::string helpFile;
  // Where the settings dialog's open dialog starts, ending in '/'.
  std::string openFolder;
  // The sample lines file that an installed program on Windows copies into
  // the user's own lines folder at first use; empty for the other layouts,
  // which read their sample where it lies.
  std::string sampleFile;

  // Makes the settings folder when a system install writes the file for the
  // first time. False when there is nowhere to write it.
  bool prepareSettingsFolder() const;
  // Makes the user's lines folder (0700) in a system install, where it may
  // not exist yet. False when there is none or it cannot be made.
  bool prepareLinesFolder() const;
  // The first use: while the settings file is not there yet, a copy of the
  // sample goes into the user's own lines folder, made where missing, under
  // the sample's name, unless a file of that name is there already, so that
  // the user drills and may edit a file of their own. True when it copied.
  bool copySampleOnFirstUse() const;
};

// The home folder and the XDG base folders a system install works from.
// A variable that is unset, empty or not an absolute path is ignored, as
// the XDG rules ask.
struct UserEnvironment {
  std::string home;        // $HOME, else the user's entry in the password database
  std::string configHome;  // $XDG_CONFIG_HOME
  std::string dataHome;    // $XDG_DATA_HOME
};

// Everything in `programFolder` (ending in '/').
Folders folderInstall(const std::string& programFolder);

// Settings in $XDG_CONFIG_HOME/brisklet/ (default ~/.config/brisklet/), lines
// files in $XDG_DATA_HOME/brisklet/ (default ~/.local/share/brisklet/) and
// then in the installed `dataFolder` (ending in '/'), help in `dataFolder`.
Folders systemInstall(const std::string& dataFolder, const UserEnvironment& env);

// The installed data folder "PREFIX/share/brisklet/" when `programFolder` is
// "PREFIX/bin/" and that folder exists beside it; empty otherwise.
std::string installedDataFolder(const std::string& programFolder);

// A system install when the program's folder is one, else a folder install.
Folders foldersFor(const std::string& programFolder, const UserEnvironment& env);

// What the Windows installer leaves beside the program it installed.
inline constexpr const char* kInstalledMark = "brisklet.installed";

// An installed program on Windows: each user's settings and lines files in
// `appData` (the roaming application data folder, ending in '/')
// Brisklet/, which the settings' file chooser opens, and where the sample
// beside the program is copied at first use; lines files then in
// `programFolder`, where the installer put the sample, as the help.
Folders appDataInstall(const std::string& programFolder, const std::string& appData);

// This process's home and XDG variables.
UserEnvironment currentUserEnvironment();

// The folder of the running executable, with its trailing '/'.
const std::string& ProgramFolder();

// The folders of the running program, from where its executable lies: on
// Windows an installed program (kInstalledMark beside it) is an
// appDataInstall.
Folders thisProgramsFolders();

// mkdir -p: creates `folder` and its missing parents, new ones readable by
// the user only (0700). True when it is a folder afterwards.
bool makeFolder(const std::string& folder);

}  // namespace settings
