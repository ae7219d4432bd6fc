// The page around the program: hands the URL's parameters to it as arguments, turns DOM
// key presses into the key bytes the desktop window produces, presents its frames on the
// canvas, gives it the browser's turn when it waits or runs long, and sounds the speaker
// and the chirps through WebAudio once the user has touched the page.
"use strict";

(() => {
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const statusLine = document.getElementById("status");
  const params = new URLSearchParams(location.search);

  // What a test or a curious user can read off the page.
  const state = (window.zirp = {
    frames: 0,
    firstFrameMs: null,
    ended: null,
    shots: {},
    paused: false,
    chirpSounds: params.get("sound") === "1",
  });

  // URL parameters to the program's arguments. settings holds NAME=VALUE pairs separated
  // by commas (or given as several settings parameters).
  function programArguments() {
    const args = [];
    if (params.has("seed")) args.push("--seed", params.get("seed"));
    if (params.get("clock") === "virtual") args.push("--clock", "virtual");
    if (params.has("keys")) args.push("--keys", params.get("keys"));
    if (params.has("memory")) args.push("--free-memory", params.get("memory"));
    for (const group of params.getAll("settings")) {
      for (const pair of group.split(",")) if (pair !== "") args.push("--set", pair);
    }
    if (state.chirpSounds) args.push("--sound");
    if (params.get("readout") === "0") args.push("--no-readout");
    return args;
  }

  // --- Frames -------------------------------------------------------------------------
  let image = null;
  // `rows` rows of the frame from row `top` on; of them, columns `left` and on changed.
  function present(rgba, width, height, left, top, columns, rows) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    if (!image || image.width !== width || image.height !== height) {
      image = context.createImageData(width, height);
    }
    image.data.set(rgba, top * width * 4);
    context.putImageData(image, 0, 0, left, top, columns, rows);
    if (state.frames++ === 0) state.firstFrameMs = performance.now();
    schedulePanel();
  }

  // --- Waiting ------------------------------------------------------------------------
  let wake = null;
  let wakeTimer = 0;
  function wakeNow() {
    if (!wake) return;
    clearTimeout(wakeTimer);
    const resolve = wake;
    wake = null;
    resolve();
  }
  function sleep(ms) {
    return new Promise((resolve) => {
      wake = resolve;
      wakeTimer = setTimeout(wakeNow, Math.min(Math.max(ms, 0), 2147483647));
    });
  }
  // A message to ourselves is the browser's next task: input and drawing go first, but
  // without the minimum delay a timer has.
  const channel = new MessageChannel();
  let yielded = null;
  channel.port1.onmessage = () => {
    const resolve = yielded;
    yielded = null;
    if (resolve) resolve();
  };
  function yieldToBrowser() {
    return new Promise((resolve) => {
      yielded = resolve;
      channel.port2.postMessage(0);
    });
  }

  // --- Sound --------------------------------------------------------------------------
  let audio = null;
  let speaker = null;
  let speakerOscillator = null;
  let master = null;
  let toneHz = 0;
  let voices = 0;
  const kMaxVoices = 64;
  function startAudio() {
    if (audio) {
      if (audio.state === "suspended") audio.resume();
      return;
    }
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return;
    audio = new AudioContextClass();
    // A chorus chirping at once is compressed instead of clipping.
    const limiter = audio.createDynamicsCompressor();
    limiter.threshold.value = -6;
    limiter.connect(audio.destination);
    master = audio.createGain();
    master.connect(limiter);
    speakerOscillator = audio.createOscillator();
    speakerOscillator.type = "square";
    speaker = audio.createGain();
    speaker.gain.value = 0;
    speakerOscillator.connect(speaker).connect(master);
    speakerOscillator.start();
    tone(toneHz);
  }
  // The speaker: a square wave of the given frequency, or silence for 0.
  function tone(hz) {
    toneHz = hz;
    if (!speaker) return;
    const now = audio.currentTime;
    if (hz > 0) speakerOscillator.frequency.setValueAtTime(hz, now);
    speaker.gain.setValueAtTime(hz > 0 ? 0.08 : 0, now);
  }
  // A chirp: the individual's pitch cut into pulses of 24 ms, each sounding for its first
  // two thirds under a raised cosine, panned between the speakers.
  function chirp(pitchHz, pan, durationMs) {
    if (!audio || audio.state !== "running" || voices >= kMaxVoices) return;
    const now = audio.currentTime;
    const seconds = Math.max(durationMs, 1) / 1000;
    const steps = Math.max(2, Math.min(1000, Math.round(durationMs * 2)));
    const curve = new Float32Array(steps);
    const pulseMs = durationMs < 24 ? durationMs : 24;
    for (let i = 0; i < steps; i++) {
      const t = (i / (steps - 1)) * durationMs;
      const inPulse = t % pulseMs;
      const on = pulseMs * (durationMs < 24 ? 1 : 2 / 3);
      curve[i] = inPulse < on ? 0.2 * 0.5 * (1 - Math.cos((2 * Math.PI * inPulse) / on)) : 0;
    }
    const oscillator = audio.createOscillator();
    oscillator.frequency.value = pitchHz;
    const gain = audio.createGain();
    gain.gain.value = 0;
    gain.gain.setValueCurveAtTime(curve, now, seconds);
    const panner = audio.createStereoPanner();
    panner.pan.value = Math.max(-1, Math.min(1, pan * 2 - 1));
    oscillator.connect(gain).connect(panner).connect(master);
    voices++;
    oscillator.onended = () => {
      voices--;
      oscillator.disconnect();
      gain.disconnect();
      panner.disconnect();
    };
    oscillator.start(now);
    oscillator.stop(now + seconds);
  }

  // --- Keys ---------------------------------------------------------------------------
  // The window's key rule: control and extended keys by name, printable characters by
  // the character typed (umlauts, AltGr), so that nothing arrives twice.
  const plainKeys = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };
  const extendedKeys = {
    ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77, Home: 71, End: 79,
    PageUp: 73, PageDown: 81, Insert: 82, Delete: 83, F11: 133, F12: 134,
  };
  function onKeyDown(event) {
    startAudio();
    const program = Module.asm ? Module : null;
    const key = event.key;
    if (key === "Pause") {
      event.preventDefault();
      togglePause();
      return;
    }
    if (key === "Enter" && event.altKey) {
      event.preventDefault();
      if (document.fullscreenElement) document.exitFullscreen();
      else canvas.requestFullscreen();
      return;
    }
    if (!program || state.ended) return;
    let handled = true;
    if (key in plainKeys) {
      Module._zirp_web_key(plainKeys[key], 0, 1);
    } else if (key in extendedKeys) {
      Module._zirp_web_key(0, extendedKeys[key], 2);
    } else if (/^F([1-9]|10)$/.test(key)) {
      Module._zirp_web_key(0, 58 + Number(key.slice(1)), 2);
    } else if ([...key].length === 1 && !event.metaKey && !(event.ctrlKey && !event.altKey)) {
      Module._zirp_web_text(key.codePointAt(0));
    } else {
      handled = false;
    }
    if (handled) {
      event.preventDefault();
      wakeNow();
      schedulePanel();
    }
  }
  canvas.addEventListener("keydown", onKeyDown);
  canvas.addEventListener("pointerdown", () => {
    startAudio();
    canvas.focus();
  });

  // --- The side panel ----------------------------------------------------------------
  // Rebuilt from the program's panel content when the screen changed, at most twice a
  // second, and only while the program waits or yields (never from inside a step).
  const side = document.getElementById("side");
  let panelTimer = 0;
  let panelDueAt = 0;
  function schedulePanel() {
    if (panelTimer) return;
    const wait = Math.max(0, panelDueAt - performance.now());
    panelTimer = setTimeout(updatePanel, wait);
  }
  function element(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }
  const pcColours = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
    "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff",
    "#ffff55", "#ffffff"];
  function sparkline(r1, r2) {
    const c = element("canvas", "sparkline");
    c.width = 240;
    c.height = 48;
    const g = c.getContext("2d");
    g.fillStyle = "#000";
    g.fillRect(0, 0, c.width, c.height);
    [[r2, "#55ffff"], [r1, "#ffff55"]].forEach(([values, colour]) => {
      if (values.length < 2) return;
      g.strokeStyle = colour;
      g.beginPath();
      values.forEach((v, i) => {
        const x = (i / (values.length - 1)) * (c.width - 1);
        const y = (1 - v) * (c.height - 2) + 1;
        if (i === 0) g.moveTo(x, y);
        else g.lineTo(x, y);
      });
      g.stroke();
    });
    return c;
  }
  function readoutBox(r) {
    const box = element("div", "readout");
    box.appendChild(element("h3", "", r.title));
    if (r.known) {
      const line = element("p", "readout-values");
      line.id = "readout-values";
      line.textContent = `${r.r1Label} ${r.r1Mean.toFixed(2)}   ${r.r2Label} ` +
        `${r.r2Mean.toFixed(2)}   (Mittel der letzten ${Math.round(r.spanSeconds)} s; ` +
        `zuletzt ${r.r1.toFixed(2)} / ${r.r2.toFixed(2)})`;
      box.appendChild(line);
      box.appendChild(sparkline(r.r1History, r.r2History));
    }
    if (r.caption) box.appendChild(element("p", "readout-caption", r.caption));
    return box;
  }
  // The keys, legend and settings change with the screen; the readout with every sample,
  // and only it is rebuilt then.
  let shownPanelKey = "";
  let shownReadout = null;
  function renderPanel(p) {
    const key = JSON.stringify([p.title, p.status, p.hint, p.sections, p.readout.shown]);
    if (key === shownPanelKey) {
      if (shownReadout) {
        const box = readoutBox(p.readout);
        shownReadout.replaceWith(box);
        shownReadout = box;
      }
      return;
    }
    shownPanelKey = key;
    shownReadout = null;
    const parts = [element("h2", "", p.title)];
    if (p.status) parts.push(element("p", "panel-status", p.status));
    if (p.hint) parts.push(element("p", "panel-hint", p.hint));
    if (p.readout.shown) {
      shownReadout = readoutBox(p.readout);
      parts.push(shownReadout);
    }
    for (const section of p.sections) {
      parts.push(element("h3", "", section.title));
      const list = element("dl");
      for (const line of section.lines) {
        const dt = element("dt");
        if (line.kind === 1) dt.appendChild(element("kbd", "", line.label));
        else if (line.kind === 2) {
          const swatch = element("span", "swatch");
          swatch.style.background = pcColours[line.colour & 15];
          dt.appendChild(swatch);
        } else if (line.kind === 3) dt.textContent = line.label;
        const dd = element("dd", "", line.text);
        if (line.kind === 0) dd.className = "wide";
        if (line.kind !== 0) list.appendChild(dt);
        list.appendChild(dd);
      }
      parts.push(list);
    }
    side.replaceChildren(...parts);
  }
  function updatePanel() {
    panelTimer = 0;
    panelDueAt = performance.now() + 500;
    if (!Module.asm) return;
    const content = JSON.parse(Module.UTF8ToString(Module._zirp_web_panel()));
    state.panel = content;
    renderPanel(content);
  }

  // --- Buttons ------------------------------------------------------------------------
  function togglePause() {
    if (!Module.asm || state.ended) return;
    Module._zirp_web_toggle_pause();
    state.paused = !state.paused;
    document.getElementById("pause").textContent = state.paused ? "Weiter" : "Pause";
    setStatus(state.paused ? "angehalten (Pause: weiter)" : "");
    wakeNow();
  }
  function setStatus(text) {
    statusLine.textContent = text;
  }
  function screenshotName() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, "0");
    return `zirpenchor-${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
      `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}.png`;
  }
  // The picture a <shot> of the key script would write now, as a download.
  function screenshotBytes() {
    const at = Module._zirp_web_screenshot();
    const size = Module._zirp_web_screenshot_size();
    return Module.HEAPU8.slice(at, at + size);
  }
  state.screenshotBytes = () => screenshotBytes();
  function download(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "image/png" }));
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }
  document.getElementById("pause").addEventListener("click", () => {
    togglePause();
    canvas.focus();
  });
  document.getElementById("shot").addEventListener("click", () => {
    if (Module.asm) download(screenshotBytes(), screenshotName());
    canvas.focus();
  });
  const soundButton = document.getElementById("sound");
  function showSound() {
    soundButton.textContent = state.chirpSounds ? "Ton: an" : "Ton: aus";
    soundButton.setAttribute("aria-pressed", String(state.chirpSounds));
  }
  showSound();
  soundButton.addEventListener("click", () => {
    startAudio();
    state.chirpSounds = !state.chirpSounds;
    if (Module.asm) Module._zirp_web_set_chirp_sounds(state.chirpSounds ? 1 : 0);
    showSound();
    canvas.focus();
  });

  // A link that starts this setup again: the seed the program started with, every setting
  // that differs from its default, and the sound.
  function setupLink() {
    const setup = new URLSearchParams(Module.UTF8ToString(Module._zirp_web_setup()));
    if (state.chirpSounds) setup.set("sound", "1");
    return location.origin + location.pathname + "?" + setup.toString();
  }
  state.setupLink = () => setupLink();
  document.getElementById("link").addEventListener("click", async () => {
    if (!Module.asm) return;
    const link = setupLink();
    history.replaceState(null, "", link);
    try {
      await navigator.clipboard.writeText(link);
      setStatus("Link kopiert (auch in der Adresszeile).");
    } catch {
      setStatus("Link in der Adresszeile.");
    }
    canvas.focus();
  });

  // --- The program --------------------------------------------------------------------
  window.Module = {
    arguments: programArguments(),
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => {
      // The program's messages (a refused parameter, the end of a key script).
      setStatus(text);
      console.log(text);
    },
    zirpPresent: present,
    zirpSleep: sleep,
    zirpYield: yieldToBrowser,
    // A key script's <shot FILE>: the canvas as it shows the picture, kept by name.
    zirpShot: (name) => {
      state.shots[name] = context.getImageData(0, 0, canvas.width, canvas.height);
    },
    zirpTone: tone,
    zirpChirp: chirp,
    zirpEnded: (code) => {
      state.ended = { code };
      tone(0);
      if (!statusLine.textContent) setStatus("Programm beendet.");
      updatePanel();
    },
  };
  canvas.focus();
})();
