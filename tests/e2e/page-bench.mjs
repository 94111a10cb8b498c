// Measured runs in headless Chromium at 1280 x 720: the start-up, the cost of
// building a heavy sector and of recording its frame inside the page, the live
// loop's time per frame while the demo plays and its slowest frames, the
// heaviest sectors and the costliest weather, and the page's size. It reports;
// it does not judge.
import fs from 'node:fs';
import { launchBrowser, openGame } from './browser.mjs';
import { PAGE_FILE, startPageServer } from './server.mjs';

const HEAVY_SEED = 0xc0ffee;
const HEAVY_LEVEL = 400;
const ITERATIONS = 200;
const WEATHER_WORLDS = ['JUPITER', 'SATURN', 'VENUS', 'TITAN'];
const STARTUP_LOADS = 15;
const ATTRACT_SECONDS = 30;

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
try {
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

  console.log(`page size            ${(fs.statSync(PAGE_FILE).size / 1024).toFixed(1)} KiB`);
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
} finally {
  await browser.close();
  await server.close();
}
