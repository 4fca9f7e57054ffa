"""The benchmark's end-to-end part: the real program on a display of its own
(Xvfb and a window manager: harness/desktop.py, as in the end-to-end tests),
timed as a person waits for it, and printed as one table.

- Start-up: from starting the program until it is idle, against our main
  window shown empty (bench_mainwindow), and how often the main window was
  mapped meanwhile.
- Open: File > Open through the real dialog, the path typed and Return
  pressed (sent from here through XTest, so that the clock starts as the key
  goes to the X server, not while a program that sends it starts), until the
  program is idle; in a document window of the default
  size and a maximized one. Baselines from the same round: the in-process
  open of the same file (bench_probe open) and reading plus decoding it
  (bench_readfile). While it loads, the main window gets a _NET_WM_PING
  every PING_MS; the longest wait for an answer is how long it stopped
  answering. Peak memory is VmHWM at idle, over VmRSS just before Return.

Idle is the start of the first stretch of QUIET seconds in which the process
and its threads used less than QUIET_CPU_MS of processor time. While an open
is timed, the stretch may also hold what answering the pings costs the
program: its processor time per second with the dialog open and the pings
coming, the median of stretches over PING_COST_S before Return. Without
that allowance the pings alone come near QUIET_CPU_MS, and idle is found
late by chance.

The sides of a case take turns in each round, so that what else the machine
does falls on all of them alike; each figure is the median over the rounds.
"""

import argparse
import ctypes
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(SOURCE_DIR / "harness"))

QUIET = 0.3
QUIET_CPU_MS = 5.0
SAMPLE = 0.004
PING_MS = 20
PING_COST_S = 1.5
MB = 1024 * 1024


def parse():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.environ.get("BUILD_DIR", SOURCE_DIR / "build"), type=Path)
    parser.add_argument("--scale", type=float, default=1.0, help="input sizes times this")
    parser.add_argument("--runs", type=int, default=3, help="rounds")
    parser.add_argument("--quick", action="store_true", help="small inputs and one round")
    parser.add_argument("--work", type=Path, help="write the inputs here and keep them")
    parser.add_argument("--perf", type=Path,
                        help="record each open with perf (linux-perf) into this folder, from Return until idle")
    parser.add_argument("--cases", default="", help="only the cases whose names hold one of these, comma-separated")
    args = parser.parse_args()
    args.build = args.build.resolve()
    if args.quick:
        args.scale, args.runs = 0.02, 1
    return args


ARGS = parse()
os.environ["VELLUMARK_BINARY"] = str(ARGS.build / "bin" / "vellumark")
os.environ["VELLUMARK_XWATCH"] = str(ARGS.build / "harness" / "xwatch")

import desktop as e2e  # noqa: E402


def program(name):
    return ARGS.build / "bench" / name


# -- what the process does, read from /proc ----------------------------------

