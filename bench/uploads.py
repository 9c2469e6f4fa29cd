"""Upload of 256 MiB: `mivora upload` against `curl -F` to the same add-item
address of a `mivora-portal` of its own, with the token mivora holds."""

import contextlib
import os
import shutil
import subprocess
import time

from bench_common import MeasurementFailed, failed_row, profile_env, row, run, side_by_side, write_random_file

SIZE = 256 << 20


@contextlib.contextmanager
def portal(program, root, env):
    """mivora-portal below root: yields the key=value lines of its ready file."""
    process = subprocess.Popen([program, "--root", f"{root}/portal", "--ready-file", f"{root}/ready"], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(300):
            if os.path.exists(f"{root}/ready"):
                with open(f"{root}/ready") as f:
                    yield dict(line.strip().split("=", 1) for line in f if "=" in line)
                return
            time.sleep(0.1)
        raise MeasurementFailed("mivora-portal did not start")
    finally:
        process.terminate()
        process.wait()


def session(mivora, env):
    """The token and referer of mivora's portal session."""
    out = subprocess.run([mivora, "token", "--show"], env=env, check=True, capture_output=True, text=True).stdout
    fields = dict(line.split(None, 1) for line in out.splitlines() if " " in line)
    return fields["token"].strip(), fields.get("referer", "").strip()


def fixtures(setting):
    return write_random_file(f"{setting.data}/random-256MiB.bin", SIZE)


def rows(setting):
    name = "upload 256 MiB"
    root = f"{setting.scratch}/uploads"
    env = profile_env(f"{root}/profile")
    # The item's name comes from the file's; the copy in data keeps its own.
    item = f"{root}/Bench package.lpk"
    os.makedirs(root, exist_ok=True)
    shutil.copyfile(fixtures(setting), item)
    try:
        with portal(setting.portal, root, env) as lines:
            env["SSL_CERT_FILE"] = lines["ca"]
            run([setting.mivora, "register", "--user"], env=env)
            run([setting.mivora, "reg", "set", r"HKCU\SOFTWARE\ZYVO\Mivora Online\SignIn", "HomeServerURIFile",
                 "REG_SZ", lines["urilist"]], env=env)
            subprocess.run([setting.mivora, "signin", "--user", "demo", "--password-stdin", "--remember"], env=env,
                           check=True, input="demo-password\n", text=True, stdout=subprocess.DEVNULL)
            token, referer = session(setting.mivora, env)
            url = f"{lines['http']}/sharing/content/users/demo/addItem?token={token}&f=json"
            commands = {
                "mivora": [setting.mivora, "upload", item, "--type", "layer-package", "--overwrite"],
                "curl -F": ["curl", "-s", "-f", "-o", "/dev/null", "-H", f"Referer: {referer}", "-F", f"file=@{item}",
                            "-F", "name=curl", "-F", "title=curl", "-F", "type=Layer Package", "-F",
                            "overwrite=true", url],
            }
            yield row(name, "mivora", side_by_side(commands, env, setting.runs), "curl -F", 1.0, 32)
    except (MeasurementFailed, subprocess.CalledProcessError) as failure:
        yield failed_row(name, str(failure))
    finally:
        shutil.rmtree(root, ignore_errors=True)
