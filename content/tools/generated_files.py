"""The write-or-check step every content generator ends with."""
import argparse
import os
import sys


def write_or_check(doc, script, make_files):
    """Parses --check, then writes the files `make_files()` returns ({path: text
    or bytes}), or with --check fails naming those that differ from what is committed.
    `doc` is the generator's docstring (its first paragraph is the help)."""
    ap = argparse.ArgumentParser(description=doc.split("\n\n")[0])
    ap.add_argument("--check", action="store_true", help="fail if the committed files are out of date")
    args = ap.parse_args()
    stale = []
    for path, text in make_files().items():
        binary = isinstance(text, bytes)
        if args.check:
            current = None
            if os.path.exists(path):
                with open(path, "rb") if binary else open(path, encoding="utf-8") as f:
                    current = f.read()
            if current != text:
                stale.append(os.path.relpath(path))
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") if binary else open(path, "w", encoding="utf-8") as f:
                f.write(text)
            print("wrote", os.path.relpath(path))
    if stale:
        sys.exit("out of date (run content/tools/%s): %s" % (script, ", ".join(stale)))
