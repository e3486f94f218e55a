#!/usr/bin/env python3
"""Compares a repacked package with its source; exits non-zero with a reason.

check_office_output.py SOURCE OUTPUT
Every entry but the pictures is byte-for-byte the same; pictures are no
larger; the set of names is the same; no entry is a link.
"""
import stat
import sys
import zipfile

PICTURES = ('.jpg', '.jpeg', '.png')


def main():
    src, out = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])
    if out.testzip() is not None:
        sys.exit('damaged entry in output')
    names = {i.filename for i in src.infolist() if not i.is_dir()}
    got = {i.filename for i in out.infolist() if not i.is_dir()}
    if names != got:
        sys.exit(f'names differ: {sorted(names ^ got)}')
    for info in out.infolist():
        if stat.S_ISLNK(info.external_attr >> 16):
            sys.exit(f'link in output: {info.filename}')
    for name in sorted(names):
        a, b = src.read(name), out.read(name)
        if name.lower().endswith(PICTURES) and '/media/' in name:
            if len(b) > len(a):
                sys.exit(f'{name} grew from {len(a)} to {len(b)}')
        elif a != b:
            sys.exit(f'{name} changed')
    print('ok')


main()
