// The memories window in the real frame, offscreen: opened from the Setup menu over a
// Vale folder's QueltaEemem.ini, cells typed and refused, undo and redo, copy and paste,
// import and export, saving over the user's own lines, and the buttons that go through
// the host (a host of the test's own here, which answers when the test says).
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "app/main_window.h"
#include "memories/memories_feature.h"
#include "memories/memories_host.h"
#include "memories/memories_window.h"
#include "memories/memory_csv.h"
#include "tests/support/controls.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using test::click;
using test::control;

namespace {

// Records what the window asked for; the test answers.
class FakeHost final : public MemoriesHost {
public:
    // Both capabilities are reported as present, so with this host a button or a request is held
    // back only by the window's other conditions, such as the controller-present flag or an
    // unreadable ini.
    bool hasRadio() const override { return true; }
    bool hasTransfers() const override { return true; }
    void tune(const FmSlot& s, std::function<void(const TuneResult&)> done) override
    {
        // The request returns at once with nothing answered. The callback waits in tuneDone until
        // the test calls it, so a test can look at the state between asking and answering. A later
        // request replaces the stored callback.
        tuned.push_back(s);
        tuneDone = std::move(done);
    }
    void readVfoA(std::function<void(const std::optional<FmSlot>&)> done) override { vfoDone = std::move(done); }
    void sendToController(std::function<void(bool)> done) override
    {
        ++sends;
        sendDone = std::move(done);
    }
    void readFromController(std::function<void(bool)> done) override
    {
        ++reads;
        readDone = std::move(done);
    }
    // Every tune request is kept, not just the last. An unchanged size is how the tests prove that
    // a refused tune stopped in the window and did not reach the host.
    std::vector<FmSlot> tuned;
    int sends = 0, reads = 0;
    // These are empty until the matching request has been made, and calling an empty std::function
    // throws, so a test must first trigger the request and only then answer it.
    std::function<void(const TuneResult&)> tuneDone;
    std::function<void(const std::optional<FmSlot>&)> vfoDone;
    std::function<void(bool)> sendDone, readDone;
};

class MemoriesWindowTest : public tarvik::test::FrameFixture {
protected:
    // The folder, the setting and the file have to exist before a test calls makeFrame() or
    // open(). The ini gives a single slot value, 7.074 MHz for mem67.1; every other value the
    // tests expect at the start, such as 14.276000 for SSB 20m, comes from the reader's defaults.
    void SetUp() override
    {
        std::filesystem::create_directories(vale);
        store->writeString("Vale", "ValeFolder", vale);
        writeFile(ini, "; my own notes\r\n[mem67]\r\nMem6761Freq=7074000\r\n[own]\r\nkeep=1\r\n");
    }
    // The window over the test's host (the frame's menu item gives it the program's).
    MemoriesWindow* open(MemoriesHost* h)
    {
        frame = makeFrame();
        // The frame is the window's parent and the window also deletes itself on close, so no test
        // deletes it. The returned pointer must not be used once close() has succeeded.
        auto* w = new MemoriesWindow(*frame, h, frame.get());
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        return w;
    }
    static void writeFile(const std::string& path, const std::string& text)
    {
        // Binary mode keeps the CR LF pairs exactly as given on every platform. The checks on the
        // saved text compare those bytes, and text mode would turn them into something else on
        // Windows.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The slot's group names the grid and its one-based number gives the row, so mem68.2 is row 1
    // of the Mem68 grid. Fields start at column 1. The lookup result is used as an array index
    // without a check, so the id must be one that findFmSlot knows.
    static QModelIndex cell(MemoriesWindow* w, const char* id, SlotField f)
    {
        const FmSlotInfo& info = fmSlots()[size_t(findFmSlot(id))];
        QTableView* v = control<QTableView>(*w, QString("Grid_") + fmGroupKey(info.group));
        return v->model()->index(info.number - 1, 1 + static_cast<int>(f));
    }
    // Writes through the model as a finished edit would, without opening an editor, and returns
    // setData's answer: false means the cell refused the text. The cast is needed because an index
    // hands out its model as const.
    static bool type(MemoriesWindow* w, const char* id, SlotField f, const char* text)
    {
        const QModelIndex i = cell(w, id, f);
        return const_cast<QAbstractItemModel*>(i.model())->setData(i, QString(text), Qt::EditRole);
    }
    static std::string note(MemoriesWindow* w) { return control<QLabel>(*w, "noteLabel")->text().toStdString(); }

    std::string vale = tempPath("vale");
    // Built from vale, so it must stay declared after it: members are initialised in the order of
    // declaration.
    std::string ini = eememIniPath(vale);
    std::unique_ptr<TfrmMain> frame;
    FakeHost host;
};

}  // namespace

TEST_F(MemoriesWindowTest, OpensFromTheSetupMenuWithEverySlotOfTheFile)
{
    frame = makeFrame();
    QAction* item = frame->findChild<QAction*>("memoriesAction");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled()) << "no controller needed";
    item->trigger();
    MemoriesWindow* w = memoriesWindow(*frame);
    ASSERT_TRUE(w);
    // Adding up the rows of every group's grid catches a slot that no grid shows as well as one
    // shown twice, as long as the two do not cancel out.
    int rows = 0;
    for (int g = 0; g < FmGroupCount; ++g)
        rows += control<QTableView>(*w, QString("Grid_") + fmGroupKey(FmGroup(g)))->model()->rowCount();
    EXPECT_EQ(rows, FmSlotCount);
    EXPECT_EQ(control<QTabWidget>(*w, "groupTabs")->count(), 5);
    // The file holds hertz and the cell shows megahertz with six decimals, so 7074000 reads
    // 7.074000. The next two cells are not in the ini and show default codes by their names.
    EXPECT_EQ(cell(w, "mem67.1", SlotField::Freq).data().toString(), "7.074000");
    EXPECT_EQ(cell(w, "bandcw.6m", SlotField::Mode).data().toString(), "CWL");
    EXPECT_EQ(cell(w, "poweron", SlotField::IP3).data().toString(), "Best IP3");
    EXPECT_EQ(frame->EememIniData.mem67[0].Freq, 7074000);
    // The menu brings the open window to the front rather than opening a second.
    frame->findChild<QAction*>("memoriesAction")->trigger();
    EXPECT_EQ(memoriesWindow(*frame), w);
    EXPECT_FALSE(control<QPushButton>(*w, "saveButton")->isEnabled());
    // Help opens the window's page, which is built into the program.
    std::vector<std::string> opened;
    // The viewer is replaced before the click, so the address is recorded and no browser starts.
    // The recorded address alone would not prove that the page exists, hence the separate look
    // into the resources, where ":/" and "qrc:/" name the same place.
    frame->setWebViewer([&opened](const std::string& a) { opened.push_back(a); });
    click(*w, "helpButton");
    EXPECT_EQ(opened, std::vector<std::string>{"qrc:/help/memories.html"});
    EXPECT_TRUE(QFile::exists(":/help/memories.html"));
}

