// The calibration window and its exchanges against the simulated meter, on virtual
// time: the window alone on a frame of the test's own, and once from the real frame's
// menu. The timers are stopped; the tests call their handlers.
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QImage>
#include <QLCDNumber>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "calib/cal_grid.h"
#include "calib/cal_link.h"
#include "calib/cal_reader.h"
#include "calib/cal_window.h"
#include "calib/calib_feature.h"
#include "tests/support/forwarding_backend.h"
#include "sim/sim_swr_model.h"
#include "tests/support/comma_locale.h"
#include "tests/support/controls.h"
#include "tests/support/fake_frame.h"
#include "tests/support/controls.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using test::click;
using test::control;

namespace {

std::string sample(const char* name) { return std::string(TARVIK_CALDATA_DIR) + "/" + name; }

// Passes everything to the simulated bus, notes each write with its time, and can
// fail the write with a given number (counted from 0).
class RecordingBackend final : public test::ForwardingBackend {
public:
    RecordingBackend(DeviceBackend& inner, Clock& clock) : ForwardingBackend(inner), clock_(clock) {}
    struct Write {
        int64_t at;
        Bytes bytes;
    };
    std::vector<Write> writes;
    std::vector<int64_t> reads;  // when each read started
    // No write has the number -1, so by default nothing fails.
    int failWrite = -1;

    int read(uint8_t* d, uint32_t n, uint32_t& got) override
    {
        // Noted before the call is passed on, so time spent inside the read does not shift it.
        reads.push_back(clock_.nowMs());
        return inner_.read(d, n, got);
    }
    int write(const uint8_t* d, uint32_t n, uint32_t& written) override
    {
        // Taken before the write is added to the list, while the list's size is still this write's
        // number. The failed write is recorded as well: with failWrite at 2 the list ends up with
        // three entries.
        const bool fail = int(writes.size()) == failWrite;
        writes.push_back({clock_.nowMs(), Bytes(d, d + n)});
        if (fail) {
            // A failed write is not passed on, so the simulated board sees nothing of it.
            written = 0;
            return FT_IO_ERROR;
        }
        return inner_.write(d, n, written);
    }

    Clock& clock_;
};

// A calibration of six rising points whose second power single precision cannot hold.
CalRecord sixPoints()
{
    // Powers are hundredths of a watt, so 115 is 1.15 W. The nearest binary fraction lies just
    // below that, and a conversion that cuts off the rest turns it into 114.
    CalRecord r;
    const CalPoint p[] = {{0, 0}, {72, 115}, {254, 1000}, {582, 5000}, {828, 10000}, {999, 14500}};
    for (size_t i = 0; i < std::size(p); ++i) r.Point[i] = p[i];
    r.Step = 50;
    r.FullScale = 150;
    r.MismatchPower = 300;
    r.MismatchTime = 6;
    r.setComment("bench\r\nwattmeter");
    return r;
}

}  // namespace

class CalWindow : public test::FrameFixture {
protected:
    void SetUp() override
    {
        // The board and its meter model have to be on the bus before CheckConnection looks for a
        // controller, and the frame is built on the connected usb.
        board = &addStandardBoard();
        model = &ensureSimSwrModel(*board, true);
        ASSERT_TRUE(usb.CheckConnection());
        frame = std::make_unique<test::FakeFrame>(usb, *store, places);
        frame->Shared.setTempFolder(tempPath("data/Temp"));
        frame->RegIniData.CalFormLeft = 123;
        frame->RegIniData.CalFormTop = 45;
        QDir().mkpath(QString::fromStdString(tempPath("Caldata")));
        // The folder is made but these two files are not, so a window starts untitled and the file
        // dialogs have a known starting path.
        frame->RegIniData.FwdCalFile = tempPath("Caldata/Zembo_default.fwd");
        frame->RegIniData.RefCalFile = tempPath("Caldata/Zembo_default.ref");
    }
    // A test's windows belong to its body and are gone by now, so the frame they refer to outlives
    // them.
    void TearDown() override { frame.reset(); }

