#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "cat/cat_rig.h"
#include "cat/cat_session.h"
#include "cat/cat_usb_host.h"
#include "sim/sim_dsp_model.h"
#include "sim/sim_trx_model.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using tarvik::test::SimFixture;

namespace {

// The frame as far as the CAT server sees it: request slots served by ticks, the
// status poll's verdict and the route set by the test.
class TestHost final : public CatHost {
public:
    explicit TestHost(TUsb& usb) : link_(usb, queue_, UsbLink::Mode::Inline), radio_(usb) {}
    UsbLink& link() override { return link_; }
    bool controllerPresent() const override { return present; }
    char telemetrySource() const override { return route; }
    RadioIo& radio() override { return radio_; }
    DdsShared& shared() override { return shared_; }
    const EememIniData_type* memories() const override { return image ? &*image : nullptr; }

    // Queue ticks until no slot is pending, as the link's 10 ms ticks would run them.
    void serve()
    {
        for (int i = 0; i < 4 * UsbQueue::SlotCount && queue_.anyPending(); ++i) link_.tick();
    }

    bool present = true;
    char route = 'U';
    std::optional<EememIniData_type> image;
    UsbQueue queue_;
    DdsShared shared_;

private:
    UsbLink link_;
    UsbRadioIo radio_;
};

// One client's session, with what it was sent and why it was closed.
struct Client {
    Client(CatRig& rig, bool ptt = true)
        : session(rig, CatRights{ptt},
                  {[this](const std::string& s) { out += s; }, [this](const std::string& r) { closedWhy = r; }})
    {
    }
    std::string out, closedWhy;
    CatSession session;
};

}  // namespace

class CatRigTest : public SimFixture {
protected:
    CatRigTest()
    {
        board = &addStandardBoard();
        trx = std::make_shared<SimTrxModel>(true);
        board->addModel(trx);
        ensureSimDspModel(*board, true);
        EXPECT_TRUE(usb.CheckConnection());
        rig.start();
    }
    ~CatRigTest() override { rig.stop(); }

    // A line from the client and the queue run until it rests: the answer.
    std::string ask(Client& c, const std::string& line)
    {
        c.out.clear();
        c.session.received(line + "\n");
        host.serve();
        return c.out;
    }
    size_t count(const std::string& command) const
    {
        return size_t(std::count(board->commands.begin(), board->commands.end(), command));
    }

    SimBoard* board;
    std::shared_ptr<SimTrxModel> trx;
    TestHost host{usb};
    CatRig rig{host};
};

TEST_F(CatRigTest, TenClientsShareOneStatusReadAndAFreshStatusAnswersAtOnce)
{
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 10; ++i) {
        clients.push_back(std::make_unique<Client>(rig));
        clients.back()->session.received("f\n");
        EXPECT_EQ(clients.back()->out, "");  // nothing known yet: it waits for the slot
    }
    EXPECT_TRUE(host.queue_.isPending(CatRig::Slot));
    EXPECT_EQ(count("$$$DDS_S"), 0u);
    host.serve();
    EXPECT_EQ(count("$$$DDS_S"), 1u);
    for (auto& c : clients) EXPECT_EQ(c->out, "14200000\n");

    // Fresh: answered inside the call, nothing asked of the controller.
    Client& c = *clients[0];
    c.out.clear();
    c.session.received("m\n");
    EXPECT_EQ(c.out, "USB\n2400\n");
    EXPECT_FALSE(host.queue_.isPending(CatRig::Slot));

    clock.advance(CatRig::FreshMs + 1);
    EXPECT_EQ(ask(c, "f"), "14200000\n");
    EXPECT_EQ(count("$$$DDS_S"), 2u);
}

TEST_F(CatRigTest, AWriteWaitsForTheSlotAndTellsTheSharedState)
{
    DdsStatus heard;
    int told = 0;
    const auto listening = host.shared_.listen([&](const DdsStatus& s, DdsShared::Source from) {
        EXPECT_EQ(from, &rig);
        heard = s;
        ++told;
    });
    Client c(rig);
    const size_t before = board->commands.size();
    c.session.received("F 7050000\n");
    // Only the queue puts it on the wire.
    EXPECT_EQ(board->commands.size(), before);
    EXPECT_EQ(c.out, "");
    host.serve();
    EXPECT_EQ(c.out, "RPRT 0\n");
    EXPECT_EQ(board->written["$$$DDS_F"], (Bytes{0x10, 0x93, 0x6B, 0x00, 0}));  // 7050000 Hz, VFO A
    EXPECT_GE(told, 1);
    EXPECT_EQ(heard.vfo(Vfo::A).Frequency, 7050000);

    Client other(rig);
    other.session.received("f\n");
    EXPECT_EQ(other.out, "7050000\n");  // from the status read with the write
}

