#!/usr/bin/env python3
"""The Windows zips of a release, from a Windows build folder's install components.

usage: packaging/make_zip.py WINDOWS_BUILD RELEASE_DIR

Each zip is the same bytes from the same tree: the entries sorted, each folder listed once,
every time stamp the last commit's (SOURCE_DATE_EPOCH when set), fixed permissions, no
owner. Refused, with the reason: a config.json in the plugin's zip (it would replace the
administrator's at an update), a text file with mixed line ends, a preview file outside its
top folder.
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import time
import zipfile

PLUGIN_FOLDER = "ArkApi/Plugins/Horolane"
PREVIEW_FOLDER = "horolane-preview"
TEXT_SUFFIXES = {".txt", ".json", ".md"}


def fail(message):
    sys.exit(f"make_zip.py: {message}")


def cache_value(build, key):
    for line in (build / "CMakeCache.txt").read_text().splitlines():
        name, _, value = line.partition("=")
        if name.split(":")[0] == key:
            return value
    fail(f"{build}/CMakeCache.txt has no {key}")


def source_date_epoch(source):
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    result = subprocess.run(["git", "-C", str(source), "log", "-1", "--format=%ct"],
                            capture_output=True, text=True)
    if result.returncode != 0 or not result.stdout.strip():
        fail(f"no SOURCE_DATE_EPOCH and no last commit in {source}: {result.stderr.strip()}")
    return int(result.stdout)


def stage(build, components, root, epoch):
    # GNU strip writes the time into a PE header it rewrites: SOURCE_DATE_EPOCH's, when set.
    environment = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch))
    for component in components:
        result = subprocess.run(["cmake", "--install", str(build), "--component", component,
                                 "--prefix", str(root), "--strip"],
                                capture_output=True, text=True, env=environment)
        if result.returncode != 0:
            fail(f"install of {component} failed:\n{result.stdout}{result.stderr}")


def check_line_ends(path, name):
    data = path.read_bytes()
    crlf = data.count(b"\r\n")
    if data.count(b"\n") != crlf or data.count(b"\r") != crlf:
        fail(f"{name} mixes line ends: every line of a text file for Windows ends in CR LF")


def entries(root):
    """Every folder and file under root, relative, folders with a trailing slash, sorted."""
    names = []
    for path in root.rglob("*"):
        name = path.relative_to(root).as_posix()
        names.append(name + "/" if path.is_dir() else name)
    return sorted(names)


def write_zip(root, names, target, epoch):
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # a zip's times start in 1980
    with zipfile.ZipFile(target, "w") as archive:
        for name in names:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3
            if name.endswith("/"):
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
                continue
            info.external_attr = 0o100644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, (root / name).read_bytes(), compresslevel=9)


def make(build, components, target, epoch, check):
    with tempfile.TemporaryDirectory() as scratch:
        root = pathlib.Path(scratch)
        stage(build, components, root, epoch)
        names = entries(root)
        if not names:
            print(f"{target.name}: not made, this build has none of its files")
            return
        for name in names:
            if pathlib.PurePosixPath(name).suffix in TEXT_SUFFIXES:
                check_line_ends(root / name, name)
        check(names)
        write_zip(root, names, target, epoch)
    print(f"{target}: {len([n for n in names if not n.endswith('/')])} files")


def check_plugin(names):
    if f"{PLUGIN_FOLDER}/Horolane.dll" not in names:
        fail(f"the plugin's zip has no {PLUGIN_FOLDER}/Horolane.dll")
    configs = [n for n in names if pathlib.PurePosixPath(n).name == "config.json"]
    if configs:
        fail(f"the plugin's zip must not hold a config.json (it would replace the "
             f"administrator's at an update): {', '.join(configs)}")


def check_preview(names):
    outside = [n for n in names if n != PREVIEW_FOLDER + "/"
               and not n.startswith(PREVIEW_FOLDER + "/")]
    if outside:
        fail(f"the preview's files must all be inside {PREVIEW_FOLDER}/: {', '.join(outside)}")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2])
    build = pathlib.Path(sys.argv[1]).resolve()
    release = pathlib.Path(sys.argv[2]).resolve()
    release.mkdir(parents=True, exist_ok=True)
    version = cache_value(build, "CMAKE_PROJECT_VERSION")
    epoch = source_date_epoch(cache_value(build, "CMAKE_HOME_DIRECTORY"))
    name = f"Horolane-{version}-windows-x64"
    make(build, ["plugin_library", "release_text"], release / f"{name}.zip", epoch, check_plugin)
    make(build, ["preview"], release / f"{name}-preview.zip", epoch, check_preview)


if __name__ == "__main__":
    main()