    std::unique_ptr<TfrmCal> open(CalChannel ch)
    {
        auto w = std::make_unique<TfrmCal>(*frame, ch, frame->frameWidget());
        // Stands in for the file dialog: it keeps the request for the checks and answers with
        // nextFile as it is at that moment, so a test can set the name after opening the window.
        // An empty name means the dialog was cancelled.
        w->fileChooser = [this](const TfrmCal::FileRequest& r) {
            requests.push_back(r);
            return nextFile;
        };
        w->SetUp();
        w->show();
        // Stopped after SetUp and show, so neither of those can start the timers again. From here
        // readings arrive only when a test calls the handlers.
        control<QTimer>(*w, "TimerAdc")->stop();
        control<QTimer>(*w->reader(), "Timer_ADC")->stop();
        return w;
    }
    // The live readings as the reader's poll and the window's timer bring them.
    void poll(TfrmCal& w)
    {
        // The order matters. The reader's handler only marks its queue slot, serve runs the
        // exchange that fills the live readings, and the window's handler then takes them over for
        // display. Any other order would show the reading of the poll before.
        w.reader()->Timer_ADCTimer();
        frame->serve();
        w.TimerAdcTimer();
    }
    static CalGridModel* grid(TfrmCal& w) { return control<CalGridModel>(w, "GridTable"); }
    void typeRow(TfrmCal& w, int row, int adc, double watts)
    {
        // The row counts from 0, so row 1 is point 2. The power goes through setData, as from the
        // grid's editor, and so meets the same edit and range checks; the ADC value is set
        // directly, as it is not typed by the user.
        grid(w)->setAdc(row, adc);
        grid(w)->setData(grid(w)->index(row, CalGridModel::ColWatts), watts, Qt::EditRole);
    }
    long count(const std::string& cmd) const
    {
        return std::count(board->commands.begin(), board->commands.end(), cmd);
    }

    SimBoard* board = nullptr;
    SimSwrModel* model = nullptr;
    std::unique_ptr<test::FakeFrame> frame;
    std::vector<TfrmCal::FileRequest> requests;
    std::string nextFile;
};

TEST_F(CalWindow, ANewCalibrationOfEachChannel)
{
    for (CalChannel ch : {CalChannel::Forward, CalChannel::Reflected}) {
        const bool fwd = ch == CalChannel::Forward;
        auto w = open(ch);
        EXPECT_EQ(control<QLabel>(*w, "RzLabel_Heading")->text(),
                  fwd ? "Forward power calibration" : "Relfected power calibration");
        // isHidden tells whether the control itself was hidden. The mismatch inputs belong to the
        // reflected channel only.
        EXPECT_EQ(control<QDoubleSpinBox>(*w, "RzSpinEdit_MismatchWatts")->isHidden(), fwd);
        EXPECT_EQ(control<QLabel>(*w, "mismatchSecondsLabel")->isHidden(), fwd);
        EXPECT_EQ(w->windowTitle(), "Quelta SWR meter - calibration  [ untitled ]");
        EXPECT_EQ(w->pos(), QPoint(123, 45));
        EXPECT_EQ(control<QSpinBox>(*w, "RzSpinEdit_FsWatts")->value(), 150);
        // The box shows watts while the record holds tenths, so 30.0 here matches the
        // MismatchPower of 300 checked below.
        EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>(*w, "RzSpinEdit_MismatchWatts")->value(), 30.0);
        EXPECT_EQ(control<QSpinBox>(*w, "RzSpinEdit_MismatchSeconds")->value(), 6);
        EXPECT_TRUE(control<QRadioButton>(*w, "enteredRadio")->isChecked());
        EXPECT_TRUE(control<QPushButton>(*w, "RzBitBtn_Cal")->isEnabled());
        const QAbstractItemModel* m = control<QTableView>(*w, "dxDBGridCal")->model();
        ASSERT_EQ(m->rowCount(), 32);
        // The first row is the fixed zero point and shows a power. The other 31 start out empty,
        // so the loop begins at 1.
        EXPECT_EQ(m->index(0, 2).data().toString(), "0.00");
        for (int r = 1; r < 32; ++r) {
            EXPECT_EQ(m->index(r, 0).data().toInt(), r + 1);
            EXPECT_EQ(m->index(r, 2).data().toString(), "no data") << r;
            EXPECT_EQ(m->index(r, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xC0, 0xC0, 0xC0));
        }
        EXPECT_EQ(w->EnteredRecord.FullScale, 150);
        EXPECT_EQ(w->EnteredRecord.MismatchPower, 300);
        EXPECT_EQ(w->EnteredRecord.MismatchTime, 6);
        w->TimerAdcTimer();
        EXPECT_EQ(w->LedText, "----");  // no reading yet
        // The reader fixed the temporary summary file in the data folder's Temp.
        EXPECT_EQ(w->reader()->SummaryFile.rfind(tempPath("data/Temp") + "/DATA_", 0), 0u);
        EXPECT_TRUE(QDir(QString::fromStdString(tempPath("data/Temp"))).exists());
    }
}

