"""tools/dask-count.py on a local Dask cluster of four worker processes on 127.0.0.1, against
quorsel-cli --count on one machine, byte for byte.

usage: dask-count-test.py QUORSEL_CLI DASK_COUNT_PY CASE
CASE: outputs (the fortunes and a generated corpus of many files in every format and output),
killed-worker (a worker killed while its shard task runs), refusals (a step that fails, shards of
mixed settings). Exits 77, which CTest takes for a skip, when python3-distributed is absent.
"""

import importlib.util
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77

try:
    import cloudpickle
    from distributed import Client, LocalCluster
except ImportError:
    print("python3-distributed is not installed")
    sys.exit(SKIP)

FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAILED: " + what, flush=True)


def fortunes():
    """The files of Debian's fortunes and fortunes-min, as tests/Fortunes.h picks them."""
    listed = subprocess.run(["dpkg", "-L", "fortunes", "fortunes-min"], capture_output=True,
                            text=True)
    if listed.returncode != 0:
        return []
    folder = "/usr/share/games/fortunes/"
    names = {n for n in listed.stdout.splitlines()
             if n.startswith(folder) and "/" not in n[len(folder):] and "." not in n[len(folder):]
             and os.path.isfile(n)}
    return sorted(names)


STEMS = ["the", "The", "of", "café", "cafe\u0301", "Příliš", "příliš", "žluťoučký", "ŽLUŤOUČKÝ",
         "kůň", "a", "b", "antidisestablishmentarianism", "Antidisestablishmentarianism", "straße",
         "STRASSE", "x", "zebra"]


