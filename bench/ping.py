"""Ping of 127.0.0.1: `mivora ping` against `ping -c 1`, for the record only.
Skipped, with a note, where the system gives this user no ICMP socket (the
connection test needs a raw one or a datagram one)."""

import socket

from bench_common import MeasurementFailed, failed_row, profile_env, row, run, side_by_side


def icmp_socket_allowed():
    for kind in (socket.SOCK_RAW, socket.SOCK_DGRAM):
        try:
            socket.socket(socket.AF_INET, kind, socket.IPPROTO_ICMP).close()
            return True
        except OSError:
            pass
    return False


def rows(setting):
    name = "ping 127.0.0.1"
    if not icmp_socket_allowed():
        yield {"name": name, "skipped": "no ICMP socket is allowed here (root, CAP_NET_RAW or "
                                        "net.ipv4.ping_group_range)"}
        return
    env = profile_env(f"{setting.scratch}/ping")
    run([setting.mivora, "register", "--user"], env=env)
    commands = {"mivora": [setting.mivora, "ping", "127.0.0.1"], "ping -c 1": ["ping", "-c", "1", "127.0.0.1"]}
    try:
        yield row(name, "mivora", side_by_side(commands, env, setting.runs), "ping -c 1")
    except MeasurementFailed as failure:
        yield failed_row(name, str(failure))
