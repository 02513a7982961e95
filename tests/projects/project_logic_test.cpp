// The code tables, the printout's text conversion, previews, the access code and the
// grid's view (sorting, grouping, focus) on rows made here.
#include <QDate>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "app/cli.h"
#include "common/runtime.h"

#include "projects/access_code.h"
#include "projects/project_browser.h"
#include "projects/project_codes.h"
#include "projects/project_grid_data.h"
#include "projects/project_printout.h"
#include "projects/project_report.h"

using namespace tarvik;

// Each stored value goes through two converters, codeText for the grid and printoutCodeText for
// the printout. The rows pin the last code each table knows, the first one past it, and the one
// row where the two texts differ.
TEST(ProjectCodes, TablesDecodeStoredValues)
{
    struct Case {
        const char* column;
        // nullopt stands for a row without a stored value. For controller it gives the same dashes
        // as code 0.
        std::optional<qint64> value;
        const char* grid;
        const char* printout;
    } cases[] = {
        {"controller", 0, "  --  ", "  --  "},
        {"controller", 4, "other", "other"},
        {"controller", 5, "(code 5)", "(code 5)"},  // one past the end
        {"controller", -1, "(code -1)", ""},        // the printout gives nothing for a negative code
        {"controller", std::nullopt, "  --  ", "  --  "},
        {"valepcbs", 3, "Lovics combovale", "Lovics combovale"},
        {"encoder", 2, "Agilent", "Agilent"},
        {"display", 4, "Mono 320X240", "Mono 320X240"},
        {"display", 7, "other", "other"},
        {"display", 8, "(code 8)", "(code 8)"},
        {"encoders8", 4, "4 encoder", "4 encoder"},
        {"encoders8", 9, "not installed", "not installed"},
        {"encoders8", 10, "(code 10)", "(code 10)"},
        {"bpf", 1, "Brenvale", "Brenvale"},
        {"BPF", 2, "CDG2000", "CDG2000"},  // names compare without case
    };
    for (const Case& c : cases) {
        const CodeTable* t = codeTableOf(c.column);
        // The lines below dereference the table, so a column without one must end the test here.
        ASSERT_NE(t, nullptr) << c.column;
        // The -99 only labels a missing value in the failure message. No row uses it as a code, so
        // the two cannot be confused.
        EXPECT_EQ(codeText(*t, c.value), c.grid) << c.column << " " << c.value.value_or(-99);
        EXPECT_EQ(printoutCodeText(*t, c.value), c.printout) << c.column << " " << c.value.value_or(-99);
    }
    // touchpanel has no code table, yet the next loop expects it to be groupable. Whether a column
    // may group is therefore a separate question from whether its values are decoded.
    EXPECT_EQ(codeTableOf("touchpanel"), nullptr);
    for (const char* c : {"controller", "valepcbs", "encoder", "display", "encoders8", "bpf", "touchpanel"})
        EXPECT_TRUE(canGroupBy(c)) << c;
    for (const char* c : {"username", "name", "title", "startdate", "mixer", "url", "id"})
        EXPECT_FALSE(canGroupBy(c)) << c;
}

#ifdef TARVIK_HAVE_REPORTS
// The printout is built with the report layer only.
TEST(ProjectPrintout, TextConversion)
{
    struct Case {
        const char* name;
        QString text;
        const char* converted;
    } cases[] = {
        {"two words, CR LF", "one\r\ntwo", "one\\par two\\par "},
        {"ends in CR LF: no extra paragraph", "one\r\ntwo\r\n", "one\\par two\\par "},
        {"CR only", "one\rtwo", "one\\par two\\par "},
        {"CR only at the end", "one\r", "one\\par \\par "},
        {"LF alone is dropped", "a\nb\n", "ab"},
        {"RTF's own characters", "{x} \\ y", "\\{x\\} \\\\ y\\par "},
        {"code page 1252", QString::fromUtf8("Chloë Ångström €"), "Chlo\\'eb \\'c5ngstr\\'f6m \\'80\\par "},
        {"beyond 1252", QString::fromUtf8("Łd Дa"), "\\u321?d \\u1044?a\\par "},
        {"beyond 16 bits", QString::fromUtf8("\U0001F4FB"), "\\u-10179?\\u-8965?\\par "},
        {"control characters escaped", QString::fromLatin1("a\x01" "b\x1b]0;t\x07\tc\x1f"),
         "a\\'01b\\'1b]0;t\\'07\\'09c\\'1f\\par "},
    };
    // In these rows each CR becomes \par, an LF yields nothing, and a closing \par is added unless
    // the text ends in LF. So "one\r" gets two of them, "one\r\ntwo\r\n" gets no third, and
    // "a\nb\n" gets none.
    for (const Case& c : cases) EXPECT_EQ(ConvertToRtfText(c.text), c.converted) << c.name;
    // RtfText only escapes. Unlike ConvertToRtfText it lets CR LF through unchanged and adds no
    // \par, so it suits text that must not become a paragraph of its own.
    EXPECT_EQ(RtfText("a{b}\\c\r\n"), "a\\{b\\}\\\\c\r\n");
    EXPECT_EQ(RtfText(QString::fromLatin1("t\x1b[2J")), "t\\'1b[2J");
}

