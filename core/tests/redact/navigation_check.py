#!/usr/bin/python3
"""Compares what a redaction keeps of a document's navigation, read from
qpdf --json: outline items (depth, title, target page), named destinations
(name, target page), page labels, the catalog's page mode and language, and
the links of every page (internal ones by target page, web ones by address).
Usage: navigation_check.py BEFORE AFTER WORD [PASSWORD]
Every outline title and destination name of AFTER must be BEFORE's without
WORD; every target must be the same page; links whose address holds WORD
must be gone. Prints both summaries; exits 1 on any difference."""
import json
import re
import subprocess
import sys


def load(path, password):
    args = ["qpdf", "--json", "--json-key=qpdf", "--json-key=pages", "--json-key=pagelabels"]
    if password:
        args.append("--password=" + password)
    data = json.loads(subprocess.run(args + [path], check=True, capture_output=True).stdout)
    objects = data["qpdf"][1]
    return data, objects


def text(v):
    if isinstance(v, str) and v.startswith("u:"):
        return v[2:]
    if isinstance(v, str) and v.startswith("b:"):
        return bytes.fromhex(v[2:]).decode("latin-1")
    return v


class Doc:
    def __init__(self, path, password):
        data, self.objects = load(path, password)
        self.pages = [p["object"] for p in data["pages"]]
        self.labels = data["pagelabels"]
        self.root = self.get(self.objects["trailer"]["value"]["/Root"])
        self.named = {}
        names = self.get(self.root.get("/Names", {}))
        if isinstance(names, dict) and "/Dests" in names:
            self.flatten(self.get(names["/Dests"]))
        old = self.get(self.root.get("/Dests", {}))
        for k, v in (old or {}).items():
            self.named[k[1:]] = v

    def get(self, v):
        if isinstance(v, str) and re.fullmatch(r"\d+ \d+ R", v):
            o = self.objects.get("obj:" + v, {})
            return o.get("value", o.get("stream", {}).get("dict"))
        return v

    def flatten(self, node):
        pairs = self.get(node.get("/Names", []))
        for i in range(0, len(pairs) - 1, 2):
            self.named[text(pairs[i])] = pairs[i + 1]
        for kid in self.get(node.get("/Kids", [])):
            self.flatten(self.get(kid))

    def page_of(self, dest, depth=0):
        dest = self.get(dest)
        if depth > 5 or dest is None:
            return None
        if isinstance(dest, str) and not re.fullmatch(r"\d+ \d+ R", dest):
            key = dest[1:] if dest.startswith("/") else text(dest)
            return self.page_of(self.named.get(key), depth + 1) if key in self.named else "missing:" + key
        if isinstance(dest, dict):
            return self.page_of(dest.get("/D"), depth + 1)
        if isinstance(dest, list) and dest:
            return self.pages.index(dest[0]) + 1 if dest[0] in self.pages else "not a page"
        return None

    def target(self, item):
        if "/Dest" in item:
            return self.page_of(item["/Dest"])
        action = self.get(item.get("/A"))
        if isinstance(action, dict):
            if action.get("/S") == "/URI":
                return "uri:" + text(action.get("/URI"))
            return self.page_of(action.get("/D"))
        return None

    def outlines(self):
        out = []
        top = self.get(self.root.get("/Outlines"))

        def walk(first, depth):
            item, seen = first, set()
            while item and item not in seen:
                seen.add(item)
                d = self.get(item)
                out.append([depth, text(self.get(d.get("/Title"))), self.target(d)])
                if "/First" in d:
                    walk(d["/First"], depth + 1)
                item = d.get("/Next")

        if isinstance(top, dict) and "/First" in top:
            walk(top["/First"], 0)
        return out

    def dests(self):
        return sorted([name, self.page_of(v)] for name, v in self.named.items())

    def links(self):
        out = []
        for i, p in enumerate(self.pages, 1):
            for a in self.get(self.get(p).get("/Annots", [])) or []:
                a = self.get(a)
                if a.get("/Subtype") == "/Link":
                    out.append([i, self.target(a)])
        return out

    def summary(self):
        return {"outlines": self.outlines(), "dests": self.dests(), "labels": self.labels,
                "links": self.links(), "pagemode": self.root.get("/PageMode"),
                "lang": text(self.root.get("/Lang"))}


def without(s, word):
    if not isinstance(s, str) or word.lower() not in s.lower():
        return s
    return " ".join(re.sub(re.escape(word), "", s, flags=re.I).split())


def main():
    before_path, after_path, word = sys.argv[1:4]
    password = sys.argv[4] if len(sys.argv) > 4 else None
    before = Doc(before_path, password).summary()
    after = Doc(after_path, password).summary()
    print("before:", json.dumps(before, ensure_ascii=False))
    print("after: ", json.dumps(after, ensure_ascii=False))
    expected = dict(before)
    expected["outlines"] = [[d, without(t, word), p] for d, t, p in before["outlines"]]
    expected["dests"] = sorted([without(n, word), p] for n, p in before["dests"])
    expected["links"] = [[i, t] for i, t in before["links"]
                         if not (isinstance(t, str) and word.lower() in t.lower())]
    problems = [k for k in expected if expected[k] != after[k]]
    if not before["outlines"] or not before["dests"] or not before["links"]:
        problems.append("the document before has no navigation to compare")
    for k in problems:
        print("differs:", k, json.dumps(expected.get(k), ensure_ascii=False), "!=",
              json.dumps(after.get(k), ensure_ascii=False))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
