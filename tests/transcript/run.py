#!/usr/bin/env python3
"""Runs the command-line sessions kept beside this script and compares what
the programs print with what the sessions say they print.

A session (NAME.t) is prose, commands and their output. A command is
indented by two blanks and begins with "$ " ("> " continues it); the lines
indented by two blanks below it are what it prints, standard output and
standard error together, with "[N]" for an exit status other than 0 and
" (no-eol)" behind a last line that has no newline. Everything else is
prose, kept as it stands.

Each session runs in a fresh directory of its own, in one shell, with an
environment that holds only PATH (the programs under test by name, then
/usr/bin and /bin), HOME (the session's directory), SOURCE (the source
tree, for copying its files in) and SOURCE_DATE_EPOCH (the date the PO
files' headers give, the same on every run): the same for every user,
wherever the programs live.

  run.py --program NAME=PATH ... --source DIR [--update] SESSION.t ...
  run.py --build build [--update]      (the programs of a build folder, every session)

Exit status 0 when every session printed what it says; else 1, with the
difference shown. With --update, each session is written anew with what
its commands printed.
"""
import argparse
import difflib
import os
import shutil
import subprocess
import sys
import tempfile

MARK = "@@ end of a command @@"


def parse(lines):
    """The session as a list of parts: ("prose", line), ("command", [lines])
    and ("output", [lines])."""
    parts = []
    for line in lines:
        if line.startswith("  $ "):
            parts.append(("command", [line[4:]]))
        elif line.startswith("  > ") and parts and parts[-1][0] == "command":
            parts[-1][1].append(line[4:])
        elif line.startswith("  "):
            if parts and parts[-1][0] in ("command", "output"):
                if parts[-1][0] == "command":
                    parts.append(("output", []))
                parts[-1][1].append(line)
            else:
                parts.append(("prose", line))
        else:
            parts.append(("prose", line))
    return parts


def run(parts, programs, source):
    """What each command printed: a list of (text, status), in order."""
    commands = [p[1] for p in parts if p[0] == "command"]
    script = "".join("\n".join(lines) + "\nprintf '\\n%s %d\\n' '" + MARK + "' \"$?\"\n" for lines in commands)
    home = tempfile.mkdtemp(prefix="morvelc-session-")
    binaries = tempfile.mkdtemp(prefix="morvelc-programs-")
    try:
        for name, path in programs.items():
            os.symlink(path, os.path.join(binaries, name))
        env = {"PATH": binaries + ":/usr/bin:/bin", "HOME": home, "SOURCE": source,
               "SOURCE_DATE_EPOCH": "1798156800"}
        done = subprocess.run(["/bin/bash", "--norc", "--noprofile", "-c", script], cwd=home, env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
        out = done.stdout.decode("utf-8", "backslashreplace")
    finally:
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(binaries, ignore_errors=True)
    results = []
    rest = out
    for _ in commands:
        at = rest.find("\n" + MARK + " ")
        if at < 0:
            results.append((rest, None))
            rest = ""
            continue
        text = rest[:at]
        end = rest.find("\n", at + 1 + len(MARK) + 1)
        status = int(rest[at + 1 + len(MARK) + 1 : end])
        results.append((text, status))
        rest = rest[end + 1 :]
    return results


def written(parts, results):
    """The session with each command's output as it was printed."""
    lines, at = [], 0
    for kind, value in parts:
        if kind == "prose":
            lines.append(value)
        elif kind == "command":
            lines.append("  $ " + value[0])
            lines.extend("  > " + more for more in value[1:])
            text, status = results[at]
            at += 1
            if text:
                shown = text.split("\n")
                eol = shown[-1] == ""
                if eol:
                    shown.pop()
                lines.extend("  " + line for line in shown)
                if not eol:
                    lines[-1] += " (no-eol)"
            if status is None:
                lines.append("  [the session ended here]")
            elif status:
                lines.append("  [%d]" % status)
    return lines


def main():
    parser = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--program", action="append", default=[])
    parser.add_argument("--build")
    parser.add_argument("--source", default=os.path.dirname(os.path.dirname(here)))
    parser.add_argument("--update", action="store_true")
    parser.add_argument("sessions", nargs="*")
    args = parser.parse_args()
    programs = dict(p.split("=", 1) for p in args.program)
    if args.build:
        build = os.path.abspath(args.build)
        for name in ("morvelc", "morvelc-check", "morvelc-attach", "morvelc-po"):
            programs.setdefault(name, os.path.join(build, name))
        programs.setdefault("hello", os.path.join(build, "examples", "hello"))
    if not args.sessions:
        args.sessions = sorted(os.path.join(here, n) for n in os.listdir(here) if n.endswith(".t"))
    failed = 0
    for session in args.sessions:
        with open(session, encoding="utf-8", newline="") as f:
            expected = f.read().split("\n")
        if expected and expected[-1] == "":
            expected.pop()
        parts = parse(expected)
        actual = written(parts, run(parts, programs, args.source))
        if args.update:
            with open(session, "w", encoding="utf-8", newline="") as f:
                f.write("\n".join(actual) + "\n")
            continue
        if actual != expected:
            failed += 1
            name = os.path.basename(session)
            sys.stdout.writelines(difflib.unified_diff([l + "\n" for l in expected], [l + "\n" for l in actual],
                                                       name + " (kept)", name + " (printed now)"))
        else:
            print("%s: as kept" % os.path.basename(session))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
