"""Writes the compile database that check-tidy.sh runs clang-tidy on, and prints its files.

tidy-database.py DATABASE OUT_DIR SOURCE_DIR BUILD_DIR FILE_REGEX: OUT_DIR/compile_commands.json
holds the entries of DATABASE for the files under SOURCE_DIR outside BUILD_DIR whose path matches
FILE_REGEX, each file once (a file that several programs compile is listed once per program), and
without the options that only GCC knows, which clang refuses.
"""
import json
import os
import re
import shlex
import sys

GCC_ONLY = re.compile(r"-fvect-cost-model=.*")


def main():
    database, out_dir, root, build, pattern = sys.argv[1:]
    entries = {}
    with open(database, encoding="utf-8") as f:
        for entry in json.load(f):
            path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
            if (not path.startswith(root + os.sep) or path.startswith(build + os.sep)
                    or not re.search(pattern, path) or path in entries):
                continue
            args = entry.get("arguments") or shlex.split(entry["command"])
            entries[path] = {"directory": entry["directory"], "file": path,
                             "arguments": [a for a in args if not GCC_ONLY.fullmatch(a)]}
    with open(os.path.join(out_dir, "compile_commands.json"), "w", encoding="utf-8") as f:
        json.dump(list(entries.values()), f)
    print("\n".join(sorted(entries)))


if __name__ == "__main__":
    main()
