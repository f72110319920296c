#!/usr/bin/env python3
"""Summary table of bench/run: each figure against its goal.

Arguments: the "key value" results file of the run and the display benchmark's JSON output; with
--markdown FILE the table is written to FILE as Markdown too: between the lines "<!-- bench table -->" and
"<!-- end bench table -->" when FILE has them (the rest of FILE stays), otherwise as the whole file."""
import argparse
import json
import os
import time

TABLE_BEGIN = "<!-- bench table -->"
TABLE_END = "<!-- end bench table -->"


def summary_rows(results_path, display_path):
    """The load averages of the run and its rows: figure, value text, goal text, ratio, pass, note."""
    r = {}
    for line in open(results_path):
        key, _, value = line.partition(" ")
        if value.strip():
            r[key] = float(value)
    display = {}
    for b in json.load(open(display_path)).get("benchmarks", []):
        if b.get("aggregate_name") == "median":
            display[b["run_name"]] = b["real_time"]

    rows = []  # figure, value text, goal text, ratio, pass, note

    def at_least(name, value, goal, fmt, note=""):
        if value is None:
            rows.append((name, "-", ">= " + fmt(goal), None, False, "not measured"))
            return
        rows.append((name, fmt(value), ">= " + fmt(goal), value / goal, value >= goal, note))

    def at_most(name, value, goal, fmt, note=""):
        if value is None:
            rows.append((name, "-", "<= " + fmt(goal), None, False, "not measured"))
            return
        rows.append((name, fmt(value), "<= " + fmt(goal), value / goal, value <= goal, note))

    def within(name, value, low, high, fmt, note=""):
        goal = "%s-%s" % (fmt(low), fmt(high))
        if value is None:
            rows.append((name, "-", goal, None, False, "not measured"))
            return
        rows.append((name, fmt(value), goal, value / high, low <= value <= high, note))

    pct = lambda v: "%.1f %%" % (100 * v)
    times = lambda v: "%.2fx" % v
    us = lambda v: "%.1f us" % v
    mb = lambda v: "%.1f MB" % v

    for baud in (19200, 115200):
        for model in (1, 9, 10):
            key = "link.line.b%d.m%d" % (baud, model)
            ref = r.get(key + ".libmodbus_share")
            note = "libmodbus here: %s" % pct(ref) if ref is not None else ""
            at_least("line share %d model %d" % (baud, model), r.get(key + ".share"), 0.98, pct, note)
    # On the same paced line, the cycle's processor time per transaction is held to the blocking libmodbus
    # loop's: waiting for a reply must not cost more than a plain select() and read() would. As with the
    # shares, each round's cycle is set against the libmodbus runs beside it, and the goal is what this run
    # can tell from equal (the ceiling from libmodbus against itself in the same rounds), never below 1.
    for baud in (19200, 115200):
        for model in (1, 9, 10):
            key = "link.line.b%d.m%d" % (baud, model)
            z, l = r.get(key + ".cpu_us"), r.get(key + ".libmodbus_cpu_us")
            ratio = r.get(key + ".cpu_paired_ratio", z / l if z is not None and l else None)
            ceiling = max(1.0, r.get(key + ".cpu_paired_ceiling", 1.0))
            note = "%s vs %s" % (us(z), us(l)) if None not in (z, l) else ""
            if key + ".cpu_paired_ceiling" in r:
                note += "; libmodbus vs itself within %s" % times(r[key + ".cpu_paired_ceiling"])
            at_most("line CPU/tx %d vs libmodbus model %d" % (baud, model), ratio, ceiling, times, note)
    # At 115200 baud the pty's hand-overs set a ceiling below 98 % for every master: there the cycle is held
    # to at least what the blocking libmodbus loop reaches against the same paced simulator. Two equally fast
    # masters differ by chance too: the goal is what this run can tell from equal (its floor, from libmodbus
    # against itself in the same rounds), never above 1.
    for model in (1, 9, 10):
        key = "link.line.b115200.m%d" % model
        z, l = r.get(key + ".share"), r.get(key + ".libmodbus_share")
        t, lt = r.get(key + ".turnaround_us"), r.get(key + ".libmodbus_turnaround_us")
        note = "%s vs %s; turnaround %.0f vs %.0f us" % (pct(z), pct(l), t, lt) if None not in (z, l, t, lt) else ""
        control = r.get(key + ".control_ratio")
        if control is not None:
            note += "; libmodbus vs itself %.3fx" % control
        # The ratio of each round's cycle to the libmodbus runs beside it where the benchmark gives it, else of
        # the medians.
        ratio = r.get(key + ".paired_ratio", z / l if z is not None and l else None)
        floor = min(1.0, r.get(key + ".paired_floor", 1.0))
        at_least("line share 115200 vs libmodbus model %d" % model, ratio, floor, lambda v: "%.3fx" % v, note)
    for model in (1, 9, 10):
        key = "link.raw.m%d" % model
        z, l = r.get(key + ".zenir_tps"), r.get(key + ".libmodbus_tps")
        note = "%.0f vs %.0f tx/s" % (z, l) if z is not None and l is not None else ""
        at_least("raw rate vs libmodbus model %d" % model, r.get(key + ".ratio"), 1.0, times, note)
    zt, lt = r.get("whole.m1.program_tps"), r.get("whole.m1.loop_tps")
    zc, lc = r.get("whole.m1.program_cpu_us"), r.get("whole.m1.loop_cpu_us")
    rate = zt / lt if zt is not None and lt else None
    cpu = zc / lc if zc is not None and lc else None
    at_least("whole program rate vs libmodbus model 1", rate, 1.0, times,
             "%.0f vs %.0f tx/s" % (zt, lt) if rate is not None else "")
    at_most("whole program CPU/tx vs libmodbus model 1", cpu, 2.0, times,
            "%s vs %s" % (us(zc), us(lc)) if cpu is not None else "")
    for model in (1, 9):
        key = "monitor.m%d" % model
        none = r.get(key + ".none_tps")
        note = "%.0f tx/s without the monitor" % none if none is not None else ""
        at_least("monitor closed vs none model %d" % model, r.get(key + ".closed_ratio"), 0.97, times, note)
        at_least("monitor open + log vs none model %d" % model, r.get(key + ".open_ratio"), 0.90, times, note)
    for model in (1, 9, 10):
        key = "link.net.m%d" % model
        l = r.get(key + ".libmodbus_tps")
        for kind in ("tcp", "mbtcp"):
            z = r.get(key + ".%s_tps" % kind)
            note = "%.0f vs %.0f tx/s" % (z, l) if z is not None and l is not None else ""
            at_least("%s rate vs libmodbus TCP model %d" % (kind.upper(), model), r.get(key + ".%s_ratio" % kind),
                     1.0, times, note)
    ms = lambda v: "%.1f ms" % v
    headless = "line session headless"
    at_least("two devices 19200: line share", r.get("devices.two.share"), 0.97, pct, headless)
    for model, key in ((1, "devices.two.m1_cycles"), (9, "devices.two.m9_cycles")):
        within("two devices 19200: model %d's cycles" % model, r.get(key), 0.40, 0.60, pct, headless)
    alone, beside = r.get("devices.silent.alone_cps"), r.get("devices.silent.beside_cps")
    at_least("beside a silent device: cycle rate", r.get("devices.silent.ratio"), 0.85, times,
             "%.1f vs %.1f cycles/s alone; %s" % (beside, alone, headless) if None not in (alone, beside) else "")
    worst, bound = r.get("devices.keys.worst_ms"), r.get("devices.keys.bound_ms")
    at_most("eight devices: key to the wire vs bound", r.get("devices.keys.worst_ratio"), 1.0, times,
            "worst of the presses %s, its bound %s (turn in progress + own turn); %s" % (ms(worst), ms(bound), headless)
            if None not in (worst, bound) else "")
    for key, name in (("devices.off11of16", "11 of 16 devices off: live rate vs all answering"),
                      ("devices.off1of3", "1 of 3 devices off (1000 ms): live rate vs all answering")):
        all_cps, live = r.get(key + ".all_cps"), r.get(key + ".live_cps")
        at_least(name, r.get(key + ".ratio"), 0.8, times,
                 "%.2f vs %.2f cycles/s each; %s" % (live, all_cps, headless) if None not in (all_cps, live) else "")
    healthy, beside = r.get("devices.late.healthy_gps"), r.get("devices.late.beside_gps")
    at_least("a device answering late: the other's good replies vs both in time", r.get("devices.late.ratio"), 0.8,
             times, "%.1f vs %.1f good replies/s, 115200 baud, late by 150 ms, time-out 100 ms; %s"
             % (beside, healthy, headless) if None not in (healthy, beside) else "")
    taken = r.get("devices.late.taken_good")
    rows.append(("a device answering late: late replies taken as good", "-" if taken is None else "%d" % taken,
                 "= 0", None, taken == 0, "over the whole run" if taken is not None else "not measured"))
    at_most("16 devices falling silent: until every panel shows it", r.get("devices.down16.ms"), 2000.0, ms,
            "time-out 100 ms; " + headless)
    one, sixteen = r.get("devices.one.cpu_us"), r.get("devices.sixteen.cpu_us")
    at_most("sixteen devices: CPU/tx vs one", r.get("devices.sixteen.cpu_ratio"), 1.2, times,
            "%s vs %s; %s" % (us(sixteen), us(one), headless) if None not in (one, sixteen) else "")
    one, sixteen = r.get("devices.one.rss_mb"), r.get("devices.sixteen.rss_mb")
    at_most("sixteen devices: memory vs one", r.get("devices.sixteen.rss_ratio"), 2.0, times,
            "%s vs %s; %s" % (mb(sixteen), mb(one), headless) if None not in (one, sixteen) else "")
    quiet, sent = r.get("flood.quiet_turn_ms"), r.get("flood.sent_mb")
    at_most("flooded TCP link: longest event-loop turn", r.get("flood.turn_ms"), 10.0, ms,
            "quiet peer %s; %.0f MB in %.1f s" % (ms(quiet), sent, r.get("flood.seconds", 0))
            if quiet is not None and sent is not None else "")
    at_most("flooded TCP link: memory growth", r.get("flood.rss_growth_mb"), 2.0, mb)
    at_least("remote: poll rate, 20 browsers vs none", r.get("remote.watched.ratio"), 0.98, times,
             "model 9 @19200, " + headless)
    quiet = r.get("remote.halfopen.quiet_ms")
    at_most("remote: longest turn, 1000 half-open connections", r.get("remote.halfopen.longest_ms"), 10.0, ms,
            "%s without; polling %s" % (ms(quiet), times(r.get("remote.halfopen.poll_ratio", 0)))
            if quiet is not None else "")
    p50 = r.get("remote.latency.p50_ms")
    at_most("remote: changed reply to 20 browsers, p99", r.get("remote.latency.p99_ms"), 5.0, ms,
            "median %s, without the byte budget" % ms(p50) if p50 is not None else "")
    for model in range(1, 11):
        unbudgeted = r.get("remote.bytes.m%d.unbudgeted_ratio" % model)
        at_most("remote: bytes/s to a viewer vs the line, model %d" % model,
                r.get("remote.bytes.m%d.ratio" % model), 1.0, times,
                "%s without the budget" % times(unbudgeted) if unbudgeted is not None else "")
    at_most("4x20 repaint", display.get("BM_Repaint4x20"), 30.0, us)
    at_most("240x64 repaint (page 10)", display.get("BM_FullRepaintPage10"), 300.0, us)
    tps = r.get("program.tps")
    note = ""
    if tps is not None:
        note = "%.0f requests/s, line share %s" % (tps, pct(r.get("program.line_share", 0)))
    at_most("program CPU, model 10 @115200", r.get("program.cpu_share"), 0.02, pct, note)
    at_most("program peak resident memory", r.get("program.hwm_mb"), 60.0, mb)
    one, sixteen = r.get("panels.one.cpu_us"), r.get("panels.sixteen.cpu_us")
    at_most("program, sixteen panels: CPU/request vs one", r.get("panels.cpu_ratio"), 1.2, times,
            "%s vs %s" % (us(sixteen), us(one)) if None not in (one, sixteen) else "")
    one, sixteen = r.get("panels.one.hwm_mb"), r.get("panels.sixteen.hwm_mb")
    at_most("program, sixteen panels: memory vs one", r.get("panels.mem_ratio"), 2.0, times,
            "%s vs %s" % (mb(sixteen), mb(one)) if None not in (one, sixteen) else "")
    for model in (5, 9):
        key = "replay.m%d" % model
        at_most("replay 10 MB log model %d: first picture" % model, r.get(key + ".first_picture_ms"), 1000.0, ms)
        at_most("replay 10 MB log model %d: worst of 200 jumps" % model, r.get(key + ".worst_jump_ms"), 100.0, ms)
        at_most("replay 10 MB log model %d: memory" % model, r.get(key + ".memory_mb"), 50.0, mb)
    played = r.get("replay.big.played_through_ms")
    # The browser's picture next to the desktop window's, both from the same display changes of one run.
    desk_median, desk_p99 = r.get("browser.desktop.median_ms"), r.get("browser.desktop.p99_ms")
    note = "desktop window: %s" % ms(desk_median) if desk_median is not None else ""
    at_most("browser: display change to painted picture, median", r.get("browser.page.median_ms"),
            (desk_median if desk_median is not None else 50.0) + 50.0, ms, note)
    note = "desktop window: %s" % ms(desk_p99) if desk_p99 is not None else ""
    at_most("browser: display change to painted picture, p99", r.get("browser.page.p99_ms"),
            (desk_p99 if desk_p99 is not None else 100.0) + 100.0, ms, note)
    at_most("replay 1 GB log model 5: first picture", r.get("replay.big.first_picture_ms"), 2000.0, ms)
    at_most("replay 1 GB log model 5: worst of 200 jumps", r.get("replay.big.worst_jump_ms"), 100.0, ms,
            "once played through (%s)" % ms(played) if played is not None else "")
    at_most("replay 1 GB log model 5: memory", r.get("replay.big.memory_mb"), 200.0, mb)

    return (r.get("loadavg.start", -1), r.get("loadavg.end", -1)), rows


