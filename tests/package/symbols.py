"""The shipped DLL and its symbols, read as a user's tools read them: the DLL
carries no debug information; its debug link names the DWARF symbols file
with that file's CRC, and its CodeView record names the PDB by file name,
signature and age; the PDB holds the bag's functions, what they inline and
their lines; addr2line given the DLL names the same functions, demangled, at
the same lines, and gdb finds them by their C++ names; and winedbg names the
function and line of a crash inside the DLL."""
import os
import re
import struct
import subprocess
import tempfile
import uuid
import zlib

from package_files import Failure, lines, run

# Slots of the bag whose code the DLL always holds (its slot tables name
# them), one of each face, with a function the PDB must show inlined into
# it where the code insists on the inlining (Locate is always_inline).
TRACED_FUNCTIONS = [
    # (function, source, a function it inlines)
    ("cTermhoard::Add", "src/core/cTermhoard.cpp", None),
    ("cTermhoard::FindBytes", "src/core/cTermhoard.cpp", "Locate"),
    ("cTermhoard::AddMany", "src/core/cTermhoard.cpp", None),
]
# The crash client's fault: FindBytes reads the bytes it is given.
CRASHING_FUNCTION = "cTermhoard::FindBytes"
CRASHING_CALL = "Locate("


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


def check_dwarf_version(debug_file, objdump):
    """Every unit of the symbols file is DWARF 4, which the debuggers of
    this platform read (a reader of 4 stops at the first unit of 5)."""
    _, dump = run([objdump, "--dwarf=info", debug_file])
    versions = re.findall(r"^\s*Version:\s*(\d+)", dump, re.MULTILINE)
    if not versions or set(versions) != {"4"}:
        raise Failure("%s holds DWARF units of versions %s, expected 4 only"
                      % (os.path.basename(debug_file), sorted(set(versions))))


def codeview_record(dll, readobj):
    """The DLL's CodeView record as llvm-readobj reads it: (GUID, age, PDB name)."""
    _, dump = run([readobj, "--coff-debug-directory", dll])
    guid = re.search(r"PDBGUID: \(([0-9A-F ]+)\)", dump)
    age = re.search(r"PDBAge: (\d+)", dump)
    name = re.search(r"PDBFileName: (.*)", dump)
    if not (guid and age and name):
        raise Failure("%s has no CodeView record naming a PDB:\n%s" % (os.path.basename(dll), dump))
    return uuid.UUID(bytes_le=bytes.fromhex(guid.group(1))), int(age.group(1)), name.group(1).strip()


def pdb_signature(pdb, pdbutil):
    """The PDB's GUID and age as llvm-pdbutil reads them."""
    _, summary = run([pdbutil, "dump", "-summary", pdb])
    guid = re.search(r"GUID: \{([0-9A-F-]+)\}", summary)
    age = re.search(r"Age: (\d+)", summary)
    if not (guid and age):
        raise Failure("llvm-pdbutil finds no signature in %s:\n%s" % (os.path.basename(pdb), summary))
    return uuid.UUID(guid.group(1)), int(age.group(1))


def check_pdb_matches(dll, pdb, readobj, pdbutil):
    """The DLL's CodeView record names the PDB beside it by its file name
    alone and carries its signature and age, as a Windows debugger demands."""
    dll_guid, dll_age, name = codeview_record(dll, readobj)
    pdb_guid, pdb_age = pdb_signature(pdb, pdbutil)
    print("%s names %s {%s} age %d; the PDB is {%s} age %d"
          % (os.path.basename(dll), name, dll_guid, dll_age, pdb_guid, pdb_age))
    if name != os.path.basename(pdb) or (dll_guid, dll_age) != (pdb_guid, pdb_age):
        raise Failure("%s names PDB %r {%s} age %d, but %s is {%s} age %d"
                      % (os.path.basename(dll), name, dll_guid, dll_age, os.path.basename(pdb), pdb_guid, pdb_age))


def pdb_procedures(pdb, pdbutil):
    """The PDB's functions: {name: (segment, offset, code size, the functions
    inlined into it)}."""
    _, dump = run([pdbutil, "dump", "-symbols", pdb])
    procedures = {}
    current = None
    for line in dump.splitlines():
        procedure = re.search(r"S_[GL]PROC32(?:_ID)? \[size = \d+\] `([^`]+)`", line)
        address = re.search(r"addr = (\d+):(\d+), code size = (\d+)", line)
        inlinee = re.search(r"inlinee = \S+ \((.+)\), parent", line)
        if procedure:
            current = [procedure.group(1), None, None, None, set()]
            procedures.setdefault(current[0], current)
        elif current is not None and address and current[1] is None:
            current[1:4] = [int(group) for group in address.groups()]
        elif current is not None and inlinee:
            current[4].add(inlinee.group(1))
    return {name: tuple(rest) for name, *rest in procedures.values()}


