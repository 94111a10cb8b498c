// Every screen a player meets, at the three window sizes: no page scrollbar, and
// nothing the page shows lies over anything else. Elements are compared by their
// layout boxes; the texts the canvases draw are caught as the browser paints
// them, with the boxes the canvas itself measures, and compared with each other
// and with the elements over the view. Screenshots of each screen land in the
// artefacts folder.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test } from 'node:test';
import { ARTIFACTS, sharedGame, state } from './harness.mjs';

const open = sharedGame();

const SIZES = [[800, 600], [1280, 720], [1920, 1080]];

// Before the page loads: each animation frame keeps the texts drawn on each
// canvas, with their boxes in CSS pixels of the page.
function recordCanvasTexts() {
  const proto = CanvasRenderingContext2D.prototype;
  const fillText = proto.fillText;
  let current = [];
  window.__canvasTexts = [];
  proto.fillText = function (text, x, y, maxWidth) {
    const canvas = this.canvas;
    if (canvas.id) {
      const m = this.measureText(text);
      const left = x - m.actualBoundingBoxLeft, right = x + m.actualBoundingBoxRight;
      // A maximum width compresses the line around its anchor.
      const squeeze = maxWidth !== undefined && m.width > maxWidth ? maxWidth / m.width : 1;
      const t = this.getTransform();
      const ratio = canvas.width / Math.max(1, canvas.clientWidth);
      const box = canvas.getBoundingClientRect();
      const at = (px, py) => ({ x: box.left + (t.a * px + t.c * py + t.e) / ratio, y: box.top + (t.b * px + t.d * py + t.f) / ratio });
      const a = at(x + (left - x) * squeeze, y - m.actualBoundingBoxAscent);
      const b = at(x + (right - x) * squeeze, y + m.actualBoundingBoxDescent);
      if (String(text).trim() && this.globalAlpha > 0.05) {
        current.push({ canvas: canvas.id, text: String(text), x0: Math.min(a.x, b.x), y0: Math.min(a.y, b.y), x1: Math.max(a.x, b.x), y1: Math.max(a.y, b.y) });
      }
    }
    return fillText.call(this, text, x, y, maxWidth);
  };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    current = [];
    cb(t);
    if (current.length) window.__canvasTexts = current;
  });
}

// What the page shows in its top layer: the open dialog's contents, or else the
// menu's and the console's, with the fullscreen button and its notice; each box
// cut to the scrolling boxes around it. Also whether anything scrolls that a
// player would see as a scrollbar.
function pageLayout() {
  const visible = (el) => {
    if (!el.getClientRects().length) return false;
    const style = getComputedStyle(el);
    return style.visibility !== 'hidden' && Number(style.opacity) > 0;
  };
  const dialogs = [...document.querySelectorAll('.dialog')].filter(visible)
    .sort((a, b) => Number(getComputedStyle(b).zIndex) - Number(getComputedStyle(a).zIndex));
  const roots = dialogs.length ? [dialogs[0]]
    : ['menu', 'controls', 'fullscreen', 'fsNotice'].map((id) => document.getElementById(id)).filter(visible);
  const selector = 'button, input, label, h1, h2, p, table, .stick, .stickLabel, #radarSlot, #scannerSlot, #logoSpace, #levelInfo';
  const boxes = [];
  for (const root of roots) {
    const found = root.matches(selector) ? [root] : [...root.querySelectorAll(selector)];
    for (const el of found) {
      if (!visible(el)) continue;
      let r = el.getBoundingClientRect();
      let box = { x0: r.left, y0: r.top, x1: r.right, y1: r.bottom };
      for (let p = el.parentElement; p; p = p.parentElement) {
        const o = getComputedStyle(p).overflowY;
        if (o !== 'auto' && o !== 'scroll' && o !== 'hidden') continue;
        r = p.getBoundingClientRect();
        box = { x0: Math.max(box.x0, r.left), y0: Math.max(box.y0, r.top), x1: Math.min(box.x1, r.right), y1: Math.min(box.y1, r.bottom) };
      }
      if (box.x1 - box.x0 < 1 || box.y1 - box.y0 < 1) continue;
      const name = el.id ? `#${el.id}` : `${el.tagName.toLowerCase()}"${(el.textContent || '').trim().slice(0, 24)}"`;
      boxes.push({ name, el, slot: el.id === 'radarSlot' || el.id === 'scannerSlot', ...box });
    }
  }
  const overlaps = [];
  for (let i = 0; i < boxes.length; i++) {
    for (let j = i + 1; j < boxes.length; j++) {
      const a = boxes[i], b = boxes[j];
      if (a.el.contains(b.el) || b.el.contains(a.el)) continue;
      if (a.x0 < b.x1 - 0.5 && b.x0 < a.x1 - 0.5 && a.y0 < b.y1 - 0.5 && b.y0 < a.y1 - 0.5) overlaps.push(`${a.name} / ${b.name}`);
    }
  }
  const scrolling = ['html', 'body', '#game', '#menu', '.dialog'].flatMap((s) => [...document.querySelectorAll(s)])
    .filter((el) => visible(el) && (el.scrollHeight > el.clientHeight + 1 || el.scrollWidth > el.clientWidth + 1))
    .map((el) => el.id || el.tagName.toLowerCase());
  const covered = dialogs.length > 0 || visible(document.getElementById('menu'));
  return { overlaps, scrolling, covered, boxes: boxes.filter((b) => !b.slot).map(({ el, slot, ...b }) => b) };
}

