#!/usr/bin/env python3
"""Fails when a source file includes from a higher floor, or declares code
outside its unit's namespace.

The floors are read from the fenced block marked `floors` in
docs/ARCHITECTURE.md, lowest first; each line is one floor, its words the
units on it. A unit may include itself and the units of lower floors, never a
sibling on its own floor or anything above. A test mirrors the unit it lives
under (tests/app/ui/... counts as app/ui); tests/support and tests/e2e serve
every floor and are not checked.

The block marked `namespaces` pairs a unit with its namespace. Outside that
namespace a source file of the unit holds only what declares nothing of its
own: preprocessor lines, using-directives, namespace aliases, forward
declarations (also in other namespaces' blocks), extern "C" include blocks
and the program's main. Tests are not checked: they use the code, whatever
its namespace.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_ENDINGS = ('.h', '.hpp', '.c', '.cc', '.cpp')
UNCHECKED = ('tests/support/', 'tests/e2e/', 'tests/floors/')


def read_block(root, name):
    text = open(os.path.join(root, 'docs', 'ARCHITECTURE.md'), encoding='utf-8').read()
    block = re.search(r'```' + name + r'\n(.*?)```', text, re.S)
    if not block:
        sys.exit('docs/ARCHITECTURE.md has no ```' + name + ' block')
    return block


def read_namespaces(root):
    pairs = {}
    for line in read_block(root, 'namespaces').group(1).splitlines():
        if line.strip():
            unit, namespace = line.split()
            pairs[unit] = namespace
    return pairs


def read_floors(root):
    block = read_block(root, 'floors')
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


# Comments, string and character literals, and preprocessor lines (with
# their continuations), which say nothing about namespaces.
NOISE = re.compile(r'''//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'|^[ \t]*#(?:[^\n]*\\\n)*[^\n]*''',
                   re.S | re.M)
TOKEN = re.compile(r'[A-Za-z_]\w*(?:::[A-Za-z_]\w*)*|\S')
FORWARD = re.compile(r'(?:(?:class|struct|union)\s+\w+|enum\s+(?:class\s+|struct\s+)?\w+(?:\s*:\s*[\w:]+)?'
                     r'|typedef\s+struct\s+\w+\s+\w+)\s*;')


def outside_namespace(text, namespace):
    """Each piece of the file's top level that declares something outside
    `namespace`, as (line, text)."""
    code = NOISE.sub(lambda m: re.sub(r'[^\n]', ' ', m.group(0)), text)
    faults = []
    i = 0

    def closing(at):  # index after the brace that closes the one at `at`
        depth = 0
        for j in range(at, len(code)):
            if code[j] == '{':
                depth += 1
            elif code[j] == '}':
                depth -= 1
                if depth == 0:
                    return j + 1
        return len(code)

    while True:
        m = re.compile(r'\S').search(code, i)
        if not m:
            return faults
        i = m.start()
        rest = code[i:]
        line = code.count('\n', 0, i) + 1
        head = re.match(r'namespace\s*([\w:]*)\s*\{', rest)
        if head:
            end = closing(i + head.end() - 1)
            name = head.group(1)
            inner = code[i + head.end():end - 1]
            if name != namespace and FORWARD.sub('', inner).strip():
                faults.append((line, f'namespace {name or "(anonymous)"} holds more than forward declarations'))
            i = end
            continue
        simple = re.match(r'(?:using\s+namespace\s+[\w:]+|namespace\s+\w+\s*=\s*[\w:]+)\s*;', rest) or FORWARD.match(rest)
        if simple:
            i += simple.end()
            continue
        if re.match(r'extern\s+\{', rest):  # extern "C" {, its literal blanked
            end = closing(i + rest.index('{'))
            if code[i + rest.index('{') + 1:end - 1].strip():
                faults.append((line, 'extern "C" block declares code'))
            i = end
            continue
        if re.match(r'int\s+main\s*\(', rest):
            i = closing(i + rest.index('{'))
            continue
        # any other declaration: up to its ';' or through its body
        semicolon = code.find(';', i)
        brace = code.find('{', i)
        words = ' '.join(TOKEN.findall(code[i:min(x for x in (semicolon, brace, len(code)) if x >= 0)]))
        faults.append((line, f'"{words[:60]}" is outside namespace {namespace}'))
        if brace >= 0 and (semicolon < 0 or brace < semicolon):
            i = closing(brace)
            if code[i:i + 1] == ';':
                i += 1
        else:
            i = semicolon + 1 if semicolon >= 0 else len(code)


def namespace_faults(root, namespaces):
    faults = []
    for unit, namespace in sorted(namespaces.items()):
        for folder, _, files in os.walk(os.path.join(root, unit)):
            for name in sorted(files):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                own = max((u for u in namespaces if path.startswith(u + '/')), key=len)
                if own != unit:
                    continue
                with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                    for line, what in outside_namespace(f.read(), namespace):
                        faults.append(f'{path}:{line}: {what}')
    return faults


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
    misplaced = namespace_faults(root, read_namespaces(root))
    for fault in faults + misplaced:
        print(fault)
    if faults:
        print(f'{len(faults)} includes from a higher or sibling floor')
    if misplaced:
        print(f'{len(misplaced)} declarations outside their unit\'s namespace')
    if faults or misplaced:
        return 1
    print('every include comes from the same unit or a lower floor, and every unit declares in its own namespace')
    return 0


if __name__ == '__main__':
    sys.exit(main())
