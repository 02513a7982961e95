// The database layer, the grid's data and the printout against the throwaway server.
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/cli.h"
#include "projects/project_codes.h"
#include "projects/project_db.h"
#include "projects/project_grid_data.h"
#include "projects/project_report.h"
#include "tests/projects/db_environment.h"

using namespace tarvik;
using tarvik::test::testDb;

namespace {

// A fixed locale, so that the expected dates do not depend on the machine's own settings.
const QLocale British(QLocale::English, QLocale::UnitedKingdom);

// A file that cannot be read gives a text with its path instead of nothing. A failed comparison
// then names the file, and two missing files with different paths do not count as equal.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(cannot read " + path.toUtf8() + ")");
}

// A row number is only a position in the loaded list, so the tests look projects up by id. The
// result is -1 for a project that is not listed.
int rowOfId(const ProjectGridData& d, qint64 id)
{
    for (int r = 0; r < d.rowCount(); ++r)
        if (d.id(r) == id) return r;
    return -1;
}

// Keeps the two query results alive as long as the grid data loaded from them.
struct Loaded {
    ProjectResult projects;
    CommentList comments;
    ProjectGridData data;
};

// Returns nothing and fills its argument, because the ASSERT macros can only be used in a function
// returning void. Comments and projects have to be read first, as the grid data is made from both.
void loadAll(Loaded& l)
{
    ProjectDb db(testDb().readerSettings());
    ASSERT_TRUE(db.open()) << db.lastError().toStdString();
    ASSERT_TRUE(db.loadComments(l.comments)) << db.lastError().toStdString();
    ASSERT_TRUE(db.loadProjects(l.projects)) << db.lastError().toStdString();
    l.data.load(l.projects, l.comments, British);
}

}  // namespace

TEST(ProjectDb, JoinListsOnlyRegisteredOwnersAndNamesRepeatedColumns)
{
    Loaded l;
    loadAll(l);
    const ProjectResult& r = l.projects;
    // projects' columns first, then users': the repeats are id_1 and username_1.
    const int id = r.field("id"), id1 = r.field("id_1"), user = r.field("username"), user1 = r.field("username_1");
    ASSERT_GE(id, 0);
    ASSERT_GT(id1, id);
    ASSERT_GT(user1, user);
    EXPECT_LT(user, r.field("title"));
    EXPECT_GT(r.field("callsign"), id1);
    EXPECT_GE(r.field("email"), 0);  // a column the program does not read comes along
    // Two of the joined columns are called id, so the numbering of repeats ends at id_1, and an
    // unknown name gives -1.
    EXPECT_EQ(r.field("id_2"), -1);

    QSet<qint64> ids;
    for (const auto& row : r.rows) {
        ids.insert(row[id].toLongLong());
        // The owner is matched by user name, so both copies of the column agree in each row.
        EXPECT_EQ(row[user].toString(), row[user1].toString());
    }
    EXPECT_EQ(ids.size(), 33);
    EXPECT_FALSE(ids.contains(40));  // owner "ghost" is not registered
    // The owner's own number beside the project's: alice is user 1, bogdan user 2.
    for (const auto& row : r.rows) {
        if (row[id].toLongLong() == 1) {
            EXPECT_EQ(row[id1].toLongLong(), 1);
        }
        if (row[id].toLongLong() == 9) {
            EXPECT_EQ(row[id1].toLongLong(), 2);  // project 9 is bogdan's
        }
    }

    // The comment list holds every project's comment, the unlisted one too.
    EXPECT_EQ(l.comments.ids.size(), 34u);
    EXPECT_EQ(l.comments.find(40), "Ghost comment.");
    // An id without a comment gives an empty string and no error.
    EXPECT_EQ(l.comments.find(999), "");
}

TEST(ProjectDb, EveryCodeIsDecodedByItsTable)
{
    Loaded l;
    loadAll(l);
    // Every value of every table is stored by some project and shows as its text.
    for (int t = 0; t < CodeTableCount; ++t) {
        const CodeTable& table = codeTables()[t];
        const int col = ProjectGridData::columnOf(table.column);
        // Gathers the texts shown in the column over all rows and then looks for each text of the
        // table. This fails for a code decoded wrongly and also for one that no sample project
        // uses.
        QSet<QString> shown;
        for (int r = 0; r < l.data.rowCount(); ++r) shown.insert(l.data.text(r, col));
        for (int v = 0; v < table.count; ++v)
            EXPECT_TRUE(shown.contains(QString::fromLatin1(table.texts[v]))) << table.column << " " << v;
    }
    // A code outside its table appears as its number, so a stored 7 shows as "(code 7)" and -1 as
    // "(code -1)", while NULL shows as dashes.
    struct Case {
        qint64 id;
        const char* column;
        const char* text;
    } cases[] = {
        {1, "controller", "  --  "},       {1, "encoders8", "  --  "},        {2, "controller", "Quelta-A"},
        {2, "valepcbs", "Home made"},      {2, "display", "Colour 480x272"}, {2, "encoder", "Agilent"},
        {2, "encoders8", "not installed"}, {2, "bpf", "Dravel"},
        // Beyond the tables and NULL.
        {6, "controller", "(code 7)"},     {6, "display", "(code -1)"},      {6, "encoders8", "(code 12)"},
        {6, "valepcbs", "  --  "},         {6, "encoder", "  --  "},
        // Shown as stored.
        {2, "touchpanel", "no"},           {4, "touchpanel", ""},
    };
    for (const Case& c : cases) {
        const int row = rowOfId(l.data, c.id);
        ASSERT_GE(row, 0) << c.id;
        EXPECT_EQ(l.data.text(row, ProjectGridData::columnOf(c.column)), c.text) << c.id << " " << c.column;
    }
}