// \fs counts half points. With a base of 12 the larger size is 14 points, hence 28; the untouched
// object gives 22 and 18, which are 11 and 9 points, the same 2 points apart.
TEST(ProjectPrintout, SizeCodesFollowTheBaseSize)
{
    TDBRichText rt;
    EXPECT_EQ(rt.sizeCode(true), "\\fs22 ");
    EXPECT_EQ(rt.sizeCode(false), "\\fs18 ");
    rt.FontSize = 12;
    EXPECT_EQ(rt.sizeCode(true), "\\fs28 ");
}

// Whole documents without a database: every field with text beyond ASCII (characters
// of code page 1252 in both its ranges, others as Unicode escapes, one beyond 16 bits),
// RTF's own characters and control characters; and a document with no project in
// another font and size.
TEST(ProjectPrintout, DocumentsMatchTheirFixturesByteForByte)
{
    ProjectPrintData full;
    full.title = QString::fromUtf8("Ω-Dipole {v2} \\ Ünterbau");
    full.username = QString::fromUtf8("chloë");
    full.name = QString::fromUtf8("Łukasz Дмитрий");
    full.callsign = QString::fromUtf8("G4€X");
    full.startdate = "12/03/2009";
    full.qsodate = "";
    // This one value mixes CR LF, a lone CR, a tab, a control character and a final lone LF, so
    // the line rules and the escapes are exercised together.
    full.description = QString::fromUtf8("First line\r\nSecond – with “quotes”\rThird\ttab\x01\n");
    full.comments = QString::fromUtf8("Works fine 📻 Œuvre\r\n");
    full.roofer = QString::fromUtf8("Brenvale™");
    // The no-break space is written as an escape because in the source it would look like an
    // ordinary space.
    full.mixer = QString::fromUtf8("H\u00A0mode ½");
    full.url = "https://example.org/a?b=1&c={2}";
    // The codes cover the different outcomes of the lookup: 4, 3 and 9 are in their tables, 8 is
    // one past the end for display, bpf has no value, and the negative encoder prints nothing.
    full.controller = 4;
    full.valepcbs = 3;
    full.display = 8;
    full.bpf = std::nullopt;
    full.encoder = -1;
    full.encoders8 = 9;

    PrintoutOptions british;
    // The date is given rather than taken from the clock, because the fixture's bytes must match
    // on whatever day the test runs. The font name and size stay at their defaults here.
    british.date = "15/12/2026";
    PrintoutOptions other;
    other.fontName = "Courier New";
    other.fontSize = 12;
    other.date = QString::fromUtf8("16.12.2026 ñ");

    const struct {
        const char* fixture;
        const ProjectPrintData* project;
        // A reference, so the two option objects above must outlive this array.
        const PrintoutOptions& options;
    } cases[] = {
        {"printout_text.rtf", &full, british},
        {"printout_none.rtf", nullptr, other},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const std::string out = dir.filePath(c.fixture).toStdString();
        // If writing fails there is no output worth comparing, so the test stops instead of
        // reporting a confusing difference.
        ASSERT_TRUE(WriteProjectPrintout(c.project, out, c.options)) << c.fixture;
        // Binary mode keeps line ends as they are on disk; text mode could translate CR LF on some
        // platforms and hide a difference. A file that cannot be opened reads as an empty string.
        auto bytes = [](const std::string& path) {
            std::ifstream in(path, std::ios::binary);
            std::ostringstream ss;
            ss << in.rdbuf();
            return ss.str();
        };
        EXPECT_EQ(bytes(out), bytes(std::string(TARVIK_PROJECTS_LOGIC_DATA "/") + c.fixture)) << c.fixture;
    }
}

#endif

// A heading appears only with its own text, and the blank separator only when both parts are
// there. The line break inside the preview is LF CR, not CR LF.
TEST(ProjectPreview, JoinsDescriptionAndComment)
{
    EXPECT_EQ(previewText("d", "c"), "  DESCRIPTION:\n\rd\n\r  COMMENTS:\n\rc");
    EXPECT_EQ(previewText("d", ""), "  DESCRIPTION:\n\rd");
    EXPECT_EQ(previewText("", "c"), "  COMMENTS:\n\rc");
    EXPECT_EQ(previewText("", ""), "");
    // CR LF, LF CR, a lone CR and a lone LF each count as one break, which is what the LF CR of
    // previewText needs. Two CRs in a row are two breaks, so the final "\r\r" leaves two newlines.
    EXPECT_EQ(plainLines("a\r\nb\rc\nd\n\re\r\r"), "a\nb\nc\nd\ne\n\n");
}

