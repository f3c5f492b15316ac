#!/usr/bin/env python3
"""Benchmarks of MORVA, run on demand by `make bench`.

Programs run through batch mode (the same run code as the window) in the
engine (F12, --engine) and the interpreter (F11), beside python3's and
Lua 5.4's equivalent loops. Every figure is the median of REPEAT runs, the
runs of one comparison taken in turn so that a busy machine slows all of
them alike; each run's printed result is checked, so a wrong program cannot
pass as fast.

    python3 bench/run_bench.py [BIN] [SECTION ...]

SECTION is any of: programs, sum, quota, engine, other (default: all).
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
SECTIONS = sys.argv[2:] or ["programs", "sum", "quota", "engine", "other"]
MORVA = os.path.join(BIN, "morva")
REPEAT = 5
LUA = shutil.which("lua5.4")


class Failed(Exception):
    pass


def write_program(program):
    with tempfile.NamedTemporaryFile("wb", suffix=".txt", delete=False) as f:
        f.write(program.encode("cp932"))
        return f.name


def batch_once(path, engine):
    """One batch run: (wall time, run time from Lbl3, commands, last printed line)."""
    args = [MORVA, "--batch"] + (["--engine"] if engine else []) + [path]
    t0 = time.perf_counter()
    p = subprocess.run(args, capture_output=True, text=True)
    wall = time.perf_counter() - t0
    c = counts(p.stderr)
    lines = p.stdout.strip().splitlines()
    if p.returncode != 0 or c is None or not lines:
        raise Failed(" / ".join((lines[:1] or [""]) + [p.stderr.strip().replace("\n", " / ")]))
    return wall, c[0], c[1], lines[-1].strip()


def counts(stderr):
    """Run time and commands as the end summary in Lbl3 reports them."""
    m = re.search(r"Lbl3: \S+ \([A-Z+]+\)  ([0-9.E+-]+)s  DLL([0-9.E+-]+)  VB([0-9.E+-]+)", stderr)
    if not m:
        return None
    return float(m.group(1)), float(m.group(2)) + float(m.group(3))


def script_once(cmd, code):
    t0 = time.perf_counter()
    p = subprocess.run(cmd + [code], capture_output=True, text=True)
    wall = time.perf_counter() - t0
    if p.returncode != 0:
        raise Failed(p.stderr.strip())
    return wall, p.stdout.strip().splitlines()[-1]


def same(got, want, tolerance):
    try:
        g, w = float(got), float(want)
    except ValueError:
        return False
    return g == w if tolerance == 0 else abs(g - w) <= tolerance * abs(w)


class Contest:
    """One calculation in several runners, timed in turn; every result is
    checked against python3's."""

    def __init__(self, name, morva=None, python=None, lua=None, tolerance=0.0, engines=(True, False)):
        self.name = name
        self.tolerance = tolerance
        self.runners = []   # (label, callable returning (wall, run, commands, result))
        self.path = write_program(morva) if morva else None
        if python:
            self.runners.append(("python3", lambda: script_once([sys.executable, "-c"], python) + (None,)))
        if lua and LUA:
            self.runners.append(("Lua 5.4", lambda: script_once([LUA, "-e"], lua) + (None,)))
        for engine in engines:
            label = "F12" if engine else "F11"
            self.runners.append((label, lambda e=engine: batch_once(self.path, e)))

    def run(self):
        walls = {label: [] for label, _ in self.runners}
        runs = {label: [] for label, _ in self.runners}
        results = {}
        commands = {}
        try:
            for _ in range(REPEAT):
                for label, fn in self.runners:
                    r = fn()
                    if len(r) == 3:   # a script: (wall, result, None)
                        wall, result, _ = r
                    else:
                        wall, run_s, commands[label], result = r
                        runs[label].append(run_s)
                    walls[label].append(wall)
                    results[label] = result
        except Failed as e:
            print(f"{self.name}: not runnable ({e})")
            return None
        finally:
            if self.path:
                os.unlink(self.path)
        want = results.get("python3")
        out = {}
        self.run_per_command = {}
        for label, _ in self.runners:
            wall = statistics.median(walls[label])
            out[label] = wall
            line = f"{self.name}, {label}: {wall:.3f} s"
            if runs[label]:
                run_s = max(statistics.median(runs[label]), 1e-3)
                self.run_per_command[label] = run_s / commands[label]
                line += (f" (run {run_s:.3f} s + start-up and end {wall - run_s:.3f} s; "
                         f"{commands[label]:.0f} commands, {run_s / commands[label] * 1e9:.1f} ns/command)")
            if want is not None and not same(results[label], want, self.tolerance):
                line += f"  WRONG RESULT {results[label]} (python3: {want})"
                out[label] = None
            print(line + f"  = {results[label]}")
        return out


