#!/usr/bin/env python3
"""Compares our solver with kiwisolver (Debian's python3-kiwisolver) on the Chain and Grid
workloads of bench/SolverBench.cpp.

    bench/kiwi_compare.py --bench build-solver/bin/SolverBench --tool build-solver/bin/layout-solve

Our times come from SolverBench's Google Benchmark JSON; kiwi's from time.perf_counter
around the solver calls only (building the Python expressions is not timed). Kiwi rows
whose build is predicted to take longer than --cap seconds are skipped, and so are the
rounds that would go past it: such a row is extrapolated from whole 20-round periods and
marked with '~'.

It also checks that both solvers give the same final values (a few sample variables, or,
where weak widths tie, quantities every optimum shares) by running the same workloads,
written out by bench/make_workload.py, through layout-solve.
"""
import argparse
import json
import math
import os
import subprocess
import sys
import time

try:
    import kiwisolver as kiwi
except ImportError:  # pyenv and virtualenvs do not see Debian's dist-packages
    sys.path.append("/usr/lib/python3/dist-packages")
    import kiwisolver as kiwi

HERE = os.path.dirname(os.path.abspath(__file__))
ROUNDS = 1000
SIZES = [100, 1000, 10000]


class Budget(Exception):
    pass


def chain_build(n):
    x = [kiwi.Variable(f"x{i}") for i in range(n)]
    w = [kiwi.Variable(f"w{i}") for i in range(n)]
    end = kiwi.Variable("W")
    cons = []
    for i in range(n):
        cons.append(w[i] >= 20)
        cons.append((w[i] == 50) | "weak")
        if i < n - 1:
            cons.append(x[i + 1] == x[i] + w[i] + 8)
    last = x[n - 1] + w[n - 1] <= end
    start = time.perf_counter()
    s = kiwi.Solver()
    s.addEditVariable(x[0], "strong")
    s.suggestValue(x[0], 0)
    for c in cons:
        s.addConstraint(c)
    s.addConstraint(last)
    s.addEditVariable(end, "strong")
    s.suggestValue(end, 58 * n + 100)
    s.updateVariables()
    return time.perf_counter() - start, s, {"x": x, "w": w, "W": end}


