#!/usr/bin/env python3
"""Compares two wire traces (tarvik --trace FILE) of the same scripted session.

The traces are taken on real time, so how often the panels' polls ran differs from
run to run. What must not differ:
  * every exchange that is not a poll: its command, every byte the program wrote, how
    many bytes it asked for and got, in the same order;
  * each kind of poll: the same command and block sizes;
  * a transfer (the EEMEM save and load) stays whole: no other exchange between its
    blocks;
  * every documented pause is there: never shorter than 10 % under its length. A pause
    more than 10 % longer is listed as stretched (the old exchanges that let window
    messages run before they read stretch their pauses by that time).

Usage: wire_compare.py BEFORE AFTER   (exit status 0 when they agree)
       wire_compare.py --pauses TRACE  (only the pause check of one trace)
"""
import difflib
import re
import sys

# Polls: how many of these a session has depends on time, not on the program.
POLLS = {"$$$DDS_S", "$$$DSP_A", "$$$DSP_G", "$$$DSP_T", "$$$SWR_S", "queue-status"}

# The pause between a command and the read of its answer.
READ_PAUSE = {"$$$CFG_Z": 50, "$$$DDS_S": 50, "$$$SWR_F": 50, "$$$SWR_S": 50,
              "$$$DSP_A": 50, "$$$DSP_G": 50, "$$$DSP_T": 50, "$$$CFG_S": 50,
              "$$$CFG_T": 50, "$$$CFG_R": 200}
for c in ("L", "S", "C", "7", "8", "9", "0", "V"):
    READ_PAUSE["$$$S_STK_" + c] = 300
for c in ("D", "L", "I"):
    READ_PAUSE["$$$S_I2C_" + c] = 300

# The pause after an exchange's last write, before whatever comes next.
EEMEM_LOAD = ["$$$CFG_I", "$$$CFG_J"] + ["$$$L_STK_" + c for c in "LSC7890V"] + \
             ["$$$L_I2C_" + c for c in "DLI"]
EEMEM_SAVE = ["$$$CFG_S", "$$$CFG_T"] + ["$$$S_STK_" + c for c in "LSC7890V"] + \
             ["$$$S_I2C_" + c for c in "DLI"]
AFTER_PAUSE = {"$$$DDS_B": 50}
for c in EEMEM_LOAD[:-1]:
    AFTER_PAUSE[c] = 1000
# The pause between the code's last piece and the checksum read.
CHECKSUM_PAUSE = {"$$$DSP_C": 10}
# Exchanges that make up one transfer: nothing else may come between them.
TRANSFERS = [EEMEM_SAVE, EEMEM_LOAD]

LINE = re.compile(r"^(-?\d+) (\S+)(?: (\d+))?(?: status=(\d+))?(?: (.*))?$")


class Op:
    def __init__(self, t, op, n, status, detail):
        self.t, self.op, self.n, self.status, self.detail = t, op, n, status, detail or ""

    def key(self):
        if self.op == "read":
            got = self.detail.split(":")[0]
            return ("read", self.n, got, self.status)
        if self.op == "note":
            return ("note",)
        return (self.op, self.detail, self.status)


class Exchange:
    def __init__(self, ops):
        self.ops = ops
        first_write = next((o for o in ops if o.op == "write"), None)
        if ops[0].op == "purge":
            self.command = first_write.detail if first_write and first_write.detail.startswith("$") else "?"
        else:
            self.command = ops[0].op
        self.t = ops[0].t

    def signature(self):
        return tuple(o.key() for o in self.ops if o.op != "note")

    def text(self):
        parts = []
        for o in self.ops:
            if o.op == "note":
                continue
            if o.op == "read":
                parts.append("read %s->%s" % (o.n, o.detail.split(":")[0]))
            elif o.op == "write":
                parts.append("write " + (o.detail if len(o.detail) <= 60 else o.detail[:57] + "..."))
            else:
                parts.append(o.op + (" " + o.detail if o.detail else ""))
        return self.command + ": " + "; ".join(parts)


def parse(path):
    ops = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for lineno, raw in enumerate(f, 1):
            raw = raw.rstrip("\n")
            if not raw:
                continue
            m = LINE.match(raw)
            if not m:
                raise SystemExit("%s:%d: not a trace line: %r" % (path, lineno, raw))
            t, op, n, status, detail = m.groups()
            if op != "read" and n is not None:
                # "timeouts 20 20", "list-count 3": a number that belongs to the detail
                detail = n + (" " + detail if detail else "")
                n = None
            ops.append(Op(int(t), op, int(n) if n else None, int(status or 0), detail))
    return ops


# Lines that put nothing on the wire: the program's notes, and the wait for written
# bytes to leave after a transfer's last write.
NOT_ON_WIRE = {"note", "drain"}


def exchanges(ops):
    """Splits the operations into exchanges: each starts with a purge; the session's
    own calls (queue status, listing, opening) stand alone."""
    out, cur = [], None
    for o in ops:
        if o.op in NOT_ON_WIRE:
            continue
        if o.op == "purge":
            if cur:
                out.append(Exchange(cur))
            cur = [o]
        elif o.op in ("write", "read", "note") and cur:
            cur.append(o)
        else:
            if cur:
                out.append(Exchange(cur))
                cur = None
            if o.op != "note":
                out.append(Exchange([o]))
    if cur:
        out.append(Exchange(cur))
    return out


def read_timeout(ops):
    last = 300
    for o in ops:
        if o.op == "timeouts":
            last = int(o.detail.split()[0])
    return last