TEST_F(CatRigTest, CommandsAnswerAsTheTableSays)
{
    struct Row {
        const char* line;
        const char* reply;
    };
    const Row rows[] = {
        {"f", "14200000\n"},
        {"F 7074000", "RPRT 0\n"},
        {"f", "7074000\n"},
        {"F 14074000.000000", "RPRT 0\n"},
        {"m", "USB\n2400\n"},
        {"M LSB 1800", "RPRT 0\n"},
        {"m", "LSB\n1800\n"},
        {"M USB 0", "RPRT 0\n"},  // the default passband is the wide filter
        {"m", "USB\n2400\n"},
        {"M CW -1", "RPRT 0\n"},
        {"m", "CW\n500\n"},
        {"M CWR 2400", "RPRT 0\n"},  // CW has its one filter whatever is asked
        {"m", "CWR\n500\n"},
        {"M PKTUSB 2400", "RPRT 0\n"},
        {"m", "USB\n2400\n"},
        {"M FM 15000", "RPRT -1\n"},
        {"M ?", "USB LSB CW CWR\n"},
        {"v", "VFOA\n"},
        {"V VFOB", "RPRT 0\n"},
        {"v", "VFOB\n"},
        {"f", "7100000\n"},
        {"V Main", "RPRT 0\n"},
        {"V VFOC", "RPRT -1\n"},
        {"s", "0\nVFOA\n"},
        {"S 1 VFOB", "RPRT 0\n"},
        {"s", "1\nVFOB\n"},
        {"S 1 VFOA", "RPRT -1\n"},  // the receiving VFO cannot be the transmitting one
        {"I 7076000", "RPRT 0\n"},
        {"i", "7076000\n"},
        {"X LSB 1800", "RPRT 0\n"},
        {"x", "LSB\n1800\n"},
        {"S 0 VFOA", "RPRT 0\n"},
        {"s", "0\nVFOA\n"},
        {"j", "0\n"},
        {"U RIT 1", "RPRT 0\n"},
        {"u RIT", "1\n"},
        {"j", "RPRT -11\n"},  // on, by an offset the controller does not report
        {"J 50", "RPRT -11\n"},
        {"J 0", "RPRT 0\n"},
        {"u RIT", "0\n"},
        {"Z 0", "RPRT 0\n"},
        {"z", "0\n"},
        {"U NR 1", "RPRT 0\n"},
        {"u NR", "1\n"},
        {"u ANF", "RPRT -1\n"},
        {"l STRENGTH", "0\n"},  // S9
        {"l ?", "STRENGTH RFPOWER SWR\n"},
        {"l AF", "RPRT -1\n"},
        {"\\get_powerstat", "1\n"},
        {"\\chk_vfo", "0\n"},
        {"\\get_lock_mode", "0\nRPRT 0\n"},
        {"+f", "get_freq:\nFrequency: 14074000\nRPRT 0\n"},
        {"+F 14075000", "set_freq: 14075000\nRPRT 0\n"},
        {";s", "get_split_vfo:;Split: 0;TX VFO: VFOA;RPRT 0\n"},
        {"Y 1", "RPRT -4\n"},
        {"\\get_info", "RPRT -4\n"},
        {"+\\foo bar", "foo: bar\nRPRT -4\n"},
        {"F abc", "RPRT -1\n"},
        {"F 60000000", "RPRT -1\n"},
        {"F", "RPRT -1\n"},
        {"f 1 2", "RPRT -1\n"},
    };
    Client c(rig);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(ask(c, r.line), r.reply);
        clock.advance(CatRig::FreshMs + 1);  // every get reads the controller anew
    }
    EXPECT_EQ(trx->vfo[0].frequency, 14075000);
    EXPECT_EQ(trx->vfo[1].frequency, 7076000);
    EXPECT_EQ(trx->vfo[1].filter, 1);
    EXPECT_TRUE(trx->nr);
    EXPECT_EQ(c.closedWhy, "");
}