def grid_build(n):
    rows = max(1, n // 10)
    left = kiwi.Variable("L")
    y = [kiwi.Variable(f"y{r}") for r in range(rows)]
    x = [[kiwi.Variable(f"x{r}_{c}") for c in range(10)] for r in range(rows)]
    w = [[kiwi.Variable(f"w{r}_{c}") for c in range(10)] for r in range(rows)]
    cons = [y[0] == 0]
    for r in range(rows):
        if r + 1 < rows:
            cons.append(y[r + 1] == y[r] + 44)
        for c in range(10):
            cons.append(w[r][c] >= 20)
            cons.append((w[r][c] == 50) | "weak")
            cons.append(x[r][c] == left + 8 if c == 0 else x[r][c] == x[r][c - 1] + w[r][c] + 8)
    start = time.perf_counter()
    s = kiwi.Solver()
    s.addEditVariable(left, "strong")
    s.suggestValue(left, 0)
    for c in cons:
        s.addConstraint(c)
    s.updateVariables()
    return time.perf_counter() - start, s, {"L": left, "x": x, "w": w}


def rounds(s, var, value_of, budget):
    """Times up to ROUNDS rounds of suggest + update; returns (seconds per ROUNDS, exact?)."""
    elapsed = 0.0
    done = 0
    for k in range(ROUNDS):
        start = time.perf_counter()
        s.suggestValue(var, value_of(k))
        s.updateVariables()
        elapsed += time.perf_counter() - start
        done = k + 1
        if elapsed > budget and done % 20 == 0 and done < ROUNDS:
            break
    return elapsed * ROUNDS / done, done == ROUNDS


def finish_rounds(s, var, value_of, done_exactly):
    # Bring an extrapolated run to the state a full run ends in, untimed.
    if not done_exactly:
        s.suggestValue(var, value_of(ROUNDS - 1))
        s.updateVariables()


def chain_summary(values, n):
    """Quantities every optimum of a chain shares (weak widths may tie)."""
    xs = [values[f"x{i}"] for i in range(n)]
    ws = [values[f"w{i}"] for i in range(n)]
    return {
        "x0": xs[0],
        "W": values["W"],
        "end": xs[-1] + ws[-1],
        "sum(w)": sum(ws),
        "#w at 20": sum(1 for v in ws if abs(v - 20) < 1e-6),
        "#w at 50": sum(1 for v in ws if abs(v - 50) < 1e-6),
    }


def grid_summary(values, n):
    rows = max(1, n // 10)
    out = {"L": values["L"]}
    for r in sorted({0, rows // 2, rows - 1}):
        for c in (0, 9):
            out[f"x{r}_{c}"] = values[f"x{r}_{c}"]
    return out


def ours_values(tool, workload, n, phase):
    text = subprocess.run([sys.executable, os.path.join(HERE, "make_workload.py"), workload,
                           str(n), "--phase", phase], check=True, capture_output=True,
                          text=True).stdout
    out = subprocess.run([tool], input=text, check=True, capture_output=True, text=True).stdout
    values = {}
    for line in out.splitlines():
        if line.strip():
            name, value = line.split()
            values[name] = float(value)
    return values


def kiwi_values(ctx):
    values = {}
    for key, v in ctx.items():
        if isinstance(v, list):
            for item in v:
                for var in (item if isinstance(item, list) else [item]):
                    values[var.name()] = var.value()
        else:
            values[v.name()] = v.value()
    return values


def agree(a, b):
    bad = [k for k in a if abs(a[k] - b[k]) > 1e-6 * (1 + abs(b[k]))]
    return not bad, bad


def ours_times(bench, cached_json):
    if cached_json:
        with open(cached_json) as f:
            data = json.load(f)
    else:
        out = subprocess.run([bench, "--benchmark_format=json", "--benchmark_filter=BM_(Chain|Grid)"],
                             check=True, capture_output=True, text=True).stdout
        data = json.loads(out)
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    times = {}
    for b in data["benchmarks"]:
        # With --benchmark_repetitions, the median stands for the run.
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name, n = b.get("run_name", b["name"]).split("/")[:2]
        key = (name.replace("BM_", ""), int(n))
        if b.get("run_type") == "aggregate" or key not in times:
            times[key] = b["real_time"] * scale[b["time_unit"]]
    return times


def fmt(seconds):
    if seconds is None:
        return "-"
    if seconds < 1e-3:
        return f"{seconds * 1e6:.0f} µs"
    if seconds < 1:
        return f"{seconds * 1e3:.2f} ms"
    return f"{seconds:.2f} s"


def main():
    parser = argparse.ArgumentParser(description="our solver against kiwisolver")
    parser.add_argument("--bench", default="build-solver/bin/SolverBench")
    parser.add_argument("--tool", default="build-solver/bin/layout-solve")
    parser.add_argument("--json", help="reuse SolverBench --benchmark_format=json output")
    parser.add_argument("--cap", type=float, default=60.0, help="seconds allowed per kiwi run")
    parser.add_argument("--sizes", type=int, nargs="*", default=SIZES)
    args = parser.parse_args()

    ours = ours_times(args.bench, args.json)
    rows, notes, mismatches = [], [], []
    for workload, build, phases in (("Chain", chain_build, ("Drag", "Resize")),
                                    ("Grid", grid_build, ("Drag",))):
        history = {}
        for n in args.sizes:
            # Predict the build from the two previous sizes' growth.
            predicted = None
            known = sorted(history)
            if len(known) >= 2:
                a, b = known[-2], known[-1]
                growth = math.log(history[b] / history[a]) / math.log(b / a)
                predicted = history[b] * (n / b) ** growth
            elif known:
                predicted = history[known[-1]] * (n / known[-1]) ** 2
            if predicted is not None and predicted > args.cap:
                notes.append(f"kiwi {workload}({n}) skipped: its build would take about "
                             f"{predicted:.0f} s (cap {args.cap:.0f} s)")
                for phase in ("Build",) + phases:
                    rows.append((f"{workload} {phase}", n, ours.get((workload + phase, n)), None, ""))
                continue
            seconds, s, ctx = build(n)
            if n < 1000:  # small builds: best of three
                seconds = min([seconds] + [build(n)[0] for _ in range(2)])
            history[n] = seconds
            rows.append((f"{workload} Build", n, ours.get((workload + "Build", n)), seconds, ""))
            summary = chain_summary if workload == "Chain" else grid_summary
            checks = [("build", kiwi_values(ctx))]
            for phase in phases:
                if workload == "Chain" and phase == "Drag":
                    var, value_of = ctx["x"][0], lambda k: k % 100
                elif workload == "Chain":
                    s.suggestValue(ctx["x"][0], 0)
                    s.updateVariables()
                    var, value_of = ctx["W"], lambda k, n=n: 58 * n - 8 - 30 * (k % 20)
                else:
                    var, value_of = ctx["L"], lambda k: k % 100
                t, exact = rounds(s, var, value_of, args.cap)
                finish_rounds(s, var, value_of, exact)
                rows.append((f"{workload} {phase}", n, ours.get((workload + phase, n)), t,
                             "" if exact else "~"))
                if not exact:
                    notes.append(f"kiwi {workload} {phase}({n}) extrapolated from part of the "
                                 f"{ROUNDS} rounds (cap {args.cap:.0f} s)")
                checks.append((phase.lower(), kiwi_values(ctx)))
            for phase, kv in checks:
                mine = summary(ours_values(args.tool, workload.lower(), n, phase), n)
                theirs = summary(kv, n)
                ok, bad = agree(mine, theirs)
                if not ok:
                    mismatches.append(f"{workload}({n}) {phase}: " +
                                      ", ".join(f"{k} ours {mine[k]} kiwi {theirs[k]}" for k in bad))
            del s

    print("| workload | N | ours | kiwi | ratio ours/kiwi |")
    print("|---|---:|---:|---:|---:|")
    for name, n, mine, theirs, mark in rows:
        ratio = f"{mine / theirs:.4f}" if mine is not None and theirs else "-"
        print(f"| {name} | {n} | {fmt(mine)} | {mark}{fmt(theirs)} | {ratio} |")
    growth = []
    for name in ("ChainBuild", "ChainDrag", "ChainResize", "GridBuild", "GridDrag"):
        if (name, 1000) in ours and (name, 10000) in ours:
            growth.append(f"{name} {ours[(name, 10000)] / ours[(name, 1000)]:.1f}x")
    if growth:
        print("\nours from N = 1000 to 10000: " + ", ".join(growth))
    for note in notes:
        print("note: " + note)
    if mismatches:
        print("\nsolutions DIFFER:")
        for m in mismatches:
            print("  " + m)
        return 1
    print("\nsolutions agree (ours through layout-solve, kiwi in process) on every kiwi row")
    return 0


if __name__ == "__main__":
    sys.exit(main())
