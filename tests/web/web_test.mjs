// The page in a real browser (Debian's chromium, headless, driven by puppeteer-core):
// its canvas against the desktop program's pictures, a form filled through real key
// presses, the console kept free of errors, and a closed tab that leaves nothing running.
// Usage: node web_test.mjs WEB_DIR NATIVE_PROGRAM SCRATCH_DIR
import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import puppeteer from "puppeteer-core";

import { decodePng } from "./png.mjs";
import { serve } from "./serve.mjs";

const [webDir, nativeProgram, scratch] = process.argv.slice(2).map((p) => resolve(p));
const kFreeMemory = "2147483647";
let browser, site;
const consoleErrors = [];

before(async () => {
  rmSync(scratch, { recursive: true, force: true });
  mkdirSync(scratch, { recursive: true });
  site = await serve(webDir);
  // A container's small /dev/shm would crash the page's renderer; /tmp does instead. The
  // sandbox needs user namespaces, which root in a container does not get.
  const args = ["--disable-dev-shm-usage"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args });
});

after(async () => {
  await browser?.close();
  site?.server.close();
});

async function openPage(query) {
  const page = await browser.newPage();
  page.on("console", (m) => {
    if (m.type() === "error") consoleErrors.push(`${query}: ${m.text()}`);
  });
  page.on("pageerror", (e) => consoleErrors.push(`${query}: ${e.message}`));
  await page.goto(site.url + (query ? "?" + query : ""));
  await page.waitForFunction(() => window.zirp && window.zirp.frames > 0, { timeout: 30000 });
  return page;
}

// The desktop program without a window; its pictures land in `dir`.
function runNative(dir, args) {
  mkdirSync(dir, { recursive: true });
  const run = spawnSync(nativeProgram, ["--headless", "--free-memory", kFreeMemory, ...args], {
    cwd: dir,
    encoding: "utf8",
  });
  // 3: the key script ended, which is how these runs stop.
  assert.ok(run.status === 0 || run.status === 3, `native run failed: ${run.stderr}`);
}

function canvasMatches(actual, pngPath, what) {
  const expected = decodePng(readFileSync(pngPath));
  assert.equal(`${actual.width}x${actual.height}`, `${expected.width}x${expected.height}`, what);
  let first = -1, count = 0;
  for (let i = 0; i < expected.rgba.length; i += 4) {
    if (expected.rgba[i] !== actual.data[i] || expected.rgba[i + 1] !== actual.data[i + 1] ||
        expected.rgba[i + 2] !== actual.data[i + 2] || actual.data[i + 3] !== 255) {
      if (first < 0) first = i / 4;
      count++;
    }
  }
  const where = first < 0 ? "" : ` (first at x ${first % actual.width}, y ${Math.floor(first / actual.width)})`;
  assert.equal(count, 0, `${what}: ${count} pixels differ${where}`);
}

async function canvasPixels(page) {
  return page.evaluate(() => {
    const c = document.getElementById("screen");
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height);
    return { width: c.width, height: c.height, data: Array.from(d.data) };
  });
}

// Waits until the page has shown no new frame for a while: the screen is still.
async function settle(page, quietMs = 400) {
  let frames = -1;
  for (;;) {
    const now = await page.evaluate(() => window.zirp.frames);
    if (now === frames) return;
    frames = now;
    await new Promise((r) => setTimeout(r, quietMs));
  }
}

test("the start screen is the desktop's, pixel for pixel", async () => {
  const dir = join(scratch, "start");
  runNative(dir, ["--seed", "1", "--keys", "<shot start.png>X"]);
  const page = await openPage("");
  await settle(page);
  canvasMatches(await canvasPixels(page), join(dir, "start.png"), "start screen");
  // The Screenshot button's download is the same picture, as a PNG file.
  const png = Buffer.from(await page.evaluate(() => Array.from(window.zirp.screenshotBytes())));
  const picture = decodePng(png);
  canvasMatches({ width: picture.width, height: picture.height, data: picture.rgba },
                join(dir, "start.png"), "screenshot of the start screen");
  await page.close();
});