TEST_F(CalWindow, LiveReadingsFollowTheTransmitterAndADoubleClickStoresThem)
{
    auto w = open(CalChannel::Forward);
    // The reader asks whether or not a controller is present.
    frame->model().setControllerPresent(false);
    w->reader()->Timer_ADCTimer();
    EXPECT_TRUE(frame->Queue.isPending(TfrmCalibrationReader::SlotAdc));
    // Opening the window may already have paused the clock, so only the difference is compared:
    // one exchange costs 50 ms.
    const int64_t before = clock.pausedTotalMs();
    frame->serve();
    EXPECT_EQ(clock.pausedTotalMs() - before, 50);
    w->TimerAdcTimer();
    EXPECT_EQ(w->LedText, "0");  // receiving

    board->transmitting = true;
    poll(*w);
    EXPECT_EQ(w->reader()->Live.Forward, SimSwrModel::detectorAdc(0, 100.0));
    // The simulated load reflects 0.3 / 2.3 of the voltage, about 0.13, which is an SWR of 1.3.
    // Power goes with the square, so about 1.7 W of the 100 W comes back.
    EXPECT_EQ(w->reader()->Live.Reflected, SimSwrModel::detectorAdc(1, 100.0 * (0.3 / 2.3) * (0.3 / 2.3)));
    EXPECT_EQ(w->LiveAdc, 828);
    EXPECT_EQ(w->LedText, "828");
    w->dxDBGridCalDblClick(4);
    w->dxDBGridCalDblClick(0);  // row 1 is the zero point
    EXPECT_EQ(grid(*w)->rows()[4].Adc, 828);
    EXPECT_EQ(grid(*w)->rows()[0].Adc, 0);

    // A failed read keeps the previous readings.
    model->carrierTenths = 500;
    board->silent = true;
    poll(*w);
    EXPECT_EQ(w->LedText, "828");
    board->silent = false;
    poll(*w);
    EXPECT_EQ(w->LiveAdc, SimSwrModel::detectorAdc(0, 50.0));
}

TEST_F(CalWindow, DisplayedCalibrationNormalisesOrSaysWhyNot)
{
    auto w = open(CalChannel::Forward);
    // Four typed rows and the zero point make five points, one too few to normalise.
    for (int row = 1; row <= 4; ++row) typeRow(*w, row, 100 * row, 10.0 * row);
    click(*w, "normalisedRadio");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "You have only 5 calibration points\n\r  - Press Abort :");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
    EXPECT_EQ(messages.shown()[0].buttons, BtnAbort);
    EXPECT_TRUE(control<QRadioButton>(*w, "enteredRadio")->isChecked());
    EXPECT_FALSE(w->ShowingNormalised);
    // The refusal leaves the typed points in the grid.
    EXPECT_EQ(grid(*w)->rows()[4].Adc, 400);

    // The sixth point is enough. The button now does what the radio button was refused before, and
    // no further message appears.
    typeRow(*w, 5, 500, 50.0);
    click(*w, "RzBitBtn_Cal");
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(w->ShowingNormalised);
    EXPECT_TRUE(control<QRadioButton>(*w, "normalisedRadio")->isChecked());
    EXPECT_FALSE(control<QPushButton>(*w, "RzBitBtn_Cal")->isEnabled());
    // The normalised curve has a point every 32 ADC counts, so row 1 is at 32 and row 3 at 96. The
    // typed points lie on a line of 10 W per 100 counts, which gives 3.2 W at 32.
    EXPECT_EQ(grid(*w)->rows()[1].Adc, 32);
    EXPECT_DOUBLE_EQ(grid(*w)->rows()[1].Watts, 3.2);
    // Nothing typed over the normalised curve would be kept: it cannot be typed.
    const QModelIndex watts = grid(*w)->index(3, CalGridModel::ColWatts);
    EXPECT_FALSE(grid(*w)->flags(watts) & Qt::ItemIsEditable);
    // The model refuses the value itself; the missing edit flag alone would stop only the view.
    EXPECT_FALSE(grid(*w)->setData(watts, 99.0, Qt::EditRole));
    EXPECT_TRUE(control<QSpinBox>(*w, "RzSpinEdit_FsWatts")->isReadOnly());
    // A double click must not store a live reading over the normalised curve either, so the row
    // stays at 96.
    w->dxDBGridCalDblClick(3);
    EXPECT_EQ(grid(*w)->rows()[3].Adc, 96);

    click(*w, "enteredRadio");
    EXPECT_FALSE(w->ShowingNormalised);
    // The entered points were kept aside while the normalised curve was on display, and come back
    // unchanged.
    EXPECT_EQ(grid(*w)->rows()[3].Adc, 300);
    EXPECT_DOUBLE_EQ(grid(*w)->rows()[3].Watts, 30.0);
    EXPECT_TRUE(grid(*w)->flags(watts) & Qt::ItemIsEditable);
}

