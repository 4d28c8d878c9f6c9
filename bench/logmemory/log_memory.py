#!/usr/bin/env python3
"""Peak resident memory of MallowbrineEx for a script that logs many lines to
its log file, against the size of that file.

    log_memory.py MallowbrineEx [lines]

The run keeps every record until its end, when it writes the file in one go;
the goal is a peak of at most 1.5 times the file's size for 2,000,000 lines.
A second run of the same script without a log file gives the program's own
footprint for comparison.
"""
import os
import subprocess
import sys
import tempfile
import time

SCRIPT = """var i: Integer;
begin
  LogToFile(%s);
  for i := 1 to %d do
    Log('Uploaded /data/outgoing/batch-0042/file-' + IntToStr(i) + '.dat -> /archive/2024/incoming/file.dat');
end.
"""


def run(program, folder, name, lines, to_file):
    script = os.path.join(folder, name)
    with open(script, "w", encoding="utf-8") as f:
        f.write(SCRIPT % ("True" if to_file else "False", lines))
    env = dict(os.environ)
    env["MALLOWBRINE_HEADLESS"] = "1"
    env["MALLOWBRINE_DATA_DIR"] = os.path.join(folder, "data")
    start = time.monotonic()
    with open(os.devnull, "wb") as null:
        child = subprocess.Popen([program, name], cwd=folder, env=env, stdout=null)
        _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - start
    if status != 0:
        sys.exit("%s ended with status %d" % (name, status))
    logs = os.path.join(folder, "data", "Logs")
    size = 0
    if to_file:
        files = [f for f in os.listdir(logs) if f.startswith(name + ".")]
        if len(files) != 1:
            sys.exit("expected one log file for %s, found %r" % (name, files))
        size = os.path.getsize(os.path.join(logs, files[0]))
    return usage.ru_maxrss * 1024, size, seconds


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 2_000_000
    mb = 1024 * 1024
    with tempfile.TemporaryDirectory() as folder:
        base, _, base_s = run(program, folder, "nolog.qlavpas", lines, False)
        peak, size, secs = run(program, folder, "log.qlavpas", lines, True)
    ratio = peak / size
    print("lines logged:              %d" % lines)
    print("log file:                  %.1f MB" % (size / mb))
    print("peak resident, log file:   %.1f MB (%.2f x the file, %.1f s)" % (peak / mb, ratio, secs))
    print("peak resident, no file:    %.1f MB (%.1f s)" % (base / mb, base_s))
    print("goal (at most 1.5 x):      %s" % ("met" if ratio <= 1.5 else "MISSED"))
    return 0 if ratio <= 1.5 else 1


if __name__ == "__main__":
    sys.exit(main())
