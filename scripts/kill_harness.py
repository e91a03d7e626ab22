#!/usr/bin/env python3
"""Kills runs of rudav, rudav-modes and rudav-time at random instants and checks that their
folder always holds one complete set of files: the previous run's or the new one's, never a
mixture, never a set with a file missing, and no temporary file once the next run has started.

Each program alternates between two runs, A and B, that write different sets into one folder.
A kill (SIGKILL to the run and, with --slow, to the strace that slows every rename by 50 ms so
that kills land inside the commit too) comes at a uniformly random instant of the run's
measured duration; the run is then followed by a probe, a run of the same program that fails at
once (a missing input file) and so only takes the folder's lock and recovers it. After the probe
the folder must hold set A or set B exactly, with no journal and no temporary file.

    scripts/kill_harness.py BUILD_DIR [--kills N] [--seed S] [--no-slow]

N is the number of kills per program (default 70, so 210 in all). The exit status is 1 when
any check fails. The test suite runs it with --kills 3 (scripts/test.sh, ctest KillHarness).
"""
import argparse
import hashlib
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLES = os.path.join(ROOT, "examples")
PART = re.compile(r"\.part-[0-9]")
TIME_OUTPUT = re.compile(r"p[0-9]{3,}_.*\.(sac|csv)$")


def digest(path):
    """The SHA-256 of a file's bytes."""
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def snapshot(folder, names):
    """The digests of the set's files present in the folder (name -> digest)."""
    return {n: digest(os.path.join(folder, n)) for n in names(folder)
            if os.path.isfile(os.path.join(folder, n))}


def leftovers(folder):
    """Temporary files and commit journals left in the folder."""
    return [n for n in os.listdir(folder) if PART.search(n) or n == ".rudav-commit"]


class Program:
    """One program of the harness: its two runs, its probe and the files of its set."""

    def __init__(self, name, folder, runs, probe, names):
        self.name, self.folder, self.runs, self.probe, self.names = name, folder, runs, probe, names

    def run(self, which, slow, timeout=None):
        """Starts run `which` (0 for A, 1 for B) in its own process group."""
        cmd = self.runs[which]
        if slow:
            cmd = ["strace", "-f", "-qq", "-o", "/dev/null",
                   "-e", "trace=rename,renameat,renameat2",
                   "-e", "inject=rename,renameat,renameat2:delay_exit=50000"] + cmd
        return subprocess.Popen(cmd, cwd=self.folder, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)


def gone(group):
    """Waits until no process of the process group is left (the killed run, not only strace)."""
    for _ in range(1000):
        try:
            os.killpg(group, 0)
        except ProcessLookupError:
            return
        time.sleep(0.01)
    sys.exit("kill harness: process group %d does not end" % group)


def probe(p):
    """Runs the program's probe until it gets the folder (status 4: the lock is still held by a
    process on its way out); returns its status."""
    for _ in range(100):
        status = subprocess.run(p.probe, cwd=p.folder, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL).returncode
        if status != 4:
            return status
        time.sleep(0.05)
    return status


def rudav_names(folder):
    return ["quendal.dxyz", "quendal.json", "check-Mirox.csv"]


def modes_names(folder):
    return ["mdl_dat", "mdr_dat", "phsl1_dat", "phsr1_dat"]


def time_names(folder):
    return sorted(n for n in os.listdir(folder) if TIME_OUTPUT.match(n))


