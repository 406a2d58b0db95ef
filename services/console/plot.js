// Small time plots on a canvas: bars (counts per minute) or lines (rates per
// second). Values are drawn, never inserted as markup.
"use strict";

const plot = (() => {
  const pad = {left: 56, right: 14, top: 14, bottom: 28};

  const two = (n) => String(n).padStart(2, "0");

  function clock(ms, withSeconds = false) {
    const d = new Date(ms);
    const minutes = two(d.getHours()) + ":" + two(d.getMinutes());
    return withSeconds ? minutes + ":" + two(d.getSeconds()) : minutes;
  }

  // The smallest of 1, 2, 5 times a power of ten that is at least `value`.
  function roundUp(value) {
    if (value <= 0) return 1;
    const step = Math.pow(10, Math.floor(Math.log10(value)));
    for (const m of [1, 2, 5, 10]) if (m * step >= value * (1 - 1e-9)) return m * step;
    return 10 * step;
  }

  // Time ticks fall on whole steps of the clock, so no two read the same.
  const timeSteps = [10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800].map((s) => s * 1000);
  function timeStep(span, most) {
    return timeSteps.find((step) => span / step <= most) || timeSteps[timeSteps.length - 1];
  }

  function short(value) {
    if (value >= 1e9) return (value / 1e9).toFixed(1) + "G";
    if (value >= 1e6) return (value / 1e6).toFixed(1) + "M";
    if (value >= 1e3) return (value / 1e3).toFixed(1) + "k";
    return String(Math.round(value * 10) / 10);
  }

  // Matches the canvas's backing store to its size on screen, so lines stay sharp.
  function prepare(canvas) {
    const ratio = window.devicePixelRatio || 1;
    const width = canvas.clientWidth || canvas.width;
    const height = canvas.clientHeight || canvas.height;
    if (canvas.width !== Math.round(width * ratio)) canvas.width = Math.round(width * ratio);
    if (canvas.height !== Math.round(height * ratio)) canvas.height = Math.round(height * ratio);
    const g = canvas.getContext("2d");
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.clearRect(0, 0, width, height);
    return {g, width, height};
  }

  // series: [{label, color, points: [{t, v}]}]; from/to: the time axis (ms).
  // whole: the values are counts, so the axis has no fractions.
  function draw(canvas, {series, from, to, bars = false, unit = "", whole = false}) {
    const {g, width, height} = prepare(canvas);
    const w = width - pad.left - pad.right;
    const h = height - pad.top - pad.bottom;
    let highest = 0;
    for (const s of series) for (const p of s.points) highest = Math.max(highest, p.v);
    let step = roundUp(highest / 4);
    if (whole) step = Math.max(1, Math.round(step));
    const top = Math.max(step, Math.ceil(highest / step - 1e-9) * step);
    const x = (t) => pad.left + ((t - from) / Math.max(1, to - from)) * w;
    const y = (v) => pad.top + h - (v / top) * h;

    g.font = "12px sans-serif";
    g.fillStyle = "#5b6473";
    g.strokeStyle = "#e3e7ee";
    g.lineWidth = 1;
    g.textAlign = "right";
    g.textBaseline = "middle";
    for (let v = 0; v <= top + step / 2; v += step) {
      g.beginPath();
      g.moveTo(pad.left, Math.round(y(v)) + 0.5);
      g.lineTo(pad.left + w, Math.round(y(v)) + 0.5);
      g.stroke();
      g.fillText(short(v) + unit, pad.left - 6, y(v));
    }
    g.textAlign = "center";
    g.textBaseline = "top";
    const tick = timeStep(to - from, Math.max(2, Math.floor(w / 90)));
    const offset = new Date(from).getTimezoneOffset() * 60000;
    for (let t = Math.ceil((from - offset) / tick) * tick + offset; t <= to; t += tick) {
      const label = clock(t, tick < 60000);
      if (x(t) + g.measureText(label).width / 2 > width) break;
      g.fillText(label, x(t), pad.top + h + 8);
    }

    for (const s of series) {
      g.fillStyle = s.color;
      g.strokeStyle = s.color;
      if (bars) {
        const barWidth = Math.max(2, (s.step / Math.max(1, to - from)) * w - 1);
        for (const p of s.points) g.fillRect(x(p.t), y(p.v), barWidth, pad.top + h - y(p.v));
      } else {
        g.lineWidth = 2;
        g.beginPath();
        s.points.forEach((p, i) => (i ? g.lineTo(x(p.t), y(p.v)) : g.moveTo(x(p.t), y(p.v))));
        g.stroke();
      }
    }

    g.textAlign = "left";
    g.textBaseline = "middle";
    let legendX = pad.left + 8;
    for (const s of series) {
      g.fillStyle = s.color;
      g.fillRect(legendX, pad.top + 4, 10, 10);
      g.fillStyle = "#2b3340";
      g.fillText(s.label, legendX + 14, pad.top + 9);
      legendX += g.measureText(s.label).width + 34;
    }
  }

  function bytes(value) {
    if (value >= 1e9) return (value / 1e9).toFixed(1) + " GB";
    if (value >= 1e6) return (value / 1e6).toFixed(1) + " MB";
    if (value >= 1e3) return (value / 1e3).toFixed(1) + " kB";
    return Math.round(value) + " B";
  }

  return {draw, short, bytes, clock};
})();