TEST_F(CalWindow, TypedPowersTruncateFilePowersComeBackExactly)
{
    auto w = open(CalChannel::Forward);
    typeRow(*w, 1, 72, 1.15);
    w->GridToRecord();
    // 1.15 has no exact binary form and is held slightly low, so times 100 and cut to a whole
    // number it gives 114.
    EXPECT_EQ(w->EnteredRecord.Point[1].Power, 114);

    // A file's 1.15 W is saved again as it was, however often it goes round.
    ASSERT_TRUE(writeCalFile(tempPath("Caldata/six.fwd"), sixPoints()));
    nextFile = tempPath("Caldata/six.fwd");
    w->RzBitBtn_OpenClick();
    EXPECT_EQ(requests.back().title, "Load calibration from disc file");
    EXPECT_EQ(requests.back().filter, "Forward calibration files (*.fwd)");
    EXPECT_EQ(requests.back().defaultSuffix, "fwd");
    EXPECT_EQ(requests.back().start, tempPath("Caldata/Zembo_default.fwd"));
    // The file holds the line break as a carriage return and a line feed, and the editor shows a
    // plain line feed. The saved comment below has both characters again.
    EXPECT_EQ(control<QPlainTextEdit>(*w, "RzMemo_Comment")->toPlainText(), "bench\nwattmeter");
    EXPECT_EQ(w->windowTitle().toStdString().find("six.fwd ]") != std::string::npos, true);
    EXPECT_EQ(store->readString("Files", "fwdcalfile", ""), tempPath("Caldata/six.fwd"));
    // Each round switches to the normalised curve and back. If the power were worked out again
    // from the displayed watts, 115 would come back as 114.
    for (int i = 0; i < 3; ++i) {
        w->RzBitBtn_CalClick();
        click(*w, "enteredRadio");
    }
    nextFile = tempPath("Caldata/again.fwd");
    w->RzBitBtn_SaveClick();
    EXPECT_EQ(requests.back().title, "Save calibration to disc file");
    // Opening a file moves the starting place of the next dialog to it.
    EXPECT_EQ(requests.back().start, tempPath("Caldata/six.fwd"));
    EXPECT_TRUE(messages.shown().empty());
    CalRecord saved;
    ASSERT_TRUE(readCalFile(tempPath("Caldata/again.fwd"), saved));
    EXPECT_EQ(QFileInfo(QString::fromStdString(tempPath("Caldata/again.fwd"))).size(), 848);
    EXPECT_EQ(saved.Point, sixPoints().Point);
    EXPECT_EQ(saved.comment(), "bench\r\nwattmeter");
    EXPECT_EQ(saved.Step, 50);  // carried from the opened file
    // ADC 32 lies between the points at 0 and 72, so the power is 115 * 32 / 72, which is 51 in
    // whole hundredths.
    EXPECT_EQ(saved.Normalised[1], 115 * 32 / 72);
    EXPECT_EQ(saved.TableA, w->EnteredRecord.TableA);
    EXPECT_EQ(w->CalFileName, tempPath("Caldata/again.fwd"));

    // "New cal." keeps the step; a new calibration saves even when it cannot be
    // normalised, with the last normalised data.
    click(*w, "RzBitBtn_New");
    EXPECT_EQ(w->CalFileName, "untitled");
    EXPECT_EQ(w->EnteredRecord.Step, 50);
    nextFile = tempPath("Caldata/empty.fwd");
    // Only the zero point is left after a new calibration, so normalising fails with a message,
    // yet the file is written.
    click(*w, "RzBitBtn_Save");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.lastText(), "No ADC data  - Press OK to continue");
    ASSERT_TRUE(readCalFile(tempPath("Caldata/empty.fwd"), saved));
    EXPECT_EQ(saved.Step, 50);
    EXPECT_EQ(saved.Point[1], (CalPoint{0, 0}));
    EXPECT_EQ(saved.Normalised[1], 115 * 32 / 72);
}

