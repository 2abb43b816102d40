// The settings file's reader and writer on arbitrary bytes: loading never
// fails, and saving what was loaded into the same file loads back the same
// three values and is settled (a second save changes nothing).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "drill/drillsettings.h"
#include "settings/settingsfile.h"

namespace {

bool same(const drill::DrillSettings& a, const drill::DrillSettings& b) {
  return a.LimitMin == b.LimitMin && a.LimitSec == b.LimitSec && a.WordsFile == b.WordsFile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);

  drill::DrillSettings loaded;
  settings::LoadFromBytes(loaded, file);

  // A loaded WordsFile never holds a line feed, so it can always be written.
  const auto saved = settings::SaveToBytes(loaded, file);
  if (!saved) std::abort();

  drill::DrillSettings reloaded{7, 7, "?"};
  settings::LoadFromBytes(reloaded, *saved);
  if (!same(loaded, reloaded)) std::abort();

  if (settings::SaveToBytes(reloaded, *saved) != saved) std::abort();
  return 0;
}
