// The table lab's atlas, worked out live on every edit: the longest, the
// shortest and the bounds of each starter come at once, one starter per
// task; then the exact count, in the page's own tasks for a small table,
// otherwise in Web Workers made from this very script (no second file: the
// page works from file://), with its exact progress and a Cancel. An edit
// stops the work still running and starts afresh. Each function draws
// what it changed through the draw() it is given.

import { readLab, tableHalves } from './lab_engine.js';
import { nextTask } from './dom.js';

// An exact count of at most this many evaluation points, a unit or two
// (tens of milliseconds), runs in the page's own tasks, at once.
const kLivePoints = 1 << 17;
// The most workers, whatever the cores: a job has at most a few hundred
// units, and each worker compiles the engine for itself.
const kMostWorkers = 8;

// --- the exact count in Web Workers -------------------------------------------

// A worker's whole program, made into a worker from its own text: it
// compiles the engine from the bytes it is sent, starts the atlas of the
// table it is sent, and answers each unit it is given with its residue.
// It may use nothing from outside itself.
function countWorker() {
  let engine = null;
  onmessage = ({ data }) => {
    if (data.bytes) {
      engine = new WebAssembly.Instance(new WebAssembly.Module(data.bytes),
                                        {}).exports;
      engine._initialize();
      engine.webLabStart(data.low, data.high);
    } else {
      postMessage({ unit: data.unit,
                    residue: engine.webLabUnit(data.unit) >>> 0 });
    }
  };
}

// A new worker of the count, from the worker's program as a URL of its
// own, made once (lab.workerUrl).
function newWorker(lab) {
  lab.workerUrl ??= URL.createObjectURL(new Blob([`(${countWorker})();`],
                                                 { type: 'text/javascript' }));
  return new Worker(lab.workerUrl);
}

// Whether the exact count runs.
export function running(lab) {
  return lab.count !== null && typeof lab.count === 'object';
}

// Stops the exact count, if it runs: lab.count becomes why.
export function cancelCount(lab, why = null) {
  for (const worker of lab.workers) worker.terminate();
  lab.workers = [];
  if (running(lab)) lab.count = why;
}

// Joins the counts, once every unit is in.
function finishCount(state) {
  const { lab, engine } = state;
  engine.exports.webLabFinish();
  lab.figures = readLab(engine, lab.address);
  cancelCount(lab);
  lab.count = null;
}

// Takes the residue of one unit of the count run; returns whether that
// was the last, and the counts are known.
function addUnit(state, run, unit, residue) {
  state.engine.exports.webLabAdd(unit, residue);
  run.done += 1;
  if (run.done < run.total) return false;
  finishCount(state);
  return true;
}

// Runs the units of the exact count in workers, one unit at a time each,
// as many workers as the browser has cores.
function countInWorkers(state, run, draw) {
  const { lab } = state;
  const [low, high] = tableHalves(lab.table);
  const cores = navigator.hardwareConcurrency || 2;
  let next = 0;
  let drawing = false;
  for (let w = 0; w < Math.min(cores, kMostWorkers, run.total); ++w) {
    const worker = newWorker(lab);
    worker.postMessage({ bytes: state.engineBytes, low, high });
    worker.onmessage = ({ data }) => {
      if (lab.count !== run) return;
      if (next < run.total) worker.postMessage({ unit: next++ });
      if (addUnit(state, run, data.unit, data.residue)) {
        draw();
      } else if (!drawing) {
        // Progress drawn once a frame, however fast the units come.
        drawing = true;
        requestAnimationFrame(() => {
          drawing = false;
          if (lab.count === run) draw();
        });
      }
    };
    worker.onerror = () => {
      if (lab.count !== run) return;
      cancelCount(lab, 'failed');
      draw();
    };
    worker.postMessage({ unit: next++ });
    lab.workers.push(worker);
  }
}

// Runs the units of a small exact count in the page, one task each.
async function countLive(state, run, draw) {
  const { lab, engine } = state;
  for (let unit = 0; unit < run.total; ++unit) {
    await nextTask();
    if (lab.count !== run) return;
    addUnit(state, run, unit, engine.exports.webLabUnit(unit) >>> 0);
  }
  draw();
}

// Starts the exact count of the table whose instant figures are known,
// afresh.
export function startCount(state, draw) {
  const { lab, engine } = state;
  cancelCount(lab);
  engine.exports.webLabRecount();
  const run = { done: 0, total: lab.figures.unitCount };
  lab.count = run;
  if (run.total === 0) {
    finishCount(state);
  } else if (lab.figures.pointCount <= kLivePoints) {
    countLive(state, run, draw);
  } else {
    try {
      countInWorkers(state, run, draw);
    } catch {
      // No workers here (a policy, an old browser): the page's own tasks.
      cancelCount(lab);
      lab.count = run;
      countLive(state, run, draw);
    }
  }
  draw();
}

// --- the atlas, on every edit ----------------------------------------------------

// Works out the atlas of the lab's table: each starter's lengths and
// bounds in a task of its own, drawn as they come; then the exact count.
export async function figureTable(state, draw) {
  const { lab, engine } = state;
  const id = ++lab.work;
  cancelCount(lab);
  lab.address = engine.exports.webLabStart(...tableHalves(lab.table));
  lab.figures = readLab(engine, lab.address);
  for (let r = 0; r < lab.figures.rows.length; ++r) {
    await nextTask();
    if (id !== lab.work) return;
    engine.exports.webLabRow(r);
    lab.figures = readLab(engine, lab.address);
    draw();
  }
  startCount(state, draw);
}
