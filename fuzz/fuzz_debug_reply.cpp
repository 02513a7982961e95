// The debug monitor's reply parser and value drawing over arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "debug/debug_reply.h"
#include "debug/debug_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tarvik;
    const DebugReply r = parseDebugReply(data, size);
    // Received counts the whole input, even when the reply is too short or gets cut.
    if (r.Received != size) __builtin_trap();
    if (size < DebugShortestReply) {
        if (r.Outcome != DebugOutcome::ShortReply || !r.Rows.empty()) __builtin_trap();
        return 0;
    }
    // Cut must be set exactly when the input exceeds DebugBufferSize, so a reply that just fills
    // the buffer is not cut.
    if (r.Cut != (size > DebugBufferSize)) __builtin_trap();
    // Rows are numbered from 1 in reply order, and no field outgrows its bound.
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const TVarDataObj& o = r.Rows[i];
        if (o.ID != int32_t(i + 1)) __builtin_trap();
        for (const std::string* f : {&o.Name, &o.Value, &o.VarType, &o.ShowAs})
            if (f->size() > DebugFieldMax) __builtin_trap();
    }
    for (const DebugTableRow& t : debugTableRows(r.Rows)) {
        // Table rows have their own width limits for name and type, checked apart from the
        // DebugFieldMax bound above.
        if (t.VARNAME.size() > DebugNameWidth || t.VARTYPE.size() > DebugTypeWidth) __builtin_trap();
        const DebugValueCell c = debugValueCell(t.VARTYPE, t.SHOWAS, t.VARVALUE);
        const std::string text = debugCellText(c);
        // A Blank cell must draw nothing and a Plain one its value unchanged; other kinds only
        // have to draw without crashing.
        if (c.kind == DebugValueCell::Kind::Blank && !text.empty()) __builtin_trap();
        if (c.kind == DebugValueCell::Kind::Plain && text != t.VARVALUE) __builtin_trap();
    }
    return 0;
}