TEST(ProjectDb, DatesNamesAndPreviewsAsStored)
{
    Loaded l;
    loadAll(l);
    const int start = ProjectGridData::columnOf("startdate"), qso = ProjectGridData::columnOf("qsodate");
    const int r1 = rowOfId(l.data, 1), r2 = rowOfId(l.data, 2), r3 = rowOfId(l.data, 3), r4 = rowOfId(l.data, 4),
              r5 = rowOfId(l.data, 5);
    // Day first, as the British locale writes it: 12 March 2009.
    EXPECT_EQ(l.data.text(r1, start), "12/03/2009");
    EXPECT_EQ(l.data.text(r4, start), "");  // NULL
    EXPECT_EQ(l.data.text(r4, qso), "");    // zero date
    EXPECT_EQ(l.data.text(r3, qso), "2011-02-31");  // no day of the calendar: as stored
    EXPECT_EQ(l.data.text(rowOfId(l.data, 4), ProjectGridData::columnOf("name")), QString::fromUtf8("Дмитрий Волков"));

    // Both line-break styles come through as stored; the preview joins with LF CR.
    EXPECT_EQ(l.data.preview(r1), "  DESCRIPTION:\n\rFirst\r\nSecond\n\r  COMMENTS:\n\rNice build.\r\nWell done.");
    EXPECT_EQ(l.data.preview(r2), "  DESCRIPTION:\n\rLine one\rLine two\r\n\r  COMMENTS:\n\rWorks fine.\r\n");
    EXPECT_EQ(l.data.preview(r3), "  COMMENTS:\n\rOnly a comment.");
    EXPECT_EQ(l.data.preview(r4), "");
    // plainLines() turns the mixed breaks into single LFs. After "Line two" come CR LF CR, which
    // count as two breaks, the description's own last CR and the joining LF CR, and so leave one
    // empty line.
    EXPECT_EQ(plainLines(l.data.preview(r2)).split('\n'),
              QStringList({"  DESCRIPTION:", "Line one", "Line two", "", "  COMMENTS:", "Works fine.", ""}));
    // The 64 kB description whole.
    EXPECT_EQ(l.data.preview(r5).size(), qsizetype(14 + 2 + 65504 + 2 + 11 + 2 + 21));
}

#ifdef TARVIK_HAVE_REPORTS
// The printout is built with the report layer only.
TEST(ProjectDb, PrintoutMatchesTheDocumentWholly)
{
    // Not opened here: the first request makes the connection itself.
    ProjectDb db(testDb().readerSettings());
    QTemporaryDir tmp;
    PrintoutOptions o;
    // The date is fixed, because the result is compared byte for byte with a stored document.
    o.date = "15/12/2026";
    o.locale = British;
    for (qint64 id : {1, 2, 4, 40}) {
        const std::string path = tmp.filePath(QString("p%1.rtf").arg(id)).toStdString();
        QString error;
        bool found = false;
        ASSERT_EQ(BuildProjectPrintout(db, id, path, o, error, &found), PrintoutResult::Written)
            << error.toStdString();
        // Project 40 has no registered owner, so the query gives no row for it. Its document is
        // written all the same and the result is Written; only found tells the difference.
        EXPECT_EQ(found, id != 40);
        EXPECT_EQ(fileBytes(QString::fromStdString(path)),
                  fileBytes(QString(TARVIK_PROJECTS_TEST_DATA "/printout_%1.rtf").arg(id)))
            << "project " << id;
    }
}

TEST(ProjectDb, PrintoutFailsCleanlyWhenTheFileCannotBeWritten)
{
    ProjectDb db(testDb().readerSettings());
    QString error;
    // A file that cannot be created has a result of its own, so a caller can tell it from a
    // database failure.
    EXPECT_EQ(BuildProjectPrintout(db, 1, "/nonexistent-folder/x.rtf", PrintoutOptions{}, error),
              PrintoutResult::FileFailed);
}

#endif

TEST(ProjectDb, UnreachableServerAndRefusedAccountGiveTheClientsWords)
{
    // A port nobody listens on.
    QTcpServer probe;
    // Port 0 lets the system choose a free port. The probe is closed once its number is known,
    // which leaves an address where connecting is refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    DbSettings nobody = testDb().readerSettings();
    nobody.port = probe.serverPort();
    probe.close();
    ProjectDb closed(nobody);
    EXPECT_FALSE(closed.open());
    EXPECT_TRUE(closed.lastError().contains("Can't connect", Qt::CaseInsensitive)) << closed.lastError().toStdString();

    DbSettings wrong = testDb().readerSettings();
    wrong.password = "not-the-password";
    ProjectDb refused(wrong);
    EXPECT_FALSE(refused.open());
    EXPECT_TRUE(refused.lastError().contains("Access denied")) << refused.lastError().toStdString();
    // The client's words never carry the password.
    EXPECT_FALSE(refused.lastError().contains("not-the-password"));
    CommentList c;
    // Loading after a refused opening has to fail too, and not pass off an empty list as a result.
    EXPECT_FALSE(refused.loadComments(c));
}

