/*
 * Decodes the small integers stored in a project's columns by using them as indexes into fixed
 * lists of texts. A caller finds the table by column name and passes it with the stored value to
 * one of the two text functions, which differ just in how they treat negative codes.
 */
#include "projects/project_codes.h"

#include <QByteArray>
#include <iterator>

namespace tarvik {

namespace {

// "  --  " is two spaces, two hyphens and two spaces: nothing fitted or not given.
const char* const Controller[] = {"  --  ", "Ombrel", "Quelta-A", "Quelta-B", "other"};
// The position is the stored value: 2 in valepcbs reads "Lovics separates". Inserting or
// reordering entries would change what existing projects show.
const char* const ValePcbs[] = {"  --  ", "Home made", "Lovics separates", "Lovics combovale", "other"};
const char* const Encoder[] = {"  --  ", "Vantu", "Agilent", "Oak", "other"};
const char* const Display[] = {"  --  ",       "Ombrel",      "Char 20x4",      "Char 40x2",
                               "Mono 320X240", "Mono 128x64", "Colour 480x272", "other"};
const char* const Encoders8[] = {"  --  ",     "1 encoder",  "2 encoders", "3 encoders", "4 encoder",
                                 "5 encoders", "6 encoders", "7 encoder",  "8 encoders", "not installed"};
const char* const Bpf[] = {"  --  ", "Brenvale", "CDG2000", "Dravel", "other"};

// The count is taken from the array itself, so it follows when a text is added.
#define TABLE(name, texts) {name, texts, int(std::size(texts))}
const CodeTable Tables[CodeTableCount] = {
    TABLE("controller", Controller), TABLE("valepcbs", ValePcbs),   TABLE("encoder", Encoder),
    TABLE("display", Display),       TABLE("encoders8", Encoders8), TABLE("bpf", Bpf),
};
#undef TABLE

// Views need not end in a zero byte, so the lengths are passed along. Case is ignored for ASCII
// letters.
bool sameName(std::string_view a, std::string_view b)
{
    return QByteArray(a.data(), qsizetype(a.size())).compare(QByteArray(b.data(), qsizetype(b.size())),
                                                             Qt::CaseInsensitive) == 0;
}

}  // namespace

const CodeTable* codeTables() { return Tables; }

const CodeTable* codeTableOf(std::string_view column)
{
    for (const CodeTable& t : Tables)
        if (sameName(column, t.column)) return &t;
    return nullptr;
}

QString codeText(const CodeTable& table, std::optional<qint64> value)
{
    const qint64 v = value.value_or(0);
    // bpf has five texts, so 4 shows "other" and 5 shows "(code 5)".
    if (v >= 0 && v < table.count) return QString::fromLatin1(table.texts[v]);
    return QStringLiteral("(code %1)").arg(v);
}

QString printoutCodeText(const CodeTable& table, std::optional<qint64> value)
{
    // -1 gives an empty text here, where codeText would show "(code -1)". A NULL is not negative
    // and still shows as value 0.
    if (value && *value < 0) return {};
    return codeText(table, value);
}

bool canGroupBy(std::string_view column)
{
    return codeTableOf(column) != nullptr || sameName(column, "touchpanel");
}

}  // namespace tarvik
