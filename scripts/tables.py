#!/usr/bin/env python3
"""Turns the standards' tables, kept as plain rows, into C++ source.

    scripts/tables.py TABLES_DIR

TABLES_DIR holds one text file per group of tables: each table starts with comment lines ('# ...'),
the last of which names the columns ('a | b | code') unless the table is a plain grid of numbers,
and goes on with one row per line. Numbers become integers; a column named 'code' holds a bit
string, which becomes {0b..., length}. Each entry of OUTPUTS below writes one generated file.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# (output, [(source file, table title prefix, C++ declaration)])
OUTPUTS = [
    ("src/common/tables/scans.inc", [
        ("scans-and-matrices.txt", "8x8 zigzag", "inline constexpr u8 kZigzagScan8x8[64]"),
        ("scans-and-matrices.txt", "8x8 alternate horizontal", "inline constexpr u8 kAlternateHorizontalScan8x8[64]"),
        ("scans-and-matrices.txt", "8x8 alternate vertical", "inline constexpr u8 kAlternateVerticalScan8x8[64]"),
    ]),
    ("src/vc1/tables/transforms.inc", [
        ("scans-and-matrices.txt", "VC-1 inverse transform T8", "inline constexpr i16 kInverseMatrix8_VC1[64]"),
        ("scans-and-matrices.txt", "VC-1 inverse transform T4", "inline constexpr i16 kInverseMatrix4_VC1[16]"),
    ]),
    ("src/common/tables/h264_norm_adjust.inc", [
        ("scans-and-matrices.txt", "H.264 normAdjust8x8: one row", "inline constexpr u8 kNormAdjust8x8ByClassFlat[36]"),
        ("scans-and-matrices.txt", "H.264 normAdjust8x8: the class", "inline constexpr u8 kNormAdjust8x8ClassFlat[16]"),
    ]),
    ("src/h264/coding/tables/cabac.inc", [
        ("h264-cabac-init.txt", "H.264 Tables 9-12", "inline constexpr i16 kCabacInitPairs[460 * 9]"),
        ("h264-cabac-states.txt", "H.264 Tables 9-44", "inline constexpr u8 kCabacStateTables[64 * 7]"),
        ("h264-cabac-8x8-contexts.txt", "H.264 Table 9-43", "inline constexpr u8 kCabac8x8Increments[63][4]"),
    ]),
    ("tests/models/h264_cabac_states.inc", [
        ("h264-cabac-states.txt", "H.264 Tables 9-44", "inline constexpr int kCabacStates[64 * 7]"),
        ("h264-cabac-8x8-contexts.txt", "H.264 Table 9-43", "inline constexpr int kCabac8x8Contexts[63][4]"),
    ]),
    ("tests/h264/coding/cavlc_codes.inc", [
        ("h264-cavlc-coeff-token.txt", "H.264 Table 9-5", "inline constexpr CoeffTokenCode kCoeffTokenCodes[]"),
        ("h264-cavlc-total-zeros.txt", "H.264 Tables 9-7", "inline constexpr TotalZerosCode kTotalZerosCodes[]"),
        ("h264-cavlc-run-before.txt", "H.264 Table 9-10", "inline constexpr RunBeforeCode kRunBeforeCodes[]"),
    ]),
    ("src/mpeg2dv/tables/coefficients.inc", [
        ("mpeg2-b14.txt", "MPEG-2 Table B-14", "inline constexpr RunLevelCode kTableB14[]"),
        ("mpeg2-b15.txt", "MPEG-2 Table B-15", "inline constexpr RunLevelCode kTableB15[]"),
        ("mpeg2-dc-size.txt", "MPEG-2 Tables B-12 and B-13", "inline constexpr DcSizeCode kTablesB12B13[]"),
    ]),
    ("src/mpeg2dv/tables/matrices.inc", [
        ("scans-and-matrices.txt", "MPEG-1/2 default intra matrix", "inline constexpr u8 kDefaultIntraMatrix[64]"),
    ]),
    ("src/mpeg4/tables/h261.inc", [
        ("h261-tcoeff.txt", "H.261 Table 5", "inline constexpr RunLevelCode kTcoeffCodesH261[]"),
    ]),
    ("src/mpeg4/tables/h263.inc", [
        ("h263-tcoef.txt", "H.263 Table 16", "inline constexpr LastRunLevelCode kTcoefCodesH263[]"),
        ("h263-advanced-intra.txt", "H.263 Table I.2", "inline constexpr LastRunLevelCode kAdvancedIntraCodesH263[]"),
    ]),
    ("src/mpeg4/tables/mpeg4.inc", [
        ("mpeg4-intra.txt", "MPEG-4 Table B-16", "inline constexpr LastRunLevelCode kTcoefIntraCodesMPEG4[]"),
        ("mpeg4-rvlc-intra.txt", "MPEG-4 Table B-23", "inline constexpr LastRunLevelCode kRvlcIntraCodesMPEG4[]"),
        ("mpeg4-rvlc-inter.txt", "MPEG-4 Table B-23", "inline constexpr LastRunLevelCode kRvlcInterCodesMPEG4[]"),
    ]),
]


def tables(path):
    """Yields (title, columns, rows) for each table of a file."""
    title, columns, rows, comments = None, None, [], []
    for line in path.read_text().splitlines() + [""]:
        line = line.strip()
        if line.startswith("#"):
            if rows:
                yield title, columns, rows
                title, columns, rows = None, None, []
            comments.append(line[1:].strip())
            continue
        if not line:
            continue
        if comments:
            title = comments[0]
            columns = [c.strip() for c in comments[-1].split("|")] if "|" in comments[-1] else None
            comments = []
        rows.append(line.split())
    if rows:
        yield title, columns, rows


def value(field, column):
    if column == "code":
        if not re.fullmatch(r"[01]+", field):
            raise ValueError(f"not a code: {field}")
        return f"{{0b{field}, {len(field)}}}"
    # A range 'a..b' or an open range 'a+' stands for its first value; a block 'WxH' for its size.
    if m := re.fullmatch(r"(-?\d+)(\.\.-?\d+|\+)", field):
        return str(int(m.group(1)))
    if m := re.fullmatch(r"(\d+)x(\d+)", field):
        return str(int(m.group(1)) * int(m.group(2)))
    if re.fullmatch(r"[A-Za-z]\w*", field):  # a name, such as a colour component
        return f'"{field}"'
    return str(int(field))


def render(columns, rows):
    # A grid of numbers, kept in its rows: also a table whose named columns hold several numbers each.
    if columns is None or any(len(row) != len(columns) for row in rows):
        return "{\n" + "".join("    " + ", ".join(str(int(f)) for f in row) + ",\n" for row in rows) + "}"
    names = [re.sub(r"\W+", "", c) for c in columns]
    out = []
    for row in rows:
        if len(row) != len(columns):
            raise ValueError(f"row {row} does not have the columns {columns}")
        out.append("    {" + ", ".join(value(f, n) for f, n in zip(row, names)) + "},\n")
    return "{\n" + "".join(out) + "}"


def main():
    source = pathlib.Path(sys.argv[1])
    for output, entries in OUTPUTS:
        parts = [f"// Generated by scripts/tables.py from the standards' tables; do not edit.\n"]
        for file, prefix, declaration in entries:
            found = [t for t in tables(source / file) if t[0] and t[0].startswith(prefix)]
            if len(found) != 1:
                sys.exit(f"{file}: {len(found)} tables titled '{prefix}'")
            title, columns, rows = found[0]
            parts.append(f"\n// {title}\n{declaration} = {render(columns, rows)};\n")
        (ROOT / output).write_text("".join(parts))
        print(f"wrote {output}")


if __name__ == "__main__":
    main()
