"""The shipped DLL and its symbols: the DLL carries no debug information, its
debug link names the symbols file with that file's CRC, and a symbolizer
given the DLL finds the file and names the source file and line of a
function of the bag."""
import os
import re
import struct
import tempfile
import zlib

from package_files import Failure, run

# A slot of the bag, whose code the DLL always holds (its slot table names it).
BAG_FUNCTION = "cTermhoard::Add"
BAG_SOURCE = "src/core/cTermhoard.cpp"


def sections_of(binary, objdump):
    _, table = run([objdump, "-h", binary])
    return re.findall(r"^\s*\d+\s+(\.\S+)", table, re.MULTILINE)


def check_stripped(dll, debug_file, objdump):
    """The shipped DLL has no debug sections and a debug link; the symbols
    file has the debug information."""
    shipped = sections_of(dll, objdump)
    debug_sections = [name for name in shipped if name.startswith(".debug_")]
    if debug_sections:
        raise Failure("the shipped %s has debug sections: %s" % (os.path.basename(dll), debug_sections))
    if ".gnu_debuglink" not in shipped:
        raise Failure("the shipped %s names no symbols file; its sections: %s" % (os.path.basename(dll), shipped))
    kept = sections_of(debug_file, objdump)
    if ".debug_info" not in kept or ".debug_line" not in kept:
        raise Failure("%s keeps no debug information; its sections: %s" % (os.path.basename(debug_file), kept))


def check_debug_link(dll, debug_file, objcopy):
    """The debug link is the symbols file's name, zero bytes up to a multiple
    of 4, and the CRC-32 of the file, little-endian."""
    with tempfile.TemporaryDirectory() as scratch:
        link_file = os.path.join(scratch, "debuglink")
        run([objcopy, "--dump-section", ".gnu_debuglink=" + link_file, dll, os.path.join(scratch, "copy.dll")])
        with open(link_file, "rb") as f:
            link = f.read()
    name = link.split(b"\0", 1)[0].decode()
    (link_crc,) = struct.unpack("<I", link[-4:])
    with open(debug_file, "rb") as f:
        file_crc = zlib.crc32(f.read())
    expected_name = os.path.basename(debug_file)
    if name != expected_name or link_crc != file_crc:
        raise Failure("the DLL's debug link is %r (name %s, CRC %08x); the symbols file is %s with CRC %08x"
                      % (link, name, link_crc, expected_name, file_crc))


def definition_line(source_dir, source, function):
    """The line of the source where function's definition starts."""
    with open(os.path.join(source_dir, source)) as f:
        for number, line in enumerate(f, 1):
            if re.search(r"\b%s\(" % re.escape(function), line):
                return number
    raise Failure("%s defines no %s" % (source, function))


def check_symbolizer(dll, debug_file, nm, addr2line, source_dir):
    """addr2line, given only the DLL, follows its debug link to the symbols
    file beside it and names the bag function's source file and line."""
    _, symbols = run([nm, "--demangle", debug_file])
    addresses = re.findall(r"^([0-9a-f]+) T %s\(" % re.escape(BAG_FUNCTION), symbols, re.MULTILINE)
    if len(addresses) != 1:
        raise Failure("%s has %d symbols of %s, expected 1" % (os.path.basename(debug_file), len(addresses), BAG_FUNCTION))
    _, place = run([addr2line, "-e", dll, "0x" + addresses[0]])
    expected = "./%s:%d\n" % (BAG_SOURCE, definition_line(source_dir, BAG_SOURCE, BAG_FUNCTION))
    print("%s at 0x%s: %s" % (BAG_FUNCTION, addresses[0], place), end="")
    if place != expected:
        raise Failure("addr2line puts %s (0x%s) of %s at %r, expected %r"
                      % (BAG_FUNCTION, addresses[0], os.path.basename(dll), place, expected))
