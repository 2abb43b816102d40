// The folders a system install makes in the user's home are theirs alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "settings/folders.h"
#include "support/tempfolder.h"

// Prepares both folders under a temporary home, then reads their permission bits back from the
// disk.
TEST(FoldersOnPosix, FoldersMadeInTheHomeAreTheUsersAlone) {
  const testing_support::TempFolder home("brisklet-home");
  const settings::Folders f =
      settings::systemInstall("/usr/share/brisklet/", {home.slashed(), "", ""});
  ASSERT_TRUE(f.prepareSettingsFolder());
  ASSERT_TRUE(f.prepareLinesFolder());
  // The intermediate .local/ must be private too, not just the two folders prepared by name.
  for (const std::string& folder :
       {f.settingsFolder, f.ownLinesFolder, home.slashed() + ".local/"}) {
    SCOPED_TRACE(folder);
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask drops the file type bits st_mode also carries; a folder left at 0755 would fail
    // here.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}
