#!/usr/bin/env python3
"""Seeded synthetic catalogues in three equivalent forms.

For each language it writes the same messages (set, number, text) as
  ours/PROG.<code>    a message source of this project,
  gencat/<code>.msg   a POSIX message catalogue source for gencat,
  po/<code>.po        a gettext catalogue for msgfmt, keyed by "set,number".
Texts are 10 to 120 bytes of printable ASCII with a few escapes (newline,
tab, backslash), never starting or ending with a blank, newline or tab.

  generate.py OUT --languages N --messages M [--seed S]
"""
import argparse
import os
import random

WORDS = ("file", "cannot", "open", "the", "value", "of", "is", "not", "found", "error", "done",
         "writing", "reading", "option", "unknown", "bytes", "copied", "to", "from", "directory")


def code_of(index):
    return chr(ord("A") + index // 26) + chr(ord("A") + index % 26)


def make_text(rng):
    length = rng.randint(10, 120)
    parts, size = [], 0
    while size < length:
        roll = rng.random()
        if roll < 0.03:
            piece = "\n"
        elif roll < 0.05:
            piece = "\t"
        elif roll < 0.06:
            piece = "\\"
        else:
            piece = rng.choice(WORDS) + rng.choice((" ", " ", " ", ", ", ": ", "-", "."))
        parts.append(piece)
        size += len(piece)
    text = "".join(parts)[:length].strip(" \n\t")
    return text if len(text) >= 10 else text + "x" * (10 - len(text))


def escaped(text, newline="\\n", tab="\\t", backslash="\\\\", quote='"'):
    return (text.replace("\\", backslash).replace("\n", newline).replace("\t", tab)
            .replace('"', quote))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--languages", type=int, required=True)
    parser.add_argument("--messages", type=int, required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--only-ours", action="store_true", help="write message sources only")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    for form in ("ours", "gencat", "po"):
        os.makedirs(os.path.join(args.out, form), exist_ok=True)
    for language in range(args.languages):
        code = code_of(language)
        ours = open(os.path.join(args.out, "ours", "PROG." + code), "w", newline="\n")
        gencat = None if args.only_ours else open(os.path.join(args.out, "gencat", code + ".msg"), "w")
        po = None if args.only_ours else open(os.path.join(args.out, "po", code + ".po"), "w")
        if po:
            po.write('msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\n')
        current_set = None
        for i in range(args.messages):
            set_number, number = 1 + i // 250, 1 + i % 250
            text = make_text(rng)
            ours.write("%d,%d:%s\n" % (set_number, number, escaped(text, quote='"')))
            if gencat:
                if set_number != current_set:
                    gencat.write("$set %d\n" % set_number)
                    current_set = set_number
                gencat.write("%d %s\n" % (number, escaped(text, quote='"')))
            if po:
                po.write('msgid "%d,%d"\nmsgstr "%s"\n\n' % (set_number, number, escaped(text, quote='\\"')))
        for f in (ours, gencat, po):
            if f:
                f.close()


if __name__ == "__main__":
    main()
