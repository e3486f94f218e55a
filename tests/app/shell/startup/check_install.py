#!/usr/bin/env python3
"""Installs the build tree into a fresh prefix and checks what a person needs
to start the program: TWZip with the association tool beside it, and a
launcher entry in the menus that starts the installed TWZip and names an
installed icon."""
import configparser
import os
import shutil
import subprocess
import sys
import tempfile


def main(build):
    failures = []
    with tempfile.TemporaryDirectory(prefix="tw-install-") as tmp:
        prefix = os.path.join(tmp, "prefix")
        env = dict(os.environ, HOME=os.path.join(tmp, "home"), XDG_DATA_HOME="", DESTDIR="")
        os.makedirs(env["HOME"])
        run = subprocess.run(["cmake", "--install", build, "--prefix", prefix], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            print(run.stdout)
            return ["cmake --install failed with status %d" % run.returncode]
        for tool in ("TWZip", "filebind"):
            path = os.path.join(prefix, "bin", tool)
            if not os.access(path, os.X_OK):
                failures.append("bin/%s is not installed as a program" % tool)
        entry = os.path.join(prefix, "share", "applications", "TollwickZip.desktop")
        if not os.path.isfile(entry):
            failures.append("no launcher entry share/applications/TollwickZip.desktop")
            return failures
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(entry, encoding="utf-8")
        desk = parser["Desktop Entry"]
        if desk.get("Type") != "Application" or desk.get("NoDisplay", "false") == "true":
            failures.append("the entry is not a shown application")
        want_exec = '"%s"' % os.path.join(prefix, "bin", "TWZip")
        if desk.get("Exec") != want_exec:
            failures.append("Exec is %r, not %r" % (desk.get("Exec"), want_exec))
        icon = desk.get("Icon", "")
        icons = os.path.join(prefix, "share", "icons", "hicolor")
        found = [d for d in (os.listdir(icons) if os.path.isdir(icons) else [])
                 if os.path.isfile(os.path.join(icons, d, "apps", icon + ".png"))]
        if not icon or not found:
            failures.append("the icon %r is not installed under share/icons/hicolor" % icon)
        validate = shutil.which("desktop-file-validate")
        if validate:
            check = subprocess.run([validate, entry], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if check.returncode != 0 or check.stdout.strip():
                failures.append("desktop-file-validate: " + check.stdout.strip())
    return failures


if __name__ == "__main__":
    problems = main(sys.argv[1])
    for p in problems:
        print("FAIL:", p)
    sys.exit(1 if problems else 0)
