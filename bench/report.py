"""What a run of bench/run shows: the table (Markdown, as the README holds
it), the machine it ran on, the JSON record and the chart."""

import os
import platform


def machine():
    """The machine and how busy it was when asked."""
    model = "unknown processor"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        memory_kib = int(next(line for line in f if line.startswith("MemTotal")).split()[1])
    system = platform.system()
    if os.path.exists("/etc/os-release"):
        with open("/etc/os-release") as f:
            fields = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        system = fields.get("PRETTY_NAME", system).strip('"')
    return {"processor": model, "cores": os.cpu_count(), "memory_gib": round(memory_kib / (1 << 20), 1),
            "system": system, "kernel": platform.release(), "load_average": os.getloadavg()}


def describe_machine(info, load_at_end):
    return (f"{info['processor']}, {info['cores']} cores, {info['memory_gib']} GiB, {info['system']} "
            f"(Linux {info['kernel']}); load average {info['load_average'][0]:.1f} at the start, "
            f"{load_at_end[0]:.1f} at the end")


def seconds_text(seconds):
    return f"{seconds * 1000:.1f} ms" if seconds < 0.1 else f"{seconds:.2f} s"


def time_per_call_text(nanoseconds):
    for unit, scale in (("ms", 1e6), ("µs", 1e3)):
        if nanoseconds >= scale:
            return f"{nanoseconds / scale:.1f} {unit}"
    return f"{nanoseconds:.1f} ns"


def table(rows):
    """The rows as a Markdown table: ours, every peer, the ratio to the peer
    the goal names, the goals and whether they were met."""
    lines = ["| Measurement | mivora | peers (median) | ratio | goal | peak RSS | result |",
             "|---|---|---|---|---|---|---|"]
    for r in rows:
        if "failed" in r or "skipped" in r:
            lines.append(f"| {r['name']} | | | | | | {'not measured: ' + r['failed'] if 'failed' in r else 'skipped: ' + r['skipped']} |")
            continue
        ours = r["results"][r["ours"]]
        peers = ", ".join(f"`{name}` {seconds_text(result['median_s'])}"
                          for name, result in r["results"].items() if name != r["ours"])
        ratio = f"{r['ratio']:.2f}× `{r['goal_peer']}`" if r["ratio"] is not None else ""
        goal = f"≤ {r['goal_ratio']}×" if r["goal_ratio"] is not None else "report only"
        rss = f"{ours['peak_rss_mib']:.1f} MiB" + (f" (< {r['goal_rss_mib']})" if r["goal_rss_mib"] else "")
        result = "misses: " + "; ".join(r["misses"]) if r["misses"] else ("meets" if r["goal_ratio"] else "")
        lines.append(f"| {r['name']} | {seconds_text(ours['median_s'])} | {peers} | {ratio} | {goal} | {rss} | {result} |")
    return lines


def micro_table(micro):
    lines = ["| Micro-benchmark | time per call | CPU per call | throughput |", "|---|---|---|---|"]
    for m in micro:
        rate = f"{m['bytes_per_second'] / (1 << 20):.0f} MiB/s" if m.get("bytes_per_second") else ""
        lines.append(f"| `{m['name']}` | {time_per_call_text(m['real_ns'])} | {time_per_call_text(m['cpu_ns'])} | {rate} |")
    return lines


def chart(rows, path, title):
    """An SVG with one panel per measured row: the median seconds of ours and
    of every peer. False when matplotlib is missing."""
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        return False
    measured = [r for r in rows if "results" in r]
    if not measured:
        return True
    plt.rcParams["svg.hashsalt"] = "mivora-bench"  # the same run draws the same file
    figure, axes = plt.subplots(len(measured), 1, figsize=(8, 1.0 + 1.05 * len(measured)), squeeze=False)
    for axis, r in zip(axes[:, 0], measured):
        names = list(r["results"])
        seconds = [r["results"][name]["median_s"] for name in names]
        colours = ["#1f6fb4" if name == r["ours"] else "#a0a0a0" for name in names]
        bars = axis.barh(names, seconds, color=colours)
        axis.invert_yaxis()
        axis.bar_label(bars, labels=[seconds_text(s) for s in seconds], padding=3, fontsize=8)
        axis.set_xlim(0, max(seconds) * 1.25)
        heading = r["name"] + (f": {r['ratio']:.2f}× {r['goal_peer']}" if r["ratio"] is not None else "")
        axis.set_title(heading, fontsize=9, loc="left")
        axis.tick_params(labelsize=8)
        axis.spines[["top", "right"]].set_visible(False)
    axes[-1, 0].set_xlabel("median wall time (seconds)", fontsize=8)
    figure.suptitle(title, fontsize=9)
    figure.tight_layout()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    figure.savefig(path, format="svg", metadata={"Date": None})
    plt.close(figure)
    return True