// The canvas texts of the last frame that a player sees: the intro's over the
// view, and the view's own unless a dialog or the menu covers it (or, during
// the landing, before the live view fades in).
async function check(page, label, { viewShows = true } = {}) {
  const layout = await page.evaluate(pageLayout);
  const texts = await page.evaluate(() => window.__canvasTexts);
  const seen = texts.filter((t) => !layout.covered && (t.canvas === 'intro' || (t.canvas === 'c' && viewShows)));
  const problems = [...layout.overlaps];
  for (let i = 0; i < seen.length; i++) {
    const a = seen[i];
    for (let j = i + 1; j < seen.length; j++) {
      const b = seen[j];
      if (a.x0 < b.x1 - 0.5 && b.x0 < a.x1 - 0.5 && a.y0 < b.y1 - 0.5 && b.y0 < a.y1 - 0.5) problems.push(`"${a.text}" / "${b.text}"`);
    }
    for (const b of layout.boxes) {
      if (a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) problems.push(`"${a.text}" / ${b.name}`);
    }
  }
  await page.screenshot({ path: path.join(ARTIFACTS, `layout-${label}.png`) });
  assert.deepEqual(layout.scrolling, [], `${label}: a scrollbar`);
  assert.deepEqual(problems, [], `${label}: overlapping boxes`);
}

const waitFor = (page, fn, arg, timeout = 30000) => page.waitForFunction(fn, arg, { timeout });

describe('layout at every window size', () => {
  for (const [width, height] of SIZES) {
    test(`${width}x${height}: menu, high scores, gate, landing, play and replay keep clear of each other`, { timeout: 180000 }, async () => {
      const game = await open({ viewport: { width, height } }, (context) => context.addInitScript(recordCanvasTexts));
      const { page } = game;
      const size = `${width}x${height}`;
      await waitFor(page, () => window.__canvasTexts.length > 0 && window.gameProbe.state().mode === 'demo');
      // The logo has flown in before the menu is photographed.
      await page.waitForTimeout(3500);
      await check(page, `${size}-menu`);

      await page.click('#highScores');
      await page.waitForSelector('#results', { state: 'visible' });
      await check(page, `${size}-scores`);
      await page.click('#closeScores');

      await page.click('#startMission');
      await page.waitForSelector('#commanderGate', { state: 'visible' });
      await page.fill('#callsign', 'LAYOUT');
      await check(page, `${size}-gate`);

      await page.click('#commanderLocal');
      await waitFor(page, () => window.gameProbe.state().mode === 'intro');
      // The drop with its captions, then the countdown over the live view
      // (told apart by the camera line the landing draws).
      const captionShows = (label) => window.__canvasTexts.some((t) => t.canvas === 'intro' && t.text.startsWith(label));
      await waitFor(page, captionShows, 'ONBOARD CAMERA / DESCENT');
      await check(page, `${size}-landing-drop`, { viewShows: false });
      await waitFor(page, captionShows, 'SYSTEMS ONLINE');
      await check(page, `${size}-landing-countdown`);

      await waitFor(page, () => window.gameProbe.state().mode === 'play');
      await page.waitForTimeout(500);
      await check(page, `${size}-play`);

      await page.evaluate(() => window.gameProbe.damage(1000));
      await waitFor(page, () => window.gameProbe.state().destruction?.phase === 'replay');
      await page.waitForTimeout(500);
      await check(page, `${size}-replay`);

      await page.waitForSelector('#scoreEntry', { state: 'visible', timeout: 30000 });
      await check(page, `${size}-score`);
      assert.equal((await state(page)).mode, 'play');
      assert.deepEqual(game.errors, [], 'the page reported errors');
      await game.context.close();
    });
  }
});