test("Pause stops the program's time and Weiter lets it go on", async () => {
  const page = await openPage("seed=2&keys=" + encodeURIComponent("A<Enter>"));
  await page.waitForFunction(() => document.getElementById("screen").height === 480);
  await new Promise((r) => setTimeout(r, 1500));
  await page.click("#pause");
  const paused = await canvasPixels(page);
  await new Promise((r) => setTimeout(r, 2500));
  assert.deepEqual((await canvasPixels(page)).data, paused.data, "the screen moved while paused");
  assert.equal(await page.$eval("#pause", (b) => b.textContent), "Weiter");
  await page.click("#pause");
  await new Promise((r) => setTimeout(r, 2500));
  assert.notDeepEqual((await canvasPixels(page)).data, paused.data, "the run did not go on");
  await page.close();
});

// Each view after fixed waits of virtual time, as the headless program shows it.
const views = [
  { name: "A", keys: "A<Enter><wait 3000><shot a1.png><wait 3000><shot a2.png>" },
  { name: "L", keys: "L<Enter><wait 4000><shot l.png>" },
  { name: "F with 200 individuals", keys: "F200<Enter><wait 4000><shot f.png>" },
  { name: "S", keys: "S<Enter><wait 5000><shot s.png>" },
  { name: "E", keys: "E<Enter><wait 5000><shot e.png>" },
  { name: "Z", keys: "Z<Enter><wait 3000><shot z1.png><wait 2000><shot z2.png>" },
  // The settings parameter stores what typing into the dialog stores.
  { name: "A with settings from the link", settings: "individualCount=50,meanPeriod=1500",
    keys: "A<Enter><wait 4000><shot as.png>",
    nativeKeys: "A50<Down><Down>1500<Enter><wait 4000><shot as.png>" },
];
for (const view of views) {
  test(`${view.name}: the canvas shows the headless program's pictures`, async () => {
    const dir = join(scratch, view.name.replace(/\W+/g, "_"));
    runNative(dir, ["--seed", "7", "--keys", view.nativeKeys || view.keys]);
    const query = new URLSearchParams({ seed: "7", clock: "virtual", memory: kFreeMemory,
                                        keys: view.keys });
    if (view.settings) query.set("settings", view.settings);
    const page = await openPage(query.toString());
    await page.waitForFunction(() => window.zirp.ended, { timeout: 60000 });
    const names = [...view.keys.matchAll(/<shot ([^>]+)>/g)].map((m) => m[1]);
    for (const name of names) {
      const shot = await page.evaluate((n) => {
        const s = window.zirp.shots[n];
        return s && { width: s.width, height: s.height, data: Array.from(s.data) };
      }, name);
      assert.ok(shot, `no picture ${name} on the page`);
      canvasMatches(shot, join(dir, name), `${view.name}, ${name}`);
    }
    await page.close();
  });
}

test("the readout shows the statistics of the same run, within its rounding", async () => {
  // The batch runner's onsets of the same run, through the statistics' live readout in
  // the Python module: the mean R1 and R2 of the last ten seconds before the picture.
  const dir = join(scratch, "readout");
  mkdirSync(dir, { recursive: true });
  const buildDir = dirname(nativeProgram);
  const csv = join(dir, "a.csv");
  const batch = spawnSync(join(buildDir, "zirpenchor-batch"),
                          ["--mode", "all", "--seed", "7", "--chirps", "400", "--events", csv],
                          { encoding: "utf8" });
  assert.equal(batch.status, 0, batch.stderr);
  const python = spawnSync("/usr/bin/python3", ["-c", `
import sys, numpy, zirpenchor
t = numpy.loadtxt(sys.argv[1], delimiter=",", skiprows=1, dtype=numpy.int64)
shown = t[:, 0] <= 20000
r = zirpenchor.recent_order((t[shown, 0], t[shown, 1]), 10000, 100, 16)
print(r["mean_r1"], r["mean_r2"])`, csv], {
    encoding: "utf8",
    env: { ...process.env, PYTHONPATH: join(buildDir, "python") },
  });
  assert.equal(python.status, 0, python.stderr);
  const [r1, r2] = python.stdout.trim().split(" ").map(Number);

  const page = await openPage("seed=7&clock=virtual&keys=" + encodeURIComponent("A<Enter><wait 20000>"));
  await page.waitForFunction(() => window.zirp.ended && document.getElementById("readout-values"),
                             { timeout: 60000 });
  const shown = await page.evaluate(() => document.getElementById("readout-values").textContent);
  const [, shownR1, shownR2] = shown.match(/R1 ([0-9.]+) +R2 ([0-9.]+)/).map(Number);
  assert.ok(Math.abs(shownR1 - r1) <= 0.005 + 1e-9, `R1 shown ${shownR1}, statistics ${r1}`);
  assert.ok(Math.abs(shownR2 - r2) <= 0.005 + 1e-9, `R2 shown ${shownR2}, statistics ${r2}`);
  await page.close();
});

