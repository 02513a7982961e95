#pragma once
// A download in progress is written under a name of its own beside the place it goes
// ("<name>.<pid>.part") and takes its name only once it has been checked; on every
// other way out it is deleted: when the object goes (a failure, a cancel, a refused
// check, an exception) and when the process is ended by SIGTERM, SIGINT or SIGHUP. A
// process killed outright (SIGKILL, a power cut) leaves its part behind; the next
// download into the same place removes the parts of processes that no longer run.
// So no unchecked file ever stands under the name the installer is started with.
#include <string>

namespace tarvik {

class PartialFile {
public:
    explicit PartialFile(std::string finalPath);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    const std::string& path() const { return part_; }
    const std::string& finalPath() const { return final_; }
    // Renames the part over the final name (replacing an earlier file there); false
    // when that failed, and the part is deleted then.
    bool commit();
    // Deletes the part now.
    void discard();

    // The part's name for finalPath in this process.
    static std::string partNameOf(const std::string& finalPath);
    // Deletes the parts of finalPath left by processes that no longer run.
    static void removeLeftovers(const std::string& finalPath);

private:
    std::string final_;
    std::string part_;
    int slot_ = -1;  // its place in the list the signal handler deletes
};

}  // namespace tarvik