class CpuTime:
    """Processor time of all the process's threads so far, those that have
    ended included: each thread counts with the last figure read of it."""

    def __init__(self, pid):
        self.pid = pid
        self.threads = {}

    def ms(self):
        try:
            tasks = os.listdir(f"/proc/{self.pid}/task")
        except OSError:
            return None
        for task in tasks:
            try:
                with open(f"/proc/{self.pid}/task/{task}/schedstat") as handle:
                    self.threads[task] = int(handle.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
        return sum(self.threads.values()) / 1e6


def memory_kb(pid, key):
    with open(f"/proc/{pid}/status") as handle:
        for line in handle:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {key} for process {pid}")


def wait_idle(process, start, ready=lambda t: True, timeout=300.0, cpu_at_start=None, allowance_ms_per_s=0.0):
    """The time at which the process fell idle after start, once ready(t)
    holds for that time and it has done some work since start. The work is
    counted from cpu_at_start, the processor time read at start, when it is
    known: on a busy machine the first sample here may come after all of it.
    A quiet stretch may use allowance_ms_per_s more, for what it is known to
    do while idle."""
    quiet_ms = QUIET_CPU_MS + allowance_ms_per_s * QUIET
    cpu_time = CpuTime(process.pid)
    samples = []
    first = cpu_at_start
    candidate = 0
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError(f"the program ended with status {process.returncode}")
        used = cpu_time.ms()
        now = time.monotonic()
        if used is not None:
            samples.append((now, used))
            if first is None:
                first = used
            while candidate < len(samples) and now - samples[candidate][0] >= QUIET:
                t, cpu = samples[candidate]
                if t >= start and cpu - first > QUIET_CPU_MS and used - cpu < quiet_ms and ready(t):
                    return t
                candidate += 1
        time.sleep(SAMPLE)
    raise RuntimeError(f"not idle within {timeout:g} s")


# -- the X side ----------------------------------------------------------------

class KeySender:
    """Presses keys through the X server's XTest extension, as xdotool does,
    but from this process: starting xdotool takes 20 to 80 ms, which would
    count as the program's."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display}")

    def keycode(self, name):
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        if not code:
            raise RuntimeError(f"no key for {name}")
        return code

    def press(self, code):
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)

    def close(self):
        self.x11.XCloseDisplay(self.display)


class Pinger:
    def __init__(self, desktop, window):
        self.process = subprocess.Popen([str(e2e.XWATCH), "ping", window, str(PING_MS)],
                                        env=desktop.environment(), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)

    def finish(self):
        out, _ = self.process.communicate(timeout=30)
        values = dict(item.split("=") for item in out.split())
        if int(values.get("answered", 0)) == 0:
            raise RuntimeError("the window answered no ping")
        return float(values["longestMs"])


# -- one run of each kind --------------------------------------------------------

class Launch:
    """A program started on the desktop, watched until it is idle."""

    def __init__(self, desktop, maps, args, instance):
        self.desktop = desktop
        env = desktop.environment()
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        self.start = time.monotonic()
        self.process = desktop.spawn([str(a) for a in args], instance, env=env, cwd=str(desktop.root))
        maps_at = lambda: maps.main_window_maps(self.start, instance)  # noqa: E731
        self.idle = wait_idle(self.process, self.start, lambda t: any(m <= t for m in maps_at()), timeout=120,
                              cpu_at_start=0.0)
        self.startup_ms = (self.idle - self.start) * 1000
        self.maps = len(maps_at())
        self.gap = maps.blank_gap(self.start, instance)

    def stop(self):
        e2e.stop(self.process)
        if self.process in self.desktop.processes:
            self.desktop.processes.remove(self.process)


def start_baseline(desktop, maps):
    launch = Launch(desktop, maps, [program("bench_mainwindow")], "bench_mainwindow")
    launch.stop()
    return launch.startup_ms


def open_end_to_end(desktop, maps, path, maximized):
    """Starts the editor, opens path through its dialog, and returns the
    editor's start-up figures and the open's."""
    launch = Launch(desktop, maps, [e2e.BINARY], "vellumark")
    try:
        editor = e2e.Editor.__new__(e2e.Editor)
        editor.desktop, editor.process = desktop, launch.process
        if maximized:
            editor.maximize_active_child()
        editor.focus_main()
        desktop.key("ctrl+o")
        dialog = editor.dialog("Open")
        editor.focus(dialog)
        desktop.type(str(path))
        main = editor.main_window()
        before = memory_kb(launch.process.pid, "VmRSS")
        # Whatever typing started settles before the clock starts.
        wait_idle(launch.process, time.monotonic() - QUIET, timeout=60)
        pinger = Pinger(desktop, main)
        recorder = record(launch.process.pid, path, maximized)
        time.sleep(0.05)
        ping_cost = ping_cost_ms_per_s(launch.process.pid)
        keys = KeySender(desktop.environment()["DISPLAY"])
        try:
            enter = keys.keycode("Return")
            cpu_before = CpuTime(launch.process.pid).ms()
            start = time.monotonic()
            keys.press(enter)
        finally:
            keys.close()
        idle = wait_idle(launch.process, start, cpu_at_start=cpu_before, allowance_ms_per_s=ping_cost)
        if recorder:
            recorder.send_signal(signal.SIGINT)
            recorder.wait(timeout=60)
        peak = memory_kb(launch.process.pid, "VmHWM")
        longest = pinger.finish()
        # Checked after the clock: the file went into the document. A child
        # window's caption shows on the screen only as drawn pixels, but the
        # main window's title carries it while the child is maximized; the
        # default size is checked by the dialog having closed.
        editor.no_dialog()
        if maximized:
            editor.wait_caption(str(path))
        return launch, {"open": (idle - start) * 1000, "ping": longest, "pingCost": ping_cost,
                        "peak": (peak - before) / 1024, "peakTotal": peak / 1024}
    finally:
        launch.stop()


def ping_cost_ms_per_s(pid):
    """Processor time the idle program uses a second, pings answered: the
    median of stretches as long as a quiet one, so that a caret blink or what
    typing left does not count for it."""
    cpu_time = CpuTime(pid)
    rates = []
    for _ in range(round(PING_COST_S / QUIET)):
        first, since = cpu_time.ms(), time.monotonic()
        time.sleep(QUIET)
        rates.append((cpu_time.ms() - first) / (time.monotonic() - since))
    return statistics.median(rates)


def record(pid, path, maximized):
    if not ARGS.perf:
        return None
    ARGS.perf.mkdir(parents=True, exist_ok=True)
    out = ARGS.perf / f"{path.stem}{'-max' if maximized else ''}-{pid}.data"
    recorder = subprocess.Popen(["perf", "record", "--call-graph", "dwarf,16384", "-F", os.environ.get("E2E_PERF_HZ", "499"), "-p", str(pid), "-o", str(out)],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)  # perf takes a moment to attach
    return recorder


def child_value(args, key):
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True, timeout=600,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    values = dict(line.split("=", 1) for line in done.stdout.splitlines() if "=" in line)
    if done.returncode != 0 or key not in values:
        raise RuntimeError(f"{args[0].name}: {values.get('error', done.stderr[-500:])}")
    return float(values[key])


# -- the table ----------------------------------------------------------------------

class Ratio:
    """Goal: ours at most this many times the baseline."""

    def __init__(self, most):
        self.most = most


class Limit:
    """Goal: ours at most this value, in the case's unit."""

    def __init__(self, most):
        self.most = most


def cases(results, opens, sizes, largest):
    """The table's rows, from the figures of every round: for each case its
    name, our figures, the baseline's, the goal (None where there is none),
    its unit and what the reader should know."""
    rows = [
        ("start-up until idle", results["startup"], results["baseline"], Ratio(1.2), "ms",
         "baseline: our main window shown empty"),
        ("start-up: main window maps", results["maps"], None, Limit(1), "maps",
         "times a window titled Vellumark was mapped"),
        ("start-up: splash gone until main window shown", results["gap"], None, None, "ms",
         "the screen shows neither meanwhile"),
    ]
    for name, key, _ in opens:
        if (name, "open") not in results:
            continue
        get = lambda what: results[(name, what)]  # noqa: E731
        rows += [
            (f"{name}: Return until idle", get("open"), get("inprocess"), Ratio(1.5), "ms",
             "baseline: in-process open"),
            (f"{name}: Return until idle, vs read", get("open"), get("read"), None, "ms", "baseline: read + decode"),
            (f"{name}: longest unanswered ping", get("ping"), None, Limit(100), "ms", f"ping every {PING_MS} ms"),
            (f"{name}: idle with pings", get("pingCost"), None, None, "ms/s", "allowed for in a quiet stretch"),
        ]
        if key == largest:
            rows.append((f"{name}: peak memory over start", get("peak"), [sizes[key] / MB], Ratio(4), "MB",
                         f"baseline: size on disk; peak in all {statistics.median(get('peakTotal')):.0f} MB"))
    return rows


class Table:
    def __init__(self):
        self.rows = []

    def ratio(self, name, ours, baseline, goal, unit="ms", note=""):
        ratio = statistics.median(ours) / statistics.median(baseline) if ours and baseline else None
        self.rows.append((name, fig(ours, unit), fig(baseline, unit),
                          f"{ratio:.2f}x" if ratio is not None else "-", f"<= {goal:g}x",
                          verdict(ratio, goal), note))

    def info(self, name, ours, baseline, unit="ms", note=""):
        ratio = statistics.median(ours) / statistics.median(baseline) if ours and baseline else None
        self.rows.append((name, fig(ours, unit), fig(baseline, unit),
                          f"{ratio:.2f}x" if ratio is not None else "-", "-", "-", note))


    def limit(self, name, ours, limit, unit="ms", note=""):
        value = statistics.median(ours) if ours else None
        self.rows.append((name, fig(ours, unit), "-", "-", f"<= {limit:g} {unit}", verdict(value, limit), note))

    def add(self, name, ours, baseline, goal, unit, note):
        if isinstance(goal, Ratio):
            self.ratio(name, ours, baseline, goal.most, unit, note)
        elif isinstance(goal, Limit):
            self.limit(name, ours, goal.most, unit, note)
        else:
            self.info(name, ours, baseline, unit, note)

    def text(self):
        head = ("case", "ours", "baseline", "ratio", "goal", "result", "note")
        widths = [max(len(str(row[i])) for row in self.rows + [head]) for i in range(len(head))]
        lines = []
        for row in [head] + self.rows:
            lines.append("  ".join(str(cell).ljust(widths[i]) for i, cell in enumerate(row)).rstrip())
        return "\n".join(lines) + "\n"


def fig(samples, unit):
    if samples is None:
        return "-"
    if not samples:
        return "failed"
    text = f"{number(statistics.median(samples))} {unit}"
    if len(samples) > 1:
        text += f" ({number(min(samples))}-{number(max(samples))})"
    return text


def number(value):
    return f"{value:.0f}" if abs(value) >= 100 else f"{value:.3g}"


def size_text(size):
    """ "50 MB", "1.0 MB", "205 KB": as the in-process table names a size."""
    if size >= 10 * MB:
        return f"{round(size / MB)} MB"
    if size >= MB:
        return f"{size / MB:.1f} MB"
    return f"{round(size / 1024)} KB"


def verdict(value, goal):
    if value is None:
        return "FAILED"
    return "met" if value <= goal else "slow"


def first_lines(source, target, size):
    """The beginning of source, at least size bytes long, cut at a line's end."""
    with open(source, "rb") as handle:
        data = handle.read(size + 4096)
    cut = data.find(b"\n", size)
    target.write_bytes(data[:cut + 1] if cut >= 0 else data)
    return target


def main():
    work = ARGS.work or Path(tempfile.mkdtemp(prefix="vellumark-e2ebench-"))
    work = work.resolve()
    work.mkdir(parents=True, exist_ok=True)
    inputs = work / "inputs"
    subprocess.run([str(ARGS.build / "bench" / "vellumark_bench"), "--inputs-only", "--work", str(inputs),
                    "--scale", str(ARGS.scale)], check=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    large = inputs / "large.html"
    paths = [first_lines(large, inputs / "small.html", max(int(MB * ARGS.scale), 64 * 1024)),
             inputs / "selection.html", inputs / "one-line.html", large]
    files = {size_text(path.stat().st_size) + (" one line" if path.name == "one-line.html" else ""): path
             for path in paths}
    sizes = {name: path.stat().st_size for name, path in files.items()}
    largest = list(files)[-1]
    # name, file, maximized document window
    opens = [(f"open {name}", name, False) for name in files] + [(f"open {largest}, maximized", largest, True)]
    if ARGS.cases:
        wanted = ARGS.cases.split(",")
        opens = [case for case in opens if any(w in case[0] for w in wanted)]

    desk_root = work / "desktop"
    shutil.rmtree(desk_root, ignore_errors=True)
    desk = e2e.Desktop(desk_root)
    load_before = os.getloadavg()
    results = {"startup": [], "baseline": [], "maps": [], "gap": []}
    try:
        desk.start()
        maps = e2e.MapWatch(desk)
        # The first round only brings the programs and files into memory.
        for round_ in range(ARGS.runs + 1):
            keep = round_ > 0
            print(f"e2e: round {round_} of {ARGS.runs}", file=sys.stderr)
            for name, key, maximized in opens:
                path = files[key]
                baseline_ms = start_baseline(desk, maps)
                launch, figures = open_end_to_end(desk, maps, path, maximized)
                inprocess = child_value([program("bench_probe"), "open", path] + ([] if maximized else ["normal"]),
                                        "loadMs")
                read = child_value([program("bench_readfile"), path], "readMs")
                if not keep:
                    continue
                results["baseline"].append(baseline_ms)
                results["startup"].append(launch.startup_ms)
                results["maps"].append(launch.maps)
                if launch.gap is not None:
                    results["gap"].append(launch.gap)
                for what, value in figures.items():
                    results.setdefault((name, what), []).append(value)
                results.setdefault((name, "inprocess"), []).append(inprocess)
                results.setdefault((name, "read"), []).append(read)
    finally:
        desk.stop()
    load_after = os.getloadavg()

    table = Table()
    for row in cases(results, opens, sizes, largest):
        table.add(*row)
    print(f"Vellumark end to end: input sizes x{ARGS.scale:g}, {ARGS.runs} rounds, idle after {QUIET:g} s "
          f"under {QUIET_CPU_MS:g} ms CPU (opens: and what the pings cost); load average {load_before[0]:.2f} before, {load_after[0]:.2f} after, "
          f"{os.cpu_count()} cores\n")
    sys.stdout.write(table.text())
    if not ARGS.work:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