def check_pauses(path, tolerance=0.10):
    """Every documented pause of the trace; the ones shorter than the tolerance allows;
    the ones longer."""
    ops = parse(path)
    timeout = read_timeout(ops)
    xs = exchanges(ops)
    seen, bad, long = [], [], []

    def judge(what, gap, want, t):
        seen.append(want)
        text = "%s at %d ms: %d ms instead of %d" % (what, t, gap, want)
        if gap < want - tolerance * want:
            bad.append(text)
        elif gap > want + tolerance * want:
            long.append(text)

    for i, x in enumerate(xs):
        writes = [o for o in x.ops if o.op == "write"]
        reads = [o for o in x.ops if o.op == "read"]
        if x.command in READ_PAUSE and writes and reads:
            gap = reads[0].t - writes[0].t
            if reads[0].detail.split(":")[0] != str(reads[0].n):
                gap -= timeout  # a short read waited for the read timeout
            judge(x.command + " before its read", gap, READ_PAUSE[x.command], writes[0].t)
        if x.command in CHECKSUM_PAUSE and writes and reads:
            gap = reads[-1].t - writes[-1].t
            if reads[-1].detail.split(":")[0] != str(reads[-1].n):
                gap -= timeout
            judge(x.command + " before its checksum", gap, CHECKSUM_PAUSE[x.command], writes[-1].t)
        if x.command in AFTER_PAUSE and writes and i + 1 < len(xs):
            # Only when the next exchange belongs to it (a command's status read, the
            # transfer's next block): a last block has no pause after it.
            nxt = xs[i + 1]
            follows = (x.command == "$$$DDS_B" and nxt.command == "$$$DDS_S") or (
                x.command in EEMEM_LOAD and nxt.command in EEMEM_LOAD and
                EEMEM_LOAD.index(nxt.command) == EEMEM_LOAD.index(x.command) + 1)
            if follows:
                judge(x.command + " after its block", nxt.t - writes[-1].t, AFTER_PAUSE[x.command],
                      writes[-1].t)
    return seen, bad, long


def transfer_breaks(xs):
    """Exchanges found between two blocks of one transfer."""
    out = []
    for seq in TRANSFERS:
        for i, x in enumerate(xs):
            if x.command != seq[0]:
                continue
            j, k = i, 1
            while k < len(seq) and j + 1 < len(xs):
                if xs[j + 1].command == seq[k]:
                    j, k = j + 1, k + 1
                    continue
                # Something else first: a break when the transfer goes on afterwards.
                rest = [y.command for y in xs[j + 1:j + 40]]
                if seq[k] in rest:
                    out.append("%s at %d ms: %s came between %s and %s" % (
                        seq[0], x.t, xs[j + 1].command, seq[k - 1], seq[k]))
                break
    return out


def compare(before_path, after_path):
    before, after = exchanges(parse(before_path)), exchanges(parse(after_path))
    problems = []

    ordered_b = [x for x in before if x.command not in POLLS]
    ordered_a = [x for x in after if x.command not in POLLS]
    sb = [x.signature() for x in ordered_b]
    sa = [x.signature() for x in ordered_a]
    if sb != sa:
        diff = difflib.unified_diff([x.text() for x in ordered_b], [x.text() for x in ordered_a],
                                    "before", "after", lineterm="", n=2)
        problems.append("exchanges that are not polls differ:\n  " + "\n  ".join(diff))

    def poll_kinds(xs):
        kinds = {}
        for x in xs:
            if x.command in POLLS:
                kinds.setdefault(x.command, set()).add(x.signature())
        return kinds

    kb, ka = poll_kinds(before), poll_kinds(after)
    for cmd in sorted(set(kb) | set(ka)):
        if kb.get(cmd, set()) != ka.get(cmd, set()):
            only_b = kb.get(cmd, set()) - ka.get(cmd, set())
            only_a = ka.get(cmd, set()) - kb.get(cmd, set())
            problems.append("poll %s differs: before only %s, after only %s" % (cmd, sorted(only_b), sorted(only_a)))

    for name, xs in (("before", before), ("after", after)):
        for b in transfer_breaks(xs):
            problems.append("%s: transfer broken: %s" % (name, b))

    seen, stretched = {}, {}
    for name, path in (("before", before_path), ("after", after_path)):
        seen[name], bad, stretched[name] = check_pauses(path)
        for b in bad:
            problems.append("%s: pause too short: %s" % (name, b))

    summary = {
        "exchanges": (len(before), len(after)),
        "ordered": (len(ordered_b), len(ordered_a)),
        "polls": ({k: sum(1 for x in before if x.command == k) for k in kb},
                  {k: sum(1 for x in after if x.command == k) for k in ka}),
        "pauses": (len(seen["before"]), len(seen["after"])),
        "stretched": (stretched["before"], stretched["after"]),
    }
    return problems, summary


def main(argv):
    if len(argv) == 3 and argv[1] == "--pauses":
        seen, bad, long = check_pauses(argv[2])
        print("%d documented pauses, %d too short, %d stretched" % (len(seen), len(bad), len(long)))
        for b in bad:
            print("  too short: " + b)
        for b in long:
            print("  stretched: " + b)
        return 1 if bad else 0
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    problems, summary = compare(argv[1], argv[2])
    print("exchanges before/after: %d/%d; not polls: %d/%d; documented pauses checked: %d/%d" % (
        summary["exchanges"] + summary["ordered"] + summary["pauses"]))
    print("polls before: %s" % summary["polls"][0])
    print("polls after:  %s" % summary["polls"][1])
    for name, lst in zip(("before", "after"), summary["stretched"]):
        print("pauses stretched %s: %d" % (name, len(lst)))
        for b in lst:
            print("  " + b)
    if not problems:
        print("the traces agree")
        return 0
    for p in problems:
        print(p)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
