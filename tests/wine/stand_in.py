"""Stand-ins for Wine's commands, first on the path of the script under test,
so that the build's Wine scripts are tested without Wine. Each call of a
stand-in is noted in the file calls, a line each: its name, its arguments and
the WINEPREFIX it saw."""
import os
import shutil
import tempfile

NOTE = 'echo "%s $* WINEPREFIX=$WINEPREFIX" >>"$STAND_IN_FOLDER/calls"\n'


class StandIns:
    def __init__(self, commands):
        """commands: the name of each stand-in and the shell lines it runs
        after noting its call."""
        self.folder = tempfile.mkdtemp(prefix="wine-stand-in-")
        for name, body in commands.items():
            path = os.path.join(self.folder, name)
            with open(path, "w") as f:
                f.write("#!/bin/sh\n" + NOTE % name + body + "\n")
            os.chmod(path, 0o755)
        self.environment = dict(os.environ, PATH=self.folder + os.pathsep + os.environ["PATH"],
                                STAND_IN_FOLDER=self.folder)

    def calls(self):
        try:
            with open(os.path.join(self.folder, "calls")) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)
