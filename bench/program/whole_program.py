#!/usr/bin/env python3
"""The whole program against a slave it does not share code with.

Each round runs, one after the other and each on a fresh socat pty pair with a fresh libmodbus slave
(zenir-modbus-slave, a model 1 controller): the real zenir-screen, offscreen, polling the slave, and the
blocking libmodbus loop zenir-modbus-loop doing the same reads. Transactions are counted at the slave; the
processor time per transaction is the master's own (all its threads, from /proc). The medians of the rounds
are printed and, with --results, appended as "key value" lines for bench/run's summary.

usage: whole_program.py --program PATH --tools DIR [--rounds N] [--seconds S] [--results FILE]
  --program  the zenir-screen to measure; it reads "config" from its own directory (written here) and runs in
             the current directory, where it finds the glyph sheets
  --tools    directory holding zenir-modbus-slave and zenir-modbus-loop
"""
import argparse
import mmap
import os
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time


def cpu_seconds(pid):
    """Processor time of every thread of the process so far, from the scheduler's own accounting."""
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total / 1e9


def wait_for(condition, seconds, what):
    until = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > until:
            raise RuntimeError("timed out waiting for " + what)
        time.sleep(0.02)


def raised_priority():
    """The priority both masters ask for, given to the line and the slave too (where allowed), so that other
    work on the machine delays all of the chain alike."""
    try:
        os.setpriority(os.PRIO_PROCESS, 0, -10)
    except OSError:
        pass


class Line:
    """A socat pty pair with the libmodbus slave on one end; counts the slave's replies."""

    def __init__(self, work, tools):
        self.slave_end = os.path.join(work, "slave")
        self.master_end = os.path.join(work, "master")
        counter = os.path.join(work, "replies")
        self.procs = []
        self.procs.append(subprocess.Popen(
            ["socat", "pty,raw,echo=0,link=" + self.slave_end, "pty,raw,echo=0,link=" + self.master_end],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=raised_priority))
        wait_for(lambda: os.path.exists(self.slave_end) and os.path.exists(self.master_end), 5, "socat")
        self.procs.append(subprocess.Popen([os.path.join(tools, "zenir-modbus-slave"), self.slave_end, counter],
                                           preexec_fn=raised_priority))
        wait_for(lambda: os.path.exists(counter) and os.path.getsize(counter) == 8, 5, "the slave")
        self._file = open(counter, "rb")
        self._map = mmap.mmap(self._file.fileno(), 8, prot=mmap.PROT_READ)

    def replies(self):
        return struct.unpack("<Q", self._map[:8])[0]

    def close(self):
        self._map.close()
        self._file.close()
        for p in reversed(self.procs):
            p.terminate()
        for p in self.procs:
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


def measure(master_cmd, tools, seconds):
    """One run: transactions per second at the slave and the master's processor time per transaction (us)."""
    work = tempfile.mkdtemp(prefix="zenir-whole.")
    line = Line(work, tools)
    master = None
    try:
        args, env = master_cmd(line.master_end)
        master = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Warm-up: start-up (the program's splash), identification, the first few hundred transactions.
        wait_for(lambda: line.replies() >= 300 or master.poll() is not None, 15, "the first transactions")
        if master.poll() is not None:
            raise RuntimeError("the master ended early: " + " ".join(master.args))
        time.sleep(0.2)
        n0, c0, t0 = line.replies(), cpu_seconds(master.pid), time.monotonic()
        time.sleep(seconds)
        n1, c1, t1 = line.replies(), cpu_seconds(master.pid), time.monotonic()
        n = n1 - n0
        if n <= 0:
            raise RuntimeError("no transactions while measuring")
        return n / (t1 - t0), (c1 - c0) * 1e6 / n
    finally:
        if master is not None:
            master.send_signal(signal.SIGTERM)
            try:
                master.wait(5)
            except subprocess.TimeoutExpired:
                master.kill()
                master.wait()
        line.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--tools", required=True)
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--seconds", type=float, default=2.0)
    ap.add_argument("--results")
    a = ap.parse_args()
    program = os.path.realpath(a.program)
    config = os.path.join(os.path.dirname(program), "config")

    def program_cmd(port):
        # splash 1 s, address 1, the line, 115200 baud, no parity, one stop bit, 100 ms time-out
        with open(config, "w", newline="") as f:
            f.write("1\r\n1\r\n%s\r\nbr115200\r\npaNone\r\nsb1\r\n100" % port)
        return [program], dict(os.environ, QT_QPA_PLATFORM="offscreen", ZENIR_EXTRA_PORTS=port)

    def loop_cmd(port):
        return [os.path.join(a.tools, "zenir-modbus-loop"), port], os.environ

    runs = {"program": ([], []), "loop": ([], [])}
    print("  %-5s %14s %14s %16s %16s" % ("round", "program tx/s", "loop tx/s", "program CPU/tx", "loop CPU/tx"))
    for r in range(a.rounds):
        row = []
        for name, cmd in (("program", program_cmd), ("loop", loop_cmd)):
            tps, cpu_us = measure(cmd, a.tools, a.seconds)
            runs[name][0].append(tps)
            runs[name][1].append(cpu_us)
            row += [tps, cpu_us]
        print("  %-5d %14.0f %14.0f %13.1f us %13.1f us" % (r + 1, row[0], row[2], row[1], row[3]))
    med = {k: (statistics.median(v[0]), statistics.median(v[1])) for k, v in runs.items()}
    (p_tps, p_cpu), (l_tps, l_cpu) = med["program"], med["loop"]
    print("  %-5s %14.0f %14.0f %13.1f us %13.1f us" % ("median", p_tps, l_tps, p_cpu, l_cpu))
    print("  rate %.2fx the loop's (goal >= 1.00x), CPU per transaction %.2fx the loop's (goal <= 2.00x)" %
          (p_tps / l_tps, p_cpu / l_cpu))
    if a.results:
        with open(a.results, "a") as f:
            f.write("whole.m1.program_tps %.6g\n" % p_tps)
            f.write("whole.m1.loop_tps %.6g\n" % l_tps)
            f.write("whole.m1.program_cpu_us %.6g\n" % p_cpu)
            f.write("whole.m1.loop_cpu_us %.6g\n" % l_cpu)


if __name__ == "__main__":
    try:
        main()
    except RuntimeError as e:
        print("whole_program.py: %s" % e, file=sys.stderr)
        sys.exit(1)
