/*
 * Tries ever shorter forms of a path, measuring each complete candidate with the caller's
 * function, and sets the first that fits into the window's title.
 */
#include "calib/cal_caption.h"

#include <vector>

namespace tarvik {

std::string shortenPath(const std::string& path, int maxWidth, const TextWidth& width)
{
    if (width(path) <= maxWidth) return path;
    // The separator the path uses ('\' on Windows paths, '/' elsewhere).
    const char sep = path.find('\\') != std::string::npos ? '\\' : '/';
    std::vector<std::string> parts;
    size_t start = 0;
    // Running one step past the end stores the last part too, so parts is never empty and back()
    // is valid.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == sep) {
            parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    const std::string name = parts.back();
    const std::string ellipsis = "...";
    if (parts.size() >= 3) {
        // parts[0] is the root ("C:", or empty for "/..."); drop folders after it.
        for (size_t drop = 1; drop + 1 < parts.size(); ++drop) {
            // For C:\a\b\f.cal this tries C:\...\b\f.cal, then C:\...\f.cal.
            std::string c = parts[0] + sep + ellipsis;
            for (size_t i = drop + 1; i < parts.size(); ++i) c += sep + parts[i];
            if (width(c) <= maxWidth) return c;
        }
    }
    if (parts.size() >= 2) {
        const std::string c = ellipsis + sep + name;
        if (width(c) <= maxWidth) return c;
    }
    if (width(name) <= maxWidth) return name;
    // Shortening ends at the empty string, so a width too narrow even for the dots still returns
    // "...".
    std::string cut = name;
    while (!cut.empty() && width(cut + ellipsis) > maxWidth) cut.pop_back();
    return cut + ellipsis;
}

std::string calCaption(const std::string& calFileName, const TextWidth& width)
{
    // The 180 limits the path alone; the words around it are not measured.
    return "Quelta SWR meter - calibration  [ " + shortenPath(calFileName, 180, width) + " ]";
}

}  // namespace tarvik