def pdb_line_blocks(pdb, pdbutil):
    """The PDB's line tables: {(segment, start offset): [(source file, first
    line)]}, one entry for each module that lists the block."""
    _, dump = run([pdbutil, "dump", "-l", pdb])
    blocks = {}
    source = None
    pending = None
    for line in dump.splitlines():
        named = re.match(r"^(\S.*\.(?:cpp|h|c)) \(", line)
        block = re.match(r"^\s+(\d+):([0-9A-F]+)-[0-9A-F]+, line/addr entries", line)
        entry = re.match(r"^\s+(\d+) [0-9A-F]+ ", line)
        if named:
            source = named.group(1)
        elif block:
            pending = (int(block.group(1)), int(block.group(2), 16))
        elif entry and pending is not None:
            blocks.setdefault(pending, []).append((source, int(entry.group(1))))
            pending = None
    return blocks


def definition_line(source_dir, source, function):
    """The line of the source where function's definition starts."""
    with open(os.path.join(source_dir, source)) as f:
        for number, line in enumerate(f, 1):
            if re.search(r"\b%s\(" % re.escape(function), line):
                return number
    raise Failure("%s defines no %s" % (source, function))


def opening_line(source_dir, source, function):
    """The line of function's opening brace, where its code starts."""
    return line_within(source_dir, source, function, "{")


def line_within(source_dir, source, function, text):
    """The first line of function's definition, from its start on, that holds text."""
    start = definition_line(source_dir, source, function)
    with open(os.path.join(source_dir, source)) as f:
        for number, line in enumerate(f, 1):
            if number >= start and text in line:
                return number
    raise Failure("%s's %s holds no %r" % (source, function, text))


def same_source(recorded, source):
    """Whether a path a debugger recorded names source, a path from the
    source folder on, whatever folder and separators it is written with."""
    return recorded.replace("\\", "/").endswith("/" + source)


def section_addresses(dll, readobj):
    """The image base and the addresses of the DLL's sections, by number from 1."""
    _, headers = run([readobj, "--file-headers", "--sections", dll])
    base = int(re.search(r"ImageBase: (0x[0-9A-F]+)", headers).group(1), 16)
    addresses = [int(address, 16) for address in re.findall(r"VirtualAddress: (0x[0-9A-F]+)", headers)]
    return base, addresses


def traced_addresses(dll, pdb, readobj, pdbutil):
    """Where each traced function's code lies, from the PDB: {function:
    (start, end)}."""
    procedures = pdb_procedures(pdb, pdbutil)
    base, sections = section_addresses(dll, readobj)
    addresses = {}
    for function, _, _ in TRACED_FUNCTIONS:
        if function not in procedures:
            raise Failure("%s has no function %s" % (os.path.basename(pdb), function))
        segment, offset, size, _ = procedures[function]
        start = base + sections[segment - 1] + offset
        addresses[function] = (start, start + size)
    return addresses


def check_pdb_lines(pdb, pdbutil, source_dir):
    """The PDB gives each traced function's lines from its first address on
    and what it inlines, in the library's own sources."""
    procedures = pdb_procedures(pdb, pdbutil)
    blocks = pdb_line_blocks(pdb, pdbutil)
    wrong = []
    for function, source, inlined in TRACED_FUNCTIONS:
        if function not in procedures:
            wrong.append("%s: no such function" % function)
            continue
        segment, offset, _, inlinees = procedures[function]
        expected = opening_line(source_dir, source, function)
        found = blocks.get((segment, offset), [])
        print("PDB: %s at %04X:%08X, %s" % (function, segment, offset, found))
        if not any(same_source(file, source) and line == expected for file, line in found):
            wrong.append("%s starts at %s, expected %s:%d" % (function, found, source, expected))
        if inlined is not None and inlined not in inlinees:
            wrong.append("%s inlines %s, expected %s among them" % (function, sorted(inlinees), inlined))
    if wrong:
        raise Failure("%s's lines and inlines:%s" % (os.path.basename(pdb), lines(wrong)))


def symbolized(dll, addr2line, address):
    """addr2line's answer for address, the inlined frames first: [(function, place)]."""
    _, answer = run([addr2line, "-C", "-f", "-i", "-e", dll, "0x%x" % address])
    answer = answer.splitlines()
    return list(zip(answer[0::2], answer[1::2]))