def ratio(out, a, b):
    if out and out.get(a) and out.get(b):
        return f"{a}/{b} {out[a] / out[b]:.2f}"
    return f"{a}/{b} -"


def serial_transfer(size=1 << 20):
    """A binary file from one batch instance to another over a socat pty pair."""
    import shutil
    if not shutil.which("socat"):
        print("serial transfer: skipped (socat is not installed)")
        return
    ini_path = os.path.join(BIN, "KEP.INI")
    with open(ini_path, "rb") as f:
        ini = f.read().decode("cp932")
    sock = subprocess.Popen(["socat", "-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0"],
                            stderr=subprocess.PIPE, text=True)
    try:
        ptys = []
        while len(ptys) < 2:
            m = re.search(r"PTY is (\S+)", sock.stderr.readline())
            if m:
                ptys.append(m.group(1))
        with tempfile.TemporaryDirectory() as d:
            def side(name, dev):
                tmp = os.path.join(d, name)
                os.mkdir(tmp)
                text = re.sub(r"(?m)^CmDv3=.*$", "CmDv3=" + dev, ini)
                text = re.sub(r"(?m)^TmpDr=.*$", "TmpDr=" + tmp, text)
                text = re.sub(r"(?m)^CmCnt=.*$", "CmCnt=d,20,0,0,T,BF,1000,N,E", text)
                path = os.path.join(d, name + ".ini")
                with open(path, "wb") as f:
                    f.write(text.encode("cp932"))
                return path, tmp
            rini, rtmp = side("r", ptys[0])
            sini, _ = side("s", ptys[1])
            data = os.urandom(size)
            src = os.path.join(d, "f.bin")
            with open(src, "wb") as f:
                f.write(data)
            for name, prog in (("recv.txt", "%CR 60%CRT , %CE "), ("send.txt", "%MRD %CBS %CE ")):
                with open(os.path.join(d, name), "w") as f:
                    f.write(prog)
            recv = subprocess.Popen([MORVA, "--batch", "--ini", rini, "--timeout", "60",
                                     os.path.join(d, "recv.txt")],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1)
            t0 = time.perf_counter()
            subprocess.run([MORVA, "--batch", "--ini", sini, "--dialog", src, os.path.join(d, "send.txt")],
                           capture_output=True, check=False)
            dt = time.perf_counter() - t0
            recv.wait(timeout=120)
            with open(os.path.join(rtmp, "f.bin"), "rb") as f:
                same = f.read() == data
            line = 2 * size + 30
            print(f"serial transfer of {size} bytes ({line} bytes on the line) over a pty: {dt:.3f} s, "
                  f"{line / dt:,.0f} bytes/s{'' if same else '  (ARRIVED DIFFERENT)'}")
    finally:
        sock.terminate()
        sock.wait()


# Realistic programs: conditional skips, nested loops, calls and returns.
# Each MORVA program jumps over its subroutines to the main loop at :L9.

# Primes below 300000 by trial division: :L2 tests X1 with divisors X2 from
# 2 while X2*X2 <= X1 (the remainder as the fraction of X1/X2).
PRIMES = ("G9 :L2 2x2 :L3 X2D zX1<_ NI1 R _ X1/X2= F Z=_ R _ XI2 G3 "
          ":L9 0n1 1x1 :L1 300000 LX1I_ C2 G1 _ N1")
PRIMES_PY = """
def is_prime(n):
    d = 2
    while True:
        if d * d > n:
            return 1
        if n % d == 0:
            return 0
        d += 1
count = 0
n = 1
while n != 300000:
    n += 1
    count += is_prime(n)
print(count)
"""

# The total of the Collatz steps of 1 .. 100000: :L2 follows X2 from X1 to 1.
COLLATZ = ("G9 :L2 X1x2 :L3 1zX2=_ R _ NI1 X2/2=F Z=_ X2/2=x2 G3 _ X2*3+1=x2 G3 "
           ":L9 0n1 0x1 :L1 100000 LX1I_ C2 G1 _ N1")
COLLATZ_PY = """
total = 0
def steps(m):
    global total
    while m != 1:
        total += 1
        if m % 2 == 0:
            m = m // 2
        else:
            m = m * 3 + 1
n = 0
while n != 100000:
    n += 1
    steps(n)
print(total)
"""

