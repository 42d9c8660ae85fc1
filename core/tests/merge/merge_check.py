#!/usr/bin/python3
"""Checks what a merged file keeps of the navigation of the files merged,
read from qpdf --json: outline items (depth, title, target page), named
destinations (name, target page), the label of every page, and the links
of every page (internal ones by target page, web ones by address).
Usage: merge_check.py MERGED PART...
The merged file must hold each part's outline after the one before, its
links and destinations pointing at the same pages shifted by the pages
before it, and its page labels (a part without labels is numbered by where
its pages stand in the merged file). A name an earlier part uses gets the
part's place (from 1) after a dash. Prints the summaries; exits 1 on any
difference."""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "redact"))
from navigation_check import Doc, text  # noqa: E402


def roman(n):
    out = ""
    for value, digits in ((1000, "m"), (900, "cm"), (500, "d"), (400, "cd"), (100, "c"), (90, "xc"),
                          (50, "l"), (40, "xl"), (10, "x"), (9, "ix"), (5, "v"), (4, "iv"), (1, "i")):
        while n >= value:
            out += digits
            n -= value
    return out


def letters(n):
    return chr(ord("a") + (n - 1) % 26) * ((n - 1) // 26 + 1)


def page_labels(doc, before=0):
    """The label of every page, as a viewer shows it; a file without labels
    shows the page's place, counting `before` pages ahead of it."""
    ranges = sorted((r["index"], r["label"]) for r in doc.labels or [])
    out = []
    for page in range(len(doc.pages)):
        start, label = max(((i, l) for i, l in ranges if i <= page), default=(None, None), key=lambda r: r[0])
        if start is None:
            out.append(str(before + page + 1))
            continue
        n = label.get("/St", 1) + page - start
        style = {"/D": str(n), "/r": roman(n), "/R": roman(n).upper(), "/a": letters(n),
                 "/A": letters(n).upper()}.get(label.get("/S"), "")
        out.append(text(label.get("/P", "")) + style)
    return out


def shifted(target, by):
    return target + by if isinstance(target, int) else target


def main():
    merged_path, part_paths = sys.argv[1], sys.argv[2:]
    merged = Doc(merged_path, None)
    expected = {"outlines": [], "dests": [], "labels": [], "links": []}
    taken = set()
    before = 0
    for place, path in enumerate(part_paths, 1):
        part = Doc(path, None)
        expected["outlines"] += [[d, t, shifted(p, before)] for d, t, p in part.outlines()]
        for name, page in part.dests():
            while name in taken:
                name += "-%d" % place
            taken.add(name)
            expected["dests"].append([name, shifted(page, before)])
        expected["labels"] += page_labels(part, before)
        expected["links"] += [[i + before, shifted(t, before)] for i, t in part.links()]
        before += len(part.pages)
    expected["dests"].sort()
    after = {"outlines": merged.outlines(), "dests": merged.dests(), "labels": page_labels(merged),
             "links": merged.links()}
    print("expected:", json.dumps(expected, ensure_ascii=False))
    print("merged:  ", json.dumps(after, ensure_ascii=False))
    problems = [k for k in expected if expected[k] != after[k]]
    if not expected["outlines"] or not expected["dests"] or not expected["links"]:
        problems.append("the parts have no navigation to compare")
    for k in problems:
        print("differs:", k)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
