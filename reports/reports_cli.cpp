/*
 * Adds a tarvik-cli verb that prints the plain text of an RTF document. The file is read whole
 * under a size cap, checked for its opening signature and parsed, and then each paragraph's runs
 * are joined into one string for the output. The exit code is 2 for a missing argument and 1 for a
 * file that cannot be used.
 */
#include "reports/reports_cli.h"

#include <QString>

#include "common/file_io.h"
#include "reports/rtf_document.h"

namespace tarvik {

namespace {

int verbRtfText(CliContext& c)
{
    if (c.args.empty()) {
        c.err = "usage: tarvik-cli rtf-text FILE\n";
        return 2;
    }
    // The report window's limit: a FIFO, a device or a larger file is refused unread.
    std::string data;
    const FileReadResult got = readFileCapped(c.args[0], rtf::MaxFileBytes, data);
    if (!got.ok()) {
        c.err = describeReadFailure(c.args[0], got, rtf::MaxFileBytes) + "\n";
        return 1;
    }
    if (!rtf::looksLikeRtf(data)) {
        c.err = c.args[0] + " is not a rich-text (RTF) document.\n";
        return 1;
    }
    const rtf::ReadResult r = rtf::read(data);
    for (const rtf::Paragraph& p : r.doc.paragraphs) {
        std::u16string line;
        for (const rtf::Run& run : p.runs) line += run.text;
        QString text = QString::fromStdU16String(line);
        // The reader keeps a line break inside a paragraph as U+2028, so such a paragraph prints
        // as several lines.
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        c.out += text.toStdString() + "\n";
    }
    // Both warnings go with the text already printed, and the exit code stays 0.
    if (r.truncated) c.err += "The document is longer than 1,000,000 characters: the rest was not read.\n";
    if (r.unbalanced) c.err += "The document is damaged: it was read as far as it goes.\n";
    return 0;
}

}  // namespace

std::vector<CliVerbEntry> reportsCliVerbs()
{
    return {{"rtf-text", verbRtfText, "rtf-text FILE        the text of an RTF document, one paragraph a line"}};
}

}  // namespace tarvik
