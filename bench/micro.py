"""The micro-benchmarks of bench/micro/ (the build's mivora_micro_bench),
their results as rows of their own: time per call, for the record."""

import json
import os
import subprocess

from bench_common import MeasurementFailed


def results(setting):
    """Per benchmark: its name, real and CPU nanoseconds per iteration, and
    its counters."""
    program = os.path.join(setting.build, "bin", "mivora_micro_bench")
    if not os.path.exists(program):
        raise MeasurementFailed(f"{program} is missing: build the project")
    proc = subprocess.run([program, "--benchmark_format=json"], capture_output=True, text=True,
                          env=dict(os.environ, TMPDIR=setting.scratch))
    if proc.returncode != 0:
        raise MeasurementFailed(f"mivora_micro_bench failed: {proc.stderr.strip()[-300:]}")
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    found = []
    for bench in json.loads(proc.stdout)["benchmarks"]:
        if bench.get("error_occurred"):
            raise MeasurementFailed(f"{bench['name']}: {bench.get('error_message', 'failed')}")
        unit = scale[bench.get("time_unit", "ns")]
        found.append({"name": bench["name"], "real_ns": bench["real_time"] * unit, "cpu_ns": bench["cpu_time"] * unit,
                      "bytes_per_second": bench.get("bytes_per_second"), "iterations": bench["iterations"]})
    return found
