#pragma once
// The memories window's working copy of the 62 slots, with undo and redo. Every user
// action (a cell, a paste, an import, "Store current") is one step that may change
// several slots; undo puts back what they held before. The table knows the values it
// was loaded with (the baseline), so it can say what differs from the file and write
// only those slots: a slot the user did not touch keeps whatever the file holds.
#include <string>
#include <utility>
#include <vector>

#include "core/eemem_ini.h"
#include "core/fm_slots.h"

namespace tarvik {

struct SlotChange {
    int index;
    FmSlot value;
};

class MemoryTable {
public:
    MemoryTable();
    explicit MemoryTable(const EememIniData_type& image);

    const FmSlot& slot(int index) const { return slots_[size_t(index)]; }
    const FmSlot& baseline(int index) const { return baseline_[size_t(index)]; }

    // One user action. Changes that set a slot to what it holds are dropped; an action
    // that changes nothing is not recorded (false). Returns whether anything changed.
    bool apply(const std::string& label, const std::vector<SlotChange>& changes);

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    const std::string& undoLabel() const;
    const std::string& redoLabel() const;
    // The slots the step changed (empty when there was nothing to undo or redo).
    std::vector<int> undo();
    std::vector<int> redo();

    // Slots whose value differs from the baseline.
    std::vector<int> modifiedSlots() const;
    bool modified() const { return !modifiedSlots().empty(); }

    // The file was written (or read anew): the image is the new baseline. Slots the user
    // left alone take the image's values, so a hand edit of the file shows; the history
    // stays, so an undo after saving is still an undo.
    std::vector<int> rebase(const EememIniData_type& image);
    // Everything from the image, with no history (the controller's values were read).
    void reset(const EememIniData_type& image);

    // The working copy's slots written into an image.
    void applyModifiedTo(EememIniData_type& image) const;

private:
    struct Step {
        std::string label;
        std::vector<SlotChange> before, after;
    };
    std::vector<int> put(const std::vector<SlotChange>& values);

    std::vector<FmSlot> slots_, baseline_;
    std::vector<Step> steps_;
    size_t done_ = 0;  // steps_[0, done_) are applied
};

}  // namespace tarvik
