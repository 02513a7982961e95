/*
 * Keeps a working list and a baseline list of slots, with a linear history of steps that hold
 * values from before and after. apply, undo and redo write slots through put, and done_ separates
 * applied steps from those that can be redone. modifiedSlots compares the two lists, so an undo
 * can make a slot unmodified again, or modified after a save.
 */
#include "memories/memory_table.h"

namespace tarvik {

namespace {
// undoLabel and redoLabel return references, so their empty answer needs an object that outlives
// the call.
const std::string NoLabel;
// Enough for a long editing session; the oldest steps go first.
constexpr size_t MaxSteps = 500;
}  // namespace

MemoryTable::MemoryTable() : slots_(FmSlotCount), baseline_(FmSlotCount) {}

MemoryTable::MemoryTable(const EememIniData_type& image) : MemoryTable() { reset(image); }

bool MemoryTable::apply(const std::string& label, const std::vector<SlotChange>& changes)
{
    Step s{label, {}, {}};
    for (const SlotChange& c : changes) {
        if (c.index < 0 || c.index >= FmSlotCount) continue;
        // A later change of the same slot in one action wins; before is the first value.
        bool seen = false;
        for (SlotChange& a : s.after)
            if (a.index == c.index) a.value = c.value, seen = true;
        if (!seen) {
            // before and after stay parallel, one entry per slot, because the loop below compares
            // them by position.
            s.before.push_back({c.index, slots_[size_t(c.index)]});
            s.after.push_back(c);
        }
    }
    // Runs backwards so that an erase shifts only entries already looked at. A slot set from A to
    // B and back to A within one action is dropped here.
    for (size_t i = s.after.size(); i-- > 0;) {
        if (s.after[i].value == s.before[i].value) {
            s.after.erase(s.after.begin() + long(i));
            s.before.erase(s.before.begin() + long(i));
        }
    }
    if (s.after.empty()) return false;
    put(s.after);
    steps_.resize(done_);  // a new action ends what could be redone
    steps_.push_back(std::move(s));
    if (steps_.size() > MaxSteps) steps_.erase(steps_.begin());
    done_ = steps_.size();
    return true;
}

const std::string& MemoryTable::undoLabel() const { return canUndo() ? steps_[done_ - 1].label : NoLabel; }
const std::string& MemoryTable::redoLabel() const { return canRedo() ? steps_[done_].label : NoLabel; }

std::vector<int> MemoryTable::undo()
{
    if (!canUndo()) return {};
    return put(steps_[--done_].before);
}

std::vector<int> MemoryTable::redo()
{
    if (!canRedo()) return {};
    return put(steps_[done_++].after);
}

std::vector<int> MemoryTable::put(const std::vector<SlotChange>& values)
{
    std::vector<int> changed;
    for (const SlotChange& c : values) {
        slots_[size_t(c.index)] = c.value;
        changed.push_back(c.index);
    }
    return changed;
}

std::vector<int> MemoryTable::modifiedSlots() const
{
    std::vector<int> m;
    for (int i = 0; i < FmSlotCount; ++i)
        if (!(slots_[size_t(i)] == baseline_[size_t(i)])) m.push_back(i);
    return m;
}

std::vector<int> MemoryTable::rebase(const EememIniData_type& image)
{
    std::vector<int> changed;
    for (int i = 0; i < FmSlotCount; ++i) {
        const FmSlot& now = fmSlot(image, i);
        // Compares with the old baseline, so this must come before the assignment below. With
        // baseline and slot at 7.030 and the file at 7.040, the slot becomes 7.040 and is
        // reported; a slot edited to 7.050 keeps that and still counts as modified.
        if (slots_[size_t(i)] == baseline_[size_t(i)] && !(slots_[size_t(i)] == now)) {
            slots_[size_t(i)] = now;
            changed.push_back(i);
        }
        baseline_[size_t(i)] = now;
    }
    return changed;
}

void MemoryTable::reset(const EememIniData_type& image)
{
    for (int i = 0; i < FmSlotCount; ++i) slots_[size_t(i)] = baseline_[size_t(i)] = fmSlot(image, i);
    steps_.clear();
    done_ = 0;
}

void MemoryTable::applyModifiedTo(EememIniData_type& image) const
{
    for (int i : modifiedSlots()) fmSlot(image, i) = slots_[size_t(i)];
}

}  // namespace tarvik
