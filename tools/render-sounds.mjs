#!/usr/bin/env node
// Renders the sound scenes written by the native sound_scenes tool to WAV files,
// offline: headless Chromium runs the page's own audio adapter
// (page/host/audio.js) against an OfflineAudioContext, applying each frame's
// command batch at the audio time it was sent. Prints each file's peak level
// and fails when one reaches full scale (clipping).
//
//   cmake --build --preset native --target sound_scenes && build/native/tools/sound_scenes build/sounds/scenes
//   node tools/render-sounds.mjs build/sounds/scenes build/sounds
//
// Needs the browser tests' set-up (tests/e2e/setup.sh: Chromium and playwright-core).
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const { launchBrowser } = await import(path.join(ROOT, 'tests', 'e2e', 'browser.mjs'));

// Runs in the page: one scene through a fresh adapter over an offline context.
// Returns the rendered stereo samples as 16-bit WAV bytes in base64 and the peak.
async function renderInPage(scene) {
  const rate = scene.sampleRate;
  const ctx = new OfflineAudioContext(2, Math.ceil(scene.seconds * rate), rate);
  const win = { AudioContext: function OfflineOnly() { return ctx; }, atob: (t) => atob(t) };
  const adapter = window.gameHost.audio.createAudioAdapter(win);
  adapter.audioOpen();
  for (const [handle, samples] of Object.entries(scene.buffers)) {
    adapter.audioBuffer(Number(handle), Float32Array.from(samples));
  }
  // Batches take effect at the start of the render quantum their time falls in.
  const quantum = 128 / rate;
  const byQuantum = new Map();
  for (const b of scene.batches) {
    const q = Math.ceil(b.t / quantum - 1e-9);
    if (!byQuantum.has(q)) byQuantum.set(q, []);
    byQuantum.get(q).push(Float64Array.from(b.words));
  }
  const last = Math.floor(scene.seconds / quantum) - 1;
  for (const [q, batches] of byQuantum) {
    const run = () => { for (const w of batches) adapter.audioCommands(w); };
    if (q === 0) run();
    else if (q <= last) ctx.suspend(q * quantum).then(() => { run(); ctx.resume(); });
  }
  const rendered = await ctx.startRendering();
  const channels = [rendered.getChannelData(0), rendered.getChannelData(1)];
  let peak = 0;
  for (const c of channels) for (const v of c) peak = Math.max(peak, Math.abs(v));
  const frames = rendered.length;
  const bytes = new DataView(new ArrayBuffer(44 + frames * 4));
  const text = (at, s) => { for (let i = 0; i < s.length; i++) bytes.setUint8(at + i, s.charCodeAt(i)); };
  text(0, 'RIFF'); bytes.setUint32(4, 36 + frames * 4, true); text(8, 'WAVEfmt ');
  bytes.setUint32(16, 16, true); bytes.setUint16(20, 1, true); bytes.setUint16(22, 2, true);
  bytes.setUint32(24, rate, true); bytes.setUint32(28, rate * 4, true);
  bytes.setUint16(32, 4, true); bytes.setUint16(34, 16, true);
  text(36, 'data'); bytes.setUint32(40, frames * 4, true);
  for (let i = 0; i < frames; i++) {
    for (let c = 0; c < 2; c++) {
      const v = Math.max(-1, Math.min(1, channels[c][i]));
      bytes.setInt16(44 + i * 4 + c * 2, Math.round(v * 32767), true);
    }
  }
  let bin = '';
  const u8 = new Uint8Array(bytes.buffer);
  for (let i = 0; i < u8.length; i += 0x8000) bin += String.fromCharCode(...u8.subarray(i, i + 0x8000));
  return { wav: btoa(bin), peak, stats: adapter.audioStats() };
}

async function main([scenesDir, outDir] = process.argv.slice(2)) {
  if (!scenesDir || !outDir) {
    console.error('usage: node tools/render-sounds.mjs <scenes folder> <output folder>');
    process.exit(2);
  }
  const scenes = fs.readdirSync(scenesDir).filter((f) => f.endsWith('.json')).sort();
  fs.mkdirSync(outDir, { recursive: true });
  const browser = await launchBrowser();
  let clipped = false;
  try {
    const page = await browser.newPage();
    await page.setContent('<!doctype html><title>sound</title>');
    await page.addScriptTag({ content: fs.readFileSync(path.join(ROOT, 'page', 'host', 'audio.js'), 'utf8') });
    for (const file of scenes) {
      const scene = JSON.parse(fs.readFileSync(path.join(scenesDir, file), 'utf8'));
      const { wav, peak, stats } = await page.evaluate(renderInPage, scene);
      const out = path.join(outDir, `${scene.name}.wav`);
      fs.writeFileSync(out, Buffer.from(wav, 'base64'));
      const db = peak > 0 ? (20 * Math.log10(peak)).toFixed(1) : '-inf';
      const problems = stats.failed ? ` • ${stats.failed} commands failed` : '';
      console.log(`${path.relative(process.cwd(), out)}: peak ${peak.toFixed(3)} (${db} dBFS), ` +
        `${stats.commands} commands${problems}`);
      if (peak >= 1 || stats.failed) clipped = true;
    }
  } finally {
    await browser.close();
  }
  if (clipped) {
    console.error('render-sounds: a scene clips or had failing commands');
    process.exit(1);
  }
}

await main();
