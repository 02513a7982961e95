#pragma once
// The calibration window's caption: "Quelta SWR meter - calibration  [ " + the file name
// shortened to fit 180 pixels + " ]". Folders are elided from the middle, keeping the
// root and the file name, as the platform's path-shortening function does.
#include <functional>
#include <string>

namespace tarvik {

// width(text) measures a text in pixels.
using TextWidth = std::function<int(const std::string&)>;

// The path itself when it fits; else root + "/.../" + as many of the last folders as
// fit + name; else ".../name"; else the name cut with "..." at its end.
std::string shortenPath(const std::string& path, int maxWidth, const TextWidth& width);

std::string calCaption(const std::string& calFileName, const TextWidth& width);

}  // namespace tarvik