TEST_F(CatRigTest, PttFollowsTheClientsRightAndTheRoute)
{
    Client keyer(rig, true), listener(rig, false);
    EXPECT_EQ(ask(listener, "T 1"), "RPRT -9\n");
    EXPECT_FALSE(board->transmitting);
    EXPECT_EQ(count("$$$CTL_T"), 0u);

    EXPECT_EQ(ask(keyer, "T 1"), "RPRT 0\n");
    EXPECT_TRUE(board->transmitting);
    EXPECT_EQ(count("$$$DSP_T"), 1u);  // the MOX exchange: telemetry, then the switch
    EXPECT_EQ(board->commands[board->commands.size() - 2], "$$$CTL_T");
    EXPECT_EQ(ask(listener, "t"), "1\n");
    EXPECT_EQ(ask(listener, "l RFPOWER"), "0.666667\n");  // 100 W of a 150 W meter
    EXPECT_EQ(ask(listener, "l SWR"), "1.300000\n");
    EXPECT_EQ(ask(keyer, "T 1"), "RPRT 0\n");  // already there: nothing switched
    EXPECT_EQ(count("$$$CTL_T"), 1u);

    EXPECT_EQ(ask(listener, "T 0"), "RPRT 0\n");  // back to receive is anyone's
    EXPECT_FALSE(board->transmitting);
    EXPECT_EQ(ask(listener, "t"), "0\n");
    EXPECT_EQ(ask(listener, "l RFPOWER"), "0.000000\n");  // read anew after the switch

    host.route = 'S';  // the DSP on its own port: the MOX exchange does nothing
    EXPECT_EQ(ask(keyer, "T 1"), "RPRT -11\n");
    EXPECT_FALSE(board->transmitting);
}

TEST_F(CatRigTest, AnAbsentOrSilentControllerGivesErrorsNotOldValues)
{
    Client c(rig);
    EXPECT_EQ(ask(c, "f"), "14200000\n");
    host.present = false;
    const size_t before = board->commands.size();
    EXPECT_EQ(ask(c, "f"), "RPRT -6\n");  // even with a fresh status at hand
    EXPECT_EQ(ask(c, "F 7000000"), "RPRT -6\n");
    EXPECT_EQ(ask(c, "\\get_powerstat"), "RPRT -6\n");
    EXPECT_EQ(board->commands.size(), before);

    host.present = true;
    clock.advance(CatRig::FreshMs + 1);
    board->silent = true;
    EXPECT_EQ(ask(c, "f"), "RPRT -6\n");
    EXPECT_EQ(ask(c, "F 7000000"), "RPRT -6\n");
    board->silent = false;
    EXPECT_EQ(ask(c, "f"), "14200000\n");
}

TEST_F(CatRigTest, AClientWaitsNoLongerThanTheDeadline)
{
    Client c(rig);
    c.session.received("f\n");
    // A failed status poll drops every pending request, the rig's too.
    bus.unplug("QLT00001");
    host.link().requestStatusPoll();
    EXPECT_EQ(host.link().tick(), 0);
    EXPECT_FALSE(host.queue_.isPending(CatRig::Slot));
    bus.plug("QLT00001");
    rig.poll();
    EXPECT_TRUE(host.queue_.isPending(CatRig::Slot));  // asked for again
    // The queue is held (a long transfer): the client hears "timeout", not silence.
    clock.advance(CatRig::AnswerDeadlineMs + 1);
    rig.poll();
    EXPECT_EQ(c.out, "RPRT -5\n");

    c.out.clear();
    c.session.received("m\n");
    host.present = false;  // and the controller going away answers what waits at once
    rig.poll();
    EXPECT_EQ(c.out, "RPRT -6\n");
    EXPECT_EQ(rig.waiting(), 0u);
}