TEST(AccessCode, DigestMatchesExactlyTheCodeItWasMadeFrom)
{
    // The 50 is the PBKDF2 round count. It is stored in the digest as its second field, so
    // checking a code needs nothing but the digest, and a small count keeps the test quick.
    const std::string d = makeAccessCodeDigest("abcde", 50);
    EXPECT_EQ(d.rfind("pbkdf2-sha256$50$", 0), 0u);
    EXPECT_EQ(d.find("abcde"), std::string::npos);
    EXPECT_TRUE(accessCodeMatches(d, "abcde"));
    // Other case, one character short, one too many, a leading space and nothing at all: the
    // comparison neither trims nor folds.
    for (const char* wrong : {"abcdE", "abcd", "abcdef", " abcde", ""}) EXPECT_FALSE(accessCodeMatches(d, wrong)) << wrong;
    // Two digests of one code differ (their salts do).
    EXPECT_NE(makeAccessCodeDigest("abcde", 50), d);
    // The right code must still fail against a digest that is empty, bare text, has zero rounds,
    // is cut short or names another scheme. The scheme name takes 13 characters, so searching from
    // 14 skips the first $ and finds the one after the rounds; the last entry thus differs from d
    // only in its scheme.
    for (const std::string& bad : {std::string(), std::string("abcde"), std::string("pbkdf2-sha256$0$00$00"),
                                  d.substr(0, d.size() - 2), "md5$50" + d.substr(d.find('$', 14))})
        EXPECT_FALSE(accessCodeMatches(bad, "abcde")) << bad;
}

TEST(ProjectAddress, OnlyWebAddressesAreOpened)
{
    struct Case {
        const char* url;
        const char* opened;  // empty: refused
    } cases[] = {
        {"https://example.org/a", "https://example.org/a"},
        {"http://example.org/a?b=1", "http://example.org/a?b=1"},
        {"www.example.org/x", "http://www.example.org/x"},
        {"example.org/builds", "http://example.org/builds"},
        {"  https://example.org/  ", "https://example.org/"},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"ftp://example.org/f", ""},
        {"example", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const QUrl u = projectWebAddress(c.url);
        // A refusal comes back as an invalid QUrl, which is turned into an empty string so that it
        // compares equal to the empty entry in the table.
        EXPECT_EQ(u.isValid() ? u.toString() : QString(), c.opened) << c.url;
    }
}

namespace {

// Rows of the joined result, made here: owner, title, controller, touchpanel.
ProjectResult rowsOf(std::initializer_list<std::tuple<int, const char*, const char*, QVariant, const char*>> rows)
{
    ProjectResult r;
    // These nine names must stay in the order of the nine values pushed below, since values are
    // matched to fields by position. The id also serves as the day in January, so it has to lie
    // between 1 and 31.
    r.fields = {"id", "username", "title", "controller", "touchpanel", "startdate", "id_1", "username_1", "name"};
    for (const auto& [id, user, title, controller, touch] : rows)
        r.rows.push_back({id, user, title, controller, touch, QDate(2010, 1, id), 100 + id, user, "N"});
    return r;
}

// Flattens the view into numbers: a project row gives its id, a group heading gives minus the
// number of projects in it. As the ids are positive, the sign tells the two apart.
std::vector<qint64> idsShown(const ProjectGridData& d, const ProjectGridView& v)
{
    std::vector<qint64> ids;
    for (const GridEntry& e : v.entries()) ids.push_back(e.group ? -e.count : d.id(e.row));
    return ids;
}

}  // namespace

