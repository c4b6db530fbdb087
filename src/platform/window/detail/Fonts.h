#pragma once
// Finds the font file the front end draws text with: a Noto Sans CJK face of the system
// (fonts-noto-cjk), which has Latin and Japanese glyphs, or the file named by
// COUNTERSTEER_FONT. Empty when none is found.

#include <filesystem>

namespace window::detail {

std::filesystem::path FindTextFont();

}  // namespace window::detail
