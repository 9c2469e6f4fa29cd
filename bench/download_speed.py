#!/usr/bin/env python3
"""Download speed and memory of `mivora download` against `curl -o`.

Serves one file (1 GiB unless --size says otherwise) from an nginx of its own on
loopback, over HTTP and over HTTPS (a certificate authority made for the run),
and downloads it in turn with curl and with mivora, side by side, several
rounds. Prints, per scheme, the best time of each, their ratio, and the peak
resident memory of the mivora process.

    bench/download_speed.py [--size BYTES] [--rounds N] [--build DIR]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from bench_common import best_of_both, free_port, peak_memory_kib, profile_env, run, write_random_file

NGINX_CONF = """
worker_processes 1;
daemon off;
pid {root}/nginx.pid;
error_log {root}/error.log;
events {{ worker_connections 64; }}
http {{
  access_log off;
  sendfile on;
  client_body_temp_path {root}/tmp;
  proxy_temp_path {root}/tmp;
  fastcgi_temp_path {root}/tmp;
  uwsgi_temp_path {root}/tmp;
  scgi_temp_path {root}/tmp;
  server {{ listen 127.0.0.1:{http}; root {root}/site; }}
  server {{
    listen 127.0.0.1:{https} ssl;
    ssl_certificate {root}/server.pem;
    ssl_certificate_key {root}/server.key;
    root {root}/site;
  }}
}}
"""


def make_certificates(root):
    run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=bench CA",
         "-keyout", f"{root}/ca.key", "-out", f"{root}/ca.pem"])
    run(["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
         "-keyout", f"{root}/server.key", "-out", f"{root}/server.csr"])
    with open(f"{root}/ext.cnf", "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    run(["openssl", "x509", "-req", "-in", f"{root}/server.csr", "-CA", f"{root}/ca.pem", "-CAkey", f"{root}/ca.key",
         "-CAcreateserial", "-days", "1", "-extfile", f"{root}/ext.cnf", "-out", f"{root}/server.pem"])


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--size", type=int, default=1 << 30)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    args = ap.parse_args()
    mivora = os.path.abspath(os.path.join(args.build, "bin", "mivora"))
    if not shutil.which("nginx") and not os.path.exists("/usr/sbin/nginx"):
        sys.exit("nginx is missing: scripts/setup installs it")

    root = tempfile.mkdtemp(prefix="mivora-bench-")
    # Both tools write their copies to memory when the machine has a tmpfs, so
    # the disk's write-back does not decide the race.
    out = tempfile.mkdtemp(prefix="mivora-bench-out-", dir="/dev/shm" if os.path.isdir("/dev/shm") else root)
    try:
        for d in ("site", "tmp", "home"):
            os.makedirs(f"{root}/{d}")
        write_random_file(f"{root}/site/big.bin", args.size)
        make_certificates(root)
        # nginx's workers run as an unprivileged user: they must reach the site.
        os.chmod(root, 0o755)
        os.chmod(f"{root}/site", 0o755)
        os.chmod(f"{root}/site/big.bin", 0o644)
        http, https = free_port(), free_port()
        with open(f"{root}/nginx.conf", "w") as f:
            f.write(NGINX_CONF.format(root=root, http=http, https=https))
        nginx = subprocess.Popen([shutil.which("nginx") or "/usr/sbin/nginx", "-c", f"{root}/nginx.conf",
                                  "-p", root], stderr=subprocess.DEVNULL)
        time.sleep(0.5)

        env = profile_env(root, SSL_CERT_FILE=f"{root}/ca.pem")
        run([mivora, "register", "--user"], env=env)

        print(f"file: {args.size / (1 << 20):.0f} MiB, {args.rounds} rounds, best of each")
        for scheme, port in (("http", http), ("https", https)):
            url = f"{scheme}://127.0.0.1:{port}/big.bin"
            curl_cmd = ["curl", "-s", "-o", f"{out}/curl.bin", "--cacert", f"{root}/ca.pem", url]
            mivora_cmd = [mivora, "download", url, f"{out}/mivora.bin"]
            best_curl, best_mivora = best_of_both(curl_cmd, mivora_cmd, env, args.rounds)
            peak = peak_memory_kib(mivora_cmd, env)
            same = subprocess.run(["cmp", "-s", f"{root}/site/big.bin", f"{out}/mivora.bin"]).returncode == 0
            print(f"{scheme:5}  curl {best_curl:6.2f} s   mivora {best_mivora:6.2f} s   "
                  f"ratio {best_mivora / best_curl:5.3f}   mivora peak RSS {peak / 1024:5.1f} MiB   "
                  f"file {'identical' if same else 'DIFFERS'}")
        nginx.terminate()
        nginx.wait()
    finally:
        shutil.rmtree(root, ignore_errors=True)
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    main()
