// Measured runs in headless Chromium at 1280 x 720: the start-up, the cost of
// building a heavy sector and of recording its frame inside the page, the live
// loop's time per frame while the demo plays and its slowest frames, the
// heaviest sectors and the costliest weather, the frame rate the browser
// delivers at each detail level and where the adaptation settles, and the
// page's size. It runs in the test page (build/game-test.html: its probe
// launches missions and crowds sectors), the same core as the page players
// get, whose size it reports. It reports; it does not judge.
// PAGE_BENCH_PARTS=detail runs the detail part alone.
import fs from 'node:fs';
import { launchBrowser, openGame } from './browser.mjs';
import { SHIPPED_PAGE_FILE, startPageServer } from './server.mjs';

const HEAVY_SEED = 0xc0ffee;
const HEAVY_LEVEL = 400;
const ITERATIONS = 200;
const WEATHER_WORLDS = ['JUPITER', 'SATURN', 'VENUS', 'TITAN'];
const STARTUP_LOADS = 15;
const ATTRACT_SECONDS = 30;
const DETAIL_ONLY = process.env.PAGE_BENCH_PARTS === 'detail';
const LEVEL_NAMES = { full: 1, hairline: 2, lowres: 3 };
// The adaptation has settled once its level held this long; then the rate is taken over MEASURE_MS.
const SETTLED_MS = 8000;
const SETTLE_LIMIT_MS = 40000;
const MEASURE_MS = 10000;

const fmt = (ms) => `${ms.toFixed(3)} ms`;
const BUDGET_MS = 1000 / 60;
// p95 of the whole frame and of its parts, in ms and as a share of the budget.
const split = (w) => `p95 ${fmt(w.p95Ms)} (${(w.p95Ms / BUDGET_MS).toFixed(3)} of the frame) = ` +
  `step ${w.step.p95Ms.toFixed(2)} + draw lists ${w.drawList.p95Ms.toFixed(2)} + ` +
  `replay ${w.replay.p95Ms.toFixed(2)} (each part's own p95)`;

const server = await startPageServer();
const browser = await launchBrowser();

// The browser rasterises the canvas's recorded strokes when it commits each
// frame: on the page's thread, but after the frame callback the page times. A
// trace of the commits over the same window shows that share too.
async function withRasterTrace(p, run) {
  await browser.startTracing(p, { categories: ['cc'] });
  const result = await run();
  const trace = JSON.parse((await browser.stopTracing()).toString());
  const ms = (trace.traceEvents || trace)
    .filter((e) => e.ph === 'X' && e.name === 'LayerTreeHost::DoUpdateLayers')
    .map((e) => e.dur / 1000)
    .sort((a, b) => a - b);
  if (!ms.length) return { result, raster: 'raster not traced' };
  const mean = ms.reduce((sum, v) => sum + v, 0) / ms.length;
  const p95 = ms[Math.min(ms.length - 1, Math.floor(ms.length * 0.95))];
  return { result, raster: `canvas raster at commit: mean ${fmt(mean)}, p95 ${fmt(p95)} over ${ms.length} commits` };
}
const detailOf = (p) => p.evaluate(() => window.gameProbe.detail());

// Frames the browser delivered per second over ms, and the canvas raster.
async function delivered(p, ms) {
  const { result, raster } = await withRasterTrace(p, async () => {
    await p.evaluate(() => window.gameProbe.resetFrameStats());
    await p.waitForTimeout(ms);
    return p.evaluate(() => window.gameProbe.frameStats());
  });
  const fps = result.delivered ? result.delivered.fps : 0;
  return { fps, frames: result.frames, p95: result.p95Ms, raster };
}

// Waits until the automatic detail has held its level for SETTLED_MS (at most
// SETTLE_LIMIT_MS); answers the seconds that took and the changes on the way.
async function settle(p) {
  const began = Date.now();
  let last = await detailOf(p);
  let heldSince = began;
  while (Date.now() - began < SETTLE_LIMIT_MS) {
    await p.waitForTimeout(500);
    const now = await detailOf(p);
    if (now.changes !== last.changes) heldSince = Date.now();
    last = now;
    if (Date.now() - heldSince >= SETTLED_MS) break;
  }
  return { seconds: (Date.now() - began) / 1000, detail: last };
}

