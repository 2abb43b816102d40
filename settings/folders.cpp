// Where the program's files are in a folder install and in a system
// install, and which of the two this program is.
#include "settings/folders.h"

#include "drill/file.h"
#include "settings/filecopy.h"
#include "settings/settingsfile.h"

namespace settings {

namespace {

// Works out from the program's folder where each file lies and fills a Folders with the paths.
// foldersFor asks installedDataFolder for a data folder beside bin/ and hands it to systemInstall,
// or falls back to folderInstall; appDataInstall builds its layout from the two folders it is
// given. An empty path stands for a place that does not exist, and the methods of Folders test for
// it before they touch the disk.
constexpr const char* kName = "brisklet";

// An empty path stays empty, so that "nowhere" does not turn into the root folder "/".
std::string withSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// An XDG base folder: the variable's value when it is an absolute path, else
// `fallback` under the home folder; empty when there is neither.
std::string baseFolder(const std::string& value, const std::string& home, const char* fallback) {
  if (!value.empty() && value.front() == '/') return withSlash(value);
  if (home.empty()) return {};
  // The fallbacks bring their own closing slash: "/home/u" with ".config/" gives
  // "/home/u/.config/".
  return withSlash(home) + fallback;
}

}  // namespace

bool Folders::prepareSettingsFolder() const {
  if (settingsFolder.empty()) return false;
  return !systemInstall || makeFolder(settingsFolder);
}

bool Folders::prepareLinesFolder() const {
  if (ownLinesFolder.empty()) return false;
  return !systemInstall || makeFolder(ownLinesFolder);
}

bool Folders::copySampleOnFirstUse() const {
  if (sampleFile.empty() || ownLinesFolder.empty() || settingsFile.empty()) return false;
  if (drill::statusOf(settingsFile)) return false;  // used before
  const std::string copy = ownLinesFolder + sampleFile.substr(sampleFile.rfind('/') + 1);
  if (drill::statusOf(copy) || !drill::statusOf(sampleFile)) return false;
  // The folder has to exist first, as copyFileWhole creates its new file beside the target. That
  // call would also replace a file already there, hence the check of the copy's name above.
  return prepareLinesFolder() && copyFileWhole(sampleFile, copy).error == 0;
}

Folders folderInstall(const std::string& programFolder) {
  Folders f;
  f.settingsFolder = programFolder;
  f.settingsFile = programFolder + std::string(settings::kFileName);
  f.linesFolders = {programFolder};
  f.ownLinesFolder = programFolder;
  f.helpFile = programFolder + "brisklet.chm";
  f.openFolder = programFolder;
  return f;
}

Folders systemInstall(const std::string& dataFolder, const UserEnvironment& env) {
  Folders f;
  f.systemInstall = true;
  const std::string config = baseFolder(env.configHome, env.home, ".config/");
  if (!config.empty()) {
    f.settingsFolder = config + kName + '/';
    f.settingsFile = f.settingsFolder + std::string(settings::kFileName);
  }
  const std::string data = baseFolder(env.dataHome, env.home, ".local/share/");
  const std::string userLines = data.empty() ? std::string() : data + kName + '/';
  if (!userLines.empty()) f.linesFolders.push_back(userLines);
  f.ownLinesFolder = userLines;
  // With a prefix of ~/.local the user's folder is the installed one.
  if (userLines != dataFolder) f.linesFolders.push_back(dataFolder);
  f.helpFile = dataFolder + "brisklet.chm";
  // With a data folder given, the list has at least one entry: the user's folder or, without a
  // home, the installed one.
  f.openFolder = f.linesFolders.front();
  return f;
}

std::string installedDataFolder(const std::string& programFolder) {
  static const std::string bin = "/bin/";
  // The length is tested first, as the subtraction would wrap round for a shorter path.
  if (programFolder.size() < bin.size() ||
      programFolder.compare(programFolder.size() - bin.size(), bin.size(), bin) != 0)
    return {};
  // "/usr/bin/" loses its last five characters and becomes "/usr/share/brisklet/".
  const std::string data =
      programFolder.substr(0, programFolder.size() - bin.size()) + "/share/" + kName + '/';
  return drill::isFolder(data) ? data : std::string();
}

Folders foldersFor(const std::string& programFolder, const UserEnvironment& env) {
  const std::string data = installedDataFolder(programFolder);
  return data.empty() ? folderInstall(programFolder) : systemInstall(data, env);
}

Folders appDataInstall(const std::string& programFolder, const std::string& appData) {
  Folders f;
  f.systemInstall = true;
  const std::string own = appData.empty() ? std::string() : withSlash(appData) + "Brisklet/";
  if (!own.empty()) {
    f.settingsFolder = own;
    f.settingsFile = own + std::string(settings::kFileName);
    f.linesFolders.push_back(own);
  }
  f.ownLinesFolder = own;
  f.linesFolders.push_back(programFolder);
  // Without a folder of the user's own the sample has nowhere to go, and the empty name makes
  // copySampleOnFirstUse return at once.
  if (!own.empty()) f.sampleFile = programFolder + "words.txt";
  f.helpFile = programFolder + "brisklet.chm";
  f.openFolder = f.linesFolders.front();
  return f;
}

}  // namespace settings
