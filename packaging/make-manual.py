#!/usr/bin/python3
"""Makes the manual: one HTML page from the README and the man pages.

The README is turned into HTML by python3-markdown, each man page by groff's HTML
output; the page holds nothing else (no styles or scripts from elsewhere), and the
same sources give the same bytes.

    make-manual.py --version 1.2.0 --readme README.md --output manual.html PAGE.1...
"""

import argparse
import html
import os
import re
import subprocess
import sys

import markdown

STYLE = """
body { font-family: sans-serif; max-width: 62em; margin: 1em auto; padding: 0 1em;
       line-height: 1.4; color: #000; background: #fff; }
h1, h2, h3 { line-height: 1.2; }
h1 { border-bottom: 2px solid #888; padding-bottom: 0.2em; }
pre, code { font-family: monospace; background: #f2f2f2; }
pre { padding: 0.5em; overflow-x: auto; }
table { border-collapse: collapse; }
.readme td, .readme th { border: 1px solid #aaa; padding: 0.2em 0.5em; vertical-align: top; }
nav ul { columns: 2; }
"""


def readme_html(path):
    with open(path, encoding="utf-8") as source:
        text = source.read()
    md = markdown.Markdown(extensions=["tables", "fenced_code", "toc", "sane_lists"])
    body = md.convert(text)
    # The sections for the contents: the README's second-level headings.
    sections = [(token["id"], token["name"]) for top in md.toc_tokens for token in top["children"]]
    return body, sections


def man_html(path):
    """The body of groff's HTML page of a man page, its anchors named after the page."""
    page = os.path.basename(path)  # talvik.1
    result = subprocess.run(["groff", "-man", "-Thtml", "-P-l", "-P-r", path],
                            check=True, capture_output=True, text=True)
    body = re.search(r"<body>(.*)</body>", result.stdout, re.S).group(1)
    # groff's own heading (the page name in capitals) gives way to the section's.
    body = re.sub(r"<h1[^>]*>.*?</h1>", "", body, count=1, flags=re.S)

    def anchor(match):
        return '%s="%s%s-%s"' % (match.group(1), match.group(2), page, match.group(3).replace(" ", "-"))

    body = re.sub(r'(name|href)="(#?)([^"]*)"', anchor, body)
    body = body.replace("<h2>", "<h3>").replace("</h2>", "</h3>")
    name, section = page.rsplit(".", 1)
    return "%s(%s)" % (name, section), page, body


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--version", required=True)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("pages", nargs="+")
    arguments = parser.parse_args()

    readme, sections = readme_html(arguments.readme)
    pages = [man_html(page) for page in arguments.pages]

    out = []
    out.append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n")
    out.append("<title>Talvik %s manual</title>\n" % html.escape(arguments.version))
    out.append("<style>%s</style>\n</head>\n<body>\n" % STYLE)
    out.append("<p>Talvik %s: the manual of <b>talvik</b>, <b>talvik-register</b> and "
               "<b>talvik-sim</b>.</p>\n" % html.escape(arguments.version))
    out.append("<nav>\n<h2>Contents</h2>\n<ul>\n")
    for anchor, title in sections:
        out.append('<li><a href="#%s">%s</a></li>\n' % (anchor, title))
    for title, page, _ in pages:
        out.append('<li><a href="#%s">%s</a></li>\n' % (page, html.escape(title)))
    out.append("</ul>\n</nav>\n")
    out.append('<div class="readme">\n%s\n</div>\n' % readme)
    for title, page, body in pages:
        out.append('<section id="%s">\n<h2>%s</h2>\n%s\n</section>\n' % (page, html.escape(title), body))
    out.append("</body>\n</html>\n")

    # Whole or not at all: a build stopped half-way leaves no half page behind.
    temporary = arguments.output + ".part"
    with open(temporary, "w", encoding="utf-8") as target:
        target.write("".join(out))
    os.replace(temporary, arguments.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