test("a form filled by real key presses stores what the desktop stores", async () => {
  // Typing replaces a field, Backspace takes back, Up/Down move, Space switches a choice,
  // Enter confirms; Esc cancels a second form, which must store nothing.
  const dir = join(scratch, "form");
  runNative(dir, ["--seed", "3", "--keys",
    "A150<Bksp>7<Down><Space><Down>1500<Up><Up><Up>12<Enter><wait 300><Esc>" +
    "O0.5<Down>123<Esc>A<shot form_a.png><Esc>O<shot form_o.png><Esc>X"]);
  const page = await openPage("seed=3");
  await page.focus("#screen");
  const k = page.keyboard;
  const press = async (...keys) => {
    for (const key of keys) await k.press(key);
  };
  await k.type("A");
  await settle(page, 200);
  await k.type("150");
  await press("Backspace");
  await k.type("7");
  await press("ArrowDown", "Space", "ArrowDown");
  await k.type("1500");
  await press("ArrowUp", "ArrowUp", "ArrowUp");
  await k.type("12");
  await press("Enter");
  await new Promise((r) => setTimeout(r, 300));
  await press("Escape");
  await settle(page, 200);
  await k.type("O");
  await settle(page, 200);
  await k.type("0.5");
  await press("ArrowDown");
  await k.type("123");
  await press("Escape");
  await settle(page, 200);
  await k.type("A");
  await settle(page);
  canvasMatches(await canvasPixels(page), join(dir, "form_a.png"), "population form reopened");
  await press("Escape");
  await settle(page, 200);
  await k.type("O");
  await settle(page);
  canvasMatches(await canvasPixels(page), join(dir, "form_o.png"), "oscillator form reopened");
  await page.close();
});

// CPU seconds of all the browser's renderer processes so far.
async function rendererCpu(cdp) {
  const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
  return processInfo.filter((p) => p.type === "renderer").reduce((s, p) => s + p.cpuTime, 0);
}

test("the menu waiting for a key uses no CPU", async () => {
  const page = await openPage("");
  await settle(page);
  // The browser compiles the program's hot code again in the background for a second or
  // so after the load; the menu itself is measured after that.
  await new Promise((r) => setTimeout(r, 2000));
  const cdp = await browser.target().createCDPSession();
  const before = await rendererCpu(cdp);
  await new Promise((r) => setTimeout(r, 2000));
  const used = (await rendererCpu(cdp)) - before;
  assert.ok(used < 0.1, `the idle menu used ${used.toFixed(3)} s of CPU in 2 s`);
  await cdp.detach();
  await page.close();
});

test("closing the tab mid-run leaves nothing running", async () => {
  const page = await openPage("keys=" + encodeURIComponent("Z<Enter>"));
  await new Promise((r) => setTimeout(r, 1000));
  const cdp = await browser.target().createCDPSession();
  const renderCpu = () => rendererCpu(cdp);
  const running = await renderCpu();
  await new Promise((r) => setTimeout(r, 500));
  assert.ok((await renderCpu()) - running > 0.1, "the automaton did not run");
  await page.close();
  await new Promise((r) => setTimeout(r, 300));
  const pages = (await browser.pages()).map((p) => p.url()).filter((u) => u.startsWith(site.url));
  assert.deepEqual(pages, [], "a page of the program is still open");
  const closed = await renderCpu();
  await new Promise((r) => setTimeout(r, 1000));
  const idle = (await renderCpu()) - closed;
  assert.ok(idle < 0.2, `renderers used ${idle.toFixed(3)} s of CPU in the second after the close`);
  await cdp.detach();
});

test("no page wrote an error to its console", () => {
  assert.deepEqual(consoleErrors, []);
});
