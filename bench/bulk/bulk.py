#!/usr/bin/env python3
"""Bulk work of scripts at two sizes a factor of 10 apart: the cost must grow
in proportion to the size, and the bigger size must meet its goal.

    bulk.py MallowbrineEx [runs]

ROWS picks rows ("dataset texts controls shown log long", the default:
all); DIVIDE divides every size (DIVIDE=10 for a build whose bigger sizes
would run for hours).

Rows:
  data set fill   Append, two field writes and Post per record, against
                  Python building a list of as many two-key dicts (goal:
                  about Python's time).
  data set edits  a quarter of the records deleted one after another in
                  the middle, as many inserted there, every record edited
                  (goal: the time grows with the size).
  data set bookmarks  a bookmark of every record, each gone to from the
                  last to the first, then again after an insert at the top
                  (goal: the time grows with the size).
  data set bookmarks after inserts  a record inserted after every tenth,
                  then a bookmark of every record gone to in a scattered
                  order (goal: the time grows with the size).
  texts           a text built of N pieces: Result := Result + 'x', a var
                  parameter, an array element, a Variant, Insert at the end,
                  S := S + 'x' + 'y', and in JScript (s = s + "x"),
                  BasicScript (s = s & "x") and C++Script (a Variant's
                  v += "x"); an array grown by SetLength one at a time;
                  Python's s += 'x' in a function beside them; a JScript
                  array filled element by element and a text built in one
                  of its elements, beside a Python list (goal: the time
                  grows with the size).
  controls        TButton.Create(F) and B.Parent := F for every button of
                  one form (goal: 10,000 within 1 s); the same goal for
                  Items.Add of a list box with Parent := T of tree items,
                  Lines.Add of a memo, a button sent to the back as it
                  comes, and labels docked at the top one under another;
                  then changes of each of many controls of one form:
                  hidden anchored buttons shown after a resize, docked
                  labels given another height (and each read back at
                  once), shown and sent to the bottom, docked labels
                  inserted in the middle and exchanged, a TabOrder for
                  each edit, controls taken off, and buttons on a panel
                  hidden and shown; and every button and tree item freed
                  by a timer's handler, so that each waits until the
                  handler has returned; the items of a tree view read by
                  index, asked their global index and freed from the
                  first; buttons kept in an array, each put on the form
                  through its element.
  shown form      the controls rows on a form that is on screen and
                  painted, with the mouse pointer over it (Xvfb starts it
                  in the middle of the screen); then a form run by
                  ShowModal whose OnActivate or timer handler builds it,
                  and one that maps while buttons come, logging every
                  hundredth (goal: 10,000 within 1 s).
  log window      Log of N lines in the window (Xvfb), SyncUI on and off,
                  against the console (goal: 100,000 lines at most 1 s
                  more than in the console).
  long lines      4,000 lines of 1,000 and of 10,000 characters, and one
                  line of 520,000 and of 5,200,000, in the window against
                  the console (goal: what the window costs more than the
                  console does not grow with the length: a row lays out
                  only what its cell shows).

Times are the best of RUNS runs (default 3). Data sets and controls, shown
or not, count the program's processor time (user and system, so a loaded
machine does not blur them) less that of the same script with N = 0; the
log window counts
wall-clock time, since painting waits for the display; both it and the
console's time are taken less that of 0 lines.
Without DISPLAY an Xvfb of our own is started and stopped by its PID, for
the shown form and the window rows.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run_program(argv, env, cwd):
    """(cpu seconds, wall seconds, stdout) of one run."""
    start = time.monotonic()
    child = subprocess.Popen(argv, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    if status != 0:
        sys.exit("%s ended with status %d" % (" ".join(argv), status))
    text = out.decode("utf-8", "replace")
    for line in text.splitlines():
        if line.startswith("wrong") or line.startswith("Runtime error"):
            sys.exit("%s: %s" % (" ".join(argv), line))
    return usage.ru_utime + usage.ru_stime, wall, text


def best(runs, measure):
    return min(measure() for _ in range(runs))


class Engine:
    def __init__(self, program, folder):
        self.program = program
        self.folder = folder

    def env(self, display=None):
        env = dict(os.environ)
        env["MALLOWBRINE_DATA_DIR"] = os.path.join(self.folder, "data")
        env.pop("MALLOWBRINE_HEADLESS", None)
        if display is None:
            env["MALLOWBRINE_HEADLESS"] = "1"
        else:
            env["DISPLAY"] = display
            env.pop("WAYLAND_DISPLAY", None)
        return env

    def cpu(self, script, n, *extra, display=None):
        """Processor seconds of one run; script may carry its own parameters."""
        args = [self.program, os.path.join(HERE, script), str(n)] + list(extra)
        return run_program(args, self.env(display), self.folder)[0]

    def wall(self, script, n, display, *extra):
        args = [self.program, os.path.join(HERE, script), str(n)] + list(extra)
        return run_program(args, self.env(display), self.folder)[1]


def python_cpu(script, n):
    out = subprocess.run([sys.executable, os.path.join(HERE, script), str(n)], check=True,
                         capture_output=True, text=True).stdout
    return float(out.split()[1])


class OwnDisplay:
    """An Xvfb for the window rows when there is no display."""

    def __init__(self):
        self.process = None
        self.display = os.environ.get("DISPLAY")

    def __enter__(self):
        if self.display:
            return self.display
        if shutil.which("Xvfb") is None:
            return None
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()
        return self.display

    def __exit__(self, *exc):
        if self.process is not None:
            self.process.terminate()
            self.process.wait()


# The rows of a form on screen: the controls rows with the form shown and
# painted first ("shown"), and the ways a script builds a form that shows.
SHOWN = [(label + " (cpu)", script, "shown") for label, script in (
    ("shown: controls on a form", "controls.qlavpas"),
    ("shown: list lines, tree items", "lists.qlavpas"),
    ("shown: memo lines", "memo_lines.qlavpas"),
    ("shown: sent to back", "order.qlavpas"),
    ("shown: docked on top", "docked.qlavpas"),
    ("shown: anchored shown", "shown.qlavpas"),
    ("shown: docked resized", "docked_sizes.qlavpas"),
    ("shown: docked resized, each read", "docked_reads.qlavpas"),
    ("shown: docked shown, moved", "docked_moves.qlavpas"),
    ("shown: docked hidden", "docked_hidden.qlavpas"),
    ("shown: docked inserted", "inserted.qlavpas"),
    ("shown: tab order", "tab_order.qlavpas"),
    ("shown: taken off", "taken_off.qlavpas"),
    ("shown: on a panel", "panel.qlavpas"),
    ("shown: tree items by index, freed", "tree_items.qlavpas"),
    ("shown: freed in a handler", "freed_in_handler.qlavpas"))] + [
    ("ShowModal, OnActivate builds (cpu)", "modal.qlavpas", "activate"),
    ("ShowModal, timer builds (cpu)", "modal.qlavpas", "timer"),
    ("built while it maps (cpu)", "mapping.qlavpas", "shown"),
]


def row(label, unit, small, big, t_small, t_big, base_small=None, base_big=None, goal=""):
    growth = t_big / t_small if t_small > 0 else float("inf")
    cells = "%-36s %9s %9.3f %9.3f %7.1fx" % (label, "%d/%d" % (small, big) if unit else "", t_small, t_big, growth)
    if base_big is not None:
        cells += " %9.3f %9.3f %7.2f" % (base_small, base_big, t_big / base_big if base_big > 0 else 0)
    else:
        cells += " %9s %9s %7s" % ("-", "-", "-")
    print(cells + "  " + goal, flush=True)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    rows = os.environ.get("ROWS", "dataset texts controls shown log long").split()
    divide = int(os.environ.get("DIVIDE", "1"))
    folder = tempfile.mkdtemp()
    try:
        engine = Engine(program, folder)
        print("%-36s %9s %9s %9s %8s %9s %9s %7s  %s" % (
            "workload", "sizes", "small s", "big s", "growth", "base sm", "base big", "ratio", "goal"))

        def cpu_row(label, script, small, big, goal, python=None, extra=()):
            zero = best(runs, lambda: engine.cpu(script, 0, *extra))
            t = [best(runs, lambda n=n: engine.cpu(script, n, *extra)) - zero for n in (small, big)]
            if python is None:
                row(label, True, small, big, t[0], t[1], goal=goal)
                return
            p = [best(runs, lambda n=n: python_cpu(python, n)) for n in (small, big)]
            row(label, True, small, big, t[0], t[1], p[0], p[1], goal)

        if "dataset" in rows:
            cpu_row("data set fill (cpu)", "dataset_fill.qlavpas", 100000 // divide, 1000000 // divide,
                    "ratio about 1 (python)", "dataset_fill.py")
            cpu_row("data set edits (cpu)", "dataset_edits.qlavpas", 100000 // divide, 1000000 // divide,
                    "grows with the size")
            cpu_row("data set bookmarks (cpu)", "dataset_bookmarks.qlavpas", 100000 // divide,
                    1000000 // divide, "grows with the size")
            cpu_row("bookmarks after inserts (cpu)", "dataset_bookmarks_inserted.qlavpas", 100000 // divide,
                    1000000 // divide, "grows with the size")

        if "texts" in rows:
            small, big = 1000000 // divide, 10000000 // divide
            for shape in ("result", "varparam", "element", "variant", "insert", "chain"):
                cpu_row("text, %s (cpu)" % shape, "texts.qlavpas", small, big, "grows with the size", "texts.py",
                        extra=(shape,))
            for syntax in ("JScript", "BasicScript", "C++Script"):
                ext = {"JScript": "js", "BasicScript": "bas", "C++Script": "cpp"}[syntax]
                cpu_row("text, %s (cpu)" % syntax, "texts.qlav" + ext, small, big, "grows with the size",
                        "texts.py")
            cpu_row("array grown by one (cpu)", "texts.qlavpas", small, big, "grows with the size",
                    extra=("array",))
            cpu_row("JScript array filled (cpu)", "array_fill.qlavjs", small, big, "grows with the size",
                    "array_fill.py")

        if "controls" in rows:
            small, big = 1000 // divide, 10000 // divide
            for label, script in (("controls on a form (cpu)", "controls.qlavpas"),
                                  ("list lines, tree items (cpu)", "lists.qlavpas"),
                                  ("memo lines (cpu)", "memo_lines.qlavpas"),
                                  ("controls sent to back (cpu)", "order.qlavpas"),
                                  ("labels docked on top (cpu)", "docked.qlavpas"),
                                  ("anchored shown (cpu)", "shown.qlavpas"),
                                  ("docked resized (cpu)", "docked_sizes.qlavpas"),
                                  ("docked resized, each read (cpu)", "docked_reads.qlavpas"),
                                  ("docked shown, moved (cpu)", "docked_moves.qlavpas"),
                                  ("docked hidden (cpu)", "docked_hidden.qlavpas"),
                                  ("docked inserted (cpu)", "inserted.qlavpas"),
                                  ("tab order (cpu)", "tab_order.qlavpas"),
                                  ("controls taken off (cpu)", "taken_off.qlavpas"),
                                  ("controls on a panel (cpu)", "panel.qlavpas"),
                                  ("tree items by index, freed (cpu)", "tree_items.qlavpas"),
                                  ("freed in a handler (cpu)", "freed_in_handler.qlavpas"),
                                  ("buttons kept in an array (cpu)", "object_array.qlavpas")):
                cpu_row(label, script, small, big, "big within 1 s")

        if "shown" in rows:
            small, big = 1000 // divide, 10000 // divide
            with OwnDisplay() as display:
                if display is None:
                    print("shown form: no display and no Xvfb; skipped")
                else:
                    for label, script, mode in SHOWN:
                        zero = best(runs, lambda: engine.cpu(script, 0, mode, display=display))
                        t = [best(runs, lambda n=n: engine.cpu(script, n, mode, display=display)) - zero
                             for n in (small, big)]
                        row(label, True, small, big, t[0], t[1], goal="big within 1 s")

        if "log" not in rows and "long" not in rows:
            return
        with OwnDisplay() as display:
            if display is None:
                print("log window: no display and no Xvfb; skipped")
                return
            if "log" in rows:
                small, big = 10000 // divide, 100000 // divide
                console_empty = best(runs, lambda: engine.wall("log_lines.qlavpas", 0, None))
                console = [best(runs, lambda n=n: engine.wall("log_lines.qlavpas", n, None)) - console_empty
                           for n in (small, big)]
                for mode, extra in (("on", ()), ("off", ("nosync",))):
                    empty = best(runs, lambda: engine.wall("log_lines.qlavpas", 0, display, *extra))
                    window = [best(runs, lambda n=n: engine.wall("log_lines.qlavpas", n, display, *extra)) - empty
                              for n in (small, big)]
                    extra_s = [w - c for w, c in zip(window, console)]
                    row("log window, SyncUI %s" % mode, True, small, big, window[0], window[1], console[0],
                        console[1], "extra over console: %.3f s / %.3f s (big at most 1 s)" % (extra_s[0], extra_s[1]))
            if "long" in rows:
                # Lines N of the lengths given: the window against the console,
                # both less a run of no lines (which builds the text all the same).
                for label, lines, lengths in (("log window, long lines", 4000 // divide, (1000, 10000)),
                                              ("log window, one line", 1, (520000 // divide, 5200000 // divide))):
                    def timed(length, shown):
                        empty = best(runs, lambda: engine.wall("long_lines.qlavpas", 0, shown, str(length)))
                        return best(runs, lambda: engine.wall("long_lines.qlavpas", lines, shown, str(length))) - empty
                    console = [timed(length, None) for length in lengths]
                    window = [timed(length, display) for length in lengths]
                    extra_s = [w - c for w, c in zip(window, console)]
                    row(label, True, lengths[0], lengths[1], window[0], window[1], console[0], console[1],
                        "extra over console: %.3f s / %.3f s (does not grow with the length)" % tuple(extra_s))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
