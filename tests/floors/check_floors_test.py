#!/usr/bin/env python3
"""The floors check finds declarations outside a unit's namespace, and only those."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_floors import outside_namespace  # noqa: E402

NS = 'tw::core'
CASES = [
    # (what, source, faulty lines)
    ('global function', 'void F();\n', [1]),
    ('global class after includes', '#include <string>\nclass C {\n int x;\n};\n', [2]),
    ('own namespace', 'namespace tw::core {\nvoid F();\nclass C { void G() { } };\n}\n', []),
    ('another unit\'s namespace', 'namespace tw::ui {\nvoid F();\n}\n', [1]),
    ('anonymous namespace at the top', 'namespace {\nint x;\n}\nnamespace tw::core {\n}\n', [1]),
    ('forward declarations elsewhere', 'namespace tw::ui {\nclass A;\nstruct B;\nenum class E : int;\n}\n'
     'struct AVCodec;\ntypedef struct _X X_t;\nnamespace tw::core {\nA* f();\n}\n', []),
    ('directives, aliases, extern includes, main', 'extern "C" {\n#include <x.h>\n}\nusing namespace tw::core;\n'
     'namespace fs = std::filesystem;\nint main(int argc, char** argv) {\n  return F({1});\n}\n', []),
    ('braces in comments and literals', '// }\n/* { */\nnamespace tw::core {\nconst char* a = "}{";\n'
     'char b = \'}\';\nconst char* c = R"x(})x";\n#define OPEN {\n}\n', []),
    ('code after the namespace', 'namespace tw::core {\n}\nint g = 1;\n', [3]),
]


class OutsideNamespaceTest(unittest.TestCase):
    def test_cases(self):
        for what, source, lines in CASES:
            with self.subTest(what):
                self.assertEqual([line for line, _ in outside_namespace(source, NS)], lines)


class WholeTreeTest(unittest.TestCase):
    def run_check(self, files):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, 'docs'))
            with open(os.path.join(root, 'docs', 'ARCHITECTURE.md'), 'w') as f:
                f.write('```floors\napp/core\napp/ui\n```\n```namespaces\napp/core tw::core\napp/ui tw::ui\n```\n')
            for path, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), 'w') as f:
                    f.write(text)
            script = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'check_floors.py')
            return subprocess.run([sys.executable, script, root], capture_output=True, text=True)

    def test_clean_tree_passes(self):
        result = self.run_check({'app/core/A.h': 'namespace tw::core {\nint F();\n}\n',
                                 'app/ui/B.h': '#include "app/core/A.h"\nnamespace tw::ui {\nint G();\n}\n',
                                 'tests/app/ui/BTest.cpp': 'int H() { return 0; }\n'})
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_each_fault_is_reported(self):
        result = self.run_check({'app/core/A.h': '#include "app/ui/B.h"\nnamespace tw::core {\nint F();\n}\n',
                                 'app/ui/B.h': 'namespace tw::core {\nint G();\n}\n'})
        self.assertEqual(result.returncode, 1)
        self.assertIn('app/core/A.h:1: app/core (floor 0) includes app/ui/B.h', result.stdout)
        self.assertIn('app/ui/B.h:1: namespace tw::core holds more than forward declarations', result.stdout)


if __name__ == '__main__':
    unittest.main()
