#!/usr/bin/env python3
"""Times trelmox-cli against the tools users compare files with today (GNU diff, cmp, git diff).

Every case runs each tool several times on the same inputs, in the same run, and prints the
median wall time, the peak resident memory of the child, and the ratio Trelmox / reference.
Inputs are generated from a fixed seed, so two runs of this script time the same bytes.
Called by bench/run.sh, which builds the Release binary first.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_inputs  # noqa: E402


GNU_TIME = "/usr/bin/time"


def measure(argv):
    """Runs argv with standard output thrown away; gives (wall seconds, peak RSS KiB, exit code).

    The peak comes from GNU time, which runs the command as its own child: a child forked from
    this script would count the script's own memory as part of the command's peak.
    """
    with tempfile.NamedTemporaryFile("r", prefix="trelmox-time-") as report:
        wrapped = [GNU_TIME, "-f", "%M %x", "-o", report.name, *argv] \
            if os.access(GNU_TIME, os.X_OK) else argv
        start = time.perf_counter()
        code = subprocess.call(wrapped, stdout=subprocess.DEVNULL)
        wall = time.perf_counter() - start
        if wrapped is argv:
            return wall, 0, code
        fields = report.read().split()
        # GNU time prints "Command exited with non-zero status N" first when N is not 0.
        peak, code = int(fields[-2]), int(fields[-1])
    return wall, peak, code


def timed(argv, repeats, ok_codes=(0, 1)):
    """Median wall time and largest peak memory over `repeats` runs after one warm-up run."""
    measure(argv)  # page cache and dynamic loader warm-up; not counted
    walls, peaks = [], []
    for _ in range(repeats):
        wall, peak, code = measure(argv)
        if code not in ok_codes:
            raise RuntimeError(f"{' '.join(argv)} exited with {code}")
        walls.append(wall)
        peaks.append(peak)
    return statistics.median(walls), max(peaks)


class Bench:
    def __init__(self, args):
        self.args = args
        self.cli = os.path.abspath(args.cli)
        self.work = tempfile.mkdtemp(prefix="trelmox-bench-", dir=args.tmp)
        self.failures = []
        self.results = []

    def trelmox(self, listing, new, old, *extra):
        return [self.cli, "-q", "-l", listing, "--report", "/dev/null", *extra, new, old]

    def path(self, *names):
        return os.path.join(self.work, *names)

    def compare(self, name, ours, theirs, ref_name, target=None, mem_target_mb=None,
                seconds_target=None):
        t_ours, m_ours = timed(ours, self.args.repeats)
        t_ref, m_ref = timed(theirs, self.args.repeats)
        ratio = t_ours / t_ref if t_ref > 0 else float("inf")
        verdict = ""
        if target is not None:
            verdict = "ok" if ratio <= target else f"OVER target {target}"
        if seconds_target is not None:
            verdict = "ok" if t_ours <= seconds_target else f"OVER target {seconds_target} s"
        if mem_target_mb is not None:
            over = m_ours > mem_target_mb * 1024
            verdict += f" MEMORY OVER {mem_target_mb} MB" if over else f" peak <= {mem_target_mb} MB"
        if "OVER" in verdict:
            self.failures.append(name)
        print(f"{name:<34} trelmox {t_ours:8.3f} s {m_ours / 1024:8.1f} MB | "
              f"{ref_name:<10} {t_ref:8.3f} s {m_ref / 1024:8.1f} MB | "
              f"ratio {ratio:6.2f}  {verdict}", flush=True)
        self.results.append((name, t_ours, m_ours, t_ref, m_ref, ratio))
        return t_ours

    def rounds(self, commands):
        """Runs each (label, argv) in turn, `repeats` rounds after one warm-up round, so that a
        change of the machine's load falls on all of them alike; gives the median times and the
        largest peaks by label."""
        for _, argv in commands:
            measure(argv)
        walls = {label: [] for label, _ in commands}
        peaks = {label: 0 for label, _ in commands}
        for _ in range(self.args.repeats):
            for label, argv in commands:
                wall, peak, code = measure(argv)
                if code not in (0, 1):
                    raise RuntimeError(f"{' '.join(argv)} exited with {code}")
                walls[label].append(wall)
                peaks[label] = max(peaks[label], peak)
        return {label: statistics.median(w) for label, w in walls.items()}, peaks

    def side_by_side(self, name, ours, peers, ratio_to=None, target=None, seconds_target=None,
                     mem_target_mb=None):
        """Runs trelmox-cli and each peer (label, argv) in alternating rounds. Prints the
        medians; the ratio is taken to the peer labelled ratio_to (default the first). Gives the
        median times by label, "trelmox" for ours."""
        medians, peaks = self.rounds([("trelmox", ours), *peers])
        ref = ratio_to or (peers[0][0] if peers else None)
        ratio = medians["trelmox"] / medians[ref] if ref and medians[ref] > 0 else None
        verdict = ""
        if target is not None and ratio is not None:
            verdict = "ok" if ratio <= target else f"OVER target {target}"
        if seconds_target is not None:
            verdict = "ok" if medians["trelmox"] <= seconds_target \
                else f"OVER target {seconds_target} s"
        if mem_target_mb is not None:
            over = peaks["trelmox"] > mem_target_mb * 1024
            verdict += f" MEMORY OVER {mem_target_mb} MB" if over else f" peak <= {mem_target_mb} MB"
        if "OVER" in verdict:
            self.failures.append(name)
        line = f"{name:<34} trelmox {medians['trelmox']:8.4f} s {peaks['trelmox'] / 1024:7.1f} MB"
        for label, _ in peers:
            line += f" | {label} {medians[label]:8.4f} s {peaks[label] / 1024:6.1f} MB"
        if ratio is not None:
            line += f" | ratio to {ref} {ratio:6.2f}"
        print(f"{line}  {verdict}", flush=True)
        self.results.append((name, medians["trelmox"], peaks["trelmox"],
                             medians.get(ref, 0.0) if ref else 0.0, peaks.get(ref, 0), ratio))
        return medians

    @staticmethod
    def git_diffs(old, new, *kinds):
        """git diff on two paths outside a repository, in each named algorithm ("" the default)."""
        return [(f"git {kind or 'default'}",
                 ["git", "diff", "--no-index", "--no-color", *([f"--{kind}"] if kind else []),
                  old, new]) for kind in kinds]

    def dir_memory_mb(self):
        # 64 MB and 16 MB for each worker; the workers are the cores unless -j says otherwise.
        flags = self.args.dir_flags
        jobs = os.cpu_count() or 1
        for k, flag in enumerate(flags):
            if flag in ("-j", "--jobs") and k + 1 < len(flags):
                jobs = int(flags[k + 1])
        return 64 + 16 * jobs

    def text_pair(self, lines):
        new, old = self.path(f"new{lines}.txt"), self.path(f"old{lines}.txt")
        if not os.path.exists(new):
            gen_inputs.write_text_pair(new, old, lines, 1.0, self.args.seed)
        return new, old

    def case1(self):
        new, old = self.text_pair(self.args.lines)
        self.side_by_side(f"1 text {self.args.lines} lines Delta", self.trelmox("Delta", new, old),
                          [("diff", ["diff", old, new]),
                           *self.git_diffs(old, new, "", "histogram", "patience")],
                          target=0.25, mem_target_mb=64)

    def case2(self):
        new, old = self.text_pair(self.args.lines)
        self.compare(f"2 text {self.args.lines} lines Chng", self.trelmox("Chng", new, old),
                     ["diff", "-U", "6", old, new], "diff -U 6", 0.35)

    def case3(self):
        new, old = self.path("same_new.txt"), self.path("same_old.txt")
        gen_inputs.write_same_pair(new, old, self.args.lines, self.args.seed)
        self.compare(f"3 identical {self.args.lines} lines", self.trelmox("Delta", new, old),
                     ["cmp", old, new], "cmp", 1.3)
        os.remove(new)
        os.remove(old)

    def case4(self):
        new, old = self.path("new.bin"), self.path("old.bin")
        gen_inputs.write_binary_pair(new, old, self.args.binary_size, self.args.seed)
        mb = self.args.binary_size / (1 << 20)
        self.compare(f"4 binary {mb:.0f} MiB, last byte", self.trelmox("Delta", new, old),
                     ["cmp", old, new], "cmp", 1.1)
        os.remove(new)
        os.remove(old)

    def case5(self):
        new, old = self.path("dir_new"), self.path("dir_old")
        gen_inputs.write_dirs(new, old, self.args.files, 5.0, self.args.seed)
        self.compare(f"5 dirs {self.args.files} files Ovsum",
                     self.trelmox("Ovsum", new, old, *self.args.dir_flags),
                     ["diff", "-rq", old, new], "diff -rq", 0.5, self.dir_memory_mb())
        shutil.rmtree(new)
        shutil.rmtree(old)

    def case13(self):
        """A copy of a real source tree (a header tree of the system by default), 5 % of its files
        changed in one line each, compared recursively."""
        source = self.args.tree
        if not os.path.isdir(source):
            print(f"13 real tree: skipped ({source} is not a directory)")
            return
        new, old = self.path("tree_new"), self.path("tree_old")
        files = gen_inputs.write_tree_copy(source, new, old, 5.0, self.args.seed)
        self.compare(f"13 tree {os.path.basename(source)} {files} files",
                     self.trelmox("Ovsum", new, old, "-r", *self.args.dir_flags),
                     ["diff", "-rq", old, new], "diff -rq", 0.5, self.dir_memory_mb())
        shutil.rmtree(new)
        shutil.rmtree(old)

    def case6(self):
        if shutil.which("npm") is None or shutil.which("tar") is None:
            print("6 npm package: skipped (npm is not installed)")
            return
        sides = [self.npm_package(package) for package in self.args.npm]
        if None in sides:
            print("6 npm package: skipped")
            return
        new_root, old_root = sides[0], sides[1]
        largest = max(
            (os.path.relpath(os.path.join(d, f), new_root) for d, _, fs in os.walk(new_root)
             for f in fs),
            key=lambda rel: os.path.getsize(os.path.join(new_root, rel)))
        if not os.path.exists(os.path.join(old_root, largest)):
            print(f"6 npm package: skipped ({largest} is missing from {self.args.npm[1]})")
            return
        folder = os.path.dirname(largest)
        new_dir, old_dir = os.path.join(new_root, folder), os.path.join(old_root, folder)
        self.compare(f"6 npm dir {folder or '.'} Delta",
                     self.trelmox("Delta", new_dir, old_dir, *self.args.dir_flags),
                     ["diff", "-r", old_dir, new_dir], "diff -r")
        self.compare(f"6 npm dir {folder or '.'} Ovsum",
                     self.trelmox("Ovsum", new_dir, old_dir, *self.args.dir_flags),
                     ["diff", "-rq", old_dir, new_dir], "diff -rq", 0.5, self.dir_memory_mb())
        size_mb = os.path.getsize(os.path.join(new_root, largest)) / 1e6
        self.compare(f"6 npm {os.path.basename(largest)} {size_mb:.1f} MB",
                     self.trelmox("Delta", os.path.join(new_root, largest),
                                  os.path.join(old_root, largest)),
                     ["diff", os.path.join(old_root, largest), os.path.join(new_root, largest)],
                     "diff")

    def npm_package(self, package):
        """The unpacked root of an npm package (`npm pack`, from npm's own cache when it has the
        tarball, into the inputs; once a run), or None when npm cannot get it."""
        dest = self.path("npm", package.replace("/", "_"))
        root = os.path.join(dest, "package")
        if os.path.isdir(root):
            return root
        os.makedirs(dest, exist_ok=True)
        try:
            out = subprocess.run(["npm", "pack", "--silent", package], cwd=dest, check=True,
                                 capture_output=True, text=True, timeout=300).stdout
            subprocess.run(["tar", "xzf", out.strip().splitlines()[-1]], cwd=dest, check=True)
        except (subprocess.SubprocessError, IndexError, OSError) as e:
            print(f"npm pack {package} failed: {e}")
            return None
        return root

    def case10(self):
        """Inputs that make the matching passes work hardest: each at most 0.5 s (diff is only
        the yardstick), typescript's largest file with Fmvl at most 2 x diff."""
        # Under 7,999 lines, so that each pair is one window and nothing is cut away early.
        lines = 2000 if self.args.quick else 7990
        shapes = [
            ("shuffled", f"{lines} shuffled lines Fmvl", ["-o", "Fmvl"],
             lambda n, o: gen_inputs.write_shuffled_pair(n, o, lines, self.args.seed)),
            ("few", f"{lines} lines of 4 texts Fmvl", ["-o", "Fmvl"],
             lambda n, o: gen_inputs.write_few_distinct_pair(n, o, lines, self.args.seed)),
            ("identical", f"{lines} identical 2000-char lines", [],
             lambda n, o: gen_inputs.write_identical_lines_pair(n, o, lines, 2000,
                                                                self.args.seed)),
            ("huge", "one 10 MB line", [],
             lambda n, o: gen_inputs.write_huge_line_pair(n, o, 10_000_000, self.args.seed)),
        ]
        for key, label, extra, make in shapes:
            new, old = self.path(f"hard_{key}_new.txt"), self.path(f"hard_{key}_old.txt")
            make(new, old)
            self.compare(f"10 {label}", self.trelmox("Chng", new, old, *extra),
                         ["diff", old, new], "diff", seconds_target=0.5)
            os.remove(new)
            os.remove(old)
        if shutil.which("npm") is None or shutil.which("tar") is None:
            print("10 typescript.js Fmvl: skipped (npm is not installed)")
            return
        roots = [self.npm_package(p) for p in self.args.npm]
        if None in roots:
            print("10 typescript.js Fmvl: skipped")
            return
        new, old = (os.path.join(r, "lib", "typescript.js") for r in roots)
        if not (os.path.exists(new) and os.path.exists(old)):
            print("10 typescript.js Fmvl: skipped (no lib/typescript.js)")
            return
        self.compare("10 typescript.js Fmvl", self.trelmox("Chng", new, old, "-o", "Fmvl"),
                     ["diff", old, new], "diff", 2.0)

    def case11(self):
        """Start-up: a pair of 5 KB files, many times, at most diff's time."""
        new, old = self.path("small_new.txt"), self.path("small_old.txt")
        gen_inputs.write_text_pair(new, old, 84, 5.0, self.args.seed)
        saved = self.args.repeats
        self.args.repeats = max(saved, 101)
        try:
            self.compare(f"11 pair of {os.path.getsize(old) // 1000} KB files Chng",
                         self.trelmox("Chng", new, old), ["diff", old, new], "diff", 1.0)
        finally:
            self.args.repeats = saved

    def growth(self):
        sizes = self.args.growth_sizes
        times = []
        for lines in sizes:
            new, old = self.text_pair(lines)
            t, m = timed(self.trelmox("Delta", new, old), self.args.repeats)
            times.append(t)
            print(f"growth {lines:>9} lines: {t:8.3f} s {m / 1024:8.1f} MB", flush=True)
        for k in range(1, len(sizes)):
            size_ratio = sizes[k] / sizes[k - 1]
            time_ratio = times[k] / times[k - 1] if times[k - 1] > 0 else float("inf")
            ok = time_ratio <= 1.3 * size_ratio
            if not ok:
                self.failures.append(f"growth {sizes[k]}")
            print(f"growth {sizes[k - 1]} -> {sizes[k]}: size x{size_ratio:.1f}, "
                  f"time x{time_ratio:.2f}  {'ok' if ok else 'OVER 1.3x linear'}", flush=True)

    def case8(self):
        lines = self.args.short_lines
        new, old = self.path("short_new.txt"), self.path("short_old.txt")
        gen_inputs.write_short_pair(new, old, lines, self.args.seed)
        self.compare(f"8 memory {lines} short lines Long", self.trelmox("Long", new, old),
                     ["diff", old, new], "diff", mem_target_mb=64)
        self.compare(f"8 memory {lines} short lines Sbsl",
                     self.trelmox("Long", new, old, "-o", "Sbsl", "--old-report", "/dev/null"),
                     ["diff", "-y", old, new], "diff -y", mem_target_mb=64)
        os.remove(new)
        os.remove(old)

    def ui_run(self, *argv):
        """One run of ui_bench; gives its key=value fields."""
        out = subprocess.run([self.args.ui_bench, *argv], check=True, capture_output=True,
                             text=True, env={**os.environ, "QT_QPA_PLATFORM": "offscreen"}).stdout
        fields = {}
        for item in out.split():
            key, _, value = item.partition("=")
            fields[key] = value
        return fields

    def case9(self):
        """The desktop program: a run started from the main window against trelmox-cli."""
        if not self.args.ui_bench or not os.access(self.args.ui_bench, os.X_OK):
            print("9 desktop program: skipped (no ui_bench)")
            return
        target = 1.2
        for lines in self.args.ui_sizes:
            new, old = self.text_pair(lines)
            for listing in ("Chng", "Delta", "Long", "Ovsum"):
                t_cli, _ = timed(self.trelmox(listing, new, old), self.args.repeats)
                self.ui_run(listing, new, old)  # warm-up
                runs = [self.ui_run(listing, new, old) for _ in range(self.args.repeats)]
                t_ui = statistics.median(float(r["seconds"]) for r in runs)
                ratio = t_ui / t_cli if t_cli > 0 else float("inf")
                moving = min(int(r["statuses"]) for r in runs) > 1 and \
                    min(int(r["picture_changes"]) for r in runs) > 1
                ok = ratio <= target and moving and all(r["viewer"] == "yes" for r in runs)
                name = f"9 window {lines} lines {listing}"
                # A run of less than 0.1 s is over before the window repaints much; the fixed
                # costs (the first repaint with Start greyed, the viewer's first paint) rule it.
                short = t_cli < 0.1
                verdict = "short run, no target" if short else \
                    "ok" if ok else f"OVER target {target}" if moving else "NOT MOVING"
                if not ok and not short:
                    self.failures.append(name)
                gap = max(int(r["longest_gap_ms"]) for r in runs)
                print(f"{name:<34} window  {t_ui:8.3f} s | trelmox-cli {t_cli:8.3f} s | "
                      f"ratio {ratio:6.2f}  status texts {runs[0]['statuses']:>4}, picture "
                      f"changes {runs[0]['picture_changes']:>4}, longest gap {gap} ms  "
                      f"{verdict}", flush=True)
                self.results.append((name, t_ui, 0, t_cli, 0, ratio))
        # Halt pressed a third of the way into the largest Long run must end it within 0.2 s.
        lines = self.args.ui_sizes[-1]
        new, old = self.text_pair(lines)
        t_cli, _ = timed(self.trelmox("Long", new, old), 1)
        halts = [float(self.ui_run("--halt-after", f"{t_cli / 3:.3f}", "Long", new, old)
                       ["halt_seconds"]) for _ in range(self.args.repeats)]
        worst = max(halts)
        ok = 0 <= worst <= 0.2 and min(halts) >= 0
        if not ok:
            self.failures.append("9 window Halt")
        print(f"9 window Halt during {lines} lines Long: answered within {worst:.3f} s "
              f"(target 0.2 s)  {'ok' if ok else 'OVER'}", flush=True)

    def case12(self):
        small, large = self.args.lines, self.args.big_lines
        t_small, _ = timed(self.trelmox("Delta", *self.text_pair(small)), self.args.repeats)
        new, old = self.text_pair(large)
        t_large, m_large = timed(self.trelmox("Delta", new, old), self.args.repeats)
        size_ratio = large / small
        time_ratio = t_large / t_small if t_small > 0 else float("inf")
        verdict = "ok" if time_ratio <= 1.3 * size_ratio else "OVER 1.3x linear"
        if m_large > 64 * 1024:
            verdict += " MEMORY over 64 MB"
        if verdict != "ok":
            self.failures.append(f"12 {large} lines")
        print(f"12 text {large} lines Delta        trelmox {t_large:8.3f} s "
              f"{m_large / 1024:8.1f} MB | {small} lines {t_small:8.3f} s | size x{size_ratio:.0f}, "
              f"time x{time_ratio:.2f}  {verdict}", flush=True)
        os.remove(new)
        os.remove(old)

    def case14(self):
        """Fmvl on lines drawn from 50 log and CSV texts: at 300,000 lines at most 1 s, at
        16,000 lines at most 3 x the same run without Fmvl."""
        for lines, goal in ((16000, None), (20000 if self.args.quick else 300000, 1.0)):
            new, old = self.path(f"records{lines}_new.txt"), self.path(f"records{lines}_old.txt")
            gen_inputs.write_records_pair(new, old, lines, self.args.seed)
            plain = ("trelmox no Fmvl", self.trelmox("Delta", new, old))
            peers = [plain, ("diff", ["diff", old, new]),
                     *self.git_diffs(old, new, "", "histogram", "patience")]
            if goal is None:
                self.side_by_side(f"14 {lines} lines of 50 texts Fmvl",
                                  self.trelmox("Delta", new, old, "-o", "Fmvl"), peers,
                                  ratio_to="trelmox no Fmvl", target=3.0)
            else:
                self.side_by_side(f"14 {lines} lines of 50 texts Fmvl",
                                  self.trelmox("Delta", new, old, "-o", "Fmvl"), peers,
                                  seconds_target=goal)
            os.remove(new)
            os.remove(old)

    def lodash(self):
        """lodash.js of the two lodash releases (new, old), or None when npm cannot get them."""
        if shutil.which("npm") is None or shutil.which("tar") is None:
            return None
        roots = [self.npm_package(p) for p in self.args.lodash]
        if None in roots:
            return None
        files = [os.path.join(r, "lodash.js") for r in roots]
        return files if all(os.path.exists(f) for f in files) else None

    def case15(self):
        """Fmvl on the first 7,990 lines of lodash.js against the same lines shuffled."""
        files = self.lodash()
        if files is None:
            print("15 lodash.js shuffled Fmvl: skipped (npm cannot get lodash)")
            return
        new, old = self.path("lodash_shuffled_new.js"), self.path("lodash_shuffled_old.js")
        gen_inputs.write_shuffled_file_pair(new, old, files[0], 7990, self.args.seed)
        self.side_by_side("15 lodash.js 7990 lines shuffled Fmvl",
                          self.trelmox("Delta", new, old, "-o", "Fmvl"),
                          [("diff", ["diff", old, new]), *self.git_diffs(old, new, "histogram")],
                          seconds_target=0.5)

    def case16(self):
        """1,000,000 lines of indented code-like text, ~0.9 % of lines starting a change."""
        lines = self.args.lines
        new, old = self.path(f"code{lines}_new.txt"), self.path(f"code{lines}_old.txt")
        gen_inputs.write_code_pair(new, old, lines, self.args.seed)
        self.side_by_side(f"16 code-like {lines} lines Delta", self.trelmox("Delta", new, old),
                          [("diff", ["diff", old, new]),
                           *self.git_diffs(old, new, "", "histogram", "patience")],
                          target=0.25, mem_target_mb=64)
        os.remove(new)
        os.remove(old)

    def case17(self):
        """A small file with few changes: lodash.js 4.17.21 against 4.17.20, Delta against diff
        and --format unified against diff -u, each at most 1.0."""
        files = self.lodash()
        if files is None:
            print("17 lodash.js: skipped (npm cannot get lodash)")
            return
        new, old = files
        saved = self.args.repeats
        self.args.repeats = max(saved, 41)
        try:
            self.side_by_side("17 lodash.js 4.17.21/20 Delta", self.trelmox("Delta", new, old),
                              [("diff", ["diff", old, new]), ("cmp", ["cmp", old, new]),
                               *self.git_diffs(old, new, "", "histogram")], target=1.0)
            self.side_by_side("17 lodash.js unified",
                              [self.cli, "-q", "--format", "unified", new, old],
                              [("diff -u", ["diff", "-u", old, new]),
                               *self.git_diffs(old, new, "")], target=1.0)
        finally:
            self.args.repeats = saved

    def case18(self):
        """A copy of /usr/include, 5 % of its files changed in one line, -r Ovsum on one worker,
        at most diff -rq's time; --brief on all cores beside it."""
        source = "/usr/include"
        new, old = self.path("inc_new"), self.path("inc_old")
        files = gen_inputs.write_tree_copy(source, new, old, 5.0, self.args.seed)
        self.side_by_side(f"18 /usr/include {files} files -j 1",
                          self.trelmox("Ovsum", new, old, "-r", "-j", "1"),
                          [("diff -rq", ["diff", "-rq", old, new]),
                           ("brief -j 1", [self.cli, "--brief", "-r", "-j", "1", new, old]),
                           ("brief", [self.cli, "--brief", "-r", new, old])], target=1.0)
        shutil.rmtree(new)
        shutil.rmtree(old)

    def case19(self):
        """100,000 small pairs, 5 % changed, on every core: peak at most 64 MB."""
        files = 3000 if self.args.quick else 100000
        new, old = self.path("many_new"), self.path("many_old")
        gen_inputs.write_dirs(new, old, files, 5.0, self.args.seed)
        jobs = str(os.cpu_count() or 1)
        self.side_by_side(f"19 dirs {files} files -j {jobs}",
                          self.trelmox("Ovsum", new, old, "-t", "2", "-j", jobs),
                          [("diff -rq", ["diff", "-rq", old, new]),
                           ("brief", [self.cli, "--brief", new, old])], mem_target_mb=64)
        shutil.rmtree(new)
        shutil.rmtree(old)

    def typescript(self):
        if shutil.which("npm") is None or shutil.which("tar") is None:
            return None
        roots = [self.npm_package(p) for p in self.args.npm]
        return None if None in roots else roots

    def case20(self):
        """Which files of two typescript releases differ: --brief at most diff -rq's time."""
        roots = self.typescript()
        if roots is None:
            print("20 typescript releases: skipped (npm cannot get typescript)")
            return
        new, old = roots
        saved = self.args.repeats
        self.args.repeats = max(saved, 41)  # a few milliseconds each: many rounds
        try:
            self.side_by_side("20 typescript releases --brief",
                              [self.cli, "--brief", "-r", new, old],
                              [("diff -rq", ["diff", "-rq", old, new]),
                               ("Ovsum", self.trelmox("Ovsum", new, old, "-r"))], target=1.0)
        finally:
            self.args.repeats = saved

    def case21(self):
        """--html on typescript.js: at most 30 % over the listing alone."""
        roots = self.typescript()
        if roots is None:
            print("21 typescript.js --html: skipped (npm cannot get typescript)")
            return
        new, old = (os.path.join(r, "lib", "typescript.js") for r in roots)
        html = self.path("typescript.html")
        self.side_by_side("21 typescript.js Chng --html",
                          self.trelmox("Chng", new, old, "--html", html),
                          [("listing alone", self.trelmox("Chng", new, old)),
                           ("diff", ["diff", old, new])], target=1.3)
        self.side_by_side("21 typescript.js Long --html",
                          self.trelmox("Long", new, old, "--html", html),
                          [("listing alone", self.trelmox("Long", new, old))])

    def case22(self):
        """Memory of two hard shapes: 7,998 identical 2,000-character lines and one other, and
        --format unified on one 40 MB line; at most 64 MB each."""
        new, old = self.path("wide_new.txt"), self.path("wide_old.txt")
        gen_inputs.write_identical_lines_pair(new, old, 7999, 2000, self.args.seed)
        self.side_by_side("22 7998 identical 2000-char lines", self.trelmox("Chng", new, old),
                          [("diff", ["diff", old, new])], mem_target_mb=64)
        gen_inputs.write_huge_line_pair(new, old, 40_000_000, self.args.seed)
        self.side_by_side("22 one 40 MB line unified",
                          [self.cli, "-q", "--format", "unified", new, old],
                          [("diff -u", ["diff", "-u", old, new])], mem_target_mb=64)
        os.remove(new)
        os.remove(old)

    # The option sets each shape of case 23 runs under, against one diff and one git run.
    SHAPE_OPTIONS = (
        ("plain", []),
        ("Fmvl", ["-o", "Fmvl"]),
        ("Fmvl Icas", ["-o", "Fmvl,Icas"]),
        ("Fmvl Rovr", ["-o", "Fmvl,Rovr"]),
        ("Fmvl Xdpl", ["-o", "Fmvl,Xdpl"]),
        ("Fmvl Lorl", ["-o", "Fmvl,Lorl"]),
        ("Fmvl Ccol", ["-o", "Fmvl,Ccol", "--ccol-new", "1:40", "--ccol-old", "1:40"]),
        ("Fmvl Dcpp", ["-o", "Fmvl", "--dp", "Dcpp"]),
    )

    def case23(self):
        """Shapes users bring that the other cases do not hold: logs of a dozen lines, tables
        whose rows repeat, two or three values taking turns, long runs of one line, one block
        repeated (each edited at about 1 % of its lines), and the system's headers with 3 % of
        their functions moved. Each size under every option set of SHAPE_OPTIONS, in alternating rounds
        with diff and git diff --histogram: at most diff's time, and growing at most 1.3 x as
        fast as the lines from the smallest size to the largest."""
        sizes = self.args.shape_sizes
        shapes = [*gen_inputs.REPETITIVE_SHAPES, "moved-code"]
        for shape in self.args.shape or shapes:
            first = {}
            for lines in sizes:
                new, old = self.path(f"{shape}{lines}_new.txt"), self.path(f"{shape}{lines}_old.txt")
                if shape == "moved-code":
                    gen_inputs.write_moved_code_pair(new, old, lines, self.args.seed)
                else:
                    gen_inputs.write_repetitive_pair(new, old, shape, lines, self.args.seed)
                commands = [(label, self.trelmox("Delta", new, old, *extra))
                            for label, extra in self.SHAPE_OPTIONS]
                commands += [("diff", ["diff", old, new]),
                             *self.git_diffs(old, new, "histogram")]
                t, _ = self.rounds(commands)
                print(f"23 {shape} {lines} lines: diff {t['diff']:.4f} s, git histogram "
                      f"{t['git histogram']:.4f} s", flush=True)
                for label, _ in self.SHAPE_OPTIONS:
                    ratio = t[label] / t["diff"] if t["diff"] > 0 else float("inf")
                    verdict = "ok" if ratio <= 1.0 else "OVER diff"
                    if label in first:
                        base_lines, base_time = first[label]
                        growth = (t[label] / base_time) / (lines / base_lines)
                        if growth > 1.3:
                            verdict += f" GROWS {growth:.1f} x linear"
                    else:
                        first[label] = (lines, t[label])
                    if verdict != "ok":
                        self.failures.append(f"23 {shape} {lines} {label}")
                    print(f"   {label:<10} trelmox {t[label]:8.4f} s | ratio to diff {ratio:6.2f}"
                          f" | to git histogram {t[label] / t['git histogram']:6.2f}  {verdict}",
                          flush=True)
                os.remove(new)
                os.remove(old)

    def case24(self):
        """Pairs whose listing is mostly changed lines (bench/gen_inputs.py CHANGED_SHAPES), in
        every listing form and the unified diff, against diff and diff -u in alternating rounds:
        the listing's own cost per line, which pairs of few changes never reach. At most diff's
        time."""
        lines = self.args.changed_lines
        for shape in gen_inputs.CHANGED_SHAPES:
            new, old = self.path(f"{shape}_new.txt"), self.path(f"{shape}_old.txt")
            gen_inputs.write_changed_pair(new, old, shape, lines, self.args.seed)
            commands = [(listing, self.trelmox(listing, new, old))
                        for listing in ("Chng", "Delta", "Long")]
            commands += [("unified", [self.cli, "-q", "--format", "unified", "--report",
                                      "/dev/null", new, old]),
                         ("diff", ["diff", old, new]), ("diff -u", ["diff", "-u", old, new])]
            t, _ = self.rounds(commands)
            print(f"24 {shape} {lines} lines: diff {t['diff']:.4f} s, diff -u {t['diff -u']:.4f} s",
                  flush=True)
            for label in ("Chng", "Delta", "Long", "unified"):
                peer = "diff -u" if label == "unified" else "diff"
                ratio = t[label] / t[peer] if t[peer] > 0 else float("inf")
                verdict = "ok" if ratio <= 1.0 else f"OVER {peer}"
                if verdict != "ok":
                    self.failures.append(f"24 {shape} {label}")
                print(f"   {label:<8} trelmox {t[label]:8.4f} s | ratio to {peer} {ratio:6.2f}  "
                      f"{verdict}", flush=True)
            os.remove(new)
            os.remove(old)

    FEW_TEXT_OPTIONS = (("Fmvl", []), ("Fmvl Icas", ["-o", "Icas"]),
                        ("Fmvl Rovr", ["-o", "Rovr"]), ("Fmvl Dcpp", ["--dp", "Dcpp"]))

    def case25(self):
        """Fmvl on one window of lines drawn from a few texts on both sides (2 to 16 texts,
        2,000 to 7,990 lines; every class has hundreds or thousands of free members), plain and
        with Icas, Rovr and Dcpp, in alternating rounds with the same run without Fmvl and diff
        (and the trelmox-cli of --before, if given): at most 3 x the run without Fmvl and at
        most diff's time."""
        sizes = (2000,) if self.args.quick else (2000, 4000, 7990)
        for distinct in (2, 3, 4, 8, 16):
            for lines in sizes:
                new, old = self.path(f"few{distinct}_new.txt"), self.path(f"few{distinct}_old.txt")
                gen_inputs.write_few_distinct_pair(new, old, lines, self.args.seed, distinct)
                for label, extra in self.FEW_TEXT_OPTIONS:
                    moved = [*extra[:-1], extra[-1] + ",Fmvl"] if extra[:1] == ["-o"] \
                        else ["-o", "Fmvl", *extra]
                    commands = [("trelmox", self.trelmox("Delta", new, old, *moved)),
                                ("no Fmvl", self.trelmox("Delta", new, old, *extra)),
                                ("diff", ["diff", old, new])]
                    if self.args.before:
                        commands.append(("before", [self.args.before, *commands[0][1][1:]]))
                    t, _ = self.rounds(commands)
                    own, diff = t["trelmox"] / t["no Fmvl"], t["trelmox"] / t["diff"]
                    verdict = "ok" if own <= 3.0 and diff <= 1.0 else "OVER"
                    if verdict != "ok":
                        self.failures.append(f"25 {distinct} texts {lines} {label}")
                    before = f", before {t['before'] * 1000:7.1f}" if self.args.before else ""
                    print(f"25 {distinct:2} texts {lines:5} lines {label:<9}: trelmox "
                          f"{t['trelmox'] * 1000:6.1f} ms, no Fmvl {t['no Fmvl'] * 1000:5.1f}, "
                          f"diff {t['diff'] * 1000:6.1f}{before} | {own:4.2f} x no Fmvl, "
                          f"{diff:4.2f} x diff  {verdict}", flush=True)
                os.remove(new)
                os.remove(old)

    def run(self):
        cases = {1: self.case1, 2: self.case2, 3: self.case3, 4: self.case4, 5: self.case5,
                 6: self.case6, 7: self.growth, 8: self.case8,
                 9: self.case9, 10: self.case10, 11: self.case11, 12: self.case12,
                 13: self.case13, 14: self.case14, 15: self.case15, 16: self.case16,
                 17: self.case17, 18: self.case18, 19: self.case19, 20: self.case20,
                 21: self.case21, 22: self.case22,
                 23: self.case23, 24: self.case24, 25: self.case25}
        chosen = self.args.case or sorted(cases)
        print(f"inputs under {self.work} (seed {self.args.seed}), median of "
              f"{self.args.repeats} runs after one warm-up", flush=True)
        try:
            for n in chosen:
                try:
                    cases[n]()
                except RuntimeError as e:
                    print(f"case {n}: FAILED: {e}", flush=True)
                    self.failures.append(f"case {n}")
        finally:
            if not self.args.keep:
                shutil.rmtree(self.work, ignore_errors=True)
        if self.failures:
            print("not within target: " + ", ".join(self.failures))
        return 1 if self.failures else 0


