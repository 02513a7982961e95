// The one table of request slots: every slot has one row and one owner, and no code
// names a slot by a bare number instead of by the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "link/request_slots.h"
#include "link/usb_link.h"
#include "link/usb_queue.h"

namespace fs = std::filesystem;
using namespace tarvik;

TEST(RequestSlots, EverySlotHasOneRowOneOwnerAndTheQueueHasAsMany)
{
    static_assert(UsbQueue::SlotCount == Slots::Count);
    static_assert(UsbLink::StatusSlot == Slots::StatusPoll);
    const std::set<std::string_view> owners{"app",   "cat",    "calib",    "config",
                                            "debug", "dspload", "dsppanel", "trxpanel"};
    for (int i = 0; i < Slots::Count; ++i) {
        const Slots::SlotInfo& row = Slots::info(i);
        // A row out of place would give one slot two owners and leave another unlisted.
        EXPECT_EQ(row.slot, i) << "row " << i;
        EXPECT_TRUE(owners.count(row.owner)) << "slot " << i << " owner " << row.owner;
        EXPECT_FALSE(row.purpose.empty()) << "slot " << i;
        EXPECT_TRUE(row.command.empty() || row.command.starts_with("$$$")) << "slot " << i;
    }
}

// Slots named outside the table: a constant or a request with a bare number.
std::vector<std::string> bareSlotNumbers(const fs::path& root)
{
    static const std::regex bare(
        R"((static constexpr int Slot\w*\s*=\s*\d+)|(^\s*Slot\w*\s*=\s*\d+\s*,)|((request|cancel|isPending)\s*(<[^>]*>)?\(\s*\d+\s*[,)]))");
    std::vector<std::string> found;
    // The program's own folders (tests, benchmarks and fuzz targets may poke any slot).
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && !name.starts_with("build") && !name.starts_with(".") &&
            name != "tests" && name != "bench" && name != "fuzz" && name != "data" && name != "docs")
            folders.push_back(entry.path());
    }
    for (const fs::path& folder : folders)
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const fs::path& p = entry.path();
        const std::string rel = fs::relative(p, root).generic_string();
        if (rel == "link/request_slots.h") continue;
        if (p.extension() != ".h" && p.extension() != ".cpp") continue;
        std::ifstream in(p);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            if (std::regex_search(line, bare)) found.push_back(rel + ":" + std::to_string(n) + ": " + line);
    }
    return found;
}

TEST(RequestSlots, NoCodeNamesASlotByABareNumber)
{
    const fs::path root = TARVIK_SOURCE_ROOT;
    ASSERT_TRUE(fs::exists(root / "link" / "request_slots.h"));
    const std::vector<std::string> found = bareSlotNumbers(root);
    std::ostringstream all;
    for (const std::string& f : found) all << f << "\n";
    EXPECT_TRUE(found.empty()) << all.str();

    // The scan itself finds what it looks for.
    const fs::path probe = fs::temp_directory_path() / "tarvik-slot-probe";
    fs::create_directories(probe / "x");
    std::ofstream(probe / "x" / "w.h") << "static constexpr int SlotMine = 29;\n"
                                          "    SlotOther = 30,\n"
                                          "link.request(29, this, work);\n"
                                          "constexpr int SlotBytes = 8;\n";
    EXPECT_EQ(bareSlotNumbers(probe).size(), 3u);
    fs::remove_all(probe);
}
