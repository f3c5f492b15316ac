#!/usr/bin/env python3
"""Benchmarks of MORVA, run on demand by `make bench`.

Each benchmark runs a program through batch mode (the same run code as the
window), takes the best of a few runs, and prints plain figures.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
MORVA = os.path.join(BIN, "morva")
REPEAT = 3


def run_batch(program, engine=False):
    with tempfile.NamedTemporaryFile("wb", suffix=".txt", delete=False) as f:
        f.write(program.encode("cp932"))
        path = f.name
    try:
        args = [MORVA, "--batch"] + (["--engine"] if engine else []) + [path]
        best = None
        for _ in range(REPEAT):
            t0 = time.perf_counter()
            p = subprocess.run(args, capture_output=True, text=True)
            dt = time.perf_counter() - t0
            best = dt if best is None else min(best, dt)
        return p, best
    finally:
        os.unlink(path)


def counts(stderr):
    """Commands and run time as the end summary in Lbl3 reports them."""
    m = re.search(r"Lbl3: \S+ \([A-Z+]+\)  ([0-9.E+-]+)s  DLL([0-9.E+-]+)  VB([0-9.E+-]+)", stderr)
    if not m:
        return None
    return float(m.group(1)), float(m.group(2)) + float(m.group(3))


def time_python(code):
    best = None
    for _ in range(REPEAT):
        t0 = time.perf_counter()
        subprocess.run([sys.executable, "-c", code], check=True, capture_output=True)
        dt = time.perf_counter() - t0
        best = dt if best is None else min(best, dt)
    return best


def report(name, program, expect=None, engine=False):
    p, wall = run_batch(program, engine)
    c = counts(p.stderr)
    if p.returncode != 0 or c is None or (expect is not None and p.stdout.strip() != expect):
        first = (p.stdout.strip().splitlines() or [""])[0]
        print(f"{name}: not runnable yet ({first})")
        return None
    run_s, commands = c
    run_s = max(run_s, 1e-3)
    print(f"{name}: {commands:.0f} commands in {run_s:.3f} s run time "
          f"({wall:.3f} s wall), {commands / run_s:,.0f} commands/s, "
          f"{run_s / commands * 1e9:.1f} ns/command")
    return run_s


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


def main():
    if not os.path.exists(MORVA):
        sys.exit(f"no program at {MORVA}; run make build first")

    # Literals only: the loop's own per-command cost (read, dispatch, scan).
    literals = "1 " * 10_000_000
    report("literals (10^7 commands)", literals)

    # The sum loop of 1 .. 10^7, and its python3 equivalent.
    sum_loop = "0x1 0n1 :L1 10000000 LX1I_ X1+N1= n1 G1 _ N1"
    vb = report("sum loop, interpreter", sum_loop, expect="50000005000000")
    py = time_python("s=0\ni=1\nwhile i<=10000000:\n    s=s+i\n    i=i+1\nprint(s)")
    print(f"sum loop, python3: {py:.3f} s")
    if vb:
        print(f"sum loop, python3 / interpreter: {py / vb:.2f}")
    dll = report("sum loop, engine", sum_loop, expect="50000005000000", engine=True)
    if dll:
        print(f"sum loop, python3 / engine: {py / dll:.2f}")
        if vb:
            print(f"sum loop, interpreter / engine: {vb / dll:.2f}")

    # Functions: square root, sine and logarithm in a counted loop.
    func_loop = "0n1 :L1 1000000 LX1I_ X1 r le s + N1= n1 G1 _ N1"
    report("function loop, interpreter", func_loop)

    search_bench = os.path.join(BIN, "bench_search")
    if os.path.exists(search_bench):
        subprocess.run([search_bench], check=False)
    serial_transfer()

    engine_bench = os.path.join(BIN, "bench_engine")
    if os.path.exists(engine_bench):
        subprocess.run([engine_bench], check=False)


if __name__ == "__main__":
    main()
