#!/usr/bin/env python3
"""Drives TermhoardDemo.exe under Wine in a real terminal (a tmux pane of its
own) and reads what the screen shows.

Each scenario starts a private tmux server with an interactive shell, types
the command that runs the demo (its echo is the top row, the demo's lines
follow) and has the shell write the demo's exit status to a file. Screens are
polled with a timeout, since Wine may take a while to start.
"""
import argparse
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import termios
import time

WORDS = [
    "the", "relational", "model", "specifies", "that", "tuples", "of", "a", "relation", "have",
    "no", "specific", "order", "and", "in", "turn", "impose", "on", "attributes", "applications",
    "access", "data", "by", "specifying", "queries", "which", "use", "operations", "such", "as",
    "select",
]
LINES = WORDS + ["", "Done"]
MARKER = "r"  # the typed command's echo
STARTUP_SECONDS = 120
SETTLE_SECONDS = 2.0


class Failure(Exception):
    pass


def wrapped(lines, width):
    """The rows the lines take in a terminal of this width."""
    rows = []
    for line in lines:
        chunks = [line[i:i + width] for i in range(0, len(line), width)]
        rows.extend(chunks or [""])
    return rows


class Pane:
    """One demo run in a tmux server of its own, started the way a user starts
    it: a command typed into an interactive shell, whose echo is the top row."""

    COMMAND = "r"  # a function the shell's start-up file defines

    def __init__(self, args, width, height, redirect_stdout=False, top_row=False, early_key=None):
        self.width, self.height = width, height
        self.folder = tempfile.mkdtemp(prefix="demo-console-")
        self.status_file = os.path.join(self.folder, "status")
        self.output_file = os.path.join(self.folder, "stdout")
        armed_file = os.path.join(self.folder, "armed")
        self.socket = "termhoard-demo-%d-%s" % (os.getpid(), os.path.basename(self.folder))
        self.environment = {k: v for k, v in os.environ.items() if k not in ("TMUX", "TMUX_PANE")}

        steps = []
        if top_row:
            # Wine's terminal renderer places some updates as if its buffer
            # began on the top row, so wrapping is shown from there.
            steps.append("printf '\\033[H\\033[2J'")
        if early_key:
            # The line discipline would echo the early key itself.
            steps += ["stty -echo", ": > %s" % shlex.quote(armed_file)]
        demo = "%s %s" % (shlex.quote(args.runner), shlex.quote(args.exe))
        if redirect_stdout:
            demo += " > %s" % shlex.quote(self.output_file)
        # The status is written, and nothing printed after the demo ends.
        steps += [demo, "echo $? > %s" % shlex.quote(self.status_file), "exec sleep 3600"]
        profile = os.path.join(self.folder, "profile")
        with open(profile, "w") as f:
            f.write("PS1=''\n%s() {\n%s\n}\n" % (self.COMMAND, "\n".join("    " + step for step in steps)))

        self.tmux("new-session", "-d", "-x", str(width), "-y", str(height), "-c", self.folder,
                  "env ENV=%s sh -i" % shlex.quote(profile))
        self.send(self.COMMAND, "Enter")
        if early_key:
            wait_until(self, lambda: os.path.exists(armed_file), "the shell to start the demo")
            self.send(early_key)

    def tmux(self, *words):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *words], check=True,
                              capture_output=True, text=True, env=self.environment).stdout

    def screen(self):
        rows = [row.rstrip() for row in self.tmux("capture-pane", "-p").split("\n")[:self.height]]
        return rows + [""] * (self.height - len(rows))

    def cursor(self):
        x, y = self.tmux("display", "-p", "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def send(self, *keys):
        self.tmux("send-keys", *keys)

    def in_raw_mode(self):
        """Whether the pane's terminal has echo and line mode off, as the
        demo's wait for a key sets it: a key sent before would be echoed
        onto the listing or held back for a whole line."""
        fd = os.open(self.tmux("display", "-p", "#{pane_tty}").strip(), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            local_modes = termios.tcgetattr(fd)[3]
        finally:
            os.close(fd)
        return local_modes & (termios.ECHO | termios.ICANON) == 0

    def press(self, key):
        """Sends a key once the demo reads keys one by one, unechoed."""
        wait_until(self, self.in_raw_mode, "the terminal to leave line mode and echo")
        self.send(key)

    def status(self):
        try:
            with open(self.status_file) as f:
                text = f.read().strip()
        except FileNotFoundError:
            return None
        return int(text) if text else None

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True,
                       env=self.environment)
        shutil.rmtree(self.folder, ignore_errors=True)

    def describe(self):
        try:
            return "screen:\n%s\ncursor: %s, status: %s" % (
                "\n".join("|%s" % row for row in self.screen()), self.cursor(), self.status())
        except subprocess.CalledProcessError:
            return "the terminal is gone, status: %s" % self.status()


def wait_until(pane, condition, what, seconds=STARTUP_SECONDS):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise Failure("timed out waiting for %s\n%s" % (what, pane.describe()))


def expected_screen(pane, rows):
    """The screen once rows (the marker and the demo's lines) and the cursor's
    empty row are written: the last ones when they outgrow the terminal."""
    rows = rows + [""]
    visible = rows[-pane.height:]
    return visible + [""] * (pane.height - len(visible)), (0, len(visible) - 1)


def wait_for_listing(pane, rows):
    """Waits for the listing, before any key: a demo that has ended by then
    failed, so the wait stops at once and says with what status."""
    screen, cursor = expected_screen(pane, rows)

    def shown():
        if pane.status() is not None:
            raise Failure("the demo ended with %s before the listing showed\n%s" % (pane.status(), pane.describe()))
        return pane.screen() == screen and pane.cursor() == cursor

    wait_until(pane, shown, "the listing with the cursor at %s" % (cursor,))
    return screen


def expect_exit(pane, code=0):
    wait_until(pane, lambda: pane.status() is not None, "the demo to end")
    if pane.status() != code:
        raise Failure("exit status %s, expected %s\n%s" % (pane.status(), code, pane.describe()))


def expect_still_waiting(pane, screen):
    time.sleep(SETTLE_SECONDS)
    if pane.status() is not None or pane.screen() != screen:
        raise Failure("the wait ended or the screen changed\n%s" % pane.describe())


def expect_screen(pane, screen, when):
    if pane.screen() != screen:
        raise Failure("screen %s is not the listing\n%s" % (when, pane.describe()))


def full_listing(args):
    """The 33 lines below the marker, the cursor below them; a key ends the
    demo with 0 and nothing more is written."""
    pane = Pane(args, 80, 40)
    try:
        screen = wait_for_listing(pane, [MARKER] + LINES)
        expect_still_waiting(pane, screen)
        pane.press("x")
        expect_exit(pane)
        expect_screen(pane, screen, "after the key")
    finally:
        pane.close()


def narrow_terminal(args):
    """Words wider than the terminal go on at column 0 of the next row; a word
    exactly as wide as the terminal takes one row."""
    pane = Pane(args, 10, 50, top_row=True)
    try:
        wait_for_listing(pane, wrapped(LINES, 10))
        pane.press("x")
        expect_exit(pane)
    finally:
        pane.close()


def short_terminal(args):
    """A terminal of 20 rows scrolls: the last lines and "Done" stay on screen."""
    pane = Pane(args, 80, 20)
    try:
        wait_for_listing(pane, [MARKER] + LINES)
        pane.press("x")
        expect_exit(pane)
    finally:
        pane.close()


def redirected_output(args):
    """With standard output in a file the lines still show and the file stays empty."""
    pane = Pane(args, 80, 40, redirect_stdout=True)
    try:
        screen = wait_for_listing(pane, [MARKER] + LINES)
        pane.press("x")
        expect_exit(pane)
        expect_screen(pane, screen, "after the key")
        size = os.path.getsize(pane.output_file)
        if size != 0:
            raise Failure("standard output received %d bytes" % size)
    finally:
        pane.close()


def key_before_wait(args):
    """A key typed before the wait begins ends the demo by itself."""
    pane = Pane(args, 80, 40, early_key="x")
    try:
        expect_exit(pane)
        expect_screen(pane, expected_screen(pane, [MARKER] + LINES)[0], "after the early key")
    finally:
        pane.close()


def ctrl_c(args):
    """Ctrl+C during the wait must not kill the demo. Wine hands it over as a
    control event only, never as a key, so here the handler swallows it, the
    wait goes on, and the next key ends the demo with 0."""
    pane = Pane(args, 80, 40)
    try:
        screen = wait_for_listing(pane, [MARKER] + LINES)
        pane.press("C-c")
        expect_still_waiting(pane, screen)
        pane.press("x")
        expect_exit(pane)
        expect_screen(pane, screen, "after the demo ended")
    finally:
        pane.close()


def other_keys(args):
    """Shift with a letter, Enter, Escape, a function key and an arrow key each end the wait."""
    for key in ["X", "Enter", "Escape", "F5", "Up"]:
        pane = Pane(args, 80, 40)
        try:
            wait_for_listing(pane, [MARKER] + LINES)
            pane.press(key)
            try:
                expect_exit(pane)
            except Failure as failure:
                raise Failure("key %s: %s" % (key, failure))
        finally:
            pane.close()


def no_console(args):
    """With no terminal and every standard stream redirected, nothing can show
    the listing: the demo says so on standard error and ends with a non-zero
    code, writing nothing to standard output."""
    folder = tempfile.mkdtemp(prefix="demo-no-console-")
    try:
        out_path, err_path = os.path.join(folder, "stdout"), os.path.join(folder, "stderr")
        with open(out_path, "w") as out, open(err_path, "w") as err:
            # A session of its own: no controlling terminal to fall back on.
            code = subprocess.run([args.runner, args.exe], stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                  start_new_session=True, timeout=STARTUP_SECONDS).returncode
        with open(err_path, errors="replace") as f:
            errors = f.read()
        size = os.path.getsize(out_path)
        if code == 0 or "no console" not in errors or size != 0:
            raise Failure("exit status %s, standard error %r, %d bytes on standard output" % (code, errors, size))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def inside_terminal(args):
    """Runs the test program --exe in a terminal, for tests that need a real
    console, and passes on its report."""
    pane = Pane(args, 80, 40, redirect_stdout=True)
    try:
        try:
            wait_until(pane, lambda: pane.status() is not None, "the test program to end")
        finally:
            # Its report so far, also when it never ends.
            with open(pane.output_file, errors="replace") as f:
                print(f.read())
        if pane.status() != 0:
            raise Failure("exit status %s" % pane.status())
    finally:
        pane.close()


SCENARIOS = {f.__name__: f for f in [full_listing, narrow_terminal, short_terminal, redirected_output,
                                      key_before_wait, ctrl_c, other_keys, no_console,
                                      inside_terminal]}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--runner", required=True, help="the Wine runner script")
    parser.add_argument("--exe", required=True, help="TermhoardDemo.exe, or the test program to run")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    try:
        SCENARIOS[args.scenario](args)
    except Failure as failure:
        print("FAILED %s: %s" % (args.scenario, failure))
        return 1
    print("passed %s" % args.scenario)
    return 0


if __name__ == "__main__":
    sys.exit(main())
