"""The ABI document's table of what the DLL imports, held to the DLL's import
table."""
import re

from package_files import Failure, lines, run


def imports_of(dll, objdump):
    """What dll imports, read with objdump: {DLL name: sorted functions}."""
    _, dump = run([objdump, "-p", dll])
    table = dump[dump.index("The Import Tables"):]
    if "The Export Tables" in table:
        table = table[:table.index("The Export Tables")]
    imports = {}
    current = None
    for line in table.splitlines():
        named = re.search(r"DLL Name: (\S+)", line)
        function = re.match(r"^\t[0-9a-f]+\t +[0-9]+ +([A-Za-z_][A-Za-z0-9_]*)$", line)
        if named:
            current = imports.setdefault(named.group(1), [])
        elif current is not None and function:
            current.append(function.group(1))
    return {name: sorted(functions) for name, functions in imports.items()}


def documented_imports(abi_md, arch):
    """The rows of the "What the DLL imports" table read for arch: the column
    of both architectures and that of arch."""
    documented = {}
    with open(abi_md) as f:
        for row in f:
            if not re.match(r"^\| `[A-Za-z0-9]+\.dll` \|", row):
                continue
            cells = re.match(r"^\| `([^`]+)` \|([^|]*)\|([^|]*)\|([^|]*)\|$", row.rstrip("\n"))
            if not cells:
                raise Failure("an import row of %s has not four columns: %s" % (abi_md, row))
            text = cells.group(2) + (cells.group(3) if arch == "x86" else cells.group(4))
            documented[cells.group(1)] = sorted(re.findall(r"`([^`]+)`", text))
    return documented


def check_documented_imports(dll, abi_md, arch, objdump):
    """Fails unless docs/abi.md names exactly what dll imports."""
    documented = documented_imports(abi_md, arch)
    actual = imports_of(dll, objdump)
    if documented != actual:
        def listed(imports):
            return lines("%s: %s" % (name, " ".join(functions)) for name, functions in sorted(imports.items()))
        raise Failure("docs/abi.md says the %s DLL imports%s\nbut it imports%s" % (arch, listed(documented), listed(actual)))
