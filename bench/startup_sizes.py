#!/usr/bin/env python3
"""Start to first lookup, whole processes, on catalogues of 2,000, 6,000,
20,000 and 60,000 German messages (30 to 100 bytes, one %d each): a program
that loads and prints one checked lookup, on the reader with the block read
into its buffer (no stored index: the load builds one), on the reader with
the block mapped and its index stored (morvelc-attach --index), through
catopen/catgets (gencat's catalogue) and through setlocale/gettext
(msgfmt's .mo), and that gettext program itself built on the reader's
gettext interface (its catalogue mapped, its index stored). The programs
run in turn, one after another, many rounds; each figure is the median
wall time of its runs, and each ratio the median of the ratios round by
round, so that a drift of the machine's speed falls on both sides. Measures and prints; never a test.
    startup_sizes.py BUILD-DIR [--rounds N] [--sizes N,N...] [--keep DIR]"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import tempfile
import time


def run_once(argv, env):
    start = time.perf_counter()
    subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=200)
    parser.add_argument("--sizes", default="2000,6000,20000,60000")
    parser.add_argument("--keep", help="make the programs and catalogues in this folder, and leave them there")
    args = parser.parse_args()
    built = os.path.abspath(args.build)
    bench = os.path.join(built, "bench")
    attach = os.path.join(built, "morvelc-attach")
    checker = os.path.join(built, "morvelc-check")
    source_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    work = os.path.abspath(args.keep) if args.keep else tempfile.mkdtemp()
    print("start to first lookup, median of %d runs each (ms); ratios the median round by round" % args.rounds)
    print("%8s %10s %10s %10s %10s %10s %12s %12s %12s %12s %12s" % (
        "messages", "buffer", "mapped", "catgets", "gettext", "interface", "mapped/cat", "mapped/gtx", "buffer/cat",
        "buffer/gtx", "iface/gtx"))
    for count in [int(n) for n in args.sizes.split(",")]:
        rng = random.Random(count)
        d = os.path.join(work, str(count))
        os.makedirs(os.path.join(d, "de", "LC_MESSAGES"))
        english, german = [], []
        for i in range(count):
            length = 30 + rng.randrange(71)
            en, de = "message %d counts %%d " % i, "Meldung %d zählt %%d " % i
            en += "".join(chr(97 + rng.randrange(26)) for _ in range(max(0, length - len(en))))
            de += "".join(chr(97 + rng.randrange(26)) for _ in range(max(0, length - len(de))))
            english.append(en)
            german.append(de)
        with open(os.path.join(d, "SIZED.DE"), "w", encoding="utf-8") as f:
            for i, de in enumerate(german):
                f.write("%d,%d:%s\n" % (i // 256, i % 256, de))
        with open(os.path.join(d, "sized.msg"), "w", encoding="utf-8") as f:
            f.write('$quote "\n')
            for i, de in enumerate(german):
                if i % 256 == 0:
                    f.write("$set %d\n" % (i // 256 + 1))
                f.write('%d "%s"\n' % (i % 256 + 1, de))
        subprocess.run(["gencat", os.path.join(d, "sized.cat"), os.path.join(d, "sized.msg")], check=True,
                       env=dict(os.environ, LC_ALL="C.UTF-8"))
        with open(os.path.join(d, "sized.po"), "w", encoding="utf-8") as f:
            f.write('msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\n')
            for en, de in zip(english, german):
                f.write('msgid "%s"\nmsgstr "%s"\n\n' % (en, de))
        subprocess.run(["msgfmt", "-o", os.path.join(d, "de", "LC_MESSAGES", "sized.mo"), os.path.join(d, "sized.po")],
                       check=True)
        # The gettext program itself on the reader's gettext interface: its
        # table of msgids made by morvelc-check --texts, compiled in, the
        # catalogue attached with its index.
        with open(os.path.join(d, "SIZED.EN"), "w", encoding="utf-8") as f:
            for i, en in enumerate(english):
                f.write("%d,%d:%s\n" % (i // 256, i % 256, en))
        texts = os.path.join(d, "texts.c")
        subprocess.run([checker, "--texts", texts, os.path.join(d, "SIZED.EN")], check=True, stdout=subprocess.DEVNULL)
        interface_bare = os.path.join(d, "interface.bare")
        subprocess.run(["cc", "-O2", "-Wno-format-security", "-I" + os.path.join(source_dir, "catalogue", "gettext"),
                        "-I" + os.path.join(source_dir, "catalogue"), os.path.join(source_dir, "bench", "startup", "gettext_sized.c"),
                        texts, os.path.join(built, "libmorvelc_gettext.a"), os.path.join(built, "libmorvelc_nls.a"),
                        "-o", interface_bare], check=True)
        interface = os.path.join(d, "interface")
        subprocess.run([attach, "--index", "-o", interface, interface_bare, os.path.join(d, "SIZED.DE")], check=True)
        source = os.path.join(d, "SIZED.DE")
        buffered, mapped = os.path.join(d, "buffered"), os.path.join(d, "mapped")
        subprocess.run([attach, "-o", buffered, os.path.join(bench, "startup_sized"), source], check=True)
        subprocess.run([attach, "--index", "-o", mapped, os.path.join(bench, "startup_sized_mapped"), source], check=True)
        k = count // 2
        ident = "%d" % ((k // 256) << 8 | (k % 256))
        base = {"PATH": "/usr/bin:/bin"}
        programs = {
            "buffer": ([buffered, ident, english[k]], dict(base, LANG="de_DE.UTF-8")),
            "mapped": ([mapped, ident, english[k]], dict(base, LANG="de_DE.UTF-8")),
            "catgets": ([os.path.join(bench, "startup_catgets_sized"), str(k // 256 + 1), str(k % 256 + 1), english[k]],
                        dict(base, LANG="de_DE.UTF-8", NLSPATH=os.path.join(d, "%N.cat"))),
            "gettext": ([os.path.join(bench, "startup_gettext_sized"), d, english[k]],
                        dict(base, LC_ALL="C.UTF-8", LANGUAGE="de")),
            "interface": ([interface, d, english[k]], dict(base, LANG="de_DE.UTF-8")),
        }
        # Each says the German message, or the figures mean nothing.
        for name, (argv, env) in programs.items():
            said = subprocess.run(argv, env=env, capture_output=True, check=True).stdout.decode()
            if not said.startswith("Meldung %d " % k):
                raise SystemExit("%s printed %r" % (name, said))
        times = {name: [] for name in programs}
        for _ in range(5):  # warm the page cache
            for argv, env in programs.values():
                run_once(argv, env)
        for _ in range(args.rounds):
            for name, (argv, env) in programs.items():
                times[name].append(run_once(argv, env))
        median = {name: statistics.median(t) * 1000 for name, t in times.items()}

        def ratio(a, b):
            return statistics.median(x / y for x, y in zip(times[a], times[b]))

        print("%8d %10.3f %10.3f %10.3f %10.3f %10.3f %12.2f %12.2f %12.2f %12.2f %12.2f" % (
            count, median["buffer"], median["mapped"], median["catgets"], median["gettext"], median["interface"],
            ratio("mapped", "catgets"), ratio("mapped", "gettext"), ratio("buffer", "catgets"), ratio("buffer", "gettext"),
            ratio("interface", "gettext")))
    if not args.keep:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
