#!/usr/bin/env python3
"""Peak resident memory of MallowbrineEx for a script that logs many lines to
its log file, at two sizes a factor of 10 apart.

    log_memory.py MallowbrineEx [lines]

Each line goes to the run's journal on disk as it is logged, so the peak must
not grow with the number of lines: the goal is at most 8 bytes of peak memory
per extra line between the two sizes (a line of the file takes about 190). A
run of the same script without a log file gives the program's own footprint
and speed for comparison.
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
    Log('Uploaded /data/outgoing/batch-0042/file-' + IntToStr(i) + '.dat -> /archive/2024/incoming/customers/north-east/file.dat (12.5 MB)');
end.
"""

GOAL_BYTES_PER_LINE = 8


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
    files = [f for f in os.listdir(logs) if f.startswith(name + ".")]
    if to_file:
        if len(files) != 1 or not files[0].endswith(".log"):
            sys.exit("expected one log file for %s, found %r" % (name, files))
        size = os.path.getsize(os.path.join(logs, files[0]))
    elif files:
        sys.exit("expected no log file for %s, found %r" % (name, files))
    return usage.ru_maxrss * 1024, size, seconds


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    large = int(sys.argv[2]) if len(sys.argv) > 2 else 2_000_000
    small = large // 10
    mb = 1024 * 1024
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        for n, lines in enumerate((small, large)):
            base, _, base_s = run(program, folder, "nolog%d.qlavpas" % n, lines, False)
            peak, size, secs = run(program, folder, "log%d.qlavpas" % n, lines, True)
            rows.append((lines, size, peak, secs, base, base_s))
    print("| lines | log file | peak resident, log file | time | peak resident, no file | time |")
    print("|---:|---:|---:|---:|---:|---:|")
    for lines, size, peak, secs, base, base_s in rows:
        print("| %d | %.1f MB | %.1f MB | %.2f s | %.1f MB | %.2f s |"
              % (lines, size / mb, peak / mb, secs, base / mb, base_s))
    per_line = (rows[1][2] - rows[0][2]) / (rows[1][0] - rows[0][0])
    met = per_line <= GOAL_BYTES_PER_LINE
    print("peak memory per extra line: %.1f bytes (goal at most %d): %s"
          % (per_line, GOAL_BYTES_PER_LINE, "met" if met else "MISSED"))
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