TEST_F(MemoriesWindowTest, CellsAreCheckedUndoneAndSavedOverTheUsersLines)
{
    MemoriesWindow* w = open(&host);
    ASSERT_TRUE(w);
    // The text is read as megahertz, so 70 becomes 70000000 Hz, which a band stack slot cannot
    // hold. A refusal leaves the value alone and records no step, so the table still counts as
    // unmodified.
    EXPECT_FALSE(type(w, "bandssb.20m", SlotField::Freq, "70"));
    EXPECT_EQ(note(w), "SSB 20m, Frequency (MHz): 70.000000 MHz is outside 1.8 to 54 MHz. The cell keeps 14.276000.");
    EXPECT_FALSE(w->table().modified());

    ASSERT_TRUE(type(w, "bandssb.20m", SlotField::Freq, "14.2"));
    // Mode 7 fits the byte the slot stores, so it is accepted with a warning, unlike the frequency
    // above. It is a second step of its own, which lets the undo below take back the mode and
    // leave 14.2 in place.
    ASSERT_TRUE(type(w, "mem68.2", SlotField::Mode, "7"));
    EXPECT_NE(note(w).find("M68-2: mode 7 is not one the program knows"), std::string::npos) << note(w);
    const QModelIndex marked = cell(w, "mem68.2", SlotField::Mode);
    EXPECT_EQ(marked.data().toString(), "7");
    EXPECT_TRUE(marked.data(Qt::BackgroundRole).isValid()) << "a code without a name is marked";
    EXPECT_TRUE(marked.data(Qt::FontRole).value<QFont>().bold()) << "not saved yet";
    EXPECT_EQ(w->windowTitle(), "Memories and band stacks *");

    w->undoClicked();
    EXPECT_EQ(cell(w, "mem68.2", SlotField::Mode).data().toString(), "CWL");
    EXPECT_EQ(w->currentSlot(), findFmSlot("mem68.2")) << "undo shows what it changed";
    w->redoClicked();
    EXPECT_EQ(cell(w, "mem68.2", SlotField::Mode).data().toString(), "7");

    // Meanwhile the user edits the file by hand: other keys and slots left alone here
    // keep those edits through the save.
    std::string text = readFile(ini);
    // This lands after the window has loaded the file. A save that simply wrote the window's whole
    // copy would put the old VFO 2 frequency back, so saving has to merge the changed slots into
    // the file as it is now.
    text += "[vfo]\r\nVFO2Freq=3600000\r\n";
    writeFile(ini, text);
    ASSERT_TRUE(w->saveClicked());
    const std::string saved = readFile(ini);
    // rfind with position 0 can match only at the very start, so this checks that the user's
    // comment is still the first line.
    EXPECT_EQ(saved.rfind("; my own notes\r\n", 0), 0u);
    EXPECT_NE(saved.find("[own]\r\nkeep=1\r\n"), std::string::npos);
    EememIniData_type d;
    ReadEememIni(vale, d);
    // Slot numbers and file keys count from one and the arrays from zero: mem68.2 is mem68[1],
    // VFO2Freq is vfo[1], and 20m is the fifth SSB band.
    EXPECT_EQ(d.bandssb[4].Freq, 14200000);
    EXPECT_EQ(d.mem68[1].Mode, 7);
    EXPECT_EQ(d.vfo[1].Freq, 3600000);
    EXPECT_EQ(cell(w, "vfo.2", SlotField::Freq).data().toString(), "3.600000") << "the hand edit shows";
    EXPECT_EQ(frame->EememIniData, d) << "the program's image is what the file holds";
    EXPECT_FALSE(control<QPushButton>(*w, "saveButton")->isEnabled());
    EXPECT_EQ(w->windowTitle(), "Memories and band stacks");
}

