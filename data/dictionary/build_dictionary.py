#!/usr/bin/env python3
"""Builds the dictionary database (SQLite) from the committed CSV files.

    python3 build_dictionary.py <source folder> <target .db file>

Tables and columns are the ones the program reads: 矿产代码词表 (矿类, 矿产代码, 矿产名称),
矿类词表 (代码, 矿类名称), 综合词表 (类别, 代码, 名称) and 行政区代码 (代码, 名称). Codes are
stored as integers, names as text exactly as in the CSV (no trimming). The database is written to a
temporary file beside the target and then moved over it, so an interrupted build never leaves a
half-written dictionary behind.
"""
import csv
import os
import sqlite3
import sys
import tempfile
from pathlib import Path

TABLES = [
    # (table, csv file, [(column, type)])
    ("矿产代码词表", "minerals.csv", [("矿类", "INTEGER"), ("矿产代码", "INTEGER"), ("矿产名称", "TEXT")]),
    ("矿类词表", "mineral_classes.csv", [("代码", "INTEGER"), ("矿类名称", "TEXT")]),
    ("综合词表", "general_codes.csv", [("类别", "INTEGER"), ("代码", "INTEGER"), ("名称", "TEXT")]),
    ("行政区代码", "regions.csv", [("代码", "INTEGER"), ("名称", "TEXT")]),
]


def quote(name: str) -> str:
    return '"' + name.replace('"', '""') + '"'


def read_rows(path: Path, columns):
    with open(path, encoding="utf-8", newline="") as f:
        reader = csv.reader(f)
        header = next(reader)
        wanted = [c for c, _ in columns]
        if header[: len(wanted)] != wanted:
            raise SystemExit(f"{path.name}: header {header} does not start with {wanted}")
        for n, raw in enumerate(reader, start=2):
            if not raw:
                continue
            row = []
            for (name, kind), value in zip(columns, raw):
                if kind == "INTEGER":
                    try:
                        row.append(int(value))
                    except ValueError:
                        raise SystemExit(f"{path.name}:{n}: {name} is not a whole number: {value!r}")
                else:
                    row.append(value)
            yield row


def build(source: Path, target: Path) -> None:
    target.parent.mkdir(parents=True, exist_ok=True)
    fd, tmp = tempfile.mkstemp(prefix=".dictionary-", suffix=".db", dir=target.parent)
    os.close(fd)
    try:
        con = sqlite3.connect(tmp)
        with con:
            for table, file, columns in TABLES:
                cols = ", ".join(f"{quote(c)} {t}" for c, t in columns)
                con.execute(f"CREATE TABLE {quote(table)} ({cols})")
                marks = ", ".join("?" for _ in columns)
                con.executemany(f"INSERT INTO {quote(table)} VALUES ({marks})", read_rows(source / file, columns))
        con.close()
        os.chmod(tmp, 0o644)
        os.replace(tmp, target)
    except BaseException:
        os.unlink(tmp)
        raise


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    build(Path(sys.argv[1]), Path(sys.argv[2]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