def default_tree():
    """Qt 6's headers where Debian installs them, else the whole of /usr/include."""
    qt = "/usr/include/x86_64-linux-gnu/qt6"
    return qt if os.path.isdir(qt) else "/usr/include"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cli", required=True, help="the trelmox-cli binary")
    parser.add_argument("--before", help="case 25: a trelmox-cli to time in the same rounds (the "
                                         "code before a change)")
    parser.add_argument("--ui-bench", help="the ui_bench binary (case 9, the desktop program)")
    parser.add_argument("--case", type=int, action="append",
                        help="run only this case (1-6, 7 the growth check, 8 memory, 9 the "
                             "desktop program, 10 hard inputs, 11 small files, 12 the 16M-line "
                             "pair, 13 a real source tree, 14 to 22 the shapes of "
                             "the speed table in README.md, 23 repetitive and real-code shapes, "
                             "24 mostly changed lines, 25 a few texts with Fmvl); may repeat")
    parser.add_argument("--quick", action="store_true", help="small sizes, for a smoke run")
    parser.add_argument("--repeats", type=int)
    parser.add_argument("--lines", type=int)
    parser.add_argument("--binary-size", type=int, help="bytes of each binary file (1 GiB)")
    parser.add_argument("--files", type=int)
    parser.add_argument("--short-lines", type=int, help="lines of each file of case 8")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--tmp", default=None, help="where the inputs are generated")
    parser.add_argument("--keep", action="store_true", help="keep the generated inputs")
    parser.add_argument("--npm", nargs=2, metavar=("NEW", "OLD"),
                        default=["typescript@5.4.5", "typescript@5.3.3"],
                        help="the two package versions of cases 6, 10, 20 and 21")
    parser.add_argument("--lodash", nargs=2, metavar=("NEW", "OLD"),
                        default=["lodash@4.17.21", "lodash@4.17.20"],
                        help="the two package versions of cases 15 and 17")
    parser.add_argument("--tree", default=default_tree(),
                        help="the source tree case 13 copies (a header tree of the system)")
    parser.add_argument("--shape", action="append", help="case 23: only this shape (log, csv, "
                        "alternating, runs, blocks, moved-code); may repeat")
    parser.add_argument("--changed-lines", type=int, default=200000,
                        help="case 24: the new file's lines")
    parser.add_argument("--shape-sizes", type=int, nargs="+", help="case 23: the sizes in lines")
    parser.add_argument("--dir-flag", dest="dir_flags", action="append", default=None,
                        help="extra trelmox-cli arguments for the directory cases")
    args = parser.parse_args()
    quick = args.quick
    args.repeats = args.repeats or (3 if quick else 5)
    args.lines = args.lines or (20000 if quick else 1000000)
    args.binary_size = args.binary_size or ((16 << 20) if quick else (1 << 30))
    args.files = args.files or (300 if quick else 10000)
    args.short_lines = args.short_lines or (30000 if quick else 300000)
    args.growth_sizes = [10000, 40000] if quick else [100000, 1000000, 4000000]
    args.big_lines = 16 * args.lines
    args.ui_sizes = [20000, 100000] if quick else [500000, 2000000]
    args.shape_sizes = args.shape_sizes or ([4000, 16000] if quick else [16000, 100000, 300000])
    if args.dir_flags is None:
        args.dir_flags = ["-t", "2"]
    return Bench(args).run()


if __name__ == "__main__":
    sys.exit(main())
