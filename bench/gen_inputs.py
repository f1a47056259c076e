#!/usr/bin/env python3
"""Deterministic inputs for the benchmarks: the same seed always gives the same bytes.

  gen_inputs.py text NEW OLD --lines N [--change-pct P] [--seed S]
  gen_inputs.py same NEW OLD --lines N [--seed S]
  gen_inputs.py binary NEW OLD --size BYTES [--seed S]
  gen_inputs.py dirs NEWDIR OLDDIR --files N [--change-pct P] [--seed S]
  gen_inputs.py SHAPE NEW OLD [--lines N] [--seed S]    SHAPE: shuffled, few, identical, huge,
                                                        records, code, moved-code, log, csv,
                                                        alternating, runs, blocks
  gen_inputs.py shuffle-file NEW OLD --source FILE [--lines N] [--seed S]
"""

import argparse
import os
import random

WORDS = (
    "alpha beta gamma delta epsilon count index value buffer length offset result status "
    "record window table entry line total limit start stop first last next prev partner "
    "match insert delete reform source target report header option filter switch"
).split()
TYPES = ("int", "long", "char*", "bool", "size_t", "double", "auto")
OPS = ("+", "-", "*", "/", "%", "&", "|", "^")


def source_line(rng):
    """One line that looks like program text, about 60 characters on average, rarely repeated."""
    kind = rng.randrange(10)
    w = rng.choice
    n = rng.randrange(100000)
    if kind < 4:
        text = f"        {w(TYPES)} {w(WORDS)}_{n % 97} = {w(WORDS)}({w(WORDS)}, {n}) {w(OPS)} {w(WORDS)}.{w(WORDS)};"
    elif kind < 6:
        text = f"        if ({w(WORDS)}.{w(WORDS)} > {n}) {{ {w(WORDS)} = {w(WORDS)}_{n % 13}({w(WORDS)}); }}"
    elif kind < 8:
        text = f"        // {w(WORDS)} the {w(WORDS)} of every {w(WORDS)} before the {w(WORDS)} {n}"
    elif kind < 9:
        text = f"        for (int i = 0; i < {w(WORDS)}_{n % 31}; ++i) {w(WORDS)}[i] = {n};"
    else:
        text = f"    }}  // end of {w(WORDS)}_{n} and {w(WORDS)}"
    return text


def reformat(line, rng):
    """The same non-blank characters with the blanks moved: a reformatted line."""
    parts = line.split()
    if len(parts) < 2:
        return line + "  "
    cut = rng.randrange(1, len(parts))
    return " " * rng.randrange(0, 9) + " ".join(parts[:cut]) + "   " + " ".join(parts[cut:])


def write_text_pair(new_path, old_path, lines, change_pct, seed):
    """An old file of `lines` lines and a new one with about change_pct % of the lines changed,
    inserted, deleted or reformatted, in scattered blocks of 1 to 9 lines."""
    rng = random.Random(seed)
    old = [source_line(rng) for _ in range(lines)]
    new = []
    mean_block = 5.0
    # Blocks start on average every mean_gap lines, so that about change_pct % of lines change.
    mean_gap = max(2.0, mean_block * 100.0 / change_pct) if change_pct > 0 else float("inf")
    i = 0
    while i < lines:
        gap = int(rng.expovariate(1.0 / mean_gap)) if mean_gap != float("inf") else lines
        new.extend(old[i:i + gap])
        i += gap
        if i >= lines:
            break
        size = rng.randrange(1, 10)
        kind = rng.randrange(20)
        if kind < 8:  # changed lines
            new.extend(source_line(rng) for _ in range(size))
            i += size
        elif kind < 13:  # inserted lines
            new.extend(source_line(rng) for _ in range(size))
        elif kind < 18:  # deleted lines
            i += size
        else:  # reformatted lines
            new.extend(reformat(line, rng) for line in old[i:i + size])
            i += size
    with open(old_path, "w", newline="\n") as f:
        f.write("\n".join(old) + "\n")
    with open(new_path, "w", newline="\n") as f:
        f.write("\n".join(new) + "\n")


def write_same_pair(new_path, old_path, lines, seed):
    rng = random.Random(seed)
    text = "\n".join(source_line(rng) for _ in range(lines)) + "\n"
    for path in (new_path, old_path):
        with open(path, "w", newline="\n") as f:
            f.write(text)


def write_short_pair(new_path, old_path, lines, seed):
    """Short numbered lines, a third of them changed on the old side: a report of about one
    listing line per input line, the most a report grows for the bytes read."""
    rng = random.Random(seed)
    with open(new_path, "w", newline="\n") as new, open(old_path, "w", newline="\n") as old:
        for i in range(lines):
            new.write(f"l{i}\n")
            old.write(f"x{rng.randrange(1000)}\n" if i % 3 == 0 else f"l{i}\n")


