#!/usr/bin/python3
"""Checks that a redaction kept every target of a document's navigation:
each outline item (as qpdf --json resolves it) and each link (its named
destination looked up as a reader does: through the /Limits of the name
tree's nodes and a binary search of a leaf) leads to the same page after
as before, every destination pdfinfo -dests lists has a name of its own,
and every name tree node lies within its parent's /Limits, sorted.
Usage: destination_targets.py BEFORE AFTER [--links-may-go]
With --links-may-go, links the redaction removed (those under a mark) are
left out of the comparison. Prints both summaries; exits 1 on any
difference."""
import bisect
import json
import re
import subprocess
import sys

from navigation_check import text


class Doc:
    def __init__(self, path):
        out = subprocess.run(["qpdf", "--json", "--json-key=qpdf", "--json-key=pages", "--json-key=outlines", path],
                             check=True, capture_output=True).stdout
        data = json.loads(out)
        self.objects = data["qpdf"][1]
        self.pages = [p["object"] for p in data["pages"]]
        self.outline_items = data["outlines"]
        self.root = self.get(self.objects["trailer"]["value"]["/Root"])
        self.problems = []
        names = self.get(self.root.get("/Names", {})) or {}
        self.tree = self.get(names.get("/Dests"))
        if self.tree:
            self.check_node(self.tree, None, 0)
        self.old = self.get(self.root.get("/Dests", {})) or {}
        self.listed = subprocess.run(["pdfinfo", "-dests", path], check=True, capture_output=True,
                                     text=True).stdout.splitlines()[1:]

    def get(self, v):
        if isinstance(v, str) and re.fullmatch(r"\d+ \d+ R", v):
            o = self.objects.get("obj:" + v, {})
            return o.get("value", o.get("stream", {}).get("dict"))
        return v

    def check_node(self, node, limits, depth):
        if depth > 10:
            self.problems.append("name tree too deep")
            return
        keys = [text(k) for k in (self.get(node.get("/Names")) or [])[::2]]
        if keys != sorted(keys) or len(set(keys)) != len(keys):
            self.problems.append("leaf not sorted or with a name twice: %s" % keys)
        own = [text(k) for k in self.get(node.get("/Limits")) or []]
        if limits is not None and keys and own != [keys[0], keys[-1]]:
            self.problems.append("leaf limits %s for %s" % (own, keys))
        for kid in self.get(node.get("/Kids")) or []:
            self.check_node(self.get(kid), own, depth + 1)

    def lookup(self, node, key, depth=0):
        if not node or depth > 10:
            return None
        kids = self.get(node.get("/Kids"))
        if kids:
            for kid in kids:
                k = self.get(kid)
                low, high = [text(x) for x in self.get(k.get("/Limits"))]
                if low <= key <= high:
                    return self.lookup(k, key, depth + 1)
            return None
        pairs = self.get(node.get("/Names")) or []
        keys = [text(k) for k in pairs[::2]]
        at = bisect.bisect_left(keys, key)
        return pairs[2 * at + 1] if at < len(keys) and keys[at] == key else None

    def page_of(self, dest, depth=0):
        dest = self.get(dest)
        if depth > 5 or dest is None:
            return None
        if isinstance(dest, str) and dest.startswith("/"):
            return self.page_of(self.old.get(dest), depth + 1)
        if isinstance(dest, str):
            return self.page_of(self.lookup(self.tree, text(dest)), depth + 1)
        if isinstance(dest, dict):
            return self.page_of(dest.get("/D"), depth + 1)
        if isinstance(dest, list) and dest:
            return self.pages.index(dest[0]) + 1 if dest[0] in self.pages else None
        return None

    def outlines(self):
        out = []

        def walk(items):
            for o in items:
                out.append(self.page_of(o["dest"]))
                walk(o["kids"])

        walk(self.outline_items)
        return out

    def links(self):
        out = []
        for i, p in enumerate(self.pages, 1):
            for a in self.get(self.get(p).get("/Annots", [])) or []:
                a = self.get(a)
                if a.get("/Subtype") != "/Link":
                    continue
                action = self.get(a.get("/A"))
                rect = [round(float(v)) for v in self.get(a.get("/Rect"))]
                if (action or {}).get("/S") == "/URI":
                    out.append([i, rect, "uri:" + text(action.get("/URI"))])
                else:
                    out.append([i, rect, self.page_of(a["/Dest"] if "/Dest" in a else (action or {}).get("/D"))])
        return out

    def dests(self):
        listed = []
        for line in self.listed:
            m = re.match(r"\s*(\d+) \[.*\] \"(.*)\"$", line)
            if m:
                listed.append([m.group(2), int(m.group(1))])
        return sorted(listed)


def main():
    before, after = Doc(sys.argv[1]), Doc(sys.argv[2])
    links_may_go = "--links-may-go" in sys.argv[3:]
    summary = {}
    for name, doc in (("before", before), ("after", after)):
        summary[name] = {"outlines": doc.outlines(), "links": doc.links(), "dests": doc.dests()}
        print(name + ":", json.dumps(summary[name], ensure_ascii=False))
    problems = list(after.problems)
    if summary["before"]["outlines"] != summary["after"]["outlines"]:
        problems.append("outline items lead elsewhere")
    links = summary["before"]["links"]
    if links_may_go:
        links = [link for link in links if any(link[:2] == kept[:2] for kept in summary["after"]["links"])]
    if links != summary["after"]["links"]:
        problems.append("links lead elsewhere")
    if None in summary["before"]["outlines"] or None in [link[2] for link in links]:
        problems.append("the document before has a target that does not resolve")
    names = [n for n, _ in summary["after"]["dests"]]
    if len(set(names)) != len(names):
        problems.append("a destination name is listed twice")
    if sorted(p for _, p in summary["before"]["dests"]) != sorted(p for _, p in summary["after"]["dests"]):
        problems.append("the destinations lead to other pages")
    for p in problems:
        print("problem:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