TEST(ProjectDb, ConnectionDroppedByTheServerIsReportedThenRenewed)
{
    ProjectDb db(testDb().readerSettings());
    ASSERT_TRUE(db.open());
    ProjectResult r;
    ASSERT_TRUE(db.loadProject(1, r));
    // Run by root, so it ends the reader's sessions and not its own.
    ASSERT_TRUE(testDb().sql("KILL CONNECTION USER tarvik_reader;"));
    EXPECT_FALSE(db.loadProject(1, r));
    EXPECT_FALSE(db.lastError().isEmpty());
    // r still held project 1 from the first load. A failed load must empty it, or old rows could
    // be taken for new ones.
    EXPECT_TRUE(r.rows.empty());
    EXPECT_FALSE(db.isOpen());
    // The next request connects afresh.
    ASSERT_TRUE(db.loadProject(1, r)) << db.lastError().toStdString();
    EXPECT_EQ(r.rows.size(), 1u);
}

TEST(ProjectsCli, ListAndPrintoutFromTheDatabase)
{
    QTemporaryDir tmp;
    const std::string settings = tmp.filePath("tarvik.conf").toStdString();
    {
        // The block destroys this store before the command opens the same file for itself.
        auto s = SettingsStore::file(settings);
        tarvik::test::writeReaderSettings(*s);
    }
    std::string out, err;
    ASSERT_EQ(runCli({"--simulate", "projects", "list", "--settings", settings}, out, err), 0) << err;
    const QStringList lines = QString::fromStdString(out).split('\n');
    EXPECT_TRUE(lines[0].startsWith("username\tname\tcallsign\tproject title\tstartdate\tqsodate\tcontroller"));
    EXPECT_TRUE(lines[0].endsWith("mixer\troofer\tURL of project description on a website"));
    EXPECT_TRUE(lines.contains("    Line one")) << out.substr(0, 2000);
    // The 64 kB description: as many lines as its preview shows, not its 1,424.
    EXPECT_EQ(lines.count("    Line of build notes in the long description."), PreviewMaxLines - 1);
    EXPECT_FALSE(QString::fromStdString(out).contains("Owner not registered"));

    out.clear();
    ASSERT_EQ(runCli({"--simulate", "projects", "list", "--group", "controller", "--settings", settings}, out, err),
              0)
        << err;
    const QString grouped = QString::fromStdString(out);
    // Six headings (0 to 4 and the code outside the table), every project under one.
    EXPECT_EQ(grouped.count(QRegularExpression("^controller : ", QRegularExpression::MultilineOption)), 6);
    EXPECT_TRUE(grouped.contains("\ncontroller :   --    (")) << out.substr(0, 500);
    // A heading ends with the number of its projects, and the projects follow indented by two
    // spaces. Code 7 is stored by project 6 alone, hence the (1).
    EXPECT_TRUE(grouped.contains("\ncontroller : (code 7)  (1)\n  fiona\t"));

    out.clear();
    err.clear();
    // A column that may not group ends with exit code 2, while a project that cannot be printed,
    // as at the end of this test, gives 1.
    EXPECT_EQ(runCli({"--simulate", "projects", "list", "--group", "callsign", "--settings", settings}, out, err), 2);
    EXPECT_NE(err.find("Cannot group by callsign"), std::string::npos);

    const std::string rtf = tmp.filePath("p2.rtf").toStdString();
    err.clear();
    ASSERT_EQ(runCli({"--simulate", "projects", "printout", "2", "--out", rtf, "--settings", settings}, out, err), 0)
        << err;
    const QByteArray doc = fileBytes(QString::fromStdString(rtf));
    EXPECT_TRUE(doc.contains("Project title:  \\b Quelta \\{rev B\\} \\\\ notes\\b0\r\n"));
    EXPECT_TRUE(doc.endsWith("\\par }\r\n"));
    ASSERT_EQ(runCli({"--simulate", "projects", "printout", "3", "--out", rtf, "--settings", settings}, out, err), 0)
        << err;
    // A date that is not in the calendar is printed as stored, just as the grid shows it.
    EXPECT_TRUE(fileBytes(QString::fromStdString(rtf)).contains("\\tab First qso date:  \\b 2011-02-31\\b0 \r\n"));
    err.clear();
    // BuildProjectPrintout() reports Written for this project, but the command treats a document
    // without a project as a failure.
    EXPECT_EQ(runCli({"--simulate", "projects", "printout", "40", "--out", rtf, "--settings", settings}, out, err), 1);
    EXPECT_NE(err.find("no project block"), std::string::npos);
}
