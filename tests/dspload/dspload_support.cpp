/*
 * Gives the loader tests a private sample folder and whole-file access in binary mode, which keeps
 * \r\n intact.
 */
#include "tests/dspload/dspload_support.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarvik::test {

std::string copyDemoVale(const std::string& dir)
{
    namespace fs = std::filesystem;
    const fs::path to = fs::path(dir) / "vale";
    // Without overwrite options, fs::copy would fail on files left from an earlier copy.
    fs::remove_all(to);
    fs::copy(TARVIK_DEMO_VALE, to, fs::copy_options::recursive);
    return to.string();
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    // A file that cannot be opened yields an empty string.
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace tarvik::test
