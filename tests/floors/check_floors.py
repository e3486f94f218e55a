#!/usr/bin/env python3
"""Fails when a source file includes from a higher floor.

The floors are read from the fenced block marked `floors` in
docs/ARCHITECTURE.md, lowest first; each line is one floor, its words the
units on it. A unit may include itself and the units of lower floors, never a
sibling on its own floor or anything above. A test mirrors the unit it lives
under (tests/app/ui/... counts as app/ui); tests/support and tests/e2e serve
every floor and are not checked.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_ENDINGS = ('.h', '.hpp', '.c', '.cc', '.cpp')
UNCHECKED = ('tests/support/', 'tests/e2e/', 'tests/floors/')


def read_floors(root):
    text = open(os.path.join(root, 'docs', 'ARCHITECTURE.md'), encoding='utf-8').read()
    block = re.search(r'```floors\n(.*?)```', text, re.S)
    if not block:
        sys.exit('docs/ARCHITECTURE.md has no ```floors block')
    floors = {}
    for level, line in enumerate(l for l in block.group(1).splitlines() if l.strip()):
        for unit in line.split():
            floors[unit] = level
    return floors


def unit_of(path, floors):
    """The longest unit that is a prefix of path, or None."""
    if path.startswith('tests/'):
        path = path[len('tests/'):]
    best = None
    for unit in floors:
        if (path == unit or path.startswith(unit + '/')) and (best is None or len(unit) > len(best)):
            best = unit
    return best


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
    floors = read_floors(root)
    faults = []
    for top in sorted(set(u.split('/')[0] for u in floors)) + ['tests']:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                if path.startswith(UNCHECKED):
                    continue
                own = unit_of(path, floors)
                if own is None:
                    continue
                with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or '/' not in m.group(1):
                            continue
                        target = unit_of(m.group(1), floors)
                        if target is None or target == own:
                            continue
                        if floors[target] >= floors[own]:
                            faults.append(f'{path}:{number}: {own} (floor {floors[own]}) includes '
                                          f'{m.group(1)} of {target} (floor {floors[target]})')
    for fault in faults:
        print(fault)
    if faults:
        print(f'{len(faults)} includes from a higher or sibling floor')
        return 1
    print('every include comes from the same unit or a lower floor')
    return 0


if __name__ == '__main__':
    sys.exit(main())