// The detail levels in the heaviest sectors with a crater field, fixed and
// automatic, and the automatic level in the attract mode and the bare sectors.
async function detailBench(heaviest) {
  for (const scale of [1, 2]) {
    const { page: p, context: c } = await openGame(browser, server.url, { deviceScaleFactor: scale });
    await p.waitForTimeout(20000);
    const attract = await detailOf(p);
    console.log(`detail, scale ${scale}: attract mode after 20 s automatic: level ${attract.level} ` +
                `(${attract.changes} changes, last second ${attract.rate.toFixed(1)} fps)`);
    await p.evaluate((seed) => window.gameProbe.setSeed(seed), HEAVY_SEED);
    for (const h of heaviest) {
      await p.evaluate((level) => window.gameProbe.launch(level), h.level);
      const before = (await detailOf(p)).changes;
      await p.waitForTimeout(15000);
      const bare = await detailOf(p);
      console.log(`detail, scale ${scale}: sector ${h.level} bare, 15 s automatic: level ${bare.level} ` +
                  `(${bare.changes - before} changes)`);
    }
    for (const h of heaviest) {
      const levels = scale > 1 ? ['full', 'hairline', 'lowres'] : ['full', 'hairline'];
      for (const name of levels) {
        await p.evaluate((n) => window.gameProbe.setDetail(n), name);
        await p.evaluate((level) => window.gameProbe.launch(level), h.level);
        await p.evaluate((n) => window.gameProbe.strikeMeteors(n), 30);
        await p.waitForTimeout(1000);
        const d = await delivered(p, 5000);
        const dead = (await p.evaluate(() => window.gameProbe.state())).dead ? ' (tank destroyed)' : '';
        console.log(`detail, scale ${scale}: sector ${h.level} + 30 craters, level ${LEVEL_NAMES[name]} ` +
                    `${name} fixed: ${d.fps.toFixed(1)} fps delivered over ${d.frames} frames, ` +
                    `frame p95 ${fmt(d.p95)}; ${d.raster}${dead}`);
      }
      // Automatic from the full look, as a page starts.
      await p.evaluate(() => window.gameProbe.setDetail('full'));
      await p.evaluate(() => window.gameProbe.setDetail('auto'));
      await p.evaluate((level) => window.gameProbe.launch(level), h.level);
      await p.evaluate((n) => window.gameProbe.strikeMeteors(n), 30);
      const before = (await detailOf(p)).changes;
      const s = await settle(p);
      const d = await delivered(p, MEASURE_MS);
      const after = await detailOf(p);
      const dead = (await p.evaluate(() => window.gameProbe.state())).dead ? ' (tank destroyed)' : '';
      console.log(`detail, scale ${scale}: sector ${h.level} + 30 craters, automatic: settled at level ` +
                  `${s.detail.level} after ${s.seconds.toFixed(0)} s (${s.detail.changes - before} changes), ` +
                  `then ${d.fps.toFixed(1)} fps delivered over ${MEASURE_MS / 1000} s at level ${after.level}` +
                  `${after.changes !== s.detail.changes ? ' (changed while measured)' : ''}; ${d.raster}${dead}`);
    }
    await c.close();
  }
}

try {
  if (DETAIL_ONLY) {
    const { page: p, context: c } = await openGame(browser, server.url);
    const heaviest = await p.evaluate((seed) => window.gameProbe.heaviestSectors(seed, 3), HEAVY_SEED);
    await c.close();
    await detailBench(heaviest);
  } else {
    await fullBench();
  }
} finally {
  await browser.close();
  await server.close();
}