def write_binary_pair(new_path, old_path, size, seed):
    """Two files of `size` bytes of noise that differ in their last byte only."""
    rng = random.Random(seed)
    chunk = 1 << 20
    blocks = [rng.randbytes(chunk) for _ in range(8)]
    with open(new_path, "wb") as fn, open(old_path, "wb") as fo:
        written = 0
        k = 0
        while written < size:
            block = blocks[k % len(blocks)][: size - written]
            k += 1
            written += len(block)
            if written == size:
                fn.write(block)
                fo.write(block[:-1] + bytes([block[-1] ^ 0xFF]))
            else:
                fn.write(block)
                fo.write(block)


def write_dirs(new_dir, old_dir, files, change_pct, seed):
    """Two directories of like-named small text files; change_pct % of the pairs differ."""
    rng = random.Random(seed)
    os.makedirs(new_dir, exist_ok=True)
    os.makedirs(old_dir, exist_ok=True)
    for n in range(files):
        lines = [source_line(rng) for _ in range(rng.randrange(20, 80))]
        old_text = "\n".join(lines) + "\n"
        if rng.random() * 100.0 < change_pct:
            at = rng.randrange(len(lines))
            lines[at] = source_line(rng)
            if rng.random() < 0.5:
                lines.insert(rng.randrange(len(lines)), source_line(rng))
        new_text = "\n".join(lines) + "\n"
        name = f"f{n:05d}.txt"
        with open(os.path.join(old_dir, name), "w", newline="\n") as f:
            f.write(old_text)
        with open(os.path.join(new_dir, name), "w", newline="\n") as f:
            f.write(new_text)


def write_tree_copy(source, new_dir, old_dir, change_pct, seed):
    """Two copies of the regular files of a real tree (links and special files left out), with
    change_pct % of the new copy's files changed in one line each; gives the number of files."""
    rng = random.Random(seed)
    files = []
    for root, dirs, names in os.walk(source):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(root, name)
            if os.path.isfile(path) and not os.path.islink(path):
                files.append(os.path.relpath(path, source))
    changed = set(rng.sample(files, round(len(files) * change_pct / 100.0)))
    for rel in files:
        with open(os.path.join(source, rel), "rb") as f:
            data = f.read()
        for side in (old_dir, new_dir):
            os.makedirs(os.path.join(side, os.path.dirname(rel)), exist_ok=True)
        with open(os.path.join(old_dir, rel), "wb") as f:
            f.write(data)
        if rel in changed:
            lines = data.split(b"\n")
            at = rng.randrange(len(lines))
            lines[at] += b" /* changed */"
            data = b"\n".join(lines)
        with open(os.path.join(new_dir, rel), "wb") as f:
            f.write(data)
    return len(files)


def write_shuffled_pair(new_path, old_path, lines, seed):
    """The old file's lines in a random order: almost every match is a single crossing pair."""
    rng = random.Random(seed)
    old = [source_line(rng) for _ in range(lines)]
    new = old[:]
    rng.shuffle(new)
    _write_lines(new_path, new)
    _write_lines(old_path, old)


def write_few_distinct_pair(new_path, old_path, lines, seed, distinct=4):
    """Lines drawn from a handful of texts on both sides: every class is huge and every candidate
    starts a short run."""
    rng = random.Random(seed)
    texts = [source_line(rng) for _ in range(distinct)]
    _write_lines(new_path, [rng.choice(texts) for _ in range(lines)])
    _write_lines(old_path, [rng.choice(texts) for _ in range(lines)])


def write_identical_lines_pair(new_path, old_path, lines, width, seed):
    """The same `width`-character line on both sides, `lines` - 1 times, and a different last
    line on the old side: every candidate of every line starts a long run that ends in a
    mismatch."""
    rng = random.Random(seed)
    text = "".join(rng.choice("abcdefghij klmnop") for _ in range(width))
    _write_lines(new_path, [text] * (lines - 1))
    _write_lines(old_path, [text] * (lines - 1) + ["the end"])


