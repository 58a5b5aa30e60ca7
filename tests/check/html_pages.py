#!/usr/bin/python3
"""Opens HTML pages as their readers do and reports what they found, as JSON.

For every page: the parse errors of html5lib in strict mode (the HTML5 parsing algorithm as
Debian's python3-html5lib implements it), then what headless Chromium lays out when it shows the
page in a wide and in a narrow window: the banner, the verdict rows (the folded ones too), the
metadata rows, the embedded documents' texts, the boxes of the timeline's blocks and marks in CSS
pixels, whether the page needs sideways scrolling, whether a script ran.
One Chromium start serves the whole set: a harness page frames every page twice (wide, narrow),
unchanged, and a script of the harness measures them; the DOM it leaves (--dump-dom) carries the
measurements, and its screenshot (--screenshot) shows the top of every page at both widths.

usage: html_pages.py --result JSON --screenshot PNG [--width 1000] [--narrow 360] PAGE...
"""

import argparse
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import html5lib

CHROMIUM = "/usr/bin/chromium"
FONTS = "/usr/share/fonts/truetype/dejavu"

# Measures one framed page; runs in the harness, whose frames hold the pages unchanged.
MEASURE = r"""
function box(e, origin) {
  const r = e.getBoundingClientRect();
  return {left: r.left - origin.left, width: r.width, top: r.top - origin.top, height: r.height};
}
function measure(frame) {
  const d = frame.contentDocument, w = frame.contentWindow;
  if (!d || !d.body) return {error: "the page could not be read"};
  const origin = d.documentElement.getBoundingClientRect();
  const all = (sel) => Array.from(d.querySelectorAll(sel));
  const data = (e) => Object.assign({}, e.dataset);
  const svg = d.querySelector("svg.timeline");
  const out = {
    title: d.title,
    h1: (d.querySelector("h1") || {}).textContent || null,
    banner: d.getElementById("banner") ? d.getElementById("banner").textContent : null,
    counts: d.querySelector("#banner .counts") ? d.querySelector("#banner .counts").textContent : null,
    bannerClass: d.getElementById("banner") ? d.getElementById("banner").className : null,
    scripts: all("script").length,
    scriptRan: !!d.querySelector("th.sortable"),
    pageTitleChanged: d.title !== frame.dataset.title,
    scrollWidth: d.documentElement.scrollWidth,
    clientWidth: d.documentElement.clientWidth,
    height: d.documentElement.scrollHeight,
    verdictRows: all("#verdicts tbody tr").map(tr => Array.from(tr.cells).map(c => c.textContent)),
    indexRows: all("table.index tbody tr").map(tr => ({
      cells: Array.from(tr.cells).map(c => c.textContent),
      href: tr.querySelector("a") ? tr.querySelector("a").getAttribute("href") : null})),
    metadata: all("#metadata table.properties tr").map(tr => [tr.cells[0].textContent, tr.cells[1].textContent]),
    metadataNotes: all("#metadata p.note").map(p => p.textContent),
    unjudged: d.querySelector("#unjudged summary") ? d.querySelector("#unjudged summary").textContent : null,
    unjudgedRows: all("#unjudged tbody tr").map(tr => Array.from(tr.cells).map(c => c.textContent)),
    passRows: all("#passes tbody tr").length,
    documents: all("#documents pre.xml").map(e => e.textContent),
    layoutRows: all("#timeline table.layout tbody tr").map(tr => [tr.className].concat(Array.from(tr.cells).map(c => c.textContent))),
    timeline: null,
  };
  if (svg) {
    const o = svg.getBoundingClientRect();
    const item = (e) => Object.assign(box(e, o), {cls: e.getAttribute("class"), data: data(e)});
    out.timeline = {
      svg: box(svg, origin),
      material: svg.querySelector("rect.material") ? item(svg.querySelector("rect.material")) : null,
      partBlocks: Array.from(svg.querySelectorAll("rect.part-block")).map(item),
      laneBlocks: Array.from(svg.querySelectorAll("rect.lane-block")).map(item),
      breaks: Array.from(svg.querySelectorAll("rect.break")).map(item),
      marks: Array.from(svg.querySelectorAll("line.mark")).map(item),
      problemAreas: Array.from(svg.querySelectorAll("rect.problem-area")).map(item),
      problems: Array.from(svg.querySelectorAll(".problem")).map(e => e.getAttribute("class")),
      labels: Array.from(svg.querySelectorAll("text.lane-label")).map(e => e.textContent),
      tickLabels: Array.from(svg.querySelectorAll("text.tick-label")).map(e => e.textContent),
    };
  }
  // The index sorts by a header once its script ran: click "Verdict" and read the order.
  const verdictHeader = all("table.index th[data-sort]").find(th => th.textContent === "Verdict");
  if (verdictHeader && out.scriptRan) {
    verdictHeader.click();
    out.sortedByVerdict = all("table.index tbody tr").map(tr => tr.cells[1].textContent);
  }
  return out;
}
window.addEventListener("load", () => {
  const results = {};
  for (const frame of document.querySelectorAll("iframe")) {
    const r = results[frame.dataset.page] || (results[frame.dataset.page] = {});
    try { r[frame.dataset.width] = measure(frame); } catch (e) { r[frame.dataset.width] = {error: String(e)}; }
  }
  document.getElementById("result").textContent = JSON.stringify(results);
});
"""


