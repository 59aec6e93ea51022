#!/usr/bin/python3
"""Reads Sheet1 of a spreadsheet written by the export with an independent reader and prints it
as JSON: openpyxl for .xlsx, xlrd for .xls (BIFF8 only). Text cells come out as strings, empty
cells as null, anything else as {"nontext": repr}. Usage: readsheet.py xls|xlsx PATH [summary]
(summary: only the size and the first two and the last row)."""
import io
import json
import sys


def read_xls(path):
    import xlrd
    log = io.StringIO()
    book = xlrd.open_workbook(path, logfile=log, verbosity=0)
    out = {"biff": book.biff_version, "sheets": book.sheet_names()}
    sheet = book.sheet_by_name("Sheet1")
    rows = []
    for r in range(sheet.nrows):
        row = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                row.append(None)
            elif cell.ctype == xlrd.XL_CELL_TEXT:
                row.append(cell.value)
            else:
                row.append({"nontext": repr(cell.value)})
        rows.append(row)
    out["rows"] = rows
    out["warnings"] = log.getvalue()
    return out


def read_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path)
    out = {"sheets": book.sheetnames, "warnings": ""}
    sheet = book["Sheet1"]
    rows = []
    for cells in sheet.iter_rows():
        row = []
        for cell in cells:
            if cell.value is None:
                row.append(None)
            elif cell.data_type == "s" and isinstance(cell.value, str):
                row.append(cell.value)
            else:
                row.append({"nontext": repr(cell.value)})
        rows.append(row)
    out["rows"] = rows
    return out


def main():
    kind, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        magic = f.read(8)
    expected = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" if kind == "xls" else b"PK\x03\x04"
    if not magic.startswith(expected):
        print(json.dumps({"error": "not a %s container: %r" % (kind, magic)}))
        return
    out = read_xls(path) if kind == "xls" else read_xlsx(path)
    if len(sys.argv) > 3 and sys.argv[3] == "summary":
        rows = out["rows"]
        out["rowCount"] = len(rows)
        out["rows"] = rows[:2] + rows[-1:]
    else:
        out["rowCount"] = len(out["rows"])
    print(json.dumps(out))


if __name__ == "__main__":
    main()