def generated(folder, form, files=30, seed=39):
    """Many files of skewed words, some of one file alone, CR LF in some files and a byte-order
    mark in the second; as running text, vertical or a frequency list."""
    rng = random.Random(seed)
    names = []
    for f in range(files):
        words = []
        for _ in range(100 + rng.randrange(300)):
            pick = int(rng.random() ** 3 * 800)
            words.append(STEMS[pick % len(STEMS)] + (str(pick // len(STEMS)) if pick >= len(STEMS)
                                                     else ""))
        words += ["only%d" % f] * (f % 3 + 1)
        end = "\r\n" if f % 4 == 0 else "\n"
        if form == "frequency-list":
            counts = {}
            for w in words:
                counts[w] = counts.get(w, 0) + 1
            text = "".join("%s\t%d%s" % (w, c, end) for w, c in counts.items())
        elif form == "vertical":
            text = "<doc>" + end + "".join(w + "\tN" + end for w in words)
        else:
            text = " ".join(words) + "." + end
        data = text.encode("utf-8")
        if f == 1:
            data = b"\xef\xbb\xbf" + data
        names.append(os.path.join(folder, "%s-%02d.txt" % (form, f)))
        with open(names[-1], "wb") as out:
            out.write(data)
    return names


class Tools:
    def __init__(self, cli, driver, scheduler):
        self.cli = cli
        self.driver = driver
        self.scheduler = scheduler

    def single(self, args):
        return subprocess.run([self.cli, "--count"] + args, capture_output=True)

    def distributed(self, args):
        return subprocess.run([sys.executable, self.driver, self.scheduler] + args,
                              capture_output=True)

    def start_distributed(self, args):
        return subprocess.Popen([sys.executable, self.driver, self.scheduler] + args,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def same(tools, name, options, files, driver_options=()):
    one = tools.single(options + files)
    many = tools.distributed(list(driver_options) + options + files)
    check(one.returncode == 0, "%s: the count on one machine: %r" % (name, one.stderr))
    check(many.returncode == one.returncode,
          "%s: status %d, not %d: %r" % (name, many.returncode, one.returncode, many.stderr))
    check(many.stdout == one.stdout, "%s: standard output differs" % name)
    check(many.stderr == one.stderr, "%s: standard error %r, not %r" % (name, many.stderr,
                                                                       one.stderr))


def outputs(tools, scratch):
    files = fortunes()
    if len(files) >= 5:
        for options in ([], ["--curve=201"], ["--fit"], ["--check"], ["--spectrum"],
                        ["--fold-case", "--normalize", "--spectrum"]):
            same(tools, "fortunes %s" % options, options, files)
    else:
        print("Debian's fortunes are not installed: the generated corpus alone")
    for form, options in (("text", ["--curve=201"]), ("text", ["--fit", "--fold-case"]),
                          ("text", ["--check", "--normalize"]), ("text", ["--spectrum"]),
                          ("vertical", ["--curve=201", "--fold-case", "--normalize"]),
                          ("vertical", ["--spectrum"]), ("frequency-list", []),
                          ("frequency-list", ["--fold-case", "--normalize"])):
        corpus = generated(scratch, form)
        same(tools, "generated %s %s" % (form, options), ["--input-format=" + form] + options,
             corpus, ["--files-a-task=3", "--parts=5"])

    # Values apart from their options, as quorsel-cli takes them, and files whose names have a
    # space or begin with dashes, one of them a count option's name, after "--".
    corpus = generated(scratch, "text", files=4)
    odd = []
    for name, path in zip(["a file.txt", "-x.txt", "--fit", "--"], corpus):
        odd.append(os.path.join(os.path.dirname(path), name))
        os.rename(path, odd[-1])
    os.chdir(os.path.dirname(odd[0]))
    same(tools, "values apart and odd file names", ["--curve", "51", "--input-format", "text"],
         ["--"] + [os.path.basename(name) for name in odd], ["--files-a-task=2"])


def quorsel_children(fifo):
    """The quorsel-cli processes reading `fifo`: their process ids."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as read:
                args = read.read().split(b"\0")
        except OSError:
            continue
        if args and args[0].endswith(b"quorsel-cli") and fifo.encode() in args:
            found.append(int(pid))
    return found


def wait_for(what, condition, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise RuntimeError("gave up waiting for " + what)


def killed_worker(tools, scratch, client):
    # A shard whose file is a FIFO waits for its writer: its task is surely running when its
    # worker is killed, and its next run, on whichever worker, reads what is written then.
    corpus = generated(scratch, "text", files=12)
    with open(corpus[5], "rb") as read:
        held = read.read()
    fifo = os.path.join(scratch, "held-back")
    os.mkfifo(fifo)
    files = corpus[:5] + [fifo] + corpus[6:]
    run = tools.start_distributed(["--curve=201", "--parts=4"] + files)
    first = wait_for("the FIFO's shard to start", lambda: quorsel_children(fifo))
    workers = client.run(os.getpid)
    parent = int(open("/proc/%d/stat" % first[0]).read().rsplit(")", 1)[1].split()[1])
    check(parent in workers.values(), "the FIFO's quorsel-cli is a worker's child")
    os.kill(parent, signal.SIGKILL)
    # The killed worker's quorsel-cli ends with it; the task's next run opens the FIFO anew.
    wait_for("the next run of the FIFO's shard",
             lambda: [p for p in quorsel_children(fifo) if p != first[0]] and
             not os.path.exists("/proc/%d" % first[0]))
    with open(fifo, "wb") as write:
        write.write(held)
    out, err = run.communicate(timeout=120)
    one = tools.single(["--curve=201"] + corpus)
    check(run.returncode == 0, "killed worker: status %d: %r" % (run.returncode, err))
    check(out == one.stdout, "killed worker: standard output differs")
    check(pid_gone(parent), "the killed worker is gone")


def pid_gone(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    return False


def refusals(tools, scratch, client, driver):
    corpus = generated(scratch, "text", files=6)
    missing = os.path.join(scratch, "no-such-file")
    failed = tools.distributed(["--files-a-task=2"] + corpus[:3] + [missing] + corpus[3:])
    check(failed.returncode == 2, "a file that cannot be read: status %d" % failed.returncode)
    check(failed.stdout == b"", "a file that cannot be read: nothing on standard output")
    check(failed.stderr == ("quorsel-cli: %s: No such file or directory\n" % missing).encode(),
          "a file that cannot be read: %r" % failed.stderr)

    # Shards of mixed settings, as the driver's own steps would run them.
    found = importlib.util.spec_from_file_location("dask_count", driver)
    module = importlib.util.module_from_spec(found)
    sys.modules["dask_count"] = module
    found.loader.exec_module(module)
    cloudpickle.register_pickle_by_value(module)
    folder = os.path.join(scratch, "mixed")
    groups = [corpus[:3], corpus[3:]]
    for shard_options, merge_options, counted, asked in (
            ([[], ["--fold-case"]], [], "--input-format=text --fold-case", "--input-format=text"),
            ([["--normalize"]] * 2, [], "--input-format=text --normalize", "--input-format=text"),
            ([[], []], ["--input-format=vertical"], "--input-format=text",
             "--input-format=vertical")):
        try:
            module.count(client, shard_options, merge_options, groups, 3, folder)
            check(False, "mixed settings %s are refused" % shard_options)
        except Exception as failure:  # noqa: BLE001 - the step's fault, as Dask raises it
            message = getattr(failure, "message", str(failure))
            check(getattr(failure, "status", None) == 2,
                  "mixed settings: status %r" % getattr(failure, "status", None))
            check(" was counted with %s, not with this command's %s\n" % (counted, asked)
                  in message, "mixed settings: %r" % message)
        shutil.rmtree(folder, ignore_errors=True)

    # A shard's quorsel-cli killed, as the kernel kills the largest process when memory runs
    # out, while another shard still counts: the run ends at once with a message and the shell's
    # status of a killed program, and the other shard, ending later, leaves nothing behind.
    partials = os.path.join(scratch, "partials")
    os.mkdir(partials)
    held = [os.path.join(scratch, "held-%d" % i) for i in range(2)]
    for fifo in held:
        os.mkfifo(fifo)
    run = tools.start_distributed(["--partials-dir=" + partials] + held + corpus[:2])
    killed = wait_for("the first shard to start", lambda: quorsel_children(held[0]))
    late = wait_for("the second shard to start", lambda: quorsel_children(held[1]))
    os.kill(killed[0], signal.SIGKILL)
    out, err = run.communicate(timeout=60)
    check(run.returncode == 128 + signal.SIGKILL, "a killed step: status %d" % run.returncode)
    check(out == b"", "a killed step: nothing on standard output")
    check(re.fullmatch(rb"dask-count\.py: quorsel-cli on \S+ was ended by SIGKILL\n", err),
          "a killed step: %r" % err)
    with open(held[1], "wb") as write:
        write.write(b"words counted after the run\n")
    wait_for("the late shard's quorsel-cli to end", lambda: pid_gone(late[0]))
    end = time.monotonic() + 30
    while os.listdir(partials) and time.monotonic() < end:
        time.sleep(0.05)
    check(os.listdir(partials) == [], "a run given up left %r" % os.listdir(partials))

    usage = tools.distributed(["--parts=0"] + corpus)
    check(usage.returncode == 2 and usage.stderr.startswith(b"dask-count.py: --parts takes"),
          "driver's usage error: %r" % usage.stderr)
    asked = subprocess.run([sys.executable, tools.driver, "--help"], capture_output=True)
    check(asked.returncode == 0 and asked.stdout.startswith(b"usage: dask-count.py SCHEDULER")
          and asked.stderr == b"", "--help: %r, %r" % (asked.returncode, asked.stderr))


def main():
    cli, driver, case = sys.argv[1:4]
    # The workers, started by the cluster, and this script's driver find quorsel-cli on the PATH.
    os.environ["PATH"] = os.path.dirname(os.path.abspath(cli)) + os.pathsep + os.environ["PATH"]
    with tempfile.TemporaryDirectory(prefix="quorsel-dask-test-") as scratch, \
            LocalCluster(n_workers=4, threads_per_worker=1, processes=True, host="127.0.0.1",
                         dashboard_address=None, local_directory=scratch) as cluster, \
            Client(cluster) as client:
        tools = Tools(cli, driver, cluster.scheduler_address)
        if case == "outputs":
            outputs(tools, scratch)
        elif case == "killed-worker":
            killed_worker(tools, scratch, client)
        elif case == "refusals":
            refusals(tools, scratch, client, driver)
        else:
            raise SystemExit("unknown case " + case)
    if FAILURES:
        print("%d failed" % len(FAILURES))
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
