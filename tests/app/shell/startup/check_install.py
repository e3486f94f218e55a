#!/usr/bin/env python3
"""Installs the build tree as a user meets it and checks what the user needs.

1. Into a fresh prefix, with the file managers' extension folders inside it
   (never the system's): the layout (only programs in bin/), every program and
   library resolving its libraries, the launcher entry, the menu links and
   their registration; then the installed TWZip started under the display:
   by a new user, whose data folder its first start makes, then extracting a
   zip through its verb and compressing a PDF and a sound through their pages
   (the end-to-end tests, run against the installed copy); then
   the uninstall command: run by a user who may not remove the install, it
   changes nothing; run by the installer, nothing of the install is left (a
   MIME cache without entries that the system's desktop database wrote into
   its launcher folder included) and an association made in Settings is back
   as it was.
2. Staged (DESTDIR): everything lands in the stage and nothing outside it,
   and the list of what it made names no shared folder.
3. Into a prefix others can write: no link into an extension folder.
The system's extension folders and the caller's home are compared before and
after: the test changes neither."""
import configparser
import os
import shutil
import subprocess
import sys
import tempfile

PARTS = "lib/tollwickzip"
DATA = "share/tollwickzip"
PARTS_FILES = ["filebind", "twgsrun", "TwUp", "twzip-shellext-register", "twzip-uninstall",
               "libtwAudioEffect.so.1", "libadv.so", "libfaultkeep.so", "libtwproduct.so",
               "libTWZipExt.so", "libTWZipExtShell.so"]
DATA_FILES = ["product.json", "icons/201.png", "res"]
# A user id no one else runs as, for the uninstall without the rights.
LONE_USER = 61235
# What the end-to-end tests check with the installed copy.
E2E = [("e2e_startup_tests", "FirstStart.MakesThePrivateDataFolderAndOpensTheMainWindowEachTime"),
       ("e2e_verbs_tests", "Verbs.ExtractHereWritesBesideTheArchiveAndTheProgramEnds"),
       ("e2e_pdf_page_tests", "PdfPageE2e.VerbStartAndOutputsWithoutAWindowManager"),
       ("e2e_audio_page_tests", "AudioPageE2e.VerbStartAndOutputsWithoutAWindowManager")]


def pkg_variable(package, variable):
    run = subprocess.run(["pkg-config", "--variable=" + variable, package], stdout=subprocess.PIPE, text=True)
    return run.stdout.strip()


SYSTEM_EXTENSION_DIRS = [d for d in (pkg_variable("thunarx-3", "extensionsdir"),
                                     pkg_variable("libnautilus-extension-4", "extensiondir")) if d]


def snapshot(folders):
    """Names and link targets in each folder, to see that nothing changed."""
    seen = {}
    for folder in folders:
        if os.path.isdir(folder):
            for name in os.listdir(folder):
                path = os.path.join(folder, name)
                seen[path] = os.readlink(path) if os.path.islink(path) else "file"
    return seen


def tree(root):
    found = []
    for dirpath, dirnames, filenames in os.walk(root):
        for name in dirnames + filenames:
            found.append(os.path.relpath(os.path.join(dirpath, name), root))
    return sorted(found)


def is_elf(path):
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


def user_env(tmp):
    home = os.path.join(tmp, "home")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), DESTDIR="")
    env.pop("SUDO_USER", None)
    os.makedirs(env["XDG_CONFIG_HOME"], exist_ok=True)
    return env


def run(argv, env, failures, what):
    done = subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        failures.append("%s failed with status %d:\n%s%s" % (what, done.returncode, failure_lines(done.stdout),
                                                          done.stdout[-3000:]))
    return done


def failure_lines(output):
    """A test's failed assertions with the lines that explain them, which a
    long log after them would push out of its tail."""
    lines = output.splitlines()
    picked = []
    for i, line in enumerate(lines):
        if ": Failure" in line:
            picked += lines[i:i + 6]
    return "".join(l + "\n" for l in picked[:60]) + ("...\n" if picked else "")


