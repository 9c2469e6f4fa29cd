"""What the benchmarks share: running and timing the tools side by side, the
peak memory of a run, and a throw-away profile for mivora with the build's
libraries registered."""

import os
import resource
import subprocess
import sys
import time


def run(cmd, **kw):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def timed(cmd, env, before=None):
    """Seconds of one run; before() runs first, outside the time."""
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
    every round, so that no tool always runs right after the same other one
    (and meets, say, its write-back)."""
    names = list(commands)
    best = {name: float("inf") for name in names}
    for round_ in range(rounds):
        shift = round_ % len(names)
        for name in names[shift:] + names[:shift]:
            best[name] = min(best[name], timed(commands[name], env, before))
    return best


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


def profile_env(root, **extra):
    """The environment of a throw-away profile below root (its folders made),
    without proxies, dialogs headless."""
    for d in ("home", "tmp", "machine"):
        os.makedirs(f"{root}/{d}", exist_ok=True)
    env = dict(os.environ, HOME=f"{root}/home", XDG_CONFIG_HOME=f"{root}/home/.config",
               XDG_DATA_HOME=f"{root}/home/.local/share", XDG_RUNTIME_DIR=f"{root}/home",
               ZYVO_MACHINE_ROOT=f"{root}/machine", TMPDIR=f"{root}/tmp", ZYVO_UI="headless", **extra)
    env.pop("http_proxy", None), env.pop("https_proxy", None)
    return env


def mivora_program(build):
    return os.path.abspath(os.path.join(build, "bin", "mivora"))


def register(mivora, env):
    """The build's libraries, registered in the profile."""
    run([mivora, "register", "--user"], env=env)
