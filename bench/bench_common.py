"""What the benchmarks share: throw-away profiles, timing side by side, and
the peak memory of one run."""

import os
import socket
import subprocess
import sys
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run(cmd, **kw):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def profile_env(root, **extra):
    """The environment of a throw-away profile below root (root/home, root/tmp,
    root/machine), without proxies, with the headless user interface."""
    env = dict(os.environ, HOME=f"{root}/home", XDG_CONFIG_HOME=f"{root}/home/.config",
               XDG_DATA_HOME=f"{root}/home/.local/share", XDG_RUNTIME_DIR=f"{root}/home",
               ZYVO_MACHINE_ROOT=f"{root}/machine", TMPDIR=f"{root}/tmp", ZYVO_UI="headless", **extra)
    env.pop("http_proxy", None), env.pop("https_proxy", None)
    return env


def timed(cmd, env, before=None):
    """Seconds of one run; before(), when given, runs first, outside the time."""
    if before:
        before()
    start = time.perf_counter()
    proc = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit(f"{cmd[0]} failed: {proc.stderr.decode(errors='replace')}")
    return seconds


def best_times(commands, env, rounds, before=None):
    """The best seconds of each named command over the rounds. The order turns
    every round, so that no command always runs just after the same other one
    (page cache, write-back)."""
    names = list(commands)
    best = {name: float("inf") for name in names}
    for round_ in range(rounds):
        shift = round_ % len(names)
        for name in names[shift:] + names[:shift]:
            best[name] = min(best[name], timed(commands[name], env, before))
    return best


def best_of_both(first_cmd, second_cmd, env, rounds):
    """The best seconds of each of two commands, taking turns."""
    best = best_times({"first": first_cmd, "second": second_cmd}, env, rounds)
    return best["first"], best["second"]


def peak_memory_kib(cmd, env, before=None):
    """Peak resident KiB of one run, measured in a fresh process of its own
    (ru_maxrss of the children is the largest child so far)."""
    if before:
        before()
    code = ("import resource,subprocess,sys;"
            "subprocess.run(sys.argv[1:],check=True,stdout=subprocess.DEVNULL,stderr=subprocess.DEVNULL);"
            "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    out = subprocess.run([sys.executable, "-c", code, *cmd], env=env, check=True, capture_output=True, text=True)
    return int(out.stdout.strip())


def write_random_file(path, size):
    """size bytes (whole MiB) of random data."""
    with open(path, "wb") as f:
        chunk = os.urandom(1 << 20)
        for _ in range(size >> 20):
            f.write(chunk)
