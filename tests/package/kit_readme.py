"""The kit's documents as a user reads them: the files the README's table
names are in the kit; its quick-start recipes, run as written from the kit's
folder, build clients that work; and the C and C++ snippets of the README
and docs/abi.md compile without a warning."""
import os
import re
import stat

from package_files import Failure, fresh_folder, lines, run, run_program

LISTING = "0 red\n1 green\n0 red\n2 blue\n1 green\n3 distinct words:\n0 red\n1 green\n2 blue\n"
CLIENTS_DONE = "all answers as expected\n"
# What a fenced block of the documents may be; a C or C++ block without its
# language would escape the compilers.
BLOCK_LANGUAGES = {"sh", "bat", "cmake", "text", "c", "cpp"}
SNIPPET_SUFFIXES = {"c": ".c", "cpp": ".cpp"}
# The recipes the README has for each kit, in order.
RECIPES = {
    "win32": ["MinGW-w64", "MinGW-w64 C++", "pkg-config", "CMake", "Go"],
    "win64": ["MinGW-w64", "MinGW-w64 C++", "pkg-config", "CMake", "Go", "Rust"],
}


def fenced_blocks(markdown_path):
    """The fenced blocks of a document as (language, text) pairs."""
    with open(markdown_path) as f:
        text = f.read()
    blocks = re.findall(r"^```([^\n]*)\n(.*?)^```$", text, re.MULTILINE | re.DOTALL)
    for language, _ in blocks:
        if language not in BLOCK_LANGUAGES:
            raise Failure("%s has a block of language %r, expected one of %s" % (markdown_path, language, sorted(BLOCK_LANGUAGES)))
    return blocks


def check_readme_files(kit, arch):
    """Fails unless every file or folder in the first column of the README's
    "What is inside" table is in the kit, <arch> read as arch."""
    named, missing = [], []
    with open(os.path.join(kit, "README.md")) as f:
        for row in f:
            if not row.startswith("| `"):
                continue
            first_cell = row.split("|")[1]
            for path in re.findall(r"`([^`]+)`", first_cell):
                path = path.replace("<arch>", arch)
                named.append(path)
                if not os.path.exists(os.path.join(kit, path)):
                    missing.append(path)
    if not named:
        raise Failure("the kit's README has no table of what is inside")
    if missing:
        raise Failure("the kit's README names what the kit lacks:%s" % lines(missing))


def recipes_of(kit, kit_system):
    """The README's ```sh blocks for this kit: {recipe: commands}, in order.
    Each starts with "# <recipe> (<kit> kit)"."""
    recipes = {}
    for language, block in fenced_blocks(os.path.join(kit, "README.md")):
        if language != "sh":
            continue
        title = re.match(r"# (.+) \(([a-z0-9]+) kit\)\n", block)
        if not title:
            raise Failure("a recipe of the kit's README does not start with \"# <recipe> (<kit> kit)\":\n" + block)
        if title.group(2) == kit_system:
            recipes[title.group(1)] = block[title.end():]
    return recipes


def recipe_environment(runner, work_dir, generator, go_cache):
    """The shell of the recipes: "wine" is this build's runner, which calls
    the real one and takes the Go and Rust clients' last line as their pass
    line, so that a client that passed and then met Wine's fault at process
    end runs once more, as a gtest program does; Debian's compilers come
    before any of a user's own (rustup's rustc); Go fetches nothing and keeps what it builds in the
    folder go_cache, which runs for one architecture share."""
    shims = fresh_folder(os.path.join(work_dir, "shims"))
    wine = os.path.join(shims, "wine")
    with open(wine, "w") as f:
        f.write("#!/bin/sh\nPATH='%s' TERMHOARD_PASS_LINE='%s' exec '%s' \"$@\"\n"
                % (os.environ["PATH"], CLIENTS_DONE.rstrip("\n"), runner))
    os.chmod(wine, stat.S_IRWXU)
    return dict(os.environ,
                PATH="%s:/usr/bin:%s" % (shims, os.environ["PATH"]),
                CMAKE_GENERATOR=generator,
                GOCACHE=os.path.join(go_cache, "build"),
                GOPATH=os.path.join(go_cache, "path"),
                GOPROXY="off",
                GOFLAGS="-modcacherw")


def follow_readme(kit, kit_system, runner, work_dir, generator, go_cache):
    """Runs each recipe of the README for kit_system as written, with sh -eu
    in the kit's folder. Each must end with 0 and print what its client
    prints when all went well: a listing, or the Go and Rust clients' last
    line. The README must have every recipe of RECIPES for the kit."""
    recipes = recipes_of(kit, kit_system)
    if list(recipes) != RECIPES[kit_system]:
        raise Failure("the kit's README has the recipes %s for the %s kit, expected %s"
                      % (list(recipes), kit_system, RECIPES[kit_system]))
    environment = recipe_environment(runner, fresh_folder(work_dir), generator, go_cache)
    failed = []
    for recipe, commands in recipes.items():
        script = os.path.join(work_dir, re.sub(r"\W", "_", recipe) + ".sh")
        with open(script, "w") as f:
            f.write(commands)
        status, output, errors = run_program(["sh", "-eu", script], cwd=kit, env=environment)
        print("%s (%s kit) ended with %d:\n%s%s" % (recipe, kit_system, status, output, errors))
        expected = CLIENTS_DONE if recipe in ("Go", "Rust") else LISTING
        if status != 0:
            failed.append("%s ended with %d, expected 0" % (recipe, status))
        elif not output.endswith(expected):
            failed.append("%s printed %r, expected it to end with %r" % (recipe, output, expected))
    if failed:
        raise Failure("recipes of the kit's README failed:%s" % lines(failed))


def write_snippets(documents, into_dir):
    """Writes each C and C++ block of the documents into a file of its own in
    into_dir, each a translation unit; returns their paths."""
    fresh_folder(into_dir)
    paths = []
    for document in documents:
        stem = os.path.splitext(os.path.basename(document))[0].lower()
        for number, (language, block) in enumerate(fenced_blocks(document), 1):
            if language in SNIPPET_SUFFIXES:
                path = os.path.join(into_dir, "%s_%d%s" % (stem, number, SNIPPET_SUFFIXES[language]))
                with open(path, "w") as f:
                    f.write(block)
                paths.append(path)
    if not paths:
        raise Failure("no C or C++ snippet in%s" % lines(documents))
    return paths


def compile_snippets(snippets, kit, c_compiler, cxx_compiler):
    """Compiles every snippet with the MinGW-w64 compilers, every warning an
    error, against the kit's header."""
    failed = []
    for snippet in snippets:
        compiler = cxx_compiler if snippet.endswith(".cpp") else c_compiler
        status, output = run([compiler, "-Wall", "-Wextra", "-Werror", "-I" + os.path.join(kit, "include"),
                              "-c", snippet, "-o", snippet + ".o"], check=False)
        if status != 0 or output:
            failed.append("%s:\n%s" % (snippet, output))
    if failed:
        raise Failure("snippets of the kit's documents do not compile clean:%s" % lines(failed))
