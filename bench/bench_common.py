"""What the benchmarks share: throw-away profiles, commands timed side by side
with their peak memory, rows of results, and fixtures."""

import os
import socket
import statistics
import subprocess
import tempfile
import time


class MeasurementFailed(Exception):
    """A measurement could not be made: a command failed, or what it made is wrong."""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, seconds=10):
    """Waits until a server listens on the loopback port."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), 0.1).close()
            return
        except OSError:
            time.sleep(0.05)
    raise MeasurementFailed(f"nothing listens on port {port}")


def run(cmd, **kw):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def profile_env(root, **extra):
    """The environment of a throw-away profile below root (root/home, root/tmp,
    root/machine), without proxies, with the headless user interface."""
    for folder in ("home", "tmp", "machine"):
        os.makedirs(f"{root}/{folder}", exist_ok=True)
    env = dict(os.environ, HOME=f"{root}/home", XDG_CONFIG_HOME=f"{root}/home/.config",
               XDG_DATA_HOME=f"{root}/home/.local/share", XDG_RUNTIME_DIR=f"{root}/home",
               ZYVO_MACHINE_ROOT=f"{root}/machine", TMPDIR=f"{root}/tmp", ZYVO_UI="headless", **extra)
    env.pop("http_proxy", None), env.pop("https_proxy", None)
    return env


def timed(cmd, env):
    """Seconds and peak resident KiB of one run. GNU time starts the command
    and reads its peak: a process started by this one would count this
    process's own memory too, which the kernel keeps as the peak of the
    memory it had before it started the program."""
    with tempfile.NamedTemporaryFile(mode="r") as peak, tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name, *cmd], env=env,
                              stdout=subprocess.DEVNULL, stderr=errors)
        seconds = time.perf_counter() - start
        if proc.returncode != 0:
            errors.seek(0)
            text = errors.read().decode(errors="replace").strip()
            raise MeasurementFailed(f"{' '.join(cmd[:2])} failed ({proc.returncode}): {text[-300:]}")
        return seconds, int(peak.read().split()[-1])


def side_by_side(commands, env, runs, before=None, after=None):
    """Times each named command: one warm-up run each, then `runs` counted
    runs each, the order turning every round, so that no command always runs
    just after the same other one (page cache, write-back). before() runs
    before every run and after(name) after it, both outside the time.
    Returns per name the median seconds, every counted run and the largest
    peak resident memory."""
    names = list(commands)
    counted = {name: [] for name in names}
    peaks = {name: 0 for name in names}
    for round_ in range(runs + 1):
        shift = round_ % len(names)
        for name in names[shift:] + names[:shift]:
            if before:
                before()
            seconds, peak_kib = timed(commands[name], env)
            if after:
                after(name)
            if round_ > 0:
                counted[name].append(seconds)
                peaks[name] = max(peaks[name], peak_kib)
    return {name: {"median_s": statistics.median(counted[name]), "runs_s": counted[name],
                   "peak_rss_mib": peaks[name] / 1024} for name in names}


def row(name, ours, results, goal_peer=None, goal_ratio=None, goal_rss_mib=None):
    """One row of the table: the results of every command by name (ours among
    them), the peer the goal compares with, and the goals (None: report only)."""
    ratio = results[ours]["median_s"] / results[goal_peer]["median_s"] if goal_peer else None
    peak = results[ours]["peak_rss_mib"]
    misses = []
    if goal_ratio is not None and ratio > goal_ratio:
        misses.append(f"ratio {ratio:.2f} > {goal_ratio}")
    if goal_rss_mib is not None and peak >= goal_rss_mib:
        misses.append(f"peak {peak:.1f} MiB >= {goal_rss_mib} MiB")
    return {"name": name, "ours": ours, "results": results, "goal_peer": goal_peer, "ratio": ratio,
            "goal_ratio": goal_ratio, "goal_rss_mib": goal_rss_mib, "misses": misses}


def failed_row(name, reason):
    return {"name": name, "failed": reason}


def write_random_file(path, size):
    """size bytes (whole MiB) of random data, made once: an existing file of
    that size is kept."""
    if os.path.exists(path) and os.path.getsize(path) == size:
        return path
    with open(f"{path}.part", "wb") as f:
        for _ in range(size >> 20):
            f.write(os.urandom(1 << 20))
    os.rename(f"{path}.part", path)
    return path
