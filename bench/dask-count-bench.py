"""The count on many machines (tools/dask-count.py's steps on a local Dask cluster) against the
count on one machine, on the same made-up corpus, in one run: the wall time of each, the peak
resident size of the one count against the greatest peak of the quorsel-cli steps on any worker,
and the size of the part files for each type they hold (a type is held once by each shard it
occurs in). Both counts draw the growth curve (--curve=201), which keeps each type's first two
positions. The one count runs on as many threads as the cluster has workers, each of whose
steps runs on one thread. Not a test: it asserts nothing, and its figures depend on the machine.

usage: dask-count-bench.py QUORSEL_CLI DASK_COUNT_PY [workers] [files] [tokens a file]
"""

import importlib.util
import os
import random
import resource
import shutil
import subprocess
import sys
import tempfile
import time

from distributed import Client, LocalCluster
import cloudpickle


def write_corpus(folder, files, tokens):
    """Files of running text whose words follow Zipf's law over a large vocabulary (a word's
    rank drawn log-uniformly), so that many types are rare and the later files keep adding
    new ones, as in a web corpus."""
    rng = random.Random(39)
    vocabulary = 1 << 24
    names = []
    for f in range(files):
        words = ["w%x" % int(vocabulary ** rng.random()) for _ in range(tokens)]
        lines = [" ".join(words[i:i + 12]) for i in range(0, tokens, 12)]
        names.append(os.path.join(folder, "part-%03d.txt" % f))
        with open(names[-1], "w") as out:
            out.write(".\n".join(lines) + ".\n")
    return names


def children_peak_kib():
    return resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss


def part_records(folder):
    """The part files' bytes and the types they hold (each header's count)."""
    total_bytes = 0
    records = 0
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            total_bytes += os.path.getsize(path)
            with open(path, "rb") as read:
                header = read.read(40)
            records += int.from_bytes(header[32:40], "little")
    return total_bytes, records


def main():
    cli, driver = sys.argv[1:3]
    workers = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    files = int(sys.argv[4]) if len(sys.argv) > 4 else 16
    tokens = int(sys.argv[5]) if len(sys.argv) > 5 else 300000
    os.environ["PATH"] = os.path.dirname(os.path.abspath(cli)) + os.pathsep + os.environ["PATH"]
    found = importlib.util.spec_from_file_location("dask_count", driver)
    module = importlib.util.module_from_spec(found)
    sys.modules["dask_count"] = module
    found.loader.exec_module(module)
    cloudpickle.register_pickle_by_value(module)

    with tempfile.TemporaryDirectory(prefix="quorsel-dask-bench-") as scratch:
        corpus = write_corpus(scratch, files, tokens)
        megabytes = sum(os.path.getsize(f) for f in corpus) / 1e6

        # First, before any other child: the one count's peak is then the children's peak.
        start = time.monotonic()
        one = subprocess.run([cli, "--count", "--curve=201", "--jobs=%d" % workers] + corpus,
                             capture_output=True, check=True)
        one_seconds = time.monotonic() - start
        one_peak = children_peak_kib()

        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                          host="127.0.0.1", dashboard_address=None,
                          local_directory=scratch) as cluster, Client(cluster) as client:
            folder = os.path.join(scratch, "partials")
            options = ["--curve=201", "--jobs=1"]
            groups = [[f] for f in corpus]
            start = time.monotonic()
            out, _ = module.count(client, [options] * len(groups), options, groups, workers,
                                  folder)
            many_seconds = time.monotonic() - start
            peaks = client.run(children_peak_kib)
            worker_rss = client.run(lambda: resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
            part_bytes, records = part_records(folder)
            shutil.rmtree(folder)

    types = int(one.stdout.decode().strip().splitlines()[-1].split(",")[1])
    print("corpus: %d files, %.0f MB, %d tokens, %d types" % (files, megabytes, files * tokens,
                                                             types))
    print("same output: %s" % ("yes" if out == one.stdout else "NO"))
    print("one machine, %d threads: %.2f s, peak %.0f MB" % (workers, one_seconds,
                                                           one_peak / 1024))
    print("%d Dask workers, one thread each: %.2f s (%.2f times the one count's)"
          % (workers, many_seconds, many_seconds / one_seconds))
    print("peak of a worker's quorsel-cli steps: %s MB; the greatest %.0f MB (%.2f of the one "
          "count's)" % (", ".join("%.0f" % (p / 1024) for p in sorted(peaks.values())),
                        max(peaks.values()) / 1024, max(peaks.values()) / one_peak))
    print("a worker process itself (Python and Dask): %.0f MB at most"
          % (max(worker_rss.values()) / 1024))
    print("part files: %.1f MB for %d types held by the shards (%.1f per corpus type): "
          "%.1f bytes a type held" % (part_bytes / 1e6, records, records / types,
                                      part_bytes / records))


if __name__ == "__main__":
    main()
