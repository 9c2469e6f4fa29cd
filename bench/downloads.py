"""Download of 1 GiB over HTTP and over HTTPS: `mivora download` against
`curl -o`, `wget` and, as the network's limit, `curl -o /dev/null`.

An nginx of its own serves the file on loopback, over HTTPS with a
certificate authority made for the run. Every copy goes to memory (a tmpfs),
so the disk's write-back does not decide the race, and the copies of the
run before are removed outside the time, so that no run pays for freeing
the last one's pages."""

import contextlib
import filecmp
import os
import shutil
import subprocess

from bench_common import MeasurementFailed, failed_row, free_port, profile_env, row, run, side_by_side, \
    wait_for_port, write_random_file

SIZE = 1 << 30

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
  server {{ listen 127.0.0.1:{http}; root {site}; }}
  server {{
    listen 127.0.0.1:{https} ssl;
    ssl_certificate {root}/server.pem;
    ssl_certificate_key {root}/server.key;
    root {site};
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


@contextlib.contextmanager
def nginx(root, site):
    """An nginx serving site on loopback: yields its HTTP and HTTPS ports."""
    nginx_program = shutil.which("nginx") or "/usr/sbin/nginx"
    if not os.path.exists(nginx_program):
        raise MeasurementFailed("nginx is missing: scripts/setup installs it")
    os.makedirs(f"{root}/tmp", exist_ok=True)
    make_certificates(root)
    http, https = free_port(), free_port()
    with open(f"{root}/nginx.conf", "w") as f:
        f.write(NGINX_CONF.format(root=root, site=site, http=http, https=https))
    server = subprocess.Popen([nginx_program, "-c", f"{root}/nginx.conf", "-p", root], stderr=subprocess.DEVNULL)
    try:
        wait_for_port(https)
        yield http, https
    finally:
        server.terminate()
        server.wait()


def fixtures(setting):
    return write_random_file(f"{setting.data}/random-1GiB.bin", SIZE)


def rows(setting):
    root, out = f"{setting.scratch}/downloads", f"{setting.scratch}/downloads/out"
    os.makedirs(out, exist_ok=True)
    source = fixtures(setting)
    # nginx's workers run as an unprivileged user: they must reach the file.
    for path in (setting.scratch, setting.data, root):
        os.chmod(path, 0o755)
    os.chmod(source, 0o644)
    env = profile_env(f"{root}/profile")
    run([setting.mivora, "register", "--user"], env=env)

    def empty():
        for name in os.listdir(out):
            os.remove(f"{out}/{name}")

    def check(name):
        if name == "mivora" and not filecmp.cmp(source, f"{out}/mivora.bin", shallow=False):
            raise MeasurementFailed("mivora's copy differs from the served file")

    with nginx(root, setting.data) as (http, https):
        env["SSL_CERT_FILE"] = f"{root}/ca.pem"
        for scheme, port, goal_peer, goal_ratio in (("http", http, "curl -o", 0.75),
                                                    ("https", https, "curl -o /dev/null", 1.05)):
            name = f"download 1 GiB {scheme.upper()}"
            url = f"{scheme}://127.0.0.1:{port}/{os.path.basename(source)}"
            commands = {
                "mivora": [setting.mivora, "download", url, f"{out}/mivora.bin"],
                "curl -o": ["curl", "-s", "-f", "--cacert", f"{root}/ca.pem", "-o", f"{out}/curl.bin", url],
                "wget": ["wget", "-q", f"--ca-certificate={root}/ca.pem", "-O", f"{out}/wget.bin", url],
                "curl -o /dev/null": ["curl", "-s", "-f", "--cacert", f"{root}/ca.pem", "-o", "/dev/null", url],
            }
            try:
                results = side_by_side(commands, env, setting.runs, before=empty, after=check)
                yield row(name, "mivora", results, goal_peer, goal_ratio, 32)
            except MeasurementFailed as failure:
                yield failed_row(name, str(failure))
    shutil.rmtree(root, ignore_errors=True)
