#!/usr/bin/env python3
"""The checked build of a real program's catalogue beside msgfmt, whole
processes: the gettext catalogues installed for DOMAIN
(/usr/share/locale/*/LC_MESSAGES/DOMAIN.mo, read back with msgunfmt) moved
with the project's commands (a template of every language, a reference
from it, a source per language), then

  - morvelc-attach --reference REF.EN --leave-out-refused of every source
    onto a small host file, beside msgfmt of every PO file, one after
    another (as a build makes them);
  - morvelc-check of the German source (else the first) with its plural
    rule (message 255,255) beside the same source without the rule line.

With --before BUILD-DIR, the same commands of that build run in the same
rounds. The commands run in turn, many rounds; each figure is the median
wall time of its runs, and each ratio the median of the ratios round by
round. Measures and prints; never a test.

    real_build.py BUILD-DIR [--before BUILD-DIR] [--rounds N] DOMAIN...   (e.g. apt gnupg2)"""
import argparse
import glob
import os
import re
import shutil
import statistics
import subprocess
import tempfile
import time


def quiet(argv, **kw):
    return subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw).returncode


def timed(argv):
    start = time.perf_counter()
    quiet(argv)
    return time.perf_counter() - start


def move(build, domain, work):
    """The domain's catalogues as the README moves a program: PO files, REF.EN, NLS/*."""
    pos = []
    os.makedirs(os.path.join(work, "po"))
    for mo in sorted(glob.glob("/usr/share/locale/*/LC_MESSAGES/%s.mo" % domain)):
        po = os.path.join(work, "po", mo.split("/")[4] + ".po")
        if quiet(["msgunfmt", "-o", po, mo]) == 0:
            pos.append(po)
    if not pos:
        return None
    every = os.path.join(work, "all.po")
    quiet(["msgcat", "--use-first", "-o", every] + pos)
    pot = os.path.join(work, "t.pot")
    quiet(["msgfilter", "--keep-header", "-i", every, "-o", pot, "sed", "-e", "d"])
    ref = os.path.join(work, "REF.EN")
    quiet([os.path.join(build, "morvelc-po"), "--ids", os.path.join(work, "ids.txt"), "reference", "-o", ref, pot])
    nls = os.path.join(work, "NLS")
    os.makedirs(nls)
    name = re.sub(r"[^A-Z0-9]", "", domain.upper())[:8] or "PROG"
    for po in pos:
        source = os.path.join(nls, "%s.%s" % (name, os.path.basename(po)[:-3]))
        quiet([os.path.join(build, "morvelc-po"), "--reference", ref, "import", "-o", source, po])
    sources = sorted(glob.glob(os.path.join(nls, "*")))
    host = os.path.join(work, "host")
    with open(host, "wb") as f:
        f.write(b"a host program\n")
    german = [s for s in sources if s.endswith(".de")] or sources[:1]
    ruleless = os.path.join(work, "RULELESS." + german[0].rsplit(".", 1)[1])
    with open(german[0], encoding="utf-8", errors="surrogateescape") as f, \
            open(ruleless, "w", encoding="utf-8", errors="surrogateescape") as out:
        out.writelines(line for line in f if not line.startswith("255,255:"))
    msgfmt = "for f in %s/po/*.po; do msgfmt -o %s/mo \"$f\"; done" % (work, work)
    return {"ref": ref, "sources": sources, "host": host, "pos": pos, "german": german[0], "ruleless": ruleless,
            "msgfmt": ["sh", "-c", msgfmt], "out": os.path.join(work, "attached")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("domains", nargs="+")
    parser.add_argument("--before")
    parser.add_argument("--rounds", type=int, default=20)
    args = parser.parse_args()
    builds = {"": os.path.abspath(args.build)}
    if args.before:
        builds[" before"] = os.path.abspath(args.before)
    work = tempfile.mkdtemp()
    print("median of %d rounds (ms); ratios the median round by round" % args.rounds)
    for domain in args.domains:
        m = move(builds[""], domain, os.path.join(work, domain))
        if not m:
            print("%s: no installed catalogues" % domain)
            continue
        commands = {"msgfmt": m["msgfmt"]}
        for label, build in builds.items():
            commands["attach" + label] = [os.path.join(build, "morvelc-attach"), "--reference", m["ref"],
                                          "--leave-out-refused", "-o", m["out"], m["host"]] + m["sources"]
            commands["check with rule" + label] = [os.path.join(build, "morvelc-check"), m["ref"], m["german"]]
            commands["check without" + label] = [os.path.join(build, "morvelc-check"), m["ref"], m["ruleless"]]
        times = {name: [] for name in commands}
        for _ in range(2):
            for argv in commands.values():
                timed(argv)
        for _ in range(args.rounds):
            for name, argv in commands.items():
                times[name].append(timed(argv))

        def ratio(a, b):
            return statistics.median(x / y for x, y in zip(times[a], times[b]))

        print("%s: %d languages, %d sources" % (domain, len(m["pos"]), len(m["sources"])))
        for name in commands:
            print("  %-22s %9.2f" % (name, statistics.median(times[name]) * 1000))
        for label in builds:
            print("  attach%s / msgfmt %22.2f" % (label, ratio("attach" + label, "msgfmt")))
            print("  check with rule / without%s %13.2f" % (label, ratio("check with rule" + label, "check without" + label)))
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