TEST_F(MemoriesWindowTest, ARefusedCellOpensAgainWithWhatWasTyped)
{
    MemoriesWindow* w = open(&host);
    ASSERT_TRUE(w);
    w->show();
    const QModelIndex i = cell(w, "mem60.3", SlotField::Freq);
    QTableView* v = control<QTableView>(*w, QString("Grid_") + fmGroupKey(FmGroup::Mem60));
    w->selectSlot(findFmSlot("mem60.3"));
    v->edit(i);
    auto* editor = v->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText("5,3");
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's delegates commit an editor on Return through a queued call, and reopening the cell may
    // queue more work. Several rounds of events let all of it finish; checking straight after the
    // key press could still see the old state.
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
    EXPECT_EQ(i.data().toString(), "5.288500");
    EXPECT_NE(note(w).find("\"5,3\" is not a frequency in MHz"), std::string::npos) << note(w);
    editor = nullptr;
    // The closed editor may still be among the grid's children while it waits for deletion, so
    // findChild could return the wrong one. Only the visible editor is the reopened cell.
    for (QLineEdit* e : v->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
    ASSERT_TRUE(editor) << "the cell is open again";
    EXPECT_EQ(editor->text(), "5,3");
    editor->setText("5.3305");
    QTest::keyClick(editor, Qt::Key_Return);
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
    EXPECT_EQ(i.data().toString(), "5.330500");

    // The named codes are chosen from a list; a number can be typed.
    v->edit(cell(w, "mem60.3", SlotField::Colour));
    auto* combo = v->findChild<QComboBox*>();
    ASSERT_TRUE(combo);
    // The list offers just the three colours that have names. Any other code, such as 0, has to be
    // typed.
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "Green");
    combo->setEditText("9");  // still open when the window goes: nothing is taken then
}