TEST_F(CatRigTest, HostileInputEndsOnlyThatSession)
{
    struct Row {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Row rows[] = {
        {"overlong line", std::string(LineReader::MaxLine + 1, 'F'), "a line too long for a command"},
        {"binary", std::string("\x16\x03\x01\x02\x00", 5), "bytes that are not command text"},
        // Waiting on the slot, the first command holds the rest; past 32 waiting lines the
        // client is sending without reading.
        {"flood", [] {
             std::string s;
             for (int i = 0; i < 40; ++i) s += "f\n";
             return s;
         }(),
         "too many commands without reading the answers"},
        {"quit", "q\n", "quit"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        clock.advance(CatRig::FreshMs + 1);
        Client bad(rig);
        bad.session.received(r.bytes);
        host.serve();
        EXPECT_EQ(bad.closedWhy, r.reason);
        EXPECT_TRUE(bad.session.closed());
        Client good(rig);
        EXPECT_EQ(ask(good, "f"), "14200000\n");
    }
}

TEST_F(CatRigTest, ChannelMemoriesFromTheImage)
{
    Client c(rig);
    EXPECT_EQ(ask(c, "e"), "RPRT -11\n") << "no image, no memories";
    EXPECT_EQ(ask(c, "h 1 1"), "RPRT -11\n");

    EememIniData_type d;
    ReadEememIniText("", d);
    d.mem67[2] = {10136000, 3, 0, 1, 1};  // channel 3: CWH
    d.mem68[4] = {7074000, 1, 1, 0, 2};   // channel 11: USB, narrow
    d.mem60[0] = {60000000, 1, 0, 0, 1};  // channel 19: beyond the receiver
    host.image = d;
    const size_t before = board->commands.size();
    EXPECT_EQ(ask(c, "e"), "1\n");
    EXPECT_EQ(ask(c, "h 11 1"), "Channel: 11, Name: 'M68-5'\n"
                                "VFO: MEM, Antenna: 0, Split: OFF\n"
                                "Freq:   7.0740000 MHz\tMode:   USB\tWidth:   1.8000 kHz\n"
                                "txFreq: 0.0 Hz\ttxMode: \ttxWidth: 0.0 Hz\n"
                                "Shift: None, Offset: 0.0 Hz, Step: 0.0 Hz, RIT: 0.0 Hz, XIT: 0.0 Hz\n"
                                "CTCSS: 0.0Hz, CTCSSsql: 0.0Hz, DCS: 0.0, DCSsql: 0.0\n"
                                "Functions: \n"
                                "Levels: \n"
                                "RPRT 0\n");
    EXPECT_EQ(board->commands.size(), before) << "reading a channel asks nothing of the controller";
    EXPECT_EQ(ask(c, "+\\get_mem").substr(0, 20), "get_mem:\nMemory#: 1\n");

    // Selecting a channel tunes the active VFO to it, as the memories window's Tune.
    EXPECT_EQ(ask(c, "E 3"), "RPRT 0\n");
    EXPECT_EQ(trx->vfo[size_t(trx->active)].frequency, 10136000);
    EXPECT_EQ(trx->vfo[size_t(trx->active)].mode, 3);
    EXPECT_EQ(count("$$$DDS_F"), 1u);
    EXPECT_EQ(ask(c, "e"), "3\n");

    const struct {
        const char* line;
        const char* answer;
    } refused[] = {
        {"E 19", "RPRT -9\n"},   // 60 MHz: nothing the panel could tune to
        {"E 25", "RPRT -1\n"},   // there are 24
        {"E x", "RPRT -1\n"},
        {"h 0 1", "RPRT -1\n"},
        {"H 3", "RPRT -4\n"},    // rigctld's own set_channel is not implemented either
        {"h 19 0", "RPRT -9\n"},
    };
    for (const auto& r : refused) EXPECT_EQ(ask(c, r.line), r.answer) << r.line;
    EXPECT_EQ(count("$$$DDS_F"), 1u) << "nothing was sent for them";
    EXPECT_EQ(ask(c, "e"), "3\n");

    // get_channel with read-only 0 tunes to the channel too, then shows it.
    const std::string shown = ask(c, "+h 11 0");
    EXPECT_EQ(shown.substr(0, shown.find('\n', 20)), "get_channel: 11 0\nChannel: 11, Name: 'M68-5'");
    EXPECT_EQ(trx->vfo[size_t(trx->active)].frequency, 7074000);
    EXPECT_EQ(trx->vfo[size_t(trx->active)].mode, 1);
    EXPECT_EQ(ask(c, "e"), "11\n");

    host.present = false;
    EXPECT_EQ(ask(c, "E 3"), "RPRT -6\n");
    EXPECT_EQ(ask(c, "h 3 1").substr(0, 26), "Channel: 3, Name: 'M67-3'\n") << "the image needs no controller";
}