// The packet carries 16-bit hundredths of a watt: a typed power above 655.35 W is not
// taken, and the box that says so comes once the editor has closed.
TEST_F(CalWindow, APowerOverWhatThePacketCarriesIsRefusedWithTheLimit)
{
    auto w = open(CalChannel::Forward);
    CalGridModel& m = *grid(*w);
    // 655.35 W is 65535 hundredths, the largest 16-bit value, and is still taken. 704.00 W would
    // need 70400.
    EXPECT_TRUE(m.setData(m.index(1, CalGridModel::ColWatts), 655.35, Qt::EditRole));
    EXPECT_DOUBLE_EQ(m.rows()[1].Watts, 655.35);
    EXPECT_FALSE(m.setData(m.index(2, CalGridModel::ColWatts), 704.0, Qt::EditRole));
    EXPECT_EQ(m.rows()[2].Watts, 0);
    // setData refuses at once, but the box waits for the event loop, so nothing has been shown
    // until the events are processed.
    EXPECT_TRUE(messages.shown().empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
    EXPECT_EQ(messages.lastText(), "Point 3: 704.00 W is more than the 655.35 W the controller's calibration can "
                                   "hold (hundredths of a watt in 16 bits). The power was not taken.");
}

// Under a decimal-comma locale the window's numbers keep the point of the files.
TEST_F(CalWindow, NumbersShowAPointUnderACommaLocale)
{
    // Put in place before the window is opened, so its number boxes are created under this locale.
    test::CommaLocale comma;
    ASSERT_TRUE(comma.ok()) << comma.why();
    auto w = open(CalChannel::Reflected);
    EXPECT_EQ(control<QDoubleSpinBox>(*w, "RzSpinEdit_MismatchWatts")->text(), "30.0");
    CalWattsDelegate delegate;
    // The delegate is asked directly, without opening an editor in the view. The editor is
    // declared after the window and so is deleted before the window and its viewport.
    std::unique_ptr<QWidget> editor(
        delegate.createEditor(control<QTableView>(*w, "dxDBGridCal")->viewport(), {},
                              grid(*w)->index(1, CalGridModel::ColWatts)));
    auto* spin = qobject_cast<QDoubleSpinBox*>(editor.get());
    ASSERT_NE(spin, nullptr);
    spin->setValue(1.5);
    EXPECT_EQ(spin->text(), "1.50");
}

TEST_F(CalWindow, FileErrorsLeaveTheCalibrationAsItWas)
{
    auto w = open(CalChannel::Reflected);
    // This unsaved point has to survive both the failed save and the failed load.
    typeRow(*w, 1, 50, 2.5);
    nextFile = tempPath("no/such/folder/x.ref");
    w->RzBitBtn_SaveClick();
    EXPECT_EQ(requests.back().filter, "Reflected calibration files (*.ref)");
    EXPECT_EQ(messages.lastText(), "Failed to save .. ? folder doesn't exist ?");
    EXPECT_EQ(messages.shown().back().icon, MsgIcon::Error);
    EXPECT_EQ(w->CalFileName, "untitled");

    {
        std::ofstream s(tempPath("Caldata/short.ref"), std::ios::binary);
        // One byte short of a full file. The bytes are not zero, so a partly loaded record would
        // differ from the one kept in before.
        s << std::string(847, '\x01');
    }
    const CalRecord before = w->EnteredRecord;
    nextFile = tempPath("Caldata/short.ref");
    w->RzBitBtn_OpenClick();
    EXPECT_EQ(messages.lastText(), "Faioed to save .. ? file doesn't exist ?");
    EXPECT_EQ(w->EnteredRecord, before);
    EXPECT_EQ(w->CalFileName, "untitled");
    EXPECT_EQ(grid(*w)->rows()[1].Adc, 50);
    EXPECT_DOUBLE_EQ(grid(*w)->rows()[1].Watts, 2.5);

    // A cancelled dialog changes nothing.
    const size_t shown = messages.shown().size();
    nextFile.clear();
    w->RzBitBtn_OpenClick();
    EXPECT_EQ(messages.shown().size(), shown);
    // The failed load had already put its path into the settings, and the cancelled dialog leaves
    // it there.
    EXPECT_EQ(frame->RegIniData.RefCalFile, tempPath("Caldata/short.ref"));
}

TEST_F(CalWindow, SendToValeThroughSlot38)
{
    auto w = open(CalChannel::Forward);
    nextFile = sample("Demo_100W.fwd");
    w->RzBitBtn_OpenClick();
    click(*w, "RzBitBtn_Vale");
    EXPECT_EQ(count("$$$SWR_C"), 0);  // the handler only marks the slot
    EXPECT_TRUE(frame->Queue.isPending(TfrmCal::SlotSend));
    frame->serve();
    ASSERT_EQ(count("$$$SWR_C"), 1);
    // Sending normalises the entered points first and leaves the normalised curve on display.
    EXPECT_TRUE(w->ShowingNormalised);
    // The expected packet is built again from the record the window holds and compared with what
    // the simulated meter stored for the forward channel.
    const CalPacket packet = BuildCalPacket(w->NormalisedRecord, CalChannel::Forward);
    EXPECT_EQ(model->stored[0], Bytes(packet.begin(), packet.end()));
    const std::string cs = std::to_string(calPacketChecksum(packet));
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.lastText(), "Calibration data sent to Quelta ... yes its fast!!\r\n\r\n"
                                   "Checksum on bytes sent from PC  =  " + cs +
                                       "\r\nChecksum on bytes as received by Qeulta  =  " + cs);
    EXPECT_EQ(messages.shown().back().icon, MsgIcon::Information);
    // The button is disabled while a send waits in the queue and comes back once it has been
    // served.
    EXPECT_TRUE(control<QPushButton>(*w, "RzBitBtn_Vale")->isEnabled());

    // Points that cannot be normalised: the box, back to the entered points, nothing sent.
    click(*w, "RzBitBtn_New");
    // One typed row and the zero point: two points, as the message says.
    typeRow(*w, 1, 100, 5.0);
    w->RzBitBtn_ValeClick();
    frame->serve();
    EXPECT_EQ(messages.lastText(), "You have only 2 calibration points\n\r  - Press Abort :");
    EXPECT_TRUE(control<QRadioButton>(*w, "enteredRadio")->isChecked());
    EXPECT_EQ(count("$$$SWR_C"), 1);

    // No controller: the header stage fails.
    w->RzBitBtn_OpenClick();
    // The sample was loaded again just before, so normalising works and the send gets as far as
    // the missing controller.
    bus.unplug(board->serial());
    w->RzBitBtn_ValeClick();
    frame->serve();
    EXPECT_EQ(messages.lastText(), "SWR calibation header transmission by USB failed");
}

