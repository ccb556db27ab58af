#!/usr/bin/env python3
"""Writes the solver benchmark workloads in the layout text format (see
tools/layout-solve/LayoutText.h), so that `layout-solve` runs exactly what
bench/SolverBench.cpp and bench/kiwi_compare.py time.

    bench/make_workload.py chain 1000 > chain1000.txt
    bench/make_workload.py grid 1000 --phase drag > grid1000.txt
    build/bin/layout-solve < chain1000.txt

Phases: build (the system and one solve), drag (build, then 1000 suggestions of the
dragged edit variable), resize (chain only: build, then the window-width suggestions).
Each phase ends with one `solve`; drag and resize print only their final state.
"""
import argparse
import sys

ROUNDS = 1000


def chain_lines(n, phase):
    out = [f"# Chain({n}), phase {phase}"]
    names = [f"x{i}" for i in range(n)] + [f"w{i}" for i in range(n)] + ["W"]
    for i in range(0, len(names), 16):
        out.append("var " + " ".join(names[i:i + 16]))
    out += ["edit x0 strong", "suggest x0 0"]
    for i in range(n):
        out.append(f"w{i} >= 20")
        out.append(f"w{i} == 50 | weak")
        if i < n - 1:
            out.append(f"x{i + 1} == x{i} + w{i} + 8")
    out.append(f"x{n - 1} + w{n - 1} <= W")
    out += ["edit W strong", f"suggest W {58 * n + 100}"]
    if phase == "drag":
        out += [f"suggest x0 {k % 100}" for k in range(ROUNDS)]
    elif phase == "resize":
        out.append("suggest x0 0")
        out += [f"suggest W {58 * n - 8 - 30 * (k % 20)}" for k in range(ROUNDS)]
    out.append("solve")
    return out


def grid_lines(n, phase):
    if phase == "resize":
        sys.exit("make_workload.py: grid has no resize phase")
    rows = max(1, n // 10)
    out = [f"# Grid({n}): 10 columns, {rows} rows, phase {phase}"]
    names = ["L"] + [f"y{r}" for r in range(rows)]
    for r in range(rows):
        names += [f"x{r}_{c}" for c in range(10)] + [f"w{r}_{c}" for c in range(10)]
    for i in range(0, len(names), 16):
        out.append("var " + " ".join(names[i:i + 16]))
    out += ["edit L strong", "suggest L 0", "y0 == 0"]
    for r in range(rows):
        if r + 1 < rows:
            out.append(f"y{r + 1} == y{r} + 44")
        for c in range(10):
            out.append(f"w{r}_{c} >= 20")
            out.append(f"w{r}_{c} == 50 | weak")
            if c == 0:
                out.append(f"x{r}_0 == L + 8")
            else:
                out.append(f"x{r}_{c} == x{r}_{c - 1} + w{r}_{c} + 8")
    if phase == "drag":
        out += [f"suggest L {k % 100}" for k in range(ROUNDS)]
    out.append("solve")
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("workload", choices=["chain", "grid"])
    parser.add_argument("n", type=int)
    parser.add_argument("--phase", choices=["build", "drag", "resize"], default="build")
    args = parser.parse_args()
    if args.n < 1:
        sys.exit("make_workload.py: n must be at least 1")
    lines = (chain_lines if args.workload == "chain" else grid_lines)(args.n, args.phase)
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
