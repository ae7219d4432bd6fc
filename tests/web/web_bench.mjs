// Figures of the page in Chromium against the desktop program, printed as ratios (no
// test fails on them; make bench-web and CI print them):
// - the automaton at 300 x 300: the same steps in virtual time on both, the page's speed
//   as a share of the native headless program's (CPU seconds of the work, which a busy
//   machine disturbs less than wall time; wall time beside it);
// - "Alle Zusammen" with 200 individuals in real time: the page's main thread busy as a
//   share of wall time (Chromium's task time);
// - the load from navigation to the menu's first frame, and the page's transfer size.
// Usage: node web_bench.mjs WEB_DIR NATIVE_PROGRAM [SECONDS]
import { spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { gzipSync } from "node:zlib";
import puppeteer from "puppeteer-core";

import { serve } from "./serve.mjs";

const [webDir, nativeProgram] = process.argv.slice(2, 4).map((p) => resolve(p));
const seconds = Number(process.argv[4] || 20);
const kFreeMemory = "2147483647";
const gridKeys = `Z300<Down>300<Enter><wait ${seconds * 1000}>`;

// CPU seconds (user + system) and wall seconds of one native run.
function nativeRun(keys) {
  const dir = mkdtempSync(join(tmpdir(), "zirp-bench-"));
  const script = `TIMEFORMAT='%U %S %R'; time "$0" --headless --seed 3 --free-memory ${kFreeMemory} --keys "$1" 2>/dev/null`;
  const run = spawnSync("bash", ["-c", script, nativeProgram, keys], { cwd: dir, encoding: "utf8" });
  rmSync(dir, { recursive: true, force: true });
  const [user, system, wall] = run.stderr.trim().split("\n").pop().split(" ").map(Number);
  return { cpu: user + system, wall };
}

async function rendererCpu(cdp) {
  const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
  return processInfo.filter((p) => p.type === "renderer").reduce((s, p) => s + p.cpuTime, 0);
}

const site = await serve(webDir);
const args = ["--disable-dev-shm-usage"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args });
const browserCdp = await browser.target().createCDPSession();

async function pageRun(query, until) {
  const page = await browser.newPage();
  const cpuBefore = await rendererCpu(browserCdp);
  const wallBefore = Date.now();
  await page.goto(site.url + "?" + query);
  await page.waitForFunction(until, { timeout: 600000, polling: 200 });
  const result = { cpu: (await rendererCpu(browserCdp)) - cpuBefore, wall: (Date.now() - wallBefore) / 1000, page };
  return result;
}

// The automaton: the page's share of the native speed, for the same steps.
const native = nativeRun(gridKeys);
const query = new URLSearchParams({ seed: "3", clock: "virtual", memory: kFreeMemory, keys: gridKeys });
const withReadout = await pageRun(query.toString(), () => window.zirp && window.zirp.ended);
await withReadout.page.close();
query.set("readout", "0");
const engineOnly = await pageRun(query.toString(), () => window.zirp && window.zirp.ended);
await engineOnly.page.close();
const share = (web) => ((100 * native.cpu) / web.cpu).toFixed(0);
console.log(`Z 300 x 300, ${seconds} s of virtual time: native ${native.cpu.toFixed(2)} s CPU (${native.wall.toFixed(2)} s wall)`);
console.log(`  page without the readout: ${engineOnly.cpu.toFixed(2)} s CPU (${engineOnly.wall.toFixed(2)} s wall): ${share(engineOnly)} % of the native speed (target >= 50 %)`);
console.log(`  page with the live readout: ${withReadout.cpu.toFixed(2)} s CPU (${withReadout.wall.toFixed(2)} s wall): ${share(withReadout)} % of the native speed`);

// Alle Zusammen, 200 individuals, real time: main-thread task time over wall time.
{
  const page = await browser.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send("Performance.enable");
  await page.goto(site.url + "?seed=3&keys=" + encodeURIComponent("A200<Enter>"));
  await page.waitForFunction(() => window.zirp && window.zirp.frames > 0);
  await new Promise((r) => setTimeout(r, 3000));
  const metric = async (name) => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === name).value;
  const task0 = await metric("TaskDuration");
  const wall0 = Date.now();
  await new Promise((r) => setTimeout(r, 10000));
  const busy = (await metric("TaskDuration")) - task0;
  const wall = (Date.now() - wall0) / 1000;
  console.log(`A, 200 individuals in real time: main thread busy ${busy.toFixed(2)} s of ${wall.toFixed(1)} s: ${((100 * busy) / wall).toFixed(1)} % (target <= 10 %)`);
  await page.close();
}

// Load: navigation to the menu's first frame (the page's own clock starts at navigation).
{
  const times = [];
  for (let i = 0; i < 5; i++) {
    const page = await browser.newPage();
    await page.goto(site.url);
    await page.waitForFunction(() => window.zirp && window.zirp.firstFrameMs !== null);
    times.push(await page.evaluate(() => window.zirp.firstFrameMs));
    await page.close();
  }
  times.sort((a, b) => a - b);
  console.log(`Load to the menu's first frame: median ${times[2].toFixed(0)} ms of 5 (${times.map((t) => t.toFixed(0)).join(", ")}) (target <= 1000 ms)`);
}

// Transfer size: every file of the page, each gzip-compressed as a server would send it.
{
  let raw = 0, gzipped = 0;
  for (const name of readdirSync(webDir)) {
    const bytes = readFileSync(join(webDir, name));
    raw += bytes.length;
    gzipped += gzipSync(bytes, { level: 9 }).length;
  }
  console.log(`Page transfer: ${(raw / 1024).toFixed(0)} KiB, ${(gzipped / 1024).toFixed(0)} KiB with gzip`);
}

await browser.close();
site.server.close();
