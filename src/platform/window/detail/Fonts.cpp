/*
 * Returns the first font file that exists, trying the environment variable before the fixed system
 * folders.
 */
#include "platform/window/detail/Fonts.h"

#include <cstdlib>
#include <system_error>

namespace window::detail {

std::filesystem::path FindTextFont() {
  // With an error code, exists returns false for a path it cannot check instead of throwing, so
  // the search goes on.
  std::error_code ec;
  if (const char* chosen = std::getenv("COUNTERSTEER_FONT"); chosen && *chosen && std::filesystem::exists(chosen, ec))
    return chosen;
  const char* folders[] = {"/usr/share/fonts/opentype/noto", "/usr/share/fonts/noto-cjk", "/usr/share/fonts/google-noto-cjk",
                           "/usr/share/fonts/truetype/noto", "/usr/local/share/fonts"};
  const char* names[] = {"NotoSansCJK-Regular.ttc", "NotoSansCJKjp-Regular.otf", "NotoSansCJK-Medium.ttc",
                         "NotoSansCJK-Bold.ttc"};
  // Folder comes before weight: a Bold face in the first folder beats a Regular one in the second.
  for (const char* folder : folders)
    for (const char* name : names) {
      const std::filesystem::path file = std::filesystem::path(folder) / name;
      if (std::filesystem::exists(file, ec)) return file;
    }
  return {};
}

}  // namespace window::detail
