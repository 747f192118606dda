"""The script Zeltorav writes with its bundled templates, the way a short Python program would write it.

Usage: python3 entries_to_script.py DIR OUTPUT
"""
import os
import sys

OPENING = (b"CREATE TABLE files (\r\n"
           b"  name_ext  VARCHAR(255),\r\n"
           b"  name      VARCHAR(255),\r\n"
           b"  ext       VARCHAR(255)\r\n"
           b");\r\n")
CLOSING = b"COMMIT;\r\n"


def line(name):
    full = name.replace(b"'", b"''")
    base, dot, ext = full.rpartition(b".")
    if not dot:
        base, ext = full, b""
    return b"INSERT INTO files (name_ext, name, ext) VALUES ('" + full + b"', '" + base + b"', '" + ext + b"');\r\n"


def main(directory, output):
    with os.scandir(os.fsencode(directory)) as entries:
        names = [entry.name for entry in entries]
    # Letter case ignored, as Zeltorav sorts; equal names then in byte order.
    names.sort(key=lambda name: (name.upper(), name))
    with open(output, "wb") as script:
        script.write(OPENING)
        script.writelines(line(name) for name in names)
        script.write(CLOSING)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