TEST_F(CalWindow, HelpPageAndTheSampleFilesOfASimulatedRun)
{
    auto w = open(CalChannel::Forward);
    click(*w, "RzBitBtn_Help");
    EXPECT_EQ(frame->webPages, std::vector<std::string>{"qrc:/help/calibration.html"});

    // The files named in the settings do not exist: our samples are copied and named.
    const std::string folder = prepareDemoCalibrations(*frame);
    // The returned folder is where the samples were copied; the new names go into both RegIniData
    // and the store. An empty result, as at the end, means nothing was copied.
    EXPECT_EQ(folder, tempPath("data/Caldata"));
    EXPECT_EQ(frame->RegIniData.FwdCalFile, tempPath("data/Caldata/Demo_100W.fwd"));
    EXPECT_EQ(store->readString("Files", "refcalfile", ""), tempPath("data/Caldata/Demo_100W.ref"));
    CalRecord copy;
    EXPECT_TRUE(readCalFile(frame->RegIniData.FwdCalFile, copy));
    // Once they exist, the user's choice stays.
    EXPECT_EQ(prepareDemoCalibrations(*frame), "");
}

TEST_F(CalWindow, ClosingStoresThePlaceAndEndsTheReader)
{
    auto w = open(CalChannel::Reflected);
    // A reading and a send asked for when the window closes.
    nextFile = sample("Demo_100W.ref");
    w->RzBitBtn_OpenClick();
    // Nothing is served before the window closes, so both requests are still only marks in the
    // queue.
    w->reader()->Timer_ADCTimer();
    w->RzBitBtn_ValeClick();
    ASSERT_TRUE(frame->Queue.isPending(TfrmCalibrationReader::SlotAdc));
    ASSERT_TRUE(frame->Queue.isPending(TfrmCal::SlotSend));
    EXPECT_FALSE(control<QPushButton>(*w, "RzBitBtn_Vale")->isEnabled());
    w->move(210, 160);
    click(*w, "RzBitBtn_Exit");
    EXPECT_FALSE(w->isVisible());
    // The window object lives on in the test's pointer after closing, so it can still be asked;
    // its reader is already gone.
    EXPECT_EQ(w->reader(), nullptr);
    EXPECT_EQ(store->readInt("coordinates", "calformleft", 0), 210);
    EXPECT_EQ(store->readInt("coordinates", "calformtop", 0), 160);
    // Neither goes out once it has closed, and the hourglass is gone.
    EXPECT_FALSE(frame->Queue.isPending(TfrmCalibrationReader::SlotAdc));
    EXPECT_FALSE(frame->Queue.isPending(TfrmCal::SlotSend));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Serving after the close shows that no exchange was left behind. The counts cover the whole
    // test, as this is its only serve.
    frame->serve();
    EXPECT_EQ(count("$$$SWR_A"), 0);
    EXPECT_EQ(count("$$$SWR_C"), 0);
}

