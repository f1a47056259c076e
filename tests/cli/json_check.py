#!/usr/bin/env python3
"""Checks a trelmox-cli --json file against its schema and against the listing of the same run.

Usage: json_check.py SCHEMA JSON LISTING EXIT_STATUS

The numbers are read back from the listing's own lines (each pair's totals section, the
grouped summary's pair table, counts and grand totals), so the JSON must say what the report
says. Exits 0 when everything agrees, 1 with one line per disagreement otherwise.
"""
import json
import re
import sys

import jsonschema

problems = []


def expect(what, got, want):
    if got != want:
        problems.append(f"{what}: json has {got!r}, the listing {want!r}")


def numbers(line):
    return [int(n) for n in re.findall(r"-?\d+", line)]


# A totals-section line: its words, the JSON names of the numbers on it, in order.
PAIR_LINES = [
    ("Number Of Line Matches", ["matches", "total_changes"]),
    ("Reformatted Lines", ["reformats", "paired_changes"]),
    ("New File Line Insertions", ["inserts", "non_paired_inserts"]),
    ("Old File Line Deletions", ["deletes", "non_paired_deletes"]),
    ("New File Lines Processed", ["new_lines_processed", "new_dp", "new_part_dp"]),
    ("Old File Lines Processed", ["old_lines_processed", "old_dp", "old_part_dp"]),
    ("Number of Moved lines detected", ["moved"]),
    ("Number of Inserted/Deleted (Moved lines) detected", ["moved"]),
    ("New Bin Size Processed", ["new_bin_bytes", "old_bin_bytes"]),
    ("Bin File Size Processed", ["new_bin_size", "old_bin_size"]),
]
SUMMARY_COUNTS = [
    ("Total New/Old Paired Text Files Processed.", "text_pairs"),
    ("Total New/Old Paired Binary Files Processed.", "binary_pairs"),
    ("Not Processed due to Txfo option.", "binary_omitted"),
    ("Processed had Changes.", "changed_pairs"),
    ("Processed had No Changes.", "unchanged_pairs"),
    ("Total Files in New Directory.", "new_dir_files"),
    ("Total Files in Old Directory.", "old_dir_files"),
    ("Total New + Old Files Processed.", "files_processed"),
    ("Total UnPaired New Files Not Processed.", "unpaired_new"),
    ("Total UnPaired Old Files Not Processed.", "unpaired_old"),
    ("Equal-Time-Date-Len Equivalent.", "equal_stamp_pairs"),
]
TABLE_TITLES = "CI New-Fi-Name        Old-Fi-Name     New-Proc"
TABLE_FIELDS = ["new_lines", "old_lines", "matches", "inserts", "deletes", "reformats",
                "total_changes", "new_dp", "old_dp"]


def check_numbered_line(where, line, values):
    for words, names in PAIR_LINES:
        if words in line:
            found = numbers(line.replace("(Refm+Paired Ins/Del)", ""))
            for name, value in zip(names, found):
                if name in values:
                    expect(f"{where} {name}", values[name], value)
            return True
    return False


