#!/usr/bin/env python3
"""Unpack speed and memory of `mivora package unpack` against `bsdtar -xf` and `unzip -q`.

Two packages made with Info-ZIP zip, each with its package info added: about
10,000 members of text-like data, 1 GiB unpacked (--size says otherwise), and
one member of 2 GiB (--big-size), which one core must inflate. Each tool
unpacks the same file into an empty folder, side by side, several rounds,
the package cache emptied before every mivora run. Prints, per package, the
best time of each tool, mivora's ratio to the fastest peer, and the peak
resident memory of the mivora process.

    bench/unpack_speed.py [--size BYTES] [--members N] [--big-size BYTES] [--rounds N]
                          [--build DIR] [--data DIR]

--data keeps the made packages in DIR and uses them again on the next run.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

from bench_common import best_times, peak_memory_kib, profile_env, run

PACKAGE_INFO = "<pkinfo><name>{name}</name><id>{name}-bench</id><type>Layer Package</type></pkinfo>\n"


def text_pool(size, seed):
    """Text of words and numbers, the kind of data packages hold (deflate
    shrinks it to about a third)."""
    rng = random.Random(seed)
    words = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 10)))
             for _ in range(4000)]
    parts, length = [], 0
    while length < size:
        line = " ".join(rng.choice(words) for _ in range(rng.randint(4, 14))) + f" {rng.random():.6f}\n"
        parts.append(line)
        length += len(line)
    return "".join(parts).encode()[:size]


def make_package(folder, name, members):
    """name.lpk of the members (relative path, bytes, count of repeats) below
    folder/name, zipped by Info-ZIP zip, then removed."""
    tree = os.path.join(folder, name)
    os.makedirs(f"{tree}/zyvoinfo")
    with open(f"{tree}/zyvoinfo/item.pkinfo", "w") as f:
        f.write(PACKAGE_INFO.format(name=name))
    for path, writer in members:
        os.makedirs(os.path.dirname(f"{tree}/{path}"), exist_ok=True)
        with open(f"{tree}/{path}", "wb") as f:
            writer(f)
    run(["zip", "-q", "-r", f"{folder}/{name}.lpk", "."], cwd=tree)
    shutil.rmtree(tree)
    return f"{folder}/{name}.lpk"


def many_members(folder, size, count):
    pool = text_pool(8 << 20, 1)
    each = size // count
    rng = random.Random(2)
    members = []
    for i in range(count):
        start = rng.randrange(len(pool) - each)
        chunk = pool[start:start + each]
        members.append((f"layers/{i % 100:02d}/layer{i:05d}.lyr", lambda f, c=chunk: f.write(c)))
    return make_package(folder, "many", members)


def one_big_member(folder, size):
    pool = text_pool(64 << 20, 3)

    def write(f):
        left = size
        while left > 0:
            f.write(pool[:min(left, len(pool))])
            left -= len(pool)
    return make_package(folder, "big", [("big.lyr", write)])


def tree_size(folder):
    return sum(os.path.getsize(os.path.join(d, f)) for d, _, files in os.walk(folder) for f in files)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--size", type=int, default=1 << 30)
    ap.add_argument("--members", type=int, default=10000)
    ap.add_argument("--big-size", type=int, default=2 << 30)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    ap.add_argument("--data")
    args = ap.parse_args()
    mivora = os.path.abspath(os.path.join(args.build, "bin", "mivora"))
    for tool in ("zip", "bsdtar", "unzip"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing: scripts/setup installs it")

    # The packages, the profile and the unpacked folders all live in memory
    # when the machine has a tmpfs, so the disk's write-back does not decide
    # the race.
    memory = "/dev/shm" if os.path.isdir("/dev/shm") else None
    root = tempfile.mkdtemp(prefix="mivora-bench-", dir=memory)
    data = args.data or os.path.join(root, "data")
    os.makedirs(data, exist_ok=True)
    try:
        packages = []
        for name, make in (("many", lambda: many_members(data, args.size, args.members)),
                           ("big", lambda: one_big_member(data, args.big_size))):
            path = os.path.join(data, f"{name}.lpk")
            packages.append(path if os.path.exists(path) else make())

        env = profile_env(f"{root}/profile")
        for d in ("home", "tmp"):
            os.makedirs(f"{root}/profile/{d}")
        run([mivora, "register", "--user"], env=env)
        out = f"{root}/out"
        cache = f"{env['XDG_DATA_HOME']}/ZYVO/MivoraPackageCache"

        def empty():
            shutil.rmtree(out, ignore_errors=True)
            shutil.rmtree(cache, ignore_errors=True)
            os.makedirs(out)

        print(f"{args.rounds} rounds, best of each, {os.cpu_count()} cores")
        for package in packages:
            commands = {
                "bsdtar": ["bsdtar", "-xf", package, "-C", out],
                "unzip": ["unzip", "-q", package, "-d", out],
                "mivora": [mivora, "package", "unpack", package, "--into", out],
            }
            best = best_times(commands, env, args.rounds, before=empty)
            peak = peak_memory_kib(commands["mivora"], env, before=empty)
            unpacked = tree_size(out)
            fastest = min(best["bsdtar"], best["unzip"])
            print(f"{os.path.basename(package):9} {os.path.getsize(package) / (1 << 20):6.0f} MiB packed, "
                  f"{unpacked / (1 << 20):6.0f} MiB unpacked   bsdtar {best['bsdtar']:6.2f} s   "
                  f"unzip {best['unzip']:6.2f} s   mivora {best['mivora']:6.2f} s   "
                  f"ratio to the fastest {best['mivora'] / fastest:5.3f}   mivora peak RSS {peak / 1024:5.1f} MiB")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