TEST_F(MemoriesWindowTest, CopyPasteImportAndExport)
{
    MemoriesWindow* w = open(&host);
    ASSERT_TRUE(w);
    // Rows from the bank into the VFO memories.
    w->selectSlot(findFmSlot("mem68.1"));
    QTableView* bank = control<QTableView>(*w, QString("Grid_") + fmGroupKey(FmGroup::Mem68));
    // Select adds to the row that selectSlot has already chosen, so two rows are copied. A flag
    // that clears first would leave only M68-2.
    bank->selectionModel()->select(cell(w, "mem68.2", SlotField::Freq),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w->copyClicked();
    EXPECT_EQ(note(w), "2 rows copied.");
    // The current slot is where the paste begins: the two rows land in VFO 6 and VFO 7, and
    // 3.560000 in VFO 7 is the frequency of M68-2.
    w->selectSlot(findFmSlot("vfo.6"));
    w->pasteClicked();
    EXPECT_EQ(cell(w, "vfo.7", SlotField::Freq).data().toString(), "3.560000");
    EXPECT_EQ(w->table().undoLabel(), "Paste into VFO memories");

    // From a spreadsheet, refused whole when a cell cannot be held.
    QGuiApplication::clipboard()->setText("7.1\tUSB\n99\tLSB\n");
    w->selectSlot(findFmSlot("mem69.1"));
    w->pasteClicked();
    EXPECT_NE(note(w).find("M69-2, Frequency (MHz): 99.000000 MHz is outside"), std::string::npos) << note(w);
    // The first pasted row was valid by itself, so the old 3.215000 here shows that all rows are
    // checked before any of them is written.
    EXPECT_EQ(cell(w, "mem69.1", SlotField::Freq).data().toString(), "3.215000");

    // An import goes into the window as one step, not into the file; a refused file
    // changes nothing.
    const std::string before = readFile(ini);
    const std::string good = tempPath("good.csv"), bad = tempPath("bad.csv");
    writeFile(good, "Location,Name,Frequency,Mode\r\n3,,10.136,CW\r\n");
    writeFile(bad, "Location,Name,Frequency,Mode\r\n3,,10.136,FM\r\n");
    w->fileChooser = [&](const MemoriesWindow::FileRequest&) { return MemoriesWindow::FileChoice{bad, 0}; };
    w->importClicked();
    EXPECT_EQ(messages.lastText(), "bad.csv: nothing was imported.\nline 2: Mode FM: the transceiver has LSB, USB, CW and CWR\n");
    w->fileChooser = [&](const MemoriesWindow::FileRequest&) { return MemoriesWindow::FileChoice{good, 0}; };
    w->importClicked();
    // Location 3 is mem67.3, and a plain CW in a file means CWH here, code 3.
    EXPECT_EQ(cell(w, "mem67.3", SlotField::Mode).data().toString(), "CWH");
    EXPECT_EQ(w->table().undoLabel(), "Import of good.csv (1 slots)");
    EXPECT_EQ(readFile(ini), before);

    // The export is what the window shows, changes not saved yet included.
    const std::string out = tempPath("out.csv");
    // The second value is the chosen file type: 0 served the imports, and 1 makes the export use
    // the plain layout.
    w->fileChooser = [&](const MemoriesWindow::FileRequest& r) {
        EXPECT_TRUE(r.save);
        return MemoriesWindow::FileChoice{out, 1};
    };
    w->exportClicked();
    EememIniData_type shown;
    // Collects the table slot by slot, with the paste and the import still unsaved, so the
    // comparison would fail if the export had read the ini or the frame's image.
    for (int i = 0; i < FmSlotCount; ++i) fmSlot(shown, i) = w->table().slot(i);
    EXPECT_EQ(readFile(out), exportMemoriesCsv(shown, MemoryCsvFormat::Plain));
}

TEST_F(MemoriesWindowTest, RadioAndTransfersGoThroughTheHost)
{
    MemoriesWindow* w = open(&host);
    ASSERT_TRUE(w);
    // The flag is set after the window has opened and cleared again at the end of this test.
    // Tuning follows its value at the time of the click, not at opening.
    frame->Shared.setControllerPresent(true);
    w->selectSlot(findFmSlot("mem67.1"));
    w->tuneClicked();
    ASSERT_EQ(host.tuned.size(), 1u);
    EXPECT_EQ(host.tuned[0], frame->EememIniData.mem67[0]);
    host.tuneDone({true, "Tuned to 7.074000 MHz USB"});
    EXPECT_EQ(note(w), "Tuned to 7.074000 MHz USB");

    // A slot the panel could not tune to is refused before anything is asked.
    ASSERT_TRUE(type(w, "vfo.1", SlotField::Freq, "0.5"));
    // A VFO memory may hold 0.5 MHz as a marked value, but tuning has a stricter rule. The count
    // stays at the one earlier request.
    w->selectSlot(findFmSlot("vfo.1"));
    w->tuneClicked();
    EXPECT_EQ(host.tuned.size(), 1u);
    EXPECT_EQ(note(w), "VFO 1: 0.500000 MHz is outside 1.8 to 54 MHz. Nothing was sent.");

    // Store current: VFO A into the row; what the row cannot hold is refused.
    w->selectSlot(findFmSlot("bandssb.40m"));
    w->storeCurrentClicked();
    // The values are frequency, mode, filter, front end and colour. Whether they fit is known only
    // when the radio answers, so the request goes out and the refusal comes with the reply.
    host.vfoDone(FmSlot{60000000, 1, 0, 1, 1});
    EXPECT_EQ(note(w), "SSB 40m cannot hold VFO A: 60.000000 MHz is outside 1.8 to 54 MHz.");
    w->storeCurrentClicked();
    host.vfoDone(FmSlot{7100000, 0, 1, 0, 2});
    EXPECT_EQ(w->table().slot(findFmSlot("bandssb.40m")), (FmSlot{7100000, 0, 1, 0, 2}));
    EXPECT_EQ(w->table().undoLabel(), "VFO A stored in SSB 40m");

    // Send saves what the window shows first; the transfer sends the file.
    w->sendToControllerClicked();
    // The reply has not been given yet, so the next checks prove the order: by the time the host
    // is asked, the ini already holds the changes. A host that sends the file would otherwise send
    // old values.
    EXPECT_EQ(host.sends, 1);
    EXPECT_FALSE(w->table().modified());
    EememIniData_type d;
    ReadEememIni(vale, d);
    EXPECT_EQ(d.bandssb[2].Freq, 7100000);
    host.sendDone(true);
    EXPECT_EQ(note(w), "Sent to the controller.");

    // Read replaces unsaved changes only when the user says so; then it shows the image.
    ASSERT_TRUE(type(w, "mem60.1", SlotField::Freq, "5.3515"));
    // The answer is queued before the click because the question is asked and answered within the
    // call.
    messages.answerNext(BtnNo);
    w->readFromControllerClicked();
    EXPECT_EQ(host.reads, 0);
    messages.answerNext(BtnYes);
    w->readFromControllerClicked();
    EXPECT_EQ(host.reads, 1);
    // The fake transfers nothing, so the test changes the frame's image itself, before the reply
    // that makes the window load it.
    frame->EememIniData.mem60[0].Freq = 5357000;  // what the transfer read
    host.readDone(true);
    EXPECT_EQ(cell(w, "mem60.1", SlotField::Freq).data().toString(), "5.357000");
    // The old steps described contents that the read has replaced, so the history goes with them.
    EXPECT_FALSE(w->table().canUndo());

    // Without a controller nothing is asked.
    frame->Shared.setControllerPresent(false);
    w->tuneClicked();
    EXPECT_EQ(note(w), "No controller: nothing was sent.");
    EXPECT_EQ(host.tuned.size(), 1u);
}

TEST_F(MemoriesWindowTest, AnIniThatCannotBeReadIsShownNeverSaved)
{
    // SetUp has written a file here, so it is removed first. A directory under the same name fails
    // to read on every platform and whatever the user's rights are, and it has to be in place
    // before the window opens.
    std::filesystem::remove(ini);
    std::filesystem::create_directory(ini);
    MemoriesWindow* w = open(&host);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->fileReadable());
    EXPECT_NE(note(w).find("Cannot read " + ini + ": it is not a file"), std::string::npos) << note(w);
    EXPECT_FALSE(type(w, "mem67.1", SlotField::Freq, "7.1"));
    // Sending is blocked as well as saving because it saves first, and either would write over
    // something that could not be read.
    for (const char* name : {"saveButton", "sendToControllerButton", "readFromControllerButton",
                             "importButton", "pasteButton", "tuneButton"})
        EXPECT_FALSE(control<QPushButton>(*w, name)->isEnabled()) << name;
    EXPECT_TRUE(std::filesystem::is_directory(ini));
}

TEST_F(MemoriesWindowTest, ClosingAsksAboutUnsavedChanges)
{
    // A null host is allowed: tuning is off, yet editing and saving still work.
    MemoriesWindow* w = open(nullptr);
    ASSERT_TRUE(w);
    EXPECT_FALSE(control<QPushButton>(*w, "tuneButton")->isEnabled()) << "no host: no radio";
    ASSERT_TRUE(type(w, "mem67.2", SlotField::Freq, "10.1"));
    messages.answerNext(BtnCancel);
    // Cancel keeps both the window and its unsaved edit, so the same pointer can be closed again.
    // After the second close the window may be gone, and only the file is looked at.
    EXPECT_FALSE(w->close());
    messages.answerNext(BtnYes);
    EXPECT_TRUE(w->close());
    EememIniData_type d;
    ReadEememIni(vale, d);
    EXPECT_EQ(d.mem67[1].Freq, 10100000);
}