def main():
    schema_path, json_path, listing_path, status = sys.argv[1:5]
    with open(schema_path) as f:
        schema = json.load(f)
    with open(json_path, "rb") as f:
        data = json.loads(f.read().decode("utf-8"))
    jsonschema.validate(data, schema)
    with open(listing_path, "rb") as f:
        lines = f.read().decode("latin-1").split("\n")

    pairs = data["pairs"]
    summary = data["summary"]
    expect("exit_status", data["exit_status"], int(status))
    expect("end_message", data["end_message"], next(l for l in reversed(lines) if l))

    i = 0
    sections = 0
    while i < len(lines):
        line = lines[i]
        if line == "INDIVIDUAL PAIRED FILE COMPARE TOTALS AND STATISTICS SECTION":
            sections += 1
            head = lines[i - 3]
            matching = [p for p in pairs if head.startswith("New File(2) = " + p["new"] + "  ")]
            if not matching:
                problems.append(f"no pair in the json for {head!r}")
                i += 1
                continue
            pair = matching[0]
            totals = pair["totals"]
            i += 1
            while i < len(lines) and lines[i].strip():
                text = lines[i]
                if not check_numbered_line(pair["new"], text, totals):
                    m = re.search(r"LONGEST-LINE = \((\d+)/(\d+)\)", text)
                    if m:
                        expect(f"{pair['new']} longest_new_line", totals["longest_new_line"],
                               int(m.group(1)))
                        expect(f"{pair['new']} longest_old_line", totals["longest_old_line"],
                               int(m.group(2)))
                    if text.startswith("AEqF option"):
                        expect(f"{pair['new']} kind", pair["kind"], "equal_stamps")
                i += 1
                if text.startswith("LISTING-TYPE"):
                    break
            continue
        if line.startswith(TABLE_TITLES):
            options = data["options"].split()
            rows = [p for p in pairs
                    if ("Chgo" not in options or p["changed"])
                    and not p["omitted"]]
            i += 1
            k = 0
            while i < len(lines) and not lines[i].startswith("  Legend:"):
                row = lines[i]
                if k >= len(rows):
                    problems.append(f"a table row without a pair: {row!r}")
                    break
                pair = rows[k]
                expect(f"row {k} change indicator", row.startswith("* "), pair["changed"])
                fields = row[39:].split()
                if "*T/D=*" in fields:
                    # Accepted by its stamps, a binary pair too: its size stands as New-Proc.
                    expect(f"row {k} kind", pair["kind"], "equal_stamps")
                    size = "new_bin_size" if "*Bin*" in fields else "new_lines"
                    expect(f"row {k} {size}", pair["totals"][size], int(fields[0]))
                elif "*Bin*" in fields:
                    expect(f"row {k} kind", pair["kind"], "binary")
                    expect(f"row {k} new_bin_size", pair["totals"]["new_bin_size"],
                           int(fields[0]))
                else:
                    for name, value in zip(TABLE_FIELDS, fields):
                        expect(f"row {k} {name}", pair["totals"][name], int(value))
                k += 1
                i += 1
            if k != len(rows):
                problems.append(f"the table has {k} rows, the json {len(rows)} pairs for it")
            continue
        if line.startswith("Trelmox GROUPED PAIRED TEXT/BINARY FILE COMPARE SUMMARY TOTALS"):
            i += 1
            while i < len(lines) and lines[i].strip():
                check_numbered_line("summary", lines[i], summary)
                i += 1
            continue
        for words, name in SUMMARY_COUNTS:
            if line.endswith(words):
                expect(f"summary {name}", summary.get(name), numbers(line)[0])
        if line == " LIST OF UNPAIRED NEW AND OLD FILES NOT PROCESSED ":
            unpaired = data["unpaired"]
            if lines[i + 1].startswith("  All New Dir Files"):
                expect("unpaired", unpaired, {"new": [], "old": []})
            else:
                counts = numbers(lines[i + 1])
                expect("unpaired new count", len(unpaired["new"]), counts[0])
                expect("unpaired old count", len(unpaired["old"]), counts[1])
        if line == " LIST OF NEW AND OLD DIRECTORY ENTRIES NOT COMPARED ":
            listed = {"new": [], "old": []}
            side = None
            i += 1
            while i < len(lines) and lines[i].startswith(" ") and lines[i].strip():
                m = re.match(r" (New|Old) Dir Entry Name \((\d+)\)", lines[i])
                if m:
                    side = m.group(1).lower()
                    expect(f"not_compared {side} count", len(data["not_compared"][side]),
                           int(m.group(2)))
                else:
                    listed[side].append(lines[i][43:])
                i += 1
            for side in ("new", "old"):
                want = [("cannot be listed: " if e["listing_failed"] else "") + e["reason"]
                        for e in data["not_compared"][side]]
                expect(f"not_compared {side} reasons", want, listed[side])
            continue
        i += 1
    if not any(line == " LIST OF NEW AND OLD DIRECTORY ENTRIES NOT COMPARED " for line in lines):
        expect("not_compared", data["not_compared"], {"new": [], "old": []})

    if not problems and sections == 0 and len(pairs) == 1 and "Noss" not in data["options"]:
        # A one-pair run always writes the pair's totals section.
        problems.append("the listing of a one-pair run holds no totals section")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
