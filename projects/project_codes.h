#pragma once
// The code columns of the project database: small integers stored per project, shown
// as texts from one table per column (index = stored value). The grid, the printout
// and tarvik-cli all decode through here.
#include <QString>
#include <optional>
#include <string_view>

namespace tarvik {

struct CodeTable {
    const char* column;           // field name in `projects`
    const char* const* texts;     // index = stored value
    int count;
};

// The six code columns, in the order the printout lists them in its header table.
const CodeTable* codeTables();
inline constexpr int CodeTableCount = 6;

// The table of a code column, or null for any other field (names compare without case).
const CodeTable* codeTableOf(std::string_view column);

// What a stored code shows as. A NULL code (nothing entered) shows as value 0, "  --  ";
// a value beyond the end of the table (or below 0) as "(code N)", so a project entered
// by a newer program stays readable and the number is not lost.
QString codeText(const CodeTable& table, std::optional<qint64> value);
// The printout's reading: a negative code gives an empty text, otherwise as above.
QString printoutCodeText(const CodeTable& table, std::optional<qint64> value);

// Only the six code columns and `touchpanel` may group the grid's rows.
bool canGroupBy(std::string_view column);

}  // namespace tarvik
