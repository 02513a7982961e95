#pragma once
// How tarvik-cli writes what a verb said. Every byte goes out (a NUL inside a text from
// the database or a file does not end the output there). On a terminal, control
// characters are shown escaped ("\x1b", "\u009b"), so that text from the update server
// or the project database cannot retitle, clear or move the user's terminal; into a
// pipe or a file the bytes go as they are.
#include <cstdio>
#include <string>
#include <string_view>

namespace tarvik {

// The text with its control characters written out: C0 controls other than line feed
// and tab, DEL, the C1 controls (U+0080-U+009F) and bytes that are not UTF-8.
std::string terminalSafe(std::string_view text);

// Writes all of text to f (escaped when terminal); false when the stream failed.
bool writeCliOutput(std::FILE* f, const std::string& text, bool terminal);

}  // namespace tarvik