def programs(build, work):
    """The three programs, each in a folder of its own prepared for its two runs."""
    rudav = os.path.join(build, "rudav")
    modes = os.path.join(build, "tools", "modes", "rudav-modes")
    rtime = os.path.join(build, "tools", "time", "rudav-time")
    half = os.path.join(EXAMPLES, "halfspace")
    out = []
    # rudav: the half-space example and the same with twice the slip.
    f = os.path.join(work, "rudav")
    shutil.copytree(half, f)
    text = open(os.path.join(f, "halfspace-in.csv")).read()
    open(os.path.join(f, "b-in.csv"), "w").write(text.replace("\n2, 1.0, 0.5\n", "\n2, 2.0, 1.0\n"))
    base = ["--quiet", "--threads", "2"]
    out.append(Program("rudav", f, [[rudav, "halfspace-in.csv"] + base, [rudav, "b-in.csv"] + base],
                       [rudav, "absent-in.csv", "--quiet"], rudav_names))
    # rudav-modes: the layered example and the same with a slower top layer.
    f = os.path.join(work, "modes")
    os.makedirs(f)
    text = open(os.path.join(EXAMPLES, "layered", "layered-in.csv")).read()
    open(os.path.join(f, "a-in.csv"), "w").write(text)
    lines = text.split("\n")
    layer = next(i for i, l in enumerate(lines) if l.startswith("1,") and "2." in l)
    fields = lines[layer].split(",")
    fields[5] = " %s" % (float(fields[5]) * 0.9)
    lines[layer] = ",".join(fields)
    open(os.path.join(f, "b-in.csv"), "w").write("\n".join(lines))
    out.append(Program("rudav-modes", f, [[modes, "a-in.csv"], [modes, "b-in.csv"]],
                       [modes, "absent-in.csv"], modes_names))
    # rudav-time: the result of the half-space example, as its own components and as the model's.
    f = os.path.join(work, "time")
    shutil.copytree(half, f)
    subprocess.run([rudav, "halfspace-in.csv", "--quiet"], cwd=f, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    out.append(Program("rudav-time", f, [[rtime, "--no-plot"],
                                         [rtime, "--no-plot", "--components", "xyz"]],
                       [rtime, "absent.dxyz", "--no-plot"], time_names))
    return out


def complete_sets(p):
    """Runs A and B to the end once each; their sets and the longer duration."""
    sets, longest = [], 0.0
    for which in (0, 1):
        start = time.monotonic()
        if p.run(which, False).wait() != 0:
            sys.exit("kill harness: run %s of %s failed" % ("AB"[which], p.name))
        longest = max(longest, time.monotonic() - start)
        sets.append(snapshot(p.folder, p.names))
    if sets[0] == sets[1]:
        sys.exit("kill harness: the two runs of %s write the same set" % p.name)
    return sets, longest


def harness(p, kills, slow, rng, report):
    """Kills runs of one program; returns the number of failed checks."""
    sets, plain = complete_sets(p)
    # The duration with slowed renames, so that the kills spread over the commit as well.
    start = time.monotonic()
    p.run(0, slow).wait()
    span = max(time.monotonic() - start, plain)
    have = 0  # the folder holds set A
    counts = {"old set": 0, "new set": 0, "mixed": 0, "lost": 0, "leftovers": 0, "finished": 0}
    for k in range(kills):
        which = 1 - have
        proc = p.run(which, slow)
        time.sleep(rng.uniform(0, span))
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
        else:
            counts["finished"] += 1
        proc.wait()
        gone(proc.pid)
        if probe(p) == 4:
            report("%s kill %d: the folder stays locked" % (p.name, k + 1))
        left = leftovers(p.folder)
        now = snapshot(p.folder, p.names)
        if left:
            counts["leftovers"] += 1
            report("%s kill %d: left after the next start: %s" % (p.name, k + 1, left))
        if now == sets[have]:
            counts["old set"] += 1
        elif now == sets[which]:
            counts["new set"] += 1
            have = which
        elif set(now) != set(sets[0]) and set(now) != set(sets[1]):
            counts["lost"] += 1
            report("%s kill %d: incomplete set %s" % (p.name, k + 1, sorted(now)))
            return counts
        else:
            counts["mixed"] += 1
            report("%s kill %d: a mixed set" % (p.name, k + 1))
            return counts
    return counts


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("build", help="the build folder holding rudav and tools/")
    ap.add_argument("--kills", type=int, default=70, help="kills per program (default 70)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--no-slow", action="store_true", help="renames at full speed (no strace)")
    a = ap.parse_args()
    slow = not a.no_slow and shutil.which("strace") is not None
    if not a.no_slow and not slow:
        print("kill harness: strace not found, renames are not slowed")
    rng = random.Random(a.seed)
    work = tempfile.mkdtemp(prefix="rudav_kill_")
    failed = 0
    try:
        for p in programs(os.path.abspath(a.build), work):
            c = harness(p, a.kills, slow, rng, print)
            bad = c["mixed"] + c["lost"] + c["leftovers"]
            failed += bad
            print("kill harness: %s: %d kills, %d runs ended before their kill; old set kept %d, "
                  "new set %d, mixed %d, lost %d, leftovers after the next start %d"
                  % (p.name, a.kills, c["finished"], c["old set"], c["new set"], c["mixed"],
                     c["lost"], c["leftovers"]))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
