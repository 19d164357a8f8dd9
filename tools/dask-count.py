#!/usr/bin/python3
"""quorsel-cli --count on a Dask cluster: the same figures, split across machines.

usage: dask-count.py SCHEDULER [--parts=P] [--files-a-task=N] [--partials-dir=DIR]
                     [count options] FILE...

SCHEDULER is a Dask scheduler's address (tcp://127.0.0.1:8786). The count options are those
of quorsel-cli --count (--input-format, --fold-case, --normalize, --curve, --fit, --check,
--check-at, --spectrum, --jobs), and the output is what quorsel-cli --count prints for the same
files, byte for byte. Each group of N files (1 by default), in order, is a shard counted on a
worker into P part files (P by default the number of workers); each part is merged on a worker
from all shards into its share of the figures; the shares come back to this machine, which adds
them up with its own quorsel-cli. quorsel-cli must be on the PATH of every worker and of this
machine, and the FILEs readable at the same paths on every worker. The part files go to a
folder under DIR, which every worker must reach at the same path (a shared folder when the
workers are on several machines; by default a temporary folder of this machine, which serves a
cluster on this machine alone). The shares, a few kilobytes each, come back through Dask.

A worker that dies is Dask's to deal with: it runs the lost tasks again elsewhere, and a shard
counted again replaces its part files whole. A step that fails ends the run with its message
and quorsel-cli's status (128 and the signal's number when a signal ended it); shards still
counting then remove their own part files when they end.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import uuid

PROGRAM = "dask-count.py"

# The count options that take a value, which quorsel-cli also takes as the next argument.
VALUE_OPTIONS = ("--input-format", "--curve", "--check-at", "--jobs")


class StepFailed(Exception):
    """A step whose quorsel-cli ended with a status other than 0."""

    def __init__(self, status, message):
        super().__init__(status, message)
        self.status = status
        self.message = message


def _die_with_parent():
    # On Linux, a quorsel-cli whose worker is killed ends with it, instead of counting on for
    # nobody (and reading what a FIFO's writer meant for the task's next run).
    try:
        import ctypes

        ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


def run_cli(args):
    """Runs quorsel-cli from this machine's PATH; its standard output, or StepFailed."""
    program = shutil.which("quorsel-cli")
    if program is None:
        import socket

        raise StepFailed(2, "%s: quorsel-cli is not on the PATH of %s\n"
                         % (PROGRAM, socket.gethostname()))
    run = subprocess.run([program] + args, stdin=subprocess.DEVNULL, capture_output=True,
                         preexec_fn=_die_with_parent if sys.platform == "linux" else None)
    if run.returncode < 0:
        # Killed, as the kernel kills the largest process when memory runs out: it said
        # nothing, and the run ends as a shell reports a program a signal ended.
        import socket

        number = -run.returncode
        try:
            name = signal.Signals(number).name
        except ValueError:
            name = "signal %d" % number
        raise StepFailed(128 + number, "%s: quorsel-cli on %s was ended by %s\n"
                         % (PROGRAM, socket.gethostname(), name))
    if run.returncode != 0:
        raise StepFailed(run.returncode, run.stderr.decode("utf-8", "replace"))
    return run.stdout, run.stderr


def shard_task(options, files, folder, parts, given_up=None):
    """Counts one shard into its folder; quorsel-cli's warnings. A shard that ends after its run
    was given up (the Dask event `given_up` is set) removes what it wrote, which the run's end,
    come before, could not."""
    try:
        _, err = run_cli(["--count", "--no-progress"] + options
                         + ["--partials=" + folder, "--parts=%d" % parts, "--"] + files)
    finally:
        if given_up is not None:
            from distributed import Event

            if Event(given_up).is_set():
                remove_folder(folder)
                try:
                    os.rmdir(os.path.dirname(folder))  # the last shard out removes the run's
                except OSError:
                    pass
    return err


def merge_task(options, part, folders, *shards_done):
    """Merges one part of every shard; its share's bytes."""
    del shards_done  # the shard tasks this one waits for
    with tempfile.TemporaryDirectory(prefix="quorsel-share-") as scratch:
        share = os.path.join(scratch, "share")
        run_cli(["--count"] + options
                + ["--merge-part=%d" % part, "--share=" + share, "--"] + folders)
        with open(share, "rb") as read:
            return read.read()


def remove_folder(folder):
    shutil.rmtree(folder, ignore_errors=True)