TEST_F(CalWindow, CloseAndExitAsksBeforePointsTypedSinceTheLastSaveAreLost)
{
    auto w = open(CalChannel::Forward);
    // Nothing typed: it closes at once.
    click(*w, "RzBitBtn_Exit");
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(messages.shown().empty());

    // The new window is built first; the assignment then destroys the closed one.
    w = open(CalChannel::Forward);
    typeRow(*w, 1, 120, 5.0);
    // The answer has to be lined up before the click, because the box is asked and answered within
    // it.
    messages.answerNext(BtnCancel);
    click(*w, "RzBitBtn_Exit");
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.lastText(),
              "The calibration has changes that are not saved to a file.\r\nSave them before closing?");
    EXPECT_EQ(messages.shown().back().buttons, BtnYes | BtnNo | BtnCancel);
    // The close box asks the same.
    messages.answerNext(BtnCancel);
    // Closing by the window's own close box must not get round the question the Exit button asks.
    w->close();
    EXPECT_TRUE(w->isVisible());
    // Yes saves first; a cancelled file choice keeps the window.
    nextFile.clear();
    messages.answerNext(BtnYes);
    click(*w, "RzBitBtn_Exit");
    EXPECT_TRUE(w->isVisible());
    nextFile = tempPath("kept.fwd");
    messages.answerNext(BtnYes);
    click(*w, "RzBitBtn_Exit");
    EXPECT_FALSE(w->isVisible());
    CalRecord kept;
    ASSERT_TRUE(readCalFile(nextFile, kept));
    EXPECT_EQ(kept.Point[1].Adc, 120);
    // 5.0 has an exact binary form, so cutting off at hundredths loses nothing here.
    EXPECT_EQ(kept.Point[1].Power, 500);

    // Opened from a file and not changed: nothing to lose.
    messages.clear();
    w = open(CalChannel::Forward);
    w->RzBitBtn_OpenClick();  // nextFile: the file just saved
    EXPECT_EQ(w->EnteredRecord.Point[1].Adc, 120);
    click(*w, "RzBitBtn_Exit");
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(messages.shown().empty()) << messages.lastText();

    // No throws the points away.
    w = open(CalChannel::Forward);
    // A changed full scale alone counts as an unsaved change, with no point typed.
    control<QSpinBox>(*w, "RzSpinEdit_FsWatts")->setValue(200);
    messages.answerNext(BtnNo);
    click(*w, "RzBitBtn_Exit");
    EXPECT_FALSE(w->isVisible());
}

TEST_F(CalWindow, RendersBothChannelsOffscreen)
{
    // With the transmitter on, the poll below brings a reading for the display to draw.
    board->transmitting = true;
    for (CalChannel ch : {CalChannel::Forward, CalChannel::Reflected}) {
        auto w = open(ch);
        const bool fwd = ch == CalChannel::Forward;
        nextFile = sample(fwd ? "Demo_100W.fwd" : "Demo_100W.ref");
        w->RzBitBtn_OpenClick();
        // The reflected window is drawn with its normalised curve and the forward one with the
        // entered points, so both views get rendered.
        if (!fwd) w->RzBitBtn_CalClick();
        poll(*w);
        QApplication::processEvents();
        const QImage img = w->grab().toImage();
        // Equal sizes mean one image pixel per widget unit, so the display's position in the
        // window can be used directly to look up pixels.
        ASSERT_EQ(img.size(), w->size());
        // The LED: black behind yellow segments.
        const QLCDNumber* display = control<QLCDNumber>(*w, "RzLEDDisplay");
        const QRect led(display->mapTo(w.get(), QPoint(0, 0)), display->size());
        bool yellow = false;
        // Where the lit segments lie depends on the digits shown, so the whole display is searched
        // up to the first yellow pixel.
        for (int x = led.left(); x < led.right() && !yellow; ++x)
            for (int y = led.top(); y < led.bottom() && !yellow; ++y)
                yellow = img.pixelColor(x, y) == QColor(0xFF, 0xFF, 0x00);
        EXPECT_TRUE(yellow);
        EXPECT_EQ(img.pixelColor(led.topLeft() + QPoint(3, 3)), QColor(Qt::black));
        const QByteArray dir = qgetenv("TARVIK_SCREENSHOT_DIR");
        // Pictures are written only when the environment names a folder; a normal run leaves no
        // files.
        if (!dir.isEmpty()) {
            EXPECT_TRUE(img.save(QString::fromLocal8Bit(dir) + (fwd ? "/cal_forward.png" : "/cal_reflected.png")));
        }
    }
}

