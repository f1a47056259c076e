#!/usr/bin/python3
"""Reads an HTML report with a strict HTML5 parser and prints what a reader of the page sees.

One line per listing cell: "cell ROW COLUMN COLOUR TEXT-AS-HEX" (COLOUR the #rrggbb the style
sheet gives the cell's class), and one line per in-page link: "link TARGET FOUND". Exits 1 with
the parser's message when the page is not valid HTML5.
"""
import re
import sys

import html5lib

with open(sys.argv[1], "rb") as page:
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    try:
        document = parser.parse(page)
    except html5lib.html5parser.ParseError as error:
        print("parse error:", error)
        sys.exit(1)

colours = {}
for style in document.iter("style"):
    for name, colour in re.findall(r"\.([a-z]+)\{color:(#[0-9a-f]{6})\}", style.text or ""):
        colours[name] = colour

ids = {element.get("id") for element in document.iter() if element.get("id")}
for table in document.iter("table"):
    if table.get("class") != "listing":
        continue
    for row_number, row in enumerate(table.iter("tr")):
        for column, cell in enumerate(row.iter("td")):
            text = "".join(cell.itertext())
            colour = colours.get(cell.get("class"), "none")
            print("cell", row_number, column, colour, text.encode("utf-8").hex() or "-")
for link in document.iter("a"):
    target = link.get("href", "")
    if target.startswith("#"):
        print("link", target[1:], 1 if target[1:] in ids else 0)
