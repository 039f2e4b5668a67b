"""Shared by the package tests: running a step, making the zips of a build,
checking them against their SHA-256 files and unpacking them."""
import hashlib
import os
import shutil
import subprocess
import sys
import zipfile


class Failure(Exception):
    """A check that failed; its message says what was found."""


def run_test(main):
    """Runs a test's main; a failed check ends the process with its message."""
    try:
        main()
    except Failure as failure:
        sys.exit("FAILED: %s" % failure)


def run(command, cwd=None, env=None, check=True):
    """Runs command (a list) and returns its output and errors, together; a
    status other than 0 fails unless check is false."""
    result = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = result.stdout.decode(errors="replace").replace("\r\n", "\n")
    if check and result.returncode != 0:
        raise Failure("%s ended with %d:\n%s" % (" ".join(command), result.returncode, output))
    return result.returncode, output


def run_program(command, cwd=None, env=None):
    """Runs a client program: its status, what it printed, and its errors
    (the runner's notes among them), apart."""
    result = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    def text(data):
        return data.decode(errors="replace").replace("\r\n", "\n")
    return result.returncode, text(result.stdout), text(result.stderr)


def fresh_folder(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def make_package(build_dir, output_dir, package_name):
    """Builds the target "package" of a configured build, as a user makes the
    release, and copies both zips and their checksum files into output_dir.
    Returns the paths of the kit zip and the symbols zip."""
    run(["cmake", "--build", build_dir, "--target", "package"])
    fresh_folder(output_dir)
    zips = []
    for name in (package_name + ".zip", package_name + "-symbols.zip"):
        for copied in (name, name + ".sha256"):
            shutil.copy(os.path.join(build_dir, copied), output_dir)
        zips.append(os.path.join(output_dir, name))
    return zips


def check_checksum(zip_path):
    """Fails unless the SHA-256 file beside the zip names it with its hash."""
    name = os.path.basename(zip_path)
    with open(zip_path + ".sha256") as f:
        line = f.read()
    with open(zip_path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    if line != "%s  %s\n" % (digest, name):
        raise Failure("%s.sha256 says %r but the zip's SHA-256 is %s" % (name, line, digest))


def members(zip_path):
    """The sorted names of the files in the zip."""
    with zipfile.ZipFile(zip_path) as archive:
        return sorted(info.filename for info in archive.infolist() if not info.is_dir())


def unpack(zip_path, into_dir):
    """Unpacks the zip into into_dir, beside whatever is there already."""
    os.makedirs(into_dir, exist_ok=True)
    with zipfile.ZipFile(zip_path) as archive:
        archive.extractall(into_dir)


def lines(items):
    return "".join("\n  " + item for item in items)