def print_table(load, rows):
    print("Summary (load average %.2f at the start, %.2f at the end)" % load)
    head = ("figure", "value", "goal", "ratio", "result", "")
    w = [max(len(head[0]), *(len(x[0]) for x in rows)), 10, 10, 6, 6]
    print("  %-*s  %*s  %-*s  %*s  %-*s  %s" % (w[0], head[0], w[1], head[1], w[2], head[2], w[3], head[3],
                                               w[4], head[4], "note"))
    for name, value, goal, ratio, ok, note in rows:
        ratio_text = "%.2f" % ratio if ratio is not None else "-"
        print("  %-*s  %*s  %-*s  %*s  %-*s  %s" % (w[0], name, w[1], value, w[2], goal, w[3], ratio_text,
                                                   w[4], "PASS" if ok else "MISS", note))
    misses = sum(1 for row in rows if not row[4])
    print("%d of %d goals met" % (len(rows) - misses, len(rows)))


def markdown_table(load, rows, when):
    met = sum(1 for row in rows if row[4])
    lines = ["Measured %s on %d cores, load average %.2f at the start and %.2f at the end: %d of %d goals met."
             % (when, os.cpu_count() or 0, load[0], load[1], met, len(rows)), "",
             "| figure | value | goal | ratio | result | note |", "|---|---:|---|---:|---|---|"]
    for name, value, goal, ratio, ok, note in rows:
        cells = [name, value, goal, "%.2f" % ratio if ratio is not None else "-", "PASS" if ok else "**MISS**",
                 note]
        lines.append("| %s |" % " | ".join(c.replace("|", "\\|") for c in cells))
    return "\n".join(lines) + "\n"


def write_markdown(path, table):
    """The table into the file's marked place, or the table as the file."""
    text = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
    begin, end = text.find(TABLE_BEGIN), text.find(TABLE_END)
    if 0 <= begin < end:
        text = text[:begin + len(TABLE_BEGIN)] + "\n" + table + text[end:]
    else:
        text = table
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description="Summary table of bench/run.")
    parser.add_argument("results")
    parser.add_argument("display")
    parser.add_argument("--markdown", metavar="FILE")
    args = parser.parse_args()
    load, rows = summary_rows(args.results, args.display)
    print_table(load, rows)
    if args.markdown:
        write_markdown(args.markdown, markdown_table(load, rows, time.strftime("%Y-%m-%d")))
        print("Table written to %s" % args.markdown)


if __name__ == "__main__":
    main()
