#include "reports/reports_cli.h"

#include <QString>
#include <fstream>
#include <sstream>

#include "reports/rtf_document.h"

namespace tarvik {

namespace {

int verbRtfText(CliContext& c)
{
    if (c.args.empty()) {
        c.err = "usage: tarvik-cli rtf-text FILE\n";
        return 2;
    }
    std::ifstream in(c.args[0], std::ios::binary);
    if (!in) {
        c.err = "Cannot open " + c.args[0] + "\n";
        return 1;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    if (!rtf::looksLikeRtf(data)) {
        c.err = c.args[0] + " is not a rich-text (RTF) document.\n";
        return 1;
    }
    const rtf::ReadResult r = rtf::read(data);
    for (const rtf::Paragraph& p : r.doc.paragraphs) {
        std::u16string line;
        for (const rtf::Run& run : p.runs) line += run.text;
        QString text = QString::fromStdU16String(line);
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        c.out += text.toStdString() + "\n";
    }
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
