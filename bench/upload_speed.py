#!/usr/bin/env python3
"""Upload speed and memory of `mivora upload` against `curl -F`.

Starts a mivora-portal of its own on loopback, signs in as its demo account,
and uploads one file (256 MiB unless --size says otherwise) to the demo user's
add-item address in turn with curl (`-F file=@...`, with the token mivora
holds) and with mivora, side by side, several rounds. Prints the best time of
each, their ratio, and the peak resident memory of the mivora process for
the file and for one an eighth of its size (the memory must not grow with the
file).

    bench/upload_speed.py [--size BYTES] [--rounds N] [--build DIR]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from bench_common import best_of_both, peak_memory_kib, profile_env, run, write_random_file


def start_portal(portal, root, env):
    """mivora-portal and the key=value lines of its ready file."""
    process = subprocess.Popen([portal, "--root", f"{root}/portal", "--ready-file", f"{root}/ready"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(300):
        if os.path.exists(f"{root}/ready"):
            with open(f"{root}/ready") as f:
                return process, dict(line.strip().split("=", 1) for line in f if "=" in line)
        time.sleep(0.1)
    process.kill()
    sys.exit("mivora-portal did not start")


def session(mivora, env):
    """The token and referer of mivora's portal session."""
    out = subprocess.run([mivora, "token", "--show"], env=env, check=True, capture_output=True, text=True).stdout
    fields = dict(line.split(None, 1) for line in out.splitlines() if " " in line)
    return fields["token"].strip(), fields.get("referer", "").strip()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--size", type=int, default=256 << 20)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    args = ap.parse_args()
    mivora = os.path.abspath(os.path.join(args.build, "bin", "mivora"))
    portal_program = os.path.abspath(os.path.join(args.build, "bin", "mivora-portal"))
    if not shutil.which("curl"):
        sys.exit("curl is missing: scripts/setup installs it")

    root = tempfile.mkdtemp(prefix="mivora-upload-bench-")
    portal = None
    try:
        for d in ("tmp", "home"):
            os.makedirs(f"{root}/{d}")
        big, small = f"{root}/Bench package.lpk", f"{root}/Small package.lpk"
        write_random_file(big, args.size)
        write_random_file(small, max(args.size // 8, 1 << 20))
        env = profile_env(root)
        portal, lines = start_portal(portal_program, root, env)
        env["SSL_CERT_FILE"] = lines["ca"]
        run([mivora, "register", "--user"], env=env)
        run([mivora, "reg", "set", r"HKCU\SOFTWARE\ZYVO\Mivora Online\SignIn", "HomeServerURIFile", "REG_SZ",
             lines["urilist"]], env=env)
        subprocess.run([mivora, "signin", "--user", "demo", "--password-stdin", "--remember"], env=env, check=True,
                       input="demo-password\n", text=True, stdout=subprocess.DEVNULL)
        token, referer = session(mivora, env)

        url = f"{lines['http']}/sharing/content/users/demo/addItem?token={token}&f=json"
        curl_cmd = ["curl", "-s", "-f", "-o", "/dev/null", "-H", f"Referer: {referer}", "-F", f"file=@{big}",
                    "-F", "name=curl", "-F", "title=curl", "-F", "type=Layer Package", "-F", "overwrite=true", url]
        mivora_cmd = [mivora, "upload", big, "--type", "layer-package", "--overwrite"]
        best_curl, best_mivora = best_of_both(curl_cmd, mivora_cmd, env, args.rounds)
        peak_big = peak_memory_kib(mivora_cmd, env)
        peak_small = peak_memory_kib([mivora, "upload", small, "--type", "layer-package", "--overwrite"], env)
        print(f"file: {args.size / (1 << 20):.0f} MiB, {args.rounds} rounds, best of each")
        print(f"http   curl {best_curl:6.2f} s   mivora {best_mivora:6.2f} s   ratio {best_mivora / best_curl:5.3f}   "
              f"mivora peak RSS {peak_big / 1024:5.1f} MiB ({peak_small / 1024:5.1f} MiB for "
              f"{os.path.getsize(small) / (1 << 20):.0f} MiB)")
    finally:
        if portal:
            portal.terminate()
            portal.wait()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