async function fullBench() {
  // Start-up, measured inside the page from navigation start: the host's
  // scripts running, the core ready and the attract mode's first frame drawn.
  const loads = [];
  for (let i = 0; i < STARTUP_LOADS; i++) {
    const { page: p, context: c } = await openGame(browser, server.url);
    await p.waitForFunction(() => window.gameProbe.startup().firstFrameMs !== null);
    loads.push(await p.evaluate(() => window.gameProbe.startup()));
    await c.close();
  }
  const mark = (key) => {
    const v = loads.map((l) => l[key]).sort((a, b) => a - b);
    return `median ${v[Math.floor(v.length / 2)].toFixed(0)} ms, max ${v[v.length - 1].toFixed(0)} ms`;
  };
  console.log(`start-up over ${STARTUP_LOADS} loads, from navigation start: host scripts ${mark('hostMs')}; ` +
              `core ready ${mark('coreReadyMs')}; first frame ${mark('firstFrameMs')}`);

  const started = Date.now();
  const { page, context } = await openGame(browser, server.url);
  await page.waitForFunction(() => window.gameProbe.state().frames > 0);
  const firstFrameMs = Date.now() - started;
  await page.evaluate(() => window.gameProbe.setDetail('full'));  // the look as given

  // The first run executes on the engine's baseline compiler; the optimised
  // code the game runs on after a few seconds is what the second run measures.
  const measure = () => page.evaluate(
    ([seed, level, n]) => window.gameProbe.benchSector(seed, level, n),
    [HEAVY_SEED, HEAVY_LEVEL, ITERATIONS]);
  const cold = await measure();
  await page.waitForTimeout(2000);
  const sector = await measure();
  const { result: loop, raster: loopRaster } = await withRasterTrace(page, async () => {
    await page.waitForTimeout(10000);  // let the demo run ~600 frames
    return page.evaluate(() => window.gameProbe.frameStats());
  });
  // The attract mode's rarest slow frames over half a minute, each with its parts.
  await page.evaluate(() => window.gameProbe.resetFrameStats());
  await page.waitForTimeout(ATTRACT_SECONDS * 1000);
  const minute = await page.evaluate(() => window.gameProbe.frameStats());
  await context.close();

  console.log(`page size            ${(fs.statSync(SHIPPED_PAGE_FILE).size / 1024).toFixed(1)} KiB`);
  console.log(`load to first frame  ${firstFrameMs} ms (browser start excluded)`);
  console.log(`makeWorld (heavy)    ${fmt(sector.makeWorldMs)} per sector, ${sector.props} props ` +
              `(first run ${fmt(cold.makeWorldMs)})`);
  console.log(`frame draw list      ${fmt(sector.frameMs)} per frame, ` +
              `${sector.segments} segments, ${sector.strokes} strokes (first run ${fmt(cold.frameMs)})`);
  console.log(`live demo frames     mean ${fmt(loop.meanMs)}, max ${fmt(loop.maxMs)} over ` +
              `${loop.frames} frames (budget 16.7 ms), ${split(loop)}; ${loopRaster}`);
  console.log(`attract mode, ${ATTRACT_SECONDS} s: the slowest frames (total = step + replay + the rest):`);
  for (const f of minute.slowest) {
    console.log(`  ${f.totalMs.toFixed(1)} ms = step ${f.stepMs.toFixed(1)} + replay ${f.replayMs.toFixed(1)} + ` +
                `${Math.max(0, f.totalMs - f.stepMs - f.replayMs).toFixed(1)}`);
  }

  // The heaviest sectors of the campaign by draw commands (found by the core's
  // own search), each also with thirty meteor craters around the tank.
  let heaviest = null;
  for (const scale of [1, 2]) {
    const { page: p, context: c } = await openGame(browser, server.url, { deviceScaleFactor: scale });
    heaviest ??= await p.evaluate((seed) => window.gameProbe.heaviestSectors(seed, 3), HEAVY_SEED);
    await p.evaluate((seed) => window.gameProbe.setSeed(seed), HEAVY_SEED);
    // The look as given, whatever the adaptation would make of it (the detail part follows).
    await p.evaluate(() => window.gameProbe.setDetail('full'));
    for (const h of heaviest) {
      // Bare, with a long sector's crater field, and with every enemy at once on top.
      for (const [craters, crowd] of [[0, false], [30, false], [30, true]]) {
        await p.evaluate((level) => window.gameProbe.launch(level), h.level);
        if (craters) await p.evaluate((n) => window.gameProbe.strikeMeteors(n), craters);
        if (crowd) await p.evaluate(() => window.gameProbe.crowd());
        await p.waitForTimeout(500);
        const { result: w, raster } = await withRasterTrace(p, async () => {
          await p.evaluate(() => window.gameProbe.resetFrameStats());
          await p.waitForTimeout(3000);
          return p.evaluate(() => window.gameProbe.frameStats());
        });
        const s = await p.evaluate(() => window.gameProbe.state());
        const what = `${craters} craters${crowd ? ', every enemy at once' : ''}${s.dead ? ' (tank destroyed)' : ''}`;
        console.log(`sector ${h.level} ${h.world.padEnd(8)} ${h.commands} commands, ${what}, ` +
                    `scale ${scale}: mean ${fmt(w.meanMs)}, max ${fmt(w.maxMs)} over ${w.frames} frames, ${split(w)}; ${raster}`);
      }
    }
    await c.close();
  }

  // The costliest weather of each kind, standing in play for three seconds,
  // at device scale 1 and 2.
  for (const scale of [1, 2]) {
    const { page: p, context: c } = await openGame(browser, server.url, { deviceScaleFactor: scale });
    await p.evaluate((seed) => window.gameProbe.setSeed(seed), HEAVY_SEED);
    await p.evaluate(() => window.gameProbe.setDetail('full'));
    const levels = await p.evaluate(({ seed, names }) => {
      const found = {};
      for (let i = 0; i < 1000 && Object.keys(found).length < names.length; i++) {
        const w = window.gameProbe.levelWorld(seed, i);
        if (names.includes(w.name) && found[w.name] === undefined) found[w.name] = i;
      }
      return found;
    }, { seed: HEAVY_SEED, names: WEATHER_WORLDS });
    for (const name of WEATHER_WORLDS) {
      await p.evaluate((level) => window.gameProbe.launch(level), levels[name]);
      await p.waitForTimeout(500);
      await p.evaluate(() => window.gameProbe.resetFrameStats());
      await p.waitForTimeout(3000);
      const w = await p.evaluate(() => window.gameProbe.frameStats());
      console.log(`${name.padEnd(8)} scale ${scale}     mean ${fmt(w.meanMs)}, max ${fmt(w.maxMs)} ` +
                  `over ${w.frames} frames, ${split(w)}`);
    }
    await c.close();
  }

  await detailBench(heaviest);
}
