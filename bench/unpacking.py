"""Unpacking: `mivora package unpack` against `bsdtar -xf` and `unzip -q`
(unzip on the package of many members only).

Two packages made with Info-ZIP zip, each with its package info added:
about 10,000 members of text-like data, 1 GiB unpacked, and one member of
2 GiB, which one core must inflate. Each tool unpacks the same file into an
empty folder, the package cache emptied before every run. The packages, the
profile and the unpacked folders all live in memory (a tmpfs), so the
disk's write-back does not decide the race."""

import concurrent.futures
import os
import random
import shutil
import zipfile

from bench_common import MeasurementFailed, failed_row, profile_env, row, run, side_by_side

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
    """name.lpk of the members (relative path, writer of its bytes) written
    below folder/name, zipped by Info-ZIP zip, then removed."""
    tree = os.path.join(folder, name)
    shutil.rmtree(tree, ignore_errors=True)  # what an interrupted run left
    os.makedirs(f"{tree}/zyvoinfo")
    with open(f"{tree}/zyvoinfo/item.pkinfo", "w") as f:
        f.write(PACKAGE_INFO.format(name=name))
    for path, writer in members:
        os.makedirs(os.path.dirname(f"{tree}/{path}"), exist_ok=True)
        with open(f"{tree}/{path}", "wb") as f:
            writer(f)
    # Made under another name first, so that an interrupted run leaves no
    # package to be taken for a whole one.
    run(["zip", "-q", "-r", f"{folder}/{name}.lpk.part", "."], cwd=tree)
    os.rename(f"{folder}/{name}.lpk.part", f"{folder}/{name}.lpk")
    shutil.rmtree(tree)
    return f"{folder}/{name}.lpk"


def many_members(folder, pool, size, count):
    each = size // count
    rng = random.Random(2)
    members = []
    view = memoryview(pool)
    for i in range(count):
        start = rng.randrange(len(pool) - each)
        members.append((f"layers/{i % 100:02d}/layer{i:05d}.lyr", lambda f, s=start: f.write(view[s:s + each])))
    return make_package(folder, "many", members)


def one_big_member(folder, pool, size):
    def write(f):
        left = size
        while left > 0:
            f.write(pool[:min(left, len(pool))])
            left -= len(pool)
    return make_package(folder, "big", [("big.lyr", write)])


# Name, file, goal ratio to bsdtar, whether unzip runs too, maker.
PACKAGES = (("unpack 1 GiB, 10,000 members", "many.lpk", 0.5, True,
             lambda data, pool: many_members(data, pool, 1 << 30, 10000)),
            ("unpack one 2 GiB member", "big.lpk", 1.0, False, lambda data, pool: one_big_member(data, pool, 2 << 30)))


def fixtures(setting):
    """Makes the packages that are missing, both at once (zip works on one core)."""
    missing = [make for _, file_name, _, _, make in PACKAGES if not os.path.exists(f"{setting.data}/{file_name}")]
    if missing:
        pool = text_pool(8 << 20, 1)
        with concurrent.futures.ThreadPoolExecutor() as workers:
            for made in [workers.submit(make, setting.data, pool) for make in missing]:
                made.result()


def tree_size(folder):
    return sum(os.path.getsize(os.path.join(d, f)) for d, _, files in os.walk(folder) for f in files)


def unpacked_size(package, package_info_kept):
    """The bytes of the package's members; without the package info folder
    where it is not kept (mivora removes it once it has read it)."""
    with zipfile.ZipFile(package) as archive:
        return sum(member.file_size for member in archive.infolist()
                   if package_info_kept or not member.filename.startswith("zyvoinfo/"))


def rows(setting):
    root = f"{setting.scratch}/unpacking"
    out = f"{root}/out"
    env = profile_env(f"{root}/profile")
    run([setting.mivora, "register", "--user"], env=env)
    cache = f"{env['XDG_DATA_HOME']}/ZYVO/MivoraPackageCache"

    def empty():
        shutil.rmtree(out, ignore_errors=True)
        shutil.rmtree(cache, ignore_errors=True)
        os.makedirs(out)

    fixtures(setting)
    for name, file_name, goal_ratio, with_unzip, _ in PACKAGES:
        package = os.path.join(setting.data, file_name)
        expected = {kept: unpacked_size(package, kept) for kept in (True, False)}

        def check(tool):
            want = expected[tool != "mivora"]
            if tree_size(out) != want:
                raise MeasurementFailed(f"{tool} unpacked {tree_size(out)} bytes of {want}")

        commands = {
            "mivora": [setting.mivora, "package", "unpack", package, "--into", out],
            "bsdtar -xf": ["bsdtar", "-xf", package, "-C", out],
        }
        # unzip, the slowest, only where the goal is extraction on several
        # threads: on one member it would take half the run's time.
        if with_unzip:
            commands["unzip -q"] = ["unzip", "-q", package, "-d", out]
        try:
            results = side_by_side(commands, env, setting.runs, before=empty, after=check)
            yield row(name, "mivora", results, "bsdtar -xf", goal_ratio, 64)
        except MeasurementFailed as failure:
            yield failed_row(name, str(failure))
    shutil.rmtree(root, ignore_errors=True)