def count(client, shard_options, options, groups, parts, folder):
    """The three steps on the cluster: shard_options[i] for shard i, options for the merges and
    the combination. Returns the combination's standard output and error; StepFailed when a step
    fails."""
    from distributed import Event

    folders = [os.path.join(folder, "shard-%d" % i) for i in range(len(groups))]
    given_up = "quorsel-given-up-" + uuid.uuid4().hex
    shards = [client.submit(shard_task, shard_options[i], groups[i], folders[i], parts, given_up,
                            key="quorsel-shard-%d-%s" % (i, uuid.uuid4().hex), pure=False)
              for i in range(len(groups))]
    merges = [client.submit(merge_task, options, k, folders, *shards,
                            key="quorsel-merge-%d-%s" % (k, uuid.uuid4().hex), pure=False)
              for k in range(parts)]
    try:
        warnings = b"".join(client.gather(shards))
        shares = client.gather(merges)
    except BaseException:
        # A step failed while other shards still count: those not begun never will, and those
        # under way write their part files after the caller has removed the folder, so they
        # remove them themselves.
        Event(given_up, client=client).set()
        client.cancel(shards + merges)
        raise
    with tempfile.TemporaryDirectory(prefix="quorsel-shares-") as scratch:
        names = []
        for k, share in enumerate(shares):
            names.append(os.path.join(scratch, "share-%d" % k))
            with open(names[-1], "wb") as write:
                write.write(share)
        out, err = run_cli(["--count"] + options + ["--combine", "--"] + names)
    return out, warnings + err


def parse(args):
    """SCHEDULER, the driver's own settings, the count options and the files; SystemExit with
    status 2 on a command line that is not understood."""

    def usage(text):
        sys.stderr.write("%s: %s\n" % (PROGRAM, text))
        sys.stderr.write(__doc__.split("\n\n")[1] + "\n")
        raise SystemExit(2)

    if args and args[0] in ("-h", "--help"):
        sys.stdout.write(__doc__.split("\n\n")[1] + "\n")
        raise SystemExit(0)
    if not args or args[0].startswith("-"):
        usage("the first argument is the scheduler's address")
    scheduler, rest = args[0], args[1:]
    own = {"--parts": None, "--files-a-task": 1, "--partials-dir": None}
    options, files = [], []
    i = 0
    while i < len(rest):
        arg = rest[i]
        i += 1
        if arg == "--":
            files += rest[i:]
            break
        if not arg.startswith("--"):
            files.append(arg)
            continue
        name, equals, value = arg.partition("=")
        if name in VALUE_OPTIONS and not equals:
            # As quorsel-cli takes it: the value is the next argument, whatever it is.
            if i == len(rest):
                usage(name + " needs a value")
            arg, i = name + "=" + rest[i], i + 1
        if name in own:
            if not equals or not value:
                usage(name + " needs a value, as " + name + "=VALUE")
            if name != "--partials-dir":
                if not value.isdigit() or int(value) < 1:
                    usage(name + " takes a whole number from 1")
                value = int(value)
            own[name] = value
        elif name in ("--partials", "--merge-part", "--share", "--combine", "--progress"):
            usage(name + " is the driver's to give")
        else:
            options.append(arg)
    if not files:
        usage("no files to count")
    if "-" in files:
        usage("standard input cannot be counted on a cluster")
    files = [os.path.abspath(f) for f in files]
    return scheduler, own, options, files


def main(args):
    scheduler, own, options, files = parse(args)
    from distributed import Client

    size = own["--files-a-task"]
    groups = [files[i:i + size] for i in range(0, len(files), size)]
    with Client(scheduler) as client:
        parts = own["--parts"] or max(1, len(client.scheduler_info()["workers"]))
        base = own["--partials-dir"] or tempfile.gettempdir()
        folder = os.path.join(os.path.abspath(base), "quorsel-partials-" + uuid.uuid4().hex)
        try:
            out, err = count(client, [options] * len(groups), options, groups, parts, folder)
        except Exception as failure:  # noqa: BLE001 - every fault ends the run with a message
            # A step's fault comes back through Dask as the worker raised it; anything else is
            # the engine's (a task lost with too many workers, a scheduler gone).
            status = getattr(failure, "status", None)
            if status is None:
                sys.stderr.write("%s: %s\n" % (PROGRAM, failure))
                return 1
            sys.stderr.write(failure.message)
            return status
        finally:
            client.run(remove_folder, folder)
            remove_folder(folder)
    sys.stderr.buffer.write(err)
    sys.stdout.buffer.write(out)
    sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