TEST(CalLink, SendsHeaderThenPiecesThenReadsTheChecksum)
{
    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime rt{clock, messages};
    SimBus bus{clock};
    SimBoard& board = bus.addBoard("Quelta USB controller", "QLT00001");
    SimSwrModel& model = ensureSimSwrModel(board, true);
    // The recorder sits between the device layer and the simulated bus, so it sees each read and
    // write in order and on the same clock.
    RecordingBackend rec(bus, clock);
    DeviceLayer device{rec};
    device.UsbErrorReport = false;
    TUsb usb{device};
    ASSERT_TRUE(usb.CheckConnection());

    CalRecord n;
    // The powers rise by 5.00 W a point up to 15500 hundredths, which fits the packet's 16 bits.
    for (size_t i = 0; i < 32; ++i) n.Point[i] = {int32_t(32 * i), int32_t(500 * i)};
    n.FullScale = 150;
    const CalPacket packet = BuildCalPacket(n, CalChannel::Reflected);

    // Connecting may have used the bus already. The lists are emptied so that entry 0 is the
    // command of this send.
    rec.writes.clear();
    rec.reads.clear();
    const int64_t t0 = clock.nowMs();
    CalSendResult r = SendCalPacket(usb, packet);
    EXPECT_EQ(r.Stage, CalSendStage::Sent);
    ASSERT_TRUE(r.WordRead);
    EXPECT_EQ(r.ControllerChecksum, r.PcChecksum);
    ASSERT_EQ(rec.writes.size(), 4u);
    const std::string cmd = "$$$SWR_C";
    Bytes command(cmd.begin(), cmd.end());
    // The command goes out with a closing zero byte, which the string's own range leaves out.
    command.push_back(0);
    EXPECT_EQ(rec.writes[0].bytes, command);
    EXPECT_EQ(rec.writes[1].bytes, (Bytes{0x00, 0x48}));
    EXPECT_EQ(rec.writes[2].bytes, Bytes(packet.begin(), packet.begin() + 64));
    EXPECT_EQ(rec.writes[3].bytes, Bytes(packet.begin() + 64, packet.end()));
    // Virtual time makes the pauses exact: 40 ms after the command, 40 ms after the header, none
    // between the two pieces, then 200 ms before the checksum is read.
    EXPECT_EQ(rec.writes[1].at - t0, 40);
    EXPECT_EQ(rec.writes[2].at - t0, 80);
    EXPECT_EQ(rec.writes[3].at - t0, 80);
    ASSERT_EQ(rec.reads.size(), 1u);
    EXPECT_EQ(rec.reads[0] - t0, 280);
    EXPECT_EQ(model.stored[1], Bytes(packet.begin(), packet.end()));

    const struct {
        int failWrite;
        CalSendStage stage;
        size_t writes;
        const char* text;
    } failures[] = {
        {0, CalSendStage::HeaderFailed, 1, "SWR calibation header transmission by USB failed"},
        {1, CalSendStage::HeaderFailed, 2, "SWR calibation header transmission by USB failed"},
        {2, CalSendStage::ChunkFailed, 3, "SWR calibration transmission failed"},
        {3, CalSendStage::ChunkFailed, 4, "SWR calibration transmission failed"},
    };
    // A send stops at its first failed write, so failing write 2 leaves three writes on record.
    // The command and the header share one failure stage, and both pieces share the other. The
    // list is emptied each time because failWrite counts from its start.
    for (const auto& f : failures) {
        rec.writes.clear();
        rec.failWrite = f.failWrite;
        r = SendCalPacket(usb, packet);
        EXPECT_EQ(r.Stage, f.stage) << f.failWrite;
        EXPECT_EQ(rec.writes.size(), f.writes) << f.failWrite;
        EXPECT_EQ(calSendText(r), f.text) << f.failWrite;
    }

    // Everything went out but no checksum came back: said as it is.
    rec.failWrite = -1;
    // A silent board still accepts the writes, so the stage is Sent and only WordRead tells that
    // no checksum came back. ControllerChecksum should be used only when WordRead is true.
    board.silent = true;
    r = SendCalPacket(usb, packet);
    EXPECT_EQ(r.Stage, CalSendStage::Sent);
    EXPECT_FALSE(r.WordRead);
    EXPECT_NE(calSendText(r).find("received by Qeulta  =  no answer"), std::string::npos);
}

class CalMenus : public test::FrameFixture {};

TEST_F(CalMenus, TheFrameOpensTheModalWindowOfEachChannel)
{
    SimBoard& board = addStandardBoard();
    ensureSimSwrModel(board, true);
    auto frame = makeFrame();
    // The two handlers are called by hand in place of the running timers; the controller is then
    // present and the calibration items are enabled.
    frame->Timer_USBstatusTimer();
    frame->Timer_USBqueueTimer();
    ASSERT_TRUE(frame->model().controllerPresent());
    EXPECT_TRUE(control<QAction>(*frame, "Menu_FwdCal")->isEnabled());
    EXPECT_TRUE(control<QAction>(*frame, "Menu_RefCal")->isEnabled());
    QString heading;
    // Queued before the click, so it runs inside the modal window's event loop. It stops the
    // reader's timer, so no further reading is asked for, and closes the window to let the click
    // return.
    QTimer::singleShot(0, [&heading] {
        if (auto* w = qobject_cast<TfrmCal*>(QApplication::activeModalWidget())) {
            heading = control<QLabel>(*w, "RzLabel_Heading")->text();
            control<QTimer>(*w->reader(), "Timer_ADC")->stop();
            w->close();
        }
    });
    click(*frame, "Menu_RefCal");  // returns when the window has closed
    EXPECT_EQ(heading, "Relfected power calibration");
    // The window must be destroyed after closing, not just hidden, or each use of the menu would
    // leave another one under the frame.
    EXPECT_EQ(frame->findChild<TfrmCal*>(), nullptr);
}
