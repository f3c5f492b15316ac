#!/usr/bin/env python3
"""A Hayes modem as far as the tests need one, on a pty.

Answers "OK" to AT H0, AT H1, ATA, AT A, ATO0 (each ended by CR), and to the
escape "+++" only when a second of silence came before and after it. Logs
every received chunk as "<seconds since start> <hex>" to the log file.
"""
import os, select, sys, termios, time, tty

GUARD = 1.0
# On a loaded machine the bytes before the pause can reach us late, which
# shortens the silence measured here; a real modem's guard timer is no finer.
SLACK = 0.3
path, log_path = sys.argv[1], sys.argv[2]
fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
tty.setraw(fd)
start = time.monotonic()
log = open(log_path, "w", buffering=1)
last_rx = start - 10
line = b""
escape_at = None  # the time "+++" ended, waiting for the silence after it

def answer():
    os.write(fd, b"\r\nOK\r\n")

while True:
    r, _, _ = select.select([fd], [], [], 0.02)
    now = time.monotonic()
    if escape_at is not None and not r and now - escape_at >= GUARD:
        escape_at = None
        answer()
    if not r:
        continue
    data = os.read(fd, 65536)
    if not data:
        break
    log.write("%.3f %s\n" % (now - start, data.hex()))
    silent_before = now - last_rx
    last_rx = now
    escape_at = None
    if data == b"+++" and silent_before >= GUARD - SLACK:
        escape_at = now
        line = b""
        continue
    line += data
    while b"\r" in line:
        cmd, line = line.split(b"\r", 1)
        cmd = cmd.strip(b"\n").strip()
        if cmd in (b"AT H0", b"AT H1", b"ATH0", b"ATH1", b"ATA", b"AT A", b"ATO0"):
            answer()
