"""The consumer half of the kit tests: a project of its own configured
against a kit, checked for the import library the package chose, built, and
its programs run."""
import glob
import os
import re
import shutil

from kit_readme import LISTING
from package_files import Failure, lines, run, run_program


def chosen_import_libraries(client_build):
    """The import libraries of the kit that the build's link lines name."""
    chosen = set()
    for rules in glob.glob(os.path.join(client_build, "**", "*.ninja"), recursive=True):
        with open(rules) as f:
            chosen.update(re.findall(r"[^ ]*(?:Termhoard\.lib|libTermhoard\.dll\.a)", f.read()))
    return sorted(chosen)


def consume_kit(kit, client_build, consumer_dir, toolchain_file, generator, import_library, programs, runners,
                definitions=()):
    """Configures consumer_dir against the kit with toolchain_file, checks
    that the package handed it import_library (relative to kit), builds it,
    and runs each of programs with each of runners. The examples (programs
    named ListWords...) must print their listing, every program must end
    with 0. definitions are further -D arguments of the configure."""
    # A fresh build: the kit's files carry the zip's old time stamps, so a
    # build left from an earlier run would keep its older copy of the DLL.
    shutil.rmtree(client_build, ignore_errors=True)
    # A cross toolchain confines package searches to its own sysroot, so the
    # package is named by its folder rather than through CMAKE_PREFIX_PATH.
    run(["cmake", "-S", consumer_dir, "-B", client_build, "-G", generator,
         "-DCMAKE_TOOLCHAIN_FILE=" + toolchain_file,
         "-DCMAKE_BUILD_TYPE=Release",
         "-DCMAKE_COMPILE_WARNING_AS_ERROR=ON",
         "-DTermhoard_DIR=" + os.path.join(kit, "lib", "cmake", "Termhoard")]
        + ["-D" + definition for definition in definitions])
    expected = [os.path.join(kit, import_library)]
    chosen = chosen_import_libraries(client_build)
    if chosen != expected:
        raise Failure("the package gave the consumer %s, expected %s" % (chosen, expected))
    run(["cmake", "--build", client_build])

    failed = []
    for runner in runners:
        for program in programs:
            status, output, errors = run_program([runner, os.path.join(client_build, program)])
            print("%s (%s) ended with %d:\n%s%s" % (program, runner, status, output, errors))
            if status != 0:
                failed.append("%s under %s ended with %d, expected 0" % (program, runner, status))
            elif program.startswith("ListWords") and output != LISTING:
                failed.append("%s under %s printed %r, expected %r" % (program, runner, output, LISTING))
    if failed:
        raise Failure("programs failed:%s" % lines(failed))
