#!/usr/bin/env python3
"""Every relative link of the project's documents resolves to a file or folder
of the source tree: README.md, CONTRIBUTING.md and every other Markdown file
outside the build folders. Prints each broken link and exits with 1.

    tests/docs/check_links.py <source dir>
"""
import pathlib
import re
import sys

LINK = re.compile(r"\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)|<img\s[^>]*src=\"([^\"]+)\"")
SKIP = ("build", ".git", "demo-run")


def documents(root):
    for path in sorted(root.rglob("*.md")):
        parts = path.relative_to(root).parts
        if not any(p.startswith(SKIP) for p in parts):
            yield path


def broken(root, path):
    text = path.read_text(encoding="utf-8")
    # Code blocks hold code, not links.
    text = re.sub(r"```.*?```", "", text, flags=re.S)
    for match in LINK.finditer(text):
        target = match.group(1) or match.group(2)
        if re.match(r"^[a-z]+:", target) or target.startswith("#"):
            continue
        file = target.split("#", 1)[0]
        if not (path.parent / file).exists():
            yield target


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    bad = [(p.relative_to(root), t) for p in documents(root) for t in broken(root, p)]
    for path, target in bad:
        print(f"{path}: no {target}")
    checked = sum(1 for _ in documents(root))
    print(f"{checked} documents, {len(bad)} broken links")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