def check_launcher(prefix, failures):
    entry = os.path.join(prefix, "share", "applications", "TollwickZip.desktop")
    if not os.path.isfile(entry):
        failures.append("no launcher entry share/applications/TollwickZip.desktop")
        return
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(entry, encoding="utf-8")
    desk = parser["Desktop Entry"]
    if desk.get("Type") != "Application" or desk.get("NoDisplay", "false") == "true":
        failures.append("the entry is not a shown application")
    want_exec = '"%s"' % os.path.join(prefix, "bin", "TWZip")
    if desk.get("Exec") != want_exec:
        failures.append("Exec is %r, not %r" % (desk.get("Exec"), want_exec))
    if desk.get("StartupWMClass") != "TWZip":
        failures.append("StartupWMClass is %r, not the window's class TWZip" % desk.get("StartupWMClass"))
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


def check_layout(prefix, failures):
    bin_dir = os.path.join(prefix, "bin")
    for name in sorted(os.listdir(bin_dir)) if os.path.isdir(bin_dir) else []:
        path = os.path.join(bin_dir, name)
        if not (os.path.isfile(path) and os.access(path, os.X_OK)) or name.startswith("lib"):
            failures.append("bin/%s is not a program a user starts" % name)
    if not os.access(os.path.join(bin_dir, "TWZip"), os.X_OK):
        failures.append("bin/TWZip is not installed as a program")
    for name in PARTS_FILES:
        if not os.path.exists(os.path.join(prefix, PARTS, name)):
            failures.append("%s/%s is not installed" % (PARTS, name))
    for name in DATA_FILES:
        if not os.path.exists(os.path.join(prefix, DATA, name)):
            failures.append("%s/%s is not installed" % (DATA, name))
    for dirpath, _, filenames in os.walk(prefix):
        for name in filenames:
            path = os.path.join(dirpath, name)
            if os.path.islink(path) or not is_elf(path):
                continue
            ldd = subprocess.run(["ldd", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            missing = [line.strip() for line in ldd.stdout.splitlines() if "not found" in line]
            if missing:
                failures.append("%s: %s" % (os.path.relpath(path, prefix), "; ".join(missing)))


def check_menus(prefix, extension_dirs, failures):
    for folder, library in zip(extension_dirs, ("libTWZipExt.so", "libTWZipExtShell.so")):
        link = os.path.join(folder, library)
        want = os.path.join(prefix, PARTS, library)
        if not os.path.islink(link) or os.readlink(link) != want:
            failures.append("%s does not link to %s" % (link, want))
    registry = os.path.join(prefix, DATA, "registry")
    text = open(registry, encoding="utf-8").read() if os.path.isfile(registry) else ""
    for library in ("libTWZipExt.so", "libTWZipExtShell.so"):
        if '@="%s"' % os.path.join(prefix, PARTS, library) not in text:
            failures.append("the machine's registry names no %s" % library)


def check_installed_program(build, prefix, env, failures):
    if not os.environ.get("DISPLAY"):
        print("no display: the installed program is not started")
        return
    for program, test in E2E:
        binary = os.path.join(build, "tests", program)
        e2e_env = dict(env, TW_E2E_PROGRAM=os.path.join(prefix, "bin", "TWZip"))
        done = run([binary, "--gtest_filter=" + test, "--gtest_brief=1"], e2e_env, failures, test)
        if done.returncode == 0 and "[  SKIPPED ]" in done.stdout:
            failures.append("%s was skipped:\n%s" % (test, done.stdout[-2000:]))


def check_install_and_uninstall(build, tmp, failures):
    prefix = os.path.join(tmp, "prefix")
    extension_dirs = [os.path.join(prefix, "ext", "thunarx-3"), os.path.join(prefix, "ext", "nautilus")]
    for folder in extension_dirs:
        os.makedirs(folder)  # the file managers are installed
    env = user_env(tmp)
    env["TW_THUNARX_EXTENSION_DIR"], env["TW_NAUTILUS_EXTENSION_DIR"] = extension_dirs
    if run(["cmake", "--install", build, "--prefix", prefix], env, failures, "cmake --install").returncode:
        return
    check_layout(prefix, failures)
    check_launcher(prefix, failures)
    check_menus(prefix, extension_dirs, failures)
    check_installed_program(build, prefix, env, failures)

    # A user's association, over a default of their own that must come back.
    mimeapps = os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list")
    with open(mimeapps, "w", encoding="utf-8") as f:
        f.write("[Default Applications]\napplication/zip=vim.desktop;\n")
    run([os.path.join(prefix, PARTS, "filebind"), "onFileRelation", "###.zip",
         os.path.join(prefix, "bin", "TWZip"), "0"], env, failures, "filebind")
    if "application/zip=TWZip.desktop;vim.desktop;" not in open(mimeapps, encoding="utf-8").read():
        failures.append("the association was not made:\n" + open(mimeapps, encoding="utf-8").read())

    check_uninstall_without_rights(prefix, tmp, failures)
    # The system's desktop database, run by any package install meanwhile,
    # writes a cache without entries into the launcher folder the install made.
    write_desktop_database(os.path.join(prefix, "share", "applications"))
    run([os.path.join(prefix, PARTS, "twzip-uninstall")], env, failures, "twzip-uninstall")
    left = [p for p in tree(prefix) if p not in ("ext", "ext/thunarx-3", "ext/nautilus")]
    if left:
        failures.append("the uninstall left %s" % ", ".join(left[:20]))
    defaults = open(mimeapps, encoding="utf-8").read()
    if "application/zip=vim.desktop;" not in defaults or "TWZip" in defaults:
        failures.append("the association is not back as it was:\n" + defaults)
    if os.path.exists(os.path.join(env["XDG_DATA_HOME"], "applications", "TWZip.desktop")):
        failures.append("the association's entry TWZip.desktop is left")
    # No empty traces: the group only the association filled, the MIME cache
    # only its entry filled.
    if "[Added Associations]" in defaults:
        failures.append("the uninstall left the association's group:\n" + defaults)
    if os.path.exists(os.path.join(env["XDG_DATA_HOME"], "applications", "mimeinfo.cache")):
        failures.append("the uninstall left an empty mimeinfo.cache")


def write_desktop_database(folder):
    tool = shutil.which("update-desktop-database")
    if tool:
        subprocess.run([tool, folder], check=True)
    else:
        with open(os.path.join(folder, "mimeinfo.cache"), "w", encoding="utf-8") as f:
            f.write("[MIME Cache]\n")


def check_uninstall_without_rights(prefix, tmp, failures):
    """An ordinary user who runs the uninstall of an install they may not
    remove, or its menu removal, changes nothing, not even their own
    associations, and is told in one line to run it as root."""
    if os.geteuid() != 0:
        print("not root: the uninstall is not tried as another user")
        return
    user = LONE_USER
    home = os.path.join(tmp, "lone-home")
    config, data = os.path.join(home, "config"), os.path.join(home, "data")
    os.makedirs(os.path.join(data, "applications"))
    os.makedirs(config)
    entry = os.path.join(data, "applications", "TWZip.desktop")
    mimeapps = os.path.join(config, "mimeapps.list")
    with open(entry, "w", encoding="utf-8") as f:
        f.write("[Desktop Entry]\nType=Application\nName=TollwickZip\nExec=TWZip\nMimeType=application/zip;\n")
    with open(mimeapps, "w", encoding="utf-8") as f:
        f.write("[Default Applications]\napplication/zip=TWZip.desktop;\n")
    for dirpath, dirnames, filenames in os.walk(home):
        for name in [dirpath] + [os.path.join(dirpath, n) for n in dirnames + filenames]:
            os.chown(name, user, user)
    os.chmod(tmp, 0o711)  # the user reaches the installation, as on a real system

    def as_user():
        os.setgroups([])
        os.setgid(user)
        os.setuid(user)

    before = {p: os.lstat(os.path.join(prefix, p)).st_mtime_ns for p in tree(prefix)}
    env = {"HOME": home, "XDG_CONFIG_HOME": config, "XDG_DATA_HOME": data, "PATH": "/usr/bin:/bin"}
    done = subprocess.run([os.path.join(prefix, PARTS, "twzip-uninstall")], env=env, preexec_fn=as_user,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    said = done.stdout.strip().splitlines()
    if done.returncode == 0 or len(said) != 1 or "sudo " + os.path.join(prefix, PARTS, "twzip-uninstall") not in said[0]:
        failures.append("an uninstall without the rights did not end with one line to run it as root "
                        "(status %d):\n%s" % (done.returncode, done.stdout[-1500:]))
    register = os.path.join(prefix, PARTS, "twzip-shellext-register")
    done = subprocess.run([register, "--remove"], env=env, preexec_fn=as_user,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    said = done.stdout.strip().splitlines()
    if done.returncode != 1 or len(said) != 1 or "run it as root: sudo %s --remove" % register not in said[0]:
        failures.append("a menu removal without the rights did not end with one line to run it as root "
                        "(status %d):\n%s" % (done.returncode, done.stdout[-1500:]))
    after = {p: os.lstat(os.path.join(prefix, p)).st_mtime_ns for p in tree(prefix)}
    if after != before:
        failures.append("an uninstall without the rights changed the installation")
    if not os.path.exists(entry) or "TWZip.desktop" not in open(mimeapps, encoding="utf-8").read():
        failures.append("an uninstall without the rights took back the caller's associations")


def check_staged(build, tmp, failures):
    stage = os.path.join(tmp, "stage")
    env = user_env(tmp)
    home_before = tree(env["HOME"])
    prefix = "/usr/local"
    before = os.path.exists(os.path.join(prefix, PARTS))
    run(["cmake", "--install", build, "--prefix", prefix], dict(env, DESTDIR=stage), failures, "a staged install")
    if os.path.exists(os.path.join(prefix, PARTS)) != before:
        failures.append("the staged install wrote into %s" % prefix)
    if tree(env["HOME"]) != home_before:
        failures.append("the staged install wrote into the home folder")
    staged = os.path.join(stage, prefix.lstrip("/"))
    if not os.access(os.path.join(staged, "bin", "TWZip"), os.X_OK):
        failures.append("the stage holds no bin/TWZip")
    if os.path.exists(os.path.join(staged, DATA, "registry")):
        failures.append("the staged install registered the menus")
    for folder, library in zip(SYSTEM_EXTENSION_DIRS, ("libTWZipExt.so", "libTWZipExtShell.so")):
        link = os.path.join(stage, folder.lstrip("/"), library)
        if not os.path.islink(link) or os.readlink(link) != os.path.join(prefix, PARTS, library):
            failures.append("the stage has no link %s to the installed library" % link)
    entry = os.path.join(staged, "share", "applications", "TollwickZip.desktop")
    if not os.path.isfile(entry) or 'Exec="%s/bin/TWZip"' % prefix not in open(entry, encoding="utf-8").read():
        failures.append("the staged launcher does not start %s/bin/TWZip" % prefix)
    listed = open(os.path.join(staged, PARTS, "installed-files"), encoding="utf-8").read()
    if stage in listed:
        failures.append("the list of installed files names the stage")
    # Shared folders belong to the package manager on the target system.
    own = tuple(os.path.join(prefix, folder) + "/" for folder in (PARTS, DATA))
    shared = [line[2:] for line in listed.splitlines() if line.startswith("d ") and not (line[2:] + "/").startswith(own)]
    if shared:
        failures.append("the staged install lists shared folders as its own: " + ", ".join(shared[:10]))


def check_user_writable(build, tmp, failures):
    """A prefix that others than root can write (here below the world-writable
    temporary folder, like a home folder's): no link to its libraries goes
    into an extension folder outside it, which every user's file manager,
    root's included, would load."""
    prefix = os.path.join(tmp, "user-prefix")
    system = os.path.join(tmp, "system-extensions")
    os.makedirs(system)
    env = user_env(tmp)
    env["TW_THUNARX_EXTENSION_DIR"] = env["TW_NAUTILUS_EXTENSION_DIR"] = system
    done = run(["cmake", "--install", build, "--prefix", prefix], env, failures, "a per-user install")
    if os.listdir(system):
        failures.append("a per-user install linked %s into the extension folder" % os.listdir(system))
    if "need a system install" not in done.stdout or "ln -s" in done.stdout:
        failures.append("a per-user install does not say that the menus need a system install:\n" + done.stdout[-1500:])
    if os.path.exists(os.path.join(prefix, DATA, "registry")):
        failures.append("a per-user install registered the menus")


def main(build):
    failures = []
    system_before = snapshot(SYSTEM_EXTENSION_DIRS)
    with tempfile.TemporaryDirectory(prefix="tw-install-") as tmp:
        check_install_and_uninstall(build, tmp, failures)
        check_staged(build, tmp, failures)
        check_user_writable(build, tmp, failures)
    if snapshot(SYSTEM_EXTENSION_DIRS) != system_before:
        failures.append("the system's extension folders changed")
    return failures


if __name__ == "__main__":
    problems = main(sys.argv[1])
    for p in problems:
        print("FAIL:", p)
    sys.exit(1 if problems else 0)
