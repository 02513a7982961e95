#!/usr/bin/env python3
"""The wire-trace comparer on small traces of its own: what it must let pass (other
times, another number of polls) and what it must report (a byte, a block size, a pause
out of tolerance, a transfer broken by another exchange)."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import wire_compare  # noqa: E402


def poll(t):
    return ["%d queue-status 0" % t]


def dds_status(t, pause=50):
    return ["%d purge" % t, "%d write $$$DDS_S" % t, "%d read 28 28: 00 11" % (t + pause)]


def tune(t, hz_bytes="10 70 D9 00 00"):
    return ["%d purge" % t, "%d write $$$DDS_F" % t, "%d write %s" % (t, hz_bytes)]


def eemem_load(t, pause=1000, intruder_after=None):
    lines = []
    for i, cmd in enumerate(wire_compare.EEMEM_LOAD):
        lines += ["%d purge" % t, "%d write %s" % (t, cmd), "%d write 00 01 02" % t]
        if intruder_after == i:
            lines += dds_status(t + 1)
        if i + 1 < len(wire_compare.EEMEM_LOAD):
            t += pause
    return lines


def version(t, pause=50):
    return ["%d purge" % t, "%d write $$$CFG_Z" % t, "%d read 9 9: 24 24 54 41" % (t + pause)]


def code_load(t, pause=10, timeout=20):
    return ["%d timeouts 20 20" % t, "%d purge" % t, "%d write $$$DSP_C" % t, "%d write 00 40" % t,
            "%d write AA BB" % t, "%d read 20480 2: 01 02" % (t + pause + timeout)]


class WireCompare(unittest.TestCase):
    def write(self, lines):
        f = tempfile.NamedTemporaryFile("w", suffix=".trace", delete=False)
        f.write("\n".join(lines) + "\n")
        f.close()
        self.addCleanup(os.unlink, f.name)
        return f.name

    def session(self, start=0, polls=3, tune_bytes="10 70 D9 00 00", read_pause=50, load_pause=1000,
                intruder=None):
        lines, t = [], start
        lines += version(t, read_pause)
        t += 100
        for _ in range(polls):
            lines += poll(t) + dds_status(t + 1, read_pause)
            t += 100
        lines += tune(t, tune_bytes)
        t += 10
        lines += code_load(t)
        t += 100
        lines += eemem_load(t, load_pause, intruder)
        return lines

    def test_other_times_and_another_number_of_polls_agree(self):
        before = self.write(self.session(0, polls=3))
        after = self.write(self.session(777, polls=7, read_pause=52, load_pause=1030))
        problems, summary = wire_compare.compare(before, after)
        self.assertEqual(problems, [])
        self.assertEqual(summary["polls"][0]["$$$DDS_S"], 3)
        self.assertEqual(summary["polls"][1]["$$$DDS_S"], 7)
        # the version read, the code's checksum, and the load's twelve second-long pauses
        seen, bad, long = wire_compare.check_pauses(before)
        self.assertEqual(bad, [])
        self.assertEqual(long, [])
        self.assertEqual(sorted(seen).count(1000), 12)
        self.assertIn(10, seen)

    def test_faults_are_reported(self):
        before = self.write(self.session())
        cases = {
            "a written byte": (self.session(tune_bytes="10 70 D9 00 01"), "not polls differ"),
            "a pause too short": (self.session(read_pause=40), "$$$DDS_S before its read"),
            "a block pause too short": (self.session(load_pause=850), "after its block"),
            "a transfer broken": (self.session(intruder=4), "transfer broken"),
        }
        for name, (lines, says) in cases.items():
            with self.subTest(name):
                problems, _ = wire_compare.compare(before, self.write(lines))
                self.assertTrue(any(says in p for p in problems), problems)

    def test_a_stretched_pause_is_listed_not_failed(self):
        before = self.write(self.session())
        after = self.write(self.session(load_pause=1150))
        problems, summary = wire_compare.compare(before, after)
        self.assertEqual(problems, [])
        self.assertEqual(len(summary["stretched"][1]), 12)  # every block but the last

    def test_notes_and_drains_move_no_bytes(self):
        before = self.write(self.session())
        lines = self.session()
        lines.insert(len(lines) - 1, "5000 drain")
        lines.insert(3, "120 note DDS status not shown: VFO A mode 7 is not one of the four modes")
        problems, _ = wire_compare.compare(before, self.write(lines))
        self.assertEqual(problems, [])

    def test_a_poll_of_another_size_is_reported(self):
        before = self.write(self.session())
        lines = [l.replace("read 28 28", "read 27 27") for l in self.session()]
        problems, _ = wire_compare.compare(before, self.write(lines))
        self.assertTrue(any("poll $$$DDS_S differs" in p for p in problems), problems)


if __name__ == "__main__":
    unittest.main()