def write_huge_line_pair(new_path, old_path, size, seed):
    """One line of `size` bytes without a line end on each side, differing in its last byte: the
    reader cuts it into thousands of equal segments."""
    rng = random.Random(seed)
    # A length that divides the segment length, so that every full segment is the same text.
    unit = "".join(rng.choice("abcdefgh ;{}") for _ in range(512))
    text = (unit * (size // len(unit) + 1))[:size]
    with open(old_path, "w", newline="\n") as f:
        f.write(text)
    with open(new_path, "w", newline="\n") as f:
        f.write(text[:-1] + "Z")


def record_line(rng):
    """One line of a log or a CSV export: a stamp or an id, a level or a code, a few fields."""
    w = rng.choice
    if rng.randrange(2):
        return (f"2024-{rng.randrange(1, 13):02d}-{rng.randrange(1, 29):02d} "
                f"{rng.randrange(24):02d}:{rng.randrange(60):02d}:{rng.randrange(60):02d} "
                f"{w(('INFO', 'WARN', 'DEBUG', 'ERROR'))} {w(WORDS)}-{rng.randrange(16)} "
                f"{w(WORDS)} {w(WORDS)} status={w((200, 204, 301, 404, 500))}")
    return ",".join([str(rng.randrange(100000)), w(WORDS), w(WORDS), f"{rng.random() * 1000:.2f}",
                     w(("yes", "no")), w(WORDS)])


def write_records_pair(new_path, old_path, lines, seed, distinct=50):
    """Both sides drawn at random from `distinct` log and CSV lines: every line repeats
    thousands of times, the shape of a log or a table export with few distinct values."""
    rng = random.Random(seed)
    texts = [record_line(rng) for _ in range(distinct)]
    _write_lines(new_path, [rng.choice(texts) for _ in range(lines)])
    _write_lines(old_path, [rng.choice(texts) for _ in range(lines)])


def write_shuffled_file_pair(new_path, old_path, source, lines, seed):
    """The first `lines` lines of a real file against the same lines shuffled."""
    with open(source, "rb") as f:
        old = f.read().split(b"\n")[:lines]
    new = old[:]
    random.Random(seed).shuffle(new)
    for path, side in ((new_path, new), (old_path, old)):
        with open(path, "wb") as f:
            f.write(b"\n".join(side) + b"\n")


def code_line(rng):
    """One line of indented code-like text: 0 to 3 levels of four blanks, 2 to 10 words."""
    words = [rng.choice(WORDS) for _ in range(rng.randrange(2, 11))]
    if rng.randrange(3) == 0:
        words[-1] += rng.choice((";", "(", ")", "{", "}", ","))
    return "    " * rng.randrange(4) + " ".join(words)


def edited_copy(rng, old, start_pct, make_line):
    """A copy of `old` where about start_pct % of the lines start a change, a deletion or an
    insertion of 1 to 5 lines, the new lines made by make_line()."""
    new = []
    p = start_pct / 100.0
    i = 0
    lines = len(old)
    while i < lines:
        if rng.random() >= p:
            new.append(old[i])
            i += 1
            continue
        size = rng.randrange(1, 6)
        kind = rng.randrange(3)
        if kind == 0:  # changed
            new.extend(make_line() for _ in range(size))
            i += size
        elif kind == 1:  # deleted
            i += size
        else:  # inserted
            new.extend(make_line() for _ in range(size))
    return new


def write_code_pair(new_path, old_path, lines, seed, start_pct=0.9):
    """An old file of code-like lines and a new one where about start_pct % of the lines start
    a change, a deletion or an insertion of 1 to 5 lines."""
    rng = random.Random(seed)
    old = [code_line(rng) for _ in range(lines)]
    new = edited_copy(rng, old, start_pct, lambda: code_line(rng))
    _write_lines(new_path, new)
    _write_lines(old_path, old)


def repetitive_lines(shape, lines, rng):
    """The old side of one repetitive shape and the maker of its new lines, so that an edit
    brings in more of the same texts (as a log gains more of its own lines)."""
    w = rng.choice
    if shape == "log":  # a log of a dozen distinct lines
        texts = [record_line(rng) for _ in range(12)]
        return [w(texts) for _ in range(lines)], lambda: w(texts)
    if shape == "csv":  # a table export whose 300 rows each come back many times
        texts = [",".join([str(rng.randrange(1000)), w(WORDS), w(WORDS), w(("yes", "no"))])
                 for _ in range(300)]
        return [w(texts) for _ in range(lines)], lambda: w(texts)
    if shape == "alternating":  # two or three values taking turns
        texts = ["state=on", "state=off", "state=idle"][:rng.randrange(2, 4)]
        return [texts[k % len(texts)] for k in range(lines)], lambda: w(texts)
    if shape == "runs":  # long runs of one line each, of a handful of texts
        texts = [record_line(rng) for _ in range(5)]
        old = []
        while len(old) < lines:
            old.extend([w(texts)] * rng.randrange(100, 5000))
        return old[:lines], lambda: w(texts)
    if shape == "blocks":  # one block of 40 code lines repeated all the way
        block = [code_line(rng) for _ in range(40)]
        return [block[k % len(block)] for k in range(lines)], lambda: w(block)
    raise ValueError(shape)


REPETITIVE_SHAPES = ("log", "csv", "alternating", "runs", "blocks")


def write_repetitive_pair(new_path, old_path, shape, lines, seed, start_pct=0.9):
    """One of REPETITIVE_SHAPES on the old side and an edited copy of it on the new one."""
    rng = random.Random(seed)
    old, make_line = repetitive_lines(shape, lines, rng)
    _write_lines(new_path, edited_copy(rng, old, start_pct, make_line))
    _write_lines(old_path, old)


def real_code_lines(roots, lines):
    """The first `lines` lines of the C and C++ headers and sources under roots, in name order."""
    out = []
    for root in roots:
        for folder, dirs, files in sorted(os.walk(root)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith((".h", ".hpp", ".c", ".cc", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                if os.path.islink(path):
                    continue
                with open(path, "rb") as f:
                    out.extend(f.read().decode("latin-1").split("\n"))
                if len(out) >= lines:
                    return out[:lines]
    return out


def write_moved_code_pair(new_path, old_path, lines, seed, roots=("/usr/include", "/usr/share")):
    """Real code: the old side the system's headers and sources, the new side the same with
    about 3 % of its functions (stretches ending at a closing brace in the first column) moved
    elsewhere and a few lines edited."""
    rng = random.Random(seed)
    old = real_code_lines(roots, lines)
    pieces, piece = [], []
    for line in old:
        piece.append(line)
        if line.startswith("}") or (len(piece) > 80 and not line.strip()):
            pieces.append(piece)
            piece = []
    if piece:
        pieces.append(piece)
    moved = [k for k in range(len(pieces)) if rng.random() < 0.03]
    taken = [pieces[k] for k in moved]
    kept = [p for k, p in enumerate(pieces) if k not in set(moved)]
    for p in taken:
        kept.insert(rng.randrange(len(kept) + 1), p)
    new = [line for p in kept for line in p]
    new = edited_copy(rng, new, 0.2, lambda: rng.choice(old))
    _write_lines(new_path, new)
    _write_lines(old_path, old)


CHANGED_SHAPES = ("middle-removed", "nothing-shared", "all-new", "reversed")


def write_changed_pair(new_path, old_path, shape, lines, seed):
    """Pairs where most lines are listed as changed: the old file without the middle half of the
    new one, two files without a line in common, a new file against an empty old one, and a
    file against itself in reverse order."""
    rng = random.Random(seed)
    new = [f"{n} {source_line(rng).strip()}" for n in range(lines)]
    if shape == "middle-removed":
        old = new[:lines // 4] + new[3 * lines // 4:]
    elif shape == "nothing-shared":
        old = [f"{source_line(rng).strip()} {n}" for n in range(lines)]
    elif shape == "all-new":
        old = []
    elif shape == "reversed":
        old = new[::-1]
    else:
        raise ValueError(shape)
    _write_lines(new_path, new)
    if old:
        _write_lines(old_path, old)
    else:
        open(old_path, "w").close()


def _write_lines(path, lines):
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("kind", choices=("text", "same", "binary", "dirs", "shuffled", "few", "identical",
                                           "huge", "records", "code", "shuffle-file",
                                           "moved-code", *REPETITIVE_SHAPES))
    parser.add_argument("new")
    parser.add_argument("old")
    parser.add_argument("--lines", type=int, default=1000000)
    parser.add_argument("--size", type=int, default=1 << 30)
    parser.add_argument("--width", type=int, default=2000)
    parser.add_argument("--files", type=int, default=10000)
    parser.add_argument("--change-pct", type=float, default=1.0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--source", help="the file shuffle-file takes its lines from")
    args = parser.parse_args()
    if args.kind == "text":
        write_text_pair(args.new, args.old, args.lines, args.change_pct, args.seed)
    elif args.kind == "same":
        write_same_pair(args.new, args.old, args.lines, args.seed)
    elif args.kind == "binary":
        write_binary_pair(args.new, args.old, args.size, args.seed)
    elif args.kind == "dirs":
        write_dirs(args.new, args.old, args.files, args.change_pct, args.seed)
    elif args.kind == "shuffled":
        write_shuffled_pair(args.new, args.old, args.lines, args.seed)
    elif args.kind == "few":
        write_few_distinct_pair(args.new, args.old, args.lines, args.seed)
    elif args.kind == "identical":
        write_identical_lines_pair(args.new, args.old, args.lines, args.width, args.seed)
    elif args.kind == "records":
        write_records_pair(args.new, args.old, args.lines, args.seed)
    elif args.kind == "code":
        write_code_pair(args.new, args.old, args.lines, args.seed)
    elif args.kind in REPETITIVE_SHAPES:
        write_repetitive_pair(args.new, args.old, args.kind, args.lines, args.seed)
    elif args.kind == "moved-code":
        write_moved_code_pair(args.new, args.old, args.lines, args.seed)
    elif args.kind == "shuffle-file":
        write_shuffled_file_pair(args.new, args.old, args.source, args.lines, args.seed)
    else:
        write_huge_line_pair(args.new, args.old, args.size, args.seed)


if __name__ == "__main__":
    main()