# The harmonic sum of 1 .. 10^7 as 10000 calls of a row of 1000 terms.
HARMONIC = ("G9 :L2 0x2 :L3 1000 LX2I_ XI3 X3d ni1 G3 _ R "
            ":L9 0n1 0x3 0x1 :L1 10000 LX1I_ C2 G1 _ N1")
HARMONIC_PY = """
s = 0.0
k = 0
def row():
    global s, k
    j = 0
    while j != 1000:
        j += 1
        k += 1
        s += 1.0 / k
i = 0
while i != 10000:
    i += 1
    row()
print(repr(s))
"""

SUM_LOOP = "0x1 0n1 :L1 10000000 LX1I_ X1+N1= n1 G1 _ N1"
SUM_PY = "s=0\ni=1\nwhile i<=10000000:\n    s=s+i\n    i=i+1\nprint(s)"
SUM_LUA = "local s, i = 0, 1 while i <= 10000000 do s = s + i i = i + 1 end print(s)"


def programs():
    for name, morva, py, tol in (("primes below 300000", PRIMES, PRIMES_PY, 0.0),
                                 ("Collatz steps of 1..100000", COLLATZ, COLLATZ_PY, 0.0),
                                 # the engine sums in extended precision
                                 ("harmonic sum of 1..10^7", HARMONIC, HARMONIC_PY, 1e-10)):
        out = Contest(name, morva=morva, python=py, tolerance=tol).run()
        if out:
            print(f"{name}: {ratio(out, 'python3', 'F12')} (aim >= 5), {ratio(out, 'F11', 'F12')}")


def sum_loop():
    if not LUA:
        print("sum loop, Lua 5.4: skipped (lua5.4 is not installed; make bench installs it)")
    out = Contest("sum loop", morva=SUM_LOOP, python=SUM_PY, lua=SUM_LUA).run()
    if out:
        print(f"sum loop: {ratio(out, 'python3', 'F12')} (aim >= 10), {ratio(out, 'F11', 'F12')} (aim >= 4), "
              f"{ratio(out, 'F12', 'Lua 5.4')} (aim <= 1.5)")


def quota():
    """The engine returns every OtCnt steps and the bridge calls it again. At
    OtCnt 1 every command is a return (the loop is a tenth as long there);
    the cost of one shows against the run time per command at OtCnt 100000."""
    per_command = {}
    for q, n in ((1, 1000000), (500, 10000000), (100000, 10000000)):
        program = f"{q} #OtCnt " + SUM_LOOP.replace("10000000", str(n))
        name = f"sum loop of 1..{n}, OtCnt {q}"
        c = Contest(name, morva=program, engines=(True,))
        out = c.run()
        if out and out.get("F12"):
            per_command[q] = c.run_per_command["F12"]
    if 1 in per_command and 100000 in per_command:
        print(f"sum loop: one return and re-entry at OtCnt 1 costs "
              f"{(per_command[1] - per_command[100000]) * 1e9:.1f} ns, engine and bridge together "
              f"(the engine's own share: bench_engine's quota 1 line)")
    if 500 in per_command and 100000 in per_command:
        print(f"sum loop: run time at OtCnt 500 / at OtCnt 100000 {per_command[500] / per_command[100000]:.3f}")


def engine():
    engine_bench = os.path.join(BIN, "bench_engine")
    if os.path.exists(engine_bench):
        subprocess.run([engine_bench], check=False)
    else:
        print("engine: skipped (no bench_engine built)")


def other():
    # Literals only: the interpreter loop's own per-command cost.
    out = Contest("literals (10^7 commands)", morva="1 " * 10_000_000, engines=(False,)).run()
    # Functions: square root, logarithm and sine in a counted loop.
    Contest("function loop", morva="0x1 0n1 :L1 1000000 LX1I_ X1 r le s + N1= n1 G1 _ N1").run()
    search_bench = os.path.join(BIN, "bench_search")
    if os.path.exists(search_bench):
        subprocess.run([search_bench], check=False)
    serial_transfer()


def main():
    if not os.path.exists(MORVA):
        sys.exit(f"no program at {MORVA}; run make build first")
    known = {"programs": programs, "sum": sum_loop, "quota": quota, "engine": engine, "other": other}
    for s in SECTIONS:
        if s not in known:
            sys.exit(f"unknown section {s}; known: {' '.join(known)}")
    for s in SECTIONS:
        known[s]()
        sys.stdout.flush()


if __name__ == "__main__":
    main()
