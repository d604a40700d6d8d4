#!/usr/bin/env python3
"""Benchmarks of MORVELC beside cat, gencat and msgfmt, and the cost of
translation at a program's start. A benchmark, not a test: it measures and
prints, and fails only when a tool it needs cannot be run.

  bench.py BUILD_DIR [--runs N] [--gencat-timeout SECONDS]

BUILD_DIR is a build of this project with MORVELC_BENCH on (scripts/bench).
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def sh(command, cwd, env=None, timeout=None):
    """Runs a shell command; returns its wall time in seconds."""
    start = time.perf_counter()
    subprocess.run(command, shell=True, cwd=cwd, env=env, check=True, timeout=timeout,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def median_ms(command, cwd, runs, before=None, timeout=None):
    times = []
    for _ in range(runs):
        if before:
            before()
        times.append(sh(command, cwd, timeout=timeout))
    return statistics.median(times) * 1000


def peak_kb_of(argv, cwd, runs, before=None):
    """Median of the maximum resident set of runs runs (it moves by some 100 KB from run to run)."""
    peaks = []
    for _ in range(runs):
        if before:
            before()
        out = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, cwd=cwd, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE,
                             text=True, check=True)
        peaks.append(int(out.stderr.strip().splitlines()[-1]))
    return statistics.median(peaks)


def instructions(argv, env):
    out = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + argv,
                         env=env, capture_output=True, text=True)
    return int(re.search(r"Collected : (\d+)", out.stderr).group(1))


def inclusive_costs(argv, env, functions, log):
    """Instructions spent in each function, callees included."""
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + log] + argv, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    report = subprocess.run(["callgrind_annotate", "--inclusive=yes", log], capture_output=True, text=True).stdout
    costs = {}
    for function in functions:
        match = re.search(r"^\s*([\d,]+) .*[:?]%s[ (]" % function, report, re.M)
        costs[function] = int(match.group(1).replace(",", "")) if match else None
    return costs


def system_calls(argv, env, log):
    subprocess.run(["strace", "-f", "-c", "-o", log] + argv, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    for line in open(log):
        if line.strip().endswith("total"):
            return int(line.split()[3] if len(line.split()) >= 6 else line.split()[2])
    raise RuntimeError("no strace total")


def reader_calls(argv, env, program, log):
    """System calls from the reader's open of the program's own file to its close."""
    subprocess.run(["strace", "-o", log] + argv, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    lines = open(log).read().splitlines()
    for i, line in enumerate(lines):
        # The reader opens the running image itself.
        if line.startswith("openat(") and ('"%s"' % program in line or '"/proc/self/exe"' in line):
            fd = line.rsplit("=", 1)[1].strip()
            for j in range(i, len(lines)):
                if lines[j].startswith("close(%s)" % fd):
                    return j - i + 1
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--gencat-timeout", type=int, default=120)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    morvelc = os.path.join(build, "morvelc")
    hello = os.path.join(build, "examples", "hello")
    work = tempfile.mkdtemp(prefix="morvelc-bench-")
    runs = args.runs
    print("machine: %d cores; %d runs a command, medians" % (os.cpu_count(), runs))

    generate = os.path.join(HERE, "generate.py")
    subprocess.run([sys.executable, generate, work + "/A", "--languages", "1", "--messages", "60000", "--seed", "1"], check=True)
    subprocess.run([sys.executable, generate, work + "/B", "--languages", "100", "--messages", "2000", "--seed", "2"], check=True)
    subprocess.run([sys.executable, generate, work + "/A10", "--languages", "1", "--messages", "600000", "--seed", "3",
                    "--only-ours"], check=True)

    def fresh_host(workload):
        return lambda: shutil.copy(hello, os.path.join(work, workload, "prog"))

    rows = {}
    for w in ("A", "B"):
        d = os.path.join(work, w)
        os.makedirs(d + "/out", exist_ok=True)
        r = rows[w] = {}
        r["cat sources"] = median_ms("cat ours/* > out/all", d, runs)
        # ATTACH writes a new executable whole and flushes it: its floor is a
        # copy of the host, flushed, beside the cat of the sources.
        r["copy host + cat"] = median_ms("cp prog out/prog && sync out/prog && cat ours/* > out/all", d, runs, fresh_host(w))
        r["morvelc ATTACH"] = median_ms("%s prog ATTACH 'ours/PROG.*'" % morvelc, d, runs, fresh_host(w))
        if w == "A":
            r["msgfmt"] = median_ms("msgfmt -o out/AA.mo po/AA.po", d, runs)
            try:
                r["gencat"] = median_ms("gencat out/AA.cat gencat/AA.msg", d, 1, timeout=args.gencat_timeout)
            except subprocess.TimeoutExpired:
                r["gencat"] = None
        else:
            r["msgfmt"] = median_ms("for f in po/*.po; do msgfmt -o out/$(basename $f .po).mo $f; done", d, runs)
            r["gencat"] = median_ms("for f in gencat/*.msg; do gencat out/$(basename $f .msg).cat $f; done", d, runs)
        fresh_host(w)()
        sh("%s prog ATTACH 'ours/PROG.*'" % morvelc, d)
        os.makedirs(d + "/dump", exist_ok=True)
        r["morvelc INFO"] = median_ms("%s ../prog INFO" % morvelc, d + "/dump", runs)
        r["morvelc DUMP"] = median_ms("%s ../prog DUMP" % morvelc, d + "/dump", runs)
        r["cat of DUMP's bytes"] = median_ms("cat PROG.* > ../out/dumped", d + "/dump", runs)

    def show(value, floor):
        if value is None:
            return "%12s %7s" % ("> %d s" % args.gencat_timeout, "")
        return "%9.1f ms %6.1fx" % (value, value / floor)

    print("\nthroughput (ratio to the cat that moves the same bytes)")
    print("%-22s %19s %19s" % ("", "A: 1 x 60,000", "B: 100 x 2,000"))
    for name in ("cat sources", "copy host + cat", "morvelc ATTACH", "msgfmt", "gencat"):
        print("%-22s %s %s" % (name, show(rows["A"][name], rows["A"]["cat sources"]),
                                show(rows["B"][name], rows["B"]["cat sources"])))
    print("%-22s %19.1fx %18.1fx" % ("ATTACH / copy + cat", rows["A"]["morvelc ATTACH"] / rows["A"]["copy host + cat"],
                                      rows["B"]["morvelc ATTACH"] / rows["B"]["copy host + cat"]))
    print("%-22s %s %s" % ("morvelc INFO", show(rows["A"]["morvelc INFO"], rows["A"]["cat sources"]),
                            show(rows["B"]["morvelc INFO"], rows["B"]["cat sources"])))
    for name in ("cat of DUMP's bytes", "morvelc DUMP"):
        print("%-22s %s %s" % (name, show(rows["A"][name], rows["A"]["cat of DUMP's bytes"]),
                                show(rows["B"][name], rows["B"]["cat of DUMP's bytes"])))

    print("\npeak memory (maximum resident set)")
    memory = {}
    for w in ("A", "A10"):
        d = os.path.join(work, w)
        memory[w, "ATTACH"] = peak_kb_of([morvelc, "prog", "ATTACH", "ours/PROG.*"], d, runs, fresh_host(w))
        os.makedirs(d + "/dump", exist_ok=True)
        memory[w, "DUMP"] = peak_kb_of([morvelc, "../prog", "DUMP"], d + "/dump", runs)
    for verb in ("ATTACH", "DUMP"):
        print("%-8s A: %6.0f KB   A x 10: %6.0f KB   (%+.1f%%)" % (verb, memory["A", verb], memory["A10", verb],
              100.0 * (memory["A10", verb] - memory["A", verb]) / memory["A", verb]))

    print("\nstart-up: the example's four messages (instructions by callgrind, system calls by strace -f)")
    start = os.path.join(work, "start")
    os.makedirs(start + "/de/LC_MESSAGES", exist_ok=True)
    texts = [((1, 1), "hello, world\\n", "hallo, Welt\\n"), ((1, 2), "this program speaks %s\\n", "dieses Programm spricht %s\\n"),
             ((1, 3), "English", "Deutsch"), ((2, 1), "%d apples cost %.2f euros\\n", "%d Äpfel kosten %.2f Euro\\n"),
             ((2, 2), "goodbye, %s!\\n", "auf Wiedersehen, %s!\\n")]
    with open(start + "/hello.msg", "w") as f:
        for set_number in (1, 2):
            f.write("$set %d\n" % set_number)
            for (s, n), _, de in texts:
                if s == set_number:
                    f.write("%d %s\n" % (n, de))
    subprocess.run(["gencat", start + "/hello.cat", start + "/hello.msg"], check=True)
    with open(start + "/de.po", "w") as f:
        f.write('msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\n')
        for _, en, de in texts:
            f.write('msgid "%s"\nmsgstr "%s"\n\n' % (en, de))
    subprocess.run(["msgfmt", "-o", start + "/de/LC_MESSAGES/hello.mo", start + "/de.po"], check=True)
    ours = os.path.join(start, "reader")
    shutil.copy(os.path.join(build, "bench", "startup_reader"), ours)
    bench_dir = os.path.join(build, "bench")
    programs = [
        ("plain printf", [bench_dir + "/startup_plain"], {}, {}),
        ("MORVELC reader", [ours], {"LANG": "de"}, {}),
        ("catopen/catgets", [bench_dir + "/startup_catgets"], {"NLSPATH": start + "/%N.cat"}, {"NLSPATH": start + "/none/%N.cat"}),
        ("setlocale/gettext", [bench_dir + "/startup_gettext", "friend", start], {"LANG": "C.UTF-8", "LANGUAGE": "de"},
         {"LANG": "C.UTF-8"}),
    ]
    log = os.path.join(work, "strace.log")
    figures = {}
    print("%-20s %14s %10s %14s %10s %12s %10s" % ("", "translated", "", "untranslated", "", "translation adds", ""))
    print("%-20s %14s %10s %14s %10s %12s %10s" % ("", "instructions", "calls", "instructions", "calls", "instructions", "calls"))
    for name, argv, translated, untranslated in programs:
        t_i, t_c = instructions(argv, translated), system_calls(argv, translated, log)
        u_i, u_c = instructions(argv, untranslated), system_calls(argv, untranslated, log)
        figures[name] = (t_i, t_c, u_i, u_c)
        print("%-20s %14d %10d %14d %10d %12d %10d" % (name, t_i, t_c, u_i, u_c, t_i - u_i, t_c - u_c))
    plain_i = figures["plain printf"][2]
    calls = reader_calls([ours], {"LANG": "de"}, ours, log)
    print("the reader, open to close, with a language: %s system calls" % calls)
    costs = inclusive_costs([ours], {"LANG": "de"}, ["nls_load_program", "nls_format"], log)
    print("the reader's own instructions: loading %s, the four checked lookups %s" % (
        costs["nls_load_program"], costs["nls_format"]))
    print("over plain printf, translated: MORVELC %+d instructions, catgets %+d, gettext %+d" % (
        figures["MORVELC reader"][0] - plain_i, figures["catopen/catgets"][0] - plain_i,
        figures["setlocale/gettext"][0] - plain_i))

    usage_i, usage_c = instructions([morvelc], {}), system_calls([morvelc], {}, log)
    plain_usage = bench_dir + "/startup_plain_usage"
    p_i, p_c = instructions([plain_usage], {}), system_calls([plain_usage], {}, log)
    print("\nthe tool's banner, greeting and usage: %d instructions, %d system calls; plain printf of the same: "
          "%d, %d (%.2fx, %.2fx)" % (usage_i, usage_c, p_i, p_c, usage_i / p_i, usage_c / p_c))
    # A name through links that lead back ("d -> ." beside "D -> ."): the
    # case-blind search grows with the depth, not with its 2^depth spellings.
    links = os.path.join(work, "links")
    os.makedirs(os.path.join(links, "x"))
    os.symlink(".", os.path.join(links, "x", "d"))
    os.symlink(".", os.path.join(links, "x", "D"))
    shutil.copy(morvelc, os.path.join(links, "x", "prog"))
    for depth in (18, 64):
        name = "x/" + "d/" * depth + "prog"
        print("INFO through %d levels of d and D: %.1f ms" % (
            depth, median_ms("%s %s INFO" % (os.path.abspath(morvelc), name), links, runs)))
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