def check_symbolizer(dll, addresses, addr2line, source_dir):
    """addr2line, given only the DLL, follows its debug link to the symbols
    file beside it and names each traced function, demangled, at the line
    where its code starts, as the PDB does."""
    wrong = []
    for function, source, _ in TRACED_FUNCTIONS:
        start, _ = addresses[function]
        frames = symbolized(dll, addr2line, start)
        print("addr2line: %s at 0x%x: %s" % (function, start, frames))
        name, place = frames[-1] if frames else ("", "")
        expected = "./%s:%d" % (source, opening_line(source_dir, source, function))
        if not name.startswith(function + "(") or place != expected:
            wrong.append("%s at 0x%x: %s at %s, expected %s(...) at %s" % (function, start, name, place, function, expected))
    if wrong:
        raise Failure("addr2line names in %s:%s" % (os.path.basename(dll), lines(wrong)))


def check_gdb(dll, addresses, gdb):
    """gdb, given only the DLL, finds each traced function by its C++ name:
    the line it would stop at is in the function's code and its source."""
    wrong = []
    for function, source, _ in TRACED_FUNCTIONS:
        _, answer = run([gdb, "-batch", "-ex", "info line " + function, dll])
        place = re.search(r'Line (\d+) of "([^"]+)" starts at address (0x[0-9a-f]+)', answer)
        start, end = addresses[function]
        print("gdb: %s: %s" % (function, place.group(0) if place else answer.strip()))
        if not place or not same_source("/" + place.group(2), source) or not start <= int(place.group(3), 16) < end:
            wrong.append("%s: %s, expected a line of %s in 0x%x-0x%x" % (function, answer.strip(), source, start, end))
    if wrong:
        raise Failure("gdb's view of %s:%s" % (os.path.basename(dll), lines(wrong)))


# winedbg's frame: "=>0 0x... Step(state=0, ...) [C:\...\Spread.h:33] in termhoard (0x...)"
BACKTRACE_FRAME = re.compile(r"^(?:=>| +)\d+ 0x([0-9a-f]+) ([^\s(]+?)(?:\+0x[0-9a-f]+)?\(.*\) \[(.+):(\d+)\] in termhoard ")


def winedbg_backtrace(kit_bin, crash_client, runner):
    """winedbg's backtrace of the crash client's fault, as text."""
    result = subprocess.run([runner, "winedbg", crash_client], cwd=kit_bin, input=b"cont\nbt\nquit\n",
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    output = result.stdout.decode(errors="replace").replace("\r\n", "\n")
    start = output.find("Backtrace:")
    return output[start:output.find("Wine-dbg>", start)] if start >= 0 else output


def check_debugger_backtrace(kit_bin, crash_client, runner, addr2line, source_dir):
    """winedbg, run on a client whose FindBytes call faults inside the DLL,
    names FindBytes at the line of its call that faults, and puts the
    innermost frame at the line the DWARF symbols give the fault's address."""
    backtrace = winedbg_backtrace(kit_bin, crash_client, runner)
    frames = [BACKTRACE_FRAME.match(line) for line in backtrace.splitlines()]
    frames = [(int(m.group(1), 16), m.group(2), m.group(3), int(m.group(4))) for m in frames if m]
    print("winedbg's frames in the DLL: %s" % frames)
    source = "src/core/cTermhoard.cpp"
    expected_line = line_within(source_dir, source, CRASHING_FUNCTION, CRASHING_CALL)
    if not any(name == CRASHING_FUNCTION and same_source(place, source) and line == expected_line
               for _, name, place, line in frames):
        raise Failure("winedbg's backtrace names no %s at %s:%d:\n%s" % (CRASHING_FUNCTION, source, expected_line, backtrace))
    address, innermost, place, line = frames[0]
    _, dwarf_place = symbolized(os.path.join(kit_bin, "Termhoard.dll"), addr2line, address)[0]
    if not dwarf_place.endswith("/%s:%d" % (place.replace("\\", "/").split("/")[-1], line)):
        raise Failure("winedbg puts the fault at 0x%x in %s at %s:%d, the DWARF symbols at %s"
                      % (address, innermost, place, line, dwarf_place))


def build_crash_client(kit, arch, c_compiler, source, into):
    """The crash client, built with the kit as a user builds a client."""
    run([c_compiler, "-I" + os.path.join(kit, "include"), source,
         os.path.join(kit, "lib", arch, "libTermhoard.dll.a"), "-loleaut32", "-o", into])
    return into