def strict_parse_errors(path):
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    with open(path, "rb") as f:
        data = f.read()
    try:
        parser.parse(data)
    except html5lib.html5parser.ParseError as e:
        return [str(e)]
    return [f"{err[1]} at line {err[0][0]} column {err[0][1]}" for err in parser.errors]


def chromium(profile, fonts_conf, *args):
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--hide-scrollbars", "--user-data-dir=" + profile]
    # The sandbox needs user namespaces that root in a container may not have; it stays on
    # for everyone else.
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    env = dict(os.environ, FONTCONFIG_FILE=fonts_conf)
    return subprocess.run([CHROMIUM] + flags + list(args), env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120, check=False)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--result", required=True)
    ap.add_argument("--screenshot", required=True)
    ap.add_argument("--width", type=int, default=1000)
    ap.add_argument("--narrow", type=int, default=360)
    ap.add_argument("--frame-height", type=int, default=1200)
    ap.add_argument("pages", nargs="+")
    a = ap.parse_args()

    work = tempfile.mkdtemp(prefix="html-pages-")
    try:
        # Only the DejaVu fonts, whatever else the machine has: the same layout everywhere.
        fonts_conf = os.path.join(work, "fonts.conf")
        with open(fonts_conf, "w") as f:
            f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>'
                    f"<dir>{FONTS}</dir><cachedir>{work}/fontcache</cachedir>"
                    + "".join(f"<alias><family>{generic}</family><prefer><family>{family}</family></prefer></alias>"
                              for generic, family in (("sans-serif", "DejaVu Sans"), ("sans", "DejaVu Sans"), ("system-ui", "DejaVu Sans"),
                                                      ("serif", "DejaVu Serif"), ("monospace", "DejaVu Sans Mono")))
                    + "</fontconfig>\n")
        result = {"pages": {}}
        rows = []
        for page in a.pages:
            path = os.path.abspath(page)
            result["pages"][page] = {"parseErrors": strict_parse_errors(path)}
            with open(path, "rb") as f:
                m = re.search(rb"<title>(.*?)</title>", f.read(), re.S)
            title = html.unescape(m.group(1).decode("utf-8", "replace")) if m else ""
            row = []
            for name, width in (("wide", a.width), ("narrow", a.narrow)):
                row.append(
                    f'<iframe data-page="{html.escape(page)}" data-width="{name}" data-title="{html.escape(title)}" '
                    f'src="{html.escape("file://" + path)}" '
                    f'style="width:{width}px;height:{a.frame_height}px;border:0;margin-right:8px"></iframe>')
            rows.append('<div style="display:flex;border-bottom:4px solid #444">' + "".join(row) + "</div>")
        harness = os.path.join(work, "harness.html")
        with open(harness, "w") as f:
            f.write("<!DOCTYPE html><html><head><meta charset=utf-8><title>harness</title>"
                    "<style>body{margin:0;background:#888}</style></head><body>"
                    + "".join(rows) + '<pre id="result" style="display:none"></pre><script>' + MEASURE
                    + "</script></body></html>")

        profile = os.path.join(work, "profile")
        os.mkdir(profile)
        shot = os.path.abspath(a.screenshot)
        os.makedirs(os.path.dirname(shot), exist_ok=True)
        height = len(a.pages) * (a.frame_height + 4)
        run = chromium(profile, fonts_conf, f"--window-size={a.width + a.narrow + 16},{height}",
                       "--allow-file-access-from-files", "--virtual-time-budget=20000", "--dump-dom",
                       "--screenshot=" + shot, "file://" + harness)
        m = re.search(r'<pre id="result"[^>]*>(.*?)</pre>', run.stdout.decode("utf-8", "replace"), re.S)
        if run.returncode != 0 or not m or not m.group(1):
            sys.stderr.write(run.stderr.decode("utf-8", "replace")[-4000:])
            sys.exit(f"chromium measured nothing (status {run.returncode})")
        for page, widths in json.loads(html.unescape(m.group(1))).items():
            result["pages"][page].update(widths)
        result["screenshot"] = shot if os.path.exists(shot) else None
        with open(a.result, "w") as f:
            json.dump(result, f, indent=1)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