TEST(ProjectGridView, SortsGroupsAndKeepsTheFocus)
{
    ProjectGridData d;
    d.load(rowsOf({{1, "carol", "beta", 2, "yes"},
                   {2, "alan", "Alpha", 0, "no"},
                   {3, "bea", "gamma", 2, "YES"},
                   {4, "dan", "delta", QVariant(), "yes"},
                   {5, "eve", "epsilon", 9, "no"}}),
           CommentList{});
    ProjectGridView v(d);
    v.rebuild();
    EXPECT_EQ(idsShown(d, v), (std::vector<qint64>{1, 2, 3, 4, 5}));

    const int title = ProjectGridData::columnOf("title"), controller = ProjectGridData::columnOf("controller");
    v.sortBy(title, Qt::AscendingOrder);  // without case
    EXPECT_EQ(idsShown(d, v), (std::vector<qint64>{2, 1, 4, 5, 3}));
    v.sortBy(controller, Qt::DescendingOrder);  // by stored value; NULL reads as 0
    // The values are 9 for project 5, 2 for projects 1 and 3, and 0 for 2 and 4. Equal values keep
    // their loaded order even when the sort is descending.
    EXPECT_EQ(idsShown(d, v), (std::vector<qint64>{5, 1, 3, 2, 4}));

    // The argument is a position in the view, counted from 0, not an id. In the order 5, 1, 3, 2,
    // 4 position 1 happens to hold project 1.
    v.setFocus(1);  // project 1
    EXPECT_FALSE(v.groupBy(title));
    ASSERT_TRUE(v.groupBy(controller));
    // Groups collapsed: 0 (projects 2 and 4), 2 (1 and 3), 9 (5); the focus is on the
    // heading that hides project 1.
    EXPECT_EQ(idsShown(d, v), (std::vector<qint64>{-2, -2, -1}));
    EXPECT_EQ(v.focus(), 1);
    EXPECT_EQ(v.focusedRow(), -1);
    EXPECT_EQ(v.groupTitle(v.entries()[2]), "controller : (code 9)  (1)");
    // A group is opened by its key, not its position, because opening one shifts the entries
    // below: the heading for 9 moves from position 2 to 4.
    v.setExpanded(v.entries()[1].key, true);
    // Within the group, still by the sort column (descending controller: equal, so as loaded).
    EXPECT_EQ(idsShown(d, v), (std::vector<qint64>{-2, -2, 1, 3, -1}));
    EXPECT_EQ(v.focus(), 1);  // the heading keeps it

    // A second level: touchpanel compares without case ("yes" and "YES" are one group).
    ASSERT_TRUE(v.groupBy(ProjectGridData::columnOf("touchpanel")));
    v.expandAll();
    // Headings count projects, not subgroups: controller 2 shows 2 although it holds a single
    // touchpanel group. In order these are controller 0 with "no" and "yes", controller 2 with
    // "yes", and controller 9 with "no".
    EXPECT_EQ(idsShown(d, v), (std::vector<qint64>{-2, -1, 2, -1, 4, -2, -2, 1, 3, -1, -1, 5}));
    v.setFocus(8);  // project 3
    v.clearGrouping();
    // The focus follows the project through the change of layout, not the position 8 it had.
    // focusedRow gives the index of the loaded row, counted from 0.
    EXPECT_EQ(v.focusedRow(), 2);  // row 2 is project 3
}

TEST(ProjectGridView, ColumnsMoveButNoHeaderRowIsLeftEmpty)
{
    ProjectGridData d;
    ProjectGridView v(d);
    const int url = ProjectGridData::columnOf("url"), mixer = ProjectGridData::columnOf("mixer"),
              roofer = ProjectGridData::columnOf("roofer"), user = ProjectGridData::columnOf("username");
    ASSERT_EQ(v.headerRows()[2], (std::vector<int>{mixer, roofer, url}));
    v.moveColumn(url, 2, 0);
    EXPECT_EQ(v.headerRows()[2], (std::vector<int>{url, mixer, roofer}));
    // Position 3 is the slot behind the last of the three columns, counted while url still stands
    // in the row.
    v.moveColumn(url, 2, 3);  // to the end
    EXPECT_EQ(v.headerRows()[2], (std::vector<int>{mixer, roofer, url}));
    v.moveColumn(user, 2, 1);
    EXPECT_EQ(v.headerRows()[2], (std::vector<int>{mixer, user, roofer, url}));
    EXPECT_EQ(v.headerRows()[0].size(), 5u);
    // These three moves leave only username in the row, which sets up the refusal in the fourth.
    v.moveColumn(mixer, 0, 0);
    v.moveColumn(roofer, 0, 0);
    v.moveColumn(url, 0, 0);
    v.moveColumn(user, 1, 0);  // the last column of row 2 stays
    EXPECT_EQ(v.headerRows()[2], (std::vector<int>{user}));
}

TEST(ProjectsCli, ListingWithoutAConfiguredDatabaseSaysHowToConfigureIt)
{
    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime rt{clock, messages};
    QTemporaryDir dir;
    const std::string settings = dir.filePath("tarvik.conf").toStdString();
    std::string out, err;
    // The settings path lies in a fresh temporary directory and nothing creates the file, so the
    // command finds no configuration. It must return 1 and put its text in err, leaving out empty
    // for anything that reads the listing.
    EXPECT_EQ(runCli({"projects", "list", "--settings", settings}, out, err), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err.rfind("No project database is configured yet.\n", 0), 0u) << err;
    EXPECT_NE(err.find("tarvik-cli projects configure --host H --port P --database D --user U"), std::string::npos);
    EXPECT_EQ(err.find("(115)"), std::string::npos);
    EXPECT_EQ(err.find("Cannot connect"), std::string::npos);  // nothing was tried
}
