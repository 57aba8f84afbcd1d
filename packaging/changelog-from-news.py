#!/usr/bin/env python3
"""Writes the package's changelog (Debian's format) from NEWS.md.

NEWS.md is the one place where what changed is written down; the package carries it
as /usr/share/doc/talvik/changelog.gz, made at build time. Each "## " section is an
entry, newest first: "## Unreleased ..." is the version being built, distribution
UNRELEASED; "## 1.3.0 (2027-01-10)" a released version with its date. A line of its
own ending in ":" opens a group whose bullets are nested under it; inline Markdown
(bold, links) is reduced to its text; code keeps its backticks.

The unreleased entry is dated by SOURCE_DATE_EPOCH, else by the last commit that
changed NEWS.md, else by the file's time.
"""

import argparse
import email.utils
import os
import re
import subprocess
import sys
import textwrap
from datetime import datetime, timezone

WIDTH = 78


class NewsError(Exception):
    pass


def plain(text):
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)  # [text](target)
    text = text.replace("**", "").replace("__", "")
    return " ".join(text.split())


def wrapped(text, first, rest):
    return textwrap.wrap(plain(text), width=WIDTH, initial_indent=first, subsequent_indent=rest,
                         break_long_words=False, break_on_hyphens=False)


def unreleased_date(news):
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    folder, name = os.path.split(os.path.abspath(news))
    try:
        stamp = subprocess.run(["git", "-C", folder, "log", "-1", "--format=%ct", "--", name],
                               capture_output=True, text=True, check=True).stdout.strip()
        if stamp:
            return int(stamp)
    except (OSError, subprocess.CalledProcessError):
        pass
    return int(os.path.getmtime(news))


def sections(lines):
    """(heading, body lines) of each "## " section."""
    found = []
    for number, line in enumerate(lines, 1):
        if line.startswith("## "):
            found.append((line[3:].strip(), number, []))
        elif found:
            found[-1][2].append(line)
    return found


def items(body):
    """The section's text as (group, [bullets]) pairs; group None for bullets alone."""
    groups = [(None, [])]
    paragraph = None  # the bullet or paragraph being read, as a list of lines
    for line in body + [""]:
        stripped = line.strip()
        if line.startswith("- ") or line.startswith("* "):
            paragraph = [stripped[2:]]
            groups[-1][1].append(paragraph)
        elif stripped and paragraph is not None:
            paragraph.append(stripped)
        elif stripped.endswith(":") and not stripped.startswith("#"):
            groups.append((stripped, []))
        elif stripped:
            paragraph = [stripped]
            groups[-1][1].append(paragraph)
            continue
        if not stripped:
            paragraph = None
    return [(group, [" ".join(bullet) for bullet in bullets]) for group, bullets in groups
            if group is not None or bullets]


def version_key(version):
    return [int(part) if part.isdigit() else part for part in re.split(r"[.~+-]", version)]


def entry(package, version, distribution, maintainer, when, body):
    out = [f"{package} ({version}) {distribution}; urgency=medium", ""]
    for group, bullets in items(body):
        if group is None:
            for bullet in bullets:
                out += wrapped(bullet, "  * ", "    ")
        else:
            out += wrapped(group, "  * ", "    ")
            for bullet in bullets:
                out += wrapped(bullet, "    - ", "      ")
    if len(out) == 2:
        out.append("  * Nothing yet.")
    stamp = email.utils.format_datetime(datetime.fromtimestamp(when, timezone.utc)).replace("-0000", "+0000")
    out += ["", f" -- {maintainer}  {stamp}", ""]
    return out


def changelog(news, package, version, maintainer):
    with open(news, encoding="utf-8") as f:
        lines = f.read().splitlines()
    out = []
    previous = None
    for heading, number, body in sections(lines):
        where = f"{news}:{number}"
        if heading.lower().startswith("unreleased"):
            if out:
                raise NewsError(f"{where}: only the newest section can be unreleased")
            this, distribution, when = version, "UNRELEASED", unreleased_date(news)
        else:
            match = re.fullmatch(r"(\d[\w.+~-]*)\s+\((\d{4}-\d{2}-\d{2})\)", heading)
            if not match:
                raise NewsError(f'{where}: a released version is headed "## VERSION (YYYY-MM-DD)", '
                                f'not "## {heading}"')
            this, distribution = match.group(1), "unstable"
            when = int(datetime.strptime(match.group(2), "%Y-%m-%d").replace(tzinfo=timezone.utc).timestamp())
            if not out and this != version:
                raise NewsError(f"{where}: the newest section is {this}, the package is {version}")
        if previous is not None and version_key(this) >= version_key(previous):
            raise NewsError(f"{where}: {this} follows {previous}; the newest version comes first")
        previous = this
        out += entry(package, this, distribution, maintainer, when, body)
    if not out:
        raise NewsError(f"{news}: no '## ' section")
    return "\n".join(out[:-1]) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("news")
    parser.add_argument("--package", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--maintainer", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    try:
        text = changelog(args.news, args.package, args.version, args.maintainer)
    except (NewsError, OSError) as error:
        print(f"changelog-from-news: {error}", file=sys.stderr)
        return 1
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
