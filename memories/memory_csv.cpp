/*
 * Turns memory slots into CSV text and back, and does the same for rows copied and pasted in the
 * grid. On import, readCsv splits the text into records, the title row decides between the CHIRP
 * and the plain layout, and each later row is laid over the slot's current values before addRow
 * files it as a change or an error. Nothing here touches the memory table: callers get a list of
 * changes, and one error empties that list. The exporters and importers share the column tables,
 * the location order and the comment keys, so these must change together.
 */
#include "memories/memory_csv.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "common/file_io.h"

namespace tarvik {

namespace {

// The result is a view into the caller's characters, so it must not outlive them. The casts matter
// because isspace is undefined for negative char values.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Trims as well as lowering, so titles and keys compare equal however they are spaced. It works
// byte by byte.
std::string lower(std::string_view s)
{
    std::string l(trim(s));
    std::transform(l.begin(), l.end(), l.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return l;
}

// The delimiter the first line uses most, outside quotes; ',' when it uses none.
char detectDelimiter(std::string_view t)
{
    int comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (char c : t) {
        // A doubled quote flips the flag twice and so changes nothing. While the flag is set, a
        // line break does not end the scan, so a title with a break inside its quotes is counted
        // to its real end.
        if (c == '"') quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r')) break;
        else if (!quoted && c == ',') ++comma;
        else if (!quoted && c == ';') ++semicolon;
        else if (!quoted && c == '\t') ++tab;
    }
    // Ties go to the comma first, then to the semicolon. With 2 semicolons, 2 tabs and 1 comma the
    // answer is ';'; with 1 comma and 1 tab it is ','.
    if (semicolon > comma && semicolon >= tab) return ';';
    if (tab > comma && tab > semicolon) return '\t';
    return ',';
}

const char* const Utf8Bom = "\xEF\xBB\xBF";

}  // namespace

// Fields come back untrimmed and unquoted. On failure errorLine is set and records is empty, so
// callers must test errorLine before they take an empty result for an empty file.
CsvText readCsv(std::string_view t, char delimiter)
{
    CsvText out;
    // Left in place, the mark would become part of the first title, and "Location" or "Slot" would
    // no longer be recognised.
    if (t.substr(0, 3) == Utf8Bom) t.remove_prefix(3);
    // Tested before the search for zero bytes: Latin text in UTF-16 is full of them and would
    // otherwise get the vaguer message about binary data.
    if (t.size() >= 2 && ((t[0] == '\xFF' && t[1] == '\xFE') || (t[0] == '\xFE' && t[1] == '\xFF'))) {
        out.errorLine = 1;
        out.error = "the file is UTF-16 text: save it as UTF-8 or plain CSV";
        return out;
    }
    if (t.find('\0') != std::string_view::npos) {
        out.errorLine = 1;
        out.error = "the file holds binary data, not CSV text";
        return out;
    }
    // A zero delimiter asks for detection; pasteCells passes a tab instead.
    out.delimiter = delimiter ? delimiter : detectDelimiter(t);
    const char d = out.delimiter;

    // Counts lines of the text, not records, so reported numbers match what an editor shows even
    // after fields that span several lines.
    int line = 1;
    size_t i = 0;
    const size_t n = t.size();
    // Consumes a line end at i (CR LF, LF or CR); true when there was one.
    auto lineEnd = [&]() {
        if (i < n && t[i] == '\r') {
            ++i;
            if (i < n && t[i] == '\n') ++i;
        } else if (i < n && t[i] == '\n') {
            ++i;
        } else {
            return false;
        }
        ++line;
        return true;
    };
    // Each pass reads one record. A line end after the last row leaves i at n, so it adds no empty
    // record.
    while (i < n) {
        CsvRecord rec;
        rec.line = line;
        std::string field;
        bool endOfRecord = false;
        while (!endOfRecord) {
            field.clear();
            // A quote opens a quoted field only as its very first character. Further in, or after
            // a blank, it is kept as an ordinary character.
            if (i < n && t[i] == '"') {
                ++i;
                for (;;) {
                    if (i >= n) {
                        // By now the scan is at the end of the text, so the line where the record
                        // began is the more useful one to report.
                        out.errorLine = rec.line;
                        out.error = "a quoted field is not closed";
                        out.records.clear();
                        return out;
                    }
                    const char c = t[i];
                    if (c == '"') {
                        // Two quotes stand for one: the text "a""b" with its outer quotes yields
                        // a"b.
                        if (i + 1 < n && t[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (c == '\r' || c == '\n') {
                        // A line break inside the quotes belongs to the field.
                        const size_t from = i;
                        // Going through lineEnd keeps the line count right and takes CR LF as one
                        // break; the original bytes are then copied to the field unchanged.
                        lineEnd();
                        field.append(t.substr(from, i - from));
                        continue;
                    }
                    field += c;
                    ++i;
                }
                // After the closing quote only a delimiter, a line end or the end of the text may
                // follow. Reading on would silently join or lose text.
                if (i < n && t[i] != d && t[i] != '\r' && t[i] != '\n') {
                    out.errorLine = line;
                    out.error = "a quote inside a quoted field must be doubled";
                    out.records.clear();
                    return out;
                }
            } else {
                while (i < n && t[i] != d && t[i] != '\r' && t[i] != '\n') field += t[i++];
            }
            rec.fields.push_back(field);
            if (i < n && t[i] == d) {
                // A delimiter promises another field, so "a," gives two fields, the second empty,
                // even at the very end of the text.
                ++i;
            } else {
                // At the end of the text lineEnd finds nothing and returns false, which is
                // ignored: the record ends either way.
                lineEnd();
                endOfRecord = true;
            }
        }
        // An empty line, or one of empty cells as spreadsheets leave below their rows.
        const bool blank = std::all_of(rec.fields.begin(), rec.fields.end(),
                                       [](const std::string& f) { return trim(f).empty(); });
        // Dropping a record does not disturb later line numbers, since each record carries its
        // own.
        if (!blank) out.records.push_back(std::move(rec));
    }
    return out;
}

// Adds no line end; callers append the one their format needs. What it writes, readCsv reads back
// unchanged when given the same delimiter.
std::string csvLine(const std::vector<std::string>& fields, char delimiter)
{
    std::string s;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) s += delimiter;
        const std::string& f = fields[i];
        // The delimiter is part of the test, so a comma forces quotes in a comma file but not in
        // tab-separated text.
        const bool quote = f.find_first_of(std::string("\"\r\n") + delimiter) != std::string::npos;
        if (!quote) {
            s += f;
            continue;
        }
        s += '"';
        for (char c : f) {
            if (c == '"') s += '"';
            s += c;
        }
        s += '"';
    }
    return s;
}

// ---- Memory files ----

const std::vector<std::string> ChirpColumns = {
    "Location", "Name",         "Frequency", "Duplex", "Offset", "Tone",    "rToneFreq", "cToneFreq", "DtcsCode",
    "DtcsPolarity", "Mode", "TStep", "Skip",  "Comment", "URCALL", "RPT1CALL", "RPT2CALL",  "DVCODE"};

// After Slot and Name the titles follow the order of SlotField. importPlain relies on this when it
// names field f by PlainColumns[f + 2], so field 0 is "Frequency (MHz)".
const std::vector<std::string> PlainColumns = {"Slot",   "Name",   "Frequency (MHz)", "Mode",
                                               "Filter", "IP3/NF", "Colour"};

namespace {

// Location order after the 24 channels: the table order of the other slots.
std::vector<int> locationOrder()
{
    // Every slot must appear exactly once, as slotOfChirpLocation indexes this list for each
    // location up to FmSlotCount. Channels come first so that location n is channel n for 1 to 24;
    // slotChannel gives 0 for the rest.
    std::vector<int> order;
    for (int c = 1; c <= ChannelCount; ++c) order.push_back(channelSlot(c));
    for (int i = 0; i < FmSlotCount; ++i)
        if (slotChannel(i) == 0) order.push_back(i);
    return order;
}

const std::vector<int>& locations()
{
    // Built on first use, so it does not depend on the order in which static objects of other
    // sources are initialised.
    static const std::vector<int> order = locationOrder();
    return order;
}

std::string chirpComment(const FmSlot& s)
{
    // importChirp looks for these same keys, separated by blanks. A mode is added only when it has
    // no CHIRP name, for example "filter=2 ip3=1 colour=0 mode=5".
    std::string c = "filter=" + std::to_string(s.Filter) + " ip3=" + std::to_string(s.IP3) +
                    " colour=" + std::to_string(s.Colour);
    if (!chirpModeName(s.Mode)) c += " mode=" + std::to_string(s.Mode);
    return c;
}

}  // namespace

// Inverse of slotOfChirpLocation. Locations count from 1, which leaves 0 free to mean that index
// is no slot.
int chirpLocation(int index)
{
    const auto& order = locations();
    const auto it = std::find(order.begin(), order.end(), index);
    return it == order.end() ? 0 : int(it - order.begin()) + 1;
}

int slotOfChirpLocation(int location)
{
    // The range test must come before the subtraction: location 0 would otherwise wrap to a huge
    // index.
    if (location < 1 || location > FmSlotCount) return -1;
    return locations()[size_t(location - 1)];
}

// Returns null for a mode without a CHIRP name, so callers must test it. importChirp maps the same
// names back to numbers in its own code; the two have to agree.
const char* chirpModeName(int32_t mode)
{
    switch (mode) {
    case 0: return "LSB";
    case 1: return "USB";
    case 2: return "CWR";
    case 3: return "CW";
    default: return nullptr;
    }
}

std::string exportMemoriesCsv(const EememIniData_type& d, MemoryCsvFormat format)
{
    const auto& slots = fmSlots();
    std::string out;
    if (format == MemoryCsvFormat::Chirp) {
        out = csvLine(ChirpColumns) + "\r\n";
        for (int loc = 1; loc <= FmSlotCount; ++loc) {
            // Never -1 here, because loc stays within 1 to FmSlotCount.
            const int i = slotOfChirpLocation(loc);
            const FmSlot& s = fmSlot(d, i);
            // A mode without a name is written as "Auto" with its number in the comment, and
            // importChirp puts the two together again.
            const char* mode = chirpModeName(s.Mode);
            // The columns CHIRP's driver writes for a memory without offset or tones.
            out += csvLine({std::to_string(loc), slots[size_t(i)].label, mhzText(s.Freq), "", "0.000000", "",
                            "88.5", "88.5", "023", "NN", mode ? mode : "Auto", "5.00", "", chirpComment(s), "",
                            "", "", ""}) +
                   "\r\n";
        }
        return out;
    }
    out = csvLine(PlainColumns) + "\r\n";
    for (int i = 0; i < FmSlotCount; ++i) {
        const FmSlot& s = fmSlot(d, i);
        // The slot's id is what importPlain finds the row by; the label is for the reader and is
        // ignored on import.
        std::vector<std::string> row = {slots[size_t(i)].id, slots[size_t(i)].label};
        for (int f = 0; f < SlotFieldCount; ++f)
            row.push_back(fieldText(static_cast<SlotField>(f), fieldOf(s, static_cast<SlotField>(f))));
        out += csvLine(row) + "\r\n";
    }
    return out;
}

namespace {

// Where each column is, by its title (any case, blanks around ignored); -1 when absent.
struct Columns {
    // Already trimmed and in lower case when importMemoriesCsv fills them, so find must be given
    // lower-case names. With several matching columns the leftmost wins.
    std::vector<std::string> titles;
    int find(std::initializer_list<const char*> names) const
    {
        for (size_t i = 0; i < titles.size(); ++i)
            for (const char* n : names)
                if (titles[i] == n) return int(i);
        return -1;
    }
};

struct RowReader {
    const CsvRecord& rec;
    std::string cell(int column) const
    {
        // An absent column (-1) and a row shorter than the title row both read as an empty cell,
        // so callers need no test of their own.
        return column >= 0 && size_t(column) < rec.fields.size() ? std::string(trim(rec.fields[size_t(column)]))
                                                                  : std::string();
    }
};

// Checks one value for its slot, adding the reason to the row's problems.
bool takeField(FmGroup g, SlotField f, const std::string& text, bool decimalComma, FmSlot& slot,
               std::vector<std::string>& errors, std::vector<std::string>& notes, const char* what)
{
    const CellInput in = parseCell(g, f, text, decimalComma);
    // A refused value leaves the slot untouched. A marked one is stored like a good one, and its
    // reason is passed on as a note.
    if (in.check.level == ValueCheck::Refused) {
        errors.push_back(std::string(what) + ": " + in.check.reason);
        return false;
    }
    if (in.check.level == ValueCheck::Marked) notes.push_back(std::string(what) + ": " + in.check.reason);
    setField(slot, f, *in.value);
    return true;
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string s;
    for (const std::string& p : parts) s += (s.empty() ? "" : "; ") + p;
    return s;
}

void addRow(MemoryImport& imp, std::map<int, int>& seen, int line, int index, const FmSlot& value,
            const std::vector<std::string>& errors, const std::vector<std::string>& notes)
{
    // A faulty row is not entered in seen, so a later row for the same slot is not also called a
    // duplicate.
    if (!errors.empty()) {
        imp.errors.push_back({line, joined(errors)});
        return;
    }
    // Both importers pair -1 with an error, so those rows have already returned above. This keeps
    // a negative index from reaching fmSlots().
    if (index < 0) return;
    // emplace leaves an existing entry alone, so the message names the first line that gave the
    // slot, however many repeat it.
    const auto [it, fresh] = seen.emplace(index, line);
    if (!fresh) {
        imp.errors.push_back({line, fmSlots()[size_t(index)].label + " is already given on line " +
                                        std::to_string(it->second)});
        return;
    }
    for (const std::string& n : notes) imp.notes.push_back({line, n});
    imp.changes.push_back({index, value});
    // lines runs parallel to changes: entry k is the line that gave change k. Both must be added
    // to and cleared together.
    imp.lines.push_back(line);
}

void importChirp(MemoryImport& imp, const CsvText& csv, const Columns& cols, const CurrentSlot& current)
{
    const int cLocation = cols.find({"location"});
    const int cFreq = cols.find({"frequency"});
    const int cMode = cols.find({"mode"});
    const int cDuplex = cols.find({"duplex"});
    const int cComment = cols.find({"comment"});
    if (cFreq < 0) {
        imp.errors.push_back({csv.records[0].line, "there is no Frequency column"});
        return;
    }
    // Spreadsheets separate cells with semicolons where the comma is the decimal sign, so such a
    // file is read with decimal commas.
    const bool comma = csv.delimiter == ';';
    std::map<int, int> seen;
    for (size_t r = 1; r < csv.records.size(); ++r) {
        const RowReader row{csv.records[r]};
        std::vector<std::string> errors, notes;
        const std::string loc = row.cell(cLocation);
        int index = -1;
        long location = 0;
        if (loc.empty()) {
            // Problems are collected rather than ending the import, so the user sees the faults of
            // all rows at once.
            errors.push_back("no Location");
        } else if (loc.size() > 6 || loc.find_first_not_of("0123456789") != std::string::npos) {
            errors.push_back("Location \"" + loc + "\" is not a number");
        } else {
            // The checks above keep std::stol from throwing: there are only digits, so no sign
            // either, and at most six of them, which also fits an int.
            location = std::stol(loc);
            index = slotOfChirpLocation(int(location));
            if (index < 0)
                errors.push_back("Location " + loc + " is not a slot (1 to 24 are the channel memories, 25 to 62 "
                                 "the band stacks, power-on and VFO memories)");
        }
        if (index < 0) {
            addRow(imp, seen, row.rec.line, -1, {}, errors, notes);
            continue;
        }
        const FmGroup g = fmSlots()[size_t(index)].group;
        // Starting from the slot's present values means that whatever the row does not mention
        // stays as it is.
        FmSlot s = current(index);
        takeField(g, SlotField::Freq, row.cell(cFreq), comma, s, errors, notes, "Frequency");
        // Any text in this column refuses the row, whatever it says.
        const std::string duplex = row.cell(cDuplex);
        if (!duplex.empty())
            errors.push_back("Duplex \"" + duplex + "\": a slot holds one frequency, with no transmit offset");

        // The comment's values: what CHIRP has no column for.
        std::optional<std::string> commentMode;
        const std::string comment = row.cell(cComment);
        for (size_t p = 0, e; p < comment.size(); p = e + 1) {
            // Cuts the comment at blanks. In "filter=2 ip3=1" the first token ends at e = 8 and
            // the next starts at 9. Words without '=' and unknown keys are passed over, so free
            // text does no harm.
            e = comment.find_first_of(" \t", p);
            if (e == std::string::npos) e = comment.size();
            const std::string token = comment.substr(p, e - p);
            const size_t eq = token.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = lower(token.substr(0, eq));
            const std::string value = token.substr(eq + 1);
            if (key == "filter") takeField(g, SlotField::Filter, value, false, s, errors, notes, "Comment filter");
            else if (key == "ip3") takeField(g, SlotField::IP3, value, false, s, errors, notes, "Comment ip3");
            else if (key == "colour") takeField(g, SlotField::Colour, value, false, s, errors, notes, "Comment colour");
            else if (key == "mode") commentMode = value;
        }
        // Decided after the comment is read, because "Auto" needs the number found there. A named
        // mode overrules the comment, an empty cell keeps the slot's mode, and "Auto" without a
        // mode in the comment is an error.
        const std::string mode = row.cell(cMode);
        if (cMode >= 0 && !mode.empty()) {
            const std::string m = lower(mode);
            if (m == "lsb") s.Mode = 0;
            else if (m == "usb") s.Mode = 1;
            else if (m == "cwr") s.Mode = 2;
            else if (m == "cw") s.Mode = 3;
            else if (m == "auto" && commentMode)
                takeField(g, SlotField::Mode, *commentMode, false, s, errors, notes, "Comment mode");
            else
                errors.push_back("Mode " + mode + ": the transceiver has LSB, USB, CW and CWR");
        }
        addRow(imp, seen, row.rec.line, index, s, errors, notes);
    }
}

void importPlain(MemoryImport& imp, const CsvText& csv, const Columns& cols, const CurrentSlot& current)
{
    const int cSlot = cols.find({"slot"});
    // Matched by its beginning, so both "Frequency" and "Frequency (MHz)" are found; the loop
    // stops at the leftmost.
    int cFreq = -1;
    for (size_t i = 0; i < cols.titles.size() && cFreq < 0; ++i)
        if (cols.titles[i].rfind("frequency", 0) == 0) cFreq = int(i);
    // Indexed by SlotField, so the order must follow that enum. Columns other than the frequency
    // may be missing: their -1 reads as empty cells and the slot keeps those values.
    const int cField[SlotFieldCount] = {cFreq, cols.find({"mode"}), cols.find({"filter"}),
                                        cols.find({"ip3/nf", "ip3", "nf"}), cols.find({"colour", "color"})};
    if (cFreq < 0) {
        imp.errors.push_back({csv.records[0].line, "there is no Frequency column"});
        return;
    }
    const bool comma = csv.delimiter == ';';
    std::map<int, int> seen;
    for (size_t r = 1; r < csv.records.size(); ++r) {
        const RowReader row{csv.records[r]};
        std::vector<std::string> errors, notes;
        const std::string id = row.cell(cSlot);
        // Rows are matched by id alone, so they may stand in any order and the file may hold just
        // some of the slots.
        const int index = findFmSlot(id);
        if (index < 0) {
            errors.push_back(id.empty() ? std::string("no Slot")
                                        : "Slot \"" + id + "\" is not one of the controller's slots");
            addRow(imp, seen, row.rec.line, -1, {}, errors, notes);
            continue;
        }
        const FmGroup g = fmSlots()[size_t(index)].group;
        FmSlot s = current(index);
        for (int f = 0; f < SlotFieldCount; ++f) {
            const std::string text = row.cell(cField[f]);
            // Only the frequency must be there; an empty cell keeps the slot's value.
            if (text.empty() && f != 0) continue;
            takeField(g, static_cast<SlotField>(f), text, comma, s, errors, notes,
                      PlainColumns[size_t(f) + 2].c_str());
        }
        addRow(imp, seen, row.rec.line, index, s, errors, notes);
    }
}

}  // namespace

// All or nothing: the result holds either errors or changes, never both. The current values come
// from the callback, so the same text can give different changes for different tables.
MemoryImport importMemoriesCsv(std::string_view text, const CurrentSlot& current)
{
    MemoryImport imp;
    const CsvText csv = readCsv(text);
    if (csv.errorLine) {
        imp.errors.push_back({csv.errorLine, csv.error});
        return imp;
    }
    if (csv.records.empty()) {
        imp.errors.push_back({1, "the file is empty"});
        return imp;
    }
    Columns cols;
    for (const std::string& t : csv.records[0].fields) cols.titles.push_back(lower(t));
    // Tested first, so a file with both a Location and a Slot column is read as CHIRP's.
    if (cols.find({"location"}) >= 0) {
        imp.format = MemoryCsvFormat::Chirp;
        importChirp(imp, csv, cols, current);
    } else if (cols.find({"slot"}) >= 0) {
        imp.format = MemoryCsvFormat::Plain;
        importPlain(imp, csv, cols, current);
    } else {
        imp.errors.push_back({csv.records[0].line,
                              "the first line does not name the columns of a memory list (\"Location,Name,"
                              "Frequency,...\" as CHIRP writes it, or \"Slot,Name,Frequency (MHz),...\")"});
        return imp;
    }
    if (imp.errors.empty() && imp.changes.empty())
        imp.errors.push_back({csv.records[0].line, "the file holds no memories"});
    if (!imp.errors.empty()) {
        // One bad row drops the good ones too, so a file is never half imported. Notes already
        // collected stay.
        imp.changes.clear();
        imp.lines.clear();
    }
    return imp;
}

MemoryImport importMemoriesFile(const std::string& path, const CurrentSlot& current)
{
    std::string text;
    const FileReadResult r = readFileCapped(path, MemoryCsvMax, text);
    if (!r.ok()) {
        MemoryImport imp;
        imp.errors.push_back({0, describeReadFailure(path, r, MemoryCsvMax)});
        return imp;
    }
    return importMemoriesCsv(text, current);
}

std::string problemText(const std::vector<CsvProblem>& problems, size_t maxLines)
{
    std::string s;
    for (size_t i = 0; i < problems.size() && i < maxLines; ++i) {
        const CsvProblem& p = problems[i];
        s += (p.line > 0 ? "line " + std::to_string(p.line) + ": " : std::string()) + p.reason + "\n";
    }
    // With 12 problems and maxLines 10 this adds "... and 2 more". The test also keeps the
    // unsigned subtraction from wrapping.
    if (problems.size() > maxLines)
        s += "... and " + std::to_string(problems.size() - maxLines) + " more\n";
    return s;
}

// ---- Copy and paste ----

std::string copyRowsText(const std::vector<FmSlot>& rows)
{
    // Tab-separated with no title row, which is what pasteCells expects and spreadsheets accept.
    // Cells follow the order of SlotField.
    std::string s;
    for (const FmSlot& r : rows) {
        std::vector<std::string> cells;
        for (int f = 0; f < SlotFieldCount; ++f)
            cells.push_back(fieldText(static_cast<SlotField>(f), fieldOf(r, static_cast<SlotField>(f))));
        s += csvLine(cells, '\t') + "\n";
    }
    return s;
}

PasteResult pasteCells(std::string_view text, FmGroup group, int firstRow, SlotField firstField,
                       const CurrentSlot& current)
{
    PasteResult res;
    // The tab is fixed rather than detected, so a single cell such as "14,025" is not split at its
    // comma.
    const CsvText cells = readCsv(text, '\t');
    if (cells.errorLine) {
        res.error = "The pasted text cannot be read: " + cells.error;
        return res;
    }
    // Pointers into cells.records, which lives until the return, let the header row be dropped
    // without copying. Rows of blank cells are already gone and take up no grid row.
    std::vector<const CsvRecord*> rows;
    for (const CsvRecord& r : cells.records) rows.push_back(&r);
    // A header copied along with the cells: a first row that names columns.
    if (!rows.empty()) {
        bool header = false;
        for (const std::string& c : rows[0]->fields) {
            const std::string l = lower(c);
            if (l.rfind("frequency", 0) == 0 || l == "mode" || l == "slot" || l == "location") header = true;
        }
        if (header) rows.erase(rows.begin());
    }
    if (rows.empty()) {
        res.error = "There is nothing to paste.";
        return res;
    }
    const int size = fmGroupSize(group);
    const int first = fmGroupFirst(group);
    // firstRow counts from 0, the message from 1. Three rows at firstRow 22 of a 24-row group need
    // 25 and are refused, reported as from row 23.
    if (firstRow + int(rows.size()) > size) {
        res.error = std::to_string(rows.size()) + " rows do not fit from row " + std::to_string(firstRow + 1) +
                    " of " + fmGroupTitle(group) + ", which has " + std::to_string(size) + ".";
        return res;
    }
    const int f0 = static_cast<int>(firstField);
    for (size_t r = 0; r < rows.size(); ++r) {
        // Works because a group's slots follow one another in the table.
        const int index = first + firstRow + int(r);
        FmSlot s = current(index);
        const auto& fields = rows[r]->fields;
        // Starting at field 2 of 5, three cells fit; a fourth gives 2 + 4 = 6 and refuses the
        // whole paste.
        if (f0 + int(fields.size()) > SlotFieldCount) {
            res.error = "Row " + std::to_string(r + 1) + " has " + std::to_string(fields.size()) +
                        " cells; from " + slotFieldTitle(firstField) + " on there are " +
                        std::to_string(SlotFieldCount - f0) + " columns.";
            res.changes.clear();
            return res;
        }
        for (size_t c = 0; c < fields.size(); ++c) {
            const SlotField f = static_cast<SlotField>(f0 + int(c));
            // Unlike importPlain, an empty cell is not skipped here: parseCell decides what
            // becomes of it.
            const CellInput in = parseCell(group, f, fields[c]);
            if (in.check.level == ValueCheck::Refused) {
                res.error = fmSlots()[size_t(index)].label + ", " + slotFieldTitle(f) + ": " + in.check.reason;
                // Rows before this one were already accepted; clearing them keeps the paste from
                // being applied in part.
                res.changes.clear();
                return res;
            }
            if (in.check.level == ValueCheck::Marked)
                res.notes.push_back(fmSlots()[size_t(index)].label + ": " + in.check.reason);
            setField(s, f, *in.value);
        }
        // One change per row, holding the pasted cells over the slot's current values, so columns
        // outside the pasted block keep theirs.
        res.changes.push_back({index, s});
    }
    return res;
}

}  // namespace tarvik
